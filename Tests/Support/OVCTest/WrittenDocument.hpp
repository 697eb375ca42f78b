#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include <QN/XMLOChannel.hpp>

namespace OVCTest {

// The document that `write` (called with the QN::XMLOChannel& between the document's start and end) writes
// through an output channel of the default options, one tab per level, as the settings files hold it.
template <typename Write>
std::string WrittenDocument(Write write) {
  std::string document;
  QN::XMLOChannel channel(
      [&document](std::string_view text) {
        document = std::string(text);
        return 0;
      },
      QN::XMLOChannel::Options());
  EXPECT_EQ(channel.StartDocument(), 0);
  write(channel);
  EXPECT_EQ(channel.EndDocument(), 0);
  return document;
}

}  // namespace OVCTest
