#pragma once

#include <FTM/FileTypeManager.hpp>
#include <QN/String.hpp>
#include <VX/FileDialog.hpp>

namespace Orvane::Server::ManagementTool::GUI {

// The system's open-file dialog offering server link files ("Velmo Server Link", ".ovlink") only. The
// caller runs it (Invoke) and reads GetSelectedFile(0).
//
// Thread rules: user-interface thread only.
class OpenServerShortcutDialog : public VX::FileDialog {
 public:
  OpenServerShortcutDialog();

  // The link file's type from the library's texts: description, extension and the two four-character codes,
  // each packed first character first and then read in host byte order as resources store it.
  static void GetShortcutFileType(QN::String& description, QN::String& extension, unsigned int& firstCode,
                                  unsigned int& secondCode);

 private:
  // Holds the link file type while the dialog lives.
  FTM::FileTypeManager typeManager_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
