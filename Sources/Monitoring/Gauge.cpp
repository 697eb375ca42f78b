/*
 * Loads two pictures at construction and paints them as a dial with a pointer on each draw. A file
 * name becomes a location, a byte buffer and then a decoded image; a failed lookup, length query
 * or open gives an empty image, while lack of memory throws. The scale set at construction serves
 * both the dial's height and the pointer.
 */
#include "Monitoring/Gauge.hpp"

#include <cstdint>
#include <new>
#include <vector>

#include <IO/File.hpp>
#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <QN/Exceptions.hpp>
#include <QN/ScopeExit.hpp>
#include <RodEruziri/NativeContext.hpp>

namespace {

constexpr const char* kDialFile = "gauge.png";
constexpr const char* kPointerFile = "gaugepntr.png";
constexpr short kPictureFilter = 1;

// `name` itself when it is a path; else `name` in the application folder.
IO::Location PictureLocation(const char* name) {
  IO::Location location{QN::UniString(name)};
  if (location.IsLocalPath()) return location;
  location = IO::Location();
  if (IO::fileSystem.GetSpecialLocation(IO::FileSystem::ApplicationFolder, location) != 0) return IO::Location();
  if (location.AppendLocalName(IO::Name(name)) != 0) return IO::Location();
  return location;
}

std::vector<uint8_t> AllocateBuffer(uint64_t length) {
  try {
    return std::vector<uint8_t>(length);
  } catch (const std::bad_alloc&) {
    QN_THROW(QN::OutOfMemoryException, "No memory to read a gauge picture.");
  } catch (const std::length_error&) {
    QN_THROW(QN::OutOfMemoryException, "A gauge picture file is too large to read.");
  }
}

// The picture in file `name`; empty when it cannot be read.
RodEruziri::NativeImage ReadPicture(const char* name) {
  const IO::Location location = PictureLocation(name);
  if (location.IsEmpty()) return {};
  IO::File file(location);
  uint64_t length = 0;
  if (file.GetDataLength(length) != 0) return {};
  std::vector<uint8_t> buffer = AllocateBuffer(length);
  if (file.Open(IO::File::ReadOnly) != 0) return {};
  QN::ScopeExit close([&file] { file.Close(); });
  uint64_t filled = 0;
  while (filled < length) {
    uint64_t done = 0;
    // A read may deliver less than asked, so the next one continues at `filled`; zero bytes must
    // end the loop, or a file that shrank would keep it spinning.
    if (file.Read(buffer.data() + filled, length - filled, &done) != 0 || done == 0) break;
    filled += done;
  }
  // Decodes just the bytes read, not the buffer's zeroed rest.
  return RodEruziri::NativeImage::Decode(buffer.data(), static_cast<size_t>(filled), RodEruziri::ImageFormat::PNG);
}

}  // namespace

Gauge::Gauge(short width, short height)
    : width_(width), height_(height), background_(ReadPicture(kDialFile)), pointer_(ReadPicture(kPointerFile)) {
  // A height of 100 over a 200-high dial picture gives 0.5; without the picture there is no height
  // to divide by.
  if (!background_.IsEmpty()) scale_ = static_cast<float>(height_) / static_cast<float>(background_.GetHeight());
}

void Gauge::Draw(RodEruziri::NativeContext& context, float /*unused*/, float /*unused*/, float angle) const {
  RodEruziri::ImagePlacement placement;
  placement.filter = kPictureFilter;
  if (!background_.IsEmpty()) {
    placement.scaleX = static_cast<float>(width_) / static_cast<float>(background_.GetWidth());
    placement.scaleY = scale_;
    context.DrawImage(background_, placement);
  }
  placement.x = static_cast<float>(width_) / 2;
  placement.y = static_cast<float>(height_) / 2;
  // One factor for both axes keeps the pointer's proportions even when the dial is stretched.
  placement.scaleX = scale_;
  placement.scaleY = scale_;
  placement.rotation = -angle;
  context.DrawImage(pointer_, placement);
  // Pivot and rotation stay the same, so the flipped half meets the first along the pointer's
  // axis.
  placement.scaleY = -scale_;
  context.DrawImage(pointer_, placement);
}
