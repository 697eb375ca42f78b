#pragma once

#include <cstdint>

#include <VX/Button.hpp>
#include <VX/ButtonItemObserver.hpp>
#include <VX/LeftText.hpp>
#include <VX/ModalDialog.hpp>
#include <VX/PanelObserver.hpp>

#include "ServerAccess/ConnectionTest.hpp"

namespace Orvane::Server::ManagementTool::GUI {

// "Error Details" (32600): explains one failed test case of the connection test. Its title line reads
// "<case text> has failed"; the explanation of the case is shown, for the server case with the failed port
// in it. "Help on this error" opens the help at the explanation's anchor; "Close" closes it.
//
// Thread rules: user-interface thread only.
class NetworkErrorDialog : public VX::ModalDialog, public VX::PanelObserver, public VX::ButtonItemObserver {
 public:
  static constexpr VX::ResourceId kDialogId = 32600;
  // The explanations of the test cases, in their order, are the items kFirstExplanationText to
  // kLastExplanationText.
  enum Item : short {
    kCloseButton = 1,
    kHelpButton = 2,
    kTitleText = 3,
    kFirstExplanationText = 4,
    kLastExplanationText = 8,
  };

  // `port`: the port that failed (shown for the server case only).
  NetworkErrorDialog(OVC::ConnectionTest::TestCase testCase, unsigned short port);
  ~NetworkErrorDialog() override;

 private:
  static constexpr short kExplanationCount = kLastExplanationText - kFirstExplanationText + 1;

  void PanelOpened(const VX::PanelOpenEvent& event) override;
  void ButtonClicked(const VX::ButtonClickEvent& event) override;

  // The explanation item of the case; 0 for a value outside the cases.
  short ExplanationItem() const;

  VX::Button closeButton_;
  VX::Button helpButton_;
  VX::LeftText titleLine_;
  VX::LeftText explanations_[kExplanationCount];
  OVC::ConnectionTest::TestCase testCase_;
  unsigned short port_;
};

}  // namespace Orvane::Server::ManagementTool::GUI
