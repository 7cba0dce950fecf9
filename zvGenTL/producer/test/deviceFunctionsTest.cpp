// The device functions DevGetParentIF to DevClose and their extensions, in process.
#include "gentlFunctionsTestFixture.h"

#include "praxen/DataStreamModule.h"
#include "praxen/producerRegistries.h"

#include "base/textHelpers.h"

namespace zv::test {
namespace {

using DeviceFunctions = GenTLFunctionsTest;
using DeviceFunctionsBeforeInit = ProducerTest;

constexpr const char* kNotOpenText = "Invalid device handle(Operation is only permitted for an open device)";

TEST_F(DeviceFunctionsBeforeInit, DeviceLockFormReportsTheHandleTheGlobalFormTheInitialisation)
{
    int notADevice = 0;
    uint32_t count = 5;
    EXPECT_EQ(DevGetNumDataStreams(&notADevice, &count), GC_ERR_INVALID_HANDLE);
    // GCGetLastError itself needs the initialisation.
    EXPECT_EQ(*GetThreadLastErrorCode(), GC_ERR_INVALID_HANDLE);
    EXPECT_STREQ(GetThreadLastErrorText(), kNotOpenText);
    EXPECT_EQ(count, 5u);
    IF_HANDLE hIF = nullptr;
    EXPECT_EQ(DevGetParentIF(&notADevice, &hIF), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(DevClose(&notADevice), GC_ERR_NOT_INITIALIZED);
}

TEST_F(DeviceFunctions, ClosedDeviceIsNoOpenDevice)
{
    const DEV_HANDLE hDevice = openDevice();
    uint32_t count = 0;
    EXPECT_EQ(DevGetNumDataStreams(hDevice, &count), GC_ERR_SUCCESS);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(DevGetNumDataStreams(hDevice, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid piNumChannel parameter(NULL)"));
    IF_HANDLE hIF = nullptr;
    EXPECT_EQ(DevGetParentIF(hDevice, &hIF), GC_ERR_SUCCESS);
    EXPECT_EQ(hIF, openIF("IF_GEV"));
    EXPECT_EQ(DevGetParentIF(hDevice, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid phIface parameter"));

    EXPECT_EQ(DevClose(hDevice), GC_ERR_SUCCESS);
    EXPECT_EQ(DevGetNumDataStreams(hDevice, &count), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_HANDLE, kNotOpenText));
    EXPECT_EQ(DevClose(hDevice), GC_ERR_INVALID_HANDLE);
    EXPECT_EQ(lastError(),
              errorOf(GC_ERR_INVALID_HANDLE, zv::sprintf("Invalid device handle(source pointer: 0x%p)", hDevice)));
    // Opened again it is the same module.
    EXPECT_EQ(openDevice(), hDevice);
}

TEST_F(DeviceFunctions, PortAndStreamIDs)
{
    const DEV_HANDLE hDevice = openDevice();
    EXPECT_EQ(DevGetPort(hDevice, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid hPort parameter(NULL)"));
    PORT_HANDLE hPort = nullptr;
    EXPECT_EQ(DevGetPort(hDevice, &hPort), GC_ERR_SUCCESS);
    EXPECT_NE(hPort, nullptr);
    EXPECT_NE(hPort, hDevice);
    size_t size = 0;
    EXPECT_EQ(DevGetDataStreamID(hDevice, 0, nullptr, &size), GC_ERR_SUCCESS);
    EXPECT_EQ(size, std::string("CAM_A_Stream_0").size() + 1);
    char id[64] = {};
    size = sizeof(id);
    EXPECT_EQ(DevGetDataStreamID(hDevice, 1, id, &size), GC_ERR_INVALID_INDEX);
    INFO_DATATYPE type = 0;
    size = sizeof(id);
    EXPECT_EQ(DevGetInfo(hDevice, DEVICE_INFO_DISPLAYNAME, &type, id, &size), GC_ERR_SUCCESS);
    EXPECT_STREQ(id, "FakeVendor CAM_A");
}

TEST_F(DeviceFunctions, OpenDataStreamChecksPointersIDAndIndex)
{
    const DEV_HANDLE hDevice = openDevice();
    EXPECT_EQ(DevOpenDataStream(hDevice, nullptr, nullptr), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "invalid phDataStream parameter(NULL)"));
    DS_HANDLE hStream = nullptr;
    EXPECT_EQ(DevOpenDataStream(hDevice, nullptr, &hStream), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "invalid psDataStreamID parameter(NULL)"));
    EXPECT_EQ(DevOpenDataStream(hDevice, "CAM_A_Stream_x", &hStream), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(hStream, nullptr);
    EXPECT_EQ(DevOpenDataStream(hDevice, "CAM_A_Stream_0", &hStream), GC_ERR_SUCCESS);
    ASSERT_NE(hStream, nullptr);
    DS_HANDLE hSecond = nullptr;
    EXPECT_EQ(DevOpenDataStream(hDevice, "CAM_A_Stream_0", &hSecond), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(hSecond, nullptr);
    DEV_HANDLE hParent = nullptr;
    EXPECT_EQ(DSGetParentDev(hStream, &hParent), GC_ERR_SUCCESS);
    EXPECT_EQ(hParent, hDevice);
}

// A wake-up request raised before a take waited: dropped in legacy mode, ending the next take otherwise.
bool dropsAStaleWakeUp(DS_HANDLE hStream)
{
    BlockingQueue<GenTLBuffer*>& queue = ResolveDataStreamHandle(hStream)->GetOutputQueue();
    queue.requestWakeUp();
    GenTLBuffer* pBuffer = nullptr;
    return queue.pop(0, &pBuffer) != BlockingQueue<GenTLBuffer*>::kPopWokenOrFailed;
}

TEST_F(DeviceFunctions, LegacyModeMakesTheOutputQueueDropStaleWakeUps)
{
    const DEV_HANDLE hDevice = openDevice();
    DS_HANDLE hStream = openStream(hDevice);
    EXPECT_FALSE(dropsAStaleWakeUp(hStream));
    ASSERT_EQ(DSClose(hStream), GC_ERR_SUCCESS);
    INFO_DATATYPE type = INFO_DATATYPE_BOOL8;
    const uint8_t on = 1;
    size_t size = 1;
    ASSERT_EQ(TLIZV_GCSetParam(TL_INFO_LEGACY_MODE, &type, &on, &size), GC_ERR_SUCCESS);
    hStream = openStream(hDevice);
    EXPECT_TRUE(dropsAStaleWakeUp(hStream));
}

TEST_F(DeviceFunctions, FailingCloseIsAnIOErrorAndTheDeviceLeavesTheOpenDevices)
{
    const DEV_HANDLE hDevice = openDevice();
    changeFakeDevice("CAM_A", [](FakeDevice& device) { device.closeFails = true; });
    EXPECT_EQ(DevClose(hDevice), GC_ERR_IO);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_IO, "Failed to close device CAM_A."));
    EXPECT_EQ(errorsOf("DevClose"), std::vector<std::string>{"DevClose: Failed to close device CAM_A..\n"});
    std::scoped_lock lock(producerLibrary().globalLock);
    EXPECT_TRUE(producerRegistries().openDevices.empty());
}

TEST_F(DeviceFunctions, DeviceListedButNoLongerOpenIsNotInitialised)
{
    const DEV_HANDLE hDevice = openDevice();
    fakeDevice(*ToInterfaceModule(openIF("IF_GEV")), "CAM_A").Close();
    seedLastError();
    const LastError before = lastError();
    EXPECT_EQ(DevClose(hDevice), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(lastError(), before);
    EXPECT_EQ(errorsOf("DevClose"),
              std::vector<std::string>{"DevClose: Device 'CAM_A' is currently not initialised.\n"});
    {
        std::scoped_lock lock(producerLibrary().globalLock);
        EXPECT_EQ(producerRegistries().openDevices.size(), 1u);
    }
    // Deleted with its interface, it leaves the open devices: its handle used to stay there, dangling.
    ASSERT_EQ(IFClose(openIF("IF_GEV")), GC_ERR_SUCCESS);
    {
        std::scoped_lock lock(producerLibrary().globalLock);
        EXPECT_TRUE(producerRegistries().openDevices.empty());
    }
    uint32_t count = 0;
    EXPECT_EQ(DevGetNumDataStreams(hDevice, &count), GC_ERR_INVALID_HANDLE);
}

TEST_F(DeviceFunctions, BaseDeviceSetsNoParameterAndAsksForTheBufferFirst)
{
    const DEV_HANDLE hDevice = openDevice();
    EXPECT_EQ(TLIZV_DevSetParam(hDevice, 12345, nullptr, 4), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid pBuf parameter(NULL)"));
    const uint32_t value = 1;
    EXPECT_EQ(TLIZV_DevSetParam(hDevice, DEVICE_INFO_ID, &value, sizeof(value)), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(TLIZV_DevSetInterfaceParam(hDevice, 0, DEVICE_INFO_ID, nullptr, 4), GC_ERR_INVALID_PARAMETER);
    EXPECT_EQ(lastError(), errorOf(GC_ERR_INVALID_PARAMETER, "Invalid pBuf parameter(NULL)"));
    INFO_DATATYPE type = 0;
    size_t size = 0;
    EXPECT_EQ(TLIZV_DevGetInterfaceParam(hDevice, 0, DEVICE_INFO_ID, &type, nullptr, &size), GC_ERR_INVALID_PARAMETER);
}

} // namespace
} // namespace zv::test
