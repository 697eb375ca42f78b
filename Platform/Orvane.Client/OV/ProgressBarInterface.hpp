#pragma once

// The host's progress display of long library transfers. The library and the protocol client only pass it
// on: neither calls it, so a caller may pass null.
namespace OV {

class ProgressBarInterface;

}  // namespace OV
