/*
 * Supplies fallback bodies for the observer callbacks: notifications drop their arguments and
 * queries answer zero, except the time range, which ends at the present.
 */
#include "Monitoring/EventLogObserver.hpp"

#include <QN/Clock.hpp>

#include "Base/UIUtilities.hpp"
#include "Monitoring/PerformanceData.hpp"

void EventLogObserver::RefreshLog(Rows /*rows*/, uint32_t /*token*/) {}

void EventLogObserver::RefreshUserInfo(int16_t /*members*/, int16_t /*online*/) {}

void EventLogObserver::RefreshProjectInfo(int16_t /*projects*/, int16_t /*flagged*/) {}

void EventLogObserver::RefreshPresenceInfo(PresenceIds /*presenceIds*/) {}

int16_t EventLogObserver::GetCharts() { return 0; }

int16_t EventLogObserver::GetRangeInMinutes() { return 0; }

void EventLogObserver::UpdateDone() {}

// Each call reads the clock again, so the end can move on between calls.
bool EventLogObserver::GetRange(int32_t& from, int32_t& to) {
  from = 0;
  to = static_cast<int32_t>(TIGetTime());
  return true;
}

uint32_t EventLogObserver::GetNeededLineCount() { return 0; }

// The by-value parameter needs the complete type here, since the header only forward-declares it.
void EventLogObserver::Refresh(PerformanceData /*data*/) {}

void EventLogObserver::UpdatePerformanceUI() {}

void EventLogObserver::SetNextWaitIcon(VX::ListBox& list) { OVC::Inner::AdvanceListBoxBusyIcon(list); }
