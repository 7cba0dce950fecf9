// The driver function interface and the open-device map, on the library's own classes, bound to a fake plug-in's
// interface list by a real DMR_OpenDevice.
#include "DeviceManager.h"
#include "base/Exceptions.h"
#include "quandorTestEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace quandortest {
namespace {

class FunctionInterface : public QuandorTest
{
protected:
    // Opens device 0 of zvArdex (with the knobs set before); false when that failed.
    bool open()
    {
        installPlugin("ardex_1_4_2");
        init();
        m_hDev = devices().at(0);
        if (DMR_OpenDevice(m_hDev, &m_hDrv) != 0)
            return false;
        m_pActive = zv::deviceManager().findOpenDevice(m_hDrv);
        return m_pActive != nullptr;
    }
    void TearDown() override
    {
        m_pActive.reset();
        QuandorTest::TearDown();
    }
    const zv::DeviceDriverFunctionInterface& dfi() const { return m_pActive->functionInterface(); }
    // The handle of an entry of a list below the driver handle, by path and entry name.
    HOBJ entryOf(const char* path, const char* name) const
    {
        ParamRecord in{};
        in.type = prtString;
        in.value.pcRep = const_cast<char*>(path);
        ParamRecord out{};
        EXPECT_EQ(zvCompGetParam(static_cast<HOBJ>(m_hDrv), pidListByPath, &in, 1, &out, 1, 1), 0) << path;
        return entryByName(listBehind(out.value.hObj), name);
    }

    int32_t m_hDev = -1;
    int32_t m_hDrv = -1;
    std::shared_ptr<zv::ActiveDeviceData> m_pActive;
};

TEST_F(FunctionInterface, BindsEveryMethodAndList)
{
    ASSERT_TRUE(open()) << lastErrorText();
    EXPECT_EQ(dfi().driverHandle(), m_hDrv);
    for (int i = 0; i < zv::dmMethodCount; ++i)
        EXPECT_NE(dfi().method(static_cast<zv::TDriverMethod>(i)), INVALID_ID) << i;
    EXPECT_EQ(componentName(dfi().method(zv::dmImageRequestWaitFor)), "ImageRequestWaitFor@iii");
    EXPECT_EQ(componentName(dfi().requests()), "Requests");
    EXPECT_EQ(componentName(dfi().digitalInputUpdate()), "Update@v");
    EXPECT_EQ(componentName(dfi().deviceSpecificData()), "DeviceSpecificData");
    EXPECT_EQ(componentName(dfi().cameraDescriptions()), "CameraDescriptions");
    ASSERT_EQ(dfi().rtcPrograms().size(), 2u);
    EXPECT_EQ(componentName(dfi().rtcPrograms()[1]), "Program1");
    EXPECT_TRUE(m_pActive->hasDeviceMutex());
}

TEST_F(FunctionInterface, AbsentMethodIsNotAvailableAndNothingIsCalled)
{
    setKnob("zvArdex", "OMIT", "SaveSystemToDefault@i,ImageRequestSingle@ii");
    ASSERT_TRUE(open());
    EXPECT_EQ(dfi().method(zv::dmSaveSystemToDefault), INVALID_ID);
    EXPECT_EQ(dfi().invokeMethod(dfi().method(zv::dmSaveSystemToDefault)), DMR_FEATURE_NOT_AVAILABLE);
    EXPECT_EQ(lastErrorCode(), DMR_FEATURE_NOT_AVAILABLE);
    EXPECT_EQ(lastErrorText(), "Requested function is not available");
    EXPECT_EQ(dfi().invokeMethodI(dfi().method(zv::dmImageRequestSingle), 0), DMR_FEATURE_NOT_AVAILABLE);
    EXPECT_EQ(dfi().invokeMethodI(dfi().requests(), 0), DMR_FEATURE_NOT_AVAILABLE) << "a list is no method";
    EXPECT_TRUE(journalWith("Call ").empty());
}

TEST_F(FunctionInterface, NonZeroResultBecomesLastErrorZeroLeavesIt)
{
    setKnob("zvArdex", "METHOD_RESULTS", "AcquisitionStart@i=-2119");
    ASSERT_TRUE(open());
    EXPECT_EQ(dfi().invokeMethod(dfi().method(zv::dmAcquisitionStart)), DEV_WAIT_FOR_REQUEST_FAILED);
    EXPECT_EQ(lastErrorCode(), -2119);
    EXPECT_EQ(lastErrorText(), "Calling function 'AcquisitionStart@i' returned -2119");
    kelvaneSetLastError(-1, "before");
    EXPECT_EQ(dfi().invokeMethod(dfi().method(zv::dmAcquisitionStop)), 0);
    EXPECT_EQ(lastErrorText(), "before");
    EXPECT_EQ(journalWith("Call Methods/"), (std::vector<std::string>{"zvArdex Call Methods/AcquisitionStart@i",
                                                                      "zvArdex Call Methods/AcquisitionStop@i"}));
}

TEST_F(FunctionInterface, InvokersPassTheirArgumentsAndReturnTheResult)
{
    setKnob("zvArdex", "METHOD_RESULTS", "ImageRequestSingle@ii=3,ImageRequestWaitFor@iii=-2119");
    ASSERT_TRUE(open());
    kelvaneSetLastError(-1, "before");
    EXPECT_EQ(dfi().invokeMethodI(dfi().method(zv::dmImageRequestSingle), 1), 3);
    EXPECT_EQ(dfi().invokeMethodII(dfi().method(zv::dmImageRequestWaitFor), 500, 2), -2119);
    EXPECT_EQ(lastErrorText(), "before") << "only invokeMethod stores its result";
    EXPECT_EQ(dfi().invokeMethodSII(dfi().method(zv::dmSaveSettings), "Base", 0x4000, 1), 0);
    EXPECT_EQ(journalWith("Call Methods/"),
              (std::vector<std::string>{"zvArdex Call Methods/ImageRequestSingle@ii 1",
                                        "zvArdex Call Methods/ImageRequestWaitFor@iii 500 2",
                                        "zvArdex Call Methods/SaveSettings@isii 'Base' 16384 1"}));
}

TEST_F(FunctionInterface, CreateListWithoutMethodThrowsTheTreeError)
{
    ASSERT_TRUE(open());
    HOBJ hList = 0;
    EXPECT_THROW(dfi().invokeCreateListMethod(INVALID_ID, "Name", "Base", &hList), zv::Ezv);
    EXPECT_EQ(hList, 0u);
}

TEST_F(FunctionInterface, CameraDescriptionMethodsRunOnDescriptionsOnly)
{
    ASSERT_TRUE(open());
    const HOBJ hStandard = entryOf("CameraDescriptions", "Standard");
    const HOBJ hCustom = entryOf("CameraDescriptions", "Custom");
    EXPECT_EQ(dfi().invokeCameraDescriptionMethod(hStandard, "Export@i", nullptr), 0);
    const std::string newName = "Mine";
    EXPECT_EQ(dfi().invokeCameraDescriptionMethod(hCustom, "Copy@is", &newName), 0);
    EXPECT_EQ(journalWith("Call "),
              (std::vector<std::string>{"zvArdex Call Standard/Export@i", "zvArdex Call Custom/Copy@is 'Mine'"}));
    // A program of the controller stands at the same index in another list.
    const HOBJ hProgram = entryOf("IOSubSystem/HardwareRealTimeController", "Program1");
    ASSERT_EQ(hProgram & 0xFFFFu, hCustom & 0xFFFFu);
    for (const HOBJ hWrong : {hProgram, static_cast<HOBJ>(INVALID_ID)}) {
        EXPECT_EQ(dfi().invokeCameraDescriptionMethod(hWrong, "Export@i", nullptr), DMR_CAMERA_DESCRIPTION_INVALID);
        char expected[128];
        snprintf(expected, sizeof(expected), "The provided handle(0x%08x) does NOT reference a camera description",
                 hWrong);
        EXPECT_EQ(lastErrorText(), expected);
    }
    EXPECT_EQ(journalWith("Call ").size(), 2u);
}

TEST_F(FunctionInterface, WithoutCameraDescriptionsTheyAreNotSupported)
{
    setKnob("zvArdex", "OMIT", "CameraDescriptions");
    ASSERT_TRUE(open());
    EXPECT_EQ(dfi().invokeCameraDescriptionMethod(0, "Export@i", nullptr), DMR_FEATURE_NOT_AVAILABLE);
    EXPECT_EQ(lastErrorText(), "Camera descriptions are not supported by this device");
}

TEST_F(FunctionInterface, RTCProgramMethodsRunOnProgramsOnly)
{
    ASSERT_TRUE(open());
    const HOBJ hProgram = dfi().rtcPrograms().at(1);
    EXPECT_EQ(dfi().invokeRTCProgramMethod(hProgram, "Load@i"), 0);
    EXPECT_EQ(journalWith("Call "), (std::vector<std::string>{"zvArdex Call Program1/Load@i"}));
    const HOBJ hDescription = entryOf("CameraDescriptions", "Custom");
    EXPECT_EQ(dfi().invokeRTCProgramMethod(hDescription, "Load@i"), DEV_INVALID_RTC_NUMBER);
    char expected[64];
    snprintf(expected, sizeof(expected), "Invalid RTC handle(0x%08x)", hDescription);
    EXPECT_EQ(lastErrorText(), expected);
    EXPECT_EQ(journalWith("Call ").size(), 1u);
}

TEST_F(FunctionInterface, DigitalInputsAreUpdatedWhenTheDriverCan)
{
    ASSERT_TRUE(open());
    dfi().updateDigitalInputs();
    EXPECT_EQ(journalWith("Call "), (std::vector<std::string>{"zvArdex Call IOSubSystem/Update@v"}));
}

// A tree error while binding: one log line, what was found stays, the rest stays unbound.
TEST_F(FunctionInterface, TreeErrorWhileBindingKeepsWhatWasFound)
{
    setKnob("zvArdex", "OMIT", "ImagingSubsystem");
    ASSERT_TRUE(open());
    const std::string log = newLog();
    const std::string line = "DeviceDriverFunctionInterface: exception: ";
    ASSERT_NE(log.find(line), std::string::npos) << log;
    EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << "logged once";
    EXPECT_EQ(dfi().invokeMethod(dfi().method(zv::dmAcquisitionStart)), 0);
    EXPECT_EQ(dfi().requests(), INVALID_ID);
    EXPECT_EQ(dfi().digitalInputUpdate(), INVALID_ID);
    EXPECT_TRUE(dfi().rtcPrograms().empty());
    EXPECT_EQ(dfi().deviceSpecificData(), INVALID_ID);
    EXPECT_EQ(dfi().cameraDescriptions(), INVALID_ID);
    dfi().updateDigitalInputs();
    EXPECT_EQ(journalWith("Call "), (std::vector<std::string>{"zvArdex Call Methods/AcquisitionStart@i"}));
}

using DeviceBinding = FunctionInterface;

TEST_F(DeviceBinding, BindsTheDeviceListsMethods)
{
    installPlugin("ardex_1_4_2");
    init();
    const std::shared_ptr<zv::Device> pDevice = zv::deviceManager().findDevice(static_cast<HOBJ>(devices().at(0)));
    ASSERT_NE(pDevice, nullptr);
    EXPECT_EQ(pDevice->entryName(), deviceEntryName("zvArdex", 0));
    EXPECT_EQ(componentName(pDevice->setDeviceIDMethod()), "SetDeviceID@ii");
    EXPECT_EQ(componentName(pDevice->updateFirmwareMethod()), "UpdateFirmware@i");
    EXPECT_EQ(componentName(pDevice->createUserDataMethod()), "CreateUserDataEntry@i");
    EXPECT_EQ(componentName(pDevice->deleteUserDataMethod()), "DeleteUserDataEntry@ii");
    EXPECT_EQ(componentName(pDevice->writeUserDataMethod()), "WriteUserDataToHardware@i");
    EXPECT_EQ(pDevice->driverHandle(), -1);
}

TEST_F(DeviceBinding, AbsentMethodsStayUnbound)
{
    setKnob("zvArdex", "OMIT", "UpdateFirmware@i,UserData");
    installPlugin("ardex_1_4_2");
    init();
    const std::shared_ptr<zv::Device> pDevice = zv::deviceManager().findDevice(static_cast<HOBJ>(devices().at(0)));
    ASSERT_NE(pDevice, nullptr);
    EXPECT_NE(pDevice->setDeviceIDMethod(), INVALID_ID);
    EXPECT_EQ(pDevice->updateFirmwareMethod(), INVALID_ID);
    EXPECT_EQ(pDevice->createUserDataMethod(), INVALID_ID);
    EXPECT_EQ(pDevice->deleteUserDataMethod(), INVALID_ID);
    EXPECT_EQ(pDevice->writeUserDataMethod(), INVALID_ID);
}

using OpenDeviceMap = FunctionInterface;

// An export that found an open device keeps it alive while another thread closes the device.
TEST_F(OpenDeviceMap, FoundEntryOutlivesTheClose)
{
    ASSERT_TRUE(open());
    ASSERT_EQ(DMR_CloseDevice(m_hDrv, m_hDev), 0);
    EXPECT_EQ(zv::deviceManager().findOpenDevice(m_hDrv), nullptr);
    EXPECT_EQ(m_pActive->deviceHandle(), static_cast<HOBJ>(m_hDev));
    EXPECT_FALSE(m_pActive->hasDeviceMutex()) << "the mutex goes with the close, not with the last reference";
    EXPECT_EQ(dfi().driverHandle(), m_hDrv);
}

// Threads open and close their own devices while another looks them up; the map has a lock of its own.
TEST_F(OpenDeviceMap, ConcurrentOpenCloseAndLookups)
{
    constexpr int kDeviceCount = 3;
    constexpr int kRoundCount = 50;
    installPlugin("ardex_1_4_2");
    setKnob("zvArdex", "DEVICES", "S0,F,P,0;S1,F,P,1;S2,F,P,2");
    init();
    const std::vector<int32_t> all = devices();
    ASSERT_EQ(all.size(), static_cast<size_t>(kDeviceCount));
    std::atomic<bool> isDone{false};
    std::atomic<int> failures{0};
    std::atomic<int> hits{0};
    std::barrier start(kDeviceCount + 1);
    std::vector<std::thread> threads;
    for (int i = 0; i < kDeviceCount; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            for (int round = 0; round < kRoundCount; ++round) {
                int32_t hDrv = -1;
                if (DMR_OpenDevice(all[i], &hDrv) != 0 || DMR_CloseDevice(hDrv, all[i]) != 0)
                    ++failures;
            }
        });
    }
    threads.emplace_back([&] {
        start.arrive_and_wait();
        while (!isDone) {
            for (int32_t hDev : all) {
                int32_t hDrv = -1;
                if (DMR_GetDriverHandle(hDev, &hDrv) == 0 && hDrv != -1 &&
                    zv::deviceManager().findOpenDevice(hDrv) != nullptr)
                    ++hits;
            }
        }
    });
    for (int i = 0; i < kDeviceCount; ++i)
        threads[i].join();
    isDone = true;
    threads.back().join();
    EXPECT_EQ(failures, 0);
    for (int32_t hDev : all) {
        int32_t hDrv = 0;
        EXPECT_EQ(DMR_GetDriverHandle(hDev, &hDrv), 0);
        EXPECT_EQ(hDrv, -1);
    }
}

} // namespace
} // namespace quandortest
