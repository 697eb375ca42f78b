/*
 * Builds an open-file dialog whose filter comes from the library's texts: GetShortcutFileType
 * loads the link file's description, extension and codes, and the constructor registers them as a
 * type and adds the filter made from it.
 */
#include "ServerAccess/OpenServerShortcutDialog.hpp"

#include <cstdint>
#include <string>

#include <FTM/FileType.hpp>

#include "Base/UIUtilities.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

// One text list holds the whole type, so description, extension and codes change in the resources,
// not here.
constexpr int16_t kLinkTypeList = 32109;
constexpr int16_t kDescriptionText = 1;
constexpr int16_t kExtensionText = 2;
constexpr int16_t kFirstCodeText = 3;
constexpr int16_t kSecondCodeText = 4;

QN::String LinkTypeText(int16_t index) { return QN::String(OVC::GetLibResIndString(kLinkTypeList, index)); }

}  // namespace

OpenServerShortcutDialog::OpenServerShortcutDialog()
    : VX::FileDialog(VX::FileDialog::OpenFile), typeManager_("ServerShortcutFTM") {
  QN::String description;
  QN::String extension;
  unsigned int firstCode = 0;
  unsigned int secondCode = 0;
  GetShortcutFileType(description, extension, firstCode, secondCode);
  const FTM::TypeID id = typeManager_.AddType(FTM::FileType(description.ToUniString(), extension.ToUniString(),
                                                            firstCode, secondCode, -1, nullptr, /*visible=*/true),
                                              FTM::RootGroup);
  // The type is read back by its id, so the filter shows what the manager holds rather than the
  // strings passed in.
  FTM::FileType type;
  typeManager_.GetType(id, type);
  AddFilter({type.GetDescription(), {type.GetExtension()}});
}

void OpenServerShortcutDialog::GetShortcutFileType(QN::String& description, QN::String& extension,
                                                   unsigned int& firstCode, unsigned int& secondCode) {
  description = LinkTypeText(kDescriptionText);
  extension = LinkTypeText(kExtensionText);
  // Unlike the two texts above, the codes are fetched as integers, the form FTM::FileType is
  // given.
  firstCode = OVC::Inner::GetLibResIndFourCharCode(kLinkTypeList, kFirstCodeText);
  secondCode = OVC::Inner::GetLibResIndFourCharCode(kLinkTypeList, kSecondCodeText);
}

}  // namespace Orvane::Server::ManagementTool::GUI
