#include <QNPref/Store.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QN/RegularFile.hpp>
#include <QN/Synchronized.hpp>
#include <QN/UserHome.hpp>
#include <QN/Values.hpp>

namespace QNPref {

namespace {

// Empty when neither the environment nor the user database gives a home folder: a shared folder such as /tmp
// is never taken, since another user could read the values or plant links there.
std::filesystem::path DefaultRoot() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::filesystem::path(config) / "OVClient" / "Preferences";
  const char* variable = std::getenv("HOME");
  const std::filesystem::path home =
      variable != nullptr && variable[0] == '/' ? std::filesystem::path(variable) : QN::UserHomeFromDatabase();
  if (home.empty()) return {};
  return home / ".config" / "OVClient" / "Preferences";
}

// Reads the whole file into `text`. False when the file exists but cannot be opened or read to its end, or is
// no regular file (never waited on: QN::OpenRegularFile); a missing file reads as empty.
bool ReadWholeFile(const std::filesystem::path& path, std::string& text) {
  text.clear();
  const int fd = QN::OpenRegularFile(path.c_str(), QN::LinkAtName::Follow);
  if (fd < 0) return errno == ENOENT;
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text.append(buffer, static_cast<size_t>(got));
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      ::close(fd);
      return got == 0;
    }
  }
}

bool WriteWholeFile(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<size_t>(wrote);
  }
  return true;
}

// "a\\b\\" and "A\b" name the same key.
std::u16string FoldKey(const QN::UniString& key) {
  std::u16string folded;
  for (char16_t c : QN::FoldCase(key.GetContent())) {
    if (c == u'\\' && (folded.empty() || folded.back() == u'\\')) continue;
    folded += c;
  }
  while (!folded.empty() && folded.back() == u'\\') folded.pop_back();
  return folded;
}

std::u16string FoldName(const QN::UniString& name) { return QN::FoldCase(name.GetContent()); }

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool Unescape(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 't':
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      default:
        return false;
    }
  }
  return true;
}

// The fields of a line, split at its tabs and each unescaped; none when a field is not escaped properly.
std::optional<std::vector<std::string>> ReadFields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) {
    std::string plain;
    if (!Unescape(field, plain)) return std::nullopt;
    fields.push_back(std::move(plain));
  }
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

std::string Utf8(const std::u16string& text) { return QN::UniString(text).ToUtf8(); }

// One line of a domain file: "K<tab>key", "I<tab>key<tab>name<tab>number" or "S<tab>key<tab>name<tab>text",
// each field escaped.
bool ParseLine(const std::string& line, std::map<std::u16string, std::map<std::u16string, Store::Value>>& keys) {
  const std::optional<std::vector<std::string>> fields = ReadFields(line);
  if (!fields) return false;
  const std::vector<std::string>& plain = *fields;
  if (plain.size() == 2 && plain[0] == "K") {
    keys[FoldKey(QN::UniString(plain[1]))];
    return true;
  }
  if (plain.size() != 4) return false;
  const std::u16string key = FoldKey(QN::UniString(plain[1]));
  const std::u16string name = FoldName(QN::UniString(plain[2]));
  if (plain[0] == "I") {
    int64_t number = 0;
    if (!QN::strtovalue(QN::UniString(plain[3]), number)) return false;
    keys[key][name] = number;
    return true;
  }
  if (plain[0] == "S") {
    keys[key][name] = QN::UniString(plain[3]);
    return true;
  }
  return false;
}

std::string Serialise(const std::map<std::u16string, std::map<std::u16string, Store::Value>>& keys,
                      const std::vector<std::string>& unreadable) {
  std::string text;
  for (const auto& [key, values] : keys) {
    text += "K\t" + Escape(Utf8(key)) + "\n";
    for (const auto& [name, value] : values) {
      const std::string prefix = Escape(Utf8(key)) + "\t" + Escape(Utf8(name)) + "\t";
      if (const auto* number = std::get_if<int64_t>(&value)) {
        text += "I\t" + prefix + std::to_string(*number) + "\n";
      } else {
        text += "S\t" + prefix + Escape(std::get<QN::UniString>(value).ToUtf8()) + "\n";
      }
    }
  }
  for (const std::string& line : unreadable) text += line + "\n";
  return text;
}

// Holds an exclusive flock on a side file for a read-modify-write of a domain file.
class FileLock {
 public:
  explicit FileLock(const std::filesystem::path& path)
      : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool IsHeld() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

Store::Store() : root_(DefaultRoot()) {}

Store& Store::GetInstance() {
  static Store* store = new Store;  // never destroyed: settings may be written during static destruction
  return *store;
}

std::filesystem::path Store::DomainFile(int32_t domain) const {
  return root_ / ("domain-" + std::to_string(domain) + ".prefs");
}

std::optional<Store::Domain> Store::Load(int32_t domain) {
  if (inMemory_) return memory_[domain];
  std::string text;
  if (root_.empty() || !ReadWholeFile(DomainFile(domain), text)) return std::nullopt;
  Domain data;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (!ParseLine(line, data.keys)) data.unreadable.push_back(line);
  }
  return data;
}

bool Store::Save(int32_t domain, const Domain& data) {
  const std::filesystem::path file = DomainFile(domain);
  const std::filesystem::path temp = file.string() + ".tmp";
  const std::string text = Serialise(data.keys, data.unreadable);
  // The domain's lock keeps every other writer out, so a temporary file left by one that died may go. The
  // new one is made afresh, for the owner alone, and never through a link: whatever takes the name meanwhile
  // fails the save instead of receiving the values.
  ::unlink(temp.c_str());
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // Flushed to the disk before the rename, so a crash leaves the old preferences or the new ones.
  bool written = WriteWholeFile(fd, text) && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  std::error_code error;
  if (written) std::filesystem::rename(temp, file, error);
  if (!written || error) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

template <typename Change>
bool Store::Modify(int32_t domain, Change change) {
  QN::Synchronized hold(lock_);
  if (inMemory_) {
    change(memory_[domain]);
    return true;
  }
  if (root_.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(root_, error);
  FileLock fileLock(DomainFile(domain).replace_extension(".lock"));
  if (!fileLock.IsHeld()) return false;
  std::optional<Domain> data = Load(domain);
  if (!data) return false;  // saving what could be read would lose the rest
  change(*data);
  return Save(domain, *data);
}

bool Store::KeyExists(int32_t domain, const QN::UniString& key) {
  QN::Synchronized hold(lock_);
  const std::optional<Domain> data = Load(domain);
  return data && data->keys.count(FoldKey(key)) > 0;
}

bool Store::CreateKey(int32_t domain, const QN::UniString& key) {
  return Modify(domain, [&](Domain& data) { data.keys[FoldKey(key)]; });
}

std::optional<Store::Value> Store::Read(int32_t domain, const QN::UniString& key, const QN::UniString& name) {
  QN::Synchronized hold(lock_);
  const std::optional<Domain> data = Load(domain);
  if (!data) return std::nullopt;
  auto k = data->keys.find(FoldKey(key));
  if (k == data->keys.end()) return std::nullopt;
  auto v = k->second.find(FoldName(name));
  if (v == k->second.end()) return std::nullopt;
  return v->second;
}

bool Store::Write(int32_t domain, const QN::UniString& key, const QN::UniString& name, const Value& value) {
  return Modify(domain, [&](Domain& data) { data.keys[FoldKey(key)][FoldName(name)] = value; });
}

void Store::UseFolder(const std::filesystem::path& root) {
  QN::Synchronized hold(lock_);
  root_ = root;
  inMemory_ = false;
}

void Store::UseMemory() {
  QN::Synchronized hold(lock_);
  inMemory_ = true;
  memory_.clear();
}

void Store::UseDefaultFolder() { UseFolder(DefaultRoot()); }

std::filesystem::path Store::GetFolder() const {
  QN::Synchronized hold(lock_);
  return inMemory_ ? std::filesystem::path() : root_;
}

void Store::SetOpenFailure(bool fail) {
  QN::Synchronized hold(lock_);
  openFailure_ = fail;
}

bool Store::IsOpenFailing() const {
  QN::Synchronized hold(lock_);
  return openFailure_;
}

}  // namespace QNPref
