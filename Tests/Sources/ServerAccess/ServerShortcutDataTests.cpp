/*
 * Checks how a server link file is turned into a ServerShortcutData object and back. Most cases
 * write a document into a temporary folder, read it with a given own version, and compare the
 * status and the fields with expected values. The write cases go the other way: they fill an
 * object, write it, then look at it through a second object or at the raw bytes. Two kinds of
 * failure are kept apart throughout, an error of the file system and kDocumentError for content
 * that is refused. The fixture supplies the folder and the read helper that the cases share.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <IO/Errors.hpp>
#include <IO/Location.hpp>
#include <IO/Socket/InternetAddress.hpp>
#include <IO/Socket/LoopbackListener.hpp>
#include <OVCTest/FileText.hpp>
#include <OVCTest/TempFolder.hpp>
#include <QNXML/ParsedDocument.hpp>

#include "ServerAccess/NetworkInfo.hpp"
#include "ServerAccess/ServerShortcutData.hpp"

namespace {

using IO::Socket::InternetAddress;
using IO::Socket::SubnetMask;
using OVC::NetworkInfo;
using OVC::ServerShortcutData;
using OVCTest::ReadFileText;
using OVCTest::WriteFileText;

// The one status expected for content that is refused, whether it is not well-formed XML or breaks
// a rule of the format; a path that cannot be opened gives an IO::Error code instead.
constexpr int32_t kDocumentError = ServerShortcutData::kDocumentError;

// The text must be a numeric address; it builds the expected values that parsed networks and
// gateways are compared with.
InternetAddress Address(const char* text) { return InternetAddress::GetByAddress(QN::UniString(text)); }

// Copies the ports in the container's own iteration order, so a comparison with a vector also
// checks the order and gtest can print both sides.
std::vector<uint16_t> Ports(const ServerShortcutData::Ports& ports) { return {ports.begin(), ports.end()}; }

// GoogleTest builds a new fixture for each test, so files written by one test are not there for
// the next; within a test, repeated reads reuse the same file name.
class ServerShortcutDataTest : public ::testing::Test {
 protected:
  // Only builds the location and does not touch the disk, so it serves equally for a file to be
  // written and for one that must not exist.
  IO::Location LocationOf(const char* name) const {
    return IO::Location(QN::UniString((folder_.Path() / name).string()));
  }
  // Reads `document` as a link file, with `ownVersion` set first as the callers do.
  int32_t Read(const std::string& document, ServerShortcutData& data, uint32_t ownVersion = 1400) const {
    // The file is written through plain text helpers rather than WriteXML, so malformed documents
    // can be tested and a reader fault is not hidden by a matching writer fault.
    WriteFileText(folder_.Path() / "server.ovlink", document);
    // Has to come before ReadXML: the own version decides which module of a version 2 document
    // supplies the object's ports.
    data.SetOwnVersion(ownVersion);
    return data.ReadXML(LocationOf("server.ovlink"));
  }

  OVCTest::TempFolder folder_;
};

// A version 2 document with modules 1300 and 1400 (and whatever `extra` adds under the root).
std::string TwoModules(const std::string& extra = "") {
  // The two modules differ in every port, so the result shows which was chosen: 1300 gives model
  // port 5600 and 5601, 1400 gives 5700 with 5701 and 5702. Port 5702 has the type "other", yet it
  // is expected among the other ports, after 5701.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ServerShortcutData Version=\"2\">" + extra +
         "<ServerModul InfoVersion=\"1300\"><ServerPort PortType=\"modelPort\">5600</ServerPort>"
         "<ServerPort PortType=\"otherPort\">5601</ServerPort></ServerModul>"
         "<ServerModul InfoVersion=\"1400\"><ServerPort PortType=\"modelPort\">5700</ServerPort>"
         "<ServerPort PortType=\"otherPort\">5701</ServerPort><ServerPort PortType=\"other\">5702</ServerPort>"
         "</ServerModul></ServerShortcutData>";
}

TEST_F(ServerShortcutDataTest, ReadsTheFieldsOrRefusesTheFileAsTheDocumentSays) {
  // The fields after result are compared only when result is 0; in rows that expect a refusal they
  // are fillers.
  struct Row {
    const char* name;
    std::string document;
    uint32_t ownVersion;
    int32_t result;
    uint32_t version;
    uint16_t modelPort;
    std::vector<uint16_t> otherPorts;
  };
  // Stops inside the open ServerNetworkInfo tag, so each row that uses it must add the mask, or
  // leave it out, and close the tag itself.
  const std::string networkStart = "<ServerShortcutData Version=\"2\"><ServerNetworkInfo IPAddress=\"10.0.0.5\" ";
  const std::vector<Row> rows = {
      {"version 1, ports under the root",
       "<ServerShortcutData Version=\"1\"><ServerPort PortType=\"modelPort\">5678</ServerPort>"
       "<ServerPort PortType=\"otherPort\">5679</ServerPort></ServerShortcutData>",
       1400,
       0,
       1,
       5678,
       {5679}},
      {"version 2, own version 1400", TwoModules(), 1400, 0, 2, 5700, {5701, 5702}},
      {"version 2, own version 1300", TwoModules(), 1300, 0, 2, 5600, {5601}},
      {"version 2, own version 0", TwoModules(), 0, 0, 2, 0, {}},
      {"version 2, no module of the own version", TwoModules(), 1500, 0, 2, 0, {}},
      {"version 2, the first module of an InfoVersion wins",
       "<ServerShortcutData Version=\"2\">"
       "<ServerModul InfoVersion=\"1400\"><ServerPort PortType=\"modelPort\">5700</ServerPort></ServerModul>"
       "<ServerModul InfoVersion=\"1400\"><ServerPort PortType=\"modelPort\">5800</ServerPort></ServerModul>"
       "</ServerShortcutData>",
       1400,
       0,
       2,
       5700,
       {}},
      {"a port split across text and a CDATA section is read whole",
       "<ServerShortcutData Version=\"1\"><ServerPort PortType=\"modelPort\">56<![CDATA[78]]></ServerPort>"
       "</ServerShortcutData>",
       1400,
       0,
       1,
       5678,
       {}},
      {"text after a nested element is not the port's",
       "<ServerShortcutData Version=\"1\"><ServerPort PortType=\"modelPort\">5678<Note/>junk</ServerPort>"
       "</ServerShortcutData>",
       1400,
       0,
       1,
       5678,
       {}},
      {"version 3", "<ServerShortcutData Version=\"3\"/>", 1400, kDocumentError, 0, 0, {}},
      {"no version", "<ServerShortcutData/>", 1400, kDocumentError, 0, 0, {}},
      {"another root element", "<OrvaneInfo Version=\"2\"/>", 1400, kDocumentError, 0, 0, {}},
      {"a network without a subnet mask", networkStart + "/></ServerShortcutData>", 1400, kDocumentError, 0, 0, {}},
      {"a network without an address",
       "<ServerShortcutData Version=\"2\"><ServerNetworkInfo SubnetMask=\"255.0.0.0\"/></ServerShortcutData>",
       1400,
       kDocumentError,
       0,
       0,
       {}},
      {"a subnet mask with a gap",
       networkStart + "SubnetMask=\"255.0.255.0\"/></ServerShortcutData>",
       1400,
       kDocumentError,
       0,
       0,
       {}},
      {"a gateway that is not an IPv4 address",
       networkStart + "SubnetMask=\"255.0.0.0\"><ServerGateway>gw.example</ServerGateway></ServerNetworkInfo>"
                      "</ServerShortcutData>",
       1400,
       kDocumentError,
       0,
       0,
       {}},
      {"a gateway outside a network",
       "<ServerShortcutData Version=\"2\"><ServerGateway>10.0.0.1</ServerGateway></ServerShortcutData>",
       1400,
       kDocumentError,
       0,
       0,
       {}},
      {"a port that is not a number",
       "<ServerShortcutData Version=\"1\"><ServerPort PortType=\"modelPort\">56x</ServerPort></ServerShortcutData>",
       1400,
       kDocumentError,
       0,
       0,
       {}},
      {"a port beyond 16 bits",
       "<ServerShortcutData Version=\"1\"><ServerPort PortType=\"otherPort\">65536</ServerPort></ServerShortcutData>",
       1400,
       kDocumentError,
       0,
       0,
       {}},
      {"a port without a type",
       "<ServerShortcutData Version=\"1\"><ServerPort>5678</ServerPort></ServerShortcutData>",
       1400,
       kDocumentError,
       0,
       0,
       {}},
      {"a version 2 port outside a module",
       "<ServerShortcutData Version=\"2\"><ServerPort PortType=\"modelPort\">5678</ServerPort></ServerShortcutData>",
       1400,
       kDocumentError,
       0,
       0,
       {}},
      {"a module without InfoVersion",
       "<ServerShortcutData Version=\"2\"><ServerModul/></ServerShortcutData>",
       1400,
       kDocumentError,
       0,
       0,
       {}},
      {"not well-formed", "<ServerShortcutData Version=\"2\"><ServerModul>", 1400, kDocumentError, 0, 0, {}},
      {"not XML", "ServerShortcutData", 1400, kDocumentError, 0, 0, {}},
      {"empty", "", 1400, kDocumentError, 0, 0, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new object for each row, so a field that the reader leaves unset cannot pass on the value
    // of an earlier row.
    ServerShortcutData data;
    // Starts at a value that no row expects, so success cannot be reported unless Read really
    // returned it.
    int32_t result = -1;
    ASSERT_NO_THROW(result = Read(row.document, data, row.ownVersion));
    EXPECT_EQ(result, row.result);
    if (row.result != 0) continue;
    EXPECT_EQ(data.GetShortcutDataVersion(), row.version);
    EXPECT_EQ(data.GetServerModelPort(), row.modelPort);
    EXPECT_EQ(Ports(data.GetServerOtherPorts()), row.otherPorts);
    // Reading must keep the caller's own version, since it is a setting of the program and not a
    // field of the file.
    EXPECT_EQ(data.GetOwnVersion(), row.ownVersion);
  }
}

TEST_F(ServerShortcutDataTest, ReadsNetworksExternalAccessAndTheModulesOfAVersion1Document) {
  ServerShortcutData data;
  // The read must replace this value; without it the test could not tell a field that was set from
  // one that was merely added to.
  data.SetExternalAddress(u"left over from an earlier file");
  ASSERT_EQ(Read("<ServerShortcutData Version=\"1\">\n"
                 "  <ExternalAddress>office.example.com</ExternalAddress>\n"
                 "  <ExternalPort>15678</ExternalPort>\n"
                 "  <ServerNetworkInfo IPAddress=\"192.168.1.20\" SubnetMask=\"255.255.255.0\">\n"
                 "    <ServerGateway>192.168.1.1</ServerGateway>\n"
                 "    <ServerGateway>192.168.1.2</ServerGateway>\n"
                 "  </ServerNetworkInfo>\n"
                 "  <ServerNetworkInfo IPAddress=\"10.1.2.3\" SubnetMask=\"255.0.0.0\"/>\n"
                 "  <ServerModul InfoVersion=\"1300\"><ServerPort PortType=\"modelPort\">5600</ServerPort>"
                 "<ServerPort PortType=\"otherPort\">5601</ServerPort></ServerModul>\n"
                 "</ServerShortcutData>\n",
                 data),
            0);
  EXPECT_EQ(data.GetExternalAddress(), QN::UniString(u"office.example.com"));
  EXPECT_TRUE(data.HasExternalAddress());
  EXPECT_EQ(data.GetExternalPort(), 15678);
  NetworkInfo office(Address("192.168.1.20"), SubnetMask(24));
  office.AddGateway(Address("192.168.1.1"));
  office.AddGateway(Address("192.168.1.2"));
  ServerShortcutData::NetworkInfos expected{office, NetworkInfo(Address("10.1.2.3"), SubnetMask(8))};
  EXPECT_EQ(data.GetNetworkInfos(), expected);
  // A version 1 document's modules give their ports to the object and only their InfoVersions to the table.
  EXPECT_EQ(data.GetServerModelPort(), 5600);
  // GetServerPorts puts the other ports first and the model port last, hence 5601 before 5600.
  EXPECT_EQ(Ports(data.GetServerPorts()), (std::vector<uint16_t>{5601, 5600}));
  ASSERT_EQ(data.GetServerPortInfos().GetSize(), 1u);
  // The entry exists under 1300 but with model port 0 and no other ports, although the module
  // lists 5600 and 5601. The own version here is 1400, so the ports reached the object without a
  // matching module.
  EXPECT_EQ(data.GetServerPortInfos().Get(1300), (ServerShortcutData::PortInfo{1300, 0, {}}));
}

TEST_F(ServerShortcutDataTest, AMissingFileGivesTheFileErrorAndEmptiesTheObject) {
  ServerShortcutData data;
  // Fills the object first, so the checks below show that the failed read clears old content and
  // does not just leave an empty object empty.
  ASSERT_EQ(Read(TwoModules(), data), 0);
  // The file system's own code comes through unchanged, so a caller can tell an absent file from a
  // bad document.
  EXPECT_EQ(data.ReadXML(LocationOf("missing.ovlink")), IO::Error::NotFound);
  EXPECT_EQ(data.GetShortcutDataVersion(), 0u);
  EXPECT_TRUE(data.GetServerPortInfos().IsEmpty());
  EXPECT_EQ(data.GetOwnVersion(), 1400u);
}

// Link files come from outside: a document type may name files or addresses the parser must never fetch.
TEST_F(ServerShortcutDataTest, DocumentTypesNeitherFetchNorExpandAnything) {
  // If the parser loaded this file as an entity, its text would appear in the external address,
  // where the loop looks for it.
  const std::filesystem::path marker = folder_.Path() / "marker.txt";
  WriteFileText(marker, "SECRET-MARKER");
  // Listens on this computer, so a fetch of one of the http addresses below would show up as a
  // connection without any outside network.
  IO::Socket::LoopbackListener listener;
  const std::string http = "http://127.0.0.1:" + std::to_string(listener.GetPort()) + "/link.dtd";
  // The external address consists only of the entity ext, so whatever a row defines under that
  // name would end up in a field the test can read.
  const std::string body =
      "<ServerShortcutData Version=\"1\"><ExternalAddress>&ext;</ExternalAddress>"
      "<ServerPort PortType=\"modelPort\">5678</ServerPort></ServerShortcutData>";
  struct Row {
    const char* name;
    std::string document;
  };
  const std::vector<Row> rows = {
      {"a local file as an entity",
       "<!DOCTYPE ServerShortcutData [<!ENTITY ext SYSTEM \"file://" + marker.string() + "\">]>" + body},
      {"an entity at an http address", "<!DOCTYPE ServerShortcutData [<!ENTITY ext SYSTEM \"" + http + "\">]>" + body},
      {"an external DTD", "<!DOCTYPE ServerShortcutData SYSTEM \"" + http + "\"><ServerShortcutData Version=\"1\"/>"},
      {"a parameter entity",
       "<!DOCTYPE ServerShortcutData [<!ENTITY % p SYSTEM \"" + http + "\"> %p;]><ServerShortcutData Version=\"1\"/>"},
      {"entities that expand to a billion",
       "<!DOCTYPE ServerShortcutData [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
       "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY ext \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>" +
           body},
  };
  // Refusal alone is not enough: the object is also inspected afterwards, as a reader could expand
  // the entity first and report the error later.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ServerShortcutData data;
    int32_t result = -1;
    ASSERT_NO_THROW(result = Read(row.document, data));
    EXPECT_EQ(result, kDocumentError);
    EXPECT_EQ(data.GetExternalAddress().ToUtf8().find("SECRET"), std::string::npos);
    // Fully expanded, the last row's ext has 10 x 10 x 10 x 10 = 10,000 characters, well above
    // this limit.
    EXPECT_EQ(data.GetExternalAddress().GetLength() > 1000, false);
  }
  // Checked once after the loop, so it covers every row that names the http address.
  EXPECT_EQ(listener.CountConnections(), 0u);
}

TEST_F(ServerShortcutDataTest, WrittenFilesAreVersion2AndReadBackEqual) {
  ServerShortcutData written;
  written.SetExternalAddress(u"office.example.com");
  written.SetExternalPort(15678);
  NetworkInfo office(Address("192.168.1.20"), SubnetMask(24));
  office.AddGateway(Address("192.168.1.1"));
  office.AddGateway(Address("192.168.1.254"));
  written.AddNetworkInfo(office);
  written.AddNetworkInfo(NetworkInfo(Address("10.1.2.3"), SubnetMask(8)));
  written.AddServerPortInfo({1400, 5700, {5701, 5702}});
  written.AddServerPortInfo({1300, 5600, {}});
  written.AddServerPortInfo({1400, 9999, {}});  // an InfoVersion already there keeps its entry
  written.SetServerModelPort(4444);             // the effective ports are not written
  ASSERT_EQ(written.WriteXML(LocationOf("written.ovlink")), 0);

  ServerShortcutData read;
  // Without an own version the port check at the end would find 0, as no module would be chosen.
  read.SetOwnVersion(1400);
  ASSERT_EQ(read.ReadXML(LocationOf("written.ovlink")), 0);
  EXPECT_EQ(read.GetShortcutDataVersion(), 2u);
  EXPECT_EQ(read.GetNetworkInfos(), written.GetNetworkInfos());
  ASSERT_EQ(read.GetServerPortInfos().GetSize(), 2u);
  // Compared by InfoVersion, so the test does not depend on the order in which the modules are
  // written.
  for (uint32_t infoVersion : {1300u, 1400u}) {
    EXPECT_EQ(read.GetServerPortInfos().Get(infoVersion), written.GetServerPortInfos().Get(infoVersion));
  }
  EXPECT_EQ(read.GetExternalAddress(), written.GetExternalAddress());
  EXPECT_EQ(read.GetExternalPort(), 15678);
  // Comes from the 1400 module of the file: neither 4444, set on the written object only, nor 9999
  // from the repeated entry.
  EXPECT_EQ(read.GetServerModelPort(), 5700);

  // Any XML parser reads the file: a pretty-printed version 2 document, one element per line.
  std::string bytes = ReadFileText(folder_.Path() / "written.ovlink");
  QNXML::ParsedDocument document(bytes);
  ASSERT_NE(document.GetRoot(), nullptr);
  EXPECT_EQ(std::u16string_view(document.GetRoot()->getTagName()), u"ServerShortcutData");
  EXPECT_EQ(std::u16string_view(document.GetRoot()->getAttribute(u"Version")), u"2");
  // Looks at the raw text, since parsing would hide the line break, the two-space indent and the
  // dotted form of the 24-bit mask.
  EXPECT_NE(bytes.find("\n  <ServerNetworkInfo IPAddress=\"192.168.1.20\" SubnetMask=\"255.255.255.0\">"),
            std::string::npos);
}

// A port alone is of no use without an address, so the port set here must not reach the file.
TEST_F(ServerShortcutDataTest, WithoutAnExternalAddressNeitherExternalElementIsWritten) {
  ServerShortcutData written;
  written.SetExternalPort(15678);
  written.AddServerPortInfo({1400, 5700, {}});
  ASSERT_EQ(written.WriteXML(LocationOf("internal.ovlink")), 0);
  std::string bytes = ReadFileText(folder_.Path() / "internal.ovlink");
  // One search covers both ExternalAddress and ExternalPort, because both names begin with this
  // text.
  EXPECT_EQ(bytes.find("External"), std::string::npos);
  EXPECT_NE(bytes.find("<ServerModul InfoVersion=\"1400\">"), std::string::npos);
}

TEST_F(ServerShortcutDataTest, AFailedWriteLeavesThePreviousFile) {
  ServerShortcutData good;
  good.AddServerPortInfo({1400, 5700, {}});
  ASSERT_EQ(good.WriteXML(LocationOf("server.ovlink")), 0);
  const std::string before = ReadFileText(folder_.Path() / "server.ovlink");

  ServerShortcutData unwritable = good;
  // XML 1.0 does not allow the character U+0001, not even as a character reference, so this object
  // has no valid document form.
  unwritable.SetExternalAddress(QN::UniString(std::u16string(u"office\u0001")));
  EXPECT_EQ(unwritable.WriteXML(LocationOf("server.ovlink")), kDocumentError);
  // Comparing the whole content also catches a file that was emptied or partly overwritten before
  // the error was found.
  EXPECT_EQ(ReadFileText(folder_.Path() / "server.ovlink"), before);

  // The parent folder does not exist, so a valid object fails too; only a nonzero status is
  // required, not a particular code.
  EXPECT_NE(good.WriteXML(IO::Location(QN::UniString((folder_.Path() / "missing" / "x.ovlink").string()))), 0);
}

}  // namespace
