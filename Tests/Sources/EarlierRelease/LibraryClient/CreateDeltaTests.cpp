#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IOUtil/LibrarySource.hpp>
#include <MD5/FingerPrint.hpp>

#include "../../LibraryClient/LibraryTestSupport.hpp"
#include "LibraryClient/CreateDelta.hpp"

namespace {

using LibraryTest::kLibrary;
using Delta = OVC::OrvaneLibraryDelta;

std::string FingerprintOf(const std::string& bytes) {
  MD5::FingerPrint print;
  print.Add(bytes.data(), bytes.size());
  return print.Hex();
}

template <typename Item>
std::vector<std::string> Ids(const QN::PagedArray<Item, 8>& items) {
  std::vector<std::string> ids;
  for (const Item& item : items) ids.push_back(item.itemId.GetText().ToUtf8());
  return ids;
}

std::vector<std::string> ModifiedIds(const Delta& delta) {
  QN::PagedArray<Delta::ModifiedItem, 8> modified;
  delta.GetModifiedItems(&modified);
  return Ids(modified);
}

// Local: a.gsm, b.gsm (changed), d.gsm (new). Server: a.gsm, b.gsm and e.gsm (gone locally), each named by its
// plain path, as the earlier build's clients store them.
class EarlierCreateDeltaTest : public LibraryTest::LibraryTest {
 protected:
  EarlierCreateDeltaTest() {
    WriteLocal("a.gsm", "same bytes");
    WriteLocal("b.gsm", "local bytes");
    WriteLocal("d.gsm", "new bytes");
  }

  QN::UniString PlainPath(const char* relative) const {
    QN::UniString path;
    Local(relative).ToPath(path);
    return path;
  }
  ServerSim::World::Builder& Item(ServerSim::World::Builder& builder, const char* id, const char* bytes) const {
    return builder.LibraryItem(id, bytes).ItemProperty("LibrarySource", PlainPath(id));
  }

  int32_t Run(Delta& delta) { return OVC::CreateDelta(&delta, Local(), Server(), kLibrary); }
  size_t Downloads() const { return World().CountCalls("srv1", "GetLibraryItem"); }
};

TEST_F(EarlierCreateDeltaTest, MatchesItemsByTheirPlainPath) {
  OVCTest::WriteFileText(temp_.Path() / "secret.txt", "outside the library");
  ServerSim::World::Builder builder;
  Build(builder);
  Item(builder, "a.gsm", "same bytes").ItemMD5().ItemProperty("ModificationTime", "12");
  Item(builder, "b.gsm", "server bytes").ItemMD5();
  Item(builder, "e.gsm", "gone locally").ItemMD5();
  // The later build's form names no file here: the local d.gsm stays new.
  builder.LibraryItem("d.gsm", "other")
      .ItemProperty("LibrarySource3", IOUtil::LocationToSource(Local("d.gsm"), /*withPassword=*/false));
  builder.LibraryItem("outside.gsm", "other").ItemProperty("LibrarySource", [this] {
    QN::UniString path;
    Path("secret.txt").ToPath(path);
    return path;
  }());
  Replace(builder);

  Delta delta;
  ASSERT_EQ(Run(delta), 0);
  QN::PagedArray<Delta::NewItem, 8> added;
  QN::PagedArray<Delta::DeletedItem, 8> deleted;
  delta.GetNewItems(&added);
  delta.GetDeletedItems(&deleted);
  EXPECT_EQ(Ids(added), std::vector<std::string>{"d.gsm"});
  EXPECT_EQ(ModifiedIds(delta), std::vector<std::string>{"b.gsm"});
  EXPECT_EQ(Ids(deleted), std::vector<std::string>{"e.gsm"});
  EXPECT_EQ(Downloads(), 0u) << "every item that names a file carries its fingerprint";

  // A changed item carries what the earlier build's items carry, and no library source text.
  QN::PagedArray<Delta::ModifiedItem, 8> modified;
  delta.GetModifiedItems(&modified);
  const Orvane::Client::LibraryProperties& properties = modified[0].properties;
  EXPECT_EQ(properties.Get("LibrarySource"), PlainPath("b.gsm"));
  EXPECT_EQ(properties.Get("MD5"), QN::UniString(FingerprintOf("local bytes")));
  EXPECT_TRUE(properties.ContainsKey("ModificationTime"));
  EXPECT_FALSE(properties.ContainsKey("LibrarySource3"));
}

// The server's bytes and its stored fingerprint disagree on purpose: the fingerprint decides, and only an item
// without one is downloaded.
TEST_F(EarlierCreateDeltaTest, AStoredFingerprintDecidesWithoutADownload) {
  struct Row {
    const char* name;
    const char* serverBytes;
    const char* fingerprintOf;  // the text whose fingerprint the item carries; null: none
    const char* time;           // "ModificationTime"; null: none
    bool modified;
    size_t downloads;
  };
  const Row rows[] = {
      {"equal fingerprint, other bytes", "server bytes", "same bytes", "12", false, 0},
      {"other fingerprint, equal bytes", "same bytes", "server bytes", "12", true, 0},
      {"equal fingerprint, no time", "server bytes", "same bytes", nullptr, false, 0},
      {"no fingerprint, equal bytes", "same bytes", nullptr, "12", false, 1},
      {"no fingerprint, other bytes", "server bytes", nullptr, "12", true, 1},
      {"no fingerprint, no time", "server bytes", nullptr, nullptr, true, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ServerSim::World::Builder builder;
    Build(builder);
    Item(builder, "a.gsm", row.serverBytes);
    if (row.fingerprintOf != nullptr) builder.ItemProperty("MD5", QN::UniString(FingerprintOf(row.fingerprintOf)));
    if (row.time != nullptr) builder.ItemProperty("ModificationTime", row.time);
    Replace(builder);
    Delta delta;
    ASSERT_EQ(Run(delta), 0);
    EXPECT_EQ(ModifiedIds(delta), row.modified ? std::vector<std::string>{"a.gsm"} : std::vector<std::string>{});
    EXPECT_EQ(Downloads(), row.downloads);
  }
}

// A file another program holds under its exclusive lock is not waited for to take its fingerprint (on the holder's
// own thread that would never end): an item's file stops the comparison with the code of a file in use, and a new
// file goes without a fingerprint.
TEST_F(EarlierCreateDeltaTest, AHeldFileIsNeverWaitedForItsFingerprint) {
  ServerSim::World::Builder builder;
  Build(builder);
  Item(builder, "a.gsm", "same bytes").ItemMD5();
  Replace(builder);
  struct Row {
    const char* held;
    int32_t result;
  };
  for (const Row& row : {Row{"a.gsm", IO::Error::InUse}, Row{"d.gsm", 0}}) {
    SCOPED_TRACE(row.held);
    IO::File holder(Local(row.held));
    ASSERT_EQ(holder.Open(IO::File::LockExclusive), IO::Error::NoError);
    Delta delta;
    int32_t result = 0;
    EXPECT_TRUE(::LibraryTest::EndsWithoutWaiting([&] { result = Run(delta); }, [&] { holder.Close(); }));
    EXPECT_EQ(result, row.result);
  }
}

}  // namespace
