#include <OVCB/PasswordCoding.hpp>

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <IO/Errors.hpp>
#include <IO/FileDescriptor.hpp>
#include <IO/FileSystem.hpp>
#include <IO/Location.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Lock.hpp>
#include <QN/Log.hpp>
#include <QN/Synchronized.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace OVCB {

namespace {

constexpr uint8_t kFormat = 1;
constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;         // the encryption key
constexpr size_t kNonceKeySize = crypto_generichash_KEYBYTES;  // the key of the nonce hash
constexpr size_t kFileSize = kKeySize + kNonceKeySize;

const QN::LogLine kUndecodable{"OVCB", QN::LogLevel::Error, "A stored password could not be decoded (% characters)."};
const QN::LogLine kNoKey{"OVCB", QN::LogLevel::Error, "Stored passwords cannot be decoded: %"};
const QN::LogLine kNotCoded{"OVCB", QN::LogLevel::Error, "A password cannot be coded for storing: %"};

struct Key {
  std::array<unsigned char, kKeySize> secret{};
  std::array<unsigned char, kNonceKeySize> nonceKey{};
};

// Whether a missing key file may be made: coding makes one, decoding never does (a key made then could
// decode nothing, and would stand in the way of the lost key coming back).
enum class MissingKey { Create, Fail };

QN::Lock keysLock;
std::map<std::string, Key> keys QN_GUARDED_BY(keysLock);  // by key file path
// Key file paths whose problem was logged.
std::set<std::string> reportedKeyProblems QN_GUARDED_BY(keysLock);

void InitSodium() {
  static const int result = sodium_init();
  if (result < 0) QN_THROW(QN::RunTimeErrorException, "The cryptography library cannot start.");
}

std::string KeyFilePath() {
  IO::Location file = GetPasswordKeyFile();
  if (file.IsEmpty()) QN_THROW(QN::IOException, "The per-user settings folder is not available.");
  return file.ToNativePath();
}

[[noreturn]] void ThrowKeyFile(const std::string& path, const char* problem) {
  QN_THROW(QN::IOException, QN::UniString("The password key file " + path + " " + problem));
}

// Refuses a key that another user could have read, put in place or swapped: a file not this user's own, one
// that any other user may read or write, a symbolic link (never followed).
void CheckKeyIsTheUsersAlone(const std::string& path, int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) ThrowKeyFile(path, "cannot be read.");
  if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) ThrowKeyFile(path, "is not this user's own file.");
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) ThrowKeyFile(path, "may be used by other users.");
}

// Makes the key's folder private when other users may write in it (IO::FileSystem::MakeFolderPrivate, from the
// roaming folder it is kept in). A key in a folder that cannot be made so is refused: another user could have put
// it there, or could swap it.
void CheckKeyFolderIsPrivate(const std::string& path) {
  IO::Location roaming;
  IO::Location folder = GetPasswordKeyFile();
  const bool named = IO::fileSystem.GetSpecialLocation(IO::FileSystem::RoamingFolder, roaming) == IO::Error::NoError &&
                     folder.DeleteLastLocalName() == IO::Error::NoError;
  const int32_t status = named ? IO::fileSystem.MakeFolderPrivate(roaming, folder) : IO::Error::IllegalLocation;
  if (status != IO::Error::NoError && status != IO::Error::NotFound) {
    ThrowKeyFile(path, "is in a folder that other users may write and that cannot be made private.");
  }
}

// The key in the file; none when there is no such file.
std::optional<Key> ReadKey(const std::string& path) {
  IO::FileDescriptor file;
  const int32_t opened = file.OpenForReadingNoWait(path);
  if (opened == IO::Error::NotFound) return std::nullopt;
  if (opened == IO::Error::IllegalLocation) ThrowKeyFile(path, "is a symbolic link, not this user's own file.");
  if (opened == IO::Error::WrongEntryType) ThrowKeyFile(path, "is not a regular file.");
  if (opened != IO::Error::NoError) ThrowKeyFile(path, "cannot be read.");
  const int fd = file.Get();
  CheckKeyIsTheUsersAlone(path, fd);
  std::array<unsigned char, kFileSize + 1> bytes{};
  ssize_t got = ::read(fd, bytes.data(), bytes.size());
  if (got != static_cast<ssize_t>(kFileSize)) ThrowKeyFile(path, "is damaged.");
  Key key;
  std::copy_n(bytes.begin(), kKeySize, key.secret.begin());
  std::copy_n(bytes.begin() + kKeySize, kNonceKeySize, key.nonceKey.begin());
  sodium_memzero(bytes.data(), bytes.size());
  return key;
}

// Writes a new key to a temporary file and links it into place, so that of two processes creating the key
// at once exactly one key wins and both use it.
void CreateKey(const std::string& path) {
  IO::Location folder = GetPasswordKeyFile();
  if (folder.DeleteLastLocalName() != 0 || IO::fileSystem.CreateFolderTree(folder, IO::EntryAccess::OwnerOnly) != 0) {
    QN_THROW(QN::IOException, "The per-user settings folder is not available.");
  }
  std::string temporary = path + ".XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) ThrowKeyFile(path, "cannot be created.");
  ::fchmod(fd, S_IRUSR | S_IWUSR);
  std::array<unsigned char, kFileSize> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  sodium_memzero(bytes.data(), bytes.size());
  ::close(fd);
  bool linked = written && (::link(name.data(), path.c_str()) == 0 || errno == EEXIST);
  ::unlink(name.data());
  if (!linked) ThrowKeyFile(path, "cannot be created.");
}

Key GetKey(MissingKey missing) {
  InitSodium();
  std::string path = KeyFilePath();
  QN::Synchronized hold(keysLock);
  auto cached = keys.find(path);
  if (cached != keys.end()) return cached->second;
  CheckKeyFolderIsPrivate(path);
  std::optional<Key> key = ReadKey(path);
  if (!key && missing == MissingKey::Fail) ThrowKeyFile(path, "is missing.");
  if (!key) {
    CreateKey(path);
    key = ReadKey(path);
  }
  if (!key) ThrowKeyFile(path, "cannot be read.");
  keys.emplace(path, *key);
  return *key;
}

// Logs why no password can be decoded, once per key file and process (not once per password).
void ReportKeyProblem(const QN::QNException& problem) {
  IO::Location file = GetPasswordKeyFile();
  std::string path = file.IsEmpty() ? std::string() : file.ToNativePath();
  {
    QN::Synchronized hold(keysLock);
    if (!reportedKeyProblems.insert(path).second) return;
  }
  QN::logger.Write(kNoKey, problem.GetMessage());
}

}  // namespace

IO::Location GetPasswordKeyFile() {
  IO::Location file;
  if (IO::fileSystem.GetSpecialLocation(IO::FileSystem::RoamingFolder, file) != 0 ||
      file.AppendLocalName(IO::Name("Brassvane")) != 0 || file.AppendLocalName(IO::Name("ClientBase.key")) != 0) {
    return IO::Location();
  }
  return file;
}

QN::UniString CodePassword(const QN::UniString& password) {
  if (password.IsEmpty()) return QN::UniString();
  Key key;
  try {
    key = GetKey(MissingKey::Create);
  } catch (const QN::QNException& problem) {
    QN::logger.Write(kNotCoded, problem.GetMessage());
    throw;
  }
  std::string plain = password.ToUtf8();
  std::vector<unsigned char> box(1 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
  box[0] = kFormat;
  unsigned char* nonce = box.data() + 1;
  crypto_generichash(nonce, crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                     plain.size(), key.nonceKey.data(), key.nonceKey.size());
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), nonce, key.secret.data());
  sodium_memzero(plain.data(), plain.size());
  sodium_memzero(key.secret.data(), key.secret.size());
  std::string text(sodium_base64_ENCODED_LEN(box.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(text.data(), text.size(), box.data(), box.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  text.resize(std::char_traits<char>::length(text.c_str()));
  return QN::UniString(text);
}

QN::UniString DecodePassword(const QN::UniString& coded) {
  if (coded.IsEmpty()) return QN::UniString();
  std::string text = coded.ToUtf8();
  std::vector<unsigned char> box(text.size());
  size_t length = 0;
  constexpr size_t kOverhead = 1 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
  if (sodium_base642bin(box.data(), box.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0 ||
      length < kOverhead || box[0] != kFormat) {
    QN::logger.Write(kUndecodable, static_cast<int64_t>(coded.GetLength()));
    return QN::UniString();
  }
  Key key;
  try {
    key = GetKey(MissingKey::Fail);
  } catch (const QN::QNException& problem) {
    ReportKeyProblem(problem);
    return QN::UniString();
  }
  const unsigned char* nonce = box.data() + 1;
  std::string plain(length - kOverhead, '\0');
  bool opened =
      crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), nonce + crypto_secretbox_NONCEBYTES,
                                 length - 1 - crypto_secretbox_NONCEBYTES, nonce, key.secret.data()) == 0;
  sodium_memzero(key.secret.data(), key.secret.size());
  if (!opened) {
    QN::logger.Write(kUndecodable, static_cast<int64_t>(coded.GetLength()));
    return QN::UniString();
  }
  QN::UniString password(plain);
  sodium_memzero(plain.data(), plain.size());
  return password;
}

}  // namespace OVCB
