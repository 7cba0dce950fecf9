// Acquisition as an application runs it: libquandor opens a camera of the maker's family on the scripted producer
// in each classic interface layout and takes images through requests, while a thread of the test plays the camera
// and hands every queued buffer back filled.
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/bufferInfoLayouts.h"
#include "quandorScriptedFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace quandortest::acquisition {
namespace {

using zv::test::ScriptedValue;

// The camera's identity. openInLayout finds the device by kSerial, so scriptCamera has to report
// the same text as its serial number.
constexpr const char* kInterfaceID = "ScriptedIF";
constexpr const char* kDeviceID = "ACQDEV1";
constexpr const char* kSerial = "AQ000141";
constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48;
// Equals 17301505, the decimal value of the Mono8 entry in the description below; the register
// content, the buffer record and that entry have to agree.
constexpr uint32_t kMono8 = 0x01080001;
constexpr int kImageCount = 10;
// An upper limit for one image, not a pause: the wait returns as soon as a request is done.
constexpr int kWaitTimeout_ms = 10000;
// Values written to the device's InterfaceLayout property before it is opened.
constexpr int32_t kLayoutDeviceSpecific = 1;
constexpr int32_t kLayoutGenICam = 2;

// A category's reference to a feature; the node of that name has to be defined elsewhere in the
// description.
std::string feature(const std::string& name)
{
    return "<pFeature>" + name + "</pFeature>";
}

// Yields two nodes: a register called name + "Reg" and the Integer that reads and writes it
// through pValue. Categories and formulas refer to the plain name, so "Width" is the feature and
// "WidthReg" its storage.
std::string integer(const std::string& name, uint64_t address, const std::string& access = "RW")
{
    return intRegister(name + "Reg", address, access) + "<Integer Name=\"" + name + "\"><pValue>" + name +
           "Reg</pValue></Integer>";
}

// Executing the command writes 1 to its register, which is write-only.
std::string command(const std::string& name, uint64_t address)
{
    return intRegister(name + "Reg", address, "WO") + "<Command Name=\"" + name + "\"><pValue>" + name +
           "Reg</pValue><CommandValue>1</CommandValue></Command>";
}

// A camera that acquires in every layout: the image format, the acquisition commands, the sensor size and the
// transport-layer category the classic layouts use.
std::string cameraDescription()
{
    // The register addresses here have to match what scriptCamera stores: Width, Height and
    // PixelFormat at 0x0, 0x4 and 0x8, and WidthMax, HeightMax and GevSCPSPacketSize at 0x20, 0x24
    // and 0x28. AcquisitionMode and the two commands, at 0xC to 0x14, get no value there.
    // PayloadSize is computed as W*H, 64 * 48 = 3072 bytes, which fits because the only pixel
    // format offered has one byte per pixel.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<RegisterDescription ModelName=\"KRV CA-RA1-2\" VendorName=\"Torvane\" StandardNameSpace=\"None\" "
           "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" "
           "MinorVersion=\"0\" SubMinorVersion=\"0\" ProductGuid=\"0\" VersionGuid=\"0\" "
           "xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n"
           "<Category Name=\"Root\">" +
           feature("ImageFormatControl") + feature("AcquisitionControl") + feature("TransportLayerControl") +
           "</Category><Category Name=\"ImageFormatControl\">" + feature("Width") + feature("Height") +
           feature("WidthMax") + feature("HeightMax") + feature("PixelFormat") + feature("PayloadSize") +
           "</Category><Category Name=\"AcquisitionControl\">" + feature("AcquisitionMode") +
           feature("AcquisitionStart") + feature("AcquisitionStop") +
           "</Category><Category Name=\"TransportLayerControl\">" + feature("GevSCPSPacketSize") + "</Category>" +
           integer("Width", 0x0) + integer("Height", 0x4) + integer("WidthMax", 0x20, "RO") +
           integer("HeightMax", 0x24, "RO") + intRegister("PixelFormatReg", 0x8) +
           "<Enumeration Name=\"PixelFormat\"><EnumEntry Name=\"Mono8\" NameSpace=\"Standard\"><Value>17301505"
           "</Value></EnumEntry><pValue>PixelFormatReg</pValue></Enumeration>"
           "<IntSwissKnife Name=\"PayloadSize\"><pVariable Name=\"W\">Width</pVariable><pVariable Name=\"H\">Height"
           "</pVariable><Formula>W*H</Formula></IntSwissKnife>" +
           intRegister("AcquisitionModeReg", 0xC) +
           "<Enumeration Name=\"AcquisitionMode\"><EnumEntry Name=\"Continuous\"><Value>0</Value></EnumEntry>"
           "<EnumEntry Name=\"SingleFrame\"><Value>1</Value></EnumEntry><EnumEntry Name=\"MultiFrame\"><Value>2"
           "</Value></EnumEntry><pValue>AcquisitionModeReg</pValue></Enumeration>" +
           command("AcquisitionStart", 0x10) + command("AcquisitionStop", 0x14) + integer("GevSCPSPacketSize", 0x28) +
           "<Port Name=\"Device\"/>\n</RegisterDescription>\n";
}

// What the camera reports of every buffer it fills: a whole Mono8 image; the producer adds the buffer's own base
// and user pointer.
std::string filledBufferRecord()
{
    // Value-initialised, so every field not set below reports zero.
    zv::BufferInfoFullRecord record{};
    // 64 * 48 = 3072 bytes, the same number the description's PayloadSize yields.
    record.sizeFilled = kWidth * kHeight;
    record.dataSize = record.sizeFilled;
    record.payloadType = PAYLOAD_TYPE_IMAGE;
    record.pixelFormatNamespace = PIXELFORMAT_NAMESPACE_PFNC_32BIT;
    record.pixelFormat = kMono8;
    record.width = kWidth;
    record.height = kHeight;
    record.imagePresent = 1;
    // Built from pointer and length, because the record holds zero bytes that would end a C string
    // early.
    return std::string(reinterpret_cast<const char*>(&record), sizeof(record));
}

// One parameter set of the suite. The name becomes part of the test's name, so it has to be unique
// and made of letters, digits or underscores.
struct LayoutCase
{
    const char* name;
    // The product code after the firmware version: it makes the device a member of the family.
    const char* manufacturerInfo;
    // One of the kLayout values above; openInLayout writes it to the device.
    int32_t interfaceLayout;
};

// A test calls scriptCamera first and openInLayout second: the search by serial number can only
// find a device that has been scripted.
class QuandorAcquisitionTest : public QuandorScriptedTest, public ::testing::WithParamInterface<LayoutCase>
{
protected:
    // Builds the device from the outside in: interface, device, its information, then stream,
    // description, registers and buffer record. The interface comes first because addDevice refers
    // to it by ID.
    void scriptCamera(const std::string& manufacturerInfo)
    {
        client().addInterface(kInterfaceID);
        client().addDevice(kInterfaceID, kDeviceID);
        const auto deviceInfo = [&](int32_t command, const std::string& text) {
            client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kDeviceID, command,
                             ScriptedValue::text(text));
        };
        // Vendor and model repeat the VendorName and ModelName of the description.
        deviceInfo(DEVICE_INFO_VENDOR, "Torvane");
        deviceInfo(DEVICE_INFO_MODEL, "KRV CA-RA1-2");
        deviceInfo(DEVICE_INFO_SERIAL_NUMBER, kSerial);
        deviceInfo(DEVICE_INFO_TLTYPE, "GEV");
        deviceInfo(DEVICE_INFO_MANUFACTURER_SPECIFIC_INFO, manufacturerInfo);
        // A single stream, so index 0 in streamID() names the one that delivers the images.
        client().setStreamCount(kDeviceID, 1);
        client().setDescription(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, "camera.xml", cameraDescription());
        // Twelve bytes from 0x0: Width, Height and PixelFormat, four bytes each.
        client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, 0x0,
                              littleEndian32(kWidth) + littleEndian32(kHeight) + littleEndian32(kMono8));
        // A second block from 0x20: WidthMax and HeightMax equal the current size, followed by a
        // packet size of 1500.
        client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, 0x20,
                              littleEndian32(kWidth) + littleEndian32(kHeight) + littleEndian32(1500));
        // Stored for the stream and not for a single buffer, so one record describes each
        // delivered image.
        client().setInfo(SCRIPTED_TABLE_BUFFER_INFO, SCRIPTED_MODULE_STREAM, streamID(), BUFFER_INFO_FULL,
                         ScriptedValue::raw(INFO_DATATYPE_BUFFER, filledBufferRecord()));
    }

    // Used both for scripting the buffer record and for the camera thread, so both address the
    // same stream.
    static std::string streamID() { return zv::test::CScriptedProducerClient::streamModuleID(kDeviceID, 0); }

    // The device opened in layout; its driver handle.
    int32_t openInLayout(int32_t layout)
    {
        // Runs after the scripting, so that the driver meets a complete camera.
        init();
        // The checks in this function are EXPECTs, since ASSERT macros need a function returning
        // void. The handles start at -1, so an open that fails without setting one is caught by
        // the caller's ASSERT_GE.
        int32_t hDev = -1;
        EXPECT_EQ(DMR_GetDevice(&hDev, DMR_SEARCH_BY_SERIAL, kSerial, 0, '*'), 0) << lastErrorText() << newLog();
        // Kept because closing needs the device handle as well as the driver handle.
        m_hDev = hDev;
        const HOBJ hLayout = findBelow(static_cast<HOBJ>(hDev), "InterfaceLayout");
        EXPECT_NE(hLayout, INVALID_ID);
        // Written before DMR_OpenDevice, so that the open already takes place in this layout.
        EXPECT_EQ(writeInt(hLayout, layout), 0);
        int32_t hDrv = -1;
        EXPECT_EQ(DMR_OpenDevice(hDev, &hDrv), 0) << lastErrorText() << newLog();
        return hDrv;
    }

    int32_t m_hDev = -1;
};

// The camera: every buffer the driver queues comes back filled, until the test ends.
class CameraThread
{
public:
    // The thread holds its own copy of streamID but only a reference to client, which has to
    // outlive this object.
    CameraThread(zv::test::CScriptedProducerClient& client, std::string streamID)
        : m_thread([this, &client, streamID] {
              while (m_isRunning.load()) {
                  // After a delivery the loop tries again at once; it sleeps 1 ms only when
                  // nothing was delivered, which keeps an idle camera from spinning.
                  if (!client.deliverBuffer(streamID))
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    // The flag has to be cleared before the join, or the loop would never end. The join waits at
    // most for the pass in progress.
    ~CameraThread()
    {
        m_isRunning = false;
        m_thread.join();
    }
    // The thread reads m_isRunning through this, so the object must stay where it is; deleting the
    // copies suppresses the moves too.
    CameraThread(const CameraThread&) = delete;
    CameraThread& operator=(const CameraThread&) = delete;

private:
    // Declared before m_thread: members are initialised in this order, and the thread reads the
    // flag as soon as it starts.
    std::atomic<bool> m_isRunning{true};
    std::thread m_thread;
};

// Takes the images one at a time, each request queued, awaited, checked and unlocked before the
// next, and then judges from the producer's call log how the driver got them.
TEST_P(QuandorAcquisitionTest, AcquiresTenImagesThroughTheProducersStream)
{
    scriptCamera(GetParam().manufacturerInfo);
    const int32_t hDrv = openInLayout(GetParam().interfaceLayout);
    ASSERT_GE(hDrv, 0);
    {
        // The block ends the camera thread before the log is read and the device closed. A failing
        // ASSERT inside also leaves through the destructor, so the thread is joined on that path
        // too.
        const CameraThread camera(client(), streamID());
        for (int image = 0; image < kImageCount; ++image) {
            SCOPED_TRACE(image);
            int requestUsed = -1;
            ASSERT_EQ(DMR_ImageRequestSingle(hDrv, 0, &requestUsed), 0) << lastErrorText();
            int requestNr = -1;
            // requestNr tells which request finished; the result, the size and the unlock below
            // all refer to it.
            ASSERT_EQ(DMR_ImageRequestWaitFor(hDrv, kWaitTimeout_ms, 0, &requestNr), 0) << lastErrorText() << newLog();
            RequestResult result{};
            ASSERT_EQ(DMR_GetImageRequestResult(hDrv, requestNr, &result), 0);
            ASSERT_EQ(result.result, 0) << newLog();
            int width = 0;
            int height = 0;
            // The height comes before the width in this call. As 64 and 48 differ, swapped values
            // would fail the checks.
            EXPECT_EQ(DMR_GetImageRequestBufferData(hDrv, requestNr, nullptr, nullptr, &height, &width, nullptr,
                                                    nullptr, nullptr),
                      0);
            EXPECT_EQ(width, static_cast<int>(kWidth));
            EXPECT_EQ(height, static_cast<int>(kHeight));
            // Unlocked in each pass, so no finished request stays held while the next one is
            // queued.
            ASSERT_EQ(DMR_ImageRequestUnlock(hDrv, requestNr), 0);
        }
    }
    const std::vector<std::string> calls = client().callLog();
    const auto count = [&](const char* function) { return std::count(calls.begin(), calls.end(), function); };
    // Exactly one: the stream stays open across all ten images.
    EXPECT_EQ(count("DevOpenDataStream"), 1);
    // The number of buffers is left to the driver, so only a minimum is checked.
    EXPECT_GE(count("DSAnnounceBuffer"), 1);
    // Each image needs a queued buffer, hence at least ten; the driver may queue more ahead. Only
    // this extension function counts, not the standard DSQueueBuffer.
    EXPECT_GE(count("TLIZV_DSQueueBufferEx"), kImageCount);
    EXPECT_EQ(DMR_CloseDevice(hDrv, m_hDev), 0) << lastErrorText();
}

// S and X differ in the product code and share the layout; S and GenICam share the code and differ
// in the layout. A failure can thus be narrowed to one of the two.
INSTANTIATE_TEST_SUITE_P(Layouts, QuandorAcquisitionTest,
                         ::testing::Values(LayoutCase{"S", "FW=1.0.0.0;K123", kLayoutDeviceSpecific},
                                           LayoutCase{"X", "FW=1.0.0.0;XG12", kLayoutDeviceSpecific},
                                           LayoutCase{"GenICam", "FW=1.0.0.0;K123", kLayoutGenICam}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quandortest::acquisition
