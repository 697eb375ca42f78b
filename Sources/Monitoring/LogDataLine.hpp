#pragma once

#include <cstdint>

#include <QN/IBinaryChannel.hpp>
#include <QN/OBinaryChannel.hpp>
#include <QN/UniString.hpp>
#include <VX/Icon.hpp>

// One row of a project event log: who did which action when, on which project, with how much data; the
// display texts derived from the raw values; an order by column for the list views; and the binary record
// in which the monitoring cache keeps rows.
//
// Every row has an id that is not data of the log: a new row takes the next value of a process-wide counter,
// a copy keeps the id of its original, and Read keeps the id of the row it reads into. Two rows have the same
// id only when one is a copy of the other.
//
// Derived texts: the setters of time, size and operation refresh them, and so does Read. The time in days
// ("3 hours ago") and the time string come from the time value; the size text is the size in whole KB in
// groups of three digits ("1 024 KB"; "1 KB" below 1024 bytes, empty for 0); the operation text is the
// action's text of string list 32180 (ActionNameTranslator) or, for an unknown action, the raw name.
//
// Stored record (Write, Read), little-endian, nothing before or after: user, login name, duration,
// operation, project, project id (each a string), size (u32), time (i32), comment (string), version (i16).
// A string is a u32 byte count and that many bytes of 8-bit text (Windows-1252, QN::String), without a
// terminator. The derived texts and the id are not stored.
//
// Thread rules: one thread at a time (a value type). Rows are made on any thread; the counter hands out
// distinct ids across threads.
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
  LogDataLine(LogDataLine&&) = default;
  LogDataLine& operator=(LogDataLine&&) = default;

  void SetUser(QN::UniString user) { user_ = std::move(user); }
  void SetLoginName(QN::UniString login) { loginName_ = std::move(login); }
  void SetProject(QN::UniString project) { project_ = std::move(project); }
  void SetProjectId(QN::UniString projectId) { projectId_ = std::move(projectId); }
  void SetComment(QN::UniString comment) { comment_ = std::move(comment); }
  void SetVersion(int16_t version) { version_ = version; }
  // Stores the text followed by "s"; "0s" for an empty text.
  void SetDuration(QN::UniString duration);
  // Keeps the text as the time text and reads it as a decimal time value (a text that is no number leaves
  // the value as it was); refreshes the time texts.
  void SetTime(QN::UniString time);
  // Reads the text as a decimal byte count (the text itself is not kept; no number: the value stays);
  // refreshes the size text.
  void SetSize(QN::UniString size);
  // Keeps the raw action name; refreshes the operation text and the icon.
  void SetOperation(QN::UniString operation);

  QN::UniString GetUser() const { return user_; }
  QN::UniString GetLoginName() const { return loginName_; }
  QN::UniString GetTime() const { return timeText_; }
  int32_t GetTimeVal() const { return time_; }
  QN::UniString GetTimeString() const { return timeString_; }
  // The age of the row as seen now ("5 minutes ago"), computed afresh on every call.
  QN::UniString GetTimeInDays();
  QN::UniString GetDuration() const { return duration_; }
  QN::UniString GetSize() const { return sizeText_; }
  uint32_t GetSizeVal() const { return size_; }
  QN::UniString GetOperation() const { return operation_; }
  QN::UniString GetOperationText() const { return operationText_; }
  QN::UniString GetProject() const { return project_; }
  QN::UniString GetProjectId() const { return projectId_; }
  QN::UniString GetComment() const { return comment_; }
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
  // Reads a record into this row and refreshes the derived texts. A string whose bytes end before its count
  // throws QN::DataIntegrityException without a message, the row keeping the items read before; input that
  // ends inside a number throws QN::DataIntegrityException too. A forged count costs no allocation beyond
  // about twice the bytes really there.
  void Read(QN::IBinaryChannel& channel);

 private:
  void RefreshTimeTexts();
  void RefreshSizeText();
  void RefreshOperationTexts();

  QN::UniString user_;
  QN::UniString loginName_;
  QN::UniString timeText_;
  QN::UniString duration_;
  QN::UniString sizeText_;
  QN::UniString operation_;
  QN::UniString project_;
  QN::UniString timeInDays_;
  int16_t iconId_ = 0;
  uint32_t size_ = 0;
  int32_t time_ = 0;
  QN::UniString operationText_;
  QN::UniString timeString_;
  QN::UniString projectId_;
  QN::UniString comment_;
  uint64_t id_;
  int16_t version_ = 0;
};
