/*
 * Keeps named blocks in one process-wide map and, while a folder is set, in one file per name. Get
 * answers from the map first and falls back to the file, whose content it then adds to the map.
 * The operations on the map and the folder hold the store's lock, also during file access, so the
 * two change together.
 */
#include <VX/UserDataStore.hpp>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <system_error>

#include <IO/AtomicFileWriter.hpp>
#include <IO/Errors.hpp>
#include <IO/Location.hpp>
#include <IOUtil/LoadFileContent.hpp>
#include <QN/Lock.hpp>
#include <QN/Synchronized.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace VX {

namespace {

struct Store {
  QN::Lock lock;
  std::map<std::u16string, UserDataStore::Block> blocks QN_GUARDED_BY(lock);
  std::filesystem::path folder QN_GUARDED_BY(lock);
};

Store& GetStore() {
  static Store store;
  return store;
}

// A file name that cannot leave the folder: letters and digits as they are, every other UTF-16 unit as
// "_" and four hexadecimal digits.
std::string FileNameOf(const QN::UniString& name) {
  // The underscore is escaped too, so a plain name cannot look like an escaped one: "a b" gives
  // "a_0020b.bin", while "a_0020b" gives "a_005f0020b.bin". An empty name gives ".bin".
  std::string file;
  for (char16_t c : name.GetContent()) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')) {
      file += static_cast<char>(c);
    } else {
      // An underscore, four digits and the terminator take six characters; a UTF-16 unit never
      // needs more than four digits.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "_%04x", static_cast<unsigned>(c));
      file += escaped;
    }
  }
  return file + ".bin";
}

IO::Location LocationOf(const std::filesystem::path& path) {
  return IO::LocationFromPath(QN::UniString(std::filesystem::absolute(path).lexically_normal().string()));
}

bool WriteFile(const std::filesystem::path& path, const UserDataStore::Block& block) {
  std::string_view content(reinterpret_cast<const char*>(block.data()), block.size());
  return IO::AtomicFileWriter::ReplaceContent(LocationOf(path), content) == IO::Error::NoError;
}

// The file's bytes; none when it is no regular file (never waited on) or cannot be read to its end.
std::optional<UserDataStore::Block> ReadFile(const std::filesystem::path& path) {
  std::string content;
  if (IOUtil::LoadFileContent(LocationOf(path), content) != IO::Error::NoError) return std::nullopt;
  return UserDataStore::Block(content.begin(), content.end());
}

}  // namespace

bool UserDataStore::Set(const QN::UniString& name, const Block& block) {
  Store& store = GetStore();
  QN::Synchronized hold(store.lock);
  // The file goes first: when writing fails, the map still holds the previous block, in step with
  // the file.
  if (!store.folder.empty() && !WriteFile(store.folder / FileNameOf(name), block)) return false;
  store.blocks[name.GetContent()] = block;
  return true;
}

std::optional<UserDataStore::Block> UserDataStore::Get(const QN::UniString& name) {
  Store& store = GetStore();
  QN::Synchronized hold(store.lock);
  auto it = store.blocks.find(name.GetContent());
  if (it != store.blocks.end()) return it->second;
  if (store.folder.empty()) return std::nullopt;
  std::optional<Block> block = ReadFile(store.folder / FileNameOf(name));
  // A miss is not remembered, so a file that appears later is found by the next Get.
  if (block) store.blocks[name.GetContent()] = *block;
  return block;
}

int64_t UserDataStore::GetSize(const QN::UniString& name) {
  // Takes no lock here because Get takes it; the first call for a name may read the whole file.
  std::optional<Block> block = Get(name);
  return block ? static_cast<int64_t>(block->size()) : -1;
}

void UserDataStore::Remove(const QN::UniString& name) {
  Store& store = GetStore();
  QN::Synchronized hold(store.lock);
  // Both copies must go, or the next Get would load the block from its file again.
  store.blocks.erase(name.GetContent());
  if (store.folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove(store.folder / FileNameOf(name), ignored);
}

void UserDataStore::SetFolder(const std::filesystem::path& folder) {
  Store& store = GetStore();
  QN::Synchronized hold(store.lock);
  // Blocks in the map would otherwise hide the files of the new folder.
  store.blocks.clear();
  store.folder = folder;
  if (folder.empty()) return;
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
}

void UserDataStore::Clear() {
  Store& store = GetStore();
  QN::Synchronized hold(store.lock);
  // The folder stays set, so a later Get reads the files anew.
  store.blocks.clear();
}

}  // namespace VX
