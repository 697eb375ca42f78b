/*
 * Walks a parsed DOM tree forward, with a stack that holds one resume point for each entered
 * element. The bottom level covers the document's own children, so the root is entered like any
 * other element. Value reads share one path that finds the element, gathers its text, converts it
 * and only then advances. For a damaged document the stack stays empty, so each public operation
 * checks the status before it touches the stack.
 */
#include <QN/XMLIChannel.hpp>

#include <limits>
#include <optional>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <QN/Values.hpp>
#include <QN/XMLError.hpp>
#include <QNXML/ParsedDocument.hpp>

namespace QN {
namespace {

bool HasName(xercesc::DOMNode* node, const UniString& name) {
  return node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE &&
         std::u16string_view(node->getNodeName()) == std::u16string_view(name.GetContent());
}

// Strips just the four characters XML counts as white space; a text of nothing else becomes empty.
UniString TrimmedXmlSpace(const UniString& text) {
  const std::u16string& content = text.GetContent();
  auto isSpace = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
  size_t first = 0;
  size_t last = content.size();
  while (first < last && isSpace(content[first])) ++first;
  while (last > first && isSpace(content[last - 1])) --last;
  return UniString(content.substr(first, last - first));
}

}  // namespace

XMLIChannel::XMLIChannel(std::string_view document) : document_(std::make_unique<QNXML::ParsedDocument>(document)) {
  if (document_->GetStatus() == XMLError::NoError) levels_.push_back({document_->GetDocument()->getFirstChild()});
}

XMLIChannel::~XMLIChannel() = default;

int32_t XMLIChannel::GetStatus() const { return document_->GetStatus(); }

// Looks only at siblings from the position on, so an element once passed over cannot be found
// again at this level. REQUIRES: a good status, since levels_ is empty otherwise.
xercesc::DOMNode* XMLIChannel::FindNext(const UniString& name) const {
  for (xercesc::DOMNode* node = levels_.back().next; node != nullptr; node = node->getNextSibling()) {
    if (HasName(node, name)) return node;
  }
  return nullptr;
}

int32_t XMLIChannel::EnterElement(const UniString& name) {
  if (GetStatus() != XMLError::NoError) return GetStatus();
  xercesc::DOMNode* element = FindNext(name);
  if (element == nullptr) return XMLError::ElementNotFound;
  // Must come before the push, after which back() is the new level. EndElement then resumes behind
  // this element, however little of it was read.
  levels_.back().next = element->getNextSibling();
  levels_.push_back({element->getFirstChild()});
  return XMLError::NoError;
}

int32_t XMLIChannel::EndElement() {
  if (GetStatus() != XMLError::NoError) return GetStatus();
  // The bottom level belongs to the document and is never popped, so back() stays valid.
  if (levels_.size() <= 1) return XMLError::WrongOrder;
  levels_.pop_back();
  return XMLError::NoError;
}

int32_t XMLIChannel::GetNextElementName(UniString& name) const {
  if (GetStatus() != XMLError::NoError) return GetStatus();
  for (xercesc::DOMNode* node = levels_.back().next; node != nullptr; node = node->getNextSibling()) {
    if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE) {
      name = UniString(std::u16string_view(node->getNodeName()));
      return XMLError::NoError;
    }
  }
  return XMLError::ElementNotFound;
}

// Joins the element's direct text and CDATA pieces: text a, a CDATA section b and text c read as
// abc. The position is left alone; ReadAs moves it after a successful conversion.
int32_t XMLIChannel::ReadValueText(const UniString& name, UniString& text, xercesc::DOMNode** element) const {
  if (GetStatus() != XMLError::NoError) return GetStatus();
  *element = FindNext(name);
  if (*element == nullptr) return XMLError::ElementNotFound;
  std::u16string content;
  for (xercesc::DOMNode* child = (*element)->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
    switch (child->getNodeType()) {
      case xercesc::DOMNode::TEXT_NODE:
      case xercesc::DOMNode::CDATA_SECTION_NODE:
        content += child->getNodeValue();
        break;
      case xercesc::DOMNode::ELEMENT_NODE:
        // An element with child elements is no value, but the caller can still enter it.
        return XMLError::ValueInvalid;
      default:
        break;  // comments and processing instructions are not part of the value
    }
  }
  text = UniString(std::move(content));
  return XMLError::NoError;
}

// Changes `value` and the position only when the conversion succeeds, so a caller can retry the
// same element as another type.
template <typename T, typename Parse>
int32_t XMLIChannel::ReadAs(const UniString& name, T& value, Parse parse) {
  xercesc::DOMNode* element = nullptr;
  UniString text;
  int32_t status = ReadValueText(name, text, &element);
  if (status != XMLError::NoError) return status;
  std::optional<T> parsed = parse(text);
  if (!parsed) return XMLError::ValueInvalid;
  value = *parsed;
  levels_.back().next = element->getNextSibling();
  return XMLError::NoError;
}

// Converts through int64_t, which holds the full range of each type used here, then checks the
// range: for uint16_t, 65535 passes while 65536 and -1 give ValueInvalid. A plus sign is refused
// before strtovalue is called.
template <typename Integer>
int32_t XMLIChannel::ReadInteger(const UniString& name, Integer& value) {
  return ReadAs(name, value, [](const UniString& text) -> std::optional<Integer> {
    UniString trimmed = TrimmedXmlSpace(text);
    int64_t number = 0;
    if (trimmed.IsEmpty() || trimmed.FindFirst(u'+') != UniString::npos || !strtovalue(trimmed, number) ||
        number < std::numeric_limits<Integer>::min() || number > std::numeric_limits<Integer>::max()) {
      return std::nullopt;
    }
    return static_cast<Integer>(number);
  });
}

int32_t XMLIChannel::ReadText(const UniString& name, UniString& value) {
  return ReadAs(name, value, [](const UniString& text) { return std::optional<UniString>(text); });
}

int32_t XMLIChannel::ReadBool(const UniString& name, bool& value) {
  return ReadAs(name, value, [](const UniString& text) -> std::optional<bool> {
    UniString trimmed = TrimmedXmlSpace(text);
    if (trimmed == UniString(u"true") || trimmed == UniString(u"1")) return true;
    if (trimmed == UniString(u"false") || trimmed == UniString(u"0")) return false;
    return std::nullopt;
  });
}

int32_t XMLIChannel::ReadUInt16(const UniString& name, uint16_t& value) { return ReadInteger(name, value); }
int32_t XMLIChannel::ReadInt16(const UniString& name, int16_t& value) { return ReadInteger(name, value); }
int32_t XMLIChannel::ReadUInt32(const UniString& name, uint32_t& value) { return ReadInteger(name, value); }
int32_t XMLIChannel::ReadInt32(const UniString& name, int32_t& value) { return ReadInteger(name, value); }

}  // namespace QN
