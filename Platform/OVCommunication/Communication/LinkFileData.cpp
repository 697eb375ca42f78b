/*
 * Turns a link file into the object's fields and back through a Xerces DOM document. Reading
 * clears the object, loads and parses the whole file, and lets LinkFileReaderHandler fill the
 * fields from the root element. That walk ends in Refresh, so the own version has to be set
 * beforehand. Writing goes the other way: DocumentBuilder makes the elements, Serialize turns them
 * into bytes in memory, and only complete bytes replace the file. Exceptions caught on either path
 * become kDocumentError.
 */
#include <Communication/LinkFileData.hpp>

#include <memory>
#include <string>

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMException.hpp>
#include <xercesc/dom/DOMImplementation.hpp>
#include <xercesc/dom/DOMImplementationRegistry.hpp>
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/dom/DOMText.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <IO/AtomicFileWriter.hpp>
#include <IO/Errors.hpp>
#include <IOUtil/LoadFileContent.hpp>
#include <QN/Exceptions.hpp>
#include <QN/MemoryOBinaryChannel.hpp>
#include <QN/XMLError.hpp>
#include <QNXML/OChannelXMLFormatTarget.hpp>
#include <QNXML/ParsedDocument.hpp>
#include <QNXML/XercesPlatform.hpp>
#include <QNXML/XmlText.hpp>

#include <Communication/LinkFileReaderHandler.hpp>

namespace Communication {
namespace {

// Releases what a Xerces-C implementation made (documents, serialisers, outputs).
struct Releaser {
  // Xerces objects made by a create function are given back with release(), not delete, so
  // unique_ptr needs this deleter.
  template <typename T>
  void operator()(T* made) const {
    made->release();
  }
};
template <typename T>
using Made = std::unique_ptr<T, Releaser>;

// Builds the version 2 document of a link file; null when a text cannot be held by XML.
class DocumentBuilder {
 public:
  explicit DocumentBuilder(xercesc::DOMImplementation& implementation)
      : document_(implementation.createDocument(nullptr, u"ServerShortcutData", nullptr)) {
    // Link files name no document type, so nothing outside the file bears on it.
    document_->setXmlStandalone(true);
    document_->getDocumentElement()->setAttribute(u"Version", u"2");
  }

  xercesc::DOMDocument& GetDocument() const { return *document_; }
  xercesc::DOMElement& GetRoot() const { return *document_->getDocumentElement(); }

  // The document owns the new element, so the returned reference holds as long as the builder
  // does. appendChild returns the node it was given, which makes the cast valid.
  xercesc::DOMElement& AddElement(xercesc::DOMElement& parent, const char16_t* name) {
    return *static_cast<xercesc::DOMElement*>(parent.appendChild(document_->createElement(name)));
  }
  // The text is checked before the element is made. A text with a character XML forbids throws,
  // and WriteLinkFile then returns kDocumentError without touching the file.
  void AddTextElement(xercesc::DOMElement& parent, const char16_t* name, const QN::UniString& text) {
    if (!QNXML::IsXmlText(text.GetContent())) QN_THROW(QN::IllegalArgumentException, "Text XML cannot hold");
    AddElement(parent, name).appendChild(document_->createTextNode(text.ToUStr()));
  }

 private:
  Made<xercesc::DOMDocument> document_;
};

QN::UniString PortText(uint16_t port) { return QN::UniString::Printf("%u", unsigned{port}); }

// An entry for 1400 with model port 5678 and other port 5679 becomes a ServerModul with
// InfoVersion "1400" and two ServerPort children, the model port first.
void WritePortInfo(DocumentBuilder& builder, const LinkFileData::PortInfo& info) {
  xercesc::DOMElement& module = builder.AddElement(builder.GetRoot(), u"ServerModul");
  module.setAttribute(u"InfoVersion", QN::UniString::Printf("%u", info.infoVersion).ToUStr());
  builder.AddTextElement(module, u"ServerPort", PortText(info.modelPort));
  // The last element child is the ServerPort that the line above has just appended.
  module.getLastElementChild()->setAttribute(u"PortType", u"modelPort");
  for (uint16_t port : info.otherPorts) {
    builder.AddTextElement(module, u"ServerPort", PortText(port));
    module.getLastElementChild()->setAttribute(u"PortType", u"otherPort");
  }
}

void WriteNetworkInfo(DocumentBuilder& builder, const NetworkInfo& info) {
  xercesc::DOMElement& network = builder.AddElement(builder.GetRoot(), u"ServerNetworkInfo");
  network.setAttribute(u"IPAddress", info.GetAddress().GetHostAddress().ToUStr());
  network.setAttribute(u"SubnetMask", info.GetSubnetMask().GetSubnetMask().ToUStr());
  for (const IO::Socket::InternetAddress& gateway : info.GetGateways()) {
    builder.AddTextElement(network, u"ServerGateway", gateway.GetHostAddress());
  }
}

// The pretty-printed bytes of the document (UTF-8); empty when the serialiser fails.
std::string Serialize(xercesc::DOMImplementation& implementation, xercesc::DOMDocument& document) {
  Made<xercesc::DOMLSSerializer> serializer(
      static_cast<xercesc::DOMImplementationLS&>(implementation).createLSSerializer());
  serializer->getDomConfig()->setParameter(xercesc::XMLUni::fgDOMWRTFormatPrettyPrint, true);
  Made<xercesc::DOMLSOutput> output(static_cast<xercesc::DOMImplementationLS&>(implementation).createLSOutput());
  QN::MemoryOBinaryChannel channel;
  QNXML::OChannelXMLFormatTarget target(channel);
  // The target passes the serialiser's output on to the memory channel, so both have to outlive
  // the write call.
  output->setByteStream(&target);
  output->setEncoding(u"UTF-8");
  // WriteLinkFile takes an empty result as failure; a written document has at least its root
  // element.
  if (!serializer->write(&document, output.get())) return {};
  return std::string(reinterpret_cast<const char*>(channel.GetBuffer()), channel.GetSize());
}

}  // namespace

// Works on a copy, so the object's own list stays without the model port. Other ports 5679 and
// 5680 with model port 5678 give 5679, 5680, 5678.
LinkFileData::Ports LinkFileData::GetServerPorts() const {
  Ports ports = serverOtherPorts_;
  ports.Push(serverModelPort_);
  return ports;
}

void LinkFileData::AddServerPortInfo(const PortInfo& info) {
  // The first entry wins: when a file has two ServerModul elements for 1400, the second is
  // dropped.
  if (!portTable_.ContainsKey(info.infoVersion)) portTable_.Add(info.infoVersion, info);
}

// ownVersion_ is left out on purpose: ReadLinkFile clears first, and Refresh needs the caller's
// version at the end of the same read.
void LinkFileData::Clear() {
  externalAddress_ = QN::UniString();
  externalPort_ = 0;
  serverModelPort_ = 0;
  serverOtherPorts_.Clear();
  networkInfos_.Clear();
  portTable_.Clear();
  shortcutDataVersion_ = 0;
}

void LinkFileData::Refresh() {
  PortInfo info;
  // Get fills info only when the table has the own version. On an early return the ports stay as
  // they were, which after Clear means 0 and an empty list.
  if (shortcutDataVersion_ != 2 || ownVersion_ == 0 || !portTable_.Get(ownVersion_, &info)) return;
  serverModelPort_ = info.modelPort;
  serverOtherPorts_ = info.otherPorts;
}

int32_t LinkFileData::ReadLinkFile(const IO::Location& location) {
  Clear();
  std::string content;
  int32_t status = IOUtil::LoadFileContent(location, content, QNXML::ParsedDocument::MaxBytes);
  // Larger than any document the parser takes: damaged, not unreadable.
  if (status == IO::Error::Unsupported) return kDocumentError;
  if (status != IO::Error::NoError) return status;
  QNXML::ParsedDocument document(content);
  if (document.GetStatus() != QN::XMLError::NoError) return kDocumentError;
  try {
    // The handler reports a layout fault by throwing. What it stored up to then stays in this
    // object, as nothing is rolled back here.
    LinkFileReaderHandler(*this).Read(*document.GetRoot());
  } catch (const QN::QNException&) {
    return kDocumentError;
  }
  return 0;
}

int32_t LinkFileData::WriteLinkFile(const IO::Location& location) const {
  std::string bytes;
  try {
    // Xerces has to be initialised before the registry or any other part of it is used.
    QNXML::InitializeXerces();
    // Asking for the "LS" (load and save) feature is what makes the casts to DOMImplementationLS
    // in Serialize valid.
    static const XMLCh kLS[] = {u'L', u'S', 0};
    xercesc::DOMImplementation* implementation = xercesc::DOMImplementationRegistry::getDOMImplementation(kLS);
    if (implementation == nullptr) return kDocumentError;
    DocumentBuilder builder(*implementation);
    if (HasExternalAddress()) {
      builder.AddTextElement(builder.GetRoot(), u"ExternalAddress", externalAddress_);
      builder.AddTextElement(builder.GetRoot(), u"ExternalPort", PortText(externalPort_));
    }
    for (const NetworkInfo& info : networkInfos_) WriteNetworkInfo(builder, info);
    for (const auto& entry : portTable_) WritePortInfo(builder, entry.second);
    // The document is complete in memory before the file is touched, so a failure up to here
    // leaves the previous file in place.
    bytes = Serialize(*implementation, builder.GetDocument());
  } catch (const xercesc::DOMException&) {
    return kDocumentError;
  } catch (const xercesc::XMLException&) {
    return kDocumentError;
  } catch (const xercesc::OutOfMemoryException&) {
    // Needs its own handler because Xerces does not derive OutOfMemoryException from XMLException.
    return kDocumentError;
  } catch (const QN::QNException&) {
    return kDocumentError;
  }
  // Without this check a failed serialisation would replace the file with an empty one.
  if (bytes.empty()) return kDocumentError;
  return IO::AtomicFileWriter::ReplaceContent(location, bytes);
}

}  // namespace Communication
