#include <gtest/gtest.h>

#include <string>

#include <OVCTest/WrittenDocument.hpp>
#include <QN/XMLError.hpp>
#include <QN/XMLIChannel.hpp>
#include <QN/XMLOChannel.hpp>

#include "Base/XMLElementTree.hpp"

namespace OVC::Inner {
namespace {

// Writes a document with `write`, given the output channel inside the root "Root".
template <typename Write>
std::string Document(Write write) {
  return OVCTest::WrittenDocument([&write](QN::XMLOChannel& channel) {
    EXPECT_EQ(channel.StartElement(u"Root"), 0);
    write(channel);
  });
}

// The elements of the root after its first one (which is read as a value first), read into a tree.
XMLElementTree AfterFirst(QN::XMLIChannel& channel) {
  QN::UniString first;
  EXPECT_EQ(channel.EnterElement(u"Root"), 0);
  EXPECT_EQ(channel.ReadText(u"First", first), 0);
  XMLElementTree tree;
  EXPECT_EQ(tree.Read(&channel), 0);
  EXPECT_EQ(channel.EndElement(), 0);
  return tree;
}

TEST(XMLElementTreeTest, WhatTheChannelsWroteIsWrittenBackByteForByte) {
  const std::string written = Document([](QN::XMLOChannel& channel) {
    channel.WriteText(u"First", u"read as a value");
    channel.WriteText(u"Text", u"a & b < c > d\r\nÄ \U0001F600 \"quoted\"");
    channel.WriteText(u"Spaces", u"\n\t ");
    channel.WriteText(u"Empty", u"");
    channel.StartElement(u"Started");  // started and ended with nothing in it
    channel.EndElement();
    channel.StartElement(u"List");
    channel.WriteUInt32(u"Size", 2);
    for (const char16_t* name : {u"one", u"two"}) {
      channel.StartElement(u"Item");
      channel.WriteText(u"Name", name);
      channel.StartElement(u"Deeper");
      channel.WriteBool(u"On", true);
      channel.EndElement();
      channel.EndElement();
    }
    channel.EndElement();
    channel.WriteText(u"Text", u"a second element of one name");
  });
  QN::XMLIChannel input(written);
  const XMLElementTree tree = AfterFirst(input);
  ASSERT_EQ(tree.GetElements().size(), 6u);
  EXPECT_EQ(tree.GetElements()[4].children.size(), 3u);  // Size and the two items

  const std::string rewritten = Document([&tree](QN::XMLOChannel& channel) {
    channel.WriteText(u"First", u"read as a value");
    for (const XMLElementTree::Element& element : tree.GetElements()) {
      EXPECT_EQ(XMLElementTree::Write(&channel, element), 0);
    }
  });
  EXPECT_EQ(rewritten, written);
}

TEST(XMLElementTreeTest, DamagedOrTooDeeplyNestedInputGivesAnEmptyTreeAndAnError) {
  const auto nested = [](size_t depth) {
    std::string open;
    std::string close;
    for (size_t i = 0; i < depth; ++i) {
      open += "<E>";
      close = "</E>" + close;
    }
    return "<Root><First/>" + open + "text" + close + "</Root>";
  };
  const struct {
    std::string document;
    int32_t result;
  } cases[] = {
      {nested(XMLElementTree::kDeepestNesting), QN::XMLError::NoError},
      {nested(XMLElementTree::kDeepestNesting + 1), QN::XMLError::DocumentDamaged},
      {"<Root><First/><Open>", QN::XMLError::DocumentDamaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.document);
    QN::XMLIChannel channel(c.document);
    channel.EnterElement(u"Root");
    channel.EnterElement(u"First");
    channel.EndElement();
    XMLElementTree tree;
    EXPECT_EQ(tree.Read(&channel), c.result);
    EXPECT_EQ(tree.GetElements().empty(), c.result != QN::XMLError::NoError);
  }
}

}  // namespace
}  // namespace OVC::Inner
