/*
 * Relays one performance update through the shared link.
 */
#include "Monitoring/LogRefreshNotifier.hpp"

#include <utility>

#include <QN/MessageLoopExecutor.hpp>

LogRefreshNotifier::LogRefreshNotifier(std::shared_ptr<ObserverLink> link) : link_(std::move(link)) {}

LogRefreshNotifier::~LogRefreshNotifier() = default;

void LogRefreshNotifier::Run() {
  // An update the loop cannot take is dropped, not posted again.
  if (QN::MessageLoopExecutor().CanExecuteTask()) link_->UpdatePerformanceUI();
}
