#include "Monitoring/LogRefreshNotifier.hpp"

#include <QN/MessageLoopExecutor.hpp>

LogRefreshNotifier::LogRefreshNotifier(EventLogObserver* observer) : observer_(observer) {}

LogRefreshNotifier::~LogRefreshNotifier() = default;

void LogRefreshNotifier::Run() {
  if (QN::MessageLoopExecutor().CanExecuteTask()) observer_->UpdatePerformanceUI();
}
