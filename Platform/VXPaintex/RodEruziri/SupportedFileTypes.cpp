/*
 * Registers the decodable image types with a file type manager from a small table, one file type
 * per extension, under a group of their own.
 */
#include <RodEruziri/SupportedFileTypes.hpp>

void VXPaintexFillWithSupportedFileTypes(FTM::FileTypeManager& manager) {
  struct Decoded {
    const char* description;
    const char* extension;
    const char* code;
    const char* mime;
  };
  // JPEG has two rows because a row carries one extension; both share the code and MIME text.
  static constexpr Decoded kDecoded[] = {
      {"PNG Image", "png", "PNGf", "image/png"},
      {"JPEG Image", "jpg", "JPEG", "image/jpeg"},
      {"JPEG Image", "jpeg", "JPEG", "image/jpeg"},
  };
  // The group comes first, since AddType needs its id.
  const FTM::TypeID group = manager.AddGroup(QN::UniString(kVXPaintexMimeGroup));
  for (const Decoded& decoded : kDecoded) {
    FTM::FileType type(QN::UniString(decoded.description), QN::UniString(decoded.extension), FTM::FourCharCode("QNIM"),
                       FTM::FourCharCode(decoded.code));
    type.AddMime(QN::UniString(decoded.mime));
    manager.AddType(type, group);
  }
}
