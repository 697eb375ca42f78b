/*
 * Explains one failed case of the connection test. The constructor keeps the case and port and
 * ties the controls to their dialog items; once the panel opens, PanelOpened fills in the title
 * and reveals at most one explanation. ExplanationItem maps the case to its item for both the
 * panel and the help button, so the help anchor matches the text on screen.
 */
#include "ServerAccess/NetworkErrorDialog.hpp"

#include <string>

#include <QN/Format.hpp>
#include <QN/UniString.hpp>
#include <VX/SystemDialogs.hpp>

#include "Base/DialogKit.hpp"
#include "Base/UIUtilities.hpp"
#include "ServerAccess/NetworkTestList.hpp"

namespace Orvane::Server::ManagementTool::GUI {

namespace {

constexpr int16_t kTextsList = 32108;
constexpr int16_t kHasFailedText = 12;

}  // namespace

NetworkErrorDialog::NetworkErrorDialog(OVC::ConnectionTest::TestCase testCase, unsigned short port)
    : VX::ModalDialog(OVC::GetLibResModule(), kDialogId),
      closeButton_(*this, kCloseButton),
      helpButton_(*this, kHelpButton),
      titleLine_(*this, kTitleText),
      explanations_{{*this, kFirstExplanationText},
                    {*this, kFirstExplanationText + 1},
                    {*this, kFirstExplanationText + 2},
                    {*this, kFirstExplanationText + 3},
                    {*this, kFirstExplanationText + 4}},
      testCase_(testCase),
      port_(port) {
  // Each Attach here has its Detach in the destructor; keep the two lists in step.
  Attach(static_cast<VX::PanelObserver&>(*this));
  closeButton_.Attach(*this);
  helpButton_.Attach(*this);
}

NetworkErrorDialog::~NetworkErrorDialog() {
  Detach(static_cast<VX::PanelObserver&>(*this));
  closeButton_.Detach(*this);
  helpButton_.Detach(*this);
}

short NetworkErrorDialog::ExplanationItem() const {
  if (testCase_ < OVC::ConnectionTest::BasicNetwork || testCase_ > OVC::ConnectionTest::OrvaneCommunication) return 0;
  // Relies on the cases being numbered in item order: a case of value 2 gives item 4 + 2 = 6,
  // which PanelOpened turns back into explanations_[2].
  return static_cast<short>(kFirstExplanationText + static_cast<int>(testCase_));
}

void NetworkErrorDialog::PanelOpened(const VX::PanelOpenEvent&) {
  // The title's placeholder is a wide one: the case text goes in as Unicode text.
  const std::string hasFailed = OVC::GetLibResIndString(kTextsList, kHasFailedText).ToUtf8();
  titleLine_.SetText(
      QN::UniString::Printf(QN::RuntimeFormat{hasFailed.c_str()}, NetworkTestList::GetTestCaseText(testCase_)));
  for (VX::LeftText& explanation : explanations_) explanation.Hide();
  const short item = ExplanationItem();
  if (item == 0) return;
  VX::LeftText& explanation = explanations_[item - kFirstExplanationText];
  if (testCase_ == OVC::ConnectionTest::OrvaneCommunication) {
    // The item's own text serves as the format and is overwritten by the result, which suits an
    // object built anew for each showing, as NetworkTestList::OpenErrorDialog does.
    const std::string text = explanation.GetText().ToUtf8();
    explanation.SetText(QN::UniString::Printf(QN::RuntimeFormat{text.c_str()}, port_));
  }
  explanation.Show();
}

void NetworkErrorDialog::ButtonClicked(const VX::ButtonClickEvent& event) {
  if (OVC::CloseOnOkOrCancel(*this, event, closeButton_, /*cancel=*/nullptr)) return;
  if (event.GetSource() == &helpButton_) {
    const short item = ExplanationItem();
    const QN::UniString itemAnchor = item == 0 ? QN::UniString() : GetItemAnchor(item);
    VXShowContextHelpWithAnchor(0, 0, GetAnchor() + QN::UniString("-") + itemAnchor);
  }
}

}  // namespace Orvane::Server::ManagementTool::GUI
