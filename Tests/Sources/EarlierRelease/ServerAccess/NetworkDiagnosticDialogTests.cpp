/*
 * Opens the earlier network diagnostics dialog with a port but no server address, and checks from
 * a handler that runs while it is open which items show and what they hold.
 */
#include <gtest/gtest.h>

#include <OVCTest/LibraryResourcesTest.hpp>
#include <VX/Testing/DialogDriver.hpp>
#include <VX/Testing/Driver.hpp>

#include "ServerAccess/NetworkDiagnosticDialog.hpp"

namespace Orvane::Server::ManagementTool::GUI {
namespace {

using Diagnostic = NetworkDiagnosticDialog;

class EarlierDiagnosticLayoutTest : public OVCTest::LibraryResourcesTest {};

// The earlier layout numbers the items after the address-source pop-up one higher: the typed port is item 13.
TEST_F(EarlierDiagnosticLayoutTest, WithoutAGivenServerOnlyTheLinkFileAndTypedItemsShow) {
  // Registered before Invoke, since the handler acts on the dialog which that call opens.
  VX::Testing::OnDialog(Diagnostic::kDialogId, [](VX::Testing::DialogDriver& d) {
    for (short item : {Diagnostic::kInternalAddressEdit, Diagnostic::kAddressSourcePopUp, Diagnostic::kFixedPortEdit})
      EXPECT_FALSE(d.IsVisible(item)) << item;
    for (short item : {Diagnostic::kLinkFileRadio, Diagnostic::kTypedRadio, Diagnostic::kAddressEdit})
      EXPECT_TRUE(d.IsVisible(item)) << item;
    // The typed port starts as the 5001 given to SetServerPort before the dialog opened.
    EXPECT_EQ(d.Value(Diagnostic::kPortEdit), 5001);
    EXPECT_EQ(d.Text(Diagnostic::kTestButton).ToUtf8(), "Test again");
    // Ends the dialog so that Invoke can return.
    d.Close(VX::kCancel);
  });
  NetworkDiagnosticDialog dialog;
  dialog.SetServerPort(5001);
  dialog.Invoke();
}

}  // namespace
}  // namespace Orvane::Server::ManagementTool::GUI
