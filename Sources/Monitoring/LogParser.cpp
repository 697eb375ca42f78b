/*
 * Numbers the owned indexes in insertion order and supplies do-nothing filter defaults.
 */
#include "Monitoring/LogParser.hpp"

LogParser::~LogParser() = default;

void LogParser::AddIndex(LogIndex* index, bool makeDefault) {
  indexes_.Push(QN::Ref<LogIndex>(index));
  // Taken after the push, so the third index gets number 2.
  if (makeDefault) defaultIndex_ = static_cast<int16_t>(indexes_.GetSize() - 1);
}

void LogParser::SetFilter(QN::UniString) {}

void LogParser::ResetFilter() {}

LogIndex* LogParser::GetIndex(uint8_t number) const {
  return number < indexes_.GetSize() ? indexes_[number].Get() : nullptr;
}
