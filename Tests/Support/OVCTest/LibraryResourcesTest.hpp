#pragma once

#include <cstdint>

#include <OVCTest/DialogTest.hpp>
#include <RS/ResourceManager.hpp>

#include "LibResources.hpp"
#include "UserInterface/UIUtilities.hpp"

namespace OVCTest {

// A dialog test with the library's own resources registered as its resource module, as the library's entry
// point registers them when the host loads it. Header only: for test programs that link the library.
class LibraryResourcesTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    module_ = RSAddModule(OVC::Inner::MakeLibResourceDescription());
    OVC::Inner::SetLibResModule(module_);
  }
  void TearDown() override {
    OVC::Inner::SetLibResModule(0);
    RSRemoveModule(module_);
    DialogTest::TearDown();
  }
  int64_t GetLibraryModule() const { return module_; }

 private:
  int64_t module_ = 0;
};

}  // namespace OVCTest
