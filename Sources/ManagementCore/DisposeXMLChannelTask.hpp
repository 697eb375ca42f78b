#pragma once

#include <memory>

#include <JXUtil/XMLChannels.hpp>
#include <QN/Runnable.hpp>

namespace Orvane::Server::ManagementTool::Core {

// Disposes of one XML channel when run, typically as the end task of a RunAtScopeEnd. Copies share the
// channel, and the channel is disposed of once: a copy that runs after it was disposed does nothing (copies of
// a RunAtScopeEnd each run their task).
//
// Thread rules: one thread at a time (the channel's, copies included).
template <typename Channel, void (*Dispose)(Channel*)>
class DisposeXMLChannelTask : public QN::Runnable {
 public:
  explicit DisposeXMLChannelTask(Channel* channel) : channel_(std::make_shared<Channel*>(channel)) {}

  void Run() override {
    Channel* channel = *channel_;
    *channel_ = nullptr;
    if (channel != nullptr) Dispose(channel);
  }

 private:
  std::shared_ptr<Channel*> channel_;
};

using DisposeXMLIChannelTask = DisposeXMLChannelTask<QN::XMLIChannel, &JXUtil::DisposeXMLIChannel>;
using DisposeXMLOChannelTask = DisposeXMLChannelTask<QN::XMLOChannel, &JXUtil::DisposeXMLOChannel>;

}  // namespace Orvane::Server::ManagementTool::Core
