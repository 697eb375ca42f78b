#pragma once

#include <Orvane/Server/Management/V1/ManagedObject.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

namespace Orvane::Server::Management::V1 {

// A connection to a server module's managed objects.
//
// Thread rules: one thread at a time.
class ManagedObjectConnection {
 public:
  virtual ~ManagedObjectConnection() = default;
  // The object with that name (ManagedProjectNames and the like), or an empty reference. Throws
  // ManagedObjectException when the connection is closed or broken.
  virtual QN::CountedPtr<ManagedObject> GetObject(const QN::UniString& name) = 0;
  virtual bool IsClosed() const = 0;
  virtual void Close() = 0;
};

// Closes a connection when it goes out of scope (never throwing).
class ManagedObjectConnectionGuard {
 public:
  explicit ManagedObjectConnectionGuard(QN::CountedPtr<ManagedObjectConnection> connection)
      : connection_(std::move(connection)) {}
  ~ManagedObjectConnectionGuard() {
    try {
      if (connection_ && !connection_->IsClosed()) connection_->Close();
    } catch (...) {
    }
  }
  ManagedObjectConnectionGuard(const ManagedObjectConnectionGuard&) = delete;
  ManagedObjectConnectionGuard& operator=(const ManagedObjectConnectionGuard&) = delete;

 private:
  QN::CountedPtr<ManagedObjectConnection> connection_;
};

}  // namespace Orvane::Server::Management::V1
