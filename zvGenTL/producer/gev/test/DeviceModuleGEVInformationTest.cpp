#include "gevPeerDeviceTest.h"

#include "gev/GenTLDeviceEventGEV.h"

#include "praxen/DevicePort.h"

#include "gentlcommon/GenTLExtensions.h"

#include <cstring>

namespace gevtest {
namespace {

class DeviceModuleGEVInformation : public GEVPeerDeviceTest
{
protected:
    // Checks the type and size that come back beside the text, so a test that compares just the
    // text covers them too. The size has to count the terminating NUL: "1.0" must report 4. An
    // exception from GetInfo passes through, which the test of the failing address register relies
    // on.
    std::string infoText(DeviceModuleGEV& device, DEVICE_INFO_CMD command)
    {
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        // Zero-filled, so strlen below finds an end even if the module wrote the characters of a
        // short answer without a NUL.
        char text[128] = {};
        size_t size = sizeof(text);
        device.GetInfo(command, &type, text, &size);
        EXPECT_EQ(type, INFO_DATATYPE_STRING);
        EXPECT_EQ(size, strlen(text) + 1);
        return text;
    }

    bool infoFlag(DeviceModuleGEV& device, DEVICE_INFO_CMD command)
    {
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        // Starts non-zero: a query that left the byte untouched would read as true, so the tests
        // that expect false also prove that the module wrote it.
        uint8_t value = 0xAA;
        size_t size = sizeof(value);
        device.GetInfo(command, &type, &value, &size);
        EXPECT_EQ(type, INFO_DATATYPE_BOOL8);
        EXPECT_EQ(size, 1u);
        return value != 0;
    }

    // Asks one network interface of the device, counted from 0. Unlike infoText, it compares the
    // type but not the returned size.
    std::string interfaceText(DeviceModuleGEV& device, uint32_t index, DEVICE_INFO_CMD command)
    {
        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
        char text[128] = {};
        size_t size = sizeof(text);
        device.GetInterfaceParam(index, command, &type, text, &size);
        EXPECT_EQ(type, INFO_DATATYPE_STRING);
        return text;
    }

    // Stores a text as consecutive 32-bit registers, four characters to a word. The last word is
    // filled up with zero bytes: "Local:second.zip;20000;200" has 26 characters, so its seventh
    // word holds "00" and two zeros. A text whose length is a multiple of four gets no NUL from
    // here, and an empty one writes nothing.
    static void putText(CGEVDevicePeer& peer, uint32_t address, const std::string& text)
    {
        for (size_t i = 0; i < text.size(); i += 4) {
            uint8_t word[4] = {};
            // The minimum keeps the copy inside the text when fewer than four characters are left.
            std::memcpy(word, text.data() + i, std::min<size_t>(4, text.size() - i));
            peer.setRegister(address + static_cast<uint32_t>(i), zv::GigEVision::getUInt32(word));
        }
    }
};

TEST_F(DeviceModuleGEVInformation, AnswersFromTheDiscoveryRecord)
{
    CGEVDevicePeer peer("127.0.0.5");
    peer.setDiscovery("", "Peer", 0x020000ABCDEFull, peer.address());
    // The first value holds the supported ways to get an address, the second the ones in use. 0x5
    // is 0x4 (link-local) plus 0x1 (persistent) without 0x2 (DHCP), and 0x2 makes DHCP the current
    // one; the five flags below follow from this.
    peer.setIPConfiguration(0x5, 0x2);
    peer.setRegister(0x0934, 0x80200000);
    DeviceModuleGEV& found = discover(peer);
    EXPECT_EQ(infoText(found, DEVICE_INFO_SERIAL_NUMBER), "02:00:00:ab:cd:ef");
    EXPECT_EQ(infoText(found, DEVICE_INFO_IP_STRING), "127.0.0.5");
    EXPECT_EQ(infoText(found, DEVICE_INFO_CURRENT_NETMASK_STRING), "255.0.0.0");
    EXPECT_EQ(infoText(found, DEVICE_INFO_VERSION), "1.0");
    EXPECT_EQ(infoText(found, DEVICE_INFO_ADAPTERNAME), "lo");
    EXPECT_EQ(infoText(found, DEVICE_INFO_PARENT_INTERFACE_IP_ADDRESS_STRING), "127.0.0.1");
    EXPECT_TRUE(infoFlag(found, DEVICE_INFO_SUPPORTS_IP_LLA));
    EXPECT_FALSE(infoFlag(found, DEVICE_INFO_SUPPORTS_IP_DHCP));
    EXPECT_TRUE(infoFlag(found, DEVICE_INFO_SUPPORTS_IP_PERSISTENT));
    EXPECT_TRUE(infoFlag(found, DEVICE_INFO_CURRENT_IP_DHCP));
    EXPECT_FALSE(infoFlag(found, DEVICE_INFO_CURRENT_IP_PERSISTENT));
    EXPECT_TRUE(infoFlag(found, DEVICE_INFO_SUPPORTS_USER_DEFINED_NAME));

    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    uint32_t value = 0;
    size_t size = sizeof(value);
    found.GetInfo(DEVICE_INFO_GVCP_PORT, &type, &value, &size);
    EXPECT_EQ(type, INFO_DATATYPE_UINT32);
    EXPECT_EQ(value, peer.port());
    found.GetInfo(DEVICE_INFO_IP, &type, &value, &size);
    EXPECT_EQ(value, 0x7F000005u);
}

// Walks through the three ways to call a numeric query: without a buffer to learn the size, with a
// buffer that is too small, and with one that fits.
TEST_F(DeviceModuleGEVInformation, NumbersCheckTheBufferBeforeWriting)
{
    CGEVDevicePeer peer("127.0.0.5");
    DeviceModuleGEV& found = discover(peer);
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    size_t size = 0;
    // A null buffer asks for type and size alone; the size passed in may be 0.
    found.GetInfo(DEVICE_INFO_MAC, &type, nullptr, &size);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(type, INFO_DATATYPE_UINT64);
    uint64_t mac = 0;
    size = 4;
    try {
        found.GetInfo(DEVICE_INFO_MAC, &type, &mac, &size);
        FAIL();
    } catch (const zv::ETLBufferTooSmall& e) {
        EXPECT_EQ(e.getErrorCode(), GC_ERR_BUFFER_TOO_SMALL);
    }
    // Still zero, so the size was checked before a single byte was copied, not after a partial
    // write.
    EXPECT_EQ(mac, 0u);
    size = sizeof(mac);
    found.GetInfo(DEVICE_INFO_MAC, &type, &mac, &size);
    // The six MAC bytes fill the lower 48 bits of the 64-bit value, with the first byte, 0x02,
    // highest.
    EXPECT_EQ(mac, 0x020000ABCDEFull);
}

TEST_F(DeviceModuleGEVInformation, PersistentAddressIsReadAtEveryCall)
{
    CGEVDevicePeer peer("127.0.0.5");
    peer.setRegister(0x064C, 0x0A000001);
    DeviceModuleGEV& found = discover(peer);
    EXPECT_EQ(infoText(found, DEVICE_INFO_PERSISTENT_IP_STRING), "10.0.0.1");
    peer.setRegister(0x064C, 0x0A000009);
    EXPECT_EQ(infoText(found, DEVICE_INFO_PERSISTENT_IP_STRING), "10.0.0.9");
    // With the register failing, a remembered address would still be returned. The query has to
    // throw instead, and it reports an I/O error, although a plain port read maps the same status
    // 0x8001 to GC_ERR_NOT_IMPLEMENTED.
    peer.setStatus(0x064C, 0x8001);
    EXPECT_THROW(infoText(found, DEVICE_INFO_PERSISTENT_IP_STRING), zv::ETLIOError);
}

TEST_F(DeviceModuleGEVInformation, InterfaceParametersOfFurtherInterfacesComeFromTheirRegisters)
{
    CGEVDevicePeer peer("127.0.0.5");
    // Two interfaces make index 1 the last valid one; index 2 is refused further down.
    peer.setRegister(0x0600, 2);
    peer.setRegister(0x069C, 0x0A000002);
    // The same bits as in the first interface's configuration: 0x4 in 0x5 is what makes the
    // link-local flag true below.
    peer.setRegister(0x0688, 0x5);
    DeviceModuleGEV& found = discover(peer);
    EXPECT_EQ(interfaceText(found, 0, DEVICE_INFO_VERSION), "1.0");
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    char text[32] = {};
    size_t size = sizeof(text);
    try {
        // The version belongs to the device and is answered for interface 0. For a further
        // interface the command itself is refused, with an error that names it by number and by
        // name.
        found.GetInterfaceParam(1, DEVICE_INFO_VERSION, &type, text, &size);
        FAIL();
    } catch (const zv::ETLInvalidParameter& e) {
        EXPECT_EQ(e.getErrorString(), "Unsupported value for iInfoCmd(8(DEVICE_INFO_VERSION)) in value section");
    }
    // Empties the peer's log, so the single read counted below can come from nothing but the
    // address query after it.
    peer.clearCommands();
    EXPECT_EQ(interfaceText(found, 1, DEVICE_INFO_IP_STRING), "10.0.0.2");
    EXPECT_EQ(readsOf(peer, 0x069C), 1u);
    uint8_t flag = 0;
    size = 1;
    found.GetInterfaceParam(1, DEVICE_INFO_SUPPORTS_IP_LLA, &type, &flag, &size);
    EXPECT_EQ(flag, 1);
    EXPECT_THROW(found.GetInterfaceParam(2, DEVICE_INFO_SUPPORTS_IP_LLA, &type, &flag, &size), zv::ETransportLayer);
    // The type pointer is required, even with a valid index and a known command.
    EXPECT_THROW(found.GetInterfaceParam(1, DEVICE_INFO_IP_STRING, nullptr, text, &size), zv::ETLInvalidParameter);
}

// 44 characters plus 600 make 644, more than the 512 bytes between the two URL registers at 0x0200
// and 0x0400. It has static lifetime because the test case keeps just the pointer from c_str().
const std::string kLongURL = "Local:long.xml;30000;300?SchemaVersion=1.0.0" + std::string(600, 'A');

// One device setup with the URLs and versions expected from it. The entries of urls and versions
// belong together by index.
struct URLCase
{
    const char* name;
    uint32_t version;
    uint32_t capability;
    // Goes into the top six bits of the register at 0x9000: 2 entries become 0x08000000.
    uint32_t manifestEntries;
    const char* firstURL;
    const char* secondURL;
    std::vector<std::string> urls;
    // File major, minor, subminor, schema major, minor of each record.
    std::vector<std::vector<uint32_t>> versions;
};

class DeviceURLs : public DeviceModuleGEVInformation, public ::testing::WithParamInterface<URLCase>
{
};

// The same two manifest entries are written for each case. Version, capability and entry count
// decide whether they are used, and since their texts differ from the register URLs, a wrong
// source shows up in the result.
TEST_P(DeviceURLs, ComeFromTheManifestOrTheRegisters)
{
    const URLCase& c = GetParam();
    CGEVDevicePeer peer("127.0.0.5");
    peer.setRegister(0x0000, c.version);
    peer.setRegister(0x0934, c.capability);
    peer.setRegister(0x9000, c.manifestEntries << 26);
    // Entry 0: file 1.2.3, schema 1.1, at 0xA000; entry 1: file 2.0.0, schema 1.0, at 0xA400.
    peer.setRegister(0x9008, (1u << 26) | (2u << 20) | (3u << 14) | (1u << 8) | (1u << 2));
    peer.setRegister(0x900C, 0xA000);
    peer.setRegister(0x9010, (2u << 26) | (1u << 8));
    peer.setRegister(0x9014, 0xA400);
    putText(peer, 0xA000, "Local:first.xml;10000;100?SchemaVersion=1.0.0");
    putText(peer, 0xA400, "Local:second.zip;20000;200");
    putText(peer, 0x0200, c.firstURL);
    // Must follow the first URL: the long one runs 132 characters past 0x0400, and this write
    // covers the start of that tail. The 26 characters of "Local:second.xml;40000;400" bring two
    // zero bytes with them, so the remaining letters behind them do not count.
    putText(peer, 0x0400, c.secondURL);
    DeviceModuleGEV& found = discover(peer);
    ASSERT_EQ(open(found, DEVICE_ACCESS_READONLY), GC_ERR_SUCCESS);
    // Starts with three entries, more than any case expects, so appending to the list instead of
    // replacing it would fail.
    std::vector<zv::PortURLInfo> urls(3);
    found.DeviceGetURLs(urls);
    std::vector<std::string> texts;
    std::vector<std::vector<uint32_t>> versions;
    for (const zv::PortURLInfo& info : urls) {
        texts.push_back(info.url);
        versions.push_back({info.fileVersionMajor, info.fileVersionMinor, info.fileVersionSubminor,
                            info.schemaVersionMajor, info.schemaVersionMinor});
    }
    EXPECT_EQ(texts, c.urls);
    EXPECT_EQ(versions, c.versions);
}

// The manifest needs version 1.1, the capability bit 0x04000000 and at least one entry; otherwise
// the registers are used. A manifest entry supplies its own versions: the first text says schema
// 1.0.0, its entry 1.1, and 1.1 is expected. A register URL leaves the file version at zero and
// takes the schema from its text, so "?SchemaVersion=1.1.0" gives 1 and 1, and no such suffix
// gives 0 and 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceURLs,
    ::testing::Values(URLCase{"ManifestInTableOrder",
                              0x00010001,
                              0x04000000,
                              2,
                              "Local:regs.xml;30000;300",
                              "",
                              {"Local:first.xml;10000;100?SchemaVersion=1.0.0", "Local:second.zip;20000;200"},
                              {{1, 2, 3, 1, 1}, {2, 0, 0, 1, 0}}},
                      URLCase{"EmptyManifestFallsBack",
                              0x00010001,
                              0x04000000,
                              0,
                              "Local:regs.xml;30000;300",
                              "",
                              {"Local:regs.xml;30000;300"},
                              {{0, 0, 0, 0, 0}}},
                      URLCase{"Version10ReadsTheRegisters",
                              0x00010000,
                              0x04000000,
                              2,
                              "Local:regs.xml;30000;300",
                              "Local:more.xml;40000;400?SchemaVersion=1.1.0",
                              {"Local:regs.xml;30000;300", "Local:more.xml;40000;400?SchemaVersion=1.1.0"},
                              {{0, 0, 0, 0, 0}, {0, 0, 0, 1, 1}}},
                      URLCase{"NoURLAtAll", 0x00010001, 0, 0, "", "", {}, {}},
                      // A 512-byte text without a NUL ends at its block; the next block's URL still counts.
                      URLCase{"UnterminatedTextStaysInItsBlock",
                              0x00010001,
                              0,
                              0,
                              kLongURL.c_str(),
                              "Local:second.xml;40000;400",
                              {kLongURL.substr(0, 512), "Local:second.xml;40000;400"},
                              {{0, 0, 0, 1, 0}, {0, 0, 0, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

class FakeCameraInformation : public DeviceModuleGEVInformation
{
protected:
    // Skips the tests where the fake camera is not installed. A skip or a failed ASSERT here keeps
    // the test body from running, so the body can use device 0 without checking the list.
    void SetUp() override
    {
        DeviceModuleGEVInformation::SetUp();
        if (!m_camera.isStarted())
            GTEST_SKIP() << zvtest::kFakeCamera << " is not installed";
        zv::GigEVision::GigEVisionClient probe(nullptr);
        // A started camera may not answer yet, so discovery waits until a separate client gets a
        // reply.
        ASSERT_TRUE(m_camera.waitUntilAnswering(probe));
        openInterface(";127.0.0.1@3956");
        EXPECT_TRUE(updateUntilListed());
        ASSERT_EQ(m_pInterface->GetDevices().size(), 1u);
    }

    zvtest::CFakeCamera m_camera;
};

TEST_F(FakeCameraInformation, AnswersItsAddressVersionAndDescriptionURL)
{
    DeviceModuleGEV& camera = device(0);
    EXPECT_EQ(infoText(camera, DEVICE_INFO_IP_STRING), "127.0.0.1");
    EXPECT_EQ(infoText(camera, DEVICE_INFO_VERSION), "0.8.26");
    ASSERT_EQ(open(camera, DEVICE_ACCESS_READONLY), GC_ERR_SUCCESS);
    std::vector<zv::PortURLInfo> urls;
    camera.DeviceGetURLs(urls);
    ASSERT_EQ(urls.size(), 1u);
    // Address and size in the URL are hexadecimal without a prefix: "10000" is 0x10000 and "3e67"
    // is 0x3E67, or 15975 bytes. The size belongs to the installed camera's own description file.
    EXPECT_EQ(urls[0].url, "Local:arv-fake-camera.xml;10000;3e67");
    EXPECT_EQ(urls[0].scheme, 0u);
    EXPECT_EQ(urls[0].registerAddress, 0x10000u);
    EXPECT_EQ(urls[0].fileSize, 0x3E67u);
    EXPECT_EQ(camera.GetRemotePort()->GetNumPortURLs(), 1u);
}

class DeviceEventsGEV : public DeviceModuleGEVInformation
{
};

// Follows one event from the peer's message channel through the device module into the queue of
// the remote-device event, then takes it apart with GetEventDataInfo.
TEST_F(DeviceEventsGEV, MessageChannelEventsReachTheRemoteDeviceEvent)
{
    CGEVDevicePeer peer("127.0.0.5");
    peer.setRegister(0x0934, 0x0000000A);
    peer.setRegister(0x0900, 1);
    peer.setRegister(0x0938, 60000);
    DeviceModuleGEV& found = discover(peer);
    ASSERT_EQ(found.GetRemoteDeviceEvent(), &found.GetDeviceEvent());
    // The message channel is set up while opening with control access, so the registers that
    // announce it are written before discovery.
    ASSERT_EQ(open(found, DEVICE_ACCESS_CONTROL), GC_ERR_SUCCESS);
    GenTLDeviceEventGEV& event = found.GetDeviceEvent();
    event.RegisterEvent();
    // Stream channel, block ID and time stamp after the identifier.
    const Bytes data{0, 0, 0, 1, 0, 0, 0, 0, 0xBE, 0xEF, 0xDE, 0xAD};
    peer.sendEvent(0x9001, data);
    // The event arrives on another path than this thread, hence the wait for the queue instead of
    // an immediate read.
    ASSERT_TRUE(waitUntil([&] { return event.GetNumQueued() == 1; }));
    const GenTLDeviceEvent::Payload payload = event.GetMessage();
    ASSERT_TRUE(payload);
    // Points into memory that payload owns, so payload has to outlive the queries below.
    const void* pBytes = payload->first.get();
    const size_t size = payload->second;
    // Eight bytes in front, four bytes that carry the identifier, then the 12 data bytes: 24 in
    // all.
    ASSERT_EQ(size, 8u + 4u + data.size());

    char id[8] = {};
    size_t idSize = sizeof(id);
    event.GetEventDataInfo(pBytes, size, EVENT_DATA_ID, id, &idSize);
    // The text form is hexadecimal without a prefix, and its size of 5 counts the NUL. The numeric
    // form of the same identifier is 0x9001, or 36865.
    EXPECT_STREQ(id, "9001");
    EXPECT_EQ(idSize, 5u);
    uint64_t number = 0;
    size_t numberSize = sizeof(number);
    event.GetEventDataInfo(pBytes, size, EVENT_DATA_NUMID, &number, &numberSize);
    EXPECT_EQ(number, 36865u);
    numberSize = 4;
    EXPECT_THROW(event.GetEventDataInfo(pBytes, size, EVENT_DATA_NUMID, &number, &numberSize), zv::ETLBufferTooSmall);
    size_t valueSize = 0;
    event.GetEventDataInfo(pBytes, size, EVENT_DATA_VALUE, nullptr, &valueSize);
    // The value leaves out the eight leading bytes: 24 - 8 = 16. The identifier is then at bytes 2
    // and 3, high byte first.
    EXPECT_EQ(valueSize, size - 8);
    std::vector<uint8_t> value(valueSize);
    event.GetEventDataInfo(pBytes, size, EVENT_DATA_VALUE, value.data(), &valueSize);
    EXPECT_EQ(value[2], 0x90);
    EXPECT_EQ(value[3], 0x01);
    EXPECT_EQ(event.GetMaxEventDataSize(), 548u);
    event.UnregisterEvent();
}

struct EventInfoErrorCase
{
    const char* name;
    size_t size;
    EVENT_DATA_INFO_CMD command;
    const char* text;
};

class EventDataInfoGEV : public ::testing::TestWithParam<EventInfoErrorCase>
{
};

// Needs no device, as GetEventDataInfo works on the bytes it is handed. A refused query must also
// leave the caller's size as it was.
TEST_P(EventDataInfoGEV, RefusesWithTheText)
{
    GenTLDeviceEventGEV event;
    std::vector<uint8_t> datum(GetParam().size, 0x11);
    uint8_t out[64] = {};
    size_t outSize = sizeof(out);
    try {
        event.GetEventDataInfo(datum.data(), datum.size(), GetParam().command, out, &outSize);
        FAIL();
    } catch (const zv::ETLInvalidParameter& e) {
        EXPECT_EQ(e.getErrorString(), GetParam().text);
    }
    EXPECT_EQ(outSize, sizeof(out));
}

// The length is checked before the command: with 15 bytes even the unsupported command 3 gets the
// size message, and with 16 bytes it gets the message about the command.
INSTANTIATE_TEST_SUITE_P(
    Cases, EventDataInfoGEV,
    ::testing::Values(EventInfoErrorCase{"ShortId", 15, EVENT_DATA_ID,
                                         "Invalid iInSize parameter(needed at least: 16, got: 15)"},
                      EventInfoErrorCase{"ShortValue", 15, EVENT_DATA_VALUE,
                                         "Invalid iInSize parameter(needed at least: 16, got: 15)"},
                      EventInfoErrorCase{"ShortNumId", 15, EVENT_DATA_NUMID,
                                         "Invalid iInSize parameter(needed at least: 16, got: 15)"},
                      EventInfoErrorCase{"ShortOther", 15, static_cast<EVENT_DATA_INFO_CMD>(3),
                                         "Invalid iInSize parameter(needed at least: 16, got: 15)"},
                      EventInfoErrorCase{"OtherCommand", 16, static_cast<EVENT_DATA_INFO_CMD>(3),
                                         "Invalid/unsupported event data info command(3) for this event "
                                         "type(4(EVENT_REMOTE_DEVICE))"}),
    [](const auto& info) { return std::string(info.param.name); });

// The lower limit from the accepting side: 16 bytes less the eight leading ones leave eight, and
// the last of them must have been copied too.
TEST(GenTLDeviceEventGEVValue, ShortestDatumGivesEightBytes)
{
    GenTLDeviceEventGEV event;
    const std::vector<uint8_t> datum(16, 0x22);
    uint8_t out[8] = {};
    size_t outSize = sizeof(out);
    event.GetEventDataInfo(datum.data(), datum.size(), EVENT_DATA_VALUE, out, &outSize);
    EXPECT_EQ(outSize, 8u);
    EXPECT_EQ(out[7], 0x22);
}

} // namespace
} // namespace gevtest
