#include <QNPref/Store.hpp>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <QN/Synchronized.hpp>
#include <QN/Values.hpp>

namespace QNPref {

namespace {

std::filesystem::path DefaultRoot() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return std::filesystem::path(config) / "OVClient" / "Preferences";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home != nullptr ? home : "/tmp") / ".config" / "OVClient" / "Preferences";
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

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, '\t')) fields.push_back(field);
  if (!line.empty() && line.back() == '\t') fields.emplace_back();
  return fields;
}

std::string Utf8(const std::u16string& text) { return QN::UniString(text).ToUtf8(); }

// One line of a domain file: "K<tab>key", "I<tab>key<tab>name<tab>number" or "S<tab>key<tab>name<tab>text",
// each field escaped.
bool ParseLine(const std::string& line, std::map<std::u16string, std::map<std::u16string, Store::Value>>& keys) {
  std::vector<std::string> fields = SplitTabs(line);
  std::vector<std::string> plain(fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    if (!Unescape(fields[i], plain[i])) return false;
  }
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

Store::Domain Store::Load(int32_t domain) {
  if (inMemory_) return memory_[domain];
  Domain data;
  std::ifstream in(DomainFile(domain), std::ios::binary);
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
  // Flushed to the disk before the rename, so a crash leaves the old preferences or the new ones.
  std::FILE* out = std::fopen(temp.c_str(), "wb");
  bool written = out != nullptr;
  if (written) {
    written = std::fwrite(text.data(), 1, text.size(), out) == text.size() && std::fflush(out) == 0 &&
              ::fsync(::fileno(out)) == 0;
    written = std::fclose(out) == 0 && written;
  }
  std::error_code error;
  if (written) std::filesystem::rename(temp, file, error);
  if (!written || error) {
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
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
  std::error_code error;
  std::filesystem::create_directories(root_, error);
  FileLock fileLock(DomainFile(domain).replace_extension(".lock"));
  if (!fileLock.IsHeld()) return false;
  Domain data = Load(domain);
  change(data);
  return Save(domain, data);
}

bool Store::KeyExists(int32_t domain, const QN::UniString& key) {
  QN::Synchronized hold(lock_);
  return Load(domain).keys.count(FoldKey(key)) > 0;
}

bool Store::CreateKey(int32_t domain, const QN::UniString& key) {
  return Modify(domain, [&](Domain& data) { data.keys[FoldKey(key)]; });
}

std::optional<Store::Value> Store::Read(int32_t domain, const QN::UniString& key, const QN::UniString& name) {
  QN::Synchronized hold(lock_);
  Domain data = Load(domain);
  auto k = data.keys.find(FoldKey(key));
  if (k == data.keys.end()) return std::nullopt;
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

void Store::SetOpenFailure(bool fail) {
  QN::Synchronized hold(lock_);
  openFailure_ = fail;
}

bool Store::IsOpenFailing() const {
  QN::Synchronized hold(lock_);
  return openFailure_;
}

}  // namespace QNPref
