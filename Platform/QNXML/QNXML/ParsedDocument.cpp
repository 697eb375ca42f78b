/*
 * Turns bytes into a DOM tree that the object owns, or into no tree at all. The parser lives only
 * during construction. A null document_ is the single record of failure, whether from size, a
 * reported error or a Xerces exception.
 */
#include <QNXML/ParsedDocument.hpp>

#include <memory>

#include <xercesc/dom/DOMError.hpp>
#include <xercesc/dom/DOMErrorHandler.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSParser.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <QNXML/XercesPlatform.hpp>

namespace QNXML {
namespace {

// Remembers that the parser met an error; returning false stops the parse at the first one.
class RecordingErrorHandler : public xercesc::DOMErrorHandler {
 public:
  // Warnings let the parse go on; errors and fatal errors end it.
  bool handleError(const xercesc::DOMError& error) override {
    if (error.getSeverity() != xercesc::DOMError::DOM_SEVERITY_WARNING) failed_ = true;
    return !failed_;
  }
  bool Failed() const { return failed_; }

 private:
  bool failed_ = false;
};

struct ParserDeleter {
  void operator()(xercesc::DOMLSParser* parser) const { parser->release(); }
};

xercesc::DOMDocument* Parse(std::string_view bytes) {
  static const XMLCh kLS[] = {u'L', u'S', 0};
  xercesc::DOMImplementation* implementation = xercesc::DOMImplementationRegistry::getDOMImplementation(kLS);
  std::unique_ptr<xercesc::DOMLSParser, ParserDeleter> parser(
      implementation->createLSParser(xercesc::DOMImplementationLS::MODE_SYNCHRONOUS, nullptr));
  RecordingErrorHandler errors;
  xercesc::DOMConfiguration* config = parser->getDomConfig();
  config->setParameter(xercesc::XMLUni::fgDOMErrorHandler, &errors);
  config->setParameter(xercesc::XMLUni::fgDOMDisallowDoctype, true);
  // With namespaces off, a prefix needs no declaration and is simply part of the name.
  config->setParameter(xercesc::XMLUni::fgDOMNamespaces, false);
  config->setParameter(xercesc::XMLUni::fgDOMValidate, false);
  config->setParameter(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
  config->setParameter(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
  // Leaves the document to the caller; otherwise it would go with the parser, which is released
  // when this function returns.
  config->setParameter(xercesc::XMLUni::fgXercesUserAdoptsDOMDocument, true);

  xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), u"document");
  // False keeps the wrapper from deleting `source`, which is on the stack.
  xercesc::Wrapper4InputSource input(&source, false);
  xercesc::DOMDocument* document = parser->parse(&input);
  // The parser can return a partial tree after an error, so a tree counts only with no error
  // recorded and a root present.
  if (document != nullptr && (errors.Failed() || document->getDocumentElement() == nullptr)) {
    document->release();
    return nullptr;
  }
  return document;
}

}  // namespace

ParsedDocument::ParsedDocument(std::string_view bytes) {
  if (bytes.size() > MaxBytes) return;
  InitializeXerces();
  // document_ is assigned only when Parse returns, so a caught exception leaves it null, which
  // reads as DocumentDamaged.
  try {
    document_ = Parse(bytes);
  } catch (const xercesc::XMLException&) {
  } catch (const xercesc::DOMException&) {
  } catch (const xercesc::OutOfMemoryException&) {
  }
}

// Releasing the document frees its nodes too, so pointers obtained through GetDocument or GetRoot
// end here.
ParsedDocument::~ParsedDocument() {
  if (document_ != nullptr) document_->release();
}

xercesc::DOMElement* ParsedDocument::GetRoot() const {
  return document_ != nullptr ? document_->getDocumentElement() : nullptr;
}

}  // namespace QNXML
