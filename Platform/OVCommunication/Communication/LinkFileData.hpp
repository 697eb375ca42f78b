#pragma once

#include <cstdint>

#include <IO/Location.hpp>
#include <QN/Array.hpp>
#include <QN/HashTable.hpp>
#include <QN/UniString.hpp>

#include <Communication/NetworkInfo.hpp>

namespace Communication {

// The content of a server link file (".ovlink"), and its reading and writing: how a client reaches one server. The
// server's networks (address, subnet mask, gateways), an optional external address and port for access from outside,
// and the server's ports per client version. An XML document:
//
//   <ServerShortcutData Version="2">
//     <ExternalAddress>office.example.com</ExternalAddress>   (both only when there is an external address)
//     <ExternalPort>5678</ExternalPort>
//     <ServerNetworkInfo IPAddress="192.168.1.20" SubnetMask="255.255.255.0">
//       <ServerGateway>192.168.1.1</ServerGateway>            (any number)
//     </ServerNetworkInfo>                                   (any number)
//     <ServerModul InfoVersion="1400">                       (one per client version, major * 100 + minor)
//       <ServerPort PortType="modelPort">5678</ServerPort>
//       <ServerPort PortType="otherPort">5679</ServerPort>   (any number; any PortType but "modelPort")
//     </ServerModul>
//   </ServerShortcutData>
//
// Version "1" documents carry their "ServerPort" elements under the root instead, for every client version;
// "ServerModul" elements of a version 1 document add their InfoVersions to the port table without ports and
// their ports to the object's own ports. The writer always writes version "2".
//
// The effective ports for this client (GetServerModelPort, GetServerOtherPorts) come straight from a version 1
// document; for a version 2 document they are the port table's entry of the own version (Refresh), which the
// caller sets before reading (SetOwnVersion, the host product's major * 100 + minor). A version 2 document
// without an entry for the own version reads with model port 0 and no other ports.
//
// Both link-file classes (the library's own and the communication library's) are this content with their
// ReadXML and WriteXML, so a link file reads and writes alike whichever of them a build uses.
//
// Thread rules: one thread at a time (a value type).
class LinkFileData {
 public:
  // ReadLinkFile and WriteLinkFile: the file is not a link file, or the document cannot be made.
  static constexpr int32_t kDocumentError = -7003;

  using Ports = QN::PagedArray<uint16_t, 8>;
  using NetworkInfos = QN::PagedArray<NetworkInfo, 8>;

  // The ports of one client version.
  struct PortInfo {
    uint32_t infoVersion = 0;
    uint16_t modelPort = 0;
    Ports otherPorts;
    bool operator==(const PortInfo& other) const = default;
  };
  // By InfoVersion, in the order the entries were added.
  using PortTable = QN::HashTable<uint32_t, PortInfo>;

  const QN::UniString& GetExternalAddress() const { return externalAddress_; }
  void SetExternalAddress(const QN::UniString& address) { externalAddress_ = address; }
  bool HasExternalAddress() const { return !externalAddress_.IsEmpty(); }
  uint16_t GetExternalPort() const { return externalPort_; }
  void SetExternalPort(uint16_t port) { externalPort_ = port; }

  uint16_t GetServerModelPort() const { return serverModelPort_; }
  void SetServerModelPort(uint16_t port) { serverModelPort_ = port; }
  const Ports& GetServerOtherPorts() const { return serverOtherPorts_; }
  void AddServerOtherPort(uint16_t port) { serverOtherPorts_.Push(port); }
  // The other ports followed by the model port.
  Ports GetServerPorts() const;

  const NetworkInfos& GetNetworkInfos() const { return networkInfos_; }
  void AddNetworkInfo(const NetworkInfo& info) { networkInfos_.Push(info); }
  void SetNetworkInfos(const NetworkInfos& infos) { networkInfos_ = infos; }

  // The document version read: 1 or 2 (0 before reading).
  uint32_t GetShortcutDataVersion() const { return shortcutDataVersion_; }
  void SetShortcutDataVersion(uint32_t version) { shortcutDataVersion_ = version; }
  // This client's version, major * 100 + minor.
  uint32_t GetOwnVersion() const { return ownVersion_; }
  void SetOwnVersion(uint32_t version) { ownVersion_ = version; }

  const PortTable& GetServerPortInfos() const { return portTable_; }
  // Adds the entry under its InfoVersion; an existing entry for that InfoVersion stays as it is.
  void AddServerPortInfo(const PortInfo& info);

  // Empties everything but the own version.
  void Clear();
  // For a version 2 document and an own version other than 0 with an entry in the port table: the model and
  // other ports become that entry's. Otherwise nothing changes.
  void Refresh();

 protected:
  // Reads a link file into this object, starting from Clear(). Returns 0; the file library's error code when
  // the file cannot be read; kDocumentError when it is not a well-formed link file of version 1 or 2 (a
  // missing attribute, an address, mask or port that does not parse, a document type declaration, which link
  // files never have). After a failure the object holds part of the file at most: use it only after 0.
  int32_t ReadLinkFile(const IO::Location& location);
  // Writes this object as a version 2 link file, pretty-printed, replacing the file as a whole: a failed
  // write leaves the previous file as it was. Writes the external elements only when there is an external
  // address, and the port table, not the effective ports. Returns 0, the file library's error code, or
  // kDocumentError when the document cannot be made.
  int32_t WriteLinkFile(const IO::Location& location) const;

 private:
  QN::UniString externalAddress_;
  uint16_t externalPort_ = 0;
  uint16_t serverModelPort_ = 0;
  Ports serverOtherPorts_;
  NetworkInfos networkInfos_;
  uint32_t shortcutDataVersion_ = 0;
  PortTable portTable_;
  uint32_t ownVersion_ = 0;
};

}  // namespace Communication
