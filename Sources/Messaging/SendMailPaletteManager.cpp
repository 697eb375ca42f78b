/*
 * Keeps the one floating palette in slot 0 of an array, with null meaning none. Opening fills the
 * slot, and the palette's Dispose leads to DisposeRequested, which empties it again. A close
 * request reads the slot afterwards to learn how it ended.
 */
#include "Messaging/SendMailPaletteManager.hpp"

#include <utility>

#include "Base/FirstUseObject.hpp"

namespace OVC {

namespace {

constinit Inner::FirstUseObject<SendMailPaletteManager> manager("send-message palette manager");

}  // namespace

// Slot 0 must exist from the start, since the other methods index it without checking the size.
SendMailPaletteManager::SendMailPaletteManager() { palettes_.Push(nullptr); }

SendMailPaletteManager::~SendMailPaletteManager() {
  if (SendMailPalette* palette = palettes_[0]) {
    palette->EndEventProcessing();
    delete palette;
  }
  palettes_.Clear();
}

SendMailPaletteManager& SendMailPaletteManager::GetInstance() { return manager.Get(); }

SendMailPalette* SendMailPaletteManager::OpenSendMailPalette(MailClient* client, const ProjectMembers& members,
                                                             const OVCB::PresenceService& presence,
                                                             SendMailDialogBase::DestinationList recipients,
                                                             ClientMail mail, SendMailDialogBase::TaskList tasks,
                                                             short initialTask, bool showToButton, bool* notify,
                                                             SendMailPalette::SendCallback callback) {
  SendMailPaletteManager& self = GetInstance();
  // The counter falls when the panel closes, the slot empties on disposal; both must be clear.
  if (SendMailDialogBase::GetOpenDialogNum() == 1 || self.palettes_[0] != nullptr) return nullptr;
  auto* palette = new SendMailPalette(client, members, presence, std::move(recipients), std::move(mail),
                                      std::move(tasks), initialTask, showToButton, notify, callback);
  self.palettes_[0] = palette;
  palette->Attach(static_cast<VX::PanelObserver&>(self));
  palette->BeginEventProcessing();
  palette->Show();
  return palette;
}

bool SendMailPaletteManager::CloseAllSendMailPalettes() {
  SendMailPaletteManager& self = GetInstance();
  SendMailPalette* palette = self.palettes_[0];
  if (palette == nullptr) return true;
  palette->SendCloseRequest(VX::kCancel);
  // A palette that closed has left the slot through DisposeRequested; one the user kept is still
  // there.
  return self.palettes_[0] != palette;
}

void SendMailPaletteManager::DisposeRequested(QN::DisposableObject& object) {
  // The cast matters: the DisposableObject part of a palette may lie at another address than the
  // palette itself.
  if (palettes_[0] != nullptr && static_cast<QN::DisposableObject*>(palettes_[0]) == &object) palettes_[0] = nullptr;
}

}  // namespace OVC
