/*
 * Walks the parsed tree in document order and turns it into start, text and end steps that fill a
 * LinkFileData. An element's start sets state_, text gathers in text_, and the next element start
 * or end hands that text to TakeText, which stores it by state. Networks and port entries are
 * built up in the pending members and reach the data when flushed. The root's start has to come
 * first, because its version decides where TakePort puts the ports.
 */
#include <Communication/LinkFileReaderHandler.hpp>

#include <xercesc/dom/DOMAttr.hpp>
#include <xercesc/dom/DOMNode.hpp>

#include <IO/Socket/InternetAddress.hpp>
#include <IO/Socket/SubnetMask.hpp>
#include <QN/Exceptions.hpp>
#include <QN/UniString.hpp>
#include <QN/Values.hpp>

namespace Communication {
namespace {

[[noreturn]] void Fail(const char* message) { QN_THROW(QN::IllegalTypeException, message); }

bool IsNamed(const xercesc::DOMElement& element, std::u16string_view name) {
  return std::u16string_view(element.getTagName()) == name;
}

// The attribute's value; fails with `missing` when the element has no such attribute.
QN::UniString RequiredAttribute(const xercesc::DOMElement& element, const char16_t* name, const char* missing) {
  // getAttribute would return an empty string for a missing attribute; the node tells a missing
  // one from an empty one.
  const xercesc::DOMAttr* attribute = element.getAttributeNode(name);
  if (attribute == nullptr) Fail(missing);
  return QN::UniString(attribute->getValue());
}

IO::Socket::InternetAddress ParseAddress(const QN::UniString& text, const char* wrong) {
  IO::Socket::InternetAddress address;
  if (!IO::Socket::InternetAddress::ParseHostAddress(text, &address)) Fail(wrong);
  return address;
}

// Parses into 32 bits so that the range can be checked before narrowing: 70000 fails here, where a
// bare cast would make it 4464.
uint16_t ParsePort(const QN::UniString& text) {
  uint32_t port = 0;
  if (!QN::strtovalue(text, port) || port > UINT16_MAX) Fail("Wrong port format in CDATA section");
  return static_cast<uint16_t>(port);
}

bool IsText(const xercesc::DOMNode& node) {
  return node.getNodeType() == xercesc::DOMNode::TEXT_NODE ||
         node.getNodeType() == xercesc::DOMNode::CDATA_SECTION_NODE;
}

}  // namespace

void LinkFileReaderHandler::Read(const xercesc::DOMElement& root) {
  if (!IsNamed(root, u"ServerShortcutData")) Fail("ServerShortcutData expected");
  StartElement(root);
  // Document order without recursion: a forged file may nest elements deeper than any stack.
  const xercesc::DOMNode* node = root.getFirstChild();
  while (node != nullptr) {
    if (node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE) {
      StartElement(*static_cast<const xercesc::DOMElement*>(node));
      if (node->getFirstChild() != nullptr) {
        // The element stays open while its children are visited; the climb below ends it.
        node = node->getFirstChild();
        continue;
      }
      EndElement(*static_cast<const xercesc::DOMElement*>(node));
    } else if (IsText(*node)) {
      // Appended, not assigned: one run may be spread over several text and CDATA nodes, and a
      // comment between them does not end it.
      text_ += node->getNodeValue();
      hasText_ = true;
    }
    // A node without a next sibling was its parent's last child, so the parent ends now, and so on
    // upwards. After the text of a network's last gateway, this ends ServerGateway and then
    // ServerNetworkInfo.
    while (node != nullptr && node->getNextSibling() == nullptr) {
      node = node->getParentNode();
      // The root is ended once, after the loop. Climbing past it would reach the document node,
      // which is no element.
      if (node == &root) {
        node = nullptr;
      } else {
        EndElement(*static_cast<const xercesc::DOMElement*>(node));
      }
    }
    if (node != nullptr) node = node->getNextSibling();
  }
  EndElement(root);
  EndDocument();
}

void LinkFileReaderHandler::StartElement(const xercesc::DOMElement& element) {
  // Text before this tag belongs to the previous state, so it is taken before state_ changes.
  TakeText();
  if (IsNamed(element, u"ServerShortcutData")) {
    QN::UniString version = RequiredAttribute(element, u"Version", "ServerShortcutData has no Version attribute");
    if (version == QN::UniString(u"1")) {
      data_.SetShortcutDataVersion(1);
    } else if (version == QN::UniString(u"2")) {
      data_.SetShortcutDataVersion(2);
    } else {
      Fail("Wrong Version");
    }
  } else if (IsNamed(element, u"ServerNetworkInfo")) {
    FlushNetworkInfo();
    IO::Socket::InternetAddress address = ParseAddress(
        RequiredAttribute(element, u"IPAddress", "ServerNetworkInfo has no IPAddress attribute"), "Wrong IP format");
    int32_t prefixLength = IO::Socket::SubnetMask::GetPrefixLength(
        RequiredAttribute(element, u"SubnetMask", "ServerNetworkInfo has no SubnetMask attribute"));
    if (prefixLength < 0) Fail("Wrong SubnetMask format");
    pendingNetworkInfo_.emplace(address, IO::Socket::SubnetMask(static_cast<uint16_t>(prefixLength)));
  } else if (IsNamed(element, u"ServerGateway")) {
    state_ = State::Gateway;
  } else if (IsNamed(element, u"ServerModul")) {
    QN::UniString infoVersion = RequiredAttribute(element, u"InfoVersion", "ServerModul has no InfoVersion attribute");
    LinkFileData::PortInfo info;
    // An InfoVersion that is no number does not fail the file. It becomes 0, an entry Refresh does
    // not select, since it skips an own version of 0.
    if (!QN::strtovalue(infoVersion, info.infoVersion)) info.infoVersion = 0;
    pendingPortInfo_ = info;
  } else if (IsNamed(element, u"ServerPort")) {
    QN::UniString type = RequiredAttribute(element, u"PortType", "ServerPort has no PortType attribute");
    state_ = type == QN::UniString(u"modelPort") ? State::ModelPort : State::OtherPort;
  } else if (IsNamed(element, u"ExternalAddress")) {
    state_ = State::ExternalAddress;
  } else if (IsNamed(element, u"ExternalPort")) {
    state_ = State::ExternalPort;
  }
}

void LinkFileReaderHandler::EndElement(const xercesc::DOMElement& element) {
  // Has to run first: the text still needs this element's state and the pending info that the
  // flushes below empty.
  TakeText();
  if (IsNamed(element, u"ServerNetworkInfo")) FlushNetworkInfo();
  if (IsNamed(element, u"ServerModul")) FlushPortInfo();
  state_ = State::Ignore;
}

void LinkFileReaderHandler::EndDocument() {
  FlushNetworkInfo();
  FlushPortInfo();
  // Comes after the flushes so that the port table is complete when the own version is looked up.
  data_.Refresh();
}

void LinkFileReaderHandler::TakeText() {
  // An element without text stores nothing, so an empty ServerPort leaves the port as it was
  // instead of failing to parse.
  if (!hasText_) return;
  QN::UniString text(std::move(text_));
  text_.clear();
  hasText_ = false;
  switch (state_) {
    // The indentation between elements of a pretty-printed file ends up here.
    case State::Ignore:
      return;
    case State::Gateway:
      if (!pendingNetworkInfo_) Fail("Wrong IP format in CDATA section");
      pendingNetworkInfo_->AddGateway(ParseAddress(text, "Wrong IP format in CDATA section"));
      return;
    case State::ModelPort:
    case State::OtherPort:
      TakePort(ParsePort(text));
      return;
    case State::ExternalAddress:
      data_.SetExternalAddress(text);
      return;
    case State::ExternalPort:
      data_.SetExternalPort(ParsePort(text));
      return;
  }
}

// In version 2, ports go into the open ServerModul entry, and a port outside one fails. In version
// 1, they go straight to the data. A repeated model port overwrites the earlier one, while other
// ports add up.
void LinkFileReaderHandler::TakePort(uint16_t port) {
  bool model = state_ == State::ModelPort;
  if (data_.GetShortcutDataVersion() == 2) {
    if (!pendingPortInfo_) Fail("Wrong port format in CDATA section");
    if (model) {
      pendingPortInfo_->modelPort = port;
    } else {
      pendingPortInfo_->otherPorts.Push(port);
    }
  } else if (model) {
    data_.SetServerModelPort(port);
  } else {
    data_.AddServerOtherPort(port);
  }
}

// Emptying the pending info makes a second call do nothing, so the element's end and the
// document's end can both flush.
void LinkFileReaderHandler::FlushNetworkInfo() {
  if (!pendingNetworkInfo_) return;
  data_.AddNetworkInfo(*pendingNetworkInfo_);
  pendingNetworkInfo_.reset();
}

void LinkFileReaderHandler::FlushPortInfo() {
  if (!pendingPortInfo_) return;
  data_.AddServerPortInfo(*pendingPortInfo_);
  pendingPortInfo_.reset();
}

}  // namespace Communication
