#pragma once

#include <cstdint>

#include <QN/Array.hpp>
#include <QN/Queue.hpp>
#include <QN/UniString.hpp>
#include <RodEruziri/NativeImage.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/LeftText.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/MultiLineEdit.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/Separator.hpp>
#include <VX/Splitter.hpp>
#include <VX/SplitterObserver.hpp>
#include <VX/StaticTextObserver.hpp>
#include <VX/TextEditObserver.hpp>
#include <VX/UserControlObserver.hpp>
#include <VX/UserItem.hpp>
#include <VX/UserItemObserver.hpp>
#include <WB/PopupMenu.hpp>

#include "Messaging/ClientMail.hpp"

namespace OVC {

// The modal dialog (layout 31050) in which the user writes a request message to other members: an ownership
// request, an assignment, a denial or the cancelling of a pending request. The host gives the addressees
// (name and photo), a proposed text, the message type and a message record of its own; the dialog writes the
// type, the text, importance 1 and the addressees' names into the record when it is built (so a cancelled
// dialog leaves exactly that), and the edited text and the chosen importance when the user presses the
// confirm button. The host sends the record itself.
//
// Thread rules: user-interface thread only.
class RequestWriteDialog : public VX::ModalDialog,
                           public VX::PanelObserver,
                           public VX::UserItemObserver,
                           public VX::ButtonItemObserver,
                           public VX::UserControlObserver,
                           public VX::SplitterObserver,
                           public VX::StaticTextObserver,
                           public VX::TextEditObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 31050;
  enum Item : short {
    kPhotoItem = 1,
    kPriorityMenu = 2,
    kAddresseesText = 4,
    kTextEdit = 5,
    kSeparator = 6,
    kCancelButton = 7,
    kSendButton = 8,
    kSplitter = 9,
  };

  // An addressee: the name shown and the photo (empty when the member has none).
  using Addressees = QN::Array<QN::Pair<QN::UniString, RodEruziri::NativeImage>>;

  // REQUIRES: `mail` outlives the dialog.
  RequestWriteDialog(const Addressees& addressees, const QN::UniString& text, ClientMail::Type::Value type,
                     ClientMail& mail);
  ~RequestWriteDialog() override;
  RequestWriteDialog(const RequestWriteDialog&) = delete;
  RequestWriteDialog& operator=(const RequestWriteDialog&) = delete;

  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void UserItemUpdate(const VX::UserItemUpdateEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void UserControlChanged(const VX::UserControlChangeEvent& event) override;
  void SplitterDragged(const VX::SplitterDragEvent& event) override;
  void ItemToolTipRequested(const VX::ItemHelpEvent& event, QN::UniString* toolTip) override;

 private:
  void FillDestinationList(const Addressees& addressees);
  // Writes the text, importance, type and addressees' names into the record; always true.
  bool SetMail();
  void WriteRecipients();
  void SetTitleAndConfirmText();

  VX::UserItem photoItem_;
  WB::PopupMenu priority_;
  VX::LeftText addressees_;
  VX::MultiLineEdit text_;
  VX::Separator separator_;
  VX::Button cancel_;
  VX::Button send_;
  VX::Splitter splitter_;

  QN::UniString addresseeText_;
  QN::UniString messageText_;
  RodEruziri::NativeImage photo_;
  ClientMail& mail_;
  ClientMail::Importance::Value importance_ = ClientMail::Importance::Low;
  ClientMail::Type::Value type_;
};

}  // namespace OVC
