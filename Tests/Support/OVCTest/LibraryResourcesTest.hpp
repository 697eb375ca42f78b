#pragma once

#include <cstdint>

#include <OVCTest/DialogTest.hpp>

#include "Base/UIUtilities.hpp"
#include "LibraryLoad.hpp"

namespace OVCTest {

// A dialog test with the library attached as the host's loading attaches it: its resources registered as
// its resource module and the dialog-based waiting strategy current. TearDown detaches it again. Header
// only: for test programs that link the library.
class LibraryResourcesTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    OVC::Inner::AttachLibrary();
  }
  void TearDown() override {
    OVC::Inner::DetachLibrary();
    DialogTest::TearDown();
  }
  int64_t GetLibraryModule() const { return OVC::GetLibResModule(); }
};

}  // namespace OVCTest
