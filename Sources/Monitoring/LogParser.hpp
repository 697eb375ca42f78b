#pragma once

#include <cstdint>

#include <QN/Array.hpp>
#include <QN/Ref.hpp>
#include <QN/UniString.hpp>

#include "Monitoring/LogIndex.hpp"

// A log kept as lines, split into fields on request, with the sorted indexes over its fields that the parser
// owns and fills on each full parse, and a text filter that narrows the lines. TextParser reads logs from the
// server.
//
// Thread rules: one thread at a time.
class LogParser {
 public:
  using Fields = QN::Array<QN::UniString>;
  using Rows = LogIndex::Rows;
  // What ParseLine and the fetches answer at the end of the lines, or for a failed fetch.
  static constexpr int32_t kFailed = -7003;

  LogParser() = default;
  LogParser(const LogParser&) = delete;
  LogParser& operator=(const LogParser&) = delete;
  virtual ~LogParser();

  // Rebuilds every index from all lines.
  virtual void ParseLog() = 0;
  // Splits the next line into `fields`: the line at the read cursor, or with `rows` the line the next entry
  // of `rows` names. 0, or kFailed at the end (or for a row past the lines).
  virtual int ParseLine(Fields& fields, const Rows* rows) = 0;
  // The next plain read starts at line `line`, and the next read with rows at entry `line` of the rows.
  virtual void SetStartLine(const uint32_t& line) = 0;
  // The number of lines the last full parse walked.
  virtual uint32_t GetLineCount() const = 0;
  // Takes ownership of `index` and appends it; with `makeDefault` it becomes the default index.
  virtual void AddIndex(LogIndex* index, bool makeDefault);
  // Narrows the lines to those containing `text` (the base does nothing).
  virtual void SetFilter(QN::UniString text);
  // Lets every line through again (the base does nothing).
  virtual void ResetFilter();
  virtual void DropIndices() { indexes_.Clear(); }

  // The index with that number, or null.
  LogIndex* GetIndex(uint8_t number) const;
  int16_t GetDefaultIndexNumber() const { return defaultIndex_; }

 protected:
  const QN::Array<QN::Ref<LogIndex>>& GetIndexes() const { return indexes_; }

 private:
  QN::Array<QN::Ref<LogIndex>> indexes_;
  int16_t defaultIndex_ = 0;
};
