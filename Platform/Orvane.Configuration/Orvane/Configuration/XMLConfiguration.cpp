#include <Orvane/Configuration/XMLConfiguration.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNamedNodeMap.hpp>

#include <IO/Errors.hpp>
#include <IOUtil/LoadFileContent.hpp>
#include <QN/Exceptions.hpp>
#include <QNXML/ParsedDocument.hpp>

namespace Orvane::Configuration {
namespace {

using Entries = std::vector<std::pair<QN::UniString, QN::UniString>>;

QN::UniString NameOf(const xercesc::DOMNode* node) { return QN::UniString(std::u16string_view(node->getNodeName())); }

// Adds the keys of the element's attributes, by attribute name; a key already listed keeps its first value.
void CollectAttributes(const xercesc::DOMElement* element, const std::u16string& path, Entries& entries) {
  const xercesc::DOMNamedNodeMap* attributes = element->getAttributes();
  Entries own;
  for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
    const xercesc::DOMNode* attribute = attributes->item(i);
    own.emplace_back(QN::UniString(path + u'.') + NameOf(attribute),
                     QN::UniString(std::u16string_view(attribute->getNodeValue())));
  }
  std::sort(own.begin(), own.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& entry : own) {
    bool known = std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == entry.first; });
    if (!known) entries.push_back(std::move(entry));
  }
}

// Lists the keys of every element in document order. The walk keeps its own list of elements still to
// visit instead of recursing, so a file nested as deep as the parser takes cannot exhaust the stack.
Entries CollectKeys(const xercesc::DOMElement* root) {
  struct Pending {
    const xercesc::DOMElement* element;
    size_t parentPathLength;  // the length of the parent's path; 0 for the root
  };
  Entries entries;
  std::u16string path;
  std::vector<Pending> pending{{root, 0}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    path.resize(next.parentPathLength);  // every element visited since the parent lies below the parent
    if (next.element != root) path += u'.';
    path += NameOf(next.element).GetContent();
    CollectAttributes(next.element, path, entries);
    for (const xercesc::DOMElement* child = next.element->getLastElementChild(); child != nullptr;
         child = child->getPreviousElementSibling()) {
      pending.push_back({child, path.size()});  // the last child first, so the first is visited first
    }
  }
  return entries;
}

}  // namespace

void XMLConfiguration::Load(const IO::Location& location) {
  location_ = location;
  entries_.clear();
  std::string content;
  if (IOUtil::LoadFileContent(location, content, QNXML::ParsedDocument::MaxBytes) != IO::Error::NoError) {
    QN_THROW(QN::IOException, "Could not read the configuration file.");
  }
  QNXML::ParsedDocument document(content);
  const xercesc::DOMElement* root = document.GetRoot();
  if (root == nullptr) QN_THROW(QN::DataIntegrityException, "The configuration file is not well-formed XML.");
  entries_ = CollectKeys(root);
}

const QN::UniString* XMLConfiguration::Find(const QN::UniString& key) const {
  for (const auto& entry : entries_) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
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
  for (auto& entry : entries_) {
    if (entry.first == key) {
      entry.second = value;
      return;
    }
  }
  entries_.emplace_back(key, value);
}

void XMLConfiguration::GetKeys(QN::Array<QN::UniString>& keys) const {
  keys.Clear();
  for (const auto& entry : entries_) keys.Push(entry.first);
}

}  // namespace Orvane::Configuration
