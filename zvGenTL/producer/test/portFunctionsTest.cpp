// The port functions GCReadPort, GCWritePort, their stacked forms, the URL and the port information queries, in
// process, on module ports and on the remote-device port of a fake camera.
#include "gentlFunctionsTestFixture.h"

#include "praxen/DataStreamModule.h"
#include "praxen/ModuleDescriptionTable.h"
#include "praxen/SystemModule.h"

#include "base/textHelpers.h"

#include <filesystem>

namespace zv::test {
namespace {

// Calls the port functions through real handles and checks each return code together with what the
// call leaves behind: values, sizes, the thread's last error and the error lines in the log.
// Handles come from the fixture's open helpers or from remotePort, and a test that needs a special
// camera changes the fake one before it opens the device. Expected texts that contain addresses
// are built at run time from the same handles and pointers that the call received.
// PortURLInfoQuietly reuses the fixture for a table of failures that must leave neither text nor
// log line.
class PortFunctions : public GenTLFunctionsTest
{
protected:
    // The remote-device port of the camera id (its module opened for control).
    PORT_HANDLE remotePort(DEV_HANDLE hDevice)
    {
        // This can only be an EXPECT, because gtest's ASSERT macros need a function that returns
        // void. After a failure the caller goes on with whatever handle was written, null if none
        // was.
        PORT_HANDLE hPort = nullptr;
        EXPECT_EQ(DevGetPort(hDevice, &hPort), GC_ERR_SUCCESS);
        return hPort;
    }

    // Fetches the text in one call with a fixed buffer instead of asking for the size first, so it
    // suits texts of up to 255 characters. The buffer starts zeroed, so a call that writes nothing
    // yields an empty string.
    static std::string portText(PORT_HANDLE hPort, PORT_INFO_CMD command)
    {
        INFO_DATATYPE type = 0;
        char text[256] = {};
        size_t size = sizeof(text);
        EXPECT_EQ(GCGetPortInfo(hPort, command, &type, text, &size), GC_ERR_SUCCESS);
        EXPECT_EQ(type, INFO_DATATYPE_STRING);
        return text;
    }

    static void setLegacyMode(bool on)
    {
        INFO_DATATYPE type = INFO_DATATYPE_BOOL8;
        const uint8_t value = on ? 1 : 0;
        size_t size = 1;
        // A failing ASSERT leaves only this helper; the calling test would run on with the mode
        // unchanged.
        ASSERT_EQ(TLIZV_GCSetParam(TL_INFO_LEGACY_MODE, &type, &value, &size), GC_ERR_SUCCESS);
    }
};

TEST_F(PortFunctions, ReadWithANullHandleOrNullPointersNamesThem)
{
    uint32_t value = 0;
    size_t size = sizeof(value);
    EXPECT_EQ(GCReadPort(nullptr, 0, &value, &size), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_HANDLE,
                                   zv::sprintf("Invalid handle(source pointer: 0x%p, destination pointer: 0x%p)",
                                               static_cast<void*>(nullptr), static_cast<void*>(nullptr))));
    const TL_HANDLE hTL = openTL();
    // The handle is good here and only the size pointer is null, so the error is about the
    // parameters, and its text prints both pointers to show which one is at fault.
    EXPECT_EQ(GCReadPort(hTL, systemRegisters::kTLType, &value, nullptr), GC_ERR_INVALID_PARAMETER);
    const std::string text = zv::sprintf("Invalid input parameter(s)(NULL) passed to port 0x%p(pBuffer: 0x%p, iSize: "
                                         "0x%p)",
                                         hTL, static_cast<void*>(&value), static_cast<void*>(nullptr));
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, text));
    // The log line is the last error's text with the frame's name in front and a full stop and
    // newline behind. The newest line is taken, since the null handle before may have logged one
    // too.
    EXPECT_EQ(errorsOf("portAccess").back(), "portAccess: " + text + ".\n");
}

TEST_F(PortFunctions, StreamHandleReadsTheStreamsRegisters)
{
    const DS_HANDLE hStream = openStream(openDevice());
    char id[dataStreamRegisters::kStreamIDBytes] = {};
    size_t size = sizeof(id);
    // The data stream's own handle serves as the port handle. The whole register is read, and the
    // text compared is the device's ID with the stream's suffix: CAM_A gives CAM_A_Stream_0.
    EXPECT_EQ(GCReadPort(hStream, dataStreamRegisters::kStreamID, id, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(id, "CAM_A_Stream_0");
}

TEST_F(PortFunctions, StackedTransferEndsAtTheFirstFailingEntry)
{
    const TL_HANDLE hTL = openTL();
    // The fill pattern marks untouched memory: a value that still holds it after the call was not
    // written.
    uint32_t values[3] = {0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA};
    // Only the middle address is bad. Entry 0 must therefore be transferred, entry 1 must fail,
    // and entry 2, which is valid by itself, must not be tried.
    PORT_REGISTER_STACK_ENTRY entries[3] = {{systemRegisters::kTLType, &values[0], 4},
                                            {0x3000000, &values[1], 4},
                                            {systemRegisters::kGenTLVersionMajor, &values[2], 4}};
    size_t count = 3;
    EXPECT_EQ(GCReadPortStacked(hTL, entries, &count), GC_ERR_INVALID_ADDRESS);
    EXPECT_NE(values[0], 0xAAAAAAAA);
    EXPECT_EQ(values[1], 0xAAAAAAAA);
    EXPECT_EQ(values[2], 0xAAAAAAAA);
    // The entry behind the failure keeps its requested size as well as its buffer.
    EXPECT_EQ(entries[2].Size, 4u);
    ASSERT_FALSE(errorsOf("stackedPortAccess").empty());
    EXPECT_EQ(lastError().first, GC_ERR_INVALID_ADDRESS);
    // A count of zero is a successful transfer of nothing, but the entries pointer is still
    // required: null in its place is an invalid parameter.
    count = 0;
    EXPECT_EQ(GCReadPortStacked(hTL, entries, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(GCReadPortStacked(hTL, nullptr, &count), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER,
                                   zv::sprintf("Invalid input parameter(s)(NULL) passed to port 0x%p(pEntries: 0x%p, "
                                               "piNumEntries: 0x%p)",
                                               hTL, static_cast<void*>(nullptr), static_cast<void*>(&count))));
}

TEST_F(PortFunctions, StackedWriteWritesEveryEntry)
{
    const IF_HANDLE hIF = openIF("IF_GEV");
    const uint32_t timeout = 500;
    const uint32_t keepLost = 0;
    // The entry structure serves reads and writes alike, so its buffer pointer is not const and
    // the cast is needed even though a write only reads the source.
    PORT_REGISTER_STACK_ENTRY entries[2] = {
        {interfaceRegisters::kDeviceUpdateTimeoutMs, const_cast<uint32_t*>(&timeout), 4},
        {interfaceRegisters::kAutoDeleteLostDevicesEnable, const_cast<uint32_t*>(&keepLost), 4}};
    size_t count = 2;
    EXPECT_EQ(GCWritePortStacked(hIF, entries, &count), GC_ERR_SUCCESS);
    // The effect is checked on the interface module behind the handle, not by reading the
    // registers back, so the test also shows that the written values reach the module's settings.
    EXPECT_EQ(ToInterfaceModule(hIF)->GetDeviceUpdateTimeout(), 500u);
    EXPECT_FALSE(ToInterfaceModule(hIF)->IsAutoDeleteLostDevicesEnabled());
}

TEST_F(PortFunctions, ScriptedRemoteRegisterIsReadThroughTheRemotePort)
{
    setFakeDevices("IF_GEV", {FakeDevice("CAM_A")});
    // The value is placed in the fake camera directly, so this read is checked without relying on
    // the write path, which is tried further down.
    changeFakeDevice("CAM_A", [](FakeDevice& device) { device.remoteRegisters[0x100] = 0x12345678; });
    const PORT_HANDLE hPort = remotePort(openDevice());
    uint32_t value = 0;
    size_t size = sizeof(value);
    EXPECT_EQ(GCReadPort(hPort, 0x100, &value, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(value, 0x12345678u);
    const uint32_t written = 0xCAFE;
    // Address 0x200 was not scripted, so the value read back can only come from this write. The
    // size variable is reused and must still be 4 after the read.
    EXPECT_EQ(GCWritePort(hPort, 0x200, &written, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(GCReadPort(hPort, 0x200, &value, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(value, 0xCAFEu);
}

// A port handle used to be taken for a port by its type alone: the handle of a device deleted by the last close
// of its interface was read through.
TEST_F(PortFunctions, HandleOfADeletedDeviceIsInvalidAndNothingIsTouched)
{
    const IF_HANDLE hIF = openIF("IF_GEV");
    const DEV_HANDLE hDevice = openDevice();
    const PORT_HANDLE hRemote = remotePort(hDevice);
    // Both handles have to be fetched before this close, while the device is still open. The close
    // then deletes the device, so the handle of its module and the handle of its remote port go
    // stale together.
    ASSERT_EQ(IFClose(hIF), GC_ERR_SUCCESS);
    for (PORT_HANDLE hPort : {static_cast<PORT_HANDLE>(hDevice), hRemote}) {
        uint32_t value = 0xAAAAAAAA;
        size_t size = sizeof(value);
        EXPECT_EQ(GCReadPort(hPort, deviceRegisters::kDeviceID, &value, &size), GC_ERR_INVALID_HANDLE);
        EXPECT_EQ(GCWritePort(hPort, 0, &value, &size), GC_ERR_INVALID_HANDLE);
        // The refused calls must leave the caller's memory alone: the buffer keeps its pattern and
        // the size stays 4. The write reuses both variables, so one check covers the two calls.
        EXPECT_EQ(value, 0xAAAAAAAA);
        EXPECT_EQ(size, sizeof(value));
        INFO_DATATYPE type = 0;
        EXPECT_EQ(GCGetPortInfo(hPort, PORT_INFO_ID, &type, nullptr, &size), GC_ERR_INVALID_HANDLE);
    }
}

// The ignore file is written while the register write runs; its failure is the write's result.
TEST_F(PortFunctions, FailureOfAWritesDeferredWorkIsTheWritesResult)
{
    const TL_HANDLE hTL = openTL();
    // Without its directory the ignore file cannot be written, which provokes the failure. The
    // directory is removed only after TLOpen, so that opening still finds it.
    std::filesystem::remove_all(m_logDirectory);
    // Opening the System module may have left events of its own; clearing them ties the event
    // found at the end to this write.
    clearFakeTechnologyEvents();
    const uint32_t enable = 1;
    size_t size = sizeof(enable);
    EXPECT_EQ(GCWritePort(hTL, systemRegisters::kInterfaceTechnologyToIgnoreEnable + 4 * 8, &enable, &size),
              GC_ERR_NOT_AVAILABLE);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_NOT_AVAILABLE,
                                   "The Vexlor Diridor log directory '" + m_logDirectory + "' does not exist"));
    // The refresh that the write asked for has run all the same.
    const std::vector<std::string> events = fakeTechnologyEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "GEV:OnSystemModuleWrite"), events.end());
}

TEST_F(PortFunctions, NullPointersAreReportedBeforeABadHandle)
{
    // Handle and pointer are both null here, and the code tells which check comes first: the
    // parameter is reported, not the handle.
    EXPECT_EQ(GCGetNumPortURLs(nullptr, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid piNumURLs parameter(NULL)"));
    size_t size = 0;
    EXPECT_EQ(GCGetPortURLInfo(nullptr, 0, URL_INFO_URL, nullptr, nullptr, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "The data type pointer(piType) is invalid"));
    INFO_DATATYPE type = 0;
    const TL_HANDLE hTL = openTL();
    // Command 13 is unknown as well, yet the null type pointer is reported first. Only the next
    // call, with a valid type pointer, gets as far as the complaint about the command.
    EXPECT_EQ(GCGetPortInfo(hTL, 13, nullptr, nullptr, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "The data type pointer(piType) is invalid"));
    EXPECT_EQ(GCGetPortInfo(hTL, 13, &type, nullptr, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Unsupported value for iInfoCmd(13(UNKNOWN OR CUSTOM "
                                                             "PORT_INFO_CMD(13))) in type section"));
}

TEST_F(PortFunctions, RemotePortOfAClosedDeviceAnswersOnlyItsURLInfoOrInLegacyMode)
{
    changeFakeDevice("CAM_A", [](FakeDevice& device) { device.manifest = {{"Local:cam.xml;1000;200"}}; });
    const DEV_HANDLE hDevice = openDevice();
    const PORT_HANDLE hPort = remotePort(hDevice);
    uint32_t count = 0;
    EXPECT_EQ(GCGetNumPortURLs(hPort, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(DevClose(hDevice), GC_ERR_SUCCESS);
    // DevClose leaves the remote port's handle known, unlike the deletion by IFClose tested above.
    // The refusal therefore names the device and says that it is not open.
    EXPECT_EQ(GCGetNumPortURLs(hPort, &count), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_HANDLE, "Invalid handle(DeviceModule of device 'CAM_A_RemotePort' is "
                                                          "currently not open)"));
    INFO_DATATYPE type = 0;
    size_t size = 0;
    EXPECT_EQ(GCGetPortInfo(hPort, PORT_INFO_ID, &type, nullptr, &size), GC_ERR_INVALID_HANDLE);
    // The URL information is still answered for the closed device, as a pure size query with a
    // null buffer. The text has 22 characters, so 23 bytes are asked for with the terminator.
    EXPECT_EQ(GCGetPortURLInfo(hPort, 0, URL_INFO_URL, &type, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, std::string("Local:cam.xml;1000;200").size() + 1);
    // The device stays closed; only the mode changes. The two queries that were refused above now
    // succeed on the same handle.
    setLegacyMode(true);
    EXPECT_EQ(GCGetNumPortURLs(hPort, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(GCGetPortInfo(hPort, PORT_INFO_ID, &type, nullptr, &size), GC_ERR_SUCCESS);
}

TEST_F(PortFunctions, ModuleURLInfoAnswersItsDescription)
{
    const TL_HANDLE hTL = openTL();
    INFO_DATATYPE type = 0;
    uint64_t value = 0;
    size_t size = sizeof(value);
    // Index 1 is refused although the text names 1 as the maximum, so that limit is exclusive and
    // 0 is the index to use, as the following queries do.
    EXPECT_EQ(GCGetPortURLInfo(hTL, 1, URL_INFO_URL, &type, nullptr, &size), GC_ERR_INVALID_INDEX);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_INDEX, "The max. URL index for this port is 1 while the URL for "
                                                         "index 1 has been requested"));
    EXPECT_EQ(GCGetPortURLInfo(hTL, 0, URL_INFO_FILE_SIZE, &type, &value, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_UINT64);
    // The file size is the length of the description's text alone, with no terminator counted.
    EXPECT_EQ(value, GetModuleDescriptionTable().GetDescriptions(mtSystem).at(0).text.size());
    // Starting at -1 shows that the 0 expected below was really written. The size must be set
    // again, because the variable last described the eight-byte file size.
    int32_t scheme = -1;
    size = sizeof(scheme);
    EXPECT_EQ(GCGetPortURLInfo(hTL, 0, URL_INFO_SCHEME, &type, &scheme, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(scheme, 0);
    EXPECT_EQ(GCGetPortURLInfo(hTL, 0, 11, &type, &scheme, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid or unsupported iInfoCmd parameter(11) in data "
                                                             "type section"));
    // Two bytes cannot hold the four-byte answer. The error text gives both numbers, the size
    // offered and the size needed.
    size = 2;
    EXPECT_EQ(GCGetPortURLInfo(hTL, 0, URL_INFO_SCHEMA_VER_MAJOR, &type, &scheme, &size), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_BUFFER_TOO_SMALL, "Buffer too small. Got 2 while 4 where needed"));
}

struct QuietURLCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and may hold only
    // letters, digits and underscores.
    const char* name;
    // Chooses the port that is asked: the camera's remote port if true, otherwise the port of the
    // device module itself.
    bool remote;
    URL_INFO_CMD command;
    GC_ERROR code;
};

class PortURLInfoQuietly : public PortFunctions, public ::testing::WithParamInterface<QuietURLCase>
{
};

// Unavailable URL information is a code without text or log line.
TEST_P(PortURLInfoQuietly, FailsWithoutTextOrLine)
{
    // The URL is a web address. Unlike an entry such as Local:cam.xml;1000;200 it carries no
    // register address and no size, which is what the two non-local cases rely on.
    changeFakeDevice("CAM_A", [](FakeDevice& device) { device.manifest = {{"http://host/cam.zip"}}; });
    const DEV_HANDLE hDevice = openDevice();
    const PORT_HANDLE hPort = GetParam().remote ? remotePort(hDevice) : static_cast<PORT_HANDLE>(hDevice);
    // Counted after the device and its port are open, so that error lines from opening are not
    // charged to the query.
    const size_t linesBefore = errors().size();
    INFO_DATATYPE type = 0;
    uint8_t answer[32] = {};
    // 32 bytes are more than any of the queried values needs, a SHA-1 hash being 20, so a failure
    // cannot come from a short buffer.
    size_t size = sizeof(answer);
    EXPECT_EQ(GCGetPortURLInfo(hPort, 0, GetParam().command, &type, answer, &size), GetParam().code);
    // The failure is quiet but not hidden: the thread's last error still carries the code, only
    // its text is empty.
    EXPECT_EQ(lastError(), errorOf(GetParam().code, ""));
    EXPECT_EQ(errors().size(), linesBefore);
}

// The same query can fail in different ways: the hash is not implemented for a module's own
// description, while the remote port has the query but no data for it. Values that only a local
// URL could carry are not available.
INSTANTIATE_TEST_SUITE_P(
    Cases, PortURLInfoQuietly,
    ::testing::Values(QuietURLCase{"ModuleHash", false, URL_INFO_FILE_SHA1_HASH, GC_ERR_NOT_IMPLEMENTED},
                      QuietURLCase{"RemoteHash", true, URL_INFO_FILE_SHA1_HASH, GC_ERR_NO_DATA},
                      QuietURLCase{"RemoteFileVersion", true, URL_INFO_FILE_VER_MAJOR, GC_ERR_NO_DATA},
                      QuietURLCase{"RemoteNonLocalAddress", true, URL_INFO_FILE_REGISTER_ADDRESS, GC_ERR_NOT_AVAILABLE},
                      QuietURLCase{"RemoteNonLocalSize", true, URL_INFO_FILE_SIZE, GC_ERR_NOT_AVAILABLE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortFunctions, PortInfoOfADeviceModule)
{
    const DEV_HANDLE hDevice = openDevice();
    EXPECT_EQ(portText(hDevice, PORT_INFO_MODEL), "Kestrow_GEV_TLDevice_Port");
    EXPECT_EQ(portText(hDevice, PORT_INFO_VENDOR), "Kestrow");
    EXPECT_EQ(portText(hDevice, PORT_INFO_MODULE), "TLDevice");
    EXPECT_EQ(portText(hDevice, PORT_INFO_PORTNAME), "DevicePort");
    EXPECT_EQ(portText(hDevice, PORT_INFO_ID), "FakeVendor_CAM_A_Port");
    INFO_DATATYPE type = 0;
    // The expected version is asked from the transport layer instead of being written out, so the
    // test holds for any version as long as both answers agree.
    char version[64] = {};
    size_t size = sizeof(version);
    ASSERT_EQ(TLGetInfo(m_hTL, TL_INFO_VERSION, &type, version, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(portText(hDevice, PORT_INFO_VERSION), version);
    size = 0;
    EXPECT_EQ(GCGetPortInfo(hDevice, PORT_INFO_VENDOR, &type, nullptr, &size), GC_ERR_SUCCESS);
    // Seven letters of Kestrow and the terminator.
    EXPECT_EQ(size, 8u);
    // 7 is neither true nor false as the port reports them, so a flag that was never written would
    // show.
    uint8_t flag = 7;
    size = 1;
    EXPECT_EQ(GCGetPortInfo(hDevice, PORT_INFO_LITTLE_ENDIAN, &type, &flag, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(type, INFO_DATATYPE_BOOL8);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(GCGetPortInfo(hDevice, PORT_INFO_BIG_ENDIAN, &type, &flag, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(flag, 0);
    // A real buffer with size 0 is an error, whereas the null buffer above only asked for the
    // size.
    size = 0;
    EXPECT_EQ(GCGetPortInfo(hDevice, PORT_INFO_BIG_ENDIAN, &type, &flag, &size), GC_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_BUFFER_TOO_SMALL, "Buffer too small. Got 0 while 1 where needed"));
    // The size is not set again, so this call also shows that the failed one left it at 0; had it
    // stored the needed 1, this query would succeed.
    EXPECT_EQ(GCGetPortInfo(hDevice, PORT_INFO_LITTLE_ENDIAN, &type, &flag, &size), GC_ERR_BUFFER_TOO_SMALL);
}

TEST_F(PortFunctions, RemotePortInfoFollowsTheCameraAndTheAccess)
{
    // Byte order is a property of the fake camera. It has to be set before the device is opened
    // and must then show in the remote port's information.
    changeFakeDevice("CAM_B", [](FakeDevice& device) { device.bigEndian = true; });
    DEV_HANDLE hDevice = nullptr;
    // Opened directly because this test needs read-only access; the write flag below depends on
    // it.
    ASSERT_EQ(IFOpenDevice(openIF("IF_GEV"), "CAM_B", DEVICE_ACCESS_READONLY, &hDevice), GC_ERR_SUCCESS);
    const PORT_HANDLE hPort = remotePort(hDevice);
    EXPECT_EQ(portText(hPort, PORT_INFO_ID), "CAM_B_RemotePort");
    EXPECT_EQ(portText(hPort, PORT_INFO_MODEL), "Kestrow_GEV_Device_Port");
    INFO_DATATYPE type = 0;
    uint8_t flag = 7;
    size_t size = 1;
    EXPECT_EQ(GCGetPortInfo(hPort, PORT_INFO_BIG_ENDIAN, &type, &flag, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(flag, 1);
    // Read-only access shows as write 0 and read 1. Each answer differs from the value the flag
    // held before, so neither check can pass on a leftover.
    EXPECT_EQ(GCGetPortInfo(hPort, PORT_INFO_ACCESS_WRITE, &type, &flag, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(GCGetPortInfo(hPort, PORT_INFO_ACCESS_READ, &type, &flag, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(flag, 1);
}

} // namespace
} // namespace zv::test
