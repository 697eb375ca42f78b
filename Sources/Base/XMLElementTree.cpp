#include "Base/XMLElementTree.hpp"

#include <algorithm>
#include <utility>

#include <QN/XMLError.hpp>

namespace OVC::Inner {

int32_t XMLElementTree::Read(QN::XMLIChannel* channel) {
  std::vector<Element> elements;
  const int32_t result = ReadElements(channel, 1, elements);
  elements_ = result == QN::XMLError::NoError ? std::move(elements) : std::vector<Element>();
  return result;
}

int32_t XMLElementTree::ReadElements(QN::XMLIChannel* channel, size_t depth, std::vector<Element>& elements) {
  QN::UniString name;
  int32_t result = QN::XMLError::NoError;
  while ((result = channel->GetNextElementName(name)) == QN::XMLError::NoError) {
    Element& element = elements.emplace_back();
    element.name = name;
    result = ReadElement(channel, depth, element);
    if (result != QN::XMLError::NoError) return result;
  }
  return result == QN::XMLError::ElementNotFound ? QN::XMLError::NoError : result;
}

int32_t XMLElementTree::ReadElement(QN::XMLIChannel* channel, size_t depth, Element& element) {
  // Only an element that holds elements has no text to read.
  const int32_t text = channel->ReadText(element.name, element.text);
  if (text != QN::XMLError::ValueInvalid) return text;
  if (depth >= kDeepestNesting) return QN::XMLError::DocumentDamaged;
  int32_t result = channel->EnterElement(element.name);
  if (result == QN::XMLError::NoError) result = ReadElements(channel, depth + 1, element.children);
  return result == QN::XMLError::NoError ? channel->EndElement() : result;
}

int32_t XMLElementTree::Write(QN::XMLOChannel* channel, const Element& element) {
  if (element.children.empty()) return channel->WriteText(element.name, element.text);
  int32_t result = channel->StartElement(element.name);
  if (result == QN::XMLError::NoError) result = WriteAll(channel, element.children.cbegin(), element.children.cend());
  return result == QN::XMLError::NoError ? channel->EndElement() : result;
}

int32_t XMLElementTree::WriteWithOwn(QN::XMLOChannel* channel, const XMLElementTree& own,
                                     std::span<const QN::UniString* const> ownNames) const {
  auto ownNext = own.elements_.cbegin();
  const auto ownEnd = own.elements_.cend();
  int32_t result = QN::XMLError::NoError;
  for (auto kept = elements_.cbegin(); kept != elements_.cend() && result == QN::XMLError::NoError;) {
    const auto keptEnd = RunEnd(kept, elements_.cend());
    const bool owned =
        std::any_of(ownNames.begin(), ownNames.end(), [&](const QN::UniString* name) { return *name == kept->name; });
    if (!owned) {
      result = WriteAll(channel, kept, keptEnd);
    } else if (const auto match = std::find_if(ownNext, ownEnd, [&](const Element& e) { return e.name == kept->name; });
               match != ownEnd) {
      const auto matchEnd = RunEnd(match, ownEnd);
      result = WriteAll(channel, ownNext, matchEnd);
      ownNext = matchEnd;
    }
    kept = keptEnd;
  }
  return result == QN::XMLError::NoError ? WriteAll(channel, ownNext, ownEnd) : result;
}

std::vector<XMLElementTree::Element>::const_iterator XMLElementTree::RunEnd(std::vector<Element>::const_iterator start,
                                                                            std::vector<Element>::const_iterator end) {
  auto next = start;
  while (next != end && next->name == start->name) ++next;
  return next;
}

int32_t XMLElementTree::WriteAll(QN::XMLOChannel* channel, std::vector<Element>::const_iterator start,
                                 std::vector<Element>::const_iterator end) {
  int32_t result = QN::XMLError::NoError;
  for (auto element = start; element != end && result == QN::XMLError::NoError; ++element) {
    result = Write(channel, *element);
  }
  return result;
}

}  // namespace OVC::Inner
