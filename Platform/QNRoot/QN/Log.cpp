/*
 * Fills log templates with their arguments and keeps the finished lines, as UTF-8, in one list
 * that threads share under a mutex. Logger::Write and the debug channel both end in Record, which
 * alone adds to that list. An exception is first flattened, causes included, into a single line.
 */
#include <QN/Log.hpp>

#include <cstdio>
#include <cstdlib>

#include <QN/Exceptions.hpp>
#include <QN/Synchronized.hpp>

namespace QN {

namespace {

constexpr size_t kKeptLines = 4096;

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Information:
      return "info";
    case LogLevel::Error:
      return "error";
    case LogLevel::Debug:
      return "debug";
  }
  return "?";
}

// The argument's own kind picks the conversion, so a template needs only a bare "%" for a number,
// pointer or text.
std::u16string ArgText(const FormatArg& arg) {
  switch (arg.kind) {
    case FormatArgKind::Signed:
      return FormatToUtf16("%lld", {arg});
    case FormatArgKind::Unsigned:
      return FormatToUtf16("%llu", {arg});
    case FormatArgKind::Floating:
      return FormatToUtf16("%g", {arg});
    case FormatArgKind::Pointer:
      return FormatToUtf16("%p", {arg});
    case FormatArgKind::NarrowText:
      return FormatToUtf16("%s", {arg});
    case FormatArgKind::UniText:
    case FormatArgKind::WideText:
      return FormatToUtf16("%ls", {arg});
  }
  return u"";
}

}  // namespace

Logger& logger = *new Logger;
DebugChannel dbChannel;

void Logger::WriteArgs(const LogLine& line, std::initializer_list<FormatArg> args) {
  std::u16string text;
  auto next = args.begin();
  // After each literal run p rests on the "%", and the loop's ++p steps over it; the break at the
  // terminator keeps that step inside the string. "waited % ms" with 5 gives "waited 5 ms". A "%"
  // with no argument left vanishes, and surplus arguments are ignored.
  for (const char* p = line.text; p != nullptr && *p != '\0'; ++p) {
    const char* literalEnd = p;
    while (*literalEnd != '\0' && *literalEnd != '%') ++literalEnd;
    text += UniString(std::string_view(p, static_cast<size_t>(literalEnd - p))).GetContent();
    p = literalEnd;
    if (*p == '\0') break;
    if (next != args.end()) text += ArgText(*next++);
  }
  Record({line.level, line.source != nullptr ? line.source : "", UniString(text).ToUtf8()});
}

void Logger::Record(LoggedLine line) {
  if (std::getenv("OVC_LOG_STDERR") != nullptr) {
    std::fprintf(stderr, "[%s] %s%s%s\n", LevelName(line.level), line.source.c_str(), line.source.empty() ? "" : ": ",
                 line.text.c_str());
  }
  QN::Synchronized lock(mutex_);
  if (recorded_.size() >= kKeptLines) recorded_.erase(recorded_.begin(), recorded_.begin() + kKeptLines / 2);
  recorded_.push_back(std::move(line));
}

std::vector<LoggedLine> Logger::GetRecorded() const {
  QN::Synchronized lock(mutex_);
  return recorded_;
}

void Logger::ClearRecorded() {
  QN::Synchronized lock(mutex_);
  recorded_.clear();
}

void DebugChannel::Print(const UniString& text) { logger.Record({LogLevel::Debug, "", text.ToUtf8()}); }

void DebugChannel::Print(const QNException& exception) {
  UniString text = UniString::Printf("%s: %T (%s:%d)", exception.GetName(), exception.GetMessage(), exception.GetFile(),
                                     exception.GetLine());
  for (const QNException* cause = &exception; cause->HasCause();) {
    cause = &cause->GetCause();
    text += UniString::Printf("; caused by %s: %T", cause->GetName(), cause->GetMessage());
  }
  Print(text);
}

}  // namespace QN
