/*
 * Registers resource modules, reads their string lists and byte blocks back, and checks what a
 * lookup gives when the module, kind, id or index does not match. The fixture adds an empty host
 * module and a filled library module and makes the host active, so a read that names no module
 * finds nothing until a test switches modules. The last two tests use no fixture and cover
 * four-character codes, byte swapping and the product version override.
 */
#include <gtest/gtest.h>

#include <bit>
#include <stdexcept>
#include <vector>

#include <RS/RSModuleScope.hpp>
#include <RS/ResourceManager.hpp>
#include <SU/ProductVersionInfo.hpp>

namespace {

RSModuleDescription LibraryModule() {
  RSModuleDescription description;
  description.name = "OVClient";
  description.AddStringList(32102, {"custom property", "permission", "permission set"});
  description.AddResource(RSAlertType, 32013, {1, 2, 3});
  description.AddResource(RSDataType, 1001, {0x89, 'P', 'N', 'G'});
  return description;
}

class ResourceModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = RSAddModule(RSModuleDescription{});
    library = RSAddModule(LibraryModule());
    RSSetActiveModule(host);
  }
  void TearDown() override {
    RSRemoveModule(library);
    RSRemoveModule(host);
    // The active module outlives the fixture, so it is set back to none for the next test.
    RSSetActiveModule(RSNoModule);
  }
  int64_t host = 0;
  int64_t library = 0;
};

TEST_F(ResourceModuleTest, StringListsReadByOneBasedIndexWithMissingItemsEmpty) {
  EXPECT_GT(host, 0);
  EXPECT_GT(library, host);
  QN::UniString text = "stale";
  EXPECT_TRUE(RSGetIndString(text, 32102, 2, library));
  EXPECT_EQ(text, QN::UniString("permission"));
  struct Case {
    int32_t list;
    int32_t index;
    int64_t module;
  };
  // Three items mean indexes 1 to 3, so 0 and 4 fall just outside. The other rows name an unknown
  // list, the empty host as active module, and an id that was not added here. The text is made
  // stale before each read because a failed read must also empty it.
  for (const Case& c : {Case{32102, 0, library}, Case{32102, 4, library}, Case{32999, 1, library},
                        Case{32102, 1, RSActiveModule}, Case{32102, 1, 987654}}) {
    text = "stale";
    EXPECT_FALSE(RSGetIndString(text, c.list, c.index, c.module));
    EXPECT_TRUE(text.IsEmpty());
  }
  QN::String narrow;
  EXPECT_TRUE(RSGetIndString(narrow, 32102, 1, library));
  EXPECT_EQ(narrow, QN::String("custom property"));
}

TEST_F(ResourceModuleTest, OtherKindsAreFoundByModuleKindAndId) {
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(RSGetResource(bytes, RSAlertType, 32013, library));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_FALSE(RSGetResource(bytes, RSDialogType, 32013, library));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(RSGetResource(bytes, RSDataType, 1001));  // the host's module is active
  // Until the test body ends the library is the active module, so the same call without a module
  // now finds the item.
  RSModuleScope scope(library);
  EXPECT_TRUE(RSGetResource(bytes, RSDataType, 1001));
}

TEST_F(ResourceModuleTest, TheScopeRestoresThePreviousModuleEvenWhenTheCallThrows) {
  EXPECT_THROW(
      {
        RSModuleScope scope(library);
        EXPECT_EQ(RSGetActiveModule(), library);
        EXPECT_EQ(scope.GetPrevious(), host);
        throw std::runtime_error("alert failed");
      },
      std::runtime_error);
  EXPECT_EQ(RSGetActiveModule(), host);
  EXPECT_EQ(RSSetActiveModule(library), host);
}

TEST_F(ResourceModuleTest, RemovedModulesReadNothingAndIdsAreNotReused) {
  RSSetActiveModule(library);
  EXPECT_TRUE(RSRemoveModule(library));
  EXPECT_FALSE(RSRemoveModule(library));
  // Removing the active module leaves none active; the host does not come back by itself.
  EXPECT_EQ(RSGetActiveModule(), RSNoModule);
  QN::UniString text;
  EXPECT_FALSE(RSGetIndString(text, 32102, 1, library));
  // The same description gets a new id, so an id kept after removal cannot reach a module added
  // later.
  const int64_t again = RSAddModule(LibraryModule());
  EXPECT_NE(again, library);
  RSRemoveModule(again);
}

TEST(ResourceCodesTest, FourCharacterCodesAndByteOrder) {
  // The first character lands in the highest byte: Q is 0x51, N 0x4E, S 0x53 and M 0x4D.
  EXPECT_EQ(RSMakeType("QNSM"), 0x514E534Du);
  static_assert(std::endian::native == std::endian::little, "these expectations are for little-endian hosts");
  EXPECT_EQ(RSSwapInt32ToHost(0x514E534Du), 0x4D534E51u);
  EXPECT_EQ(RSSwapInt32ToHost(RSSwapInt32ToHost(0x12345678u)), 0x12345678u);
}

TEST(ProductVersionTest, DefaultsAndTestHook) {
  EXPECT_EQ(SU::ProductVersionInfo::GetVersionNum1(), 14u);
  EXPECT_EQ(SU::ProductVersionInfo::GetVersionNum2(), 0u);
  SU::ProductVersionInfo::SetVersionForTesting(13, 2);
  EXPECT_EQ(SU::ProductVersionInfo::GetVersionNum1() * 100 + SU::ProductVersionInfo::GetVersionNum2(), 1302u);
  // The override lasts beyond the calls above, so it must be undone or later readers would still
  // get 13.
  SU::ProductVersionInfo::ResetForTesting();
  EXPECT_EQ(SU::ProductVersionInfo::GetVersionNum1(), 14u);
}

}  // namespace
