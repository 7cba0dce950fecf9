// The firmware update as an application sees it: libquandor loads the driver plug-in, which finds the scripted
// producer's GigE-family file device; "UpdateDeviceFirmware@i" moves the image, the reset takes the device off
// the list and a device-list update of the application's brings it back. The program runs in a network namespace
// of its own and the own producer's GigE Vision interfaces are ignored.
#include "driverframework/FirmwareUpdateInfo.h"
#include "firmwareArchiveFixture.h"
#include "gentlcommon/GenTLExtensions.h"
#include "quandorScriptedFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quandortest {
namespace {

using zv::test::CScriptedProducerClient;
using zv::test::ScriptedValue;

constexpr const char* kInterfaceID = "ScriptedIF";
constexpr const char* kDeviceID = "FWDEV1";
constexpr const char* kFirmwareSerial = "FW000118";

// A camera that can acquire, with the file device's features.
std::string cameraDescription()
{
    std::string features = "<pFeature>Width</pFeature><pFeature>Height</pFeature><pFeature>PixelFormat</pFeature>"
                           "<pFeature>PayloadSize</pFeature><pFeature>AcquisitionMode</pFeature>"
                           "<pFeature>AcquisitionStart</pFeature><pFeature>AcquisitionStop</pFeature>";
    for (const std::string& name : CScriptedProducerClient::fileDeviceFeatures())
        features += "<pFeature>" + name + "</pFeature>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<RegisterDescription ModelName=\"KRV CA-RC1-2\" VendorName=\"Torvane\" StandardNameSpace=\"None\" "
           "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" "
           "MinorVersion=\"0\" SubMinorVersion=\"0\" ProductGuid=\"0\" VersionGuid=\"0\" "
           "xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n"
           "<Category Name=\"Root\"><pFeature>Camera</pFeature></Category>"
           "<Category Name=\"Camera\">" +
           features + "</Category>" + intRegister("WidthReg", 0x0) +
           "<Integer Name=\"Width\"><pValue>WidthReg</pValue></Integer>" + intRegister("HeightReg", 0x4) +
           "<Integer Name=\"Height\"><pValue>HeightReg</pValue></Integer>" + intRegister("PixelFormatReg", 0x8) +
           "<Enumeration Name=\"PixelFormat\"><EnumEntry Name=\"Mono8\" NameSpace=\"Standard\"><Value>17301505"
           "</Value></EnumEntry><pValue>PixelFormatReg</pValue></Enumeration>"
           "<IntSwissKnife Name=\"PayloadSize\"><pVariable Name=\"W\">Width</pVariable><pVariable Name=\"H\">Height"
           "</pVariable><Formula>W*H</Formula></IntSwissKnife>" +
           intRegister("AcquisitionModeReg", 0xC) +
           "<Enumeration Name=\"AcquisitionMode\"><EnumEntry Name=\"Continuous\"><Value>0</Value></EnumEntry>"
           "<pValue>AcquisitionModeReg</pValue></Enumeration>" +
           intRegister("AcquisitionStartReg", 0x10) +
           "<Command Name=\"AcquisitionStart\"><pValue>AcquisitionStartReg</pValue><CommandValue>1</CommandValue>"
           "</Command>" +
           intRegister("AcquisitionStopReg", 0x14) +
           "<Command Name=\"AcquisitionStop\"><pValue>AcquisitionStopReg</pValue><CommandValue>1</CommandValue>"
           "</Command>" +
           CScriptedProducerClient::fileDeviceXml() + "<Port Name=\"Device\"/>\n</RegisterDescription>\n";
}

// What the update reported to the application, and whether it has seen the device go.
struct Progress
{
    std::mutex mutex;
    std::vector<std::pair<uint32_t, uint32_t>> reports;
    std::atomic<bool> isAwaitingDevice{false};
};

int recordProgress(void* pUserData, const zv::FirmwareUpdateInfo* pInfo, uint32_t infoSize)
{
    auto* pProgress = static_cast<Progress*>(pUserData);
    if (pInfo == nullptr || infoSize != sizeof(zv::FirmwareUpdateInfo))
        return 1;
    const std::scoped_lock lock(pProgress->mutex);
    pProgress->reports.emplace_back(pInfo->firstValue, pInfo->secondValue);
    // 90 follows the first look at the state after the device went.
    if (pInfo->firstValue == 90 && pInfo->secondValue == 90)
        pProgress->isAwaitingDevice = true;
    return 0;
}

int writePointer(HOBJ hProp, void* pValue)
{
    ZvValSlot slot{};
    slot.ptrVal = pValue;
    ZvValBufferView view{3, 1, &slot};
    return zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, kFullAccess);
}

std::string firmwareImage()
{
    std::string image(2 * SCRIPTED_FILE_ACCESS_BUFFER_SIZE + 300, '\0');
    for (size_t index = 0; index < image.size(); ++index)
        image[index] = static_cast<char>((index * 37 + 11) & 0xFF);
    return image;
}

int writeText(HOBJ hProp, const std::string& text)
{
    ZvValSlot slot{};
    slot.textVal = text.c_str();
    ZvValBufferView view{4, 1, &slot};
    return zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, kFullAccess);
}

class QuandorFirmwareUpdateTest : public QuandorScriptedTest
{
protected:
    void SetUp() override
    {
        QuandorScriptedTest::SetUp();
        if (IsSkipped())
            return;
        scriptDevice();
        m_archive = sandbox() + "/work/fw.zvu";
        zv::test::writeArchive(m_archive,
                               {{"packageDescription.xml",
                                 zv::test::packageDescription({{"camera.fw", "1.0.1.0", {{"KRV*", "0.0", "99.0"}}}})},
                                {"camera.fw", firmwareImage()}});
    }

    // A camera of the maker's GigE family (product code "PA01", firmware 1.0.0.0) with two saved user sets.
    void scriptDevice()
    {
        CScriptedProducerClient& client = *m_pClient;
        client.addInterface(kInterfaceID);
        client.addDevice(kInterfaceID, kDeviceID);
        const auto deviceInfo = [&](int32_t command, const std::string& text) {
            client.setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kDeviceID, command,
                           ScriptedValue::text(text));
        };
        deviceInfo(DEVICE_INFO_VENDOR, "Torvane");
        deviceInfo(DEVICE_INFO_MODEL, "KRV CA-RC1-2");
        deviceInfo(DEVICE_INFO_SERIAL_NUMBER, kFirmwareSerial);
        deviceInfo(DEVICE_INFO_MANUFACTURER_SPECIFIC_INFO, "FW=1.0.0.0;PA01");
        client.setStreamCount(kDeviceID, 1);
        client.setDescription(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, "camera.xml", cameraDescription());
        client.setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, 0x0,
                            littleEndian32(64) + littleEndian32(48) + littleEndian32(0x01080001));
        // Away after its reset until the test brings it back.
        client.setFileDevice(kDeviceID, UINT32_MAX);
        client.setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, SCRIPTED_FILE_USER_SET_STORE,
                            littleEndian32(0) + littleEndian32(11) + littleEndian32(22));
    }

    std::string storedUserSets() const
    {
        return m_pClient->readRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, SCRIPTED_FILE_USER_SET_STORE,
                                        4 * SCRIPTED_FILE_USER_SET_COUNT);
    }

    std::string m_archive;
};

TEST_F(QuandorFirmwareUpdateTest, UpdatesAGigEFamilyDeviceAndKeepsItsUserSets)
{
    init();
    int32_t hDev = -1;
    ASSERT_EQ(DMR_GetDevice(&hDev, DMR_SEARCH_BY_SERIAL, kFirmwareSerial, 0, '*'), 0) << lastErrorText() << newLog();
    // The "GenICam" layout, whose update entry runs the family's flow.
    const HOBJ hLayout = findBelow(static_cast<HOBJ>(hDev), "InterfaceLayout");
    ASSERT_NE(hLayout, INVALID_ID);
    ASSERT_EQ(writeInt(hLayout, 2), 0);
    int32_t hDrv = -1;
    ASSERT_EQ(DMR_OpenDevice(hDev, &hDrv), 0) << lastErrorText();
    int32_t hFirmware = -1;
    ASSERT_EQ(DMR_FindList(hDrv, "FirmwareUpdate", dltSystemSettings, 0, &hFirmware), 0) << lastErrorText();
    const HOBJ hFileName = findBelow(static_cast<HOBJ>(hFirmware), "FileName");
    const HOBJ hStatus = findBelow(static_cast<HOBJ>(hFirmware), "UpdateStatusMessage");
    const HOBJ hUpdate = findBelow(static_cast<HOBJ>(hFirmware), "UpdateDeviceFirmware@i");
    ASSERT_NE(hFileName, INVALID_ID);
    ASSERT_NE(hStatus, INVALID_ID);
    ASSERT_NE(hUpdate, INVALID_ID);
    ASSERT_EQ(writeText(hFileName, m_archive), 0);
    Progress progress;
    const HOBJ hListener = findBelow(static_cast<HOBJ>(hFirmware), "ProgressListenerAddress");
    const HOBJ hUserData = findBelow(static_cast<HOBJ>(hFirmware), "ProgressListenerUserDataAddress");
    ASSERT_EQ(writePointer(hListener, reinterpret_cast<void*>(&recordProgress)), 0);
    ASSERT_EQ(writePointer(hUserData, &progress), 0);

    // The application keeps its device list current while the update runs, as the viewer's list thread does. The
    // device stays away until the update has seen it gone, then it comes back.
    std::atomic<bool> isUpdating{true};
    std::thread listUpdater([&] {
        bool isRestored = false;
        while (isUpdating.load()) {
            DMR_UpdateDeviceList(0, 0);
            if (!isRestored && progress.isAwaitingDevice.load()) {
                m_pClient->restoreDevice(kDeviceID);
                isRestored = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    int64_t result = -1;
    const int callResult = zvMethCall(hUpdate, nullptr, 0, &result, kFullAccess);
    isUpdating = false;
    listUpdater.join();

    EXPECT_EQ(callResult, 0);
    EXPECT_EQ(result, 0) << stringValue(hStatus);
    EXPECT_EQ(stringValue(hStatus), "Firmware update finished successfully.");
    {
        const std::scoped_lock lock(progress.mutex);
        // The archive opening, the save, the upload of one block, the reset, the device gone, the load.
        EXPECT_EQ(progress.reports, (std::vector<std::pair<uint32_t, uint32_t>>{
                                        {5, 5}, {10, 10}, {25, 25}, {25, 30}, {90, 86}, {90, 90}, {95, 95}}));
    }
    EXPECT_EQ(m_pClient->deviceFile(kDeviceID, "DeviceFirmware"), firmwareImage());
    EXPECT_EQ(m_pClient->deviceFile(kDeviceID, "DeviceFirmware", true), firmwareImage());
    EXPECT_EQ(storedUserSets(), littleEndian32(0) + littleEndian32(11) + littleEndian32(22));
    // The reset wiped the sets: these are the ones the update saved and loaded back.
    size_t resets = 0;
    for (const zv::test::AccessRecord& record : m_pClient->accesses("GCWritePort"))
        resets += record.number == SCRIPTED_FILE_DEVICE_RESET ? 1 : 0;
    EXPECT_EQ(resets, 1u);
    EXPECT_EQ(DMR_CloseDevice(hDrv, hDev), 0);
}

} // namespace
} // namespace quandortest
