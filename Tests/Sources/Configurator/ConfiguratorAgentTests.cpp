/*
 * Runs ConfiguratorAgent through its cycle on real files: ParseConfigFile loads, the getters and
 * setters work on the loaded values, and PurgeConfiguration writes changes back to the same file
 * while SaveConfiguration writes to another. A set value reaches the disk only with one of the
 * last two calls. Further agents on the same file play the part of other processes or prove what
 * was really stored. The fixture keeps the lock files in its own folder and resets the shared lock
 * folder and test clock afterwards.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <QN/Clock.hpp>
#include <QN/NamedSemaphore.hpp>
#include <QN/String.hpp>

#include "ConfigTestFolder.hpp"
#include "Configurator/ConfiguratorAgent.hpp"
#include "Configurator/ConfiguratorAgentException.hpp"

namespace {

using Orvane::Server::Configurator::Core::ConfiguratorAgent;
using Orvane::Server::Configurator::Core::ConfiguratorAgentException;

// Holds details that writing the document out anew could lose: a comment, single quotes around
// level, and the attribute ports in front of port, whose name it begins with.
const std::string kConfig =
    "<?xml version=\"1.0\"?>\n"
    "<!-- local server -->\n"
    "<OrvaneServer>\n"
    "  <Services>\n"
    "    <ModelService ports=\"1\" port=\"1720\"/>\n"
    "    <Logs folder=\"/var/log/velmo\" level='2'/>\n"
    "  </Services>\n"
    "</OrvaneServer>\n";

const char kPortKey[] = "OrvaneServer.Services.ModelService.port";

class ConfiguratorAgentTest : public ::testing::Test {
 protected:
  ConfiguratorAgentTest() {
    // The lock folder is a process-wide setting. Pointing it into the test's folder keeps these
    // locks apart from those of other tests.
    QN::NamedSemaphore::SetFolder(folder_.Path() / "locks");
    Write("OrvaneServer.config.xml", kConfig);
  }
  // Runs before the members are destroyed, so the lock folder setting no longer names the test's
  // folder when that goes away. The clock is reset here because one test speeds it up.
  ~ConfiguratorAgentTest() override {
    QN::NamedSemaphore::SetFolder({});
    QN::TestClock::Reset();
  }

  IO::Location At(const char* name) const { return folder_.At(name); }
  std::string Read(const char* name) const { return folder_.Read(name); }
  void Write(const char* name, const std::string& content) const { folder_.Write(name, content); }
  // A file replaced through a rename gets another inode, so an equal number shows that it was not
  // replaced.
  ino_t Inode(const char* name) const { return folder_.Stat(name).st_ino; }

  // Runs the call and returns the message of the expected exception, after checking the id and
  // name shared by these failures. Without an exception it records a failure and returns an empty
  // string; exceptions of other types pass through.
  template <typename Call>
  static QN::UniString FailureOf(Call call) {
    try {
      call();
    } catch (const ConfiguratorAgentException& e) {
      EXPECT_EQ(e.GetID(), -7003);
      EXPECT_STREQ(e.GetName(), "ConfiguratorAgentException");
      return e.GetMessage();
    }
    ADD_FAILURE() << "no ConfiguratorAgentException";
    return {};
  }

  ConfiguratorTest::Folder folder_;
  // Declared after the folder and therefore destroyed before it.
  ConfiguratorAgent agent_;
};

TEST_F(ConfiguratorAgentTest, ReadsAndChangesValuesOfTheLoadedFile) {
  agent_.ParseConfigFile(At("OrvaneServer.config.xml"));
  EXPECT_EQ(agent_.GetValueForKey(kPortKey), QN::UniString("1720"));
  EXPECT_EQ(IO::LocationToPath(agent_.GetLocationForKey("OrvaneServer.Services.Logs.folder")),
            QN::UniString("/var/log/velmo"));
  agent_.SetValueForkey(kPortKey, "5000");
  agent_.SetLocationForKey("OrvaneServer.Services.Logs.folder", IO::LocationFromPath("/srv/logs"));
  // Nothing has been saved yet, so these values come from the agent's memory.
  EXPECT_EQ(agent_.GetValueForKey(kPortKey), QN::UniString("5000"));
  EXPECT_EQ(agent_.GetValueForKey("OrvaneServer.Services.Logs.folder"), QN::UniString("/srv/logs"));

  // Setters do not add keys: an attribute absent from the loaded file fails in all four calls
  // alike.
  const char* missing = "OrvaneServer.Services.ModelService.timeout";
  const QN::UniString notPresent("The expected key is not present in the configuration.");
  EXPECT_EQ(FailureOf([&] { agent_.GetValueForKey(missing); }), notPresent);
  EXPECT_EQ(FailureOf([&] { agent_.GetLocationForKey(missing); }), notPresent);
  EXPECT_EQ(FailureOf([&] { agent_.SetValueForkey(missing, "1"); }), notPresent);
  EXPECT_EQ(FailureOf([&] { agent_.SetLocationForKey(missing, IO::LocationFromPath("/x")); }), notPresent);
}

TEST_F(ConfiguratorAgentTest, MissingOrDamagedFilesFail) {
  EXPECT_EQ(FailureOf([&] { agent_.ParseConfigFile(At("none.xml")); }),
            QN::UniString("Couldn't find configuration file."));
  // Both elements are left open, so the file ends too early.
  Write("damaged.xml", "<OrvaneServer><Services>");
  EXPECT_FALSE(FailureOf([&] { agent_.ParseConfigFile(At("damaged.xml")); }).IsEmpty());
}

TEST_F(ConfiguratorAgentTest, PurgeWritesOnlyChangedValuesBackAndNothingWithoutChanges) {
  agent_.ParseConfigFile(At("OrvaneServer.config.xml"));
  ino_t before = Inode("OrvaneServer.config.xml");
  agent_.PurgeConfiguration();
  EXPECT_EQ(Inode("OrvaneServer.config.xml"), before);  // not rewritten

  agent_.SetValueForkey(kPortKey, "5000");
  agent_.SetValueForkey("OrvaneServer.Services.Logs.level", "2");  // the same value: not a change
  agent_.PurgeConfiguration();
  std::string expected = kConfig;
  // The six characters are 1720 with its two quotes. The rest must stay as it was, including the
  // single quotes around level.
  expected.replace(expected.find("\"1720\""), 6, "\"5000\"");
  EXPECT_EQ(Read("OrvaneServer.config.xml"), expected);
}

// Both agents load 1720 and the other one saves 6000. Setting 1720 again equals what this agent
// loaded, yet it must still be written, or the file would keep 6000.
TEST_F(ConfiguratorAgentTest, AKeySetBackToItsLoadedValueIsWrittenOverAnotherProcesssChange) {
  ConfiguratorAgent other;
  agent_.ParseConfigFile(At("OrvaneServer.config.xml"));
  other.ParseConfigFile(At("OrvaneServer.config.xml"));
  other.SetValueForkey(kPortKey, "6000");
  other.PurgeConfiguration();
  agent_.SetValueForkey(kPortKey, "1720");
  agent_.PurgeConfiguration();
  EXPECT_EQ(Read("OrvaneServer.config.xml"), kConfig);
}

// An XML parser turns a literal tab or line break in an attribute value into a space, so "a\tb"
// written as it is would read back as "a b". Such characters survive only as character references.
TEST_F(ConfiguratorAgentTest, AValueReadsBackAsItWasSetWhateverItsWhiteSpace) {
  const char* key = "OrvaneServer.Services.Logs.folder";
  for (const char* value :
       {"/var/log/a\tb", "/var/log/a\nb", "/var/log/a\r\nb", " /var/log/a  b ", "caf\xC3\xA9 &\"'<>"}) {
    SCOPED_TRACE(value);
    // Loaded again in each round, because the file then holds the value of the previous round.
    agent_.ParseConfigFile(At("OrvaneServer.config.xml"));
    agent_.SetValueForkey(key, value);
    agent_.PurgeConfiguration();
    // A second agent has to take the value from the file, not from what the first one remembers.
    ConfiguratorAgent reader;
    reader.ParseConfigFile(At("OrvaneServer.config.xml"));
    EXPECT_EQ(reader.GetValueForKey(key).ToUtf8(), value);
  }
}

TEST_F(ConfiguratorAgentTest, SavingElsewhereCopiesExactlyAndChecksTheTarget) {
  agent_.ParseConfigFile(At("OrvaneServer.config.xml"));
  agent_.SaveConfiguration(At("copy.xml"));
  EXPECT_EQ(Read("copy.xml"), kConfig);

  // A bad target is an illegal argument, not a ConfiguratorAgentException, so FailureOf cannot be
  // used here.
  try {
    agent_.SaveConfiguration(IO::Location());
    ADD_FAILURE();
  } catch (const QN::IllegalArgumentException& e) {
    EXPECT_EQ(e.GetMessage(), QN::UniString("Invalid config file location: location is empty."));
  }
  try {
    agent_.SaveConfiguration(IO::Location(QN::UniString("no/relative")));
    ADD_FAILURE();
  } catch (const QN::IllegalArgumentException& e) {
    EXPECT_EQ(e.GetMessage(), QN::UniString("Invalid config file location: location is not valid."));
  }
}

TEST_F(ConfiguratorAgentTest, AFailedSaveNamesItsCauseAndLeavesTheFile) {
  agent_.ParseConfigFile(At("OrvaneServer.config.xml"));
  agent_.SetValueForkey(kPortKey, "5000");
  // Saving elsewhere still reads the file that was loaded, so its removal makes the save fail even
  // though the values are in memory.
  std::filesystem::remove(folder_.Path() / "OrvaneServer.config.xml");
  try {
    agent_.SaveConfiguration(At("copy.xml"));
    ADD_FAILURE();
  } catch (const ConfiguratorAgentException& e) {
    EXPECT_EQ(e.GetMessage(), QN::UniString("Failed to save configuration file."));
    // The outer exception only says that saving failed; the patcher's own text is kept as its
    // cause.
    EXPECT_EQ(e.GetCause().GetMessage(), QN::UniString("Could not open config file"));
  }
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "copy.xml"));
}

TEST_F(ConfiguratorAgentTest, AKeyTheFileNoLongerHoldsFailsTheSaveAndLeavesTheFileByteIdentical) {
  agent_.ParseConfigFile(At("OrvaneServer.config.xml"));
  agent_.SetValueForkey(kPortKey, "5000");
  std::string changed = kConfig;
  // The 12 characters include the leading blank, which leaves a well-formed element with ports as
  // its only attribute.
  changed.replace(changed.find(" port=\"1720\""), 12, "");  // another process removed the attribute
  Write("OrvaneServer.config.xml", changed);
  try {
    agent_.PurgeConfiguration();
    ADD_FAILURE();
  } catch (const ConfiguratorAgentException& e) {
    EXPECT_EQ(e.GetMessage(), QN::UniString("Failed to save configuration file."));
    EXPECT_EQ(e.GetCause().GetMessage(), QN::UniString("Could not find property in config file"));
  }
  EXPECT_EQ(Read("OrvaneServer.config.xml"), changed);
}

TEST_F(ConfiguratorAgentTest, AStuckLockHolderMakesLoadingAndSavingGiveUpAfterTheBound) {
  agent_.ParseConfigFile(At("OrvaneServer.config.xml"));
  agent_.SetValueForkey(kPortKey, "5000");
  // Takes the lock under the name the agent derives from the same location. It excludes the agent
  // even though both live in one process.
  QN::NamedSemaphore holder(QN::String(ConfiguratorAgent::GetSemaphoreName(At("OrvaneServer.config.xml"))));
  ASSERT_TRUE(holder.Acquire());
  QN::TestClock::SetScale(1000);  // the 10 s bound passes in about 10 ms
  const QN::UniString timedOut("Timed out waiting for the lock of the configuration file.");
  EXPECT_EQ(FailureOf([&] { agent_.PurgeConfiguration(); }), timedOut);
  // Loading needs the lock as well, so a new agent gives up in the same way.
  EXPECT_EQ(FailureOf([&] { ConfiguratorAgent().ParseConfigFile(At("OrvaneServer.config.xml")); }), timedOut);
  EXPECT_EQ(Read("OrvaneServer.config.xml"), kConfig);

  // The purge that timed out must not have dropped the pending change: once the lock is free, the
  // same agent writes it without another set.
  holder.Release();
  agent_.PurgeConfiguration();
  EXPECT_NE(Read("OrvaneServer.config.xml"), kConfig);
}

TEST_F(ConfiguratorAgentTest, AKeyIsPatchedWhereItsValueWasReadAlsoAcrossDottedElementNames) {
  const struct {
    const char* text;
    const char* key;
    const char* read;
  } cases[] = {
      {"<Root><Model.Service port=\"1\"/></Root>", "Root.Model.Service.port", "1"},
      {"<Root><Model.Service port=\"1\"/><Model><Service port=\"2\"/></Model></Root>", "Root.Model.Service.port", "1"},
      {"<Root><Model><Service port=\"2\"/></Model><Model.Service port=\"1\"/></Root>", "Root.Model.Service.port", "2"},
      {"<Root.Model><Service port=\"1\"/></Root.Model>", "Root.Model.Service.port", "1"},
      {"<Root><Model service.port=\"1\"/><Model.service port=\"2\"/></Root>", "Root.Model.service.port", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Write("dotted.xml", c.text);
    ConfiguratorAgent agent;
    agent.ParseConfigFile(At("dotted.xml"));
    ASSERT_EQ(agent.GetValueForKey(c.key), QN::UniString(c.read));
    agent.SetValueForkey(c.key, "9");
    agent.PurgeConfiguration();
    std::string expected = c.text;
    // Each value occurs once in its text, so the value that was read marks the place to be
    // patched. The three characters are one digit and its quotes.
    expected.replace(expected.find(std::string("\"") + c.read + "\""), 3, "\"9\"");
    EXPECT_EQ(Read("dotted.xml"), expected);
    // Reading the file anew confirms that the key still leads to the place that was changed.
    ConfiguratorAgent reread;
    reread.ParseConfigFile(At("dotted.xml"));
    EXPECT_EQ(reread.GetValueForKey(c.key), QN::UniString("9"));
  }
}

// A control character, half of a surrogate pair, the noncharacter U+FFFE and the null character
// are all outside what XML 1.0 allows, even as character references. The null is built by count,
// because a literal would end at it.
TEST_F(ConfiguratorAgentTest, AValueXMLCannotHoldIsRefusedNamingItsKeyAndTheFileStaysAsItWas) {
  const std::u16string values[] = {u"17\u0007", std::u16string(u"a") + char16_t(0xD800) + u"b", u"\uFFFE",
                                   std::u16string(1, u'\0')};
  for (const std::u16string& value : values) {
    ConfiguratorAgent agent;
    agent.ParseConfigFile(At("OrvaneServer.config.xml"));
    // Setting the value succeeds; the refusal comes only with the save.
    agent.SetValueForkey(kPortKey, QN::UniString(value));
    // Both ways are tried on one agent, so the refused value must still be pending after the
    // failed purge.
    for (bool back : {true, false}) {
      SCOPED_TRACE(back ? "purge" : "save elsewhere");
      try {
        back ? agent.PurgeConfiguration() : agent.SaveConfiguration(At("copy.xml"));
        ADD_FAILURE() << "no exception";
      } catch (const ConfiguratorAgentException& e) {
        EXPECT_EQ(e.GetMessage(), QN::UniString("Failed to save configuration file."));
        const std::string cause = e.GetCause().GetMessage().ToUtf8();
        EXPECT_NE(cause.find(kPortKey), std::string::npos) << cause;
      }
    }
    EXPECT_EQ(Read("OrvaneServer.config.xml"), kConfig);
    EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "copy.xml"));
  }
}

TEST_F(ConfiguratorAgentTest, AFileNestedDeeperThanAnyStackIsReadOrRefusedWithoutACrash) {
  // With recursion, even 100 bytes of stack per level would need 10 MB, more than the usual 8 MB
  // of a main thread on Linux.
  constexpr int kDepth = 100000;
  std::string opening;
  std::string closing;
  for (int level = 0; level < kDepth; ++level) {
    opening += "<a>";
    closing += "</a>";
  }
  std::string key = "a";
  // Starts at 1 because the key already holds the first "a", which gives 100000 names to match the
  // depth.
  for (int level = 1; level < kDepth; ++level) key += ".a";
  key += ".b.port";
  Write("deep.xml", opening + "<b port=\"1\"/>" + closing);
  agent_.ParseConfigFile(At("deep.xml"));
  EXPECT_EQ(agent_.GetValueForKey(QN::UniString(key)), QN::UniString("1"));
  agent_.SetValueForkey(QN::UniString(key), "2");
  agent_.PurgeConfiguration();
  EXPECT_EQ(Read("deep.xml"), opening + "<b port=\"2\"/>" + closing);

  // Leaves all 100000 elements open, so the error path has to cope with the same depth as a
  // successful load.
  Write("damaged.xml", opening + "<b port=\"1\"/>");
  EXPECT_EQ(FailureOf([&] { ConfiguratorAgent().ParseConfigFile(At("damaged.xml")); }),
            QN::UniString("The configuration file is not well-formed XML."));
}

// Processes exclude each other only if they derive the same name from the same path. The fixed
// expected names catch a change in the calculation that a comparison within one process would
// miss.
TEST(ConfiguratorAgentLockNameTest, IsTheHashOfTheJoinedNamesTheSameEverywhere) {
  EXPECT_EQ(ConfiguratorAgent::GetSemaphoreName(IO::LocationFromPath("/home/anna/OrvaneServer.config.xml")),
            QN::UniString("930995005_lck"));
  EXPECT_EQ(ConfiguratorAgent::GetSemaphoreName(IO::LocationFromPath("/a/b")), QN::UniString("2174188438_lck"));
  EXPECT_NE(ConfiguratorAgent::GetSemaphoreName(IO::LocationFromPath("/a/c")),
            ConfiguratorAgent::GetSemaphoreName(IO::LocationFromPath("/a/b")));
}

}  // namespace
