#include "gentlconsumer/CGenICamFirmwareUpdate.h"

#include "firmwareUpdateFixture.h"
#include "gentlconsumer/pollingScopes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zv::test {
namespace {

const char* const kFlashFailed = "ERROR: Failed to write firmware to non-volatile memory";
const char* const kAbortText = "The user application did return 1";

class CGenICamFirmwareUpdateTest : public FirmwareUpdateTest
{
};

// ---- Upload through file access ----

TEST_F(CGenICamFirmwareUpdateTest, UploadsHundredBlocksAndFlashesThem)
{
    open();
    const std::vector<uint8_t> image = pattern(100 * 4096);
    EXPECT_EQ(m_pUpdate->UploadFirmwareFile(image.data(), image.size(), 4096, m_timer), 0);
    EXPECT_EQ(m_pPort->files()["DeviceFirmware"], image);
    EXPECT_EQ(m_pPort->flashed(), image);
    // One report after every 9th block: 11 reports.
    EXPECT_EQ(m_progress.reports, uploadReports(30, 80));
    const std::vector<std::string> operations = m_pPort->operationNames();
    ASSERT_GE(operations.size(), 3u);
    EXPECT_EQ(operations.front(), "Open Write");
    EXPECT_EQ(operations[operations.size() - 2], "Close");
    EXPECT_EQ(operations.back(), "ZvFlashWrite");
    EXPECT_EQ(m_sleeps, std::vector<uint32_t>{});
}

struct UploadCase
{
    const char* name;
    size_t size;
    // An operation of the device that fails the first time, or "".
    const char* failing;
    int32_t stopAt;
    int result;
    std::vector<ProgressReport> reports;
    // Write operations the device saw; SIZE_MAX: not counted (the stream's buffering decides).
    size_t writes;
    bool isFlashed;
    const char* status;
};

class CGenICamFirmwareUpload : public FirmwareUpdateTest, public ::testing::WithParamInterface<UploadCase>
{
};

TEST_P(CGenICamFirmwareUpload, EndsAsTheDeviceAnswers)
{
    const UploadCase& c = GetParam();
    open();
    if (*c.failing != '\0')
        m_pPort->failOperation(c.failing, 0);
    m_progress.stopAt = c.stopAt;
    const std::vector<uint8_t> image = pattern(c.size);
    EXPECT_EQ(m_pUpdate->UploadFirmwareFile(image.data(), image.size(), 4096, m_timer), c.result);
    EXPECT_EQ(m_progress.reports, c.reports);
    const std::vector<std::string> operations = m_pPort->operationNames();
    ASSERT_FALSE(operations.empty());
    EXPECT_EQ(operations.front(), "Open Write");
    if (c.writes != SIZE_MAX) {
        EXPECT_EQ(static_cast<size_t>(std::count(operations.begin(), operations.end(), "Write")), c.writes);
    }
    EXPECT_EQ(m_pPort->flashCount(), c.isFlashed ? 1 : 0);
    if (c.result != kFileAccessError) {
        EXPECT_EQ(operations[operations.size() - (c.isFlashed ? 2 : 1)], "Close");
    }
    if (c.isFlashed) {
        EXPECT_EQ(m_pPort->flashed(), image);
    }
    if (c.stopAt != -2) {
        EXPECT_EQ(status().rfind(kAbortText, 0), 0u) << status();
    } else {
        EXPECT_EQ(status(), c.status);
    }
    if (std::string(c.status) != "Idle") {
        EXPECT_EQ(errorsContaining(std::string("UploadFirmwareFile: ") + c.status + ".").size(), 1u);
    }
}

// The fixture's device moves 1024 bytes per write operation.
INSTANTIATE_TEST_SUITE_P(
    Cases, CGenICamFirmwareUpload,
    ::testing::Values(
        UploadCase{"Empty", 0, "", -2, 0, {}, 0, true, "Idle"},
        UploadCase{"BelowOneBlock", 1000, "", -2, 0, {{25, 30}}, 1, true, "Idle"},
        // A report after every second block.
        UploadCase{
            "CancelledAtTheFirstReport", 20 * 4096, "", 30, kExecutionFailed, {{25, 30}}, SIZE_MAX, false, "Idle"},
        UploadCase{"FileDoesNotOpen",
                   4096,
                   "Open",
                   -2,
                   kFileAccessError,
                   {},
                   0,
                   false,
                   "ERROR: Failed to upload file to device"},
        UploadCase{"WriteFails",
                   8192,
                   "Write",
                   -2,
                   kInternalError,
                   {{25, 30}, {25, 35}},
                   1,
                   false,
                   "ERROR: Failed to upload firmware file to device"},
        // The rest of the image goes out with the close: a failed close must not flash a truncated
        // image.
        UploadCase{"CloseFails",
                   1000,
                   "Close",
                   -2,
                   kInternalError,
                   {{25, 30}},
                   1,
                   false,
                   "ERROR: Failed to upload firmware file to device"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CGenICamFirmwareUpdateTest, GivesUpOnAFlashThatNeverFinishes)
{
    open();
    m_pPort->setFlashNeverDone();
    const std::vector<uint8_t> image = pattern(512);
    EXPECT_EQ(m_pUpdate->UploadFirmwareFile(image.data(), image.size(), 4096, m_timer), kExecutionFailed);
    EXPECT_EQ(m_sleeps, std::vector<uint32_t>(31, 5000));
    EXPECT_EQ(m_pPort->flashPolls(), 31);
    EXPECT_EQ(status(), kFlashFailed);
    EXPECT_EQ(errorsContaining(std::string("UploadFirmwareFile: ") + kFlashFailed + ".").size(), 1u);
}

TEST_F(CGenICamFirmwareUpdateTest, RefusesAnUploadWithoutBlockSize)
{
    open();
    const std::vector<uint8_t> image = pattern(512);
    EXPECT_EQ(m_pUpdate->UploadFirmwareFile(image.data(), image.size(), 0, m_timer), -2108);
    EXPECT_EQ(m_pUpdate->UploadFirmwareFile(nullptr, 10, 4096, m_timer), -2108);
    EXPECT_EQ(m_pPort->operationNames(), std::vector<std::string>{});
}

// ---- User sets ----

TEST_F(CGenICamFirmwareUpdateTest, SavesWithoutSequencerDataWhenTheFullSaveFails)
{
    open();
    m_pDriver->head().failingSaveFlags = {0xC4000};
    std::string name;
    EXPECT_EQ(m_pUpdate->SaveUserSets(name, m_timer), 0);
    EXPECT_EQ(m_progress.reports, (std::vector<ProgressReport>{{10, 10}, {10, 10}}));
    EXPECT_EQ(m_pDriver->head().saves, (std::vector<unsigned int>{0xC4000, 0x84000}));
    EXPECT_EQ(name.rfind("S42_0x", 0), 0u) << name;
    EXPECT_EQ(zvDoesSettingExist(name.c_str(), sfRAM, 1, 1), 0);
    zvDeleteSetting(name.c_str(), sfRAM, 1, 1);
}

TEST_F(CGenICamFirmwareUpdateTest, FailsWhenBothSavesFailAndKeepsTheName)
{
    open();
    m_pDriver->head().failingSaveFlags = {0xC4000, 0x84000};
    std::string name;
    EXPECT_EQ(m_pUpdate->SaveUserSets(name, m_timer), kExecutionFailed);
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(status(), "Idle");
}

TEST_F(CGenICamFirmwareUpdateTest, LoadsTheSavedSetsBackAndDeletesThem)
{
    open();
    std::string name;
    ASSERT_EQ(m_pUpdate->SaveUserSets(name, m_timer), 0);
    m_pDriver->head().failingLoadFlags = {0xC4000};
    EXPECT_EQ(m_pUpdate->LoadUserSets(name, m_timer), 0);
    EXPECT_EQ(m_pDriver->head().loads, (std::vector<unsigned int>{0xC4000, 0x84000}));
    EXPECT_EQ(m_progress.reports, (std::vector<ProgressReport>{{10, 10}, {95, 95}, {95, 95}}));
    EXPECT_NE(zvDoesSettingExist(name.c_str(), sfRAM, 1, 1), 0);
}

TEST_F(CGenICamFirmwareUpdateTest, RefusesToLoadWithoutAName)
{
    open();
    std::string name;
    ASSERT_EQ(m_pUpdate->SaveUserSets(name, m_timer), 0);
    EXPECT_EQ(m_pUpdate->LoadUserSets("", m_timer), kExecutionFailed);
    EXPECT_EQ(status(), "ERROR: Failed to load the user sets of the device");
    EXPECT_EQ(errorsContaining("LoadUserSets: ERROR: Failed to load the user sets of the device").size(), 1u);
    EXPECT_EQ(m_pDriver->head().loads, std::vector<unsigned int>{});
    EXPECT_EQ(zvDoesSettingExist(name.c_str(), sfRAM, 1, 1), 0);
    zvDeleteSetting(name.c_str(), sfRAM, 1, 1);
}

TEST_F(CGenICamFirmwareUpdateTest, KeepsTheSettingWhenBothLoadsFail)
{
    open();
    std::string name;
    ASSERT_EQ(m_pUpdate->SaveUserSets(name, m_timer), 0);
    m_pDriver->head().failingLoadFlags = {0xC4000, 0x84000};
    EXPECT_EQ(m_pUpdate->LoadUserSets(name, m_timer), kExecutionFailed);
    EXPECT_EQ(zvDoesSettingExist(name.c_str(), sfRAM, 1, 1), 0);
    zvDeleteSetting(name.c_str(), sfRAM, 1, 1);
}

TEST_F(CGenICamFirmwareUpdateTest, OnlyLogsAFailingDelete)
{
    open();
    std::string name;
    ASSERT_EQ(m_pUpdate->SaveUserSets(name, m_timer), 0);
    m_pDriver->head().deleteBeforeReturning = true;
    EXPECT_EQ(m_pUpdate->LoadUserSets(name, m_timer), 0);
    EXPECT_EQ(errorsContaining("LoadUserSets: Deleting setting failed.").size(), 1u);
}

// ---- Erase, reboot, wait ----

TEST_F(CGenICamFirmwareUpdateTest, ErasesTheFirmwareFile)
{
    open();
    m_pPort->files()["DeviceFirmware"] = {1, 2, 3};
    m_pPort->files()["UserFile"] = {4};
    EXPECT_EQ(m_pUpdate->EraseDeviceFirmware(), 0);
    ASSERT_EQ(m_pPort->operations().size(), 1u);
    EXPECT_EQ(m_pPort->operations()[0].name, "Delete");
    EXPECT_EQ(m_pPort->operations()[0].file, "DeviceFirmware");
    EXPECT_EQ(m_pPort->files().count("DeviceFirmware"), 0u);
    EXPECT_EQ(m_pPort->files().count("UserFile"), 1u);
}

TEST_F(CGenICamFirmwareUpdateTest, EraseWithoutFileSelectorRaises)
{
    CFirmwareDevicePort::Options options;
    options.fileSelectorAccess = "";
    open(options);
    m_pPort->files()["DeviceFirmware"] = {1, 2, 3};
    EXPECT_THROW(m_pUpdate->EraseDeviceFirmware(), GenICam::GenericException);
    EXPECT_EQ(m_pPort->files().count("DeviceFirmware"), 1u);
}

struct RebootCase
{
    const char* name;
    std::string firmwareSource;
    bool withReset;
    bool resetNeverDone;
    bool resetThrows;
    int32_t stopAt;
    int result;
    int resets;
    const char* status;
    size_t resetSleeps;
};

class CGenICamFirmwareReboot : public FirmwareUpdateTest, public ::testing::WithParamInterface<RebootCase>
{
};

TEST_P(CGenICamFirmwareReboot, RestartsOrTellsWhatToDo)
{
    const RebootCase& c = GetParam();
    CFirmwareDevicePort::Options options;
    options.firmwareSource = c.firmwareSource;
    options.withReset = c.withReset;
    open(options);
    if (c.resetNeverDone)
        m_pPort->setResetNeverDone();
    if (c.resetThrows)
        m_pPort->setWriteHook([] { throw GenICam::AccessException("port gone"); });
    m_progress.stopAt = c.stopAt;
    EXPECT_EQ(m_pUpdate->RebootDevice(m_timer), c.result);
    EXPECT_EQ(m_pPort->resetCount(), c.resets);
    // The text the step wrote is the status at its report; an abort writes its own over it.
    if (c.stopAt != -2) {
        EXPECT_EQ(status().rfind(kAbortText, 0), 0u) << status();
    } else {
        EXPECT_EQ(status(), c.status);
    }
    if (!m_progress.statusTexts.empty()) {
        EXPECT_EQ(m_progress.statusTexts.front(), c.status);
    }
    const std::vector<ProgressReport> expected =
        std::string(c.status) == "Idle" ? std::vector<ProgressReport>{} : std::vector<ProgressReport>{{89, 89}};
    if (!c.resetThrows) {
        EXPECT_EQ(m_progress.reports, expected);
    }
    EXPECT_EQ(sleepsOf(1000), c.resetSleeps);
}

const char* const kBootSectionText = "The device was running from 'BootSection'. Therefore a power cycle (NOT a "
                                     "soft-reset!) is needed NOW to start the device with the updated firmware.";

INSTANTIATE_TEST_SUITE_P(
    Cases, CGenICamFirmwareReboot,
    ::testing::Values(
        RebootCase{"Resets", "Application", true, false, false, -2, 0, 1, "Idle", 0},
        RebootCase{"ResetsWithoutFirmwareSource", "", true, false, false, -2, 0, 1, "Idle", 0},
        RebootCase{"BootSectionAsksForAPowerCycle", "BootSection", true, false, false, -2, 0, 0, kBootSectionText, 0},
        RebootCase{"BootSectionAborted", "BootSection", true, false, false, 89, kExecutionFailed, 0, kBootSectionText,
                   0},
        // The application's answer at 89 is ignored here.
        RebootCase{"NoDeviceReset", "Application", false, false, false, 89, kFeatureNotAvailable, 0,
                   "ERROR: DeviceReset node is invalid. Please disconnect the device from the power supply now and "
                   "close the driver",
                   0},
        RebootCase{"ResetNeverDone", "Application", true, true, false, -2, kExecutionFailed, 1,
                   "ERROR: Failed to reset the device. Please disconnect the device from the power supply now and "
                   "close the driver",
                   6},
        RebootCase{"ResetRaises", "Application", true, false, true, -2, kExecutionFailed, 0,
                   "ERROR: Failed to reset device", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CGenICamFirmwareUpdateTest, UploadWithoutDeviceResetFailsAfterTheImageIsFlashed)
{
    CFirmwareDevicePort::Options options;
    options.withReset = false;
    open(options);
    const std::vector<uint8_t> image = pattern(1000);
    EXPECT_EQ(m_pUpdate->UploadFirmwareAndReboot(image.data(), image.size(), 4096, m_timer), kExecutionFailed);
    EXPECT_EQ(m_pPort->flashed(), image);
    EXPECT_EQ(m_progress.reports, (std::vector<ProgressReport>{{25, 25}, {25, 30}, {90, 86}, {89, 89}, {-1, -1}}));
}

struct WaitCase
{
    const char* name;
    std::vector<int32_t> steps;
    int result;
    std::vector<ProgressReport> reports;
    size_t sleeps;
    const char* status;
};

class CGenICamFirmwareWait : public FirmwareUpdateTest, public ::testing::WithParamInterface<WaitCase>
{
};

TEST_P(CGenICamFirmwareWait, FollowsTheDeviceListState)
{
    const WaitCase& c = GetParam();
    open();
    rebootWith(c.steps);
    ASSERT_EQ(m_pUpdate->RebootDevice(m_timer), 0);
    EXPECT_EQ(m_pUpdate->WaitForDeviceToReappear(m_timer), c.result);
    EXPECT_EQ(m_progress.reports, c.reports);
    EXPECT_EQ(m_sleeps, std::vector<uint32_t>(c.sleeps, 500));
    EXPECT_EQ(status(), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CGenICamFirmwareWait,
    ::testing::Values(WaitCase{"AbsentThenPresent", {0, 1}, 0, {{90, 90}}, 2, "Idle"},
                      // 182 readings, a pause after each but the last.
                      WaitCase{"NeverAbsent",
                               {},
                               kExecutionFailed,
                               {{-1, -1}},
                               181,
                               "ERROR: The device did not start the reboot process within the expected duration"},
                      WaitCase{"AbsentForGood",
                               {0},
                               kExecutionFailed,
                               {{90, 90}, {-1, -1}},
                               1 + 181,
                               "ERROR: The device did not reappear within the expected duration"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SuffixCase
{
    const char* name;
    const char* information;
    const char* suffix;
};

class CGenICamFirmwareSuffix : public FirmwareUpdateTest, public ::testing::WithParamInterface<SuffixCase>
{
};

TEST_P(CGenICamFirmwareSuffix, IsTheTextBehindTheLastSemicolon)
{
    open();
    if (GetParam().information != nullptr)
        setManufacturerInfo(GetParam().information);
    EXPECT_EQ(m_pUpdate->GetManufacturerInfoSuffix(), GetParam().suffix);
}

INSTANTIATE_TEST_SUITE_P(Cases, CGenICamFirmwareSuffix,
                         ::testing::Values(SuffixCase{"ThreeFields", "a;b;c", "c"},
                                           SuffixCase{"NoSeparator", "abc", "abc"},
                                           SuffixCase{"TrailingSeparator", "ab;", ""},
                                           SuffixCase{"NoEntry", nullptr, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Polling scopes ----

class PollingScopeTest : public AdapterFixture
{
};

TEST_F(PollingScopeTest, ThreadRunsAgainAtItsIntervalAfterTheScope)
{
    for (const bool isRunningBefore : {true, false}) {
        SCOPED_TRACE(isRunningBefore);
        m_pAdapter->SetPollingThreadActive(isRunningBefore);
        m_pAdapter->SetPollingInterval(300);
        PollingThreadControl control(*m_pAdapter);
        {
            const PollingThreadSuspendScope scope(control, "S42");
            EXPECT_FALSE(m_pAdapter->IsPollingThreadActive());
            EXPECT_EQ(m_pAdapter->GetPollingInterval(), 200u);
        }
        EXPECT_TRUE(m_pAdapter->IsPollingThreadActive());
        EXPECT_EQ(m_pAdapter->GetPollingInterval(), 300u);
        m_pAdapter->SetPollingThreadActive(false);
    }
}

TEST_F(PollingScopeTest, EndsAlsoThroughAnException)
{
    PollingThreadControl control(*m_pAdapter);
    try {
        const PollingThreadSuspendScope threadScope(control);
        const PollingSuspendScope scope(*m_pAdapter);
        EXPECT_TRUE(m_pAdapter->SetPollingEnabled(false));
        throw std::runtime_error("leaves");
    } catch (const std::runtime_error&) {
    }
    EXPECT_TRUE(m_pAdapter->IsPollingThreadActive());
    // The node-change scope left mirroring enabled.
    EXPECT_FALSE(m_pAdapter->SetPollingEnabled(true));
    m_pAdapter->SetPollingThreadActive(false);
}

// A control whose thread cannot be started again.
class FailingControl : public PollingThreadControl
{
public:
    using PollingThreadControl::PollingThreadControl;
    void SetActive(bool active, const std::string& serial) override
    {
        if (active)
            throw std::runtime_error("no thread");
        PollingThreadControl::SetActive(active, serial);
    }
};

TEST_F(PollingScopeTest, LogsAFailingRestartInsteadOfThrowing)
{
    m_pAdapter->SetPollingInterval(250);
    FailingControl control(*m_pAdapter);
    EXPECT_NO_THROW({ const PollingThreadSuspendScope scope(control); });
    EXPECT_EQ(errorsContaining("~PollingThreadSuspendScope: Failed to restart the polling thread: no thread.").size(),
              1u);
    EXPECT_EQ(m_pAdapter->GetPollingInterval(), 250u);
}

} // namespace
} // namespace zv::test
