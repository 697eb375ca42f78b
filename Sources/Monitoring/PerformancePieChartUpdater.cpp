/*
 * Runs the loop behind a monitoring page, with a pass about every 15 seconds. A pass takes the
 * stored PerformanceData from the cache, shows it through the observer, extends five chart series
 * from the project and performance logs, fills two pie charts, trims the series to 48 hours and
 * stores the result for the next pass. The log parsers and the failed_ flag last from pass to
 * pass, and a step answers Next::Leave to end the loop. Direct calls to the observer and the
 * charts are made under lock_ after a look at finish_, so that Finish can stop them from another
 * thread.
 */
#include "Monitoring/PerformancePieChartUpdater.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include <OVCB/LowMessageLoopExecutor.hpp>
#include <OVCB/OrvaneClient.hpp>
#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/RunnableTask.hpp>
#include <QN/String.hpp>
#include <QN/Synchronized.hpp>
#include <QN/Thread.hpp>
#include <QN/Values.hpp>
#include <RS/ResourceManager.hpp>

#include "Base/UIUtilities.hpp"
#include "Monitoring/CompositeStringIndex.hpp"
#include "Monitoring/LogRefreshNotifier.hpp"
#include "Monitoring/LogText.hpp"
#include "Monitoring/StringIndex.hpp"
#include "PresenceManager/PresenceManager.hpp"
#include "PresenceManager/PresenceManagerFactory.hpp"

namespace {

constexpr int64_t kPassSeconds = 15;
// The wait is cut into steps of this length so that a fetch request, Finish or a cancellation is
// noticed within about a second.
constexpr int32_t kWaitStepMs = 1000;
constexpr int64_t kSlotSeconds = 15;
// 48 hours: how far back a series without points is filled, and the age at which points are
// dropped.
constexpr int64_t kHistorySeconds = 172800;
// An integer, so that dividing by it cuts to whole kilobytes: 2047 bytes give 1.
constexpr uint64_t kBytesPerKilobyte = 1024;
constexpr float kKilobytesPerMegabyte = 1024;
// Modules of a lower version are left out of modules_ and so get no performance parser.
constexpr int16_t kFirstPerformanceModule = 14;
constexpr int16_t kStringList = 32100;

enum Field : uint8_t { kTimeField = 0, kKindField = 1, kValueField = 2, kSecondValueField = 3, kThirdValueField = 4 };
// The size in a row of a project log. It shares its position with kSecondValueField, which belongs
// to the rows of performance logs.
constexpr uint8_t kSizeField = 3;
const QN::UniString kCpuKind = "cpu";
const QN::UniString kMemoryKind = "memory";
const QN::UniString kTransactionKind = "transactionlength";

// How each series is made when the data lack it: type, name and unit (string indexes of list 32100; a unit
// index of 0 takes `unit`), whether values are fractional, colour, range and y maximum.
struct SeriesKind {
  EventLogObserver::ChartType type;
  int16_t name;
  int16_t unitIndex;
  const char* unit;
  uint8_t floatValues;
  Chart::Color color;
  Chart::Range range;
  float yMaximum;
};
// TakeSeries pairs entry i with series[i], so the entries must stay in the order of the series
// indexes (kActions, kTransferred and so on).
const SeriesKind kSeriesKinds[] = {
    {EventLogObserver::ServerActions, 56, 112, "", 0, {0, 0, 255}, Chart::WidenBoth, 0},
    {EventLogObserver::DataTransferred, 58, 0, "KB", 1, {255, 0, 255}, Chart::WidenBoth, 0},
    {EventLogObserver::LongestTransaction, 59, 113, "", 0, {0, 0, 0}, Chart::WidenBoth, 0},
    {EventLogObserver::CPUUse, 54, 0, "%", 1, {255, 0, 0}, Chart::WidenX, 100},
    {EventLogObserver::MemoryUse, 53, 0, "MB", 1, {0, 255, 0}, Chart::WidenBoth, 0},
};

// One colour for each of the three values FillPies gives a pie, matched by position.
const QN::Array<Chart::Color> kPieColors = {{10, 10, 63}, {205, 205, 247}, {255, 255, 255}};

QN::UniString LibraryText(int16_t index) {
  QN::String text;
  RSGetIndString(text, kStringList, index, OVC::GetLibResModule());
  return text.ToUniString();
}

template <typename Value>
Value FieldValue(const LogParser::Fields& fields, uint8_t field) {
  Value value = 0;
  QN::strtovalue(LogFieldOr(fields, field), value);
  return value;
}

float FloatField(const LogParser::Fields& fields, uint8_t field) {
  return static_cast<float>(FieldValue<double>(fields, field));
}

// The absolute time from which a pass adds points to the series: `step` seconds after its last point's, which
// an earlier pass added, but not before `limit`; `limit` without points.
int64_t SeriesNext(const ChartDataLine& line, int64_t limit, int64_t step) {
  if (line.GetPointCount() == 0) return limit;
  // A point's x is in seconds relative to the last update of its line. With a last update of 1000
  // and a last x of -30 the point lies at 970, so a step of 1 gives 971 and a step of 15 gives
  // 985.
  return std::max(limit, line.GetLastUpdate() + static_cast<int64_t>(line.GetPoints().GetLast().x) + step);
}

// A project's rows by time, with the running sum of their sizes (sizes[i]: the rows before i).
struct ProjectRows {
  // Ascending, as the binary searches in CountSlot need.
  std::vector<int64_t> times;
  // One entry longer than `times` because of the leading 0, so that an end index equal to
  // times.size() is still valid.
  std::vector<uint64_t> sizesBefore{0};

  // Adds the rows with slotStart <= time < slotEnd. Times 10, 15, 29, 30 with sizes 1, 2, 3, 4
  // give sizesBefore 0, 1, 3, 6, 10; for the slot from 15 to 30 `first` is 1 and `end` is 3, which
  // adds 2 rows and 6 - 1 = 5 bytes.
  void CountSlot(int64_t slotStart, int64_t slotEnd, uint64_t& count, uint64_t& bytes) const {
    const auto first = std::lower_bound(times.begin(), times.end(), slotStart) - times.begin();
    const auto end = std::lower_bound(times.begin(), times.end(), slotEnd) - times.begin();
    count += static_cast<uint64_t>(end - first);
    bytes += sizesBefore[static_cast<size_t>(end)] - sizesBefore[static_cast<size_t>(first)];
  }
};

// REQUIRES: the parser has an index over kTimeField and has parsed its log; AddServerActions sees
// to both before the call.
ProjectRows ReadProjectRows(TextParser& parser) {
  std::vector<std::pair<int64_t, uint64_t>> rows;
  const LogIndex::Rows lines = parser.GetIndex(kTimeField)->GetData(/*ascending=*/true);
  LogParser::Fields fields;
  parser.SetStartLine(0);
  while (parser.ParseLine(fields, &lines) == 0) {
    // A negative size counts as 0, since the cast to unsigned would turn it into a huge number and
    // spoil the running sums.
    rows.emplace_back(FieldValue<int64_t>(fields, kTimeField),
                      static_cast<uint64_t>(std::max<int64_t>(0, FieldValue<int64_t>(fields, kSizeField))));
  }
  // CountSlot searches by the numeric time, so the rows are put in that order whatever order the
  // index gave their texts.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  ProjectRows result;
  for (const auto& [time, size] : rows) {
    result.times.push_back(time);
    result.sizesBefore.push_back(result.sizesBefore.back() + size);
  }
  return result;
}

// A point by its absolute time (seconds).
struct TimedPoint {
  int64_t time = 0;
  float y = 0;
};

// Rows of one time stamp summed into one point, kept pending until a row of a later time stamp comes.
struct PendingPoint {
  QN::UniString time;
  TimedPoint point;
  bool set = false;

  // Adds the row; returns the finished point when the row starts a new group after one a row has set.
  std::optional<TimedPoint> Add(const QN::UniString& rowTime, int64_t seconds, float value) {
    // Rows (100, 3), (100, 4) and (101, 5) give nothing, nothing and then the point 7 at 100,
    // while the 5 stays pending. A caller that stops feeding rows never gets the last group.
    std::optional<TimedPoint> finished;
    if (rowTime == time) {
      point = {seconds, point.y + value};
    } else {
      if (set) finished = point;
      point = {seconds, value};
      time = rowTime;
    }
    set = true;
    return finished;
  }
};

}  // namespace

// The link is a shared object, so that a notifier posted to the message loop can hold it longer
// than the updater lives.
PerformancePieChartUpdater::PerformancePieChartUpdater(EventLogObserver* observer, PieChart& cpuChart,
                                                       PieChart& memoryChart, OVC::BinCacheHandlerRef cache)
    : cpuChart_(cpuChart),
      memoryChart_(memoryChart),
      observer_(observer),
      uiLink_(std::make_shared<ObserverLink>(observer)),
      cache_(std::move(cache)) {}

// Covers an updater destroyed without Finish; cutting a second time changes nothing.
PerformancePieChartUpdater::~PerformancePieChartUpdater() { uiLink_->Cut(); }

// Writes without lock_ the fields that Run and its passes read without it, so it belongs before
// Run. The presence call comes last because it reads them.
void PerformancePieChartUpdater::SetConnection(QN::UniString host, short modelPort, short secondPort,
                                               QN::UniString user, QN::UniString password) {
  host_ = std::move(host);
  modelPort_ = static_cast<uint16_t>(modelPort);
  secondPort_ = secondPort;
  user_ = std::move(user);
  password_ = std::move(password);
  TargetPresenceQuietly(modelPort_);
}

// Only raises a flag, which ends the wait of the loop at its next step; the fetch itself runs on
// the loop's thread.
void PerformancePieChartUpdater::FetchImmediately(uint32_t /*token*/) { fetchNow_ = true; }

void PerformancePieChartUpdater::Finish() {
  {
    // Taking lock_ waits for a report running on another thread; a later one sees finish_ and is
    // skipped.
    QN::Synchronized hold(lock_);
    finish_ = true;
  }
  // Outside the lock, so that it and the link's lock, which waits for an update running on the user-interface
  // thread, are never held together.
  uiLink_->Cut();
}

void PerformancePieChartUpdater::TargetPresence(uint16_t modelPort) const {
  OVC::PresenceManagerFactory::GetInstance().GetPresenceManager(modelPort)->SetTargetServer(host_, modelPort, user_,
                                                                                            password_);
}

void PerformancePieChartUpdater::TargetPresenceQuietly(uint16_t modelPort) const {
  try {
    TargetPresence(modelPort);
  } catch (const QN::QNException&) {
    // Without presence the online count is 0; the rest of the page works.
  }
}

bool PerformancePieChartUpdater::IsCancelled() { return QN::Thread::GetCurrent().IsCanceled(); }

template <typename Report>
PerformancePieChartUpdater::Next PerformancePieChartUpdater::ReportUnlessFinished(Report report) {
  // The look at finish_ and the report share one hold of the lock, so Finish on another thread
  // cannot fall between them. A report must therefore not wait for a thread that is calling
  // Finish, or both would block.
  QN::Synchronized hold(lock_);
  if (finish_) return Next::Leave;
  report();
  return Next::Wait;
}

void PerformancePieChartUpdater::Run() {
  Start();
  int64_t passTime = TIGetTime();
  while (!finish_) {
    if (RunPass(passTime) == Next::Leave || WaitForNextPass(passTime) == Next::Leave) break;
  }
  {
    QN::Synchronized hold(lock_);
    // Reached with finish_ unset when the loop ended by cancellation; after Finish the observer is
    // told nothing more.
    if (!finish_) observer_->UpdateDone();
  }
  projectParsers_.clear();
  performanceParsers_.clear();
}

void PerformancePieChartUpdater::Start() {
  try {
    OVCB::OrvaneClient client(host_, modelPort_, /*option=*/true);
    for (const UserUtils::ModuleInfo& module : UserUtils::Instance().GetServerModulePorts(client)) {
      if (module.version >= kFirstPerformanceModule) modules_.push_back(module);
    }
  } catch (const QN::QNException&) {
    // No module list: no performance logs; the project logs still give their series.
  }
  // Performance logs are read per module, not per project, so each parser gets its module's own
  // port. These parsers are made once and serve every pass.
  for (const UserUtils::ModuleInfo& module : modules_) {
    performanceParsers_.push_back(std::make_unique<TextParser>("", host_, user_, password_, module.modelPort,
                                                               TextParser::PerformanceLog,
                                                               /*findModule13Port=*/false));
  }
  try {
    for (const UserUtils::ModuleInfo& module : modules_) TargetPresence(module.modelPort);
  } catch (const QN::QNException&) {
    // The remaining modules are left without presence.
  }
}

PerformancePieChartUpdater::Next PerformancePieChartUpdater::RunPass(int64_t& passTime) {
  // Cleared before the pass, not during it: a request made while the pass runs hands its data over at once,
  // with the next pass, instead of 15 seconds later.
  fetchNow_ = false;
  // Set here for a pass that throws before Pass sets its own time, so that the wait still counts
  // from this attempt.
  passTime = TIGetTime();
  try {
    PerformanceData data;
    return Pass(data, passTime);
  } catch (const QN::QNException&) {
    // The next pass builds new project parsers. The performance parsers stay, because only Start
    // makes them.
    projectParsers_.clear();
    // While set, the next pass shows neither the stored data nor the counts; a pass that gets
    // through clears it.
    failed_ = true;
    return Next::Wait;
  }
}

PerformancePieChartUpdater::Next PerformancePieChartUpdater::Pass(PerformanceData& data, int64_t& passTime) {
  if (cache_ == nullptr) QN_THROW(QN::NullReferenceException, "Null reference.");
  cache_->GetPerformanceData(data);
  // Shows what the pass before stored; the points added below reach the observer with the next
  // pass. The notifier runs later on the message loop, outside lock_, and so goes through the link
  // instead of calling the observer directly.
  if (!failed_ && ReportUnlessFinished([&] {
                    observer_->Refresh(data);
                    OVCB::LowMessageLoopExecutor executor;
                    if (executor.CanExecuteTask()) executor.Execute(QN::RunnableTask(new LogRefreshNotifier(uiLink_)));
                  }) == Next::Leave) {
    return Next::Leave;
  }
  SeriesSet series = TakeSeries(data);
  for (ChartDataLine& line : series) line.ShiftToNow();
  // One `now` for all the steps, so that they read the logs up to the same second; the wait for
  // the next pass counts from it too.
  const int64_t now = TIGetTime();
  passTime = now;
  if (CountUsersAndProjects(data) == Next::Leave || AddServerActions(data, series, now) == Next::Leave || finish_ ||
      AddLongestTransactions(series[kLongest], now) == Next::Leave) {
    return Next::Leave;
  }
  float memoryTotal = 0;
  // The order is needed: AddLongestTransactions gave the performance parsers their index over
  // kTimeField, FillPies loads and parses the rows anew, and AddProcessorAndMemory walks those
  // same rows without loading them again.
  if (FillPies(series, now, memoryTotal) == Next::Leave || AddProcessorAndMemory(series, now) == Next::Leave) {
    return Next::Leave;
  }
  // A total of 0 means that no memory row gave one, and the range stays as it was. A total of
  // 8388608 makes the y axis end at 8192, in the MB of the series.
  if (memoryTotal != 0) series[kMemory].SetRange(Chart::WidenX, 0, 0, 0, memoryTotal / kKilobytesPerMegabyte);
  for (ChartDataLine& line : series) {
    // The bound is negative because x counts back from the last update of the line.
    line.DropPointsBefore(-static_cast<float>(kHistorySeconds));
    data.SetChartLine(line);
  }
  // Comes after the counts and the logs, so projects found here are first counted in the next
  // pass.
  if (data.UpdateProjectCache(host_, static_cast<int16_t>(modelPort_), user_, password_)) {
    TargetPresenceQuietly(modelPort_);
  }
  // A pass that fails earlier stores nothing, so the next one starts again from the old last
  // points. Storing before the look at cancellation keeps the work of a pass cancelled this late.
  cache_->SetPerformanceData(data);
  if (IsCancelled()) return Next::Leave;
  failed_ = false;
  return Next::Wait;
}

PerformancePieChartUpdater::SeriesSet PerformancePieChartUpdater::TakeSeries(PerformanceData& data) {
  SeriesSet series;
  for (size_t index = 0; index < kSeriesCount; ++index) {
    const SeriesKind& kind = kSeriesKinds[index];
    // The steps extend a copy; Pass puts it back with SetChartLine.
    if (data.GetChartLine(kind.type, series[index])) continue;
    series[index] = ChartDataLine(
        kind.type, LibraryText(kind.name), kind.unitIndex != 0 ? LibraryText(kind.unitIndex) : QN::UniString(kind.unit),
        kind.floatValues, {}, kind.color.r, kind.color.g, kind.color.b, kind.range, 0, 0, 0, kind.yMaximum);
    data.AddChartLine(series[index]);
  }
  return series;
}

PerformancePieChartUpdater::Next PerformancePieChartUpdater::CountUsersAndProjects(const PerformanceData& data) {
  const PerformanceData::Projects projects = data.GetProjectCache();
  // A set, so that a login in several projects counts once.
  std::set<QN::UniString> members;
  int16_t flagged = 0;
  for (const ProjectCache& project : projects) {
    for (const UserCache& member : project.GetMembers()) members.insert(member.GetLoginName());
    if (project.GetFlag() != 0) ++flagged;
  }
  std::set<QN::UniString> online;
  for (const UserUtils::ModuleInfo& module : modules_) {
    const OVC::PresenceManager* manager =
        OVC::PresenceManagerFactory::GetInstance().GetPresenceManager(module.modelPort);
    for (const QN::UniString& id : manager->GetActivePresenceIds()) {
      // The part before the slash is the login, so "ann/1" and "ann/2" count as one user online. A
      // login counts here whether or not it is a member of a cached project.
      const QN::UniString login = id.GetSubstring(0, id.FindFirst(u'/'));
      if (!login.IsEmpty()) online.insert(login);
    }
  }
  if (ReportUnlessFinished([&] {
        // After a failed pass nothing is shown, but the call is still made for its look at
        // finish_.
        if (!failed_)
          observer_->RefreshUserInfo(static_cast<int16_t>(members.size()), static_cast<int16_t>(online.size()));
      }) == Next::Leave ||
      IsCancelled()) {
    return Next::Leave;
  }
  if (ReportUnlessFinished([&] {
        if (!failed_) observer_->RefreshProjectInfo(static_cast<int16_t>(projects.GetSize()), flagged);
      }) == Next::Leave ||
      IsCancelled()) {
    return Next::Leave;
  }
  return Next::Wait;
}

TextParser& PerformancePieChartUpdater::ProjectParser(const QN::UniString& projectId) {
  // The first lookup makes an empty entry, filled below. A parser then stays for later passes
  // until a failed pass or the end of Run clears the map.
  std::unique_ptr<TextParser>& parser = projectParsers_[projectId];
  if (parser == nullptr) {
    parser = std::make_unique<TextParser>(projectId, host_, user_, password_, modelPort_, TextParser::ProjectLog,
                                          /*findModule13Port=*/false);
  }
  return *parser;
}

PerformancePieChartUpdater::Next PerformancePieChartUpdater::AddServerActions(const PerformanceData& data,
                                                                              SeriesSet& series, int64_t now) {
  const PerformanceData::Projects projects = data.GetProjectCache();
  if (projects.IsEmpty()) return Next::Wait;
  // The slot after the last one added.
  int64_t slotStart =
      SeriesNext(series[kTransferred], now - kHistorySeconds, kSlotSeconds) / kSlotSeconds * kSlotSeconds;
  // slotStart is now a multiple of 15: a last point at 1200 gives 1215, and without points the
  // time 48 hours back is rounded down. The transfer series sets the start for both series, which
  // get their points together below.
  std::vector<ProjectRows> logs;
  for (const ProjectCache& project : projects) {
    TextParser& parser = ProjectParser(project.GetId());
    // The parser may come from an earlier pass with its index still in place, so that one goes
    // before a new one is added.
    parser.DropIndices();
    parser.AddIndex(new StringIndex(kTimeField), /*makeDefault=*/true);
    // A project that cannot be reached gives no rows.
    parser.GetLatestEvents(static_cast<int>(slotStart), static_cast<int>(now));
    parser.ParseLog();
    logs.push_back(ReadProjectRows(parser));
    if (IsCancelled()) return Next::Leave;
  }
  // Each row counts in the one slot [slotStart, slotEnd) its time lies in.
  for (int64_t slotEnd = slotStart + kSlotSeconds; slotEnd < now; slotStart = slotEnd, slotEnd += kSlotSeconds) {
    // Only slots that are over are added: with slotStart 1215 and `now` 1240 the slot up to 1230
    // is, while the one up to 1245 waits for a later pass.
    if (IsCancelled()) return Next::Leave;
    uint64_t count = 0;
    uint64_t bytes = 0;
    for (const ProjectRows& log : logs) log.CountSlot(slotStart, slotEnd, count, bytes);
    // A slot without rows gets points of 0 as well, so the next pass does not count it again.
    series[kActions].AppendAt(slotStart, static_cast<float>(count));
    series[kTransferred].AppendAt(slotStart, static_cast<float>(bytes / kBytesPerKilobyte));
  }
  return Next::Wait;
}

PerformancePieChartUpdater::Next PerformancePieChartUpdater::AddLongestTransactions(ChartDataLine& series,
                                                                                    int64_t now) {
  const int64_t from = SeriesNext(series, now - kHistorySeconds, 1);
  uint32_t hint = 0;
  bool firstLog = true;
  for (const std::unique_ptr<TextParser>& parser : performanceParsers_) {
    parser->DropIndices();
    parser->GetLatestEvents(static_cast<int>(from), static_cast<int>(now));
    parser->AddIndex(new StringIndex(kTimeField), /*makeDefault=*/true);
    // Keyed by kind and then time, so that the transaction rows lie together and in time order.
    auto* byKind = new CompositeStringIndex({kKindField, kTimeField});
    parser->AddIndex(byKind, /*makeDefault=*/false);
    parser->ParseLog();
    const uint32_t first = byKind->FindFirstPart(kTransactionKind);
    const uint32_t last = byKind->FindLastPart(kTransactionKind);
    // Without transaction rows the bounds do not describe a valid range, and an empty row set is
    // used instead.
    const LogIndex::Rows rows =
        first <= last && last < byKind->GetSize() ? byKind->GetData(first, last, /*ascending=*/true) : LogIndex::Rows();
    LogParser::Fields fields;
    parser->SetStartLine(0);
    while (parser->ParseLine(fields, &rows) == 0) {
      if (IsCancelled()) return Next::Leave;
      const int64_t time = FieldValue<int64_t>(fields, kTimeField);
      // Rows of the current second may still be joined by others: they come with the next pass, which starts
      // after the last point.
      if (time >= now) continue;
      const float value = FloatField(fields, kValueField);
      // The rows of the first log come in time order after the last point of the series, so they
      // are appended. Those of further logs fall among them and must be inserted, each call
      // passing on the hint that the one before answered.
      if (firstLog) {
        series.AppendAt(time, value);
      } else {
        hint = series.InsertAt(time, value, hint);
      }
    }
    firstLog = false;
  }
  return Next::Wait;
}

PerformancePieChartUpdater::Next PerformancePieChartUpdater::FillPies(const SeriesSet& series, int64_t now,
                                                                      float& memoryTotal) {
  // The earlier of the two starts, so that the loaded rows also serve AddProcessorAndMemory for
  // both series: last points at 1200 and 1185 load from 1186.
  const int64_t from = std::min(SeriesNext(series[kCpu], now - kHistorySeconds, 1),
                                SeriesNext(series[kMemory], now - kHistorySeconds, 1));
  float cpuUsed = 0;
  // Without any cpu row the pie shows 0 used, 100 idle and no remainder.
  float cpuTotal = 100;
  float memoryUsed = 0;
  float memoryFree = 0;
  for (const std::unique_ptr<TextParser>& parser : performanceParsers_) {
    parser->GetLatestEvents(static_cast<int>(from), static_cast<int>(now));
    parser->ParseLog();
    // Newest first; of each kind the rows of its newest time stamp, which together make the log's share.
    const LogIndex::Rows rows = parser->GetIndex(kTimeField)->GetData(/*ascending=*/false);
    // Unset again for each log, since the newest time stamp of one module need not be that of
    // another.
    std::optional<QN::UniString> cpuTime;
    std::optional<QN::UniString> memoryTime;
    LogParser::Fields fields;
    parser->SetStartLine(0);
    while (parser->ParseLine(fields, &rows) == 0) {
      if (IsCancelled()) return Next::Leave;
      const QN::UniString kind = LogFieldOr(fields, kKindField);
      const QN::UniString time = LogFieldOr(fields, kTimeField);
      // While cpuTime is unset, value_or answers the row's own time, so the first cpu row always
      // passes and fixes the time stamp; after that only rows with the same one do.
      if (kind == kCpuKind && cpuTime.value_or(time) == time) {
        cpuTime = time;
        // Used shares add up over rows and logs, while the total is that of the row read last. Two
        // rows of 20 and 15 with a total of 90 give 35 used, 55 idle and a remainder of 10.
        cpuUsed += FloatField(fields, kValueField);
        cpuTotal = FloatField(fields, kSecondValueField);
      } else if (kind == kMemoryKind && memoryTime.value_or(time) == time) {
        memoryTime = time;
        memoryUsed += FloatField(fields, kValueField);
        memoryTotal = FloatField(fields, kSecondValueField);
        memoryFree = FloatField(fields, kThirdValueField);
      }
      // With the newest rows first, a time that differs from both stamps means both groups are
      // complete. As long as one kind has not appeared, the search goes on to the oldest row.
      if (cpuTime && memoryTime && time != *cpuTime && time != *memoryTime) break;
    }
  }
  // Logs of several modules may report more used than the last one's total: no slice is negative.
  const float cpuIdle = std::max(0.0F, cpuTotal - cpuUsed);
  return ReportUnlessFinished([&] {
    cpuChart_.SetData({cpuUsed, cpuIdle, 100 - cpuTotal}, kPieColors);
    memoryChart_.SetData({memoryUsed, memoryTotal, memoryFree}, kPieColors);
  });
}

PerformancePieChartUpdater::Next PerformancePieChartUpdater::AddProcessorAndMemory(SeriesSet& series, int64_t now) {
  // Each series takes the rows after its own last point, so that no group is added twice.
  const int64_t cpuFrom = SeriesNext(series[kCpu], now - kHistorySeconds, 1);
  const int64_t memoryFrom = SeriesNext(series[kMemory], now - kHistorySeconds, 1);
  const QN::UniString start(std::to_string(std::min(cpuFrom, memoryFrom)));
  for (const std::unique_ptr<TextParser>& parser : performanceParsers_) {
    // The cast is unchecked: the index over kTimeField must be the StringIndex that
    // AddLongestTransactions added.
    const auto& times = static_cast<const StringIndex&>(*parser->GetIndex(kTimeField));
    const uint32_t first = times.LowerBound(start);
    // Also catches an empty index, for which GetSize() - 1 below would wrap around.
    if (first >= times.GetSize()) continue;
    const LogIndex::Rows rows = times.GetData(first, times.GetSize() - 1, /*ascending=*/true);
    // Made anew for each log, so rows of two modules are never summed into one point here.
    PendingPoint cpu;
    PendingPoint memory;
    LogParser::Fields fields;
    parser->SetStartLine(0);
    while (parser->ParseLine(fields, &rows) == 0) {
      if (IsCancelled()) return Next::Leave;
      const QN::UniString time = LogFieldOr(fields, kTimeField);
      const int64_t seconds = FieldValue<int64_t>(fields, kTimeField);
      const float value = FloatField(fields, kValueField);
      const QN::UniString kind = LogFieldOr(fields, kKindField);
      // The rows begin at the earlier of the two starts. With cpuFrom 1201 and memoryFrom 1186 a
      // cpu row of 1190 belongs to an earlier pass and is skipped.
      if (kind == kCpuKind && seconds >= cpuFrom) {
        if (auto finished = cpu.Add(time, seconds, value)) series[kCpu].AppendAt(finished->time, finished->y);
      } else if (kind == kMemoryKind && seconds >= memoryFrom) {
        if (auto finished = memory.Add(time, seconds, value)) {
          // The sum is divided once the group is complete: 4096 becomes 4 in the MB of the series.
          series[kMemory].AppendAt(finished->time, finished->y / kKilobytesPerMegabyte);
        }
      }
    }
    // The newest group of each kind stays pending: more rows of its time stamp may come with the next pass.
  }
  return Next::Wait;
}

PerformancePieChartUpdater::Next PerformancePieChartUpdater::WaitForNextPass(int64_t passTime) const {
  // The clock is read once and each sleep then counts as a second, so a clock changed during the
  // wait does not stretch it. A pass that took 4 seconds is followed by 11 sleeps, one of 15 or
  // more by none.
  for (int64_t elapsed = TIGetTime() - passTime; elapsed < kPassSeconds && !fetchNow_ && !finish_ && !IsCancelled();
       ++elapsed) {
    try {
      QN::Thread::Sleep(kWaitStepMs, /*interruptible=*/true);
    } catch (const QN::InterruptedException&) {
      // A cancelled sleep counts as done; the loop sees the cancellation.
    }
  }
  // Leave stands for cancellation only; after Finish the loop condition in Run ends the loop.
  return IsCancelled() ? Next::Leave : Next::Wait;
}
