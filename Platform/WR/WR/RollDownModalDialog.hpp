#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QN/Guid.hpp>
#include <QN/String.hpp>
#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/ModalDialog.hpp>
#include <WR/IRollDownSurface.hpp>

namespace WR {

// A modal dialog laid out at run time: an OK button (item 1) and a Cancel button (item 2) under a
// roll-down surface whose panels stack from the top; each panel adds a tab control item that holds its page.
// When its group is shown (IRollDownSurface::ShowGroup), each panel's area takes the height its tallest page
// is laid out for (at least 300), and a text item with the panel's title is added above it, numbered after
// every panel's area.
// OK asks to close with accept (1), Cancel with cancel (2); a derived dialog checks the close in its
// PanelCloseRequested. It has no layout id (0): test scripts address it by class
// (VX::Testing::OnDialog<Class>).
//
// Thread rules: user-interface thread only.
class RollDownModalDialog : public VX::ModalDialog, public VX::ButtonItemObserver {
 public:
  // The button texts with the buttons' widths; the dialog appears at `position` (centred when null).
  // The caption type, frame type and the identifier of the remembered layout are kept, not interpreted.
  RollDownModalDialog(const QN::String& okText, short okWidth, const QN::String& cancelText, short cancelWidth,
                      const VX::Point* position = nullptr, short captionType = 0, short frameType = 0,
                      const QN::Guid& layoutId = QN::Guid());
  ~RollDownModalDialog() override;

  IRollDownSurface* GetRollDownSurface();

  void ButtonClicked(const VX::ButtonClickEvent& event) override;

 private:
  class Surface;
  std::unique_ptr<Surface> surface_;
  VX::Button ok_;
  VX::Button cancel_;
};

}  // namespace WR
