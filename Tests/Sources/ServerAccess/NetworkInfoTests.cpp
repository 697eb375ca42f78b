/*
 * Tests how network infos are gathered from the machine's interfaces and how two of them compare.
 * A made-up interface table replaces the real one, so results do not depend on the machine running
 * the tests. The fixture takes the table away after each test.
 */
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <IO/Socket/InternetAddress.hpp>
#include <IO/Socket/NetworkInterface.hpp>
#include <IO/Socket/SubnetMask.hpp>

#include "ServerAccess/NetworkInfo.hpp"

namespace {

using IO::Socket::InternetAddress;
using IO::Socket::NetworkInterface;
using IO::Socket::SubnetMask;
using OVC::NetworkInfo;

InternetAddress Address(const char* text) { return InternetAddress::GetByAddress(QN::UniString(text)); }

class NetworkInfoTest : public ::testing::Test {
 protected:
  // The table is static state, so it is cleared here, even after a failed test, to keep it from
  // the next one.
  ~NetworkInfoTest() override { NetworkInterface::SetTableForTesting(std::nullopt); }
};

TEST_F(NetworkInfoTest, ListsTheAddressesOfNetworkedInterfacesWithTheGatewaysOfTheirSubnets) {
  NetworkInterface ethernet;
  ethernet.name = u"eth0";
  ethernet.flags = NetworkInterface::Up | NetworkInterface::IPv4Network;
  ethernet.addresses = {{Address("192.168.1.20"), 24}, {Address("192.168.0.7"), 16}, {Address("10.0.0.5"), 8}};
  // The first lies in both 192.168 subnets, the second in none.
  ethernet.gateways = {Address("192.168.1.1"), Address("172.16.0.1")};
  NetworkInterface loopback;
  loopback.name = u"lo";
  loopback.flags = NetworkInterface::Up | NetworkInterface::Loopback;
  loopback.addresses = {{Address("127.0.0.1"), 8}};
  // Keeps eth0's addresses and gateways, so only its flags of 0 can keep it out: were it listed,
  // the count below would be 6, not 3.
  NetworkInterface down = ethernet;
  down.name = u"eth1";
  down.flags = 0;
  NetworkInterface::SetTableForTesting(std::vector<NetworkInterface>{loopback, ethernet, down});

  // Already in the array before the call, which must append after it and count only what it adds:
  // 3 returned, 4 held.
  NetworkInfo earlier(Address("1.2.3.4"), SubnetMask(32));
  QN::PagedArray<NetworkInfo, 8> infos{earlier};
  EXPECT_EQ(NetworkInfo::GetNetworkInfos(infos), 3u);

  NetworkInfo office(Address("192.168.1.20"), SubnetMask(24));
  office.AddGateway(Address("192.168.1.1"));
  NetworkInfo campus(Address("192.168.0.7"), SubnetMask(16));
  campus.AddGateway(Address("192.168.1.1"));
  QN::PagedArray<NetworkInfo, 8> expected{earlier, office, campus, NetworkInfo(Address("10.0.0.5"), SubnetMask(8))};
  EXPECT_EQ(infos, expected);
}

TEST_F(NetworkInfoTest, InfosAreEqualOnlyWithEqualAddressMaskAndGatewaysInOrder) {
  NetworkInfo base(Address("192.168.1.20"), SubnetMask(24));
  base.AddGateway(Address("192.168.1.1"));
  base.AddGateway(Address("192.168.1.2"));
  NetworkInfo same = base;
  EXPECT_EQ(same, base);
  NetworkInfo otherMask(Address("192.168.1.20"), SubnetMask(16));
  NetworkInfo swapped(Address("192.168.1.20"), SubnetMask(24));
  swapped.AddGateway(Address("192.168.1.2"));
  swapped.AddGateway(Address("192.168.1.1"));
  NetworkInfo shorter(Address("192.168.1.20"), SubnetMask(24));
  shorter.AddGateway(Address("192.168.1.1"));
  // swapped has base's two gateways in reverse and shorter only the first, so neither order nor
  // number may be ignored.
  for (const NetworkInfo& other : {otherMask, swapped, shorter}) EXPECT_NE(other, base);
}

}  // namespace
