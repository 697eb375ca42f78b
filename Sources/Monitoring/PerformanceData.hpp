#pragma once

#include <cstdint>

#include <QN/Array.hpp>
#include <QN/IBinaryChannel.hpp>
#include <QN/OBinaryChannel.hpp>
#include <QN/UniString.hpp>

#include "Monitoring/ChartDataLine.hpp"
#include "Monitoring/EventLogObserver.hpp"
#include "Monitoring/ProjectCache.hpp"
#include "Monitoring/UserCache.hpp"

// The monitoring state of one server kept from one run to the next: the project cache (the server's
// projects in the order they were added, each with the module that lists it and its members) and the
// performance series (one ChartDataLine per chart type; nothing prevents two of one type, and every lookup
// by type takes the first). A value type: getters return copies, setters take them.
//
// Stored form (Write, Read; the content of the cache's "performance.che"), little-endian: version (i32, 4),
// project count (u32), the projects (ProjectCache records), line count (u32), the lines (ChartDataLine
// records).
//
// Thread rules: one thread at a time (a value type). UpdateProjectCache and UpdateProjectMembers contact the
// server on the calling thread and stop early, without error, when that thread is interrupted.
class PerformanceData {
 public:
  using Projects = QN::Array<ProjectCache>;
  using ChartLines = QN::PagedArray<ChartDataLine, 8>;

  static constexpr int32_t kVersion = 4;

  bool HasProject(const QN::UniString& id) const;
  // The first cached project with this id; a default project when there is none.
  ProjectCache GetProject(const QN::UniString& id) const;
  // The first cached project with the same id takes every field of `project`; no such project: nothing.
  void UpdateProject(ProjectCache project);
  Projects GetProjectCache() const { return projects_; }
  void SetProjectCache(Projects projects) { projects_ = std::move(projects); }

  ChartLines GetChartLines() const { return lines_; }
  void SetChartLines(ChartLines lines) { lines_ = std::move(lines); }
  bool HasChartLine(EventLogObserver::ChartType type) const;
  // Copies the first line of that type into `line` and answers true; false, `line` untouched, when none.
  bool GetChartLine(EventLogObserver::ChartType type, ChartDataLine& line) const;
  // Appends, whatever lines of the type there are.
  void AddChartLine(ChartDataLine line);
  // Replaces the first line of the same type; appends when there is none.
  void SetChartLine(ChartDataLine line);

  // Throws what the channel throws.
  void Write(QN::OBinaryChannel& channel) const;
  // Empties the project cache, then reads the stored form, appending the projects and appending the lines
  // to those already there. A version other than 4 throws QN::GeneralException "Invalid cache version." (the
  // project cache stays empty, the lines untouched); input that ends inside a record throws
  // QN::DataIntegrityException, keeping what was read before. Counts from the file reserve nothing up front.
  void Read(QN::IBinaryChannel& channel);

  // Refreshes the project cache from the server's modules at `host` and `port`: every project a module
  // lists takes that module's ports and version and its record's flag byte (the last module that lists a
  // project wins); new projects are appended without members; projects no module lists are removed. True
  // when at least one project was added. An interruption of the calling thread returns false at once: the
  // projects handled so far stay handled and none is removed. Exceptions of the protocol client pass.
  bool UpdateProjectCache(const QN::UniString& host, int16_t port, const QN::UniString& user,
                          const QN::UniString& password);
  // Reloads the project's members from the current server (UserUtils) with their display names from the
  // user repository. An interruption returns with `project` unchanged. An empty repository reference throws
  // QN::NullReferenceException; other failures of the server pass.
  void UpdateProjectMembers(ProjectCache& project);

 private:
  size_t FindProject(const QN::UniString& id) const;
  size_t FindChartLine(EventLogObserver::ChartType type) const;

  Projects projects_;
  ChartLines lines_;
};
