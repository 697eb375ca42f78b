#pragma once

#include <QN/Array.hpp>
#include <QN/UniString.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/LeftText.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/MultiLineEdit.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/Separator.hpp>

// "New Message" (32762): shows to whom a message to project members goes and takes its text. "Send" accepts,
// "Cancel" cancels; the caller sends the text itself once Invoke returned true. An empty text is accepted.
//
// Thread rules: user-interface thread only.
class ProjectSettingsMailDialog : public VX::ModalDialog, public VX::PanelObserver, public VX::ButtonItemObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32762;
  enum Item : short {
    kSendButton = 1,
    kCancelButton = 2,
    kRecipientsText = 3,
    kMessageEdit = 4,
    kSeparator = 5,
    kRecipientsLabel = 6
  };
  using LoginList = QN::PagedArray<QN::UniString, 8>;

  ProjectSettingsMailDialog();
  ~ProjectSettingsMailDialog() override;

  // Lists the recipients, each followed by "; ", by the names the project's member list gives their logins.
  // REQUIRES: called before Invoke.
  void SetRecipients(LoginList logins, QN::UniString projectId);
  // The message text; read it after Invoke returned true.
  QN::UniString GetMailBody() const { return message_.GetText(); }

 private:
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;

  VX::Button sendButton_;
  VX::Button cancelButton_;
  VX::LeftText recipients_;
  VX::MultiLineEdit message_;
  VX::Separator separator_;
};
