#pragma once

#include <cstdint>
#include <vector>

#include <QN/UniString.hpp>

namespace FTM {

// The numbers under which a file type manager knows its types and groups.
using TypeID = int32_t;
inline constexpr TypeID UnknownType = 0;
// The group every type belongs to.
inline constexpr TypeID RootGroup = 1;

// A four-character code as a number: "QNSM" is 'Q' << 24 | 'N' << 16 | 'S' << 8 | 'M'.
// REQUIRES: exactly four characters (otherwise 0).
uint32_t FourCharCode(const char* code);

// One kind of file: a description, an extension, two four-character codes and its MIME texts.
//
// Thread rules: one thread at a time (a value type).
class FileType {
 public:
  FileType() = default;
  // The icon id and the content detectors of the original interface are not used: files are identified by
  // extension. `visible` tells whether file dialogs list the type.
  FileType(const QN::UniString& description, const QN::UniString& extension, uint32_t firstCode, uint32_t secondCode,
           int32_t iconId = -1, const void* contentDetectors = nullptr, bool visible = true);

  const QN::UniString& GetDescription() const { return description_; }
  const QN::UniString& GetExtension() const { return extension_; }
  uint32_t GetFirstCode() const { return firstCode_; }
  uint32_t GetSecondCode() const { return secondCode_; }
  bool IsVisible() const { return visible_; }

  void AddMime(const QN::UniString& mime) { mimes_.push_back(mime); }
  uint32_t GetMimeCount() const { return static_cast<uint32_t>(mimes_.size()); }
  // The MIME text of that index; empty when there is none.
  QN::UniString GetMime(uint32_t index) const;

 private:
  QN::UniString description_;
  QN::UniString extension_;
  uint32_t firstCode_ = 0;
  uint32_t secondCode_ = 0;
  bool visible_ = true;
  std::vector<QN::UniString> mimes_;
};

}  // namespace FTM
