/*
 * Fetches log text from the server, keeps it with the places of its lines, and feeds the fields of
 * those lines to the base class's indexes. ParseLog works on what the last good GetLatestEvents
 * left, so the fetch comes first. A fetch touches neither indexes, filter nor cursors; until
 * ParseLog runs again, the indexes still describe the earlier text. ParseLog and SetFilter both
 * rewind the cursors that ParseLine reads from, so a caller's reading place does not survive them.
 */
#include "Monitoring/TextParser.hpp"

#include <algorithm>
#include <exception>

#include <IO/Location.hpp>
#include <OVCB/GetLogEventsService.hpp>
#include <OVCB/Locations.hpp>
#include <OVCB/OrvaneClient.hpp>
#include <OVCB/PasswordCoding.hpp>
#include <QN/String.hpp>
#include <QN/Thread.hpp>

#include "Messaging/UserUtils.hpp"
#include "Monitoring/LogText.hpp"

namespace {

constexpr int16_t kFirstGenerationModule = 13;

// A project id goes into the location text as its one name: these characters would make it name another
// user, host, port or path.
bool IsPlainProjectId(const QN::UniString& projectId) {
  for (char16_t c : projectId.GetContent()) {
    if (c == u'/' || c == u'\\' || c == u'@' || c == u'?' || c == u'#' || c == u':') return false;
  }
  return true;
}

}  // namespace

TextParser::TextParser(QN::UniString projectId, const QN::UniString& host, const QN::UniString& user,
                       const QN::UniString& password, uint16_t port, LogType type, bool findModule13Port)
    : projectId_(std::move(projectId)), user_(user), password_(password), host_(host), port_(port), type_(type) {
  if (type_ == ProjectLog) OpenConnection(findModule13Port);
}

TextParser::~TextParser() {
  // The connection was made from the manager's raw pointer, so it goes before the manager does.
  lines_.clear();
  connection_.reset();
  manager_.reset();
}

// Ends with both manager_ and connection_ set or both null, which is why FetchProjectLog tests
// only the manager.
void TextParser::OpenConnection(bool findModule13Port) {
  if (!IsPlainProjectId(projectId_)) return;
  try {
    if (findModule13Port) {
      OVCB::OrvaneClient client(host_, port_, user_, password_, /*option=*/true);
      for (const UserUtils::ModuleInfo& module : UserUtils::Instance().GetServerModulePorts(client)) {
        // The loop runs on, so the last module of that version decides; with none, port_ keeps the
        // constructor's value.
        if (module.version == kFirstGenerationModule) port_ = module.modelPort;
      }
    }
    // The location text is 8-bit text, as the client base reads it.
    IO::Location location(QN::String(QN::UniString("lan://") + host_ + "/" + projectId_).ToUniString());
    // The conversion to 8-bit text may alter characters of the id, so the name read back is
    // compared with it before anything is opened.
    if (!location.IsLegal() || OVCB::GetProjectName(location) != projectId_) return;
    location.SetUserName(user_);
    location.SetPassword(OVCB::CodePassword(password_));
    location.SetPort(port_);
    manager_ = std::make_unique<OVCB::TemporaryProjectConnectionManager>(location, /*secondary=*/false,
                                                                         findModule13Port, projectId_);
    connection_ = std::make_unique<OVCB::TemporaryReadProjectConnection>(manager_.get());
    if (connection_->IsOpen()) return;
  } catch (const std::exception&) {
    // A parser that cannot connect has no connection; its fetches say so.
  }
  connection_.reset();
  manager_.reset();
}

int TextParser::GetLatestEvents(int from, int to) {
  QN::UniString data;
  QN::UniString separator;
  if (type_ == ProjectLog) {
    const int result = FetchProjectLog(from, to, data, separator);
    if (result != 0) return result;
  } else {
    FetchPerformanceLog(from, to, data, separator);
  }
  // No separator would split nothing; the answer is unusable.
  if (separator.IsEmpty()) return kFailed;
  // The text is kept once; lines are places in it.
  std::vector<LogLine> lines;
  // Lines are held as start and length, not as pointers, so they still fit the text after it moves
  // into text_.
  FindLogLines(data.GetContent(), lines);
  text_ = std::move(data);
  lines_ = std::move(lines);
  separator_ = std::move(separator);
  return 0;
}

int TextParser::FetchProjectLog(int from, int to, QN::UniString& data, QN::UniString& separator) {
  if (manager_ == nullptr) return kFailed;
  try {
    OVCB::GetLogEventsService service(manager_->GetSessionId(), QN::UniString(), separator_, from, to);
    const int32_t result = connection_->Invoke(service);
    if (result != 0) return result;
    data = service.GetData();
    separator = service.GetSeparator();
    return 0;
  } catch (const std::exception&) {
    return kFailed;
  }
}

void TextParser::FetchPerformanceLog(int from, int to, QN::UniString& data, QN::UniString& separator) const {
  // A local copy, because this method is const and port_ must stay as configured for the next
  // fetch.
  uint16_t port = port_;
  const QN::UniString host = OVCB::OrvaneClient::GetValidatedHost(host_, port, /*flag1=*/false, /*flag2=*/false);
  OVCB::OrvaneClient client(host, port, user_, password_, /*option=*/true);
  client.GetPerformanceLog(from, to, data, separator);
}

void TextParser::ParseLog() {
  const QN::Array<QN::Ref<LogIndex>>& indexes = GetIndexes();
  QN::Array<QN::Array<uint32_t>> indexedFields;
  for (const QN::Ref<LogIndex>& index : indexes) {
    index->Clear();
    // Collected once, in index order, so that AddToIndexes can pair indexedFields[i] with
    // indexes[i] for each line.
    indexedFields.Push(index->GetIndexedFields());
  }
  parsedLineCount_ = 0;
  SetStartLine(0);
  const QN::Thread& self = QN::Thread::GetCurrent();
  Fields fields;
  while (ParseLine(fields, nullptr) == 0) {
    if (self.IsInterrupted()) break;
    ++parsedLineCount_;
    AddToIndexes(readCursor_ - 1, fields, indexedFields);
  }
  // Sorting once gives the searches the answers of ordered inserts at a fraction of their cost.
  for (const QN::Ref<LogIndex>& index : indexes) index->SortAdded();
  SetStartLine(0);
}

// Adds one line's entry to each index whose fields it has. With wanted fields 1 and 4, a line of
// four fields (0 to 3) is skipped, since 4 >= 4. Entries go in unsorted, so the searches need the
// SortAdded that ends ParseLog.
void TextParser::AddToIndexes(uint32_t line, const Fields& fields,
                              const QN::Array<QN::Array<uint32_t>>& indexedFields) {
  const QN::Array<QN::Ref<LogIndex>>& indexes = GetIndexes();
  for (size_t i = 0; i < indexes.GetSize(); ++i) {
    const QN::Array<uint32_t>& wanted = indexedFields[i];
    // A line that lacks a field the index needs adds no entry to it.
    if (std::any_of(wanted.begin(), wanted.end(), [&](uint32_t field) { return field >= fields.GetSize(); })) continue;
    if (indexes[i]->GetType() == LogIndex::Plain) {
      indexes[i]->AddUnsorted(line, fields[wanted[0]]);
      continue;
    }
    QN::Array<QN::UniString> values;
    for (uint32_t field : wanted) values.Push(fields[field]);
    indexes[i]->AddCompositeUnsorted(line, values);
  }
}

int TextParser::ParseLine(Fields& fields, const Rows* rows) {
  if (rows != nullptr) {
    if (rowCursor_ >= rows->GetSize()) return kFailed;
    const uint32_t line = (*rows)[rowCursor_++];
    if (line >= lines_.size()) return kFailed;
    readCursor_ = line;
  }
  if (readCursor_ >= lines_.size()) return kFailed;
  SplitLogFieldsOf(LineAt(readCursor_++), separator_.GetContent(), fields);
  return 0;
}

// Sets both cursors because the caller's later choice of rows decides the meaning: a line number
// without rows, a place in the list with them.
void TextParser::SetStartLine(const uint32_t& line) {
  readCursor_ = line;
  rowCursor_ = line;
}

void TextParser::SetFilter(QN::UniString text) {
  SetStartLine(0);
  const std::u16string_view part = text.GetContent();
  Rows matching;
  if (!filteredRows_.IsEmpty()) {
    for (uint32_t line : filteredRows_) {
      // The rows may stem from a longer text fetched earlier, so numbers past the present last
      // line are dropped before LineAt uses them.
      if (line < lines_.size() && LineAt(line).find(part) != std::u16string_view::npos) matching.Push(line);
    }
  } else {
    const std::u16string_view text = text_.GetContent();
    for (uint32_t line : LogLinesContaining(text, lines_, part, LogSearchRangesFor(text.size()))) matching.Push(line);
  }
  filteredRows_ = std::move(matching);
  for (const QN::Ref<LogIndex>& index : GetIndexes()) index->SetFilteredRows(filteredRows_);
}

// The view points into text_ and is good only until the next successful fetch replaces it.
std::u16string_view TextParser::LineAt(uint32_t line) const {
  return std::u16string_view(text_.GetContent()).substr(lines_[line].start, lines_[line].length);
}

void TextParser::ResetFilter() {
  filteredRows_.Clear();
  for (const QN::Ref<LogIndex>& index : GetIndexes()) index->ResetFilter();
}
