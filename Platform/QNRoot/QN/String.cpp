/*
 * Converts between UTF-16 and Windows-1252 through ICU and compares texts with shared collators.
 * Both conversions copy ASCII directly; other text goes through a converter into an oversized
 * buffer, which is then cut to the length ICU reports. When ICU fails, a conversion gives an empty
 * text, while the comparison falls back to UniString::Compare.
 */
#include <QN/String.hpp>

#include <unicode/coll.h>
#include <unicode/ucnv.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

namespace QN {

namespace {

// One converter per call: ICU converters are not thread-safe, and these texts are short.
struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

std::unique_ptr<UConverter, ConverterCloser> OpenCodePage() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open("windows-1252", &status));
  if (U_FAILURE(status)) return nullptr;
  ucnv_setSubstChars(converter.get(), "?", 1, &status);
  return converter;
}

// The code page agrees with Unicode below 128, so ASCII-only text (most stored texts) converts unit by unit,
// without opening a converter.
template <typename Unit>
bool IsAscii(const Unit* text, size_t size) {
  // ORs all units together, so a high bit in a single unit survives to the end: 0x41 | 0xE9 is
  // 0xE9, which the mask reduces to 0x80, so the text is not ASCII.
  Unit any = 0;
  for (size_t i = 0; i < size; ++i) any |= text[i];
  return (static_cast<uint32_t>(any) & ~uint32_t{0x7F}) == 0;
}

}  // namespace

String::String(const UniString& text) {
  const std::u16string& source = text.GetContent();
  if (source.empty()) return;
  if (IsAscii(source.data(), source.size())) {
    bytes_.assign(source.begin(), source.end());
    return;
  }
  auto converter = OpenCodePage();
  if (!converter) return;
  // More than enough room, as the code page needs one byte per character: three units get 7 bytes
  // here. The reported length leaves out the terminating zero.
  std::string out(source.size() * 2 + 1, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length =
      ucnv_fromUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()),
                      reinterpret_cast<const UChar*>(source.data()), static_cast<int32_t>(source.size()), &status);
  if (U_FAILURE(status)) return;
  out.resize(static_cast<size_t>(length));
  bytes_ = std::move(out);
}

UniString String::DecodeBytes(std::string_view bytes) {
  if (bytes.empty()) return {};
  if (IsAscii(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())) {
    // Plain widening is right for ASCII alone. Byte 0x80, for example, is the euro sign U+20AC and
    // needs the converter.
    return UniString(std::u16string(bytes.begin(), bytes.end()));
  }
  auto converter = OpenCodePage();
  if (!converter) return {};
  // Each byte decodes to one UTF-16 unit, and the extra one holds ICU's terminating zero: two
  // bytes get a buffer of 3 and a length of 2.
  std::u16string out(bytes.size() + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length =
      ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()),
                    bytes.data(), static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return {};
  out.resize(static_cast<size_t>(length));
  return UniString(std::move(out));
}

int CHCompareTexts(const UniString& left, const UniString& right, CaseSensitivity cs) {
  // A collator is not thread-safe for configuration but compare() is const-safe once built; build one per
  // strength and keep it.
  static std::once_flag once;
  static icu::Collator* collators[2] = {nullptr, nullptr};
  std::call_once(once, [] {
    for (int i = 0; i < 2; ++i) {
      UErrorCode status = U_ZERO_ERROR;
      // The root locale keeps the order independent of the user's language settings.
      collators[i] = icu::Collator::createInstance(icu::Locale::getRoot(), status);
      if (U_FAILURE(status)) {
        // A null slot stays null for the rest of the process, since call_once does not run this
        // again; comparisons using that slot take the fallback below.
        collators[i] = nullptr;
        continue;
      }
      // Tertiary strength tells "a" from "A"; secondary treats them as equal but still tells "a"
      // from "á". The index must match the choice made after call_once.
      collators[i]->setStrength(i == 0 ? icu::Collator::TERTIARY : icu::Collator::SECONDARY);
    }
  });
  const icu::Collator* collator = collators[cs == CaseSensitive ? 0 : 1];
  if (collator == nullptr) return left.Compare(right, cs);
  UErrorCode status = U_ZERO_ERROR;
  const auto& a = left.GetContent();
  const auto& b = right.GetContent();
  UCollationResult result =
      collator->compare(reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                        reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()), status);
  if (U_FAILURE(status)) return left.Compare(right, cs);
  return result == UCOL_LESS ? -1 : (result == UCOL_GREATER ? 1 : 0);
}

}  // namespace QN
