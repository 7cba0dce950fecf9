// The interface functions IFClose to IFOpenDevice and their extensions, in process.
#include "gentlFunctionsTestFixture.h"

#include "base/textHelpers.h"

namespace zv::test {
namespace {

using InterfaceFunctions = GenTLFunctionsTest;

TEST_F(InterfaceFunctions, InterfaceThatIsNotOpenIsAnInvalidHandle)
{
    const IF_HANDLE hIF = openIF("IF_GEV");
    EXPECT_EQ(IFClose(hIF), GC_ERR_SUCCESS);
    m_interfaces.clear();
    uint32_t count = 9;
    EXPECT_EQ(IFGetNumDevices(hIF, &count), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_HANDLE, zv::sprintf("Invalid handle(0x%p)", hIF)));
    EXPECT_EQ(count, 9u);
    IF_HANDLE hAgain = nullptr;
    EXPECT_EQ(TLOpenInterface(m_hTL, "IF_GEV", &hAgain), GC_ERR_SUCCESS);
    EXPECT_EQ(hAgain, hIF);
    EXPECT_EQ(IFGetNumDevices(hIF, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 2u);
    TL_HANDLE hParent = nullptr;
    EXPECT_EQ(IFGetParentTL(hIF, &hParent), GC_ERR_SUCCESS);
    EXPECT_EQ(hParent, m_hTL);
}

TEST_F(InterfaceFunctions, DeviceIndexIsCheckedAgainstTheAccessibleDevices)
{
    setFakeInterfaces("U3V", {FakeInterface("IF_U3V", "USB controller")});
    const IF_HANDLE hEmpty = openIF("IF_U3V");
    char id[32] = "untouched";
    size_t size = sizeof(id);
    EXPECT_EQ(IFGetDeviceID(hEmpty, 0, id, &size), GC_ERR_INVALID_INDEX);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_INDEX, "Invalid value for iIndex parameter(0). No devices have "
                                                         "been detected at this interface"));
    const IF_HANDLE hIF = openIF("IF_GEV");
    EXPECT_EQ(IFGetDeviceID(hIF, 2, id, &size), GC_ERR_INVALID_INDEX);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_INDEX, "Invalid value for iIndex parameter(2, max.: 1)"));
    EXPECT_STREQ(id, "untouched");
    size = 0;
    EXPECT_EQ(IFGetDeviceID(hIF, 1, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, 6u);
}

TEST_F(InterfaceFunctions, LostDevicesAreSkippedByIndexButAnswerTheirInfo)
{
    const IF_HANDLE hIF = openIF("IF_GEV");
    const uint32_t keepLost = 0;
    size_t size = sizeof(keepLost);
    ASSERT_EQ(GCWritePort(hIF, interfaceRegisters::kAutoDeleteLostDevicesEnable, &keepLost, &size), GC_ERR_SUCCESS);
    const DEV_HANDLE hDevice = openDevice("CAM_A");
    ASSERT_NE(hDevice, nullptr);
    changeFakeDevice("CAM_A", [](FakeDevice& device) { device.answers = false; });
    EXPECT_EQ(IFUpdateDeviceList(hIF, nullptr, 0), GC_ERR_SUCCESS);
    char id[32] = {};
    size = sizeof(id);
    EXPECT_EQ(IFGetDeviceID(hIF, 0, id, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(id, "CAM_B");
    INFO_DATATYPE type = 0;
    size = sizeof(id);
    EXPECT_EQ(IFGetDeviceInfo(hIF, "CAM_A", DEVICE_INFO_MODEL, &type, id, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(id, "FakeCam");
}

TEST_F(InterfaceFunctions, DeviceInfoOfAClosedDeviceAnswersWithoutAnUpdate)
{
    const IF_HANDLE hIF = openIF("IF_GEV");
    clearFakeTechnologyEvents();
    char serial[32] = {};
    INFO_DATATYPE type = 0;
    size_t size = sizeof(serial);
    EXPECT_EQ(IFGetDeviceInfo(hIF, "CAM_B", DEVICE_INFO_SERIAL_NUMBER, &type, serial, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(serial, "FK000001");
    EXPECT_EQ(IFGetDeviceInfo(hIF, "CAM_X", DEVICE_INFO_ID, &type, serial, &size), GC_ERR_INVALID_ID);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_ID, "Invalid sDeviceID parameter(CAM_X)"));
    EXPECT_EQ(IFGetDeviceInfo(hIF, nullptr, DEVICE_INFO_ID, &type, serial, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid sDeviceID parameter(NULL)"));
    EXPECT_TRUE(fakeTechnologyEvents().empty());
}

TEST_F(InterfaceFunctions, OpenDeviceOfAnUnknownIDUpdatesTheListOnce)
{
    const IF_HANDLE hIF = openIF("IF_GEV");
    clearFakeTechnologyEvents();
    DEV_HANDLE hDevice = &hDevice;
    EXPECT_EQ(IFOpenDevice(hIF, "CAM_X", DEVICE_ACCESS_CONTROL, &hDevice), GC_ERR_INVALID_ID);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_ID, "Invalid sDeviceID parameter(CAM_X)"));
    EXPECT_EQ(hDevice, nullptr);
    EXPECT_EQ(fakeTechnologyEvents(), std::vector<std::string>{"IF_GEV:UpdateDeviceList(1100)"});
}

TEST_F(InterfaceFunctions, OpenDeviceFindsADeviceThatAnswersOnlyNow)
{
    const IF_HANDLE hIF = openIF("IF_GEV");
    setFakeDevices("IF_GEV", {FakeDevice("CAM_A"), FakeDevice("CAM_B"), FakeDevice("CAM_NEW")});
    DEV_HANDLE hDevice = nullptr;
    EXPECT_EQ(IFOpenDevice(hIF, "CAM_NEW", DEVICE_ACCESS_EXCLUSIVE, &hDevice), GC_ERR_SUCCESS);
    EXPECT_NE(hDevice, nullptr);
}

// A refusal used to leave an empty last error: the consumer could only report "''(-1005)".
TEST_F(InterfaceFunctions, RefusedAccessIsTheDevicesCodeWithWhatWasRefused)
{
    const IF_HANDLE hIF = openIF("IF_GEV");
    DEV_HANDLE hDevice = &hDevice;
    EXPECT_EQ(IFOpenDevice(hIF, "CAM_A", DEVICE_ACCESS_NONE, &hDevice), GC_ERR_ACCESS_DENIED);
    const std::string refusedA = "Device CAM_A refused to open with DEVICE_ACCESS_NONE access(GC_ERR_ACCESS_DENIED)";
    EXPECT_EQ(lastError(), errorOf(GC_ERR_ACCESS_DENIED, refusedA));
    EXPECT_EQ(hDevice, nullptr);
    changeFakeDevice("CAM_B", [](FakeDevice& device) { device.openRefusal = GC_ERR_RESOURCE_IN_USE; });
    EXPECT_EQ(IFOpenDevice(hIF, "CAM_B", DEVICE_ACCESS_CONTROL, &hDevice), GC_ERR_RESOURCE_IN_USE);
    const std::string refusedB =
        "Device CAM_B refused to open with DEVICE_ACCESS_CONTROL access(GC_ERR_RESOURCE_IN_USE)";
    EXPECT_EQ(lastError(), errorOf(GC_ERR_RESOURCE_IN_USE, refusedB));
    EXPECT_EQ(errorsOf("IFOpenDevice"),
              (std::vector<std::string>{"IFOpenDevice: " + refusedA + ".\n", "IFOpenDevice: " + refusedB + ".\n"}));
}

TEST_F(InterfaceFunctions, DeviceStillListedAsOpenIsOpenedWithOneLine)
{
    const IF_HANDLE hIF = openIF("IF_GEV");
    const DEV_HANDLE hDevice = openDevice("CAM_A");
    // The camera closed under the module (as a lost link does), the device stays in the open devices.
    fakeDevice(*ToInterfaceModule(hIF), "CAM_A").Close();
    DEV_HANDLE hAgain = nullptr;
    EXPECT_EQ(IFOpenDevice(hIF, "CAM_A", DEVICE_ACCESS_CONTROL, &hAgain), GC_ERR_SUCCESS);
    EXPECT_EQ(hAgain, hDevice);
    const std::vector<std::string> lines = errorsOf("IFOpenDevice");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Device CAM_A is already listed in the table of open devices.\n"), std::string::npos);
}

TEST_F(InterfaceFunctions, SetDeviceInfoChecksTheSizePointerBeforeTheSearch)
{
    const IF_HANDLE hIF = openIF("IF_GEV");
    const uint8_t value = 1;
    EXPECT_EQ(TLIZV_IFSetDeviceInfo(hIF, "CAM_X", DEVICE_INFO_ID, nullptr, &value, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid piSize parameter(NULL)"));
    size_t size = 1;
    EXPECT_EQ(TLIZV_IFSetDeviceInfo(hIF, "CAM_A", DEVICE_INFO_ID, nullptr, nullptr, &size), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid pBuf parameter(NULL)"));
    EXPECT_EQ(TLIZV_IFSetDeviceInfo(hIF, "CAM_X", DEVICE_INFO_ID, nullptr, &value, &size), GC_ERR_INVALID_ID);
}

TEST_F(InterfaceFunctions, BaseInterfaceSetsNoParameter)
{
    const IF_HANDLE hIF = openIF("IF_U3V");
    INFO_DATATYPE type = 0;
    const uint8_t value = 1;
    size_t size = 1;
    EXPECT_EQ(TLIZV_IFSetInterfaceParam(hIF, INTERFACE_INFO_DISPLAYNAME, &type, &value, &size),
              GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(type, INFO_DATATYPE_STRING);
    EXPECT_EQ(TLIZV_IFSetInterfaceParam(hIF, INTERFACE_INFO_DISPLAYNAME, nullptr, &value, &size),
              GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(TLIZV_IFGetDeviceInterfaceInfo(hIF, "CAM_C", 0, DEVICE_INFO_ID, &type, nullptr, &size),
              GC_ERR_INVALID_PARAMETER);
}

} // namespace
} // namespace zv::test
