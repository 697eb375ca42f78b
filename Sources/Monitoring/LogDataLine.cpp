#include "Monitoring/LogDataLine.hpp"

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QN/Clock.hpp>
#include <QN/Exceptions.hpp>
#include <QN/IChannelX.hpp>
#include <QN/OChannelX.hpp>
#include <QN/String.hpp>
#include <QN/Values.hpp>
#include <RS/ResourceManager.hpp>

#include "Base/UIUtilities.hpp"
#include "Messaging/UserUtils.hpp"
#include "Monitoring/ActionNameTranslator.hpp"
#include "Monitoring/CacheRecord.hpp"

namespace {

std::atomic<uint64_t> nextId{0};

// The texts last read for a field of the record on this thread, with their stored bytes: the rows of a cache
// repeat a few names (its projects, their members, the actions), often interleaved.
struct RecentTexts {
  static constexpr size_t kKept = 8;
  struct Text {
    std::string bytes;
    SharedText text;
    // For the operation: the action's entries, looked up once while the text is kept.
    std::optional<ActionNameTranslator::Ids> ids;
  };
  std::array<Text, kKept> texts;
  // The one replaced next.
  size_t next = 0;
  // The one found or added last: rows in a row mostly repeat it, so it is tried first.
  size_t last = 0;
};

// Whether the bytes are the same, compared in place: the names of a cache are short, and a call of the C
// library's comparison for each of them costs more than the comparison.
bool SameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// The next string of the record as a shared text: a recent one of the field when the stored bytes are the
// same, else a new one. Null for an empty string.
SharedText ReadText(QN::IChannelX& in, RecentTexts& recent, std::string& spare) {
  const std::string_view bytes = CacheRecord::ReadBytes(in, spare);
  if (bytes.empty()) return {};
  if (!recent.texts[recent.last].text.IsEmpty() && SameBytes(recent.texts[recent.last].bytes, bytes)) {
    return recent.texts[recent.last].text;
  }
  for (size_t i = 0; i < RecentTexts::kKept; ++i) {
    const RecentTexts::Text& kept = recent.texts[i];
    if (!kept.text.IsEmpty() && SameBytes(kept.bytes, bytes)) {
      recent.last = i;
      return kept.text;
    }
  }
  recent.last = recent.next;
  RecentTexts::Text& replaced = recent.texts[recent.next];
  recent.next = (recent.next + 1) % RecentTexts::kKept;
  replaced.text = SharedText(CacheRecord::TextOf(bytes));
  replaced.bytes = bytes;
  replaced.ids.reset();
  return replaced.text;
}

// k written in groups of three digits counted from the right, separated by blanks: 1024 is "1 024".
QN::UniString GroupThousands(uint32_t k) {
  std::vector<uint32_t> groups;
  do {
    groups.push_back(k % 1000);
    k /= 1000;
  } while (k > 0);
  QN::UniString text = QN::UniString::Printf("%u", groups.back());
  for (size_t i = groups.size() - 1; i-- > 0;) text += QN::UniString::Printf(" %03u", groups[i]);
  return text;
}

}  // namespace

struct LogDataLine::RecordTexts {
  RecentTexts user, loginName, duration, operation, project, projectId, comment;
  // The bytes of a string that does not lie whole in the channel's memory (their memory reused from row to row).
  std::string spare;
};

LogDataLine::LogDataLine() : id_(TakeIds(1)) {}

uint64_t LogDataLine::TakeIds(uint64_t count) { return nextId.fetch_add(count, std::memory_order_relaxed); }

LogDataLine::RecordReader::RecordReader() : texts_(std::make_unique<RecordTexts>()) {}

LogDataLine::RecordReader::~RecordReader() = default;

LogDataLine LogDataLine::RecordReader::Read(QN::IBinaryChannel& channel) {
  LogDataLine row{WithoutId{}};
  row.ReadRecord(channel, *texts_);
  return row;
}

void LogDataLine::SetDuration(QN::UniString duration) {
  duration_ = Share(duration.IsEmpty() ? QN::UniString("0s") : duration + "s");
}

void LogDataLine::SetTime(QN::UniString time) {
  QN::strtovalue(time, time_);
  timeText_ = Share(std::move(time));
  timeTextIsValue_ = false;
}

void LogDataLine::SetSize(QN::UniString size) { QN::strtovalue(size, size_); }

void LogDataLine::SetOperation(QN::UniString operation) {
  operation_ = Share(std::move(operation));
  LookUpOperation();
}

QN::UniString LogDataLine::GetTime() const {
  return timeTextIsValue_ ? QN::UniString::Printf("%d", time_) : TextOf(timeText_);
}

QN::UniString LogDataLine::GetTimeString() const { return TIGetTimeString(time_, 0, TITimeWithSeconds); }

QN::UniString LogDataLine::GetTimeInDays() const {
  char buffer[UserUtils::kLastActivityBufferSize];
  UserUtils::Instance().GetLastActivityStr(time_, buffer);
  return QN::UniString::FromUtf8(buffer);
}

QN::UniString LogDataLine::GetSize() const {
  if (size_ == 0) return {};
  return GroupThousands(size_ < 1024 ? 1 : size_ / 1024) + " KB";
}

QN::UniString LogDataLine::GetOperationText() const {
  if (textIndex_ == 0) return TextOf(operation_);
  // Read with the module named, not by making it active, so that rows can be shown from any thread.
  QN::String text;
  if (!RSGetIndString(text, ActionNameTranslator::kTextList, textIndex_, OVC::GetLibResModule()))
    return TextOf(operation_);
  return text.ToUniString();
}

VX::Icon LogDataLine::GetIcon() const { return HasIcon() ? VX::Icon(iconId_, OVC::GetLibResModule()) : VX::Icon(); }

bool LogDataLine::Compare(const LogDataLine& a, const LogDataLine& b, LogField field) {
  switch (field) {
    case Time:
      return a.time_ != b.time_ ? a.time_ < b.time_ : a.id_ < b.id_;
    case User:
      return TextOf(a.user_) < TextOf(b.user_);
    case Duration:
      return TextOf(a.duration_) < TextOf(b.duration_);
    case Size:
      return a.size_ < b.size_;
    case Operation:
      // The texts compare as the code page shows them.
      return QN::CHCompareTexts(QN::String(a.GetOperationText()).ToUniString(),
                                QN::String(b.GetOperationText()).ToUniString()) < 0;
    case Project:
      return TextOf(a.project_) < TextOf(b.project_);
    case Version:
      return a.version_ < b.version_;
    case Comment:
      break;
  }
  return false;
}

bool LogDataLine::operator!=(const LogDataLine& other) const {
  return time_ != other.time_ || TextOf(loginName_) != TextOf(other.loginName_) ||
         TextOf(projectId_) != TextOf(other.projectId_) || TextOf(operation_) != TextOf(other.operation_) ||
         id_ != other.id_;
}

void LogDataLine::Write(QN::OBinaryChannel& channel) const {
  QN::OChannelX out(channel);
  CacheRecord::WriteString(out, TextOf(user_));
  CacheRecord::WriteString(out, TextOf(loginName_));
  CacheRecord::WriteString(out, TextOf(duration_));
  CacheRecord::WriteString(out, TextOf(operation_));
  CacheRecord::WriteString(out, TextOf(project_));
  CacheRecord::WriteString(out, TextOf(projectId_));
  out.Write(size_);
  out.Write(time_);
  CacheRecord::WriteString(out, TextOf(comment_));
  out.Write(version_);
}

void LogDataLine::Read(QN::IBinaryChannel& channel) { ReadRecord(channel, ThreadTexts()); }

LogDataLine::RecordTexts& LogDataLine::ThreadTexts() {
  thread_local RecordTexts texts;
  return texts;
}

void LogDataLine::ReadRecord(QN::IBinaryChannel& channel, RecordTexts& recent) {
  QN::IChannelX in(channel);
  user_ = ReadText(in, recent.user, recent.spare);
  loginName_ = ReadText(in, recent.loginName, recent.spare);
  duration_ = ReadText(in, recent.duration, recent.spare);
  operation_ = ReadText(in, recent.operation, recent.spare);
  if (operation_.IsEmpty()) {
    LookUpOperation();
  } else {
    // The rows repeat a few actions: each kept one is looked up once.
    RecentTexts::Text& kept = recent.operation.texts[recent.operation.last];
    if (!kept.ids) kept.ids = ActionNameTranslator::IdsOf(kept.text.Get());
    textIndex_ = kept.ids->text;
    iconId_ = kept.ids->icon;
  }
  project_ = ReadText(in, recent.project, recent.spare);
  projectId_ = ReadText(in, recent.projectId, recent.spare);
  size_ = in.ReadUInt();
  time_ = in.ReadInt();
  timeTextIsValue_ = true;
  comment_ = ReadText(in, recent.comment, recent.spare);
  version_ = in.ReadShort();
}

void LogDataLine::LookUpOperation() {
  const ActionNameTranslator::Ids ids = ActionNameTranslator::IdsOf(TextOf(operation_));
  textIndex_ = ids.text;
  iconId_ = ids.icon;
}
