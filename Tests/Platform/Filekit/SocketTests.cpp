#include <IO/Socket/ConnectionPolicy.hpp>
#include <IO/Socket/HostName.hpp>
#include <IO/Socket/HostTable.hpp>
#include <IO/Socket/InternetAddress.hpp>
#include <IO/Socket/LoopbackListener.hpp>
#include <IO/Socket/NetworkInterface.hpp>
#include <IO/Socket/Socket.hpp>
#include <IO/Socket/SubnetMask.hpp>
#include <IO/Socket/UnknownHostException.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using IO::Socket::ConnectionPolicy;
using IO::Socket::HostTable;
using IO::Socket::InternetAddress;
using IO::Socket::SubnetMask;
using QN::UniString;

InternetAddress Address(const char* text) { return InternetAddress::GetByAddress(UniString(text)); }

class SocketTest : public ::testing::Test {
 protected:
  void SetUp() override { ConnectionPolicy::SetLoopbackOnly(true); }
  void TearDown() override { HostTable::Clear(); }
};

TEST_F(SocketTest, ParsesAndPrintsDottedAddresses) {
  for (const char* good : {"0.0.0.0", "127.0.0.1", "192.168.1.20", "255.255.255.255", "010.1.1.1"}) {
    SCOPED_TRACE(good);
    InternetAddress address;
    EXPECT_TRUE(InternetAddress::ParseHostAddress(UniString(good), &address));
  }
  EXPECT_EQ(Address("192.168.1.20").GetHostAddress(), UniString(u"192.168.1.20"));
  for (const char* bad : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1.2.3.-4", "a.b.c.d", "1.2.3.4 ", "srv1", "1..2.3"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(InternetAddress::IsHostAddress(UniString(bad)));
    EXPECT_THROW(InternetAddress::GetByAddress(UniString(bad)), IO::Socket::UnknownHostException);
  }
  for (const char* ipv6 : {"::1", "fe80::1", "2001:DB8:0:0:0:0:0:1"}) {
    SCOPED_TRACE(ipv6);
    EXPECT_TRUE(InternetAddress::IsHostAddress(UniString(ipv6))) << "numeric";
    EXPECT_THROW(InternetAddress::GetByAddress(UniString(ipv6)), IO::Socket::UnknownHostException) << "not IPv4";
  }
  EXPECT_FALSE(InternetAddress::IsHostAddress(UniString("cafe:")));
}

TEST_F(SocketTest, TellsPrivateAndLoopbackAddresses) {
  for (const char* text : {"10.0.0.1", "172.16.0.1", "172.31.255.255", "192.168.0.1"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(Address(text).IsPrivateAddress());
  }
  for (const char* text : {"172.15.0.1", "172.32.0.1", "192.169.0.1", "11.0.0.1", "127.0.0.1", "169.254.1.1"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(Address(text).IsPrivateAddress());
  }
  EXPECT_TRUE(Address("127.4.5.6").IsLoopbackAddress());
}

TEST_F(SocketTest, NamesResolveFromTheHostTableAndNeverFromTheSystemInTests) {
  HostTable::Add(u"localhost", Address("127.0.0.1"));
  HostTable::Add(u"SRV1", Address("10.0.0.5"));
  InternetAddress server = InternetAddress::GetByName(u"srv1");
  EXPECT_EQ(server.GetHostAddress(), UniString(u"10.0.0.5"));
  EXPECT_EQ(server.GetHostName(), UniString(u"srv1"));
  EXPECT_EQ(InternetAddress::GetByName(u"localhost"), Address("127.0.0.1"));
  EXPECT_EQ(InternetAddress::GetByName(u"192.168.7.7"), Address("192.168.7.7"));
  EXPECT_THROW(InternetAddress::GetByName(u"unlisted.example.com"), IO::Socket::UnknownHostException);
  EXPECT_FALSE(InternetAddress::GetLocalHost().GetHostName().IsEmpty());
}

// Host names are one name as the name system compares them: ASCII letters in any case, a trailing dot, a numeric
// address written another way. A name that is another only under Unicode case folding is another name, and so
// is the host it resolves to.
TEST_F(SocketTest, HostNamesAreEqualOnlyAsTheNameSystemComparesThem) {
  const struct {
    const char16_t* first;
    const char16_t* second;
    bool same;
  } rows[] = {
      {u"srv1.corp.example", u"srv1.corp.example", true},
      {u"srv1.corp.example", u"SRV1.Corp.Example", true},
      {u"srv1.corp.example", u"srv1.corp.example.", true},
      {u"SRV1.corp.example.", u"srv1.CORP.example", true},
      {u"10.0.0.5", u"010.000.000.005", true},
      {u"fd00::5", u"FD00:0:0:0:0:0:0:5", true},
      {u"fd00::5", u"[fd00::5]", true},
      {u"::ffff:10.0.0.5", u"::FFFF:a00:5", true},
      {u"srv1.corp.example", u"\u017Frv1.corp.example", false},  // LATIN SMALL LETTER LONG S
      {u"SRV1.corp.example", u"\u017Frv1.corp.example", false},
      {u"kdc.corp.example", u"\u212Adc.corp.example", false},  // KELVIN SIGN
      {u"KDC.corp.example", u"\u212Adc.corp.example", false},
      {u"stra\u00DFe.example", u"strasse.example", false},
      {u"\u00E9cole.example", u"\u00C9cole.example", false},  // only ASCII letters fold
      {u"srv1.corp.example", u"srv1.corp.example..", false},
      {u"srv1.corp.example", u"srv1.corp.example.evil", false},
      {u"fd00::5", u"fd00::6", false},
      {u"10.0.0.5", u"10.0.0.50", false},
      {u"", u".", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(UniString(row.first).ToUtf8() + " / " + UniString(row.second).ToUtf8());
    EXPECT_EQ(IO::Socket::IsSameHostName(row.first, row.second), row.same);
    EXPECT_EQ(IO::Socket::IsSameHostName(row.second, row.first), row.same);
    EXPECT_EQ(IO::Socket::GetHostNameKey(row.first) == IO::Socket::GetHostNameKey(row.second), row.same);
  }
  HostTable::Add(u"kdc.corp.example", Address("10.0.0.7"));
  HostTable::Add(u"srv1.corp.example", Address("10.0.0.5"));
  EXPECT_TRUE(HostTable::Find(u"KDC.corp.example.").has_value());
  EXPECT_FALSE(HostTable::Find(u"\u212Adc.corp.example").has_value());
  EXPECT_FALSE(HostTable::Find(u"\u017Frv1.corp.example").has_value());
}

// A name is looked up as its key reads it: names that compare as one host reach one address, and names that do
// not are not found for one another.
TEST_F(SocketTest, ANameIsLookedUpAsItsKeyReadsIt) {
  HostTable::Add(u"srv1", Address("10.0.0.5"));
  const auto lookUp = [](const char16_t* name) -> std::optional<InternetAddress> {
    try {
      return InternetAddress::GetByName(name);
    } catch (const IO::Socket::UnknownHostException&) {
      return std::nullopt;
    }
  };
  const struct {
    const char16_t* name;
    const char* address;  // nullptr: not found
  } rows[] = {
      {u"10.0.0.5.", "10.0.0.5"}, {u"010.000.000.005.", "10.0.0.5"}, {u"srv1.", "10.0.0.5"},   {u"SRV1.", "10.0.0.5"},
      {u"srv1..", nullptr},       {u"10.0.0.5..", nullptr},          {u"\u017Frv1.", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(UniString(row.name).ToUtf8());
    const std::optional<InternetAddress> found = lookUp(row.name);
    EXPECT_EQ(found, row.address != nullptr ? std::optional(Address(row.address)) : std::nullopt);
  }
  EXPECT_EQ(InternetAddress::GetByName(u"SRV1.").GetHostName(), UniString(u"SRV1.")) << "the name as given";
}

TEST_F(SocketTest, SubnetMasksFromPrefixesAndFromTexts) {
  const std::pair<const char*, int32_t> masks[] = {{"255.255.255.0", 24},   {"255.255.240.0", 20}, {"0.0.0.0", 0},
                                                   {"255.255.255.255", 32}, {"255.0.255.0", -1},   {"255.255.0", -1},
                                                   {"0.255.255.255", -1}};
  for (auto [text, prefix] : masks) {
    SCOPED_TRACE(text);
    EXPECT_EQ(SubnetMask::GetPrefixLength(UniString(text)), prefix);
  }
  SubnetMask mask(20);
  EXPECT_EQ(mask.GetSubnetMask(), UniString(u"255.255.240.0"));
  EXPECT_EQ(mask.GetSubnetAddress(Address("192.168.31.77")), Address("192.168.16.0"));
  EXPECT_EQ(SubnetMask(0).GetSubnetMask(), UniString(u"0.0.0.0"));
  EXPECT_THROW(SubnetMask(33), QN::IllegalArgumentException);
}

TEST_F(SocketTest, TheGuardRefusesConnectionsOffThisComputerAndAllowsLoopback) {
  EXPECT_THROW(IO::Socket::Socket(Address("10.0.0.1"), 80), QN::IOException);
  IO::Socket::LoopbackListener listener;
  IO::Socket::Socket connection(Address("127.0.0.1"), listener.GetPort());
  EXPECT_TRUE(connection.IsConnected());
  connection.Close();
  EXPECT_FALSE(connection.IsConnected());
}

TEST_F(SocketTest, AdvertisedServicePortsReachRealLoopbackListeners) {
  HostTable::Add(u"srv1", Address("10.0.0.5"));
  InternetAddress server = InternetAddress::GetByName(u"srv1");
  uint16_t closedPort = 0;
  {
    auto listener = std::make_unique<IO::Socket::LoopbackListener>();
    listener->Advertise(server, 5679);
    IO::Socket::LoopbackListener anyAddress;
    anyAddress.Advertise(InternetAddress(), 5680);
    EXPECT_NO_THROW(IO::Socket::Socket(server, 5679));
    EXPECT_NO_THROW(IO::Socket::Socket(Address("192.168.9.9"), 5680));
    EXPECT_THROW(IO::Socket::Socket(server, 5681), QN::IOException);  // not advertised: off the machine
    closedPort = listener->GetPort();
  }
  EXPECT_THROW(IO::Socket::Socket(server, 5679), QN::IOException);  // the route went with the listener
  EXPECT_THROW(IO::Socket::Socket(Address("127.0.0.1"), closedPort), QN::IOException);  // refused
}

TEST_F(SocketTest, AnInjectedInterfaceTableReplacesTheSystemsOne) {
  IO::Socket::NetworkInterface ethernet;
  ethernet.name = u"eth0";
  ethernet.flags = IO::Socket::NetworkInterface::Up | IO::Socket::NetworkInterface::IPv4Network;
  ethernet.addresses.push_back({Address("192.168.1.20"), 24});
  ethernet.gateways.push_back(Address("192.168.1.1"));
  IO::Socket::NetworkInterface::SetTableForTesting(std::vector<IO::Socket::NetworkInterface>{ethernet});
  QN::Array<IO::Socket::NetworkInterface> interfaces;
  EXPECT_EQ(IO::Socket::NetworkInterface::GetNetworkInterfaces(interfaces), 0);
  ASSERT_EQ(interfaces.GetSize(), 1u);
  EXPECT_EQ(interfaces[0].name, UniString(u"eth0"));
  EXPECT_EQ(interfaces[0].gateways.front(), Address("192.168.1.1"));
  IO::Socket::NetworkInterface::SetTableForTesting(std::nullopt);

  QN::Array<IO::Socket::NetworkInterface> system;
  EXPECT_EQ(IO::Socket::NetworkInterface::GetNetworkInterfaces(system), 0);
  bool loopbackSeen = false;
  for (const auto& item : system) {
    if ((item.flags & IO::Socket::NetworkInterface::Loopback) == 0) continue;
    loopbackSeen = true;
    EXPECT_EQ(item.flags & IO::Socket::NetworkInterface::IPv4Network, 0u);
  }
  EXPECT_TRUE(loopbackSeen);
}

}  // namespace
