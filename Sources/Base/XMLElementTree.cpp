/*
 * Reads XML elements recursively into a tree of names, texts and children, and writes such trees
 * back through an output channel. ReadElements walks the siblings at one level and ReadElement
 * handles one of them, calling ReadElements again for its children; Write and WriteAll mirror this
 * pair. WriteWithOwn first merges two element lists with WithOwn and then writes the result.
 * Channel errors stop the work and are passed up unchanged.
 */
#include "Base/XMLElementTree.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include <QN/XMLError.hpp>

namespace OVC::Inner {

int32_t XMLElementTree::Read(QN::XMLIChannel* channel) {
  std::vector<Element> elements;
  const int32_t result = ReadElements(channel, 1, elements);
  // Reading goes into a local list, so elements gathered before an error never reach the tree.
  elements_ = result == QN::XMLError::NoError ? std::move(elements) : std::vector<Element>();
  return result;
}

int32_t XMLElementTree::ReadElements(QN::XMLIChannel* channel, size_t depth, std::vector<Element>& elements) {
  QN::UniString name;
  int32_t result = QN::XMLError::NoError;
  while ((result = channel->GetNextElementName(name)) == QN::XMLError::NoError) {
    // The reference stays valid during the nested read, which appends to element.children and not
    // to this list.
    Element& element = elements.emplace_back();
    element.name = name;
    result = ReadElement(channel, depth, element);
    if (result != QN::XMLError::NoError) return result;
  }
  // ElementNotFound is the normal end of a level, so it counts as success here; other errors are
  // passed on.
  return result == QN::XMLError::ElementNotFound ? QN::XMLError::NoError : result;
}

int32_t XMLElementTree::ReadElement(QN::XMLIChannel* channel, size_t depth, Element& element) {
  // Only an element that holds elements has no text to read.
  const int32_t text = channel->ReadText(element.name, element.text);
  if (text != QN::XMLError::ValueInvalid) return text;
  // Depth starts at 1, so elements on level 64 may hold text, but one that holds elements is
  // refused. This also bounds the recursion.
  if (depth >= kDeepestNesting) return QN::XMLError::DocumentDamaged;
  int32_t result = channel->EnterElement(element.name);
  if (result == QN::XMLError::NoError) result = ReadElements(channel, depth + 1, element.children);
  return result == QN::XMLError::NoError ? channel->EndElement() : result;
}

int32_t XMLElementTree::ReadWritten(const std::function<void(QN::XMLOChannel* channel)>& write) {
  std::string document;
  QN::XMLOChannel output(
      [&document](std::string_view text) {
        document = std::string(text);
        return 0;
      },
      QN::XMLOChannel::Options());
  write(&output);
  if (output.GetStatus() != QN::XMLError::NoError) return output.GetStatus();
  QN::XMLIChannel input(document);
  QN::UniString root;
  int32_t result = input.GetNextElementName(root);
  // The root is entered first so that Read collects the elements inside it and not the root
  // itself.
  if (result == QN::XMLError::NoError) result = input.EnterElement(root);
  return result == QN::XMLError::NoError ? Read(&input) : result;
}

int32_t XMLElementTree::Write(QN::XMLOChannel* channel, const Element& element) {
  if (element.children.empty()) return channel->WriteText(element.name, element.text);
  int32_t result = channel->StartElement(element.name);
  if (result == QN::XMLError::NoError) result = WriteAll(channel, element.children);
  return result == QN::XMLError::NoError ? channel->EndElement() : result;
}

int32_t XMLElementTree::WriteWithOwn(QN::XMLOChannel* channel, const XMLElementTree& own,
                                     std::span<const QN::UniString* const> ownNames) const {
  return WriteAll(channel, WithOwn(elements_, own.elements_, ownNames));
}

// Example: kept A, X, B with own A, C, B and the own names A, B, C gives own A, kept X, own C, own
// B. X keeps its place, and C comes along just before the run it precedes.
std::vector<XMLElementTree::Element> XMLElementTree::WithOwn(const std::vector<Element>& kept,
                                                             const std::vector<Element>& own,
                                                             std::span<const QN::UniString* const> ownNames) {
  std::vector<Element> elements;
  auto ownNext = own.cbegin();
  for (auto run = kept.cbegin(); run != kept.cend();) {
    const auto runEnd = RunEnd(run, kept.cend());
    const bool owned =
        std::any_of(ownNames.begin(), ownNames.end(), [&](const QN::UniString* name) { return *name == run->name; });
    if (!owned) {
      // The search starts at ownNext, so own runs are neither repeated nor reordered. Without a
      // match the kept run is dropped and ownNext stays where it is.
      elements.insert(elements.end(), run, runEnd);
    } else if (const auto match =
                   std::find_if(ownNext, own.cend(), [&](const Element& element) { return element.name == run->name; });
               match != own.cend()) {
      const auto matchEnd = RunEnd(match, own.cend());
      // Copying from ownNext rather than from match brings along the own runs that were passed
      // over.
      elements.insert(elements.end(), ownNext, matchEnd);
      ownNext = matchEnd;
    }
    run = runEnd;
  }
  elements.insert(elements.end(), ownNext, own.cend());
  return elements;
}

std::vector<XMLElementTree::Element>::const_iterator XMLElementTree::RunEnd(std::vector<Element>::const_iterator start,
                                                                            std::vector<Element>::const_iterator end) {
  auto next = start;
  while (next != end && next->name == start->name) ++next;
  return next;
}

int32_t XMLElementTree::WriteAll(QN::XMLOChannel* channel, const std::vector<Element>& elements) {
  int32_t result = QN::XMLError::NoError;
  for (auto element = elements.cbegin(); element != elements.cend() && result == QN::XMLError::NoError; ++element) {
    result = Write(channel, *element);
  }
  return result;
}

}  // namespace OVC::Inner
