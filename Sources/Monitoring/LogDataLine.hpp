#pragma once

#include <cstdint>
#include <iterator>
#include <memory>

#include <QN/IBinaryChannel.hpp>
#include <QN/OBinaryChannel.hpp>
#include <QN/UniString.hpp>
#include <VX/Icon.hpp>

#include "Monitoring/SharedText.hpp"

// One row of a project event log: who did which action when, on which project, with how much data; the
// display texts derived from the raw values; an order by column for the list views; and the binary record
// in which the monitoring cache keeps rows.
//
// Every row has an id that is not data of the log: a new row takes the next value of a process-wide counter,
// a copy keeps the id of its original, and Read keeps the id of the row it reads into. Two rows have the same
// id only when one is a copy of the other. Rows read in bulk by a RecordReader take theirs afterwards, from
// GiveFreshIds, all at once and in the order in which they are listed.
//
// Derived texts follow the setters of time, size and operation and Read. The time in days ("3 hours ago")
// and the time string come from the time value; the size text is the size in whole KB in groups of three
// digits ("1 024 KB"; "1 KB" below 1024 bytes, empty for 0); the operation text is the action's text of
// string list 32180 (ActionNameTranslator) or, for an unknown action, the raw name. They are built when
// asked for, from the stored values, and never stored: reading a cache of a million rows builds none of
// them, and a row holds no state that a getter changes.
//
// Stored record (Write, Read), little-endian, nothing before or after: user, login name, duration,
// operation, project, project id (each a string), size (u32), time (i32), comment (string), version (i16).
// A string is a u32 byte count and that many bytes of text, without a terminator (CacheRecord.hpp: UTF-8, which
// keeps every text whole; earlier programs wrote Windows-1252). The derived texts and the id are not stored.
//
// Thread rules: one thread at a time (a value type). Rows are made on any thread; the counter hands out
// distinct ids across threads. Copies share their texts, which never change, so copies of a row may be used
// on different threads.
class LogDataLine {
 public:
  // The column by which Compare orders rows.
  enum LogField : int32_t {
    Time = 1,       // time value, then id
    User = 2,       // display name
    Duration = 3,   // duration text
    Size = 4,       // size value
    Operation = 5,  // operation text, by the locale's text comparison of its 8-bit form
    Project = 6,    // project name
    Comment = 7,    // no order: every pair compares false, so a stable sort keeps the rows as they are
    Version = 8,    // server module version
  };

  // Empty texts, zero values, a fresh id.
  LogDataLine();
  LogDataLine(const LogDataLine&) = default;
  LogDataLine& operator=(const LogDataLine&) = default;
  // A moved row keeps its id, like a copy.
  LogDataLine(LogDataLine&&) noexcept = default;
  LogDataLine& operator=(LogDataLine&&) noexcept = default;

  void SetUser(QN::UniString user) { user_ = Share(std::move(user)); }
  void SetLoginName(QN::UniString login) { loginName_ = Share(std::move(login)); }
  void SetProject(QN::UniString project) { project_ = Share(std::move(project)); }
  void SetProjectId(QN::UniString projectId) { projectId_ = Share(std::move(projectId)); }
  void SetComment(QN::UniString comment) { comment_ = Share(std::move(comment)); }
  void SetVersion(int16_t version) { version_ = version; }
  // Stores the text followed by "s"; "0s" for an empty text.
  void SetDuration(QN::UniString duration);
  // Keeps the text as the time text and reads it as a decimal time value (a text that is no number leaves
  // the value as it was).
  void SetTime(QN::UniString time);
  // Reads the text as a decimal byte count (the text itself is not kept; no number: the value stays).
  void SetSize(QN::UniString size);
  // Keeps the raw action name, which gives the operation text and the icon.
  void SetOperation(QN::UniString operation);

  QN::UniString GetUser() const { return TextOf(user_); }
  QN::UniString GetLoginName() const { return TextOf(loginName_); }
  // The text given to SetTime; after Read, the time value in decimal.
  QN::UniString GetTime() const;
  int32_t GetTimeVal() const { return time_; }
  QN::UniString GetTimeString() const;
  // The age of the row as seen now ("5 minutes ago"), computed afresh on every call.
  QN::UniString GetTimeInDays() const;
  QN::UniString GetDuration() const { return TextOf(duration_); }
  QN::UniString GetSize() const;
  uint32_t GetSizeVal() const { return size_; }
  QN::UniString GetOperation() const { return TextOf(operation_); }
  QN::UniString GetOperationText() const;
  QN::UniString GetProject() const { return TextOf(project_); }
  // By reference: the cache groups and counts a million rows by it. Valid while the row lives unchanged.
  const QN::UniString& GetProjectId() const { return TextOf(projectId_); }
  QN::UniString GetComment() const { return TextOf(comment_); }
  uint64_t GetId() const { return id_; }
  int16_t GetVersion() const { return version_; }
  bool HasIcon() const { return iconId_ != 0; }
  // The action's icon from the library's resources; empty for an action without one.
  VX::Icon GetIcon() const;

  // Whether `a` sorts before `b` in the column.
  static bool Compare(const LogDataLine& a, const LogDataLine& b, LogField field);
  // True when time value, login name, project id, raw operation or id differ.
  bool operator!=(const LogDataLine& other) const;

  // Writes the record. Throws what the channel throws.
  void Write(QN::OBinaryChannel& channel) const;
  // Reads a record into this row. A string whose bytes end before its count
  // throws QN::DataIntegrityException without a message, the row keeping the items read before; input that
  // ends inside a number throws QN::DataIntegrityException too. A forged count costs no allocation beyond
  // about twice the bytes really there.
  void Read(QN::IBinaryChannel& channel);

  // The texts last read for each field of the record, which the rows read next share when they repeat them.
  struct RecordTexts;

  // Reads many records, as Read does, for a reader of many files on several threads at once (the monitoring
  // cache). The rows it makes take no id from the counter: the threads would take turns at it for every row,
  // and the ids would follow the order in which the threads happened to read rather than the order of the
  // rows. Their id is 0 until GiveFreshIds gives them theirs, in the order in which they are then listed.
  //
  // REQUIRES: the rows it reads are given ids by GiveFreshIds before they are used, copied or compared.
  // Thread rules: one thread at a time. The rows it read may be moved to another thread.
  class RecordReader {
   public:
    RecordReader();
    ~RecordReader();
    RecordReader(const RecordReader&) = delete;
    RecordReader& operator=(const RecordReader&) = delete;

    // The next record as a row without an id. Throws as Read.
    LogDataLine Read(QN::IBinaryChannel& channel);

   private:
    std::unique_ptr<RecordTexts> texts_;
  };

  // Gives each row of [first, last) the next value of the counter, in their order: fresh ids, ascending along
  // the rows, taken from the counter at once.
  template <typename Iterator>
  static void GiveFreshIds(Iterator first, Iterator last) {
    uint64_t id = TakeIds(static_cast<uint64_t>(std::distance(first, last)));
    for (; first != last; ++first) first->id_ = id++;
  }

 private:
  struct WithoutId {};
  // Empty texts, zero values, id 0.
  explicit LogDataLine(WithoutId) : id_(0) {}
  // The first of `count` consecutive values of the counter, which it passes.
  static uint64_t TakeIds(uint64_t count);
  // The recent texts of the calling thread, which Read shares.
  static RecordTexts& ThreadTexts();
  void ReadRecord(QN::IBinaryChannel& channel, RecordTexts& recent);

  // A text of the row, shared by the rows that hold the same one (copies, and rows read one after another
  // from a cache, which repeat a few names): immutable, so the sharing never shows. Empty for an empty text.
  using Text = SharedText;
  static Text Share(QN::UniString text) { return SharedText(std::move(text)); }
  static const QN::UniString& TextOf(const Text& text) { return text.Get(); }

  void LookUpOperation();

  // The texts first and the numbers packed after them: a cache holds a million rows.
  Text user_;
  Text loginName_;
  // The text given to SetTime; unused while timeTextIsValue_ (after Read), when the text is the value's.
  Text timeText_;
  Text duration_;
  Text operation_;
  Text project_;
  Text projectId_;
  Text comment_;
  uint64_t id_;
  uint32_t size_ = 0;
  int32_t time_ = 0;
  // The operation's entries in ActionNameTranslator's table (0: none), looked up once per change.
  int16_t textIndex_ = 0;
  int16_t iconId_ = 0;
  int16_t version_ = 0;
  bool timeTextIsValue_ = false;
};
