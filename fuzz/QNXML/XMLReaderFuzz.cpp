#include <cstddef>
#include <cstdint>
#include <string_view>

#include <QN/XMLError.hpp>
#include <QN/XMLIChannel.hpp>

namespace {

// Reads the next element of that name as the first value type its text makes; false when it is none. A read
// that fails leaves the position, so each type's parser sees the text until one takes the element.
bool ReadAsAnyValue(QN::XMLIChannel& channel, const QN::UniString& name) {
  uint16_t u16 = 0;
  int16_t i16 = 0;
  uint32_t u32 = 0;
  int32_t i32 = 0;
  bool flag = false;
  QN::UniString text;
  return channel.ReadUInt16(name, u16) == QN::XMLError::NoError ||
         channel.ReadInt16(name, i16) == QN::XMLError::NoError ||
         channel.ReadUInt32(name, u32) == QN::XMLError::NoError ||
         channel.ReadInt32(name, i32) == QN::XMLError::NoError ||
         channel.ReadBool(name, flag) == QN::XMLError::NoError || channel.ReadText(name, text) == QN::XMLError::NoError;
}

// Visits every element the way the settings readers do: names, then each element read as a value or, when
// it is not one, entered and walked in turn.
void Walk(QN::XMLIChannel& channel, int depth) {
  QN::UniString name;
  while (depth < 64 && channel.GetNextElementName(name) == QN::XMLError::NoError) {
    if (ReadAsAnyValue(channel, name)) continue;
    if (channel.EnterElement(name) != QN::XMLError::NoError) return;
    Walk(channel, depth + 1);
    channel.EndElement();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QN::XMLIChannel channel(std::string_view(reinterpret_cast<const char*>(data), size));
  Walk(channel, 0);
  channel.EndElement();
  return 0;
}
