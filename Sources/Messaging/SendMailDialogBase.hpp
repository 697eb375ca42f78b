#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <OVCB/PresenceService.hpp>
#include <QN/Array.hpp>
#include <QN/Queue.hpp>
#include <QN/UniString.hpp>
#include <RodEruziri/NativeImage.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/CheckBox.hpp>
#include <VX/CheckItemObserver.hpp>
#include <VX/Dialog.hpp>
#include <VX/Geometry.hpp>
#include <VX/Icon.hpp>
#include <VX/LeftText.hpp>
#include <VX/ListView.hpp>
#include <VX/ListViewObserver.hpp>
#include <VX/MultiLineEdit.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/PushCheck.hpp>
#include <VX/Separator.hpp>
#include <VX/Splitter.hpp>
#include <VX/SplitterObserver.hpp>
#include <VX/StaticTextObserver.hpp>
#include <VX/TextEditObserver.hpp>
#include <VX/UserControlObserver.hpp>
#include <WB/PopupControl.hpp>

#include "Messaging/ClientMail.hpp"
#include "Messaging/MailAction.hpp"

namespace OVC {

class ProjectMembers;

// The form in which a member of the opened project writes a message to other members, or a comment for the
// project log: the recipients line with the "To:" button that opens the recipient chooser, the priority
// pop-up, the text, the pop-up of tasks the host offers to attach, and the switch between writing a message
// ("Send") and adding a comment ("Add"). It writes what the user entered into a message and a list of
// recipient logins.
//
// The form is no window itself: the modal SendMailDialog and the floating SendMailPalette build the twelve
// items of their layout (31042, 31058) with the recipients list view over item 5, hand them over with
// SetVXControls (FormItems does both), make the form the observer of their panel and items, and implement the
// six operations the form leaves to its window.
//
// Mail mode: no notify flag, or one that holds true; comment mode: a notify flag that holds false. A form that
// starts in mail mode enables Send with a recipient; one that starts in comment mode enables Add with more than
// one character; after a switch both are needed.
//
// The dialog library's edit update delay is 0 while any form lives: the first form keeps the host's value and
// the last one to go puts it back, however the forms overlap.
//
// Thread rules: user-interface thread only.
class SendMailDialogBase : public VX::PanelObserver,
                           public VX::ButtonItemObserver,
                           public VX::UserControlObserver,
                           public VX::CheckItemObserver,
                           public VX::SplitterObserver,
                           public VX::StaticTextObserver,
                           public VX::ListViewObserver,
                           public VX::TextEditObserver {
 public:
  // The offered tasks: the label shown in the task pop-up and the action attached when it is chosen.
  using TaskList = QN::Array<QN::Pair<QN::UniString, MailActionRef>>;
  using DestinationList = ClientMail::LoginList;
  // The items of both form layouts, and the recipients list view, which the form makes over item 5 after
  // the twelve items of the layout, so that it gets the next number.
  enum Item : short {
    kSendButton = 1,
    kCancelButton = 2,
    kToButton = 3,
    kPriorityPopup = 4,
    kRecipientsText = 5,
    kChooseText = 6,
    kSplitter = 7,
    kTextEdit = 8,
    kTaskPopup = 9,
    kLowerSeparator = 10,
    kNotifyCheck = 11,
    kBottomSeparator = 12,
    kRecipientList = 13,
  };

  class MailToListDialog;

  // `initialTask` 0 selects "Optional Task: None", n the n-th offered task. `notify`, when given, carries the
  // starting mode in (true: message, false: comment) and the user's choice out; without it the form is always
  // a message form and shows no switch. Without `showToButton` the "To:" button is hidden when the form opens.
  // REQUIRES: `members`, `presence` and `notify` outlive the form.
  SendMailDialogBase(const ProjectMembers& members, const OVCB::PresenceService& presence, TaskList tasks,
                     short initialTask, bool showToButton, bool* notify);
  ~SendMailDialogBase() override;
  SendMailDialogBase(const SendMailDialogBase&) = delete;
  SendMailDialogBase& operator=(const SendMailDialogBase&) = delete;

  // A text for the edit when the form opens, in place of the message's body. The pointer is kept, not the
  // text. REQUIRES: it stays valid until the form has opened.
  void SetInitText(QN::UniString* text) { initText_ = text; }
  bool IsMailMode() const { return notify_ == nullptr || *notify_; }
  static short GetOpenDialogNum() { return mOpenDialogNum; }

  // The splitter's top when the last form closed, taken over once by the next form in mail mode (-1: none).
  static short splitterTop;
  // The number of open send palettes (the palette counts itself).
  static short mOpenDialogNum;

  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override;
  void PanelIdle(const VX::PanelIdleEvent& event) override;
  void ItemToolTipRequested(const VX::ItemHelpEvent& event, QN::UniString* toolTip) override;
  void UserControlChanged(const VX::UserControlChangeEvent& event) override;
  void CheckItemChanged(const VX::CheckItemChangeEvent& event) override;
  void SplitterDragged(const VX::SplitterDragEvent& event) override;
  // The edit reports each change at once (the update delay is 0): Send follows the text as it is typed.
  void TextEditChanged(const VX::TextEditChangeEvent& event) override;

 protected:
  // The twelve items of a form layout and the recipients list view made over item 5, as views of one panel.
  struct FormItems {
    explicit FormItems(VX::Panel& panel);

    VX::Button send;
    VX::Button cancel;
    VX::PushCheck to;
    WB::PopupControl priority;
    VX::LeftText destinationText;
    VX::SingleSelListView destinationList;
    VX::LeftText chooseText;
    VX::Splitter splitter;
    VX::MultiLineEdit text;
    WB::PopupControl task;
    VX::Separator lowerSeparator;
    VX::CheckBox notifyCheck;
    VX::Separator bottomSeparator;
  };

  // What a window does once it has built its items: makes the form the observer of `panel` and of the items,
  // hands the items over (SetVXControls) and enables idle events.
  void ConnectWindow(VX::Panel& panel, FormItems& items);

  // Grows the window by (dx, dy).
  virtual void Resize(short dx, short dy) = 0;
  virtual void SetTitle(const char* title) = 0;
  // Moves the splitter by `d` within its limits (MoveSplitter).
  virtual void HandleSplitterDragged(short d) = 0;
  // The window's client area on the screen.
  virtual VX::Rect GetClientRectation() = 0;
  virtual DestinationList& GetDestinationList() = 0;
  virtual ClientMail& GetClientMail() = 0;

  void SetVXControls(VX::Button* send, VX::Button* cancel, VX::PushCheck* to, WB::PopupControl* priority,
                     VX::LeftText* destinationText, VX::SingleSelListView* destinationList, VX::LeftText* chooseText,
                     VX::Splitter* splitter, VX::MultiLineEdit* text, WB::PopupControl* task,
                     VX::Separator* lowerSeparator, VX::CheckBox* notifyCheck, VX::Separator* bottomSeparator);
  // Writes the text, the chosen task, the importance and type 1 (normal) into the message; false only while
  // the text edit is not set.
  bool SetMail();
  // Puts the mail or the comment layout in place as the notify flag says.
  void RefreshLayout();
  void RefreshDestinationList();
  void ClearDestinationList();
  void ShowCurrentDestination();
  // Fits the recipients area to the recipients shown, up to two rows of the list view.
  void AdjustDestinationTextHeight();
  void SetSendButtonStatus();
  // The items' answer to the resize `event` of `panel`; the edit keeps at least kMinimumTextHeight.
  void HandlePanelResized(VX::Panel& panel, const VX::PanelResizeEvent& event);

  // The windows' HandleSplitterDragged: nothing when `d` is 0, when the recipients area would end lower than
  // when the form opened or the edit lower than kMinimumTextHeight; else the splitter moves by `d`, the
  // recipients area grows by it and the edit shrinks by it.
  void MoveSplitter(short d);
  // Whether MoveSplitter(d) would move the splitter.
  bool MayMoveSplitter(short d) const;
  // The windows' GetClientRectation: `window`'s client area at its place on the screen.
  static VX::Rect ClientAreaOnScreen(const VX::Dialog& window);
  // The windows' PanelResized: HandlePanelResized unless the form is resizing its own window.
  void WindowResized(const VX::PanelResizeEvent& event);
  // The close a window is asked for saves the splitter's place for the next form.
  void KeepSplitterTop();
  // Whether the user should confirm a close that is neither Send nor Cancel (alert 32025): there is text.
  bool HasUnsentText() const;

  static constexpr int kMinimumTextHeight = 70;

  bool cancelledByButton_ = false;

 private:
  struct TaskRecord {
    TaskList tasks;
    MailActionRef selected;
  };

  bool HasItems() const;
  void FillTaskPopup();
  void FillPriorityPopup();
  void ApplyCommentLayout(int blockHeight);
  void RestoreMailLayout(int blockHeight);
  // After the mail layout came back with an edit below kMinimumTextHeight: the edit gets it back from the
  // recipients area and the lower items and the window move down under it.
  void RestackBelowText();
  void ShowRecipientsOrPrompt();
  void ResizeRecipientsArea(int dw, int dh);
  void RunChooser();
  QN::UniString RecipientsToolTip() const;
  QN::UniString ListRowToolTip() const;

  VX::Button* sendButton_ = nullptr;
  VX::Button* cancelButton_ = nullptr;
  VX::PushCheck* toButton_ = nullptr;
  WB::PopupControl* priorityPopup_ = nullptr;
  VX::LeftText* destinationText_ = nullptr;
  VX::SingleSelListView* destinationList_ = nullptr;
  VX::LeftText* chooseText_ = nullptr;
  VX::Splitter* splitter_ = nullptr;
  VX::MultiLineEdit* textEdit_ = nullptr;
  WB::PopupControl* taskPopup_ = nullptr;
  VX::Separator* lowerSeparator_ = nullptr;
  VX::CheckBox* notifyCheck_ = nullptr;
  VX::Separator* bottomSeparator_ = nullptr;

  const ProjectMembers* const members_;
  const OVCB::PresenceService* const presence_;
  std::unique_ptr<TaskRecord> tasks_;
  int32_t importance_ = ClientMail::Importance::Low;
  short lowerGap_ = 0;
  short initialTask_;
  bool* notify_;
  const bool mailModeAtStart_;
  bool resizing_ = false;
  bool heightAdjustmentPending_ = true;
  short destinationTextHeight_ = 0;
  // The layout's own title ("New Message"), which the message layout shows again after the comment layout.
  QN::UniString mailTitle_;
  QN::UniString* initText_ = nullptr;
  const bool showToButton_;
  bool allUsers_ = false;
  // The recipients list view's rows: each row's full name (its tooltip) and icon, in row order.
  std::vector<QN::UniString> rowNames_;
  std::vector<VX::Icon> rowIcons_;
};

// A member's photo as a dialog icon of `width` x `height`: fitted, with the placeholder when there is none,
// and veiled when the member is not online. The caller releases the icon's handle (VX::ReleaseIconHandle).
VX::Icon MakeUserPhotoIcon(const RodEruziri::NativeImage& photo, int width, int height, bool online);

// Draws a member's photo into the user item `item` being drawn (`event`): fitted to the item, with the
// placeholder when there is none, at (1, 1).
void DrawUserPhoto(const VX::UserItemUpdateEvent& event, const VX::Item& item, const RodEruziri::NativeImage& photo);

}  // namespace OVC

namespace OVC::Inner {

// "; ", which follows each recipient's name in the send-message forms. A load-time object of the library
// (built and destroyed in the one load order of LibraryLoad.cpp); exists while the library is loaded.
extern const QN::UniString& recipientSeparator;

// `text` broken into lines for a tooltip no wider than `width` (fixed metrics of font size 0): at the blank
// before the word that overflows, and a word that does not fit on a line of its own inside the word.
QN::UniString WrapTextForToolTip(const QN::UniString& text, int width);

// The members of `members` in the list's enumeration order, as the send forms show them: login, full name,
// photo, and the name to show, which carries " (login)" when another member has the same full name.
struct ShownMember {
  QN::UniString login;
  QN::UniString fullName;
  QN::UniString shownName;
  RodEruziri::NativeImage photo;
};
std::vector<ShownMember> ListShownMembers(const ProjectMembers& members);

}  // namespace OVC::Inner
