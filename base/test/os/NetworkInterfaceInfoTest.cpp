/*
 * Checks that the text constructor of the interface record turns each address argument into a
 * one-element list, and that adding an address or gateway fills the first zero entry before the
 * list grows. The address cases are rows of data fed to one parameterized test, so a further
 * situation needs just another row. Addresses and net masks are parallel lists, where an index in
 * one belongs to the same index in the other, so both are compared after the call.
 */
#include "osAbstraction/NetworkInterfaceInfo.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(NetworkInterfaceInfo, SingleTextConstructorFillsEachListOnce)
{
    // The numbers all differ, so two swapped arguments would fail a comparison below.
    const zv::NetworkInterfaceInfo info(1, "10.0.0.2", "10.0.0.1", "255.0.0.0", 0x0211, 0x22334455, 9000, 1000, 4,
                                        "eth0", "");
    EXPECT_EQ(info.flag, 1);
    EXPECT_EQ(info.addresses, std::vector<std::string>{"10.0.0.2"});
    EXPECT_EQ(info.gateways, std::vector<std::string>{"10.0.0.1"});
    EXPECT_EQ(info.netMasks, std::vector<std::string>{"255.0.0.0"});
    EXPECT_EQ(info.macHigh, 0x0211u);
    EXPECT_EQ(info.macLow, 0x22334455u);
    EXPECT_EQ(info.mtu, 9000u);
    EXPECT_EQ(info.linkSpeed, 1000u);
    EXPECT_EQ(info.interfaceIndex, 4u);
    EXPECT_EQ(info.interfaceName, "eth0");
}

struct AddAddressCase
{
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    std::vector<std::string> addresses;
    std::vector<std::string> netMasks;
    std::vector<std::string> expectedAddresses;
    std::vector<std::string> expectedNetMasks;
};

class NetworkInterfaceInfoAddAddress : public ::testing::TestWithParam<AddAddressCase>
{
};

TEST_P(NetworkInterfaceInfoAddAddress, ReplacesFirstZeroAddressOrAppends)
{
    zv::NetworkInterfaceInfo info;
    // The lists are set directly rather than built through addAddress, so a row can start from a
    // state such as two addresses with one mask.
    info.addresses = GetParam().addresses;
    info.netMasks = GetParam().netMasks;
    info.addAddress("192.168.1.5", "255.255.255.0");
    EXPECT_EQ(info.addresses, GetParam().expectedAddresses);
    EXPECT_EQ(info.netMasks, GetParam().expectedNetMasks);
}

// In ReplacesZeroAddressAtItsIndex the new pair lands at index 1 and the zero entry at index 2
// stays. In KeepsListsPairedWhenMasksAreShort the lone mask belongs to index 0, so the new mask
// has to end up at index 1, beside its address.
INSTANTIATE_TEST_SUITE_P(Cases, NetworkInterfaceInfoAddAddress,
                         ::testing::Values(AddAddressCase{"EmptyRecord", {}, {}, {"192.168.1.5"}, {"255.255.255.0"}},
                                           AddAddressCase{
                                               "ReplacesEmptyText", {""}, {""}, {"192.168.1.5"}, {"255.255.255.0"}},
                                           AddAddressCase{"ReplacesZeroAddressAtItsIndex",
                                                          {"10.0.0.1", "0.0.0.0", "0.0.0.0"},
                                                          {"255.0.0.0", "0.0.0.0", "0.0.0.0"},
                                                          {"10.0.0.1", "192.168.1.5", "0.0.0.0"},
                                                          {"255.0.0.0", "255.255.255.0", "0.0.0.0"}},
                                           AddAddressCase{"AppendsAfterValidAddresses",
                                                          {"10.0.0.1"},
                                                          {"255.0.0.0"},
                                                          {"10.0.0.1", "192.168.1.5"},
                                                          {"255.0.0.0", "255.255.255.0"}},
                                           AddAddressCase{"KeepsListsPairedWhenMasksAreShort",
                                                          {"10.0.0.1", "0.0.0.0"},
                                                          {"255.0.0.0"},
                                                          {"10.0.0.1", "192.168.1.5"},
                                                          {"255.0.0.0", "255.255.255.0"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkInterfaceInfo, AddGatewayReplacesFirstZeroGatewayOrAppends)
{
    zv::NetworkInterfaceInfo info;
    info.gateways = {"10.0.0.1", "0.0.0.0"};
    info.addGateway("192.168.1.1");
    EXPECT_EQ(info.gateways, (std::vector<std::string>{"10.0.0.1", "192.168.1.1"}));
    // The first call used up the zero entry at index 1, so this one has to append.
    info.addGateway("172.16.0.1");
    EXPECT_EQ(info.gateways, (std::vector<std::string>{"10.0.0.1", "192.168.1.1", "172.16.0.1"}));
}

} // namespace
