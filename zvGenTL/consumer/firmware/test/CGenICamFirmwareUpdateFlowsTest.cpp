/*
 * Runs CGenICamFirmwareUpdate against a simulated camera and checks what each update path leaves
 * behind: result code, status text, logged errors, progress reports, sleeps, file operations and
 * the stored device files. The tests share a fixture whose open() has to run before an update,
 * because it sets up the device, while archive and manufacturer data are put in place afterwards.
 * The first tests call the archive lookup and the feature helper directly, the next ones the FPGA
 * upload, and the last ones the complete flows, which combine such steps. Failures are injected
 * through port options, failing operations, write hooks or driver flags. Many tests also check
 * that nothing was written or restarted after a step had failed.
 */
#include "gentlconsumer/CGenICamFirmwareUpdate.h"

#include "base/CZipFile.h"
#include "firmwareUpdateFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace {

const char* const kSuccessText = "Firmware update finished successfully.";
// The tests compare this text in full, so a changed word in the update code has to be changed here
// as well.
const char* const kDowngradeWarning =
    "Warning: Firmware downgrade is allowed and keeping UserSets is enabled. This could lead to issues while loading "
    "UserSets of a newer firmware to an older version. Try to discard the UserSets if you encounter any issues during "
    "a firmware downgrade.";

// The range constructor keeps zero bytes, so binary content reaches the archive at full length,
// which a C string conversion would cut at the first zero.
std::string text(const std::vector<uint8_t>& data)
{
    return std::string(data.begin(), data.end());
}

class CGenICamFirmwareFlowTest : public FirmwareUpdateTest
{
protected:
    // 100 blocks of 4096 bytes: 11 upload reports.
    std::vector<uint8_t> m_image = pattern(100 * 4096);
    // The flows take the address of an image pointer, so the pointer needs to be an object of its
    // own. It is declared after m_image because members are initialized in declaration order and
    // it reads m_image.data().
    uint8_t* m_pImage = m_image.data();
};

// ---- CM3 archive access ----

TEST_F(CGenICamFirmwareFlowTest, RefusesAnArchiveThatIsNoZip)
{
    open();
    // The part after the semicolon is the suffix by which the FPGA file is selected, here "CM3-A".
    setManufacturerInfo("x;CM3-A");
    const std::string path = m_root + "/plain.zvu";
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before the update code opens it.
    std::ofstream(path, std::ios::trunc) << "not a zip";
    writeString(firmwareEntry(CGenICamFirmwareFiles::kFirmwareFileNameIndex), path);
    std::string archivePath;
    std::unique_ptr<CZipFile> archive;
    std::string suffix;
    const std::string message = "ERROR: Failed to open firmware archive '" + path + "'";
    EXPECT_EQ(m_pUpdate->PrepareCM3FirmwareArchiveAccess(archivePath, archive, suffix), kFileAccessError);
    EXPECT_EQ(archivePath, path);
    // Both output values are filled although the call fails: the path is reported and the archive
    // object exists, but it is not open. A caller therefore has to check the result or isOpen(),
    // not the pointer.
    ASSERT_NE(archive, nullptr);
    EXPECT_FALSE(archive->isOpen());
    EXPECT_EQ(status(), message);
    EXPECT_EQ(lastError(), std::make_pair(kFileAccessError, message));
    EXPECT_EQ(errorsContaining("PrepareCM3FirmwareArchiveAccess(").size(), 1u);
}

TEST_F(CGenICamFirmwareFlowTest, RefusesAnEmptySuffixAfterOpening)
{
    open();
    // Nothing follows the semicolon, so the suffix is empty. The archive itself is valid, and the
    // open archive below shows that the suffix is judged after the archive has been opened.
    setManufacturerInfo("x;");
    useArchive({{"packageDescription.xml", packageDescription({})}});
    std::string archivePath;
    std::unique_ptr<CZipFile> archive;
    std::string suffix;
    EXPECT_EQ(m_pUpdate->PrepareCM3FirmwareArchiveAccess(archivePath, archive, suffix), kInvalidParameter);
    ASSERT_NE(archive, nullptr);
    EXPECT_TRUE(archive->isOpen());
    EXPECT_EQ(status(), "ERROR: DeviceManufacturerInfo is empty; cannot select FPGA file");
}

// One package and the FPGA entries expected from it. A case without a suitable entry expects
// kFileNotFound together with an empty list.
struct EntryCase
{
    const char* name;
    std::vector<FileSpec> files;
    // The hardware revision passed.
    const char* revision;
    int result;
    std::vector<std::string> entries;
};

class CGenICamFirmwareCM3Entries : public FirmwareUpdateTest, public ::testing::WithParamInterface<EntryCase>
{
};

TEST_P(CGenICamFirmwareCM3Entries, ListsTheSuitableFpgaEntriesInDocumentOrder)
{
    const EntryCase& c = GetParam();
    open();
    // The extra member "f" is not mentioned in the package description. It shows that the returned
    // names list the members of the archive itself, whether or not the description refers to them.
    const std::string path = useArchive({{"packageDescription.xml", packageDescription(c.files)}, {"f", "x"}});
    CZipFile archive(path);
    std::vector<std::string> names;
    std::vector<FirmwarePackageEntry> entries;
    // An entry can fit by the product "XC-100" or by the suffix "CM3-A", and the revision has to
    // lie in the range of the key that fits.
    EXPECT_EQ(m_pUpdate->GetCompatibleCM3FirmwareEntryFromZVU(path, "XC-100", ParseVersionString(c.revision), "CM3-A",
                                                              &archive, names, entries),
              c.result);
    std::vector<std::string> found;
    for (const FirmwarePackageEntry& entry : entries)
        found.push_back(entry.name);
    EXPECT_EQ(found, c.entries);
    EXPECT_EQ(names, (std::vector<std::string>{"packageDescription.xml", "f"}));
    if (c.result == kFileNotFound) {
        EXPECT_EQ(status(), "ERROR: No matching FPGA entry found for 'CM3-A' in '" + path + "'");
    }
}

// In TwoInDocumentOrder, old.bit fits the product through "XC-*" and new.bit fits the suffix
// through "CM3-*", while fw.bin also fits "CM3-*" but is dropped for its type.
// RevisionOutsideTheRange fits by name, yet revision 1.0 lies below 2.0, so nothing remains.
INSTANTIATE_TEST_SUITE_P(
    Cases, CGenICamFirmwareCM3Entries,
    ::testing::Values(
        EntryCase{"OnlyFirmware", {{"fw.bin", "2.0", {{"CM3-*"}}, "Firmware"}}, "1.0", kFileNotFound, {}},
        EntryCase{"TwoInDocumentOrder",
                  {{"old.bit", "1.2", {{"XC-*"}}, "FPGA"},
                   {"fw.bin", "2.0", {{"CM3-*"}}, "Firmware"},
                   {"new.bit", "1.5", {{"CM3-*"}}, "FPGA"}},
                  "1.0",
                  0,
                  {"old.bit", "new.bit"}},
        EntryCase{
            "RevisionOutsideTheRange", {{"a.bit", "1.0", {{"CM3-*", "2.0", "2.9"}}, "FPGA"}}, "1.0", kFileNotFound, {}},
        // The suffix's key misses the revision, the product's key holds it: one entry.
        EntryCase{"SecondKeyFits",
                  {{"a.bit", "1.0", {{"CM3-*", "2.0", "2.9"}, {"XC-1*", "1.0", "1.9"}}, "FPGA"}},
                  "1.0",
                  0,
                  {"a.bit"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The helper compares the feature's current text with the wanted one and writes on a difference.
// The three registers cover a readable and writable, a write-only and a read-only feature.
TEST_F(CGenICamFirmwareFlowTest, WritesAFeatureOnlyWhenItShowsAnotherText)
{
    CMemoryPort port(0x100);
    GenApi::test::CDescriptionBuilder builder;
    builder.intReg("ModeReg", 0x10, 4)
        .add("<Enumeration Name=\"Mode\"><EnumEntry Name=\"Off\"><Value>0</Value></EnumEntry><EnumEntry Name=\"On\">"
             "<Value>1</Value></EnumEntry><pValue>ModeReg</pValue></Enumeration>")
        .intReg("Secret", 0x20, 4, "WO")
        .intReg("Fixed", 0x30, 4, "RO")
        .category("Root", "<pFeature>Mode</pFeature>");
    TestAdapterTLI adapter(builder.xml(), false, &m_logger);
    ASSERT_TRUE(adapter.m_nodeMap._Connect(&port));
    const GenApi::CValuePtr pMode(adapter.m_nodeMap._GetNode("Mode"));
    const GenApi::CValuePtr pSecret(adapter.m_nodeMap._GetNode("Secret"));
    const GenApi::CValuePtr pFixed(adapter.m_nodeMap._GetNode("Fixed"));

    // The write counts below are absolute, so whatever connecting the node map did must not be
    // included.
    port.resetCounts();
    SetFeatureStringIfDifferent(pMode, "Off");
    EXPECT_EQ(port.writeCount(), 0u);
    SetFeatureStringIfDifferent(pMode, "On");
    EXPECT_EQ(port.writeCount(), 1u);
    EXPECT_EQ(port.peek(0x10, 4, false), 1u);
    // A write-only register cannot be read back for the comparison, so the same text is written in
    // both rounds. With the one write of "On" before, the count becomes 3.
    for (int round = 0; round < 2; ++round)
        SetFeatureStringIfDifferent(pSecret, "5");
    EXPECT_EQ(port.writeCount(), 3u);
    // The read-only register already shows "0", so no write is tried and nothing is raised. Asking
    // for "3" does need a write and ends in an exception.
    SetFeatureStringIfDifferent(pFixed, "0");
    EXPECT_THROW(SetFeatureStringIfDifferent(pFixed, "3"), GenICam::GenericException);
    // An empty pointer is accepted silently. An exception here would fail the test.
    SetFeatureStringIfDifferent(GenApi::CValuePtr(), "x");
}

// ---- FPGA upload ----

class CGenICamFirmwareFpgaTest : public FirmwareUpdateTest
{
protected:
    // Opens a device with a 64 byte transfer buffer, whatever buffer size the caller's options
    // hold. The block counts and offsets in the tests below rest on this number.
    void openFpga(CFirmwareDevicePort::Options options = {}, const std::string& suffix = "CM3-A")
    {
        options.bufferBytes = 64;
        open(options);
        setManufacturerInfo("vendor;" + suffix);
    }
    // Installs a package with one FPGA file of the given size and returns its bytes for
    // comparison. The FPGA entry carries a key for the suffix and one for the product; the
    // firmware entry beside it must not be chosen.
    std::vector<uint8_t> useFpga(size_t size)
    {
        const std::vector<uint8_t> content = pattern(size, 3);
        useArchive({{"packageDescription.xml", packageDescription({{"fpga.bit", "1.2", {{"CM3-*"}, {"XC-*"}}, "FPGA"},
                                                                   {"fw.bin", "2.0", {{"CM3-*"}}}})},
                    {"fpga.bit", text(content)},
                    {"fw.bin", "firmware"}});
        return content;
    }
    // Returns the recorded write operations in order, including the attempts that the port was
    // told to fail. The retry tests count on that.
    std::vector<CFirmwareDevicePort::Operation> writes() const
    {
        std::vector<CFirmwareDevicePort::Operation> found;
        for (const auto& operation : m_pPort->operations())
            if (operation.name == "Write")
                found.push_back(operation);
        return found;
    }
};

TEST_F(CGenICamFirmwareFpgaTest, WritesAHundredBytesInTwoPaddedBlocks)
{
    openFpga();
    const std::vector<uint8_t> content = useFpga(100);
    EXPECT_EQ(m_pUpdate->DoUploadCM3FpgaFirmwareFromArchive(), 0);
    const auto blocks = writes();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].offset, 0);
    EXPECT_EQ(blocks[1].offset, 64);
    std::vector<uint8_t> expected = content;
    // The second block holds the remaining 36 bytes, and 28 zeros fill it up to 64. The device
    // file therefore ends at 128 bytes rather than 100.
    expected.resize(128, 0);
    EXPECT_EQ(m_pPort->files()["FPGA"], expected);
    EXPECT_EQ(m_progress.reports, (std::vector<ProgressReport>{{25, 89}}));
    EXPECT_EQ(m_progress.statusTexts,
              std::vector<std::string>{"FPGA upload started. This may take over 1 minute. Please wait..."});
    EXPECT_EQ(status(), "FPGA update finished successfully.");
    EXPECT_EQ(m_pPort->operationNames().back(), "Close");
    // The erase pause and one close poll.
    EXPECT_EQ(m_sleeps, (std::vector<uint32_t>{1000, 100}));
}

TEST_F(CGenICamFirmwareFpgaTest, ReportsEverySixtyFourKibibytes)
{
    openFpga();
    // 65537 bytes are 1024 full blocks and one more byte, which takes a block of its own: 1025
    // writes. Going one byte past 64 KiB brings a second progress report, where the 100 byte file
    // gave a single one.
    useFpga(65537);
    EXPECT_EQ(m_pUpdate->DoUploadCM3FpgaFirmwareFromArchive(), 0);
    EXPECT_EQ(m_progress.reports, (std::vector<ProgressReport>{{25, 88}, {25, 89}}));
    EXPECT_EQ(writes().size(), 1025u);
}

TEST_F(CGenICamFirmwareFpgaTest, RetriesABlockWithTheSameBytesAndOffset)
{
    openFpga();
    const std::vector<uint8_t> content = useFpga(100);
    // The index counts write attempts from zero. Attempt 0 stores the first block, attempts 1 and
    // 2 fail on the second block and attempt 3 stores it, which makes four attempts, three of them
    // at offset 64.
    m_pPort->failOperation("Write", 1);
    m_pPort->failOperation("Write", 2);
    EXPECT_EQ(m_pUpdate->DoUploadCM3FpgaFirmwareFromArchive(), 0);
    const auto blocks = writes();
    ASSERT_EQ(blocks.size(), 4u);
    for (size_t attempt = 1; attempt < 4; ++attempt) {
        EXPECT_EQ(blocks[attempt].offset, 64);
        EXPECT_EQ(blocks[attempt].data, blocks[1].data);
    }
    // One pause belongs to the close poll, as in the upload without errors, and two belong to the
    // retries.
    EXPECT_EQ(sleepsOf(100), 1u + 2u);
}

TEST_F(CGenICamFirmwareFpgaTest, GivesUpOnABlockAfterFiftyRetries)
{
    openFpga();
    useFpga(100);
    // An index of -1 makes every write fail.
    m_pPort->failOperation("Write", -1);
    EXPECT_EQ(m_pUpdate->DoUploadCM3FpgaFirmwareFromArchive(), kFileAccessError);
    // The first attempt and its 50 retries make 51, all spent on the block at offset 0. The upload
    // then ends without a closing operation.
    EXPECT_EQ(writes().size(), 51u);
    EXPECT_EQ(status(), "ERROR: FPGA write did not reach 'Success' after 50 retries at offset=0");
    EXPECT_NE(m_pPort->operationNames().back(), "Close");
}

TEST_F(CGenICamFirmwareFpgaTest, ClosesFirstOnlyWhenTheSelectorShowsAnotherOperation)
{
    for (const char* pInitial : {"Open", "Close"}) {
        SCOPED_TRACE(pInitial);
        // The framework has already set the fixture up once, so each round tears it down and
        // builds it again. Otherwise the second round would see the operations and files of the
        // first one.
        TearDown();
        SetUp();
        openFpga();
        useFpga(10);
        // Sets the selector register directly to the value of the operation it should show before
        // the upload begins: 1 for "Close", 0 for "Open".
        m_pPort->poke(CFirmwareDevicePort::kOperationSelectorAddress, std::string(pInitial) == "Close" ? 1 : 0, 4,
                      false);
        EXPECT_EQ(m_pUpdate->DoUploadCM3FpgaFirmwareFromArchive(), 0);
        const std::vector<std::string> names = m_pPort->operationNames();
        const std::vector<std::string> opening(names.begin(), names.begin() + 4);
        // With "Close" already selected, one close comes before the file is opened for the erase.
        // With "Open" selected, a second one precedes it, so the same sequence starts one place
        // later.
        if (std::string(pInitial) == "Close") {
            EXPECT_EQ(opening, (std::vector<std::string>{"Close", "Open Write", "Delete", "Close"}));
        } else {
            EXPECT_EQ(opening, (std::vector<std::string>{"Close", "Close", "Open Write", "Delete"}));
        }
    }
}

TEST_F(CGenICamFirmwareFpgaTest, FailsWhenTheCloseAfterTheEraseNeverSucceeds)
{
    openFpga();
    useFpga(10);
    m_pPort->failOperation("Close", -1);
    EXPECT_EQ(m_pUpdate->DoUploadCM3FpgaFirmwareFromArchive(), kFileAccessError);
    EXPECT_EQ(status(), "ERROR: FileOperation \"Close\" did not return \"Success\"");
    // The close is polled with a pause of 100 between the attempts until the upload gives up. No
    // block has been written by then, because writing begins after the close that follows the
    // erase.
    EXPECT_EQ(sleepsOf(100), 599u);
    EXPECT_EQ(writes().size(), 0u);
}

// One state of the device's file selector and the upload result it should lead to.
struct SelectorCase
{
    const char* name;
    // FileSelector's access ("" for none) and the file a read-only one shows.
    const char* access;
    const char* pinned;
    int result;
};

class CGenICamFirmwareFpgaSelector : public CGenICamFirmwareFpgaTest, public ::testing::WithParamInterface<SelectorCase>
{
};

// Without a selection of "FPGA" the erase and the writes would go to whatever file the device selects.
TEST_P(CGenICamFirmwareFpgaSelector, WritesOnlyIntoTheFpgaFile)
{
    CFirmwareDevicePort::Options options;
    options.fileSelectorAccess = GetParam().access;
    options.pinnedFile = GetParam().pinned;
    openFpga(options);
    // These three bytes are a marker. An erase or a write that reached the wrong file would change
    // them.
    m_pPort->files()["DeviceFirmware"] = {9, 9, 9};
    useFpga(100);
    EXPECT_EQ(m_pUpdate->DoUploadCM3FpgaFirmwareFromArchive(), GetParam().result);
    EXPECT_EQ(m_pPort->files()["DeviceFirmware"], (std::vector<uint8_t>{9, 9, 9}));
    if (GetParam().result != 0) {
        // The refusal comes before the first file operation, so not even the erase has run.
        EXPECT_EQ(m_pPort->operations().size(), 0u);
        EXPECT_EQ(status(), "ERROR: The device file 'FPGA' cannot be selected; nothing has been written");
        EXPECT_EQ(lastError().first, kFileAccessError);
    } else {
        EXPECT_EQ(m_pPort->files()["FPGA"].size(), 128u);
    }
}

// A selector that cannot be written is accepted as long as it already shows "FPGA". Showing
// another file, or not existing at all, ends the upload with kFileAccessError.
INSTANTIATE_TEST_SUITE_P(Cases, CGenICamFirmwareFpgaSelector,
                         ::testing::Values(SelectorCase{"Writable", "RW", "", 0},
                                           SelectorCase{"ReadOnlyOnFpga", "RO", "FPGA", 0},
                                           SelectorCase{"ReadOnlyOnFirmware", "RO", "DeviceFirmware", kFileAccessError},
                                           SelectorCase{"Missing", "", "", kFileAccessError}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CGenICamFirmwareFpgaTest, ReplacesTheMessagesOfTheArchiveSteps)
{
    openFpga();
    // The package holds a firmware entry and no FPGA entry. The lookup tested above returns
    // kFileNotFound for such a package, whereas the upload returns kFileAccessError with a text of
    // its own.
    useArchive({{"packageDescription.xml", packageDescription({{"fw.bin", "2.0", {{"CM3-*"}}}})}});
    EXPECT_EQ(m_pUpdate->DoUploadCM3FpgaFirmwareFromArchive(), kFileAccessError);
    EXPECT_EQ(status(), "ERROR: Did not find compatible firmware entry for the device.");
    // Here the description names a suitable file that the archive does not contain. The lookup
    // succeeds and the extraction fails, hence a different code and text.
    useArchive({{"packageDescription.xml", packageDescription({{"gone.bit", "2.0", {{"CM3-*"}}, "FPGA"}})}});
    const std::string path = m_root + "/fw.zvu";
    EXPECT_EQ(m_pUpdate->DoUploadCM3FpgaFirmwareFromArchive(), kFileNotFound);
    EXPECT_EQ(status(), "ERROR: FPGA file 'gone.bit' not found in archive '" + path + "'");
    writeString(firmwareEntry(CGenICamFirmwareFiles::kFirmwareFileNameIndex), "");
    EXPECT_EQ(m_pUpdate->DoUploadCM3FpgaFirmwareFromArchive(), kFileAccessError);
    EXPECT_EQ(status(), "ERROR: Could not access firmware archive.");
    EXPECT_EQ(m_pPort->operations().size(), 0u);
}

// ---- Flows ----

TEST_F(CGenICamFirmwareFlowTest, GigEFlowReportsItsStepsInOrder)
{
    open();
    // Lets the simulated device vanish and come back after its reset. Without this call the flow
    // fails because the reboot does not start, as the NeverAbsent case shows.
    rebootWith();
    EXPECT_EQ(m_pUpdate->DoFirmwareUpdatePelkan(&m_pImage, m_image.size(), 4096, m_timer), 0);
    // The first value of a report identifies the step: 10 and 95 belong to saving and loading the
    // user sets, and the 11 upload reports run from 30 to 80 in between.
    std::vector<ProgressReport> expected{{10, 10}, {25, 25}};
    const std::vector<ProgressReport> upload = uploadReports(30, 80);
    expected.insert(expected.end(), upload.begin(), upload.end());
    expected.insert(expected.end(), {{90, 86}, {90, 90}, {95, 95}});
    EXPECT_EQ(m_progress.reports, expected);
    EXPECT_EQ(status(), kSuccessText);
    EXPECT_EQ(m_pPort->files()["DeviceFirmware"], m_image);
    EXPECT_EQ(m_pPort->resetCount(), 1);
    // The user sets are saved and loaded once each, under the same flags. Loading with other flags
    // than those used for saving would be noticed here.
    EXPECT_EQ(m_pDriver->head().saves, std::vector<unsigned int>{0xC4000});
    EXPECT_EQ(m_pDriver->head().loads, std::vector<unsigned int>{0xC4000});
}

TEST_F(CGenICamFirmwareFlowTest, WarnsFirstWhenDowngradingWithUserSets)
{
    // The second argument keeps the user sets, the third allows a downgrade. The warning needs
    // both, since the next test allows the downgrade without keeping user sets and gets no such
    // report.
    open({}, 1, 1);
    rebootWith();
    EXPECT_EQ(m_pUpdate->DoFirmwareUpdatePelkan(&m_pImage, m_image.size(), 4096, m_timer), 0);
    ASSERT_GE(m_progress.reports.size(), 2u);
    EXPECT_EQ(m_progress.reports[0], (ProgressReport{-1, -1}));
    EXPECT_EQ(m_progress.statusTexts[0], kDowngradeWarning);
    EXPECT_EQ(m_progress.reports[1], (ProgressReport{10, 10}));
    EXPECT_EQ(status(), kSuccessText);
}

TEST_F(CGenICamFirmwareFlowTest, LeavesUserSetsAloneWhenNotKept)
{
    open({}, 0, 1);
    rebootWith();
    EXPECT_EQ(m_pUpdate->DoFirmwareUpdatePelkan(&m_pImage, m_image.size(), 4096, m_timer), 0);
    // Neither the save step (10), nor the load step (95), nor the downgrade warning (-1) may
    // appear.
    for (const ProgressReport& report : m_progress.reports) {
        EXPECT_NE(report.first, 10);
        EXPECT_NE(report.first, 95);
        EXPECT_NE(report.first, -1);
    }
    EXPECT_TRUE(m_pDriver->head().saves.empty());
    EXPECT_TRUE(m_pDriver->head().loads.empty());
}

// One injected fault with the status text and the logged text it should leave. The two are
// separate fields because they differ when the reboot or the loading fails.
struct FlowFailureCase
{
    const char* name;
    // Device knobs: "flashNeverDone", "noReset", "neverAbsent", "saveFails", "loadFails".
    const char* knob;
    const char* status;
    const char* logged;
};

class CGenICamFirmwareFlowFailure : public CGenICamFirmwareFlowTest,
                                    public ::testing::WithParamInterface<FlowFailureCase>
{
};

TEST_P(CGenICamFirmwareFlowFailure, EndsWithTheStepsText)
{
    const FlowFailureCase& c = GetParam();
    const std::string knob = c.knob;
    CFirmwareDevicePort::Options options;
    // The reset command is part of the device description, so this knob has to be set before
    // open(). The other knobs act on the opened device.
    options.withReset = knob != "noReset";
    open(options);
    if (knob != "neverAbsent")
        rebootWith();
    if (knob == "flashNeverDone")
        m_pPort->setFlashNeverDone();
    if (knob == "saveFails")
        m_pDriver->head().failingSaveFlags = {0xC4000, 0x84000};
    if (knob == "loadFails")
        m_pDriver->head().failingLoadFlags = {0xC4000, 0x84000};
    EXPECT_EQ(m_pUpdate->DoFirmwareUpdatePelkan(&m_pImage, m_image.size(), 4096, m_timer), kExecutionFailed);
    EXPECT_EQ(status(), c.status);
    // One error names the flow and one carries the expected text, so a failure that is logged
    // twice on its way out would be noticed.
    EXPECT_EQ(errorsContaining(std::string("DoFirmwareUpdatePelkan(")).size(), 1u);
    EXPECT_EQ(errorsContaining(c.logged).size(), 1u);
    EXPECT_EQ(lastError(), std::make_pair(kExecutionFailed, std::string(c.logged)));
}

// A device without a reset command counts as a failed upload, with the same text as a flash that
// never finishes. A failed load shows in the result and in the log, while the status reads "Idle".
INSTANTIATE_TEST_SUITE_P(
    Cases, CGenICamFirmwareFlowFailure,
    ::testing::Values(FlowFailureCase{"SaveFails", "saveFails", "Failed to save the user sets of the device",
                                      "Failed to save the user sets of the device"},
                      FlowFailureCase{"FlashNeverDone", "flashNeverDone", "Failed to upload the firmware to the device",
                                      "Failed to upload the firmware to the device"},
                      FlowFailureCase{"NoDeviceReset", "noReset", "Failed to upload the firmware to the device",
                                      "Failed to upload the firmware to the device"},
                      // The wait's own text stays in the status.
                      FlowFailureCase{"NeverAbsent", "neverAbsent",
                                      "ERROR: The device did not start the reboot process within the expected "
                                      "duration",
                                      "Device did not reappear after reboot"},
                      FlowFailureCase{"LoadFails", "loadFails", "Idle",
                                      "Failed to load the saved user sets back into the device"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CGenICamFirmwareFlowTest, USB3FlowErasesBeforeTheUpload)
{
    open();
    rebootWith();
    m_bootProgrammerOutdated = true;
    m_pPort->files()["DeviceFirmware"] = {1, 2, 3};
    EXPECT_EQ(m_pUpdate->DoFirmwareUpdateArdex3(&m_pImage, m_image.size(), 4096, m_timer), 0);
    ASSERT_GE(m_progress.reports.size(), 4u);
    // The numbers do not rise steadily: the boot programmer update reports 20, and the step before
    // the erase then reports 15. Code that reads these values must not expect them to grow.
    EXPECT_EQ(m_progress.reports[1], (ProgressReport{20, 20}));
    EXPECT_EQ(m_progress.reports[2], (ProgressReport{15, 15}));
    EXPECT_EQ(m_progress.reports[3], (ProgressReport{25, 25}));
    EXPECT_EQ(m_bootProgrammerUpdates, 1);
    const std::vector<std::string> names = m_pPort->operationNames();
    ASSERT_GE(names.size(), 2u);
    // The old file is deleted before the new one is opened, so a failure in between leaves the
    // device without its former firmware.
    EXPECT_EQ(names[0], "Delete");
    EXPECT_EQ(names[1], "Open Write");
    EXPECT_EQ(m_pPort->files()["DeviceFirmware"], m_image);
    EXPECT_EQ(status(), kSuccessText);
}

TEST_F(CGenICamFirmwareFlowTest, USB3AbortBeforeTheEraseLeavesTheDeviceFile)
{
    open();
    m_pPort->files()["DeviceFirmware"] = {1, 2, 3};
    // The progress object asks to stop at the report of 15, the last point before the erase. The
    // old file must still be intact then.
    m_progress.stopAt = 15;
    EXPECT_EQ(m_pUpdate->DoFirmwareUpdateArdex3(&m_pImage, m_image.size(), 4096, m_timer), kExecutionFailed);
    EXPECT_EQ(m_pPort->files()["DeviceFirmware"], (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(m_pPort->operations().empty());
}

TEST_F(CGenICamFirmwareFlowTest, USB3RefusedBootProgrammerUpdateStopsTheFlow)
{
    open();
    m_bootProgrammerOutdated = true;
    // The text for this code, "Access denied", is appended to the flow's own message in the
    // status.
    m_bootProgrammerResult = -2140;
    EXPECT_EQ(m_pUpdate->DoFirmwareUpdateArdex3(&m_pImage, m_image.size(), 4096, m_timer), kExecutionFailed);
    // The flow stops at 20 and never reaches the 15 that comes before the erase, so the firmware
    // file stays untouched.
    EXPECT_EQ(m_progress.reports.back(), (ProgressReport{20, 20}));
    EXPECT_EQ(status(), "Failed to update the boot programmer of the device. Access denied");
    EXPECT_TRUE(m_pPort->operations().empty());
}

// A GenICam exception of a node access would otherwise leave the update unreported.
TEST_F(CGenICamFirmwareFlowTest, TurnsANodeExceptionIntoAFailedUpdate)
{
    CFirmwareDevicePort::Options options;
    // The device has no file selector, so the flow works on an empty node pointer and GenApi
    // raises an exception. User sets are not kept here, which takes the save step out of the way.
    options.fileSelectorAccess = "";
    open(options, 0);
    EXPECT_EQ(m_pUpdate->DoFirmwareUpdateArdex3(&m_pImage, m_image.size(), 4096, m_timer), kExecutionFailed);
    const std::string message = "GenApi exception: NULL pointer dereferenced.";
    EXPECT_EQ(status(), message);
    EXPECT_EQ(lastError(), std::make_pair(kExecutionFailed, message));
    EXPECT_EQ(errorsContaining("DoFirmwareUpdateArdex3(").size(), 1u);
}

// One image size and producer setup with the expected result. An empty logged text means that no
// error naming the flow may be logged.
struct HalvetCase
{
    const char* name;
    size_t size;
    int64_t blobBytes;
    bool withCommand;
    bool blobWriteRaises;
    int result;
    const char* logged;
};

class CGenICamFirmwareHalvet : public FirmwareUpdateTest, public ::testing::WithParamInterface<HalvetCase>
{
};

TEST_P(CGenICamFirmwareHalvet, HandsTheImageToTheProducer)
{
    const HalvetCase& c = GetParam();
    open({}, 1, 0, c.blobBytes, c.withCommand);
    // The exception comes from the producer's module port and not from the camera's port.
    if (c.blobWriteRaises)
        m_pModulePort->setWriteHook([] { throw GenICam::AccessException("blob refused"); });
    std::vector<uint8_t> image = pattern(c.size);
    uint8_t* pImage = image.data();
    EXPECT_EQ(m_pUpdate->DoFirmwareUpdateHalvet(&pImage, image.size()), c.result);
    // The flow writes no status texts of its own.
    EXPECT_EQ(status(), "Idle");
    if (*c.logged == '\0') {
        EXPECT_TRUE(errorsContaining("DoFirmwareUpdateHalvet").empty());
    } else {
        EXPECT_EQ(errorsContaining(c.logged).size(), 1u);
        EXPECT_EQ(lastError(), std::make_pair(c.result, std::string(c.logged)));
    }
    if (c.result == 0) {
        const std::vector<uint8_t>& memory = m_pModulePort->memory();
        EXPECT_TRUE(std::equal(image.begin(), image.end(), memory.begin() + kModuleBlobAddress));
        // The rest of the register is zero. A shorter image is thus followed by zeros up to the
        // end of the memory.
        EXPECT_TRUE(std::all_of(memory.begin() + kModuleBlobAddress + static_cast<int64_t>(image.size()), memory.end(),
                                [](uint8_t byte) { return byte == 0; }));
        EXPECT_EQ(m_progress.reports, (std::vector<ProgressReport>{{25, 25}, {90, 86}}));
        // Without CM3 manufacturer info the flow ends after the command, so it never pauses.
        EXPECT_TRUE(m_sleeps.empty());
    }
}

// 512000 bytes are accepted and 512001 are refused, even before the register length matters. An
// image of 1000 bytes against a register of 999 fails with another code. An empty image succeeds
// and leaves the blob filled with zeros.
INSTANTIATE_TEST_SUITE_P(
    Cases, CGenICamFirmwareHalvet,
    ::testing::Values(HalvetCase{"Largest", 512000, 512000, true, false, 0, ""},
                      HalvetCase{"Shorter", 1000, 512000, true, false, 0, ""},
                      HalvetCase{"Empty", 0, 512000, true, false, 0, ""},
                      HalvetCase{"TooLarge", 512001, 512000, true, false, -2147, ""},
                      HalvetCase{"ShorterRegister", 1000, 999, true, false, -2123, ""},
                      HalvetCase{"MissingFeature", 1000, 512000, false, false, -2133,
                                 "Required features for firmware update are not available within the GenTL Producer "
                                 "for CSI"},
                      HalvetCase{"BlobWriteRaises", 1000, 512000, true, true, kExecutionFailed, "blob refused"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CGenICamFirmwareFlowTest, HalvetWithoutDeviceModuleLacksTheFeatures)
{
    // A blob length of 0 stands for a producer without the device module. The step at 25 is still
    // reported before the missing features end the flow.
    open({}, 1, 0, 0);
    EXPECT_EQ(m_pUpdate->DoFirmwareUpdateHalvet(&m_pImage, 10), -2133);
    EXPECT_EQ(m_progress.reports, (std::vector<ProgressReport>{{25, 25}}));
}

// Adds a running polling thread to the FPGA device, so that the tests can check that the flow
// leaves polling as it found it, on success as well as on failure.
class CGenICamFirmwareCM3Test : public CGenICamFirmwareFpgaTest
{
protected:
    void openCM3(const std::string& suffix)
    {
        openFpga({}, suffix);
        // The interval of 300 is a value the tests look for afterwards.
        m_pAdapter->SetPollingInterval(300);
        m_pAdapter->SetPollingThreadActive(true);
    }
    void TearDown() override
    {
        // The polling thread uses the adapter and has to stop before the base class tears the
        // device down. A test that never opened a device has no adapter.
        if (m_pAdapter)
            m_pAdapter->SetPollingThreadActive(false);
        CGenICamFirmwareFpgaTest::TearDown();
    }
};

TEST_F(CGenICamFirmwareCM3Test, UploadsTheFpgaFileAndRestartsCM3Devices)
{
    // The suffix is in lower case and has a character before "cm3", yet the device is treated as
    // CM3. Since "CM3-*" does not fit it, the file has to be found through the package's second
    // key, "XC-*".
    openCM3("xcm3");
    useFpga(100);
    std::vector<uint8_t> image = pattern(1000);
    uint8_t* pImage = image.data();
    EXPECT_EQ(m_pUpdate->DoFirmwareUpdateHalvet(&pImage, image.size()), 0);
    ASSERT_FALSE(m_sleeps.empty());
    // The flow waits 3000 before it starts the FPGA upload, whose own pauses come later in the
    // list.
    EXPECT_EQ(m_sleeps.front(), 3000u);
    EXPECT_EQ(m_pPort->files()["FPGA"].size(), 128u);
    EXPECT_EQ(m_pPort->resetCount(), 1);
    EXPECT_TRUE(m_pAdapter->IsPollingThreadActive());
    EXPECT_EQ(m_pAdapter->GetPollingInterval(), 300u);
}

TEST_F(CGenICamFirmwareCM3Test, LeavesOtherDevicesAfterTheCommand)
{
    // "CX-3" does not contain "CM3". The image is still handed over, but there is no wait, no FPGA
    // upload and no restart.
    openCM3("CX-3");
    useFpga(100);
    std::vector<uint8_t> image = pattern(1000);
    uint8_t* pImage = image.data();
    EXPECT_EQ(m_pUpdate->DoFirmwareUpdateHalvet(&pImage, image.size()), 0);
    EXPECT_TRUE(m_sleeps.empty());
    EXPECT_TRUE(m_pPort->operations().empty());
    EXPECT_EQ(m_pPort->resetCount(), 0);
}

TEST_F(CGenICamFirmwareCM3Test, ReturnsAFailingFpgaUploadWithoutRestart)
{
    openCM3("CM3-A");
    useArchive({{"packageDescription.xml", packageDescription({{"fw.bin", "2.0", {{"CM3-*"}}}})}});
    std::vector<uint8_t> image = pattern(1000);
    uint8_t* pImage = image.data();
    // The code of the FPGA upload is returned unchanged, and the device is not reset after a
    // failed upload. Polling still has to be active again with its old interval.
    EXPECT_EQ(m_pUpdate->DoFirmwareUpdateHalvet(&pImage, image.size()), kFileAccessError);
    EXPECT_EQ(m_pPort->resetCount(), 0);
    EXPECT_TRUE(m_pAdapter->IsPollingThreadActive());
    EXPECT_EQ(m_pAdapter->GetPollingInterval(), 300u);
}

// The final close raises: the exception leaves the upload and the flow's scope, and the flow reports it.
TEST_F(CGenICamFirmwareCM3Test, EndsItsScopeWhenTheUploadRaises)
{
    openCM3("CM3-A");
    useFpga(100);
    CFirmwareDevicePort* pPort = m_pPort.get();
    pPort->setWriteHook([pPort] {
        // 128 bytes are the two padded blocks of the 100 byte file. Until they are stored the hook
        // lets writes pass, so the exception hits the first register write after the data.
        if (pPort->files()["FPGA"].size() == 128)
            throw GenICam::AccessException("link lost");
    });
    std::vector<uint8_t> image = pattern(1000);
    uint8_t* pImage = image.data();
    EXPECT_EQ(m_pUpdate->DoFirmwareUpdateHalvet(&pImage, image.size()), kExecutionFailed);
    // The flow puts "GenApi exception: " in front of the exception's text and a full stop behind
    // it. The BlobWriteRaises case, by contrast, logs the bare text and leaves the status alone.
    EXPECT_EQ(status(), "GenApi exception: link lost.");
    EXPECT_EQ(lastError(), std::make_pair(kExecutionFailed, std::string("GenApi exception: link lost.")));
    EXPECT_EQ(m_pPort->resetCount(), 0);
    EXPECT_TRUE(m_pAdapter->IsPollingThreadActive());
    EXPECT_EQ(m_pAdapter->GetPollingInterval(), 300u);
}

} // namespace
} // namespace zv::test
