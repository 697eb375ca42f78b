#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include <VX/ResourceAccess.hpp>

namespace OVCTest {

// A fixture for tests that open dialogs: every test starts with an empty dialog driver (VX::Testing) and a
// quiet message loop, and fails for every script, alert expectation or dialog answer the test queued but
// did not use. (Every test program sends the driver's failures to the running test; see TestMain.cpp.)
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// A resource module made of resource texts (the format of Resources/README.md), which the dialog library
// reads instead of the registered modules while this object lives. It is the active module.
class TextResources : public VX::ResourceAccess::Provider {
 public:
  explicit TextResources(std::string_view text, int64_t module = 7);
  ~TextResources() override;
  TextResources(const TextResources&) = delete;
  TextResources& operator=(const TextResources&) = delete;

  int64_t GetModule() const { return module_; }
  int64_t GetActiveModule() const override { return module_; }
  std::optional<std::string> GetText(VX::ResourceType type, VX::ResourceId id, int64_t module) const override;

 private:
  int64_t module_;
  std::map<std::pair<VX::ResourceType, VX::ResourceId>, std::string> texts_;
  const VX::ResourceAccess::Provider* previous_;
};

}  // namespace OVCTest
