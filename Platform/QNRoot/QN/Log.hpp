#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include <QN/Format.hpp>
#include <QN/Lock.hpp>
#include <QN/ThreadAnnotations.hpp>
#include <QN/UniString.hpp>

namespace QN {

class QNException;

enum class LogLevel { Information, Error, Debug };

// One kind of log line: its source ("OVClient", or empty), level and text, in which each "%" stands for
// the next argument. Built once and kept for the life of the process.
struct LogLine {
  const char* source;
  LogLevel level;
  const char* text;
};

// A line as it was written.
struct LoggedLine {
  LogLevel level;
  std::string source;
  std::string text;  // UTF-8, placeholders filled
};

// The process log. Lines are kept in a bounded in-memory record (the newest 4096) that tests read, and
// mirrored to standard error when the environment variable OVC_LOG_STDERR is set. Never pass a password as
// an argument.
//
// Thread rules: any thread.
class Logger {
 public:
  template <typename... Args>
  void Write(const LogLine& line, const Args&... args) {
    WriteArgs(line, {FormatArg(args)...});
  }
  void WriteArgs(const LogLine& line, std::initializer_list<FormatArg> args);

  std::vector<LoggedLine> GetRecorded() const QN_EXCLUDES(mutex_);
  void ClearRecorded() QN_EXCLUDES(mutex_);

 private:
  void Record(LoggedLine line) QN_EXCLUDES(mutex_);
  friend class DebugChannel;

  mutable QN::Lock mutex_;
  std::vector<LoggedLine> recorded_ QN_GUARDED_BY(mutex_);
};

// Never destroyed: threads that outlive static destruction may still write lines.
extern Logger& logger;

// The debug channel: developer-facing text and caught exceptions, recorded with the log's Debug level.
class DebugChannel {
 public:
  void Print(const UniString& text);
  // Name, message, file and line of the exception and of its causes.
  void Print(const QNException& exception);
};

extern DebugChannel dbChannel;

}  // namespace QN

// printf-style print to the debug channel; the format is checked at compile time.
template <typename... Args>
void DBPrintf(QN::FormatString<std::type_identity_t<Args>...> format, const Args&... args) {
  QN::dbChannel.Print(QN::UniString(QN::FormatToUtf16(format.text, {QN::FormatArg(args)...})));
}
