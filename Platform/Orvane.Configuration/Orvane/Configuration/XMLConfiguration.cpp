#include <Orvane/Configuration/XMLConfiguration.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>

#include <IO/Errors.hpp>
#include <IOUtil/LoadFileContent.hpp>
#include <QN/Exceptions.hpp>
#include <QNXML/ParsedDocument.hpp>

namespace Orvane::Configuration {
namespace {

QN::UniString NameOf(const xercesc::DOMNode* node) { return QN::UniString(std::u16string_view(node->getNodeName())); }

// Hands `add` the keys of the element's attributes, by attribute name.
template <typename Add>
void CollectAttributes(const xercesc::DOMElement* element, const std::u16string& path, Add& add) {
  const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
  std::vector<std::pair<QN::UniString, QN::UniString>> own;
  for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
    const xercesc::DOMNode* attribute = attributes->item(i);
    own.emplace_back(QN::UniString(path + u'.') + NameOf(attribute),
                     QN::UniString(std::u16string_view(attribute->getNodeValue())));
  }
  std::sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [key, value] : own) add(std::move(key), std::move(value));
}

// Hands `add` the keys of every element in document order. The walk keeps its own list of elements still to
// visit instead of recursing, so a file nested as deep as the parser takes cannot exhaust the stack.
template <typename Add>
void CollectKeys(const xercesc::DOMElement* root, Add add) {
  struct Pending {
    const xercesc::DOMElement* element;
    size_t parentPathLength;  // the length of the parent's path; 0 for the root
  };
  std::u16string path;
  std::vector<Pending> pending{{root, 0}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    path.resize(next.parentPathLength);  // every element visited since the parent lies below the parent
    if (next.element != root) path += u'.';
    path += NameOf(next.element).GetContent();
    CollectAttributes(next.element, path, add);
    for (const xercesc::DOMElement* child = next.element->getLastElementChild(); child != nullptr;
         child = child->getPreviousElementSibling()) {
      pending.push_back({child, path.size()});  // the last child first, so the first is visited first
    }
  }
}

}  // namespace

void XMLConfiguration::Load(const IO::Location& location) {
  location_ = location;
  entries_.clear();
  positions_.clear();
  std::string content;
  if (IOUtil::LoadFileContent(location, content, QNXML::ParsedDocument::MaxBytes) != IO::Error::NoError) {
    QN_THROW(QN::IOException, "Could not read the configuration file.");
  }
  QNXML::ParsedDocument document(content);
  const xercesc::DOMElement* root = document.GetRoot();
  if (root == nullptr) QN_THROW(QN::DataIntegrityException, "The configuration file is not well-formed XML.");
  CollectKeys(root, [this](QN::UniString key, QN::UniString value) { AddUnlisted(std::move(key), std::move(value)); });
}

void XMLConfiguration::AddUnlisted(QN::UniString key, QN::UniString value) {
  if (positions_.try_emplace(key, entries_.size()).second) entries_.emplace_back(std::move(key), std::move(value));
}

const QN::UniString* XMLConfiguration::Find(const QN::UniString& key) const {
  const auto position = positions_.find(key);
  return position == positions_.end() ? nullptr : &entries_[position->second].second;
}

bool XMLConfiguration::HasKey(const QN::UniString& key) const { return Find(key) != nullptr; }

QN::UniString XMLConfiguration::GetValue(const QN::UniString& key) const {
  const QN::UniString* value = Find(key);
  if (value == nullptr) QN_THROW(QN::IllegalReferenceException, "The key is not present in the configuration.");
  return *value;
}

IO::Location XMLConfiguration::GetLocationValue(const QN::UniString& key) const {
  return IO::LocationFromPath(GetValue(key));
}

void XMLConfiguration::SetValue(const QN::UniString& key, const QN::UniString& value) {
  const auto position = positions_.find(key);
  if (position == positions_.end()) {
    AddUnlisted(key, value);
  } else {
    entries_[position->second].second = value;
  }
}

void XMLConfiguration::GetKeys(QN::Array<QN::UniString>& keys) const {
  keys.Clear();
  for (const auto& entry : entries_) keys.Push(entry.first);
}

}  // namespace Orvane::Configuration
