#pragma once

#include <QN/Array.hpp>
#include <QN/UniString.hpp>

// The text form of the server's logs, as the parsers read it.

// Replaces `lines` with the lines of `data`: each ends with a line feed, a run of line feeds ends one line,
// a line feed at the very start gives one empty first line, and the text after the last line feed is a
// line when it is not empty.
void SplitLogLines(const QN::UniString& data, QN::Array<QN::UniString>& lines);

// Replaces `fields` with the pieces of `line` between successive separators, left to right: two adjacent
// separators give an empty field, and a separator at the end an empty last field.
// REQUIRES: `separator` is not empty.
void SplitLogFields(const QN::UniString& line, const QN::UniString& separator, QN::Array<QN::UniString>& fields);
