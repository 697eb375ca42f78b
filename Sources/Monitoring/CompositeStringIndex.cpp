/*
 * Joins field values into one index text and finds entries by prefix, the first and last searches
 * sharing one match test.
 */
#include "Monitoring/CompositeStringIndex.hpp"

#include <string_view>

namespace {

auto StartsLongerThan(const QN::UniString& prefix) {
  // The view owns no text, so the prefix must outlive the predicate.
  return [text = std::u16string_view(prefix.GetContent())](std::u16string_view entry) {
    return entry.size() > text.size() && entry.starts_with(text);
  };
}

}  // namespace

CompositeStringIndex::CompositeStringIndex(QN::Array<uint32_t> fieldNumbers)
    : StringIndex(0, Composite), fieldNumbers_(std::move(fieldNumbers)) {}

uint32_t CompositeStringIndex::FindFirstPart(QN::UniString prefix) const {
  return FindFirstMatching(prefix, StartsLongerThan(prefix));
}

uint32_t CompositeStringIndex::FindLastPart(QN::UniString prefix) const {
  return FindLastMatching(prefix, StartsLongerThan(prefix));
}

// The slash after each field keeps the values ab, c (ab/c/) apart from a, bc (a/bc/).
void CompositeStringIndex::AppendComposite(const QN::Array<QN::UniString>& values, std::u16string& value) const {
  for (const QN::UniString& field : values) {
    value += field.GetContent();
    value += u'/';
  }
}
