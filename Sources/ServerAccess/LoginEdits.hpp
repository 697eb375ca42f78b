#pragma once

#include <QN/UniString.hpp>
#include <VX/Events.hpp>
#include <VX/TextEdit.hpp>

namespace Orvane::Server::ManagementTool::GUI {

// The user name and password edits of the login dialogs with the fields they fill.
//
// Thread rules: user-interface thread only.
struct LoginEdits {
  VX::TextEdit& userNameEdit;
  VX::TextEdit& passwordEdit;
  QN::UniString& userName;
  QN::UniString& password;

  // A change of either edit copies its text into its field.
  void CopyChange(const VX::TextEditChangeEvent& event) {
    if (event.GetSource() == &userNameEdit) userName = userNameEdit.GetText();
    if (event.GetSource() == &passwordEdit) password = passwordEdit.GetText();
  }
  // Both fields take their edits' texts.
  void Take() {
    userName = userNameEdit.GetText();
    password = passwordEdit.GetText();
  }
  // The edits show the fields again only where they differ, so that putting a text back sends no change.
  void Show() {
    if (userNameEdit.GetText() != userName) userNameEdit.SetText(userName);
    if (passwordEdit.GetText() != password) passwordEdit.SetText(password);
  }
};

}  // namespace Orvane::Server::ManagementTool::GUI
