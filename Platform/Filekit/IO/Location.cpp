#include <IO/Location.hpp>

#include <algorithm>

#include <IO/Errors.hpp>
#include <IO/UrlCoding.hpp>
#include <QN/Exceptions.hpp>

namespace IO {
namespace {

bool IsSchemeText(const QN::UniString& scheme) {
  const std::u16string& text = scheme.GetContent();
  if (text.empty()) return false;
  auto isAlpha = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); };
  if (!isAlpha(text[0])) return false;
  for (char16_t c : text) {
    if (!isAlpha(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.') return false;
  }
  return true;
}

// Splits `text` at every `separator`; an empty text gives no parts.
std::vector<QN::UniString> Split(const QN::UniString& text, char16_t separator) {
  std::vector<QN::UniString> parts;
  if (text.IsEmpty()) return parts;
  size_t from = 0;
  while (true) {
    size_t at = text.FindFirst(separator, from);
    if (at == QN::UniString::npos) {
      parts.push_back(text.GetSubstring(from));
      return parts;
    }
    parts.push_back(text.GetSubstring(from, at - from));
    from = at + 1;
  }
}

QN::UniString EscapeObsoleteName(const QN::UniString& name) {
  QN::UniString escaped = name;
  escaped.Replace(u"%", u"%25");
  escaped.Replace(u":", u"%3A");
  return escaped;
}

std::optional<QN::UniString> UnescapeObsoleteName(const QN::UniString& escaped) {
  QN::UniString name;
  const std::u16string& text = escaped.GetContent();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'%') {
      name += text[i];
    } else if (text.compare(i, 3, u"%25") == 0) {
      name += u'%';
      i += 2;
    } else if (text.compare(i, 3, u"%3A") == 0 || text.compare(i, 3, u"%3a") == 0) {
      name += u':';
      i += 2;
    } else {
      return std::nullopt;
    }
  }
  return name;
}

}  // namespace

Location::Location(const QN::UniString& text) { Set(text); }

int32_t Location::MakeIllegal() {
  *this = Location();
  legal_ = false;
  return Error::IllegalLocation;
}

int32_t Location::Set(const QN::UniString& text) {
  *this = Location();
  if (text.IsEmpty()) return Error::NoError;
  if (text.BeginsWith(u"/")) return SetPathText(text);
  size_t separator = text.FindFirst(u"://");
  if (separator != QN::UniString::npos && IsSchemeText(text.GetSubstring(0, separator))) return SetURLText(text);
  return MakeIllegal();
}

int32_t Location::SetPath(const QN::UniString& text) {
  *this = Location();
  if (!text.BeginsWith(u"/")) return MakeIllegal();
  return SetPathText(text);
}

int32_t Location::SetPathText(const QN::UniString& text) {
  kind_ = Kind::Path;
  for (const QN::UniString& part : Split(text, u'/')) {
    if (part.IsEmpty() || part == QN::UniString(u".")) continue;
    Name name(part);
    if (!name.IsLegal()) return MakeIllegal();
    names_.push_back(name);
  }
  return Error::NoError;
}

int32_t Location::SetURLText(const QN::UniString& text) {
  size_t separator = text.FindFirst(u"://");
  QN::UniString scheme = text.GetSubstring(0, separator);
  QN::UniString rest = text.GetSubstring(separator + 3);
  size_t pathStart = rest.FindFirst(u'/');
  QN::UniString authority = rest.GetSubstring(0, pathStart);
  QN::UniString path = pathStart == QN::UniString::npos ? QN::UniString() : rest.GetSubstring(pathStart + 1);

  if (scheme.IsEqual(u"file", QN::CaseInsensitive)) {
    if (!authority.IsEmpty() && !authority.IsEqual(u"localhost", QN::CaseInsensitive)) return MakeIllegal();
    kind_ = Kind::Path;
  } else {
    kind_ = Kind::URL;
    scheme_ = scheme;
    if (SetAuthority(authority) != Error::NoError) return MakeIllegal();
  }
  if (SetURLPath(path) != Error::NoError) return MakeIllegal();
  return Error::NoError;
}

int32_t Location::SetAuthority(const QN::UniString& authority) {
  QN::UniString hostPort = authority;
  size_t at = authority.FindLast(u'@');
  if (at != QN::UniString::npos) {
    QN::UniString userInfo = authority.GetSubstring(0, at);
    hostPort = authority.GetSubstring(at + 1);
    size_t colon = userInfo.FindFirst(u':');
    std::optional<QN::UniString> user = UrlCoding::Decode(userInfo.GetSubstring(0, colon));
    std::optional<QN::UniString> password =
        colon == QN::UniString::npos ? QN::UniString() : UrlCoding::Decode(userInfo.GetSubstring(colon + 1));
    if (!user || !password) return Error::IllegalLocation;
    userName_ = *user;
    password_ = *password;
  }
  size_t colon = hostPort.FindLast(u':');
  if (colon != QN::UniString::npos) {
    QN::UniString portText = hostPort.GetSubstring(colon + 1);
    if (portText.IsEmpty() || portText.GetLength() > 5) return Error::IllegalLocation;
    uint32_t port = 0;
    for (char16_t c : portText.GetContent()) {
      if (c < u'0' || c > u'9') return Error::IllegalLocation;
      port = port * 10 + static_cast<uint32_t>(c - u'0');
    }
    if (port > 0xFFFF) return Error::IllegalLocation;
    port_ = static_cast<uint16_t>(port);
    hostPort = hostPort.GetSubstring(0, colon);
  }
  std::optional<QN::UniString> host = UrlCoding::Decode(hostPort);
  if (!host) return Error::IllegalLocation;
  host_ = *host;
  return Error::NoError;
}

int32_t Location::SetURLPath(const QN::UniString& path) {
  std::vector<QN::UniString> parts = Split(path, u'/');
  if (!parts.empty() && parts.back().IsEmpty()) parts.pop_back();  // one trailing slash
  for (const QN::UniString& part : parts) {
    std::optional<QN::UniString> decoded = UrlCoding::Decode(part);
    if (!decoded) return Error::IllegalLocation;
    Name name(*decoded);
    if (!name.IsLegal()) return Error::IllegalLocation;
    names_.push_back(name);
  }
  return Error::NoError;
}

int32_t Location::SetObsolete(const QN::UniString& text) {
  *this = Location();
  if (text.IsEmpty()) return Error::NoError;
  if (!text.BeginsWith(u":")) return MakeIllegal();
  kind_ = Kind::Path;
  for (const QN::UniString& part : Split(text.GetSubstring(1), u':')) {
    std::optional<QN::UniString> unescaped = UnescapeObsoleteName(part);
    if (!unescaped) return MakeIllegal();
    Name name(*unescaped);
    if (!name.IsLegal()) return MakeIllegal();
    names_.push_back(name);
  }
  return Error::NoError;
}

int32_t Location::ToPath(QN::UniString& text) const {
  text.Clear();
  if (!legal_ || kind_ == Kind::URL) return Error::IllegalLocation;
  if (kind_ == Kind::Empty) return Error::NoError;
  for (const Name& name : names_) {
    text += u'/';
    text += name.GetText();
  }
  if (text.IsEmpty()) text = u"/";
  return Error::NoError;
}

int32_t Location::ToPathObsolete(QN::UniString& text) const {
  text.Clear();
  if (!legal_ || kind_ == Kind::URL) return Error::IllegalLocation;
  if (kind_ == Kind::Empty) return Error::NoError;
  text = u":";
  for (size_t i = 0; i < names_.size(); ++i) {
    if (i > 0) text += u':';
    text += EscapeObsoleteName(names_[i].GetText());
  }
  return Error::NoError;
}

int32_t Location::ToURL(QN::UniString& text) const {
  text.Clear();
  if (!legal_) return Error::IllegalLocation;
  if (kind_ == Kind::Empty) return Error::NoError;
  QN::UniString path;
  for (const Name& name : names_) {
    path += u'/';
    path += UrlCoding::Encode(name.GetText());
  }
  if (kind_ == Kind::Path) {
    text = QN::UniString(u"file://") + (path.IsEmpty() ? QN::UniString(u"/") : path);
    return Error::NoError;
  }
  text = scheme_ + QN::UniString(u"://");
  if (!userName_.IsEmpty() || !password_.IsEmpty()) {
    text += UrlCoding::Encode(userName_);
    if (!password_.IsEmpty()) text += QN::UniString(u":") + UrlCoding::Encode(password_);
    text += u'@';
  }
  text += UrlCoding::Encode(host_);
  if (port_ != 0) text += QN::UniString::Printf(":%u", static_cast<unsigned>(port_));
  text += path;
  return Error::NoError;
}

void Location::BecomeURL() { kind_ = Kind::URL; }

void Location::SetScheme(const QN::UniString& scheme) {
  BecomeURL();
  scheme_ = scheme;
}

void Location::SetUserName(const QN::UniString& userName) {
  BecomeURL();
  userName_ = userName;
}

void Location::SetPassword(const QN::UniString& password) {
  BecomeURL();
  password_ = password;
}

void Location::SetHost(const QN::UniString& host) {
  BecomeURL();
  host_ = host;
}

void Location::SetPort(uint16_t port) {
  BecomeURL();
  port_ = port;
}

const Name& Location::GetLocalName(uint32_t index) const {
  if (index >= names_.size()) QN_THROW(QN::IllegalArgumentException, "Index out of range.");
  return names_[index];
}

int32_t Location::GetLastLocalName(Name& name) const {
  if (names_.empty()) return Error::NotFound;
  name = names_.back();
  return Error::NoError;
}

int32_t Location::AppendLocalName(const Name& name) {
  if (!legal_) return Error::IllegalLocation;
  if (!name.IsLegal()) return Error::IllegalName;
  if (kind_ == Kind::Empty) kind_ = Kind::Path;
  names_.push_back(name);
  return Error::NoError;
}

int32_t Location::Append(const RelativeLocation& relative) {
  if (!legal_) return Error::IllegalLocation;
  if (kind_ == Kind::Empty) kind_ = Kind::Path;
  for (uint32_t i = 0; i < relative.GetLength(); ++i) names_.push_back(relative.GetName(i));
  return Error::NoError;
}

int32_t Location::DeleteLastLocalName() {
  if (names_.empty()) return Error::NotFound;
  names_.pop_back();
  return Error::NoError;
}

int32_t Location::GetDifference(const Location& base, RelativeLocation& relative) const {
  relative = RelativeLocation();
  Location prefix = *this;
  prefix.names_.resize(std::min(names_.size(), base.names_.size()));
  if (!legal_ || !base.legal_ || base.names_.size() > names_.size() || !(prefix == base)) {
    return Error::IllegalLocation;
  }
  for (size_t i = base.names_.size(); i < names_.size(); ++i) relative.Append(names_[i]);
  return Error::NoError;
}

int32_t Location::Write(QN::OChannel& channel) const {
  QN::UniString url;
  ToURL(url);
  return url.Write(channel);
}

int32_t Location::Read(QN::IChannel& channel) {
  QN::UniString url;
  int32_t status = url.Read(channel);
  if (status != QN::ChannelStatus::OK) return status;
  Location read;
  if (read.Set(url) != Error::NoError) return QN::ChannelStatus::DamagedData;
  *this = read;
  return QN::ChannelStatus::OK;
}

std::string Location::ToNativePath() const {
  if (!IsLocalPath()) QN_THROW(QN::PreconditionException, "Not a local path.");
  QN::UniString path;
  ToPath(path);
  return path.ToUtf8();
}

bool Location::operator==(const Location& other) const {
  return kind_ == other.kind_ && legal_ == other.legal_ && scheme_.IsEqual(other.scheme_, QN::CaseInsensitive) &&
         userName_ == other.userName_ && password_ == other.password_ &&
         host_.IsEqual(other.host_, QN::CaseInsensitive) && port_ == other.port_ && names_ == other.names_;
}

Location LocationFromPath(const QN::UniString& path) {
  Location location;
  location.SetPath(path);
  return location;
}

QN::UniString LocationToPath(const Location& location) {
  QN::UniString path;
  location.ToPath(path);
  return path;
}

}  // namespace IO
