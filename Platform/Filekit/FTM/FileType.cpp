/*
 * Packs four-character codes into numbers and gives file types their construction and
 * bounds-checked MIME lookup.
 */
#include <FTM/FileType.hpp>

#include <cstring>

namespace FTM {

uint32_t FourCharCode(const char* code) {
  if (code == nullptr || std::strlen(code) != 4) return 0;
  uint32_t value = 0;
  // "TEXT" grows from 0x54 through 0x5445 and 0x544558 to 0x54455854. The unsigned cast stops
  // bytes above 0x7F from sign-extending over earlier characters.
  for (int i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(code[i]);
  return value;
}

FileType::FileType(const QN::UniString& description, const QN::UniString& extension, uint32_t firstCode,
                   uint32_t secondCode, int32_t, const void*, bool visible)
    : description_(description),
      extension_(extension),
      firstCode_(firstCode),
      secondCode_(secondCode),
      visible_(visible) {}

QN::UniString FileType::GetMime(uint32_t index) const {
  return index < mimes_.size() ? mimes_[index] : QN::UniString();
}

}  // namespace FTM
