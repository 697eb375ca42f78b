#include "Monitoring/EventLogUpdater.hpp"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/Synchronized.hpp>
#include <QN/Thread.hpp>

#include "ManagementCore/ServerConnectionManager.hpp"
#include "Monitoring/PerformanceData.hpp"

namespace {

// The text that tells apart the values of a column compared as text (or, for the version, as a number).
std::u16string ValueText(const LogDataLine& line, LogDataLine::LogField field) {
  switch (field) {
    case LogDataLine::User:
      return line.GetUser().GetContent();
    case LogDataLine::Operation:
      return line.GetOperationText().GetContent();
    case LogDataLine::Duration:
      return line.GetDuration().GetContent();
    case LogDataLine::Project:
      return line.GetProject().GetContent();
    default:
      return QN::UniString(std::to_string(line.GetVersion())).GetContent();
  }
}

// For each line, the place of its value in the order LogDataLine::Compare gives the column's distinct values;
// values that compare equal share a place.
std::vector<uint32_t> RankValues(const std::vector<const LogDataLine*>& lines, LogDataLine::LogField field) {
  std::unordered_map<std::u16string, uint32_t> distinct;
  // One line for each distinct value, which stands for the value in the comparisons.
  std::vector<const LogDataLine*> values;
  std::vector<uint32_t> valueOf;
  for (const LogDataLine* line : lines) {
    const auto [place, added] = distinct.try_emplace(ValueText(*line, field), static_cast<uint32_t>(values.size()));
    if (added) values.push_back(line);
    valueOf.push_back(place->second);
  }
  auto less = [&](uint32_t a, uint32_t b) { return LogDataLine::Compare(*values[a], *values[b], field); };
  std::vector<uint32_t> byValue(values.size());
  std::iota(byValue.begin(), byValue.end(), 0);
  std::stable_sort(byValue.begin(), byValue.end(), less);
  std::vector<uint32_t> rankOfValue(values.size());
  for (size_t i = 1; i < byValue.size(); ++i) {
    rankOfValue[byValue[i]] = rankOfValue[byValue[i - 1]] + (less(byValue[i - 1], byValue[i]) ? 1 : 0);
  }
  std::vector<uint32_t> ranks;
  for (uint32_t value : valueOf) ranks.push_back(rankOfValue[value]);
  return ranks;
}

// Sorts `order` (places of the lines) stably by the lines' keys.
template <typename Key>
void SortByKeys(std::vector<uint32_t>& order, const std::vector<Key>& keys, bool ascending) {
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return ascending ? keys[a] < keys[b] : keys[b] < keys[a]; });
}

using Orvane::Server::ManagementTool::Core::ServerConnectionManager;

constexpr int64_t kCyclePeriodSeconds = 15;
constexpr int32_t kWaitStepMs = 1000;
// Event log fields.
constexpr size_t kTimeField = 0;
constexpr size_t kLoginField = 1;
constexpr size_t kActionField = 2;
constexpr size_t kSizeField = 3;
constexpr size_t kCommentField = 4;
constexpr int16_t kLastVersionWithoutComments = 13;

bool Interrupted() { return QN::Thread::GetCurrent().IsInterrupted(); }

// A field of a log line; empty when the line is short, so that one damaged line costs only its own row.
QN::UniString Field(const LogParser::Fields& fields, size_t index) {
  return index < fields.GetSize() ? fields[index] : QN::UniString();
}

// Where a project's next fetch up to `to` starts: the second after its newest cached row. A newest time at
// or after `to` (a damaged cache file) starts it at `to`, whose rows are left out, rather than making the
// range reversed or overflowing past the last time value.
int32_t FetchFrom(int32_t newest, int32_t to) { return newest >= to ? to : newest + 1; }

// The display name of `login` among the project's members; false when none has it.
bool FindDisplayName(const ProjectCache& project, const QN::UniString& login, QN::UniString& name) {
  for (const UserCache& member : project.GetMembers()) {
    if (member.GetLoginName() == login) {
      name = member.GetDisplayName();
      return true;
    }
  }
  return false;
}

}  // namespace

// The server the run reads once, at its start.
struct EventLogUpdater::Server {
  QN::UniString host;
  int16_t port;
  QN::UniString user;
  QN::UniString password;
};

EventLogUpdater::EventLogUpdater(EventLogObserver* observer, Cache cache, bool refreshProjects)
    : observer_(observer), refreshProjects_(refreshProjects), cache_(std::move(cache)) {}

EventLogUpdater::~EventLogUpdater() = default;

void EventLogUpdater::Finish() {
  QN::Synchronized hold(lock_);
  finish_ = true;
}

void EventLogUpdater::FetchImmediately(uint32_t token) {
  QN::Synchronized hold(lock_);
  fetchNow_ = true;
  requestedToken_ = token;
}

EventLogUpdater::Rows EventLogUpdater::GetData() const {
  QN::Synchronized hold(lock_);
  Rows rows;
  for (const CycleRow& collected : cycleRows_) {
    if (collected.shown) rows.Push(collected.row);
  }
  return rows;
}

bool EventLogUpdater::IsFinished() const {
  QN::Synchronized hold(lock_);
  return finish_;
}

uint32_t EventLogUpdater::TokenInUse() const {
  QN::Synchronized hold(lock_);
  return tokenInUse_;
}

bool EventLogUpdater::IsFetchRequested() const {
  QN::Synchronized hold(lock_);
  return fetchNow_;
}

void EventLogUpdater::Run() {
  lastCycleFailed_ = false;
  ServerConnectionManager& connection = ServerConnectionManager::GetInstance();
  const Server server{connection.GetServerName(), connection.GetModelPort(), connection.GetUserName(),
                      connection.GetPassword()};
  bool handedOver = false;
  while (!IsFinished()) {
    const int64_t cycleStart = TIGetTime();
    if (RunCycle(server, handedOver) == Next::Leave) break;
    if (WaitForNextCycle(cycleStart) == Next::Leave) break;
  }
  if (!IsFinished()) observer_->UpdateDone();
  parsers_.clear();
}

EventLogUpdater::Next EventLogUpdater::RunCycle(const Server& server, bool& handedOver) {
  Rows cached;
  {
    QN::Synchronized hold(lock_);
    fetchNow_ = false;
    cycleRows_.Clear();
    if (finish_) return Next::Leave;
  }
  try {
    cache_->GetProjectData(cached);
    if (!handedOver && !lastCycleFailed_) {
      observer_->RefreshLog(cached, TokenInUse());
      handedOver = true;
    }
    lastCycleFailed_ = false;
    return FetchAndHandOver(server, std::move(cached));
  } catch (const QN::QNException&) {
    // The next cycle starts over with new connections.
    lastCycleFailed_ = true;
    parsers_.clear();
    return Next::Wait;
  }
}

EventLogUpdater::Next EventLogUpdater::FetchAndHandOver(const Server& server, Rows cached) {
  uint32_t token = 0;
  {
    QN::Synchronized hold(lock_);
    tokenInUse_ = requestedToken_;
    token = tokenInUse_;
  }
  PerformanceData data;
  cache_->GetPerformanceData(data);
  if (refreshProjects_) {
    data.UpdateProjectCache(server.host, server.port, server.user, server.password);
    cache_->SetPerformanceData(data);
  }
  const auto now = static_cast<int32_t>(TIGetTime());
  if (Interrupted()) return Next::Leave;
  for (const ProjectCache& project : data.GetProjectCache()) {
    int16_t version = 0;
    uint16_t modelPort = 0;
    uint16_t secondPort = 0;
    project.GetModuleInfo(version, modelPort, secondPort);
    if (IsFinished()) break;
    try {
      CollectData(project.GetId(), server.host, server.user, server.password, static_cast<int16_t>(modelPort), version,
                  FetchFrom(cache_->GetLastLogTime(project.GetId()), now), now);
    } catch (const QN::QNException&) {
      // This project waits for the next cycle; its connection stays.
    }
    if (Interrupted()) break;
  }
  if (Interrupted()) return Next::Leave;
  observer_->RefreshLog(StoreCycleRows(std::move(cached)), token);
  return Next::Wait;
}

EventLogUpdater::Rows EventLogUpdater::StoreCycleRows(Rows cached) {
  CycleRows cycle;
  {
    QN::Synchronized hold(lock_);
    cycle = cycleRows_;
  }
  // The observer's list is a list of its own only when it is not shown every row.
  const bool allShown = std::all_of(cycle.begin(), cycle.end(), [](const CycleRow& row) { return row.shown; });
  std::optional<Rows> shown;
  if (!allShown) shown = cached;
  // Fetched rows start after each project's newest cached second, so none repeats a cached row.
  for (const CycleRow& collected : cycle) {
    cached.Push(collected.row);
    if (shown && collected.shown) shown->Push(collected.row);
  }
  cache_->SetProjectData(cached);
  return shown ? std::move(*shown) : std::move(cached);
}

EventLogUpdater::Next EventLogUpdater::WaitForNextCycle(int64_t cycleStart) const {
  for (int64_t elapsed = TIGetTime() - cycleStart; elapsed < kCyclePeriodSeconds && !IsFetchRequested(); ++elapsed) {
    if (Interrupted()) break;
    try {
      QN::Thread::Sleep(kWaitStepMs);
    } catch (const QN::InterruptedException&) {
      // Noticed below.
    }
  }
  return Interrupted() ? Next::Leave : Next::Wait;
}

TextParser& EventLogUpdater::ParserFor(const QN::UniString& projectId, const QN::UniString& host,
                                       const QN::UniString& user, const QN::UniString& password, int16_t port,
                                       int16_t version) {
  std::unique_ptr<TextParser>& parser = parsers_[projectId];
  if (parser == nullptr) {
    parser = std::make_unique<TextParser>(projectId, host, user, password, static_cast<uint16_t>(port),
                                          TextParser::ProjectLog,
                                          /*findModule13Port=*/version <= kLastVersionWithoutComments);
  }
  return *parser;
}

uint32_t EventLogUpdater::FirstShownLine(uint32_t lineCount) const {
  QN::Synchronized hold(lock_);
  const uint32_t needed = observer_->GetNeededLineCount();
  return needed == 0 || needed >= lineCount ? 0 : lineCount - needed;
}

void EventLogUpdater::CollectData(const QN::UniString& projectId, QN::UniString host, QN::UniString user,
                                  QN::UniString password, int16_t port, int16_t version, int32_t from, int32_t to) {
  TextParser& parser = ParserFor(projectId, host, user, password, port, version);
  if (parser.GetLatestEvents(from, to) != 0) QN_THROW(QN::QNException, "Cannot get latest events");
  // Read from the first line: the cache keeps the rows before the newest lines the observer wants too, since the
  // project's next fetch starts after them.
  parser.ParseLog();
  const uint32_t firstShownLine = FirstShownLine(parser.GetLineCount());

  PerformanceData data;
  cache_->GetPerformanceData(data);
  PerformanceData::Projects projects = data.GetProjectCache();
  const size_t index = projects.FindFirstIf([&](const ProjectCache& project) { return project.GetId() == projectId; });
  const bool cachedProject = index != QN::MaxUIndex;
  ProjectCache project = cachedProject ? projects[index] : ProjectCache();
  // A project the list lost meanwhile still gives rows of its own id: the cache files rows by project id.
  const QN::UniString rowProjectId = cachedProject ? project.GetId() : projectId;
  bool membersReloaded = false;
  LogParser::Fields fields;
  for (uint32_t line = 0; parser.ParseLine(fields, nullptr) == 0; ++line) {
    if (Interrupted()) return;
    LogDataLine row;
    row.SetTime(Field(fields, kTimeField));
    if (row.GetTimeVal() < from) continue;
    const QN::UniString login = Field(fields, kLoginField);
    QN::UniString name;
    bool known = FindDisplayName(project, login, name);
    if (!known && cachedProject && !membersReloaded) {
      membersReloaded = true;
      data.UpdateProjectMembers(projects[index]);
      project = projects[index];
      data.SetProjectCache(projects);
      cache_->SetPerformanceData(data);
      known = FindDisplayName(project, login, name);
    }
    row.SetUser(known ? name : login);
    row.SetLoginName(login);
    row.SetOperation(Field(fields, kActionField));
    row.SetSize(Field(fields, kSizeField));
    row.SetProject(project.GetName());
    row.SetProjectId(rowProjectId);
    row.SetVersion(version);
    if (version > kLastVersionWithoutComments) row.SetComment(Field(fields, kCommentField));
    row.SetDuration("N/A ");
    if (row.GetTimeVal() >= to) continue;
    QN::Synchronized hold(lock_);
    cycleRows_.Push({std::move(row), line >= firstShownLine});
  }
}

bool EventLogUpdater::GetProjectPorts(QN::UniString projectId, uint16_t& modelPort, uint16_t& secondPort) const {
  PerformanceData data;
  cache_->GetPerformanceData(data);
  int16_t version = 0;
  data.GetProject(projectId).GetModuleInfo(version, modelPort, secondPort);
  return true;
}

void EventLogUpdater::SortLines(Rows& rows, LogDataLine::LogField field, bool ascending) {
  // Comments have no order: every pair compares equal and the rows stay as they are.
  if (field == LogDataLine::Comment) return;
  // The rows' places are sorted rather than the rows, which are large to move, by keys laid out side by side
  // that order as the column's comparison does; text columns are ranked once, so that the locale's text
  // comparison runs once per distinct value rather than at every step.
  std::vector<const LogDataLine*> lines;
  for (const LogDataLine& line : rows) lines.push_back(&line);
  std::vector<uint32_t> order(lines.size());
  std::iota(order.begin(), order.end(), 0);
  if (field == LogDataLine::Time) {
    std::vector<std::pair<int32_t, uint64_t>> keys;
    for (const LogDataLine* line : lines) keys.emplace_back(line->GetTimeVal(), line->GetId());
    SortByKeys(order, keys, ascending);
  } else if (field == LogDataLine::Size) {
    std::vector<uint32_t> keys;
    for (const LogDataLine* line : lines) keys.push_back(line->GetSizeVal());
    SortByKeys(order, keys, ascending);
  } else {
    SortByKeys(order, RankValues(lines, field), ascending);
  }
  Rows sorted;
  for (uint32_t index : order) sorted.Push(std::move(rows[index]));
  rows = std::move(sorted);
}
