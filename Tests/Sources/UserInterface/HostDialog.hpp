#pragma once

#include <VX/ModalDialog.hpp>
#include <VX/Resources.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "Base/UIUtilities.hpp"

namespace OVCTest {

// A dialog made at run time around one item under test: item 1 of `kind`, `width` x `height` at the top-left
// corner, so that its coordinates are the dialog's.
class HostDialog : public VX::ModalDialog {
 public:
  static constexpr short kItem = 1;

  HostDialog(VX::ItemKind kind, int width, int height) : VX::ModalDialog(Layout(kind, width, height), 0) {}

  // Opens the dialog, lets `steps` act on it as the user, and closes it.
  template <typename Steps>
  void RunOpen(Steps steps) {
    VX::Testing::OnDialog<HostDialog>([&steps](VX::Testing::DialogDriver& d) {
      steps(d);
      d.Close();
    });
    Invoke();
  }

 private:
  static VX::DialogResource Layout(VX::ItemKind kind, int width, int height) {
    VX::DialogResource layout;
    layout.width = width + 20;
    layout.height = height + 20;
    VX::ItemResource item;
    item.index = kItem;
    item.kind = kind;
    item.rect = VX::Rect::FromSize(0, 0, width, height);
    layout.items.push_back(item);
    return layout;
  }
};

}  // namespace OVCTest
