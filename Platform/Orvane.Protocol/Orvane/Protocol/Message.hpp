#pragma once

#include <cstdint>
#include <string>

#include <QN/HashTable.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Protocol {

// A message as the server keeps and forwards it: a few typed fields, a header of text pairs and a body of
// bytes. The server also records the login of the session that sent the message (the sending client's own
// header names a sender too, but nothing checks that one); a message that never went through a server has
// none.
//
// Thread rules: one thread at a time (a value type; copies share no bytes that either changes).
class Message {
 public:
  const QN::UniString& GetMailId() const { return id_; }
  void SetMailId(const QN::UniString& id) { id_ = id; }
  bool IsRead() const { return read_; }
  void SetRead(const bool& read) { read_ = read; }
  bool IsCopy() const { return copy_; }
  void SetCopy(const bool& copy) { copy_ = copy; }
  bool IsHistorical() const { return historical_; }
  void SetHistorical(bool historical) { historical_ = historical; }
  int GetTimeStamp() const { return timeStamp_; }
  void SetTimeStamp(int time) { timeStamp_ = time; }
  const QN::HashTable<QN::UniString, QN::UniString>& GetMailHeader() const { return header_; }
  void SetMailHeader(const QN::HashTable<QN::UniString, QN::UniString>& header) { header_ = header; }
  // Copies `count` bytes.
  void SetBody(const void* bytes, const uint32_t& count);
  // The bytes (empty reference for an empty body); `count` receives their number.
  QN::CountedPtr<std::string> GetBody(uint32_t& count) const;
  // The login of the session the server received the message from; empty when the server has not stamped it.
  const QN::UniString& GetServerSenderLogin() const { return serverSenderLogin_; }
  void SetServerSenderLogin(const QN::UniString& login) { serverSenderLogin_ = login; }

 private:
  QN::UniString id_;
  bool read_ = false;
  bool copy_ = false;
  bool historical_ = false;
  int timeStamp_ = 0;
  QN::HashTable<QN::UniString, QN::UniString> header_;
  QN::CountedPtr<std::string> body_;
  QN::UniString serverSenderLogin_;
};

}  // namespace Orvane::Protocol
