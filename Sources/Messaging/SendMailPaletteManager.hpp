#pragma once

#include <QN/Array.hpp>
#include <QN/DisposeHandler.hpp>
#include <VX/PanelObserver.hpp>

#include "Messaging/SendMailPalette.hpp"

namespace OVC {

// Opens the floating send-message palette and keeps at most one open: a second opening is refused while a
// palette is open or has not yet been let go by its close. Made on first use and kept until the library
// unloads, which deletes a palette still open.
//
// Thread rules: user-interface thread only.
class SendMailPaletteManager : public VX::PanelObserver, public QN::DisposeHandler {
 public:
  SendMailPaletteManager();
  ~SendMailPaletteManager() override;
  SendMailPaletteManager(const SendMailPaletteManager&) = delete;
  SendMailPaletteManager& operator=(const SendMailPaletteManager&) = delete;

  static SendMailPaletteManager& GetInstance();

  // A new palette with these arguments (SendMailPalette's), shown; null when one is open already.
  static SendMailPalette* OpenSendMailPalette(MailClient* client, const ProjectMembers& members,
                                              const OVCB::PresenceService& presence,
                                              SendMailDialogBase::DestinationList recipients, ClientMail mail,
                                              SendMailDialogBase::TaskList tasks, short initialTask, bool showToButton,
                                              bool* notify, SendMailPalette::SendCallback callback);
  // Asks the open palette to close (the user may keep it, alert 32025); true when none is left open.
  static bool CloseAllSendMailPalettes();

  // The palette being disposed is forgotten.
  void DisposeRequested(QN::DisposableObject& object) override;

 private:
  QN::Array<SendMailPalette*> palettes_;
};

}  // namespace OVC
