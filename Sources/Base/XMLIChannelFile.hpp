#pragma once

#include <IO/Location.hpp>
#include <QN/XMLIChannel.hpp>

namespace OVC::Inner {

// Owns the XML input channel of one settings file. Open() makes the channel: none at once when the file does
// not exist; otherwise up to 10 attempts, 100 ms apart, since another process may be replacing the file at
// that moment. The channel is disposed of with the owner.
//
// Thread rules: one thread at a time (whichever thread reads the file). Open blocks that thread for at most
// about one second; an interruption of the thread ends the attempts.
class XMLIChannelFile {
 public:
  explicit XMLIChannelFile(const IO::Location& file) : file_(file) {}
  ~XMLIChannelFile();
  XMLIChannelFile(const XMLIChannelFile&) = delete;
  XMLIChannelFile& operator=(const XMLIChannelFile&) = delete;

  // The channel, or null when the file is missing, cannot be read after 10 attempts, or the thread was
  // interrupted while waiting. A second call returns the channel the first one made.
  QN::XMLIChannel* Open();

 private:
  IO::Location file_;
  QN::XMLIChannel* channel_ = nullptr;
};

}  // namespace OVC::Inner
