#include <gtest/gtest.h>

#include <string>
#include <vector>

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

// The top-level element names and texts of a document written as "<Root>" + `elements`, each "Name=text".
XMLElementTree TreeOf(const std::vector<std::string>& elements) {
  const std::string written = Document([&elements](QN::XMLOChannel& channel) {
    channel.WriteText(u"First", u"");
    for (const std::string& element : elements) {
      const size_t equals = element.find('=');
      channel.WriteText(QN::UniString(element.substr(0, equals)), QN::UniString(element.substr(equals + 1)));
    }
  });
  QN::XMLIChannel input(written);
  return AfterFirst(input);
}

std::vector<std::string> NamesAndTexts(const std::vector<XMLElementTree::Element>& elements) {
  std::vector<std::string> out;
  for (const XMLElementTree::Element& element : elements)
    out.push_back(element.name.ToUtf8() + "=" + element.text.ToUtf8());
  return out;
}

// A writer's own elements take the places of theirs in a kept file: runs of one name (a list) as a whole, runs
// the file lacks just before the next it has, runs the writer no longer writes dropped, the rest at the end.
TEST(XMLElementTreeTest, OwnElementsTakeThePlacesOfTheirsAndOthersStay) {
  const QN::UniString a(u"A"), count(u"Count"), item(u"Item"), z(u"Z");
  const QN::UniString* const ownNames[] = {&a, &count, &item, &z};
  struct Case {
    const char* name;
    std::vector<std::string> kept;
    std::vector<std::string> own;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"a longer list",
       {"A=old", "X=x", "Count=1", "Item=i", "Y=y", "Z=old"},
       {"A=new", "Count=2", "Item=p", "Item=q", "Z=new"},
       {"A=new", "X=x", "Count=2", "Item=p", "Item=q", "Y=y", "Z=new"}},
      {"an emptied list",
       {"A=old", "Count=2", "Item=i", "Item=j", "X=x", "Z=old"},
       {"A=new", "Count=0", "Z=new"},
       {"A=new", "Count=0", "X=x", "Z=new"}},
      {"a list the file lacks",
       {"A=old", "Count=0", "X=x", "Z=old"},
       {"A=new", "Count=1", "Item=p", "Z=new"},
       {"A=new", "Count=1", "X=x", "Item=p", "Z=new"}},
      {"own runs left over", {"X=x", "A=old"}, {"A=new", "Count=0", "Z=new"}, {"X=x", "A=new", "Count=0", "Z=new"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const XMLElementTree kept = TreeOf(c.kept);
    const XMLElementTree own = TreeOf(c.own);
    const std::string written = Document([&](QN::XMLOChannel& channel) {
      channel.WriteText(u"First", u"");
      EXPECT_EQ(kept.WriteWithOwn(&channel, own, ownNames), 0);
    });
    QN::XMLIChannel input(written);
    EXPECT_EQ(NamesAndTexts(AfterFirst(input).GetElements()), c.expected);
  }
}

}  // namespace
}  // namespace OVC::Inner
