#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <IO/Name.hpp>
#include <IO/RelativeLocation.hpp>
#include <QN/IChannel.hpp>
#include <QN/OChannel.hpp>
#include <QN/UniString.hpp>

namespace IO {

// Where a file, a folder or a server resource is: one value type for local paths and URLs.
//
// A location is one of
//  - empty (the default; legal, names nothing),
//  - a local path on this computer: a sequence of local names below the root folder "/",
//  - a URL (network model 5): scheme, user name, password, host, port and a sequence of local names, e.g.
//    "orvane://anna:c0ded@srv1:5678/Tower", "lan://srv1/1234", "http://srv1:8080/root/orvanev2".
// Text forms:
//  - path text (`Set`, `ToPath`): "/home/anna/Data". Doubled slashes and "." parts are dropped when
//    parsing; ".." and relative paths are refused (an illegal location);
//  - URL text (`Set`, `ToURL`): user name, password, host and every local name are percent-encoded
//    (UTF-8, everything but A-Z a-z 0-9 - . _ ~), so any text round-trips exactly. A local path's URL is
//    "file:///home/anna/Data"; "file://localhost/..." is accepted too;
//  - the older path text (`SetObsolete`, `ToPathObsolete`): a ':' followed by the local names joined with
//    ':', each name with '%' and ':' written as "%25" and "%3A": "/home/anna/My:Data" is
//    ":home:anna:My%3AData", the root folder is ":".
// Every local name is legal (IO::Name::IsLegal): a location never holds "..", ".", an empty name or a name
// with '/', whatever text it was built from.
//
// Operations that report an integer return 0 (IO::Error::NoError) on success.
//
// Thread rules: one thread at a time (a value type).
class Location {
 public:
  static constexpr int32_t LocalModel = 0;
  static constexpr int32_t URLModel = 5;

  Location() = default;
  // As Set(text); the location is illegal when the text is neither empty, a path nor a URL.
  explicit Location(const QN::UniString& text);

  // Parses a path text or a URL text (see above). On failure the location is illegal and the result is
  // IO::Error::IllegalLocation.
  int32_t Set(const QN::UniString& text);
  // Parses a path text only; anything else (a URL, a relative path, "") gives an illegal location.
  int32_t SetPath(const QN::UniString& text);
  int32_t SetObsolete(const QN::UniString& text);
  // The path text of a local path; "" for the empty location. IO::Error::IllegalLocation (and "") for a
  // URL or an illegal location.
  int32_t ToPath(QN::UniString& text) const;
  int32_t ToPathObsolete(QN::UniString& text) const;
  // The URL text; "" for the empty location; IO::Error::IllegalLocation for an illegal location.
  int32_t ToURL(QN::UniString& text) const;

  bool IsLegal() const { return legal_; }
  bool IsEmpty() const { return kind_ == Kind::Empty; }
  bool IsLocalPath() const { return legal_ && kind_ == Kind::Path; }
  // URLModel for a URL, LocalModel otherwise.
  int32_t GetNetworkModel() const { return kind_ == Kind::URL ? URLModel : LocalModel; }
  // The number of network names: 1 when a URL names a host, 0 otherwise.
  uint32_t GetNetworkLength() const { return kind_ == Kind::URL && !host_.IsEmpty() ? 1 : 0; }

  // The URL parts. Setting one turns an empty location or a local path into a URL (keeping the names).
  const QN::UniString& GetScheme() const { return scheme_; }
  const QN::UniString& GetUserName() const { return userName_; }
  const QN::UniString& GetPassword() const { return password_; }
  const QN::UniString& GetHost() const { return host_; }
  uint16_t GetPort() const { return port_; }
  void SetScheme(const QN::UniString& scheme);
  void SetUserName(const QN::UniString& userName);
  void SetPassword(const QN::UniString& password);
  void SetHost(const QN::UniString& host);
  void SetPort(uint16_t port);

  uint32_t GetLocalLength() const { return static_cast<uint32_t>(names_.size()); }
  // REQUIRES: index < GetLocalLength() (otherwise QN::IllegalArgumentException).
  const Name& GetLocalName(uint32_t index) const;
  // IO::Error::NotFound when there is no local name.
  int32_t GetLastLocalName(Name& name) const;
  // Appends one name below the location; an empty location becomes the path of that name below "/".
  // IO::Error::IllegalName for an illegal name and IO::Error::IllegalLocation for an illegal location;
  // nothing is appended then. This is the one way a child location is made from outside text.
  int32_t AppendLocalName(const Name& name);
  int32_t Append(const RelativeLocation& relative);
  // IO::Error::NotFound when there is no local name.
  int32_t DeleteLastLocalName();
  // The names by which this location lies below `base` (same kind and network part, `base`'s names a
  // prefix of these). IO::Error::IllegalLocation when it does not lie below `base`.
  int32_t GetDifference(const Location& base, RelativeLocation& relative) const;

  // The binary form on record channels: the URL text as a string record ("" for the empty location; an
  // illegal location is written as the empty one).
  int32_t Write(QN::OChannel& channel) const;
  // Reads the binary form. On failure the location is unchanged and the result is the channel's status, or
  // QN::ChannelStatus::DamagedData for a text that is not a location.
  int32_t Read(QN::IChannel& channel);

  // The UTF-8 path for system calls. REQUIRES: IsLocalPath().
  std::string ToNativePath() const;

  // Equal kinds, schemes and hosts without regard to case, the other parts exactly.
  bool operator==(const Location& other) const;

 private:
  enum class Kind { Empty, Path, URL };

  int32_t SetPathText(const QN::UniString& text);
  int32_t SetURLText(const QN::UniString& text);
  int32_t SetAuthority(const QN::UniString& authority);
  int32_t SetURLPath(const QN::UniString& path);
  int32_t MakeIllegal();
  void BecomeURL();

  Kind kind_ = Kind::Empty;
  bool legal_ = true;
  QN::UniString scheme_;
  QN::UniString userName_;
  QN::UniString password_;
  QN::UniString host_;
  uint16_t port_ = 0;
  std::vector<Name> names_;
};

// The location of a path text (an illegal location when the text is not an absolute path).
Location LocationFromPath(const QN::UniString& path);
// The path text of a local path; "" otherwise.
QN::UniString LocationToPath(const Location& location);

}  // namespace IO
