#pragma once

#include <QN/EventObserver.hpp>

namespace Orvane::Server::ManagementTool::Core {

// Told by the connection manager when its management server changes; ServerLost exists for the host, which
// sends it. Both do nothing by default.
//
// Thread rules: any thread. Called on the thread that changed the connection, which is the user-interface
// thread for every change the library makes, also for the reconnect when the server came back online.
class ServerConnectionObserver : public QN::EventObserver {
 public:
  virtual void ServerChanged() {}
  virtual void ServerLost() {}
};

}  // namespace Orvane::Server::ManagementTool::Core
