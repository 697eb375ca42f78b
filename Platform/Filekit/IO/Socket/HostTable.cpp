/*
 * Keeps a process-wide map from host names to addresses behind one lock. Names pass through Key on
 * every add, remove and find, so an entry added as "SRV1." is found as "srv1".
 */
#include <IO/Socket/HostTable.hpp>

#include <map>

#include <IO/Socket/HostName.hpp>
#include <QN/Lock.hpp>
#include <QN/Synchronized.hpp>
#include <QN/ThreadAnnotations.hpp>

namespace IO::Socket {
namespace {

struct Table {
  QN::Lock mutex;
  std::map<std::u16string, InternetAddress> entries QN_GUARDED_BY(mutex);
};

Table& TheTable() {
  // Built on first use, so static initializers elsewhere can already call in.
  static Table table;
  return table;
}

std::u16string Key(const QN::UniString& name) { return GetHostNameKey(name).GetContent(); }

}  // namespace

void HostTable::Add(const QN::UniString& name, const InternetAddress& address) {
  Table& table = TheTable();
  QN::Synchronized hold(table.mutex);
  // Adding a name again, in any equivalent spelling, replaces its address.
  table.entries[Key(name)] = address;
}

void HostTable::Remove(const QN::UniString& name) {
  Table& table = TheTable();
  QN::Synchronized hold(table.mutex);
  table.entries.erase(Key(name));
}

void HostTable::Clear() {
  Table& table = TheTable();
  QN::Synchronized hold(table.mutex);
  table.entries.clear();
}

std::optional<InternetAddress> HostTable::Find(const QN::UniString& name) {
  Table& table = TheTable();
  QN::Synchronized hold(table.mutex);
  auto found = table.entries.find(Key(name));
  if (found == table.entries.end()) return std::nullopt;
  // The address is copied out while the lock is still held, so a later Remove or Clear cannot
  // affect the result.
  return found->second;
}

}  // namespace IO::Socket
