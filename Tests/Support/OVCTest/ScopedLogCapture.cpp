/*
 * Answers questions about the log from the global logger's own record: the constructor clears that
 * record, and each query fetches it anew through Lines, so a later call also sees lines logged in
 * between.
 */
#include <OVCTest/ScopedLogCapture.hpp>

#include <algorithm>
#include <string>

namespace OVCTest {

namespace {

// The search is case-sensitive and covers the line's text but not its source.
bool LineContains(const QN::LoggedLine& line, std::string_view text) {
  return line.text.find(text) != std::string::npos;
}

// The lines, one a row, as "source: text"; or that there are none.
std::string Describe(const std::vector<QN::LoggedLine>& lines) {
  if (lines.empty()) return " (none)";
  std::string text;
  for (const QN::LoggedLine& line : lines) text += "\n  " + line.source + (line.source.empty() ? "" : ": ") + line.text;
  return text;
}

}  // namespace

ScopedLogCapture::ScopedLogCapture() { QN::logger.ClearRecorded(); }

std::vector<QN::LoggedLine> ScopedLogCapture::Lines() const { return QN::logger.GetRecorded(); }

::testing::AssertionResult ScopedLogCapture::Contains(std::string_view text) const {
  const std::vector<QN::LoggedLine> lines = Lines();
  auto holdsText = [text](const QN::LoggedLine& line) { return LineContains(line, text); };
  if (std::any_of(lines.begin(), lines.end(), holdsText)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "no logged line contains \"" << text
                                       << "\"; lines logged:" << Describe(lines);
}

::testing::AssertionResult ScopedLogCapture::NoneContains(std::string_view secret) const {
  std::vector<QN::LoggedLine> offending = Lines();
  // Erasing the lines without the secret leaves the offenders, so the failure message shows those
  // alone, while Contains prints the whole record.
  std::erase_if(offending, [secret](const QN::LoggedLine& line) { return !LineContains(line, secret); });
  if (offending.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "logged lines contain \"" << secret << "\":" << Describe(offending);
}

}  // namespace OVCTest
