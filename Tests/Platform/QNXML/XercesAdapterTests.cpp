/*
 * Connects the Xerces parser and serialiser to the project's own byte channels and checks both
 * directions. For reading, a SAX2 reader pulls bytes from a channel through an input source and
 * reports elements to a handler; for writing, a DOM serialiser pushes its output through a format
 * target into a memory channel. Each test initialises Xerces first, so either can run alone.
 */
#include <string>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>

#include <QN/Exceptions.hpp>
#include <QN/MemoryIBinaryChannel.hpp>
#include <QN/MemoryOBinaryChannel.hpp>
#include <QNXML/IBinaryChannelInputSource.hpp>
#include <QNXML/OChannelXMLFormatTarget.hpp>
#include <QNXML/XercesPlatform.hpp>

#include <gtest/gtest.h>

namespace {

// Counts the elements a SAX2 parse reports.
class CountingHandler : public xercesc::DefaultHandler {
 public:
  // Adds each local name and a semicolon in document order, so one string comparison checks names,
  // order and count.
  void startElement(const XMLCh* const, const XMLCh* const localname, const XMLCh* const,
                    const xercesc::Attributes&) override {
    names += QN::UniString(std::u16string_view(localname)).ToUtf8() + ";";
  }
  std::string names;
};

// A byte channel that fails after some bytes, as a broken file would.
class FailingChannel : public QN::IBinaryChannel {
 public:
  size_t Read(void*, size_t) override { QN_THROW(QN::IOException, "the disk went away"); }
};

TEST(XercesAdapterTest, TheSaxParserReadsFromOurChannels) {
  QNXML::InitializeXerces();
  const std::string document =
      R"(<ServerShortcutData Version="2"><ServerModul InfoVersion="1400"/></ServerShortcutData>)";
  QN::MemoryIBinaryChannel channel(document.data(), document.size());
  QNXML::IBinaryChannelInputSource source(channel);
  std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
  CountingHandler handler;
  // The reader keeps plain pointers and does not own the handler, which therefore has to live
  // until the last parse.
  reader->setContentHandler(&handler);
  reader->setErrorHandler(&handler);
  reader->parse(source);
  EXPECT_EQ(handler.names, "ServerShortcutData;ServerModul;");

  FailingChannel failing;
  QNXML::IBinaryChannelInputSource broken(failing);
  // The exception starts inside a read that Xerces makes, and has to reach the caller with its own
  // type instead of turning into a parse error.
  EXPECT_THROW(reader->parse(broken), QN::IOException);
}

TEST(XercesAdapterTest, TheDomSerialiserWritesIntoOurChannels) {
  QNXML::InitializeXerces();
  // Asking for the "LS" feature yields an implementation with load and save support, which the
  // casts to DOMImplementationLS below depend on.
  static const XMLCh kLS[] = {u'L', u'S', 0};
  xercesc::DOMImplementation* implementation = xercesc::DOMImplementationRegistry::getDOMImplementation(kLS);
  xercesc::DOMDocument* document = implementation->createDocument(nullptr, u"ServerShortcutData", nullptr);
  document->getDocumentElement()->setAttribute(u"Version", u"2");
  xercesc::DOMLSSerializer* serializer =
      static_cast<xercesc::DOMImplementationLS*>(implementation)->createLSSerializer();
  serializer->getDomConfig()->setParameter(xercesc::XMLUni::fgDOMWRTFormatPrettyPrint, true);
  QN::MemoryOBinaryChannel channel;
  QNXML::OChannelXMLFormatTarget target(channel);
  xercesc::DOMLSOutput* output = static_cast<xercesc::DOMImplementationLS*>(implementation)->createLSOutput();
  output->setByteStream(&target);
  EXPECT_TRUE(serializer->write(document, output));
  // The buffer is bytes with a separate size, so the length is passed and no terminating zero is
  // needed.
  std::string written(reinterpret_cast<const char*>(channel.GetBuffer()), channel.GetSize());
  // Searches for the element only, leaving the declaration and line breaks to the serialiser.
  EXPECT_NE(written.find("<ServerShortcutData Version=\"2\"/>"), std::string::npos) << written;
  // Xerces objects made this way are given back with release, not delete; the implementation
  // itself belongs to the registry.
  output->release();
  serializer->release();
  document->release();
}

}  // namespace
