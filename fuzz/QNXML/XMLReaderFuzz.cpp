#include <cstddef>
#include <cstdint>
#include <string_view>

#include <QN/XMLError.hpp>
#include <QN/XMLIChannel.hpp>

namespace {

// Visits every element the way the settings readers do: names, then each element read as every value type
// and, when it is not a value, entered and walked in turn.
void Walk(QN::XMLIChannel& channel, int depth) {
  QN::UniString name;
  while (depth < 64 && channel.GetNextElementName(name) == QN::XMLError::NoError) {
    uint16_t u16 = 0;
    int32_t i32 = 0;
    bool flag = false;
    channel.ReadUInt16(name, u16);
    channel.ReadInt32(name, i32);
    channel.ReadBool(name, flag);
    QN::UniString text;
    if (channel.ReadText(name, text) == QN::XMLError::NoError) continue;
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
