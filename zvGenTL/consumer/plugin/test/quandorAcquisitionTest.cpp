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
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace quandortest::acquisition {
namespace {

using zv::test::ScriptedValue;

constexpr const char* kInterfaceID = "ScriptedIF";
constexpr const char* kDeviceID = "ACQDEV1";
constexpr const char* kAcquisitionSerial = "AQ000141";
constexpr uint32_t kWidth = 64;
constexpr uint32_t kHeight = 48;
constexpr uint32_t kMono8 = 0x01080001;
constexpr int kImageCount = 10;
constexpr int kWaitTimeout_ms = 10000;
constexpr int32_t kLayoutDeviceSpecific = 1;
constexpr int32_t kLayoutGenICam = 2;

std::string feature(const std::string& name)
{
    return "<pFeature>" + name + "</pFeature>";
}

std::string integer(const std::string& name, uint64_t address, const std::string& access = "RW")
{
    return intRegister(name + "Reg", address, access) + "<Integer Name=\"" + name + "\"><pValue>" + name +
           "Reg</pValue></Integer>";
}

std::string command(const std::string& name, uint64_t address)
{
    return intRegister(name + "Reg", address, "WO") + "<Command Name=\"" + name + "\"><pValue>" + name +
           "Reg</pValue><CommandValue>1</CommandValue></Command>";
}

// What a camera leaves out of, or adds to, the description that acquires in every layout.
struct CameraShape
{
    bool hasTransportLayerControl = true;
    // A digital I/O category with a line selector; the line's mode with hasLineMode.
    bool hasDigitalIO = false;
    bool hasLineMode = true;
    // Width's register lies outside the device's register space: every read of it fails at the producer.
    bool isWidthUnreadable = false;
};

std::string digitalIO(const CameraShape& shape)
{
    if (!shape.hasDigitalIO)
        return std::string();
    std::string xml = "<Category Name=\"DigitalIOControl\">" + feature("LineSelector") +
                      (shape.hasLineMode ? feature("LineMode") : std::string()) + "</Category>" +
                      intRegister("LineSelectorReg", 0x30) +
                      "<Enumeration Name=\"LineSelector\"><EnumEntry Name=\"Line0\"><Value>0</Value></EnumEntry>"
                      "<pValue>LineSelectorReg</pValue></Enumeration>";
    if (shape.hasLineMode)
        xml += intRegister("LineModeReg", 0x34) +
               "<Enumeration Name=\"LineMode\"><EnumEntry Name=\"Input\"><Value>0</Value></EnumEntry>"
               "<EnumEntry Name=\"Output\"><Value>1</Value></EnumEntry><pValue>LineModeReg</pValue></Enumeration>";
    return xml;
}

// The stream channel features of the transport-layer category; the classic layouts lock those a start must not
// change, and refuse to start without them.
std::string transportLayerControl()
{
    return "<Category Name=\"TransportLayerControl\">" + feature("GevSCPInterfaceIndex") + feature("GevSCPHostPort") +
           feature("GevSCPSPacketSize") + feature("GevSCDA") + feature("GevSCPD") + "</Category>";
}

// A camera that acquires in every layout: the image format, the acquisition commands, the sensor size and the
// transport-layer category the classic layouts use.
std::string cameraDescription(const CameraShape& shape = {})
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<RegisterDescription ModelName=\"KRV CA-RA1-2\" VendorName=\"Torvane\" StandardNameSpace=\"None\" "
           "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" "
           "MinorVersion=\"0\" SubMinorVersion=\"0\" ProductGuid=\"0\" VersionGuid=\"0\" "
           "xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n"
           "<Category Name=\"Root\">" +
           feature("ImageFormatControl") + feature("AcquisitionControl") +
           (shape.hasTransportLayerControl ? feature("TransportLayerControl") : std::string()) +
           (shape.hasDigitalIO ? feature("DigitalIOControl") : std::string()) +
           "</Category><Category Name=\"ImageFormatControl\">" + feature("Width") + feature("Height") +
           feature("WidthMax") + feature("HeightMax") + feature("PixelFormat") + feature("PayloadSize") +
           "</Category><Category Name=\"AcquisitionControl\">" + feature("AcquisitionMode") +
           feature("AcquisitionStart") + feature("AcquisitionStop") + "</Category>" +
           (shape.hasTransportLayerControl ? transportLayerControl() : std::string()) + digitalIO(shape) +
           integer("Width", shape.isWidthUnreadable ? 0x20000 : 0x0) + integer("Height", 0x4) +
           integer("WidthMax", 0x20, "RO") + integer("HeightMax", 0x24, "RO") + intRegister("PixelFormatReg", 0x8) +
           "<Enumeration Name=\"PixelFormat\"><EnumEntry Name=\"Mono8\" NameSpace=\"Standard\"><Value>17301505"
           "</Value></EnumEntry><pValue>PixelFormatReg</pValue></Enumeration>"
           "<IntSwissKnife Name=\"PayloadSize\"><pVariable Name=\"W\">Width</pVariable><pVariable Name=\"H\">Height"
           "</pVariable><Formula>W*H</Formula></IntSwissKnife>" +
           intRegister("AcquisitionModeReg", 0xC) +
           "<Enumeration Name=\"AcquisitionMode\"><EnumEntry Name=\"Continuous\"><Value>0</Value></EnumEntry>"
           "<EnumEntry Name=\"SingleFrame\"><Value>1</Value></EnumEntry><EnumEntry Name=\"MultiFrame\"><Value>2"
           "</Value></EnumEntry><pValue>AcquisitionModeReg</pValue></Enumeration>" +
           command("AcquisitionStart", 0x10) + command("AcquisitionStop", 0x14) + integer("GevSCPSPacketSize", 0x28) +
           integer("GevSCPInterfaceIndex", 0x40) + integer("GevSCPHostPort", 0x44) + integer("GevSCDA", 0x48) +
           integer("GevSCPD", 0x4C) + "<Port Name=\"Device\"/>\n</RegisterDescription>\n";
}

// What the camera reports of every buffer it fills: a whole Mono8 image; the producer adds the buffer's own base
// and user pointer.
std::string filledBufferRecord()
{
    zv::BufferInfoFullRecord record{};
    record.sizeFilled = kWidth * kHeight;
    record.dataSize = record.sizeFilled;
    record.payloadType = PAYLOAD_TYPE_IMAGE;
    record.pixelFormatNamespace = PIXELFORMAT_NAMESPACE_PFNC_32BIT;
    record.pixelFormat = kMono8;
    record.width = kWidth;
    record.height = kHeight;
    record.imagePresent = 1;
    return std::string(reinterpret_cast<const char*>(&record), sizeof(record));
}

struct LayoutCase
{
    const char* name;
    // The product code after the firmware version: it makes the device a member of the family.
    const char* manufacturerInfo;
    int32_t interfaceLayout;
};

class ScriptedCameraTest : public QuandorScriptedTest
{
protected:
    void scriptCamera(const std::string& manufacturerInfo, const CameraShape& shape = {})
    {
        client().addInterface(kInterfaceID);
        client().addDevice(kInterfaceID, kDeviceID);
        const auto deviceInfo = [&](int32_t command, const std::string& text) {
            client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kDeviceID, command,
                             ScriptedValue::text(text));
        };
        deviceInfo(DEVICE_INFO_VENDOR, "Torvane");
        deviceInfo(DEVICE_INFO_MODEL, "KRV CA-RA1-2");
        deviceInfo(DEVICE_INFO_SERIAL_NUMBER, kAcquisitionSerial);
        deviceInfo(DEVICE_INFO_TLTYPE, "GEV");
        deviceInfo(DEVICE_INFO_MANUFACTURER_SPECIFIC_INFO, manufacturerInfo);
        client().setStreamCount(kDeviceID, 1);
        client().setDescription(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, "camera.xml", cameraDescription(shape));
        client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, 0x0,
                              littleEndian32(kWidth) + littleEndian32(kHeight) + littleEndian32(kMono8));
        client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, 0x20,
                              littleEndian32(kWidth) + littleEndian32(kHeight) + littleEndian32(1500));
        client().setInfo(SCRIPTED_TABLE_BUFFER_INFO, SCRIPTED_MODULE_STREAM, streamID(), BUFFER_INFO_FULL,
                         ScriptedValue::raw(INFO_DATATYPE_BUFFER, filledBufferRecord()));
    }

    // The device manager started with the camera found and set to layout.
    void selectDevice(int32_t layout)
    {
        init();
        int32_t hDev = -1;
        ASSERT_EQ(DMR_GetDevice(&hDev, DMR_SEARCH_BY_SERIAL, kAcquisitionSerial, 0, '*'), 0)
            << lastErrorText() << newLog();
        m_hDev = hDev;
        const HOBJ hLayout = findBelow(static_cast<HOBJ>(hDev), "InterfaceLayout");
        ASSERT_NE(hLayout, INVALID_ID);
        ASSERT_EQ(writeInt(hLayout, layout), 0);
    }

    // The selected device opened; its driver handle, -1 when the open failed.
    int32_t open()
    {
        int32_t hDrv = -1;
        EXPECT_EQ(DMR_OpenDevice(m_hDev, &hDrv), 0) << lastErrorText() << newLog();
        return hDrv;
    }

    int32_t openInLayout(int32_t layout)
    {
        selectDevice(layout);
        return m_hDev >= 0 ? open() : -1;
    }

public:
    using QuandorScriptedTest::client;
    using QuandorScriptedTest::driverLog;

    static std::string streamID() { return zv::test::CScriptedProducerClient::streamModuleID(kDeviceID, 0); }

    // One image through the camera: the request's result, -1 when none came.
    int32_t acquireOne(int32_t hDrv);
    // A request the worker handed to the producer; its number.
    int queueOneRequest(int32_t hDrv);
    // The camera fills one buffer: the queued request comes back with it, complete, and is unlocked.
    void deliverTo(int32_t hDrv, int queued);
    // The request is free again, given back with the result Aborted, and nothing waits for the application.
    void expectGivenBackAborted(int32_t hDrv, int requestNr);

protected:
    int32_t m_hDev = -1;
};

// Waits until done() holds, 30 s at most.
bool eventually(const std::function<bool()>& done)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class QuandorAcquisitionTest : public ScriptedCameraTest, public ::testing::WithParamInterface<LayoutCase>
{
};

// The camera: every buffer the driver queues comes back filled, until the test ends.
class CameraThread
{
public:
    CameraThread(zv::test::CScriptedProducerClient& client, std::string streamID)
        : m_thread([this, &client, streamID] {
              while (m_isRunning.load()) {
                  if (!client.deliverBuffer(streamID))
                      std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {
    }
    ~CameraThread()
    {
        m_isRunning = false;
        m_thread.join();
    }
    CameraThread(const CameraThread&) = delete;
    CameraThread& operator=(const CameraThread&) = delete;

private:
    std::atomic<bool> m_isRunning{true};
    std::thread m_thread;
};

int32_t ScriptedCameraTest::acquireOne(int32_t hDrv)
{
    const CameraThread camera(client(), streamID());
    int requestUsed = -1;
    EXPECT_EQ(DMR_ImageRequestSingle(hDrv, 0, &requestUsed), 0) << lastErrorText();
    int requestNr = -1;
    const int waited = DMR_ImageRequestWaitFor(hDrv, kWaitTimeout_ms, 0, &requestNr);
    EXPECT_EQ(waited, 0) << lastErrorText() << newLog();
    if (waited != 0)
        return -1;
    RequestResult result{};
    EXPECT_EQ(DMR_GetImageRequestResult(hDrv, requestNr, &result), 0);
    EXPECT_EQ(DMR_ImageRequestUnlock(hDrv, requestNr), 0);
    return result.result;
}

int ScriptedCameraTest::queueOneRequest(int32_t hDrv)
{
    const size_t before = client().callCount("TLIZV_DSQueueBufferEx");
    int queued = -1;
    EXPECT_EQ(DMR_ImageRequestSingle(hDrv, 0, &queued), 0) << lastErrorText();
    EXPECT_TRUE(eventually([&] { return client().callCount("TLIZV_DSQueueBufferEx") == before + 1; }));
    return queued;
}

void ScriptedCameraTest::deliverTo(int32_t hDrv, int queued)
{
    ASSERT_TRUE(client().deliverBuffer(streamID()));
    int requestNr = -1;
    ASSERT_EQ(DMR_ImageRequestWaitFor(hDrv, kWaitTimeout_ms, 0, &requestNr), 0) << lastErrorText() << newLog();
    EXPECT_EQ(requestNr, queued);
    RequestResult result{};
    ASSERT_EQ(DMR_GetImageRequestResult(hDrv, requestNr, &result), 0);
    EXPECT_EQ(result.result, 0) << driverLog();
    ASSERT_EQ(DMR_ImageRequestUnlock(hDrv, requestNr), 0);
}

void ScriptedCameraTest::expectGivenBackAborted(int32_t hDrv, int requestNr)
{
    RequestResult result{};
    ASSERT_EQ(DMR_GetImageRequestResult(hDrv, requestNr, &result), 0);
    EXPECT_EQ(result.result, 3);
    EXPECT_EQ(result.state, 0);
    int waiting = -1;
    EXPECT_EQ(DMR_ImageRequestResultQueueElementCount(hDrv, 0, &waiting), 0);
    EXPECT_EQ(waiting, 0);
}

// A successful DMR_Init leaves the caller's last error as it was: the plug-in's look-ups of lists it has not made
// yet leave no error behind.
TEST_F(ScriptedCameraTest, InitLeavesTheLastErrorAlone)
{
    scriptCamera("FW=1.0.0.0;K123");
    kelvaneSetLastError(-7, "before");
    init();
    EXPECT_EQ(lastErrorCode(), -7);
    EXPECT_EQ(lastErrorText(), "before");
}

TEST_P(QuandorAcquisitionTest, AcquiresTenImagesThroughTheProducersStream)
{
    scriptCamera(GetParam().manufacturerInfo);
    const int32_t hDrv = openInLayout(GetParam().interfaceLayout);
    ASSERT_GE(hDrv, 0);
    {
        const CameraThread camera(client(), streamID());
        for (int image = 0; image < kImageCount; ++image) {
            SCOPED_TRACE(image);
            int requestUsed = -1;
            ASSERT_EQ(DMR_ImageRequestSingle(hDrv, 0, &requestUsed), 0) << lastErrorText();
            int requestNr = -1;
            ASSERT_EQ(DMR_ImageRequestWaitFor(hDrv, kWaitTimeout_ms, 0, &requestNr), 0) << lastErrorText() << newLog();
            RequestResult result{};
            ASSERT_EQ(DMR_GetImageRequestResult(hDrv, requestNr, &result), 0);
            ASSERT_EQ(result.result, 0) << newLog() << driverLog();
            int width = 0;
            int height = 0;
            EXPECT_EQ(DMR_GetImageRequestBufferData(hDrv, requestNr, nullptr, nullptr, &height, &width, nullptr,
                                                    nullptr, nullptr),
                      0);
            EXPECT_EQ(width, static_cast<int>(kWidth));
            EXPECT_EQ(height, static_cast<int>(kHeight));
            ASSERT_EQ(DMR_ImageRequestUnlock(hDrv, requestNr), 0);
        }
    }
    const std::vector<std::string> calls = client().callLog();
    const auto count = [&](const char* function) { return std::count(calls.begin(), calls.end(), function); };
    EXPECT_EQ(count("DevOpenDataStream"), 1);
    EXPECT_GE(count("DSAnnounceBuffer"), 1);
    EXPECT_GE(count("TLIZV_DSQueueBufferEx"), kImageCount);
    EXPECT_EQ(DMR_CloseDevice(hDrv, m_hDev), 0) << lastErrorText();
}

// The idle stop ends a stream only when no buffer is left to capture into: a camera slower than the idle time
// maximum (150 ms; a long exposure) keeps the stream and its request, and the image comes back complete.
TEST_P(QuandorAcquisitionTest, AQueuedRequestOutlastsTheIdleTimeOfASlowCamera)
{
    scriptCamera(GetParam().manufacturerInfo);
    const int32_t hDrv = openInLayout(GetParam().interfaceLayout);
    ASSERT_GE(hDrv, 0);
    client().setCallLogging(true);
    const int queued = queueOneRequest(hDrv);
    ASSERT_TRUE(eventually([&] { return client().callCount("DSStartAcquisition") == 1; }));
    // Four idle time maxima without an image.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(client().callCount("DSStopAcquisition"), 0u) << driverLog();
    EXPECT_EQ(client().callCount("DSFlushQueue"), 0u);
    deliverTo(hDrv, queued);
    EXPECT_EQ(DMR_CloseDevice(hDrv, m_hDev), 0) << lastErrorText();
}

INSTANTIATE_TEST_SUITE_P(Layouts, QuandorAcquisitionTest,
                         ::testing::Values(LayoutCase{"S", "FW=1.0.0.0;K123", kLayoutDeviceSpecific},
                                           LayoutCase{"X", "FW=1.0.0.0;XG12", kLayoutDeviceSpecific},
                                           LayoutCase{"GenICam", "FW=1.0.0.0;K123", kLayoutGenICam}),
                         [](const auto& info) { return std::string(info.param.name); });

// The application starts and stops the acquisition ("AcquisitionStartStopBehaviour" User): a queued request starts
// nothing, DMR_AcquisitionStart starts the stream and the camera, the image comes, DMR_AcquisitionStop stops them.
class QuandorUserControlledAcquisition : public ScriptedCameraTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(QuandorUserControlledAcquisition, StartsAndStopsOnlyWhenTheApplicationSays)
{
    scriptCamera(GetParam().manufacturerInfo);
    selectDevice(GetParam().interfaceLayout);
    ASSERT_GE(m_hDev, 0);
    const HOBJ hBehaviour = findBelow(static_cast<HOBJ>(m_hDev), "AcquisitionStartStopBehaviour");
    ASSERT_NE(hBehaviour, INVALID_ID);
    ASSERT_EQ(writeInt(hBehaviour, 1), 0) << lastErrorText();
    const int32_t hDrv = open();
    ASSERT_GE(hDrv, 0);
    client().setCallLogging(true);
    const auto count = [this](const char* function) { return client().callCount(function); };

    const int queued = queueOneRequest(hDrv);
    EXPECT_EQ(count("DSStartAcquisition"), 0u);
    EXPECT_EQ(DMR_AcquisitionStart(hDrv), 0) << lastErrorText() << newLog();
    EXPECT_EQ(count("DSStartAcquisition"), 1u);
    deliverTo(hDrv, queued);

    const size_t streamStops = count("DSStopAcquisition");
    EXPECT_EQ(DMR_AcquisitionStop(hDrv), 0) << lastErrorText() << newLog();
    EXPECT_EQ(count("DSStopAcquisition"), streamStops + 1);
    // Stopped, it starts again.
    EXPECT_EQ(DMR_AcquisitionStart(hDrv), 0) << lastErrorText() << newLog();
    EXPECT_EQ(count("DSStartAcquisition"), 2u);
    EXPECT_EQ(DMR_AcquisitionStop(hDrv), 0) << lastErrorText();
    EXPECT_EQ(DMR_CloseDevice(hDrv, m_hDev), 0) << lastErrorText();
}

INSTANTIATE_TEST_SUITE_P(Layouts, QuandorUserControlledAcquisition,
                         ::testing::Values(LayoutCase{"S", "FW=1.0.0.0;K123", kLayoutDeviceSpecific},
                                           LayoutCase{"GenICam", "FW=1.0.0.0;K123", kLayoutGenICam}),
                         [](const auto& info) { return std::string(info.param.name); });

// Ends the program when the work it watches has not finished within its limit: a wait that never ends fails the
// test at once instead of holding the program until the time limit of CI.
class Deadline
{
public:
    Deadline(std::string what, std::chrono::seconds limit)
        : m_thread([this, what = std::move(what), limit] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_finished.wait_for(lock, limit, [this] { return m_isFinished; })) {
                  std::fprintf(stderr, "%s did not finish within %lld s\n", what.c_str(),
                               static_cast<long long>(limit.count()));
                  std::abort();
              }
          })
    {
    }
    ~Deadline()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_isFinished = true;
        }
        m_finished.notify_all();
        m_thread.join();
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_finished;
    bool m_isFinished = false;
    std::thread m_thread;
};

// A request queued at the producer when the reset comes: the reset ends, the request is given back aborted through
// the producer's output, the next image comes through and the device closes.
TEST_F(ScriptedCameraTest, ResetGivesBackTheRequestAtTheDeviceAndTheDeviceCloses)
{
    scriptCamera("FW=1.0.0.0;K123");
    const int32_t hDrv = openInLayout(kLayoutGenICam);
    ASSERT_GE(hDrv, 0);
    const Deadline deadline("the reset and the close", std::chrono::seconds(60));
    const int queued = queueOneRequest(hDrv);
    EXPECT_EQ(DMR_ImageRequestReset(hDrv, 0, 0), 0) << lastErrorText() << newLog();
    expectGivenBackAborted(hDrv, queued);
    EXPECT_EQ(acquireOne(hDrv), 0);
    EXPECT_EQ(DMR_CloseDevice(hDrv, m_hDev), 0) << lastErrorText();
}

// ---- Hostile producers ----

struct HostileCase
{
    const char* name;
    // Scripts the fault into the camera's producer before the device opens.
    std::function<void(zv::test::CScriptedProducerClient&)> inject;
    // What the application sees on the open device.
    std::function<void(ScriptedCameraTest&, int32_t hDrv)> check;
};

void PrintTo(const HostileCase& c, std::ostream* pStream)
{
    *pStream << c.name;
}

class QuandorHostileProducerTest : public ScriptedCameraTest, public ::testing::WithParamInterface<HostileCase>
{
};

// Each fault ends with a code and a text the application can act on, the device closes, and nothing hangs.
TEST_P(QuandorHostileProducerTest, EndsWithAClearCodeAndText)
{
    scriptCamera("FW=1.0.0.0;K123");
    GetParam().inject(client());
    const int32_t hDrv = openInLayout(kLayoutGenICam);
    ASSERT_GE(hDrv, 0);
    const Deadline deadline(GetParam().name, std::chrono::seconds(60));
    GetParam().check(*this, hDrv);
    EXPECT_EQ(DMR_CloseDevice(hDrv, m_hDev), 0) << lastErrorText();
}

std::string recordWithUserPointer(uint64_t userPointer)
{
    std::string record = filledBufferRecord();
    std::memcpy(record.data() + offsetof(zv::BufferInfoFullRecord, userPointer), &userPointer, sizeof(userPointer));
    return record;
}

// The request of a buffer the producer cannot describe fails with the result Error; its buffer is queued again
// with the next request, which comes through once the producer describes it.
void expectFailedThenRecovered(ScriptedCameraTest& test, int32_t hDrv, const std::string& logged)
{
    EXPECT_EQ(test.acquireOne(hDrv), 2);
    EXPECT_NE(test.driverLog().find(logged), std::string::npos) << logged << "\n" << test.driverLog();
    test.client().setInfo(SCRIPTED_TABLE_BUFFER_INFO, SCRIPTED_MODULE_STREAM, test.streamID(), BUFFER_INFO_FULL,
                          ScriptedValue::raw(INFO_DATATYPE_BUFFER, filledBufferRecord()));
    EXPECT_EQ(test.acquireOne(hDrv), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, QuandorHostileProducerTest,
    ::testing::Values(
        HostileCase{"ForeignUserPointer",
                    [](zv::test::CScriptedProducerClient& client) {
                        client.setInfo(SCRIPTED_TABLE_BUFFER_INFO, SCRIPTED_MODULE_STREAM,
                                       ScriptedCameraTest::streamID(), BUFFER_INFO_FULL,
                                       ScriptedValue::raw(INFO_DATATYPE_BUFFER, recordWithUserPointer(0x1234)));
                    },
                    [](ScriptedCameraTest& test, int32_t hDrv) {
                        expectFailedThenRecovered(test, hDrv, "The producer names 0x1234 as the user pointer");
                    }},
        HostileCase{"UnreadableBufferInformation",
                    [](zv::test::CScriptedProducerClient& client) {
                        client.injectError("DSGetBufferInfo", 1, GC_ERR_IO, "link lost");
                    },
                    [](ScriptedCameraTest& test, int32_t hDrv) {
                        expectFailedThenRecovered(test, hDrv, "could not be read(GC_ERR_IO); its request fails");
                    }},
        HostileCase{"EventAbortStorm",
                    [](zv::test::CScriptedProducerClient& client) {
                        client.injectError("EventGetData", 0, GC_ERR_ABORT, "aborted");
                    },
                    [](ScriptedCameraTest& test, int32_t hDrv) {
                        const auto start = std::chrono::steady_clock::now();
                        int used = -1;
                        ASSERT_EQ(DMR_ImageRequestSingle(hDrv, 0, &used), 0) << lastErrorText();
                        int requestNr = -1;
                        EXPECT_EQ(DMR_ImageRequestWaitFor(hDrv, 1000, 0, &requestNr), DEV_WAIT_FOR_REQUEST_FAILED);
                        // The waiting threads take a wait the producer ends at once as a wait of its whole time:
                        // a few calls a second, not millions.
                        const auto elapsed_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    std::chrono::steady_clock::now() - start)
                                                    .count();
                        EXPECT_LT(test.client().callCount("EventGetData"), static_cast<size_t>(elapsed_ms / 20 + 20));
                    }},
        HostileCase{"FlushThatKeepsTheInputQueue",
                    [](zv::test::CScriptedProducerClient& client) {
                        client.injectError("DSFlushQueue", 0, GC_ERR_NOT_IMPLEMENTED, "flush not supported");
                    },
                    [](ScriptedCameraTest& test, int32_t hDrv) {
                        const int queued = test.queueOneRequest(hDrv);
                        EXPECT_EQ(DMR_ImageRequestReset(hDrv, 0, 0), 0) << lastErrorText();
                        test.expectGivenBackAborted(hDrv, queued);
                        EXPECT_NE(test.driverLog().find("did not come back within 2000 ms of an abort"),
                                  std::string::npos);
                        EXPECT_EQ(test.acquireOne(hDrv), 0);
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Open failures ----

struct OpenFailureCase
{
    const char* name;
    const char* manufacturerInfo;
    int32_t interfaceLayout;
    CameraShape shape;
    // Scripts a failure; may be empty.
    std::function<void(zv::test::CScriptedProducerClient&)> inject;
    // What the last error after the failed open holds.
    const char* reason;
};

void PrintTo(const OpenFailureCase& c, std::ostream* pStream)
{
    *pStream << c.name;
}

class QuandorOpenFailureTest : public ScriptedCameraTest, public ::testing::WithParamInterface<OpenFailureCase>
{
};

TEST_P(QuandorOpenFailureTest, LastErrorNamesTheReason)
{
    const OpenFailureCase& c = GetParam();
    scriptCamera(c.manufacturerInfo, c.shape);
    if (c.inject)
        c.inject(client());
    selectDevice(c.interfaceLayout);
    int32_t hDrv = -1;
    const int result = DMR_OpenDevice(m_hDev, &hDrv);
    // A code of the device manager's range, as the application's error texts know them.
    EXPECT_LE(result, DMR_DEV_NOT_FOUND);
    EXPECT_GE(result, DMR_LAST_ASSIGNED_ERROR_CODE);
    EXPECT_EQ(lastErrorCode(), result);
    EXPECT_NE(lastErrorText().find(c.reason), std::string::npos) << lastErrorText();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuandorOpenFailureTest,
    ::testing::Values(
        OpenFailureCase{"RegisterReadFails", "FW=1.0.0.0;K123", kLayoutDeviceSpecific,
                        CameraShape{true, false, true, true}, nullptr, "Read error at 0x20000(4 bytes)"},
        OpenFailureCase{"NewBufferEventRegistrationFails",
                        "FW=1.0.0.0;K123",
                        kLayoutGenICam,
                        {},
                        [](zv::test::CScriptedProducerClient& client) {
                            client.injectError("GCRegisterEvent", 0, GC_ERR_ERROR, "event table full");
                        },
                        "Failed to register the new-buffer event of data stream 0(GenTL producer reported: 'event "
                        "table full'(-1001))"},
        OpenFailureCase{"ClassicLayoutWithoutTransportLayerControl", "FW=1.0.0.0;K123", kLayoutDeviceSpecific,
                        CameraShape{false, false, true}, nullptr, "TransportLayerControl"},
        OpenFailureCase{"ClassicLayoutWithoutLineMode", "FW=1.0.0.0;XG12", kLayoutDeviceSpecific,
                        CameraShape{true, true, false}, nullptr, "LineMode"}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr int kRaceRuns = 50;
constexpr auto kRaceTime = std::chrono::milliseconds(30);

class QuandorRequestRace : public ScriptedCameraTest, public ::testing::WithParamInterface<LayoutCase>
{
};

// Requests queued, waited for, given back and reset on four threads at once while the camera delivers, then the
// device is closed; every run within its deadline. The classic layout hands requests over on a thread of its own.
TEST_P(QuandorRequestRace, QueueWaitUnlockAndResetOnFourThreadsThenACloseNeverHang)
{
    scriptCamera(GetParam().manufacturerInfo);
    selectDevice(GetParam().interfaceLayout);
    for (int run = 0; run < kRaceRuns; ++run) {
        SCOPED_TRACE(run);
        const Deadline deadline("race run " + std::to_string(run), std::chrono::seconds(60));
        const int32_t hDrv = open();
        ASSERT_GE(hDrv, 0);
        std::atomic<bool> isRacing{true};
        std::mutex numbersMutex;
        std::deque<int> numbers;
        {
            const CameraThread camera(client(), streamID());
            std::vector<std::thread> threads;
            threads.emplace_back([&] {
                while (isRacing.load()) {
                    int requestUsed = -1;
                    DMR_ImageRequestSingle(hDrv, 0, &requestUsed);
                    std::this_thread::yield();
                }
            });
            threads.emplace_back([&] {
                while (isRacing.load()) {
                    int requestNr = -1;
                    if (DMR_ImageRequestWaitFor(hDrv, 10, 0, &requestNr) == 0) {
                        const std::lock_guard<std::mutex> lock(numbersMutex);
                        numbers.push_back(requestNr);
                    }
                }
            });
            threads.emplace_back([&] {
                while (isRacing.load()) {
                    int requestNr = -1;
                    {
                        const std::lock_guard<std::mutex> lock(numbersMutex);
                        if (!numbers.empty()) {
                            requestNr = numbers.front();
                            numbers.pop_front();
                        }
                    }
                    if (requestNr >= 0)
                        DMR_ImageRequestUnlock(hDrv, requestNr);
                    else
                        std::this_thread::yield();
                }
            });
            threads.emplace_back([&] {
                while (isRacing.load()) {
                    DMR_ImageRequestReset(hDrv, 0, 0);
                    std::this_thread::sleep_for(std::chrono::milliseconds(3));
                }
            });
            std::this_thread::sleep_for(kRaceTime);
            isRacing = false;
            for (std::thread& thread : threads)
                thread.join();
        }
        ASSERT_EQ(DMR_CloseDevice(hDrv, m_hDev), 0) << lastErrorText();
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, QuandorRequestRace,
                         ::testing::Values(LayoutCase{"S", "FW=1.0.0.0;K123", kLayoutDeviceSpecific},
                                           LayoutCase{"GenICam", "FW=1.0.0.0;K123", kLayoutGenICam}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quandortest::acquisition
