#include "Monitoring/CompositeStringIndex.hpp"

namespace {

auto StartsLongerThan(const QN::UniString& prefix) {
  return [&prefix](const QN::UniString& entry) {
    return entry.GetLength() > prefix.GetLength() && entry.BeginsWith(prefix);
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

QN::Ref<IndexItem> CompositeStringIndex::ConvertComposite(uint32_t position,
                                                          const QN::Array<QN::UniString>& values) const {
  QN::UniString joined;
  for (const QN::UniString& value : values) {
    joined += value;
    joined += u'/';
  }
  return QN::Ref<IndexItem>(new StringIndexItem(position, std::move(joined)));
}
