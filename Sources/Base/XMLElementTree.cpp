#include "Base/XMLElementTree.hpp"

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
  for (size_t i = 0; i < element.children.size() && result == QN::XMLError::NoError; ++i) {
    result = Write(channel, element.children[i]);
  }
  return result == QN::XMLError::NoError ? channel->EndElement() : result;
}

}  // namespace OVC::Inner
