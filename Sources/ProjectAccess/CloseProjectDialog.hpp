#pragma once

#include <cstdint>

#include <QN/UniString.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/LeftText.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>
#include <VX/UserControlObserver.hpp>
#include <WB/PopupControl.hpp>

namespace OVC {

// "Close Project" (31040): asks the host's user how to close a shared project. The first button sends the
// local changes to the server and saves them (releasing every reserved element when that is the default, or
// keeping them) or, when sending is not offered, only saves them; the pop-up beside it offers the other send
// choice and saving without sending; "Discard Changes" throws the local changes away, after a confirmation
// when one is asked for (alert 32040 online, the offline warning DiscardCacheWarning otherwise), whose
// "Cancel" keeps this dialog open. The host reads the choice with GetResult.
//
// Thread rules: user-interface thread only.
class CloseProjectDialog : public VX::ModalDialog,
                           public VX::PanelObserver,
                           public VX::ButtonItemObserver,
                           public VX::UserControlObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 31040;
  enum Item : short {
    kCloseButton = 1,
    kCancelButton = 2,
    kDiscardButton = 3,
    kMessageText = 5,
    kSendChoicesPopup = 6,
  };
  // The entries of the send choices pop-up, when it is offered.
  enum SendChoice : short { kOtherSendChoice = 1, kSaveWithoutSendChoice = 3 };

  // The chosen way to close; 1 is never chosen.
  enum Result : int32_t {
    Cancelled = 0,
    SaveWithoutSending = 2,
    SendSaveAndReleaseAll = 3,
    SendSaveWithoutRelease = 4,
    DiscardChanges = 5,
  };

  // The project's situation. Sending is offered when `online` is set and `noSending` is not.
  struct Situation {
    bool online = false;
    bool confirmDiscard = false;  // discarding asks for a confirmation first
    bool saveOnly = false;        // the first button only saves, and the pop-up is not offered
    bool noSending = false;       // nothing may be sent, even online
    bool releaseAllByDefault = false;
  };

  CloseProjectDialog(const Situation& situation, const QN::UniString& projectName);
  ~CloseProjectDialog() override;

  Result GetResult() const { return result_; }

 private:
  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;
  void UserControlChanged(const VX::UserControlChangeEvent& event) override;

  bool IsSendingOffered() const { return situation_.online && !situation_.noSending; }
  // Whether the user confirms discarding, when a confirmation is asked for.
  bool ConfirmDiscard() const;
  void CloseWith(Result result, short response);

  VX::Button closeButton_;
  VX::Button cancelButton_;
  VX::Button discardButton_;
  VX::LeftText messageText_;
  WB::PopupControl sendChoices_;
  Situation situation_;
  QN::UniString projectName_;
  Result result_ = Cancelled;
};

}  // namespace OVC
