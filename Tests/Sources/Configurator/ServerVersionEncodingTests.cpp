/*
 * Checks the conversion between the server's version number, major * 100 + minor, and the
 * configurator's, major * 100 + minor * 10, in both directions.
 */
#include <gtest/gtest.h>

#include "Configurator/ServerVersionEncoding.hpp"

namespace {

using Orvane::Server::ManagementTool::Core::ConfiguratorVersionFromServerVersion;
using Orvane::Server::ManagementTool::Core::ServerVersionFromConfiguratorVersion;

// 1709 becomes 1790 and back. From minor version 10 on the way back is lost: 1712 and 1702 both
// give 1720.
TEST(ServerVersionEncodingTest, ConvertsBothWaysExactlyForMinorVersionsZeroToNine) {
  const struct {
    uint32_t server;
    uint32_t configurator;
  } cases[] = {{1300, 1300}, {1400, 1400}, {1702, 1720}, {1709, 1790}, {2501, 2510}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "server " << c.server << ", configurator " << c.configurator);
    EXPECT_EQ(ConfiguratorVersionFromServerVersion(c.server), c.configurator);
    EXPECT_EQ(ServerVersionFromConfiguratorVersion(c.configurator), c.server);
  }
  // Only the last digit of a two-digit minor version survives, as in the configurator's number.
  EXPECT_EQ(ConfiguratorVersionFromServerVersion(1712), 1720u);
}

}  // namespace
