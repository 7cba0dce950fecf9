/*
 * Sets up a complete firmware update without hardware and without real waiting. open() builds a
 * driver over a listed test device, a node map over CFirmwareDevicePort, optionally a second one
 * for the producer's device module, and the update object that joins them. The update's pauses go
 * to a hook that notes them and lets StateScript take one step of the device's state. Progress
 * reports, log messages, setting saves and loads and the port's operations are recorded for the
 * tests to compare. open() has to run before the other helpers, since they reach the entries
 * through the update object or the port.
 */
#pragma once

#include "DriverTestDoubles.h"
#include "TestDeviceHead.h"
#include "TestDriver.h"
#include "capturingLogger.h"
#include "driverframework/FirmwareUpdateInfo.h"
#include "driverframework/propertyTreeCalls.h"
#include "firmwareArchiveFixture.h"
#include "firmwareDevicePort.h"
#include "genICamAdapterFixture.h"
#include "gentlconsumer/CGenICamFirmwareUpdate.h"
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneSettings.h"
#include "osAbstraction/CStopWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The update steps on a TestDriver whose device end records and fails setting saves and loads, over a remote
// device of CFirmwareDevicePort and a producer device module with the Halvet features.
namespace zv::test {

using namespace treecalls;

inline constexpr int kInvalidParameter = -2108;
inline constexpr int kInternalError = -2122;
inline constexpr int kFeatureNotAvailable = -2127;
inline constexpr int kFileNotFound = -2129;
// The code UserSetHead returns for a save or load that a test makes fail.
inline constexpr int kExecutionFailed = -2136;
inline constexpr int kFileAccessError = -2143;

// Answers the driver's user-set saves and loads; the extra user-set flags are the GenICam layout's, so the plain
// store sees them masked.
class UserSetHead : public TestDeviceHead
{
public:
    using TestDeviceHead::TestDeviceHead;

    // Notes the flags as they arrive, extra bits included, before deciding, so a refused save is
    // listed too. A refusal returns before the base class is called, and nothing is stored.
    int SaveSettings(HOBJ hList, const std::string& name, unsigned int storageFlags, int scope) override
    {
        saves.push_back(storageFlags);
        if (failingSaveFlags.count(storageFlags) != 0)
            return -2136;
        return CDeviceFuncObj::SaveSettings(hList, name, storageFlags & kPlainFlags, scope);
    }
    // Works like SaveSettings(), but takes the marker bit out first, so tests can name and compare
    // the flags without it. The base class still gets the marker, as kPlainFlags does not mask it.
    int LoadSettings(HOBJ hList, const std::string& name, unsigned int storageFlags, int scope) override
    {
        loads.push_back(storageFlags & ~kLoadMarker);
        if (failingLoadFlags.count(storageFlags & ~kLoadMarker) != 0)
            return -2136;
        const int result = CDeviceFuncObj::LoadSettings(hList, name, storageFlags & kPlainFlags, scope);
        // The setting is deleted from RAM after the load has run, while the load's own result is
        // still returned: the caller sees a success although the setting is gone.
        if (deleteBeforeReturning)
            zvDeleteSetting(name.c_str(), sfRAM, scope, 1);
        return result;
    }

    // Clears bits 0x40000 and 0x80000 and keeps the rest, so 0xC0001 becomes 0x1.
    static constexpr unsigned int kPlainFlags = ~0xC0000u;
    // A bit the driver core adds to the flags of loads.
    static constexpr unsigned int kLoadMarker = 0x8000u;
    std::vector<unsigned int> saves;
    std::vector<unsigned int> loads;
    // Flags are compared as whole values, not bit by bit: an entry 0x40001 does not affect a save
    // with 0x1.
    std::set<unsigned int> failingSaveFlags;
    std::set<unsigned int> failingLoadFlags;
    bool deleteBeforeReturning = false;
};

// After a reset, a thread of its own walks the device-list "State" through steps; each pause of the update lets it
// take one step and waits until the step is done, so the update sees the states in a fixed order.
class StateScript
{
public:
    StateScript() = default;
    StateScript(const StateScript&) = delete;
    StateScript& operator=(const StateScript&) = delete;
    ~StateScript()
    {
        {
            // Permits all remaining steps at once, so the thread runs to its end instead of
            // waiting for pauses that no longer come. It uses this object's members and must be
            // joined before they are destroyed.
            std::scoped_lock lock(m_mutex);
            m_permits = m_steps.size();
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // May be called once per object, because assigning to a std::thread that is still joinable
    // ends the program. The steps are stored before the thread exists and do not change
    // afterwards, so both threads read them without the lock.
    void start(HOBJ hState, std::vector<int32_t> steps)
    {
        m_steps = std::move(steps);
        m_thread = std::thread([this, hState] {
            for (size_t step = 0; step < m_steps.size(); ++step) {
                {
                    std::unique_lock lock(m_mutex);
                    // Step 0 needs one permit, step 1 needs two, and so on. After 30 seconds
                    // without a permit the thread gives up, so a stuck test does not hang on it.
                    if (!m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_permits > step; }))
                        return;
                }
                // The state is written before m_done rises, so when advance() sees the step as
                // done the new state is already readable. The lock is not held during the write.
                writeInt32(hState, m_steps[step]);
                {
                    std::scoped_lock lock(m_mutex);
                    m_done = step + 1;
                }
                m_changed.notify_all();
            }
        });
    }
    // Lets the thread take its next step, if any is left, and waits for it.
    void advance()
    {
        std::unique_lock lock(m_mutex);
        // Pauses before the reset find no thread, and pauses after the last step find no permit
        // left to give; both return at once.
        if (!m_thread.joinable() || m_permits >= m_steps.size())
            return;
        ++m_permits;
        m_changed.notify_all();
        // Waiting releases the mutex, which the thread needs to see the permit and to report the
        // step.
        m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_done >= m_permits; });
    }

private:
    std::vector<int32_t> m_steps;
    std::thread m_thread;
    // Guards m_permits and m_done.
    std::mutex m_mutex;
    // Signals both directions, a new permit to the thread and a finished step to advance().
    std::condition_variable m_changed;
    // Number of steps the thread may have taken so far; it does not exceed the number of steps.
    size_t m_permits = 0;
    size_t m_done = 0;
};

// Both values of a report as signed numbers, comparable and printable so that tests can check
// whole sequences with EXPECT_EQ.
struct ProgressReport
{
    int32_t first;
    int32_t second;
    bool operator==(const ProgressReport& other) const = default;
};

inline std::ostream& operator<<(std::ostream& stream, const ProgressReport& report)
{
    return stream << "(" << report.first << ", " << report.second << ")";
}

struct ProgressLog
{
    std::vector<ProgressReport> reports;
    // The status text at each report.
    std::vector<std::string> statusTexts;
    // The status entry to read at each report; open() sets it once the update object exists.
    HOBJ hStatus = INVALID_ID;
    // Answered non-zero to the first report of this value.
    int32_t stopAt = -2;
};

// The progress callback; pUserData is the ProgressLog that open() registers with it. The status
// text is read during the call, because a later report may find a different one.
inline int recordProgressReport(void* pUserData, const FirmwareUpdateInfo* pInfo, uint32_t)
{
    auto* pLog = static_cast<ProgressLog*>(pUserData);
    pLog->reports.push_back({static_cast<int32_t>(pInfo->firstValue), static_cast<int32_t>(pInfo->secondValue)});
    pLog->statusTexts.push_back(CComponentAccessor(pLog->hStatus).readString());
    if (static_cast<int32_t>(pInfo->firstValue) == pLog->stopAt ||
        static_cast<int32_t>(pInfo->secondValue) == pLog->stopAt) {
        // Back to the idle value, so the non-zero answer is given once and later reports get 0.
        pLog->stopAt = -2;
        return 1;
    }
    return 0;
}

// The producer's device module of a Halvet device: the archive path, the update command (write-only, so never
// polled) and the blob register.
inline std::string deviceModuleDescription(int64_t blobBytes, bool withCommand = true)
{
    // The addresses must not overlap: the path takes 0x0 to 0x3F, the command register starts at
    // 0x40 and the blob at 0x100, which kModuleBlobAddress repeats.
    GenApi::test::CDescriptionBuilder builder;
    builder.add("<StringReg Name=\"zvDeviceFirmwareArchivePath\"><Address>0x0</Address><Length>64</Length>"
                "<AccessMode>RW</AccessMode><pPort>Device</pPort></StringReg>");
    if (withCommand)
        builder.intReg("UpdateRegister", 0x40, 4, "WO")
            .add("<Command Name=\"zvDeviceUpdateFirmware\"><pValue>UpdateRegister</pValue>"
                 "<CommandValue>0</CommandValue></Command>");
    builder
        .add("<Register Name=\"zvDeviceUpdateFirmwareBinaryBlob\"><Address>0x100</Address><Length>" +
             std::to_string(blobBytes) + "</Length><AccessMode>RW</AccessMode><pPort>Device</pPort></Register>")
        .category("Root", "<pFeature>zvDeviceFirmwareArchivePath</pFeature>");
    return builder.xml();
}

// Base of the update tests. A test calls open(), then as needed rebootWith() and useArchive(),
// changes the public knobs of port and head, and runs m_pUpdate.
class FirmwareUpdateTest : public CDeviceListTest
{
protected:
    static constexpr int64_t kModuleBlobAddress = 0x100;

    void TearDown() override
    {
        // The script goes first, since its destructor still writes the remaining states to the
        // device entry. The update object follows, as it refers to the driver and both node maps,
        // and the device list of the base class goes last.
        m_script.reset();
        m_pUpdate.reset();
        m_pModule.reset();
        m_pAdapter.reset();
        m_pDriver.reset();
        m_pDevice.reset();
        CDeviceListTest::TearDown();
    }

    // The driver and the update object over a device of options; keepUserSets and forceDowngrade go into the
    // "FirmwareUpdate" list; blobBytes 0 builds no device module.
    void open(CFirmwareDevicePort::Options options = {}, int32_t keepUserSets = 1, int32_t forceDowngrade = 0,
              int64_t blobBytes = 512000, bool withUpdateCommand = true)
    {
        TestDeviceConfig device;
        device.product = "XC-100";
        device.serial = "S42";
        device.deviceVersion = "1.0";
        m_pDevice = std::make_unique<TestDevice>(m_hDeviceList, device);
        TestDriverConfig config;
        config.pLogWriter = &m_logger;
        m_pDriver = std::make_unique<TestDriverWithHead<UserSetHead>>(*m_pDevice, config);
        m_pDriver->head().CreateFirmwareUpdateList(true, true, true);
        const HOBJ hTemplate = listOf(TestDriver::entryOfList(m_pDriver->GetSystemTemplate(), 4));
        writeString(registerProp(hTemplate, "FileName", kTypeString, cfReadAccess | cfWriteAccess | cfFixedSize,
                                 CGenICamFirmwareFiles::kFirmwareFileNameIndex),
                    "");
        writeInt32(registerProp(hTemplate, "KeepUserSets", kTypeInt32, cfReadAccess | cfWriteAccess | cfFixedSize,
                                CGenICamFirmwareFiles::kFirmwareKeepUserSetsIndex),
                   keepUserSets);

        // The port comes before the adapter because it supplies the XML for the node map, which is
        // then connected to that same port.
        m_pPort = std::make_unique<CFirmwareDevicePort>(options);
        m_pAdapter = std::make_unique<TestAdapterTLI>(m_pPort->description(), false, &m_logger);
        ASSERT_TRUE(m_pAdapter->m_nodeMap._Connect(m_pPort.get()));
        if (blobBytes > 0) {
            // The blob lies behind the other registers, so the default size needs 0x100 + 512000 =
            // 512256 bytes.
            m_pModulePort = std::make_unique<CMemoryPort>(static_cast<size_t>(kModuleBlobAddress + blobBytes));
            m_pModule = std::make_unique<TestAdapterTLI>(deviceModuleDescription(blobBytes, withUpdateCommand), false,
                                                         &m_logger);
            ASSERT_TRUE(m_pModule->m_nodeMap._Connect(m_pModulePort.get()));
        }
        FirmwareUpdateHooks hooks;
        // Does not sleep: it notes the requested time and moves the script on, so waiting loops of
        // the update finish quickly and in a fixed order.
        hooks.sleep = [this](uint32_t milliseconds) {
            m_sleeps.push_back(milliseconds);
            if (m_script)
                m_script->advance();
        };
        // The hooks read the members when they are called, so a test can still change them after
        // open().
        hooks.isBootProgrammerOutdated = [this] { return m_bootProgrammerOutdated; };
        hooks.updateBootProgrammer = [this] {
            ++m_bootProgrammerUpdates;
            return m_bootProgrammerResult;
        };
        m_pUpdate = std::make_unique<CGenICamFirmwareUpdate>(*m_pDriver, *m_pAdapter,
                                                             m_pModule ? &m_pModule->m_nodeMap : nullptr, hooks);
        // These entries are reached through m_pUpdate and can be written only after it has been
        // built.
        writeInt32(firmwareEntry(CGenICamFirmwareUpdate::kFirmwareForceDowngradeIndex), forceDowngrade);
        writePointer(firmwareEntry(3), reinterpret_cast<const void*>(&recordProgressReport));
        writePointer(firmwareEntry(4), &m_progress);
        m_progress.hStatus = firmwareEntry(CGenICamFirmwareFiles::kFirmwareStatusMessageIndex);
        // Drops the messages of the setup, so tests see just those of the update.
        m_logger.clear();
    }

    // A reset walks the device through Absent and Present (or the given steps).
    void rebootWith(std::vector<int32_t> steps = {0, 1})
    {
        m_script = std::make_unique<StateScript>();
        // The thread starts with the reset, not here. The steps are captured by value because the
        // parameter is gone by then.
        m_pPort->setOnReset([this, steps] { m_script->start(deviceEntry(DeviceBase::eiState), steps); });
    }

    HOBJ firmwareEntry(uint32_t index) const { return entryOf(m_pUpdate->GetFirmwareUpdateList(), index); }
    HOBJ deviceEntry(uint32_t index) const { return m_pUpdate->GetDeviceEntry(index); }
    std::string status() const
    {
        return CComponentAccessor(firmwareEntry(CGenICamFirmwareFiles::kFirmwareStatusMessageIndex)).readString();
    }
    void setManufacturerInfo(const std::string& text) const
    {
        writeString(registerProp(listOf(m_pDevice->GetDeviceListEntry()), "ManufacturerSpecificInformation",
                                 kTypeString, cfReadAccess | cfWriteAccess, 25),
                    text);
    }
    // Writes the archive below the fixture's root folder and enters its path as the firmware file.
    // The path is returned for comparison with messages.
    std::string useArchive(const ArchiveEntries& entries, const std::string& name = "fw.zvu")
    {
        const std::string path = m_root + "/" + name;
        writeArchive(path, entries);
        writeString(firmwareEntry(CGenICamFirmwareFiles::kFirmwareFileNameIndex), path);
        return path;
    }
    std::vector<std::string> errorsContaining(const std::string& text) const
    {
        std::vector<std::string> found;
        for (const std::string& message : m_logger.messagesOfLevel('E'))
            if (message.find(text) != std::string::npos)
                found.push_back(message);
        return found;
    }
    size_t sleepsOf(uint32_t milliseconds) const
    {
        return static_cast<size_t>(std::count(m_sleeps.begin(), m_sleeps.end(), milliseconds));
    }
    static std::pair<int32_t, std::string> lastError()
    {
        int32_t code = 0;
        std::vector<char> text(4096);
        size_t size = text.size();
        if (kelvaneGetLastError(&code, text.data(), &size) != 0)
            return {0, "<none>"};
        return {code, text.data()};
    }
    // The i >> 8 term makes blocks of 256 bytes differ: index 0 gives 7 and index 256 gives 8 with
    // the default seed. A block written at a wrong offset therefore shows up in a comparison.
    static std::vector<uint8_t> pattern(size_t size, uint8_t seed = 7)
    {
        std::vector<uint8_t> data(size);
        for (size_t i = 0; i < size; ++i)
            data[i] = static_cast<uint8_t>(seed + i * 31 + (i >> 8));
        return data;
    }
    // The expected reports of an upload, in steps of 5: uploadReports(0, 10) gives (25, 0), (25,
    // 5) and (25, 10). If last is below first, the result is empty.
    std::vector<ProgressReport> uploadReports(int32_t first, int32_t last) const
    {
        std::vector<ProgressReport> reports;
        for (int32_t value = first; value <= last; value += 5)
            reports.push_back({25, value});
        return reports;
    }

    // Declared before the objects that keep its address, so it is destroyed after them.
    CCapturingLogger m_logger;
    std::unique_ptr<DeviceBase> m_pDevice;
    std::unique_ptr<TestDriverWithHead<UserSetHead>> m_pDriver;
    std::unique_ptr<CFirmwareDevicePort> m_pPort;
    std::unique_ptr<TestAdapterTLI> m_pAdapter;
    // Must outlive m_pModule, whose node map is connected to it; the order of declaration ensures
    // that.
    std::unique_ptr<CMemoryPort> m_pModulePort;
    std::unique_ptr<TestAdapterTLI> m_pModule;
    std::unique_ptr<CGenICamFirmwareUpdate> m_pUpdate;
    // Stays null unless rebootWith() is called; the sleep hook then just notes the times.
    std::unique_ptr<StateScript> m_script;
    std::vector<uint32_t> m_sleeps;
    ProgressLog m_progress;
    CStopWatch m_timer;
    bool m_bootProgrammerOutdated = false;
    int m_bootProgrammerResult = 0;
    int m_bootProgrammerUpdates = 0;
};

} // namespace zv::test
