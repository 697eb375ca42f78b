#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <xercesc/dom/DOMElement.hpp>

#include <Communication/LinkFileData.hpp>
#include <Communication/NetworkInfo.hpp>

namespace Communication {

// Fills a link file's content from a parsed link file: walks the document in order and handles each element
// start, run of text and element end the way the link file's layout says (LinkFileData.hpp). A state
// set by an element's start names what its text is (a gateway, the model port, an other port, the external
// address or port); the end of any element sets it back, so text between elements is ignored. A run of text
// is taken whole, however the parser split it. Pending network and port infos are added at their element's
// end and at the end of the document, after which the data's effective ports are refreshed.
//
// Thread rules: one thread at a time.
class LinkFileReaderHandler {
 public:
  explicit LinkFileReaderHandler(LinkFileData& data) : data_(data) {}
  LinkFileReaderHandler(const LinkFileReaderHandler&) = delete;
  LinkFileReaderHandler& operator=(const LinkFileReaderHandler&) = delete;

  // Reads the document whose root element is `root`. Throws QN::IllegalTypeException, naming the fault, for
  // a root other than "ServerShortcutData", a missing attribute, an unknown version, and an address, mask or
  // port that does not parse; the data then holds what was read before.
  void Read(const xercesc::DOMElement& root);

 private:
  enum class State { Ignore, Gateway, ModelPort, OtherPort, ExternalAddress, ExternalPort };

  void StartElement(const xercesc::DOMElement& element);
  void EndElement(const xercesc::DOMElement& element);
  void EndDocument();
  // Handles the text gathered since the last element start or end.
  void TakeText();
  void TakePort(uint16_t port);
  void FlushNetworkInfo();
  void FlushPortInfo();

  LinkFileData& data_;
  State state_ = State::Ignore;
  std::u16string text_;
  bool hasText_ = false;
  std::optional<NetworkInfo> pendingNetworkInfo_;
  std::optional<LinkFileData::PortInfo> pendingPortInfo_;
};

}  // namespace Communication
