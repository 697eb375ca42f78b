#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <Communication/ResponseContentException.hpp>
#include <IO/Errors.hpp>
#include <IO/File.hpp>
#include <IO/SystemCalls.hpp>
#include <IOUtil/LibrarySource.hpp>
#include <QN/Log.hpp>
#include <ServerSim/Fault.hpp>

#include "LibraryClient/CreateDelta.hpp"
#include "LibraryClient/OrvaneLibraryConnectionManager.hpp"
#include "LibraryClient/OrvaneLibraryService.hpp"
#include "LibraryClient/OrvaneLibraryWriteConnection.hpp"
#include "LibraryTestSupport.hpp"

namespace {

using LibraryTest::EndsWithoutWaiting;
using LibraryTest::kLibrary;
using LibraryTest::Lists;
using LibraryTest::ListsOf;
using LibraryTest::OpenWriteSide;
using Delta = OVC::OrvaneLibraryDelta;
using ServerSim::Fault;

// A socket bound at `path` (and closed again): it stays in the folder as an entry that no one can open.
void MakeSocket(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  ASSERT_LT(text.size(), sizeof(address.sun_path));
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socket, 0);
  EXPECT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  ::close(socket);
}

// While it lives, every status lookup of one file (by its path or by its name in its folder) fails with `error`,
// as a failing disk, a file without access or a link loop would make it fail.
class FailingStatusLookup : public IO::SystemCalls {
 public:
  FailingStatusLookup(std::filesystem::path file, int error)
      : file_(std::move(file)), error_(error), previous_(IO::SystemCalls::Install(this)) {}
  ~FailingStatusLookup() override { IO::SystemCalls::Install(previous_); }
  FailingStatusLookup(const FailingStatusLookup&) = delete;
  FailingStatusLookup& operator=(const FailingStatusLookup&) = delete;

  int Stat(const char* path, struct stat* info) override {
    if (std::filesystem::path(path) != file_) return IO::SystemCalls::Stat(path, info);
    errno = error_;
    return -1;
  }
  int Fstatat(int folder, const char* name, struct stat* info, int flags) override {
    const auto folderPath = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(folder));
    if (folderPath / name != file_) return IO::SystemCalls::Fstatat(folder, name, info, flags);
    errno = error_;
    return -1;
  }

 private:
  const std::filesystem::path file_;
  const int error_;
  IO::SystemCalls* previous_;
};

// Local: a (as on the server), b (changed), d (new), Sub/c (as on the server), Sub/v.version. Server: a, b,
// Sub/c, e (gone locally). The server's times differ from the local ones throughout.
class CreateDeltaTest : public LibraryTest::LibraryTest {
 protected:
  CreateDeltaTest() {
    WriteLocal("a.gsm", "same bytes");
    WriteLocal("b.gsm", "local bytes");
    WriteLocal("d.gsm", "new bytes");
    WriteLocal("Sub/c.gsm", "same in a sub-folder");
    WriteLocal("Sub/v.version", "3");
    ServeTheItems();
  }

  // A server as at the start of each test.
  void ServeTheItems() {
    Serve({{"a.gsm", "same bytes"},
           {"b.gsm", "server bytes"},
           {"Sub/c.gsm", "same in a sub-folder"},
           {"e.gsm", "gone locally"}});
  }
  // A server holding these items (id, bytes), each naming its local file.
  void Serve(const std::vector<std::pair<const char*, const char*>>& items) {
    ServerSim::World::Builder builder;
    Build(builder);
    for (const auto& [id, bytes] : items) Item(builder, id, bytes);
    Replace(builder);
  }

  // A server item that names its local file by its library source text.
  void Item(ServerSim::World::Builder& builder, const char* id, const char* bytes) {
    builder.LibraryItem(id, bytes)
        .ItemProperty("LibrarySource3", IOUtil::LocationToSource(Local(id), /*withPassword=*/false))
        .ItemProperty("ModificationTime", "12");
  }

  int32_t Run(Delta& delta) { return OVC::CreateDelta(&delta, Local(), Server(), kLibrary); }

  // A folder beside the local folder, holding `file`, and a symbolic link `link` in the local folder to it.
  void LinkToOutside(const std::string& link, const std::string& file, const std::string& text) const {
    std::filesystem::create_directories(temp_.Path() / "outside");
    OVCTest::WriteFileText(temp_.Path() / "outside" / file, text);
    std::filesystem::create_directory_symlink(temp_.Path() / "outside", LocalPath(link));
  }
};

// What the fixture's comparison finds.
const Lists kUsual{{"d.gsm"}, {"b.gsm"}, {"e.gsm"}};

TEST_F(CreateDeltaTest, FindsTheNewTheModifiedAndTheDeletedItems) {
  Delta delta;
  EXPECT_EQ(Run(delta), 0);
  EXPECT_EQ(ListsOf(delta), (Lists{{"d.gsm"}, {"b.gsm"}, {"e.gsm"}}));
  QN::PagedArray<Delta::ModifiedItem, 8> modified;
  delta.GetModifiedItems(&modified);
  EXPECT_EQ(modified[0].content, Local("b.gsm"));
  EXPECT_EQ(modified[0].properties.Get("LibrarySource3"),
            IOUtil::LocationToSource(Local("b.gsm"), /*withPassword=*/false));
  EXPECT_EQ(World().CountCalls("srv1", "Connect"), 1u) << "one connection for the whole comparison";
}

// A new and a modified item carry what the server keeps of their file: its content location, the two texts that
// name it, its modification time in seconds and, for a known type, its MIME type; nothing else.
TEST_F(CreateDeltaTest, NewAndModifiedItemsCarryTheirFilesProperties) {
  WriteLocal("notes.txt", "a new text");
  constexpr time_t kSeconds = 1234567890;
  for (const char* id : {"b.gsm", "d.gsm", "notes.txt"}) {
    const timespec times[2] = {{kSeconds, 0}, {kSeconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, LocalPath(id).c_str(), times, 0), 0) << id;
  }
  Delta delta;
  ASSERT_EQ(Run(delta), 0);
  ASSERT_EQ(ListsOf(delta), (Lists{{"d.gsm", "notes.txt"}, {"b.gsm"}, {"e.gsm"}}));
  QN::PagedArray<Delta::NewItem, 8> added;
  delta.GetNewItems(&added);
  QN::PagedArray<Delta::ModifiedItem, 8> modified;
  delta.GetModifiedItems(&modified);
  struct Row {
    const char* id;
    const Orvane::Client::NewItem& item;
    const char* mime;  // null: none
  };
  const Row rows[] = {
      {"d.gsm", added[0], nullptr}, {"notes.txt", added[1], "text/plain"}, {"b.gsm", modified[0], nullptr}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    EXPECT_EQ(row.item.content, Local(row.id));
    const Orvane::Client::LibraryProperties& properties = row.item.properties;
    QN::UniString obsolete;
    Local(row.id).ToPathObsolete(obsolete);
    EXPECT_EQ(properties.Get("LibrarySource"), obsolete);
    EXPECT_EQ(properties.Get("LibrarySource3"), IOUtil::LocationToSource(Local(row.id), /*withPassword=*/false));
    EXPECT_EQ(properties.Get("ModificationTime"), QN::UniString("1234567890"));
    QN::UniString mime;
    EXPECT_EQ(properties.Get("mime-type", &mime), row.mime != nullptr);
    EXPECT_EQ(mime, QN::UniString(row.mime != nullptr ? row.mime : ""));
    EXPECT_EQ(properties.GetSize(), row.mime != nullptr ? 4u : 3u);
  }
}

TEST_F(CreateDeltaTest, ComparesBytesOnlyWhateverTheSizesAndTimes) {
  struct Row {
    const char* local;
    bool modified;
  };
  for (const Row row : {Row{"same bytes", false}, Row{"same bytes and more", true}, Row{"same", true},
                        Row{"SAME bytes", true}, Row{"", true}}) {
    SCOPED_TRACE(row.local);
    WriteLocal("a.gsm", row.local);
    Delta delta;
    ASSERT_EQ(Run(delta), 0);
    const std::vector<std::string> modified = ListsOf(delta).modified;
    EXPECT_EQ(std::find(modified.begin(), modified.end(), "a.gsm") != modified.end(), row.modified);
  }
}

TEST_F(CreateDeltaTest, EachFailureHasItsOwnCode) {
  struct Row {
    const char* operation;
    Fault fault;
    int32_t result;
  };
  const Row rows[] = {
      {"Connect", Fault::On("srv1", "Connect").Unreachable(), OVC::CreateDeltaError::NoServer},
      {"Authenticate", Fault::On("srv1", "Authenticate").RejectLogin(), OVC::CreateDeltaError::NoServer},
      {"GetLibraryItemList", Fault::On("srv1", "GetLibraryItemList").Unreachable(), OVC::CreateDeltaError::NoItemList},
      {"GetLibraryItem", Fault::On("srv1", "GetLibraryItem").Unreachable(), OVC::CreateDeltaError::DownloadFailed},
  };
  const std::set<int32_t> codes{OVC::CreateDeltaError::NoServer, OVC::CreateDeltaError::NoItemList,
                                OVC::CreateDeltaError::NoDownloadFile, OVC::CreateDeltaError::DownloadFailed,
                                OVC::CreateDeltaError::LocalFileUnreadable};
  EXPECT_EQ(codes.size(), 5u);
  EXPECT_FALSE(codes.contains(0));
  EXPECT_FALSE(codes.contains(-7004)) << "-7004 means that the user cancelled";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.operation);
    World().ClearFaults();
    World().Inject(row.fault);
    Delta delta;
    EXPECT_EQ(Run(delta), row.result);
  }
}

TEST_F(CreateDeltaTest, NeedsNoTemporaryFolder) {
  IO::fileSystem.SetSpecialLocationFailure(IO::FileSystem::TemporaryFolder, true);
  Delta delta;
  const int32_t status = Run(delta);
  IO::fileSystem.SetSpecialLocationFailure(IO::FileSystem::TemporaryFolder, false);
  EXPECT_EQ(status, 0) << "the downloads are compared as they stream, never written";
  EXPECT_EQ(ListsOf(delta), (Lists{{"d.gsm"}, {"b.gsm"}, {"e.gsm"}}));
}

TEST_F(CreateDeltaTest, ALocalFileThatCannotBeReadStopsItWithItsCode) {
  // A socket where a.gsm was: it is there, but opening it for reading fails whoever runs the test.
  std::filesystem::remove(LocalPath("a.gsm"));
  MakeSocket(LocalPath("a.gsm"));
  Delta delta;
  EXPECT_EQ(Run(delta), OVC::CreateDeltaError::LocalFileUnreadable);
  EXPECT_TRUE(delta.IsEmpty()) << "a.gsm is the server's first item";
  EXPECT_EQ(World().CountCalls("srv1", "GetLibraryItem"), 0u) << "nothing is downloaded that cannot be compared";
}

TEST_F(CreateDeltaTest, OnlyAMissingLocalFileIsADeletedItem) {
  struct Row {
    const char* name;
    int error;
    int32_t result;
    Lists lists;
  };
  const Row rows[] = {
      {"missing", ENOENT, 0, {{"d.gsm"}, {"b.gsm"}, {"a.gsm", "e.gsm"}}},
      {"failing disk", EIO, OVC::CreateDeltaError::LocalFileUnreadable, {}},
      {"access denied", EACCES, OVC::CreateDeltaError::LocalFileUnreadable, {}},
      {"link loop", ELOOP, OVC::CreateDeltaError::LocalFileUnreadable, {}},
      {"name too long", ENAMETOOLONG, OVC::CreateDeltaError::LocalFileUnreadable, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const FailingStatusLookup failing(LocalPath("a.gsm").lexically_normal(), row.error);
    Delta delta;
    EXPECT_EQ(Run(delta), row.result);
    EXPECT_EQ(ListsOf(delta), row.lists) << "a.gsm is the server's first item";
  }
}

TEST_F(CreateDeltaTest, AFolderWhereAnItemsFileWasStopsItAndDeletesNothing) {
  std::filesystem::remove(LocalPath("a.gsm"));
  WriteLocal("a.gsm/inner.gsm", "a folder now");
  Delta delta;
  EXPECT_EQ(Run(delta), OVC::CreateDeltaError::LocalFileUnreadable);
  EXPECT_TRUE(delta.IsEmpty());
}

TEST_F(CreateDeltaTest, AMissingLocalFolderFailsWithoutDeletingTheServerLibrary) {
  std::filesystem::remove_all(LocalPath(""));
  Delta delta;
  EXPECT_EQ(Run(delta), IO::Error::NotFound);
  EXPECT_TRUE(delta.IsEmpty());
  EXPECT_EQ(World().CountCalls("srv1", "Connect"), 0u);
}

TEST_F(CreateDeltaTest, ServerItemsNamingNoItemFileBelowTheRootArePassedOver) {
  OVCTest::WriteFileText(temp_.Path() / "secret.txt", "outside the library");
  ServerSim::World::Builder builder;
  Build(builder);
  builder.LibraryItem("outside.gsm", "other")
      .ItemProperty("LibrarySource3", IOUtil::LocationToSource(Path("secret.txt"), /*withPassword=*/false));
  builder.LibraryItem("root.gsm", "other")
      .ItemProperty("LibrarySource3", IOUtil::LocationToSource(Local(), /*withPassword=*/false));
  // A version side file is the local folder's own, never an item's content.
  builder.LibraryItem("Sub/v.version", "other")
      .ItemProperty("LibrarySource3", IOUtil::LocationToSource(Local("Sub/v.version"), /*withPassword=*/false));
  builder.LibraryItem("d.gsm", "other");  // names no file: the local d.gsm is new
  builder.LibraryItem("a.gsm", "changed").ItemProperty("LibrarySource", [this] {
    QN::UniString obsolete;
    Local("a.gsm").ToPathObsolete(obsolete);
    return obsolete;
  }());  // the older form, without "ModificationTime"
  Replace(builder);
  Delta delta;
  EXPECT_EQ(Run(delta), 0);
  EXPECT_EQ(ListsOf(delta), (Lists{{"Sub/c.gsm", "b.gsm", "d.gsm"}, {"a.gsm"}, {}}));
  EXPECT_EQ(World().CountCalls("srv1", "GetLibraryItem"), 1u) << "neither the file outside nor the side file is read";
}

// A server item may name its file in another spelling of the same source text than this client would make of
// it: the file is compared, and never also reported new.
TEST_F(CreateDeltaTest, AnotherSpellingOfAnItemsSourceNamesTheSameFile) {
  const std::string canonical = IOUtil::LocationToSource(Local("Tür.gsm"), /*withPassword=*/false).ToUtf8();
  ASSERT_NE(canonical.find("T%C3%BCr.gsm"), std::string::npos);
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = canonical;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  struct Row {
    const char* name;
    std::string source;
  };
  const Row rows[] = {
      {"as this client spells it", canonical},
      {"the local host named", replaced("file:///", "file://localhost/")},
      {"escapes in lower case", replaced("T%C3%BCr", "T%c3%bcr")},
      {"the scheme in capitals", replaced("file:", "FILE:")},
      {"a plain letter escaped", replaced("T%C3%BCr", "%54%C3%BCr")},
  };
  for (const char* local : {"same", "changed"}) {
    WriteLocal("Tür.gsm", local);
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(local) + ", " + row.name);
      ServerSim::World::Builder builder;
      Build(builder).LibraryItem("Tür.gsm", "same").ItemProperty("LibrarySource3", QN::UniString(row.source));
      Replace(builder);
      Delta delta;
      EXPECT_EQ(Run(delta), 0);
      const std::vector<std::string> modified =
          local == std::string("same") ? std::vector<std::string>{} : std::vector<std::string>{"Tür.gsm"};
      EXPECT_EQ(ListsOf(delta), (Lists{{"Sub/c.gsm", "a.gsm", "b.gsm", "d.gsm"}, modified, {}}));
    }
  }
}

TEST_F(CreateDeltaTest, AddsToWhatTheChangeSetHeld) {
  Delta delta;
  delta.AddDeletedItem(Delta::DeletedItem(kLibrary, Orvane::Client::OrvaneLibraryItemId("e.gsm")));
  delta.AddNewItem(Delta::NewItem(kLibrary, Orvane::Client::OrvaneLibraryItemId("x.gsm"), {}, Local("x.gsm")));
  EXPECT_EQ(Run(delta), 0);
  EXPECT_EQ(ListsOf(delta), (Lists{{"x.gsm", "d.gsm"}, {"b.gsm"}, {"e.gsm"}}));
}

// Only regular files are items, and nothing is opened in a way that waits on what it is: a FIFO where a server
// item's file was cannot be compared (it is no file), and a new FIFO is passed over.
TEST_F(CreateDeltaTest, AFifoIsNeverWaitedOn) {
  struct Row {
    const char* fifo;
    int32_t result;
    Lists lists;
  };
  for (const Row& row : {Row{"a.gsm", OVC::CreateDeltaError::LocalFileUnreadable, {}}, Row{"pipe.gsm", 0, kUsual}}) {
    SCOPED_TRACE(row.fifo);
    std::filesystem::remove(LocalPath(row.fifo));
    ASSERT_EQ(::mkfifo(LocalPath(row.fifo).c_str(), 0600), 0);
    Delta delta;
    int32_t result = 0;
    EXPECT_TRUE(EndsWithoutWaiting([&] { result = Run(delta); }, [&] { OpenWriteSide(LocalPath(row.fifo)); }));
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(ListsOf(delta), row.lists);
    std::filesystem::remove(LocalPath(row.fifo));
    WriteLocal("a.gsm", "same bytes");
  }
}

// A file that another program holds under its exclusive lock is not waited for (on the holder's own thread that
// would never end): the comparison stops with the code of a file in use, and says which.
TEST_F(CreateDeltaTest, AFileHeldByAnotherProgramIsReportedWithoutWaitingForIt) {
  IO::File holder(Local("b.gsm"));
  ASSERT_EQ(holder.Open(IO::File::LockExclusive), IO::Error::NoError);
  QN::logger.ClearRecorded();
  Delta delta;
  int32_t result = 0;
  EXPECT_TRUE(EndsWithoutWaiting([&] { result = Run(delta); }, [&] { holder.Close(); }));
  EXPECT_EQ(result, IO::Error::InUse);
  EXPECT_TRUE(delta.IsEmpty()) << "a.gsm is as on the server, b.gsm the next item";
  const auto lines = QN::logger.GetRecorded();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QN::LoggedLine& line) {
    return line.text.find("\"b.gsm\"") != std::string::npos && line.text.find("locked") != std::string::npos;
  }));
}

// The walk goes through no symbolic link: a loop back into the local folder, or a link out of it, to a folder or
// to a file, adds nothing.
TEST_F(CreateDeltaTest, TheWalkFollowsNoSymbolicLink) {
  std::filesystem::create_directory_symlink(LocalPath(""), LocalPath("loop"));
  std::filesystem::create_directory_symlink(LocalPath("Sub"), LocalPath("Sub/again"));
  LinkToOutside("Outside", "x.gsm", "outside the library");
  std::filesystem::create_symlink(temp_.Path() / "outside" / "x.gsm", LocalPath("linked.gsm"));
  Delta delta;
  EXPECT_EQ(Run(delta), 0);
  EXPECT_EQ(ListsOf(delta), kUsual);
}

// A server item whose file lies behind a link in the local folder names no file of the folder: it is neither read
// (nor so uploaded) nor reported deleted.
TEST_F(CreateDeltaTest, AServerItemBehindALinkIsNeitherReadNorDeleted) {
  LinkToOutside("Outside", "x.gsm", "outside the library");
  std::filesystem::create_symlink(temp_.Path() / "outside" / "x.gsm", LocalPath("linked.gsm"));
  Serve({{"a.gsm", "same bytes"},
         {"Outside/x.gsm", "server bytes"},
         {"Outside/gone.gsm", "server bytes"},
         {"linked.gsm", "server bytes"}});
  Delta delta;
  EXPECT_EQ(Run(delta), 0);
  EXPECT_EQ(ListsOf(delta), (Lists{{"Sub/c.gsm", "b.gsm", "d.gsm"}, {}, {}}));
  EXPECT_EQ(World().CountCalls("srv1", "GetLibraryItem"), 1u) << "only a.gsm is read";
}

// A name that is no UTF-8 text cannot be an item (its location names no file): it is passed over and logged, a
// folder of such a name with all it holds too, and the rest still goes up.
TEST_F(CreateDeltaTest, NamesThatAreNoUtf8ArePassedOverAndTheRestGoesUp) {
  struct Row {
    const char* what;
    std::string path;
  };
  for (const Row& row : {Row{"file", "bad\xff.gsm"}, Row{"folder", "Bad\xfe/inner.gsm"}}) {
    SCOPED_TRACE(row.what);
    ServeTheItems();
    WriteLocal(row.path, "not UTF-8");
    QN::logger.ClearRecorded();
    Delta delta;
    EXPECT_EQ(Run(delta), 0);
    EXPECT_EQ(ListsOf(delta), kUsual);
    const auto lines = QN::logger.GetRecorded();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const QN::LoggedLine& line) { return line.text.find("UTF-8") != std::string::npos; }));
    OVC::OrvaneLibraryWriteConnection write(OVC::GetOVLibConnectionManager(), Server());
    OVC::OVPutLibraryChangesService put(kLibrary, delta, nullptr);
    EXPECT_TRUE(write.Invoke(put));
    write.Commit();
    EXPECT_NE(StoredLibrary().FindItem("d.gsm"), nullptr);
    std::filesystem::remove_all(LocalPath(row.path.substr(0, row.path.find('/'))));
  }
}

// Only the atomic writers' own temporary files are hidden; a user's file whose name merely begins like theirs is an
// item as any other.
TEST_F(CreateDeltaTest, AUsersFileNamedLikeATemporaryFileIsAnItem) {
  WriteLocal(".ovc-tmp-my notes.gsm", "the user's");
  WriteLocal(".ovc-tmp-12-3-d.gsm", "a writer's, half written");
  Delta delta;
  EXPECT_EQ(Run(delta), 0);
  EXPECT_EQ(ListsOf(delta), (Lists{{".ovc-tmp-my notes.gsm", "d.gsm"}, {"b.gsm"}, {"e.gsm"}}));
}

}  // namespace
