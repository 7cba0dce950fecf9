/*
 * Checks the vendor calls that validate IPv4 texts, compare subnets, force an IP address onto a
 * device by its MAC address and derive a MAC address from a serial number. Parsing and serial
 * conversion are tested both directly and through the exported C functions, which turn failures
 * into an error code, a last error text and a log line. The FORCEIP tests replace the adapter
 * query and the broadcast destination with hooks, so that requests go over loopback to a scripted
 * peer whose received datagrams are then compared. Those hooks must be set before a call and
 * cleared afterwards. The last test loads the built producer library and resolves its exports by
 * name.
 */
#include "praxen/vendorGigEVision.h"

#include "praxen/ipv4AddressText.h"

#include "macTextsFuzzEntry.h"
#include "praxenTestHelpers.h"
#include "producerTestEnvironment.h"

#include "base/deviceNetworkHelpers.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/gigEVisionProtocol.h"
#include "gentlcommon/gvcpPackets.h"
#include "scriptedGVCPPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// --- address texts --------------------------------------------------------------------------------------------

struct AddressTextCase
{
    // Becomes the suffix of the test name, so it has to be unique in the list and may hold only
    // letters and digits.
    const char* name;
    const char* text;
    // The complete expected text, not a part of it.
    const char* error;
};

class ParseIPv4AddressText : public ::testing::TestWithParam<AddressTextCase>
{
};

// The call is wrapped in a lambda so that the macro can run it and compare both the error code and
// the text.
TEST_P(ParseIPv4AddressText, RefusesWithItsText)
{
    EXPECT_FAILURE([&] { ParseIPv4Address(GetParam().text); }, GC_ERR_INVALID_PARAMETER, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseIPv4AddressText,
    ::testing::Values(
        AddressTextCase{"ThreeOctets", "192.168.0",
                        "'192.168.0' is not a valid IP address(3 octets found, should be 4)."},
        AddressTextCase{"OctetAbove255", "192.168.0.256",
                        "'192.168.0.256' is not a valid IPv4 address(value of octet 3 is larger than 255)."},
        AddressTextCase{"FourDigits", "1.2.3.4444", "'1.2.3.4444' is not a valid IP address(too many digits)."},
        AddressTextCase{"FourDigitsFirst", "1234.1.1.1", "'1234.1.1.1' is not a valid IP address(too many digits)."},
        AddressTextCase{"DoubleDot", "1..2.3.4", "'1..2.3.4' is not a valid IP address(too many dots)."},
        AddressTextCase{"LeadingDot", ".1.2.3.4", "'.1.2.3.4' is not a valid IP address(too many dots)."},
        AddressTextCase{"TrailingSpace", "1.2.3.4 ",
                        "Invalid character detected at position 7 of string 1.2.3.4 . This is not a valid IP address."},
        AddressTextCase{"TooShort", "1.2.3",
                        "Invalid buffer size. Needed at least 7 but not more than 15 bytes, got 5"},
        AddressTextCase{"EmptyLastOctet", "1.2.3.",
                        "Invalid buffer size. Needed at least 7 but not more than 15 bytes, "
                        "got 6"},
        AddressTextCase{"EmptyLastOctetLong", "10.20.30.", "'10.20.30.' is not a valid IP address(octet 3 is empty)."}),
    [](const auto& info) { return std::string(info.param.name); });

// The first octet is the most significant byte: 192, 168, 0 and 1 are C0, A8, 00 and 01, which
// gives 0xC0A80001.
TEST(ParseIPv4AddressText, GivesTheHostOrderAddress)
{
    EXPECT_EQ(ParseIPv4Address("192.168.0.1"), 0xC0A80001u);
    EXPECT_EQ(ParseIPv4Address("255.255.255.0"), 0xFFFFFF00u);
}

// Leaves the library uninitialised; a test that needs GCInitLib calls it and GCCloseLib itself.
class VendorGigEVisionFunctions : public ProducerTest
{
protected:
    // The thread's last error as the frame stored it; GCGetLastError needs GCInitLib.
    static LastError storedLastError() { return {*GetThreadLastErrorCode(), GetThreadLastErrorText()}; }
};

TEST_F(VendorGigEVisionFunctions, AddressTextsAreCheckedBeforeGCInitLib)
{
    EXPECT_EQ(TLIZV_IsValidIPv4Address("10.0.0.1"), GC_ERR_SUCCESS);
    EXPECT_EQ(TLIZV_IsValidIPv4Address(nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(storedLastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid pData parameter(NULL)"));
    EXPECT_EQ(TLIZV_IsValidIPv4Address("192.168.0"), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(storedLastError(),
              errorOf(GC_ERR_INVALID_PARAMETER, "'192.168.0' is not a valid IP address(3 octets found, should be 4)."));
    // The error text already ends with a period and the log line adds its own, hence the two
    // periods.
    EXPECT_EQ(errors().back(), "TLIZV_IsValidIPv4Address: '192.168.0' is not a valid IP address(3 octets found, "
                               "should be 4)..\n");
}

TEST_F(VendorGigEVisionFunctions, AddressesMatchWithinTheirSubnet)
{
    EXPECT_EQ(TLIZV_DoAddressesMatch("192.168.0.10", "255.255.255.0", "192.168.0.200", "255.255.255.0"),
              GC_ERR_SUCCESS);
    // Cleared so that the check below sees only the mismatch, which is an ordinary answer:
    // GC_ERR_ERROR with an empty text and no log line. A null argument, in contrast, is a real
    // error with a text.
    m_log.clear();
    EXPECT_EQ(TLIZV_DoAddressesMatch("192.168.0.10", "255.255.255.0", "192.168.1.200", "255.255.255.0"), GC_ERR_ERROR);
    EXPECT_EQ(storedLastError(), errorOf(GC_ERR_ERROR, ""));
    EXPECT_TRUE(m_log.messages().empty());
    EXPECT_EQ(TLIZV_DoAddressesMatch("192.168.0.10", nullptr, "192.168.1.200", "255.255.255.0"),
              GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(storedLastError(), errorOf(GC_ERR_INVALID_PARAMETER, "At least one input data pointer is invalid(NULL)"));
}

// --- ForceIP --------------------------------------------------------------------------------------------------

constexpr const char* kForcedMAC = "00c0ff123456";
constexpr const char* kNewAddress = "127.77.88.99";

// The adapters made here differ only in their address, which is what TLIZV_ForceIP selects by and
// names in its log lines.
NetworkInterfaceInfo loopbackAdapter(const std::string& address)
{
    return NetworkInterfaceInfo(0, address, "0.0.0.0", "255.0.0.0", 0, 0, 1500, 1000, 1, "lo", "");
}

// Two adapters on the loopback network whose FORCEIP broadcasts reach the scripted peer.
class VendorForceIP : public InitialisedProducerTest
{
protected:
    void SetUp() override
    {
        InitialisedProducerTest::SetUp();
        // Two source addresses on one loopback interface let the peer tell which adapter a
        // datagram came from.
        SetForceIPAdapterQuery([] {
            return std::vector<NetworkInterfaceInfo>{loopbackAdapter("127.0.0.1"), loopbackAdapter("127.0.0.2")};
        });
        // Copied into a local so that the hook captures the number and not the fixture. The hook
        // ignores its argument and sends everything to the peer.
        const uint16_t port = m_peer.port();
        SetForceIPBroadcastDestinationHook([port](uint32_t) { return std::make_pair(zvtest::kLoopbackAddress, port); });
    }

    // The hooks are not members and would outlive the fixture; left in place, they would direct
    // later calls to the port of a peer that is gone.
    void TearDown() override
    {
        SetForceIPAdapterQuery({});
        SetForceIPBroadcastDestinationHook({});
        InitialisedProducerTest::TearDown();
    }

    // The peer answers every FORCEIP with status.
    void answerWith(uint16_t status)
    {
        // The status is captured by value because the handler runs after this function has
        // returned. The acknowledge carries the command number plus one and repeats the request
        // ID, which ties it to its request. Other commands get no answer.
        m_peer.setHandler([status](zvtest::CScriptedGVCPPeer& peer, const zvtest::Datagram& datagram) {
            if (zvtest::CScriptedGVCPPeer::commandOf(datagram) == GigEVision::kGVCPForceIP)
                peer.reply(datagram, zvtest::CScriptedGVCPPeer::ack(status, GigEVision::kGVCPForceIP + 1,
                                                                    zvtest::CScriptedGVCPPeer::requestIDOf(datagram)));
        });
    }

    // Mask and gateway are fixed; a null pAdapter means all adapters. The timeout applies to each
    // adapter separately and appears in the log lines.
    GC_ERROR forceIP(const char* pMAC, const char* pAdapter, uint32_t timeoutMs = 1000)
    {
        return TLIZV_ForceIP(pMAC, kNewAddress, "255.0.0.0", "0.0.0.0", pAdapter, timeoutMs);
    }

    std::vector<std::string> warnings() const { return m_log.messagesOfLevel('W'); }

    // Constructed with the fixture, so its port is known when SetUp installs the hook.
    zvtest::CScriptedGVCPPeer m_peer;
};

TEST_F(VendorForceIP, AnAdapterAddressThatNoAdapterHasSendsNothing)
{
    EXPECT_EQ(forceIP(kForcedMAC, "127.0.0.9"), GC_ERR_ERROR);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_ERROR, "Couldn't detect any network adapter"));
    EXPECT_TRUE(m_peer.received().empty());
}

TEST_F(VendorForceIP, EveryAdapterSendsOnceAlsoAfterAnAnswer)
{
    answerWith(0);
    EXPECT_EQ(forceIP(kForcedMAC, nullptr), GC_ERR_SUCCESS);
    const std::vector<zvtest::Datagram> sent = m_peer.received();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].address, 0x7F000001u);
    EXPECT_EQ(sent[1].address, 0x7F000002u);
    for (const zvtest::Datagram& datagram : sent)
        EXPECT_EQ(zvtest::CScriptedGVCPPeer::commandOf(datagram), GigEVision::kGVCPForceIP);
    EXPECT_TRUE(warnings().empty());
}

TEST_F(VendorForceIP, OneAdapterByItsAddress)
{
    answerWith(0);
    EXPECT_EQ(forceIP(kForcedMAC, "127.0.0.2"), GC_ERR_SUCCESS);
    const std::vector<zvtest::Datagram> sent = m_peer.received();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, 0x7F000002u);
}

TEST_F(VendorForceIP, SilenceIsOneWarningPerAdapter)
{
    // No handler is set, so both adapters run into their 50 ms. The call still succeeds, and the
    // missing answers show only as warnings.
    EXPECT_EQ(forceIP(kForcedMAC, nullptr, 50), GC_ERR_SUCCESS);
    EXPECT_EQ(m_peer.received().size(), 2u);
    EXPECT_EQ(warnings(), (std::vector<std::string>{
                              "TLIZV_ForceIP: No answer for ForceIP sent to 00c0ff123456(127.77.88.99, 255.0.0.0, "
                              "0.0.0.0, 50) on adapter 127.0.0.1.\n",
                              "TLIZV_ForceIP: No answer for ForceIP sent to 00c0ff123456(127.77.88.99, 255.0.0.0, "
                              "0.0.0.0, 50) on adapter 127.0.0.2.\n"}));
}

// A refusal by the device does not change the return value either; it is logged as an error, where
// silence is a warning. The 1000 in the text is the default timeout of forceIP.
TEST_F(VendorForceIP, ARefusalIsLoggedWithItsStatus)
{
    answerWith(0x8006);
    EXPECT_EQ(forceIP(kForcedMAC, "127.0.0.1"), GC_ERR_SUCCESS);
    EXPECT_EQ(errors(), std::vector<std::string>{"TLIZV_ForceIP: ERROR! ForceIP command send to "
                                                 "00c0ff123456(127.77.88.99, 255.0.0.0, 0.0.0.0, 1000) on adapter "
                                                 "127.0.0.1 returned 0x8006.\n"});
}

TEST_F(VendorForceIP, ArgumentsAreCheckedInOrder)
{
    // Ten hex digits instead of twelve. A malformed MAC address gives GC_ERR_ERROR, while a null
    // one or a malformed IP address gives GC_ERR_INVALID_PARAMETER.
    EXPECT_EQ(forceIP("00c0ff1234", nullptr), GC_ERR_ERROR);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_ERROR, "00c0ff1234 is not valid MAC address"));
    EXPECT_TRUE(m_peer.received().empty());
    EXPECT_EQ(TLIZV_ForceIP(nullptr, kNewAddress, "255.0.0.0", "0.0.0.0", nullptr, 10), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid pMACAddress parameter(NULL)"));
    EXPECT_EQ(TLIZV_ForceIP(kForcedMAC, "1.2.3", "255.0.0.0", "0.0.0.0", nullptr, 10), GC_ERR_INVALID_PARAMETER);
    // The gateway may not be null, although the adapter address after it may.
    EXPECT_EQ(TLIZV_ForceIP(kForcedMAC, kNewAddress, "255.0.0.0", nullptr, nullptr, 10), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid pStaticDefaultGateway parameter(NULL)"));
}

// A UDP socket at the device's new address and the GVCP port, which sees what the reconnected client sends.
class CNewAddressListener
{
public:
    // Failure is only recorded in m_bound, so that the test can skip where the address or the port
    // is not available.
    CNewAddressListener()
    {
        m_socket = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        // The GVCP port, in network byte order as the socket address needs it.
        local.sin_port = htons(3956);
        ::inet_pton(AF_INET, kNewAddress, &local.sin_addr);
        m_bound = m_socket >= 0 && ::bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0;
    }
    ~CNewAddressListener()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    // A copy would close the same descriptor a second time.
    CNewAddressListener(const CNewAddressListener&) = delete;
    CNewAddressListener& operator=(const CNewAddressListener&) = delete;

    bool isBound() const { return m_bound; }
    // Waits for one datagram; its command, or 0 at the deadline.
    uint16_t receivedCommand()
    {
        pollfd descriptor{m_socket, POLLIN, 0};
        // poll gives 0 after ten seconds and -1 on an error; both count as nothing received.
        if (::poll(&descriptor, 1, 10000) != 1)
            return 0;
        uint8_t bytes[600] = {};
        const ssize_t size = ::recv(m_socket, bytes, sizeof(bytes), 0);
        // A GVCP header has 8 bytes with the command in bytes 2 and 3. Anything shorter gives 0,
        // like the timeout.
        return size >= 8 ? GigEVision::getUInt16(bytes + 2) : 0;
    }

private:
    int m_socket = -1;
    bool m_bound = false;
};

TEST_F(VendorForceIP, AnOpenDeviceOfTheMACIsReconnectedToItsNewAddress)
{
    // Bound before the forced address is used, so that the datagram of the reconnected client
    // finds an open socket.
    CNewAddressListener listener;
    if (!listener.isBound())
        GTEST_SKIP() << "cannot bind " << kNewAddress << ":3956";
    // The device has the MAC address that is forced below, which is how TLIZV_ForceIP finds it
    // among the open devices.
    FakeDevice entry(kForcedMAC);
    entry.gvcpClient = true;
    setFakeTechnologies({{"GEV", "A", {FakeInterface("if0", "Interface 0", {entry})}}});
    FakeDeviceModule& device = fakeDevice(openInterface("if0"), kForcedMAC);
    // Opening the interface and the device may leave events of its own; from here on only those of
    // TLIZV_ForceIP count.
    clearFakeTechnologyEvents();
    answerWith(0);
    EXPECT_EQ(forceIP(kForcedMAC, "127.0.0.1"), GC_ERR_SUCCESS);
    size_t updates = 0;
    // rfind with position 0 tests whether the event starts with the text, whatever arguments
    // follow the parenthesis.
    for (const std::string& event : fakeTechnologyEvents())
        updates += event.rfind("if0:UpdateDeviceList(", 0) == 0 ? 1 : 0;
    EXPECT_EQ(updates, 1u);
    GigEVision::GigEVisionClient* pClient = device.GetGVCPClient();
    ASSERT_TRUE(pClient->IsConnected());
    // The listener never answers, so the read is bound to fail. Without retries and with a 10 ms
    // timeout it fails quickly, and its result is ignored: only the datagram at the new address
    // matters.
    pClient->retryCount_ = 0;
    pClient->ackTimeout_ms_ = 10;
    uint32_t value = 0;
    pClient->ReadRegister(&value, sizeof(value), 0x0000, nullptr, nullptr);
    EXPECT_EQ(listener.receivedCommand(), GigEVision::kGVCPReadReg);
}

// --- serial number to MAC address -----------------------------------------------------------------------------

uint64_t macOf(const std::string& serial)
{
    // Read as a hexadecimal number, so that the tests can add running numbers to it.
    return std::stoull(MACFromSerialNumber(serial), nullptr, 16);
}

TEST(SerialPrefixTable, EverySeriesStaysInsideAMakerBlock)
{
    const std::vector<SerialPrefixRow>& rows = SerialPrefixTable();
    // Pins the table size, so adding or removing a row means changing this number too.
    EXPECT_EQ(rows.size(), 25u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const SerialPrefixRow& row = rows[i];
        const std::string prefix = row.prefix;
        // The smallest and largest running numbers the row accepts.
        const std::string digits = prefix.substr(row.numberStart);
        std::string first = prefix.substr(0, row.numberStart) + digits;
        std::string last = first;
        // Serials have eight characters, so the prefix is filled up with the lowest and the
        // highest digit. A prefix "LA3", for example, gives LA300000 and LA399999.
        first.resize(8, '0');
        last.resize(8, '9');
        // The number starts at numberStart, which may lie inside the prefix: with 2, the digit of
        // "LA3" belongs to it and LA300000 gives 300000.
        const int64_t firstNumber = std::stoll(first.substr(row.numberStart));
        // A negative offset can push the smallest number below zero. Such a number has no MAC
        // address to compare, so only the largest is checked for that row.
        if (firstNumber + row.numberOffset >= 0) {
            EXPECT_TRUE(isVendorMACAddress(macOf(first))) << first;
            EXPECT_EQ(macOf(first), getVendorOUI(row.blockSelector) + row.seriesBase + firstNumber + row.numberOffset);
        }
        EXPECT_TRUE(isVendorMACAddress(macOf(last))) << last;
        // No later row may start with the prefix of an earlier one, as it would be hidden behind
        // it. Equal prefixes fail here too.
        for (size_t j = i + 1; j < rows.size(); ++j)
            EXPECT_NE(std::string(rows[j].prefix).rfind(prefix, 0), 0u)
                << rows[j].prefix << " is hidden behind " << prefix;
    }
}

TEST(MACFromSerialNumber, CountsTheRunningNumberInAnyLetterCase)
{
    EXPECT_EQ(MACFromSerialNumber("kb000123"), MACFromSerialNumber("KB000123"));
    EXPECT_EQ(macOf("KB000124"), macOf("KB000123") + 1);
    // The running number is decimal and is added to the base of the series: KB000123 adds 123, not
    // 0x123.
    EXPECT_EQ(macOf("KB000123"), getVendorOUI(1) + 0x100000 + 123);
    // The third prefix character is the first digit of the running number.
    EXPECT_EQ(macOf("LA312345"), getVendorOUI(2) + 12345);
    // Here the digit counts in full and 412345 is added, whereas LA312345 above adds only 12345:
    // the two prefixes use different series.
    EXPECT_EQ(macOf("LA412345"), getVendorOUI(2) + 0x100000 + 412345);
    EXPECT_EQ(MACFromSerialNumber("KB000001").size(), 12u);
}

struct SerialCase
{
    const char* name;
    const char* serial;
};

class MACFromSerialRefusal : public ::testing::TestWithParam<SerialCase>
{
};

// The text quotes the serial after its conversion to upper case, so "kb00012" is reported as
// KB00012.
TEST_P(MACFromSerialRefusal, NamesTheUpperCaseSerial)
{
    std::string upper = GetParam().serial;
    // The lambda takes an unsigned char because toupper is undefined for negative values other
    // than EOF.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    EXPECT_FAILURE([&] { MACFromSerialNumber(GetParam().serial); }, GC_ERR_INVALID_PARAMETER,
                   "Invalid serial number: " + upper);
}

// Seven and nine characters enclose the only accepted length, eight. The letter case and the
// unknown prefix have the right length, so they get past that check and fail on their content.
INSTANTIATE_TEST_SUITE_P(Cases, MACFromSerialRefusal,
                         ::testing::Values(SerialCase{"SevenCharacters", "kb00012"},
                                           SerialCase{"NineCharacters", "KB0001234"},
                                           SerialCase{"LetterAfterPrefix", "kb0a0123"},
                                           SerialCase{"UnknownPrefix", "ZZ000123"}, SerialCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(VendorGigEVisionFunctions, MACFromSerialFollowsTheStringRules)
{
    ASSERT_EQ(GCInitLib(), GC_ERR_SUCCESS);
    size_t size = 0;
    EXPECT_EQ(TLIZV_MACFromSerial("KB000123", nullptr, &size), GC_ERR_SUCCESS);
    // Twelve hex digits and the terminator.
    EXPECT_EQ(size, 13u);
    char text[13] = {};
    size = 12;
    EXPECT_EQ(TLIZV_MACFromSerial("KB000123", text, &size), GC_ERR_BUFFER_TOO_SMALL);
    // One byte short: the size stays at 12 and is not raised to the 13 that are needed.
    EXPECT_EQ(size, 12u);
    size = sizeof(text);
    EXPECT_EQ(TLIZV_MACFromSerial("KB000123", text, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(std::string(text), MACFromSerialNumber("KB000123"));
    // Serial and size are both null, and the text names the size, so the size pointer is checked
    // first.
    EXPECT_EQ(TLIZV_MACFromSerial(nullptr, text, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid pBufSize parameter(NULL)"));
    EXPECT_EQ(TLIZV_MACFromSerial(nullptr, text, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid pSerial parameter(NULL)"));
    EXPECT_EQ(TLIZV_MACFromSerial("kb12", text, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid serial number: KB12"));
    EXPECT_EQ(GCCloseLib(), GC_ERR_SUCCESS);
    // Unlike the address checks, this function needs the library initialised and stops working
    // after GCCloseLib.
    EXPECT_EQ(TLIZV_MACFromSerial("KB000123", nullptr, &size), GC_ERR_NOT_INITIALIZED);
}

TEST(MACTextsFuzzCorpus, EverySeedGivesAResultOrItsText)
{
    // Counted because a loop over an empty directory would otherwise pass without testing
    // anything.
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_MAC_TEXTS_CORPUS_DIR)) {
        std::ifstream file(entry.path(), std::ios::binary);
        // The parentheses around the first iterator keep the line from being parsed as a function
        // declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_TRUE(checkMACTextsInput(bytes.data(), bytes.size())) << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 8u);
}

// The producer file as a consumer loads it exports the event and vendor functions.
TEST(ProducerFileEventExports, ResolveThroughTheHeaderTypes)
{
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call; RTLD_LOCAL keeps the
    // library's symbols out of the lookup for libraries loaded afterwards.
    void* pLibrary = dlopen(ZV_PRAXEN_PRODUCER, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(pLibrary, nullptr) << dlerror();
    for (const char* name :
         {"GCRegisterEvent", "GCUnregisterEvent", "EventGetData", "EventGetDataInfo", "EventGetInfo", "EventFlush",
          "EventKill", "TLIZV_IsValidIPv4Address", "TLIZV_DoAddressesMatch", "TLIZV_ForceIP", "TLIZV_MACFromSerial"})
        EXPECT_NE(dlsym(pLibrary, name), nullptr) << name;
    // The pointer type comes from the extension header, so the calls below run the exported
    // function with the signature a consumer uses.
    const auto isValid = reinterpret_cast<PTLIZV_IsValidIPv4Address>(dlsym(pLibrary, "TLIZV_IsValidIPv4Address"));
    // A missing export has only been recorded as a failure above and has not ended the test, so
    // calling through null must be avoided here.
    if (isValid != nullptr) {
        EXPECT_EQ(isValid("10.0.0.1"), GC_ERR_SUCCESS);
        EXPECT_EQ(isValid("10.0.0"), GC_ERR_INVALID_PARAMETER);
    }
    // Must come after the last call through isValid, which points into the library.
    dlclose(pLibrary);
}

} // namespace
} // namespace zv::test
