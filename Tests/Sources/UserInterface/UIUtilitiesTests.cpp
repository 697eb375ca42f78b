/*
 * Checks that GetFileExceptionPath gives the path a FileOpenningError was made with, and an empty
 * string for an ErrorReadingFile made without a location.
 */
#include <gtest/gtest.h>

#include <IO/Location.hpp>

#include "ManagementCore/FileException.hpp"
#include "UserInterface/UIUtilities.hpp"

namespace OVC::Inner {
namespace {

using namespace Orvane::Server::ManagementTool::Core;

TEST(GetFileExceptionPathTest, GivesThePathOfTheFileOrNothing) {
  EXPECT_EQ(GetFileExceptionPath(FileOpenningError(IO::LocationFromPath("/data/Cache 1/CacheInfo.xml"))).ToUtf8(),
            "/data/Cache 1/CacheInfo.xml");
  EXPECT_TRUE(GetFileExceptionPath(ErrorReadingFile()).IsEmpty());
}

}  // namespace
}  // namespace OVC::Inner
