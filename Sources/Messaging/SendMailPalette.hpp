#pragma once

#include <QN/DisposableObject.hpp>
#include <VX/Palette.hpp>

#include "Messaging/SendMailDialogBase.hpp"

namespace OVC {

class MailClient;

// The send-message form (SendMailDialogBase) as a floating palette, layout 31058, on its own copies of the
// recipient list and the message. Send closes it and hands the message to the host's callback when there is
// one, else sends it through the message client (MailClient::SendMail) with the recipients' full names as its
// display text; without either nothing is sent. Cancel closes it; any other close (the close box,
// SendMailPaletteManager::CloseAllSendMailPalettes) asks first (alert 32025) when there is text, and the
// user's "Cancel" keeps it open. A closed palette is deleted later by its disposer.
//
// Only SendMailPaletteManager builds palettes.
//
// Thread rules: user-interface thread only.
class SendMailPalette : public VX::Palette, public SendMailDialogBase, public QN::DisposableObject {
 public:
  static constexpr VX::ResourceId kDialogId = 31058;

  // The host's own sending: gets the recipients and the filled message.
  using SendCallback = void (*)(const DestinationList& recipients, ClientMail& mail);

  // `client` and `callback` may be null. REQUIRES: `client`, `members`, `presence` and `notify` outlive the
  // palette.
  SendMailPalette(MailClient* client, const ProjectMembers& members, const OVCB::PresenceService& presence,
                  DestinationList recipients, ClientMail mail, TaskList tasks, short initialTask, bool showToButton,
                  bool* notify, SendCallback callback);
  ~SendMailPalette() override;

  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void PanelCloseRequested(const VX::PanelCloseRequestEvent& event, bool* accepted) override;
  void PanelClosed(const VX::PanelCloseEvent& event) override;
  void PanelResized(const VX::PanelResizeEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;

 protected:
  void Resize(short dx, short dy) override;
  void SetTitle(const char* title) override;
  void HandleSplitterDragged(short d) override;
  VX::Rect GetClientRectation() override;
  DestinationList& GetDestinationList() override;
  ClientMail& GetClientMail() override;

 private:
  void SendMail();

  FormItems items_;
  MailClient* const client_;
  const ProjectMembers* const members_;
  const SendCallback callback_;
  bool sendRequested_ = false;
  DestinationList recipients_;
  ClientMail mail_;
};

}  // namespace OVC
