#pragma once

#include <cstdint>
#include <string_view>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

#include <QN/XMLError.hpp>

namespace QNXML {

// One XML document parsed from bytes with Xerces-C's DOM parser, set up for input that nobody vouches for:
// no document type declarations (so no entity expansion and nothing fetched from outside), no namespaces,
// no validation. A document that is not well-formed, or that the parser cannot take, is a status, never an
// exception.
//
// Thread rules: one object is used by one thread at a time.
class ParsedDocument {
 public:
  // The largest input parsed; a larger one is reported as damaged.
  static constexpr size_t MaxBytes = 64 * 1024 * 1024;

  explicit ParsedDocument(std::string_view bytes);
  ~ParsedDocument();
  ParsedDocument(const ParsedDocument&) = delete;
  ParsedDocument& operator=(const ParsedDocument&) = delete;

  // 0, or QN::XMLError::DocumentDamaged.
  int32_t GetStatus() const { return document_ != nullptr ? QN::XMLError::NoError : QN::XMLError::DocumentDamaged; }
  // The document (null when damaged).
  xercesc::DOMDocument* GetDocument() const { return document_; }
  // The root element (null when damaged).
  xercesc::DOMElement* GetRoot() const;

 private:
  xercesc::DOMDocument* document_ = nullptr;
};

}  // namespace QNXML
