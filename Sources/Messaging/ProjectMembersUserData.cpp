/*
 * Turns a project member's data into bytes on a channel and back. The record (names, GUID, colour,
 * normalSession_) and the photo travel through separate pairs of methods, the photo as a length
 * followed by PNG data. A status of 0 means success, and the first other value ends the work and
 * is returned.
 */
#include <vector>

#include <IO/MemoryOChannel.hpp>

#include "Messaging/ProjectMembers.hpp"

namespace OVC {

namespace {

// Runs the writes or reads in order and stops at the first non-zero status, which it returns.
template <typename... Steps>
int32_t InOrder(Steps&&... steps) {
  // Starting at 0 lets the first step run. If the third of eight steps returned 5, the last five
  // would be skipped and 5 returned.
  int32_t status = 0;
  ((status = status == 0 ? steps() : status), ...);
  return status;
}

}  // namespace

ProjectMembers::UserData::UserData(const QN::UniString& loginName, const QN::UniString& fullName, QN::Guid guid,
                                   const RodEruziri::NativeImage& image, const Gfx::Color& color)
    : loginName_(loginName), fullName_(fullName), guid_(guid), image_(image), color_(color) {}

// This order is the stored format, so a change here needs the same change in Read.
int32_t ProjectMembers::UserData::Write(QN::OChannel& channel) const {
  return InOrder([&] { return loginName_.Write(channel); }, [&] { return fullName_.Write(channel); },
                 [&] { return guid_.Write(channel); }, [&] { return channel.Write(color_.GetRed()); },
                 [&] { return channel.Write(color_.GetGreen()); }, [&] { return channel.Write(color_.GetBlue()); },
                 [&] { return channel.Write(color_.GetAlpha()); }, [&] { return channel.Write(normalSession_); });
}

int32_t ProjectMembers::UserData::Read(QN::IChannel& channel) {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
  uint8_t alpha = 0;
  const int32_t status = InOrder([&] { return loginName_.Read(channel); }, [&] { return fullName_.Read(channel); },
                                 [&] { return guid_.Read(channel); }, [&] { return channel.Read(red); },
                                 [&] { return channel.Read(green); }, [&] { return channel.Read(blue); },
                                 [&] { return channel.Read(alpha); }, [&] { return channel.Read(normalSession_); });
  // color_ changes only after the whole record was read, while fields read before a failure keep
  // their new values.
  if (status == 0) color_ = Gfx::Color(red, green, blue, alpha);
  return status;
}

int32_t ProjectMembers::UserData::WritePhoto(QN::OChannel& channel) const {
  const std::vector<uint8_t> encoded = image_.Encode(RodEruziri::ImageFormat::PNG);
  const int32_t status = channel.Write(static_cast<uint32_t>(encoded.size()));
  // An image that encodes to nothing is stored as a bare length of 0, on which ReadPhoto leaves
  // image_ as it was.
  if (status != 0 || encoded.empty()) return status;
  return channel.Write(encoded.data(), encoded.size());
}

int32_t ProjectMembers::UserData::ReadPhoto(QN::IChannel& channel) {
  uint32_t size = 0;
  int32_t status = channel.Read(size);
  if (status != 0 || size == 0) return status;
  std::vector<std::byte> bytes;
  status = channel.ReadBlock(bytes, size);  // grows only as bytes really arrive
  if (status == 0) image_ = DecodePhoto(bytes.data(), bytes.size(), RodEruziri::ImageFormat::PNG);
  return status;
}

}  // namespace OVC
