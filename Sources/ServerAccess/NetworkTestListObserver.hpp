#pragma once

#include <QN/EventObserver.hpp>

namespace Orvane::Server::ManagementTool::GUI {

class NetworkTestList;

// Hears when a run of a network test list has ended.
//
// Thread rules: user-interface thread only.
class NetworkTestListObserver : public QN::EventObserver {
 public:
  // The run ended (also when it ended with failures); the list's rows show its outcome. Does nothing by
  // default.
  virtual void TestHasFinished(const NetworkTestList&) {}
};

}  // namespace Orvane::Server::ManagementTool::GUI
