#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <OVCB/TemporaryProjectConnectionManager.hpp>
#include <OVCB/TemporaryReadProjectConnection.hpp>
#include <QN/Array.hpp>
#include <QN/UniString.hpp>

#include "Monitoring/LogParser.hpp"
#include "Monitoring/LogText.hpp"

// A project's event log or the server's performance log, fetched from the server for a time range and kept
// as lines.
//
// Log text: lines end with a line feed; a run of line feeds ends one line, a line feed at the very start
// gives one empty first line, and the text after the last line feed is a line when it is not empty. The
// fields of a line are the pieces between its separators ("#!" unless the server names another with the
// data). Event log fields: 0 time, 1 login name, 2 action name, 3 size in bytes, 4 comment (servers of
// module 14 and later), 5 project size. Performance log fields: 0 time, 1 kind ("cpu", "memory",
// "transactionlength"), then the values.
//
// A project-log parser opens a temporary read-only connection to "lan://" + host + "/" + project id when
// made and keeps it; a project id holding any of / \ @ ? # : (which would change the address), or one that
// does not come through as the location's one name, gets no connection, and neither does a project the
// server does not know or the user may not use: such a parser's fetches answer kFailed. A performance-log
// parser makes a protocol client per fetch.
//
// The text filter narrows: SetFilter keeps the lines that contain the text among those the filter let
// through before. When there are none (no filter yet, or the last filter matched nothing) it searches all
// lines again. The filter outlives fetches.
//
// Thread rules: one thread at a time. ParseLog stops early, leaving the indexes partly filled (and sorted),
// when the calling thread is interrupted.
class TextParser : public LogParser {
 public:
  enum LogType : int32_t { ProjectLog = 1, PerformanceLog = 2 };

  // For a project log, opens the connection (failures leave the parser without one; nothing throws).
  // `findModule13Port` (projects on first-generation modules): the port becomes the model port of the
  // server's module of version 13.
  TextParser(QN::UniString projectId, const QN::UniString& host, const QN::UniString& user,
             const QN::UniString& password, uint16_t port, LogType type, bool findModule13Port);
  ~TextParser() override;

  // Fetches the lines whose times lie between `from` and `to` and replaces the lines and the separator.
  // 0; kFailed for a project-log parser without a connection, for a fetch that threw, and for an answer
  // without a separator; the server's own code when it refused. A failed fetch keeps the lines and the
  // separator. A performance-log fetch passes the protocol client's exceptions on.
  int GetLatestEvents(int from, int to);

  void ParseLog() override;
  int ParseLine(Fields& fields, const Rows* rows) override;
  void SetStartLine(const uint32_t& line) override;
  uint32_t GetLineCount() const override { return parsedLineCount_; }
  void SetFilter(QN::UniString text) override;
  void ResetFilter() override;

  const QN::UniString& GetSeparator() const { return separator_; }

 private:
  void OpenConnection(bool findModule13Port);
  int FetchProjectLog(int from, int to, QN::UniString& data, QN::UniString& separator);
  void FetchPerformanceLog(int from, int to, QN::UniString& data, QN::UniString& separator) const;
  void AddToIndexes(uint32_t line, const Fields& fields, const QN::Array<QN::Array<uint32_t>>& indexedFields);
  // REQUIRES: line < lines_.size().
  std::u16string_view LineAt(uint32_t line) const;

  std::unique_ptr<OVCB::TemporaryProjectConnectionManager> manager_;
  std::unique_ptr<OVCB::TemporaryReadProjectConnection> connection_;
  // The text of the last good fetch, and its lines as places in it.
  QN::UniString text_;
  std::vector<LogLine> lines_;
  uint32_t parsedLineCount_ = 0;
  uint32_t readCursor_ = 0;
  uint32_t rowCursor_ = 0;
  // The lines the filters let through; empty when no filter is on or the last one matched nothing.
  Rows filteredRows_;
  QN::UniString projectId_;
  QN::UniString separator_ = "#!";
  QN::UniString user_;
  QN::UniString password_;
  QN::UniString host_;
  uint16_t port_;
  LogType type_;
};
