#pragma once

#include "quandorTestEnvironment.h"
#include "scriptedProducerClient/CScriptedProducerClient.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// A GenICam camera for the viewer's tests: the GenTL driver plug-in (libtrevant) over the scripted GenTL producer,
// one device on one interface, reached through libquandor as the viewer reaches any camera. Its description has
// Width, Height, PixelFormat (Mono8 unless the script names its entries), PayloadSize, AcquisitionMode,
// AcquisitionStart, AcquisitionStop and DeviceRegistersValid (reading 0). The camera sends a frame only when the test
// delivers one, complete or incomplete.
//
// Construct it after QuandorTest::SetUp and before the device manager initialises: it links the plug-in into the
// sandbox's plug-in folder and points GENICAM_GENTL64_PATH at a copy of the producer of its own; the driver's own
// producer then leaves its GigE Vision interfaces alone. Discovery stays inside the program, which must run in a
// network namespace of its own (zvtest::isInPrivateNetwork()).
class ScriptedGenICamCamera
{
public:
    static constexpr const char* kSerial = "GC000167";
    static constexpr uint32_t kWidth = 64;
    static constexpr uint32_t kHeight = 48;
    // Registers from here on are the test's own features' (kFeatureRegisterBytes of them, all 0 at first).
    static constexpr uint64_t kFirstFeatureRegister = 0x1000;
    static constexpr size_t kFeatureRegisterBytes = 0x1000;

    // What a test adds to the camera: features of the "Camera" category with their nodes, and the device
    // information the producer reports.
    struct Script
    {
        std::vector<std::string> features;
        // Categories of their own beside "Camera" (defined in nodes), each a list below "Camera/GenICam".
        std::vector<std::string> rootCategories;
        std::string nodes;
        std::string vendor = "Scripted";
        std::string model = "Scripted Camera";
        // The remote device serves the file access features (CScriptedProducerClient::fileDeviceXml()).
        bool isFileDevice = false;
        // The remote device keeps this many sequencer sets of the test's feature registers (0: none), over the
        // SCRIPTED_SEQUENCER_* registers of the scripted producer.
        uint32_t sequencerSetCount = 0;
        // The entries of "PixelFormat" (name, value), the first one current; empty: Mono8 only.
        std::vector<std::pair<std::string, uint32_t>> pixelFormats;
        // The entries of "AcquisitionMode" (name, value), the first one current; empty: Continuous (0) only.
        std::vector<std::pair<std::string, uint32_t>> acquisitionModes;
    };

    ScriptedGenICamCamera();
    explicit ScriptedGenICamCamera(const Script& script);
    ~ScriptedGenICamCamera();
    ScriptedGenICamCamera(const ScriptedGenICamCamera&) = delete;
    ScriptedGenICamCamera& operator=(const ScriptedGenICamCamera&) = delete;

    zv::test::CScriptedProducerClient& client() { return *m_pClient; }
    // The stream module of the camera's only data stream.
    std::string streamID() const;
    // Whether the frames delivered from now on are incomplete.
    void setIncomplete(bool isIncomplete);
    // The width the frames delivered from now on report; one that does not fit the buffer makes them corrupt.
    void setReportedWidth(uint32_t width);
    // Delivers the oldest buffer the driver queued, waiting up to timeoutMs for one; false when none came.
    bool deliverFrame(int timeoutMs);

private:
    void scriptDevice(const Script& script);

    std::unique_ptr<zv::test::CScriptedProducerClient> m_pClient;
    std::optional<quandortest::ScopedEnvironmentVariable> m_producerPath;
    std::optional<quandortest::ScopedEnvironmentVariable> m_genICamRoot;
    uint64_t m_frameID = 0;
};
