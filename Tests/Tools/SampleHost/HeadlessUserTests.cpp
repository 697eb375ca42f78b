// The headless user of the sample host, on its own: what it says of a picture it cannot write.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <IO/Testing/FailingSystemCalls.hpp>
#include <RodEruziri/NativeImage.hpp>
#include <ServerSim/World.hpp>

#include "HeadlessUser.hpp"
#include "OVCTest/TempFolder.hpp"

namespace {

using IO::Testing::FailingSystemCalls;

// The line that ends the run says in words why the picture was not written, and nothing is left in its place.
TEST(HeadlessUserTest, APictureThatCannotBeWrittenSaysWhy) {
  struct Case {
    const char* name;
    FailingSystemCalls::Call call;
    const char* why;
  };
  const Case cases[] = {
      {"a full disk", FailingSystemCalls::Call::Write, "the disk is full"},
      {"a disk that fails to flush", FailingSystemCalls::Call::Fsync, "the disk reports a failure"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OVCTest::TempFolder temp;
    ServerSim::World world;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
    ASSERT_NE(out, nullptr);
    SampleHost::HeadlessUser user(world, out.get(), temp.Path());
    {
      FailingSystemCalls failing(c.call);
      user.WritePicture(RodEruziri::NativeImage::Create(8, 8), "bubble");
    }
    const std::filesystem::path picture = std::filesystem::absolute(temp.Path()) / "bubble-1.png";
    EXPECT_EQ(user.GetFirstFailure(), "the picture " + picture.string() + " cannot be written: " + c.why);
    EXPECT_FALSE(std::filesystem::exists(picture));
  }
}

}  // namespace
