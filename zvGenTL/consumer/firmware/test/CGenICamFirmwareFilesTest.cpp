#include "gentlconsumer/CGenICamFirmwareFiles.h"

#include "DriverTestDoubles.h"
#include "TestDriver.h"
#include "accessorTestTree.h"
#include "base/CSHA1.h"
#include "base/CZipFile.h"
#include "capturingLogger.h"
#include "driverframework/FirmwareUpdateInfo.h"
#include "driverframework/propertyTreeCalls.h"
#include "firmwareArchiveFixture.h"
#include "osAbstraction/CStopWatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using namespace treecalls;

constexpr int kDmrFileNotFound = -2129;

const FirmwareVersionRestrictions kUpdate{false, false, false, true};
const FirmwareVersionRestrictions kVerification{false, false, true, false};

struct ProgressRecord
{
    std::vector<int32_t> values;
    // Answered to the report of this value; 0 to every other.
    int32_t stopAt = -2;
};

int recordProgress(void* pUserData, const FirmwareUpdateInfo* pInfo, uint32_t)
{
    auto* pRecord = static_cast<ProgressRecord*>(pUserData);
    const auto value = static_cast<int32_t>(pInfo->firstValue);
    pRecord->values.push_back(value);
    return value == pRecord->stopAt ? 1 : 0;
}

std::string sha1Text(const std::string& content)
{
    CSHA1 sha1;
    sha1.update(reinterpret_cast<const uint8_t*>(content.data()), content.size());
    sha1.finalize();
    std::string text;
    sha1.reportToString(text, CSHA1::kReportHexPlain);
    return text;
}

// A buffer pair as the firmware members fill it; frees what they hand out.
struct Content
{
    Content() = default;
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;
    ~Content() { delete[] data; }

    std::string text() const { return data ? std::string(reinterpret_cast<const char*>(data), size) : "<null>"; }

    uint8_t* data = nullptr;
    size_t size = 0;
};

// A TestDriver on a device whose identity each test chooses, with the "FirmwareUpdate" list as the GenICam layout
// builds it ("FileName" and "KeepUserSets" included) and a progress listener.
class CGenICamFirmwareFilesTest : public CDeviceListTest
{
protected:
    void TearDown() override
    {
        m_pFiles.reset();
        m_pDriver.reset();
        m_pDevice.reset();
        CDeviceListTest::TearDown();
    }

    void openDriver(const std::string& firmwareVersion = "2.40.0.0", const std::string& product = "XC-100",
                    const std::string& serial = "S1")
    {
        TestDeviceConfig device;
        device.product = product;
        device.serial = serial;
        device.deviceVersion = "1.0";
        device.firmwareVersionText = firmwareVersion;
        m_pDevice = std::make_unique<TestDevice>(m_hDeviceList, device);
        TestDriverConfig config;
        config.pLogWriter = &m_logger;
        m_pDriver = std::make_unique<TestDriverWithHead<>>(*m_pDevice, config);
        m_pDriver->head().CreateFirmwareUpdateList(true, true, true);
        const HOBJ hTemplate = listOf(TestDriver::entryOfList(m_pDriver->GetSystemTemplate(), 4));
        writeString(registerProp(hTemplate, "FileName", kTypeString, cfReadAccess | cfWriteAccess | cfFixedSize,
                                 CGenICamFirmwareFiles::kFirmwareFileNameIndex),
                    "");
        writeInt32(registerProp(hTemplate, "KeepUserSets", kTypeInt32, cfReadAccess | cfWriteAccess | cfFixedSize,
                                CGenICamFirmwareFiles::kFirmwareKeepUserSetsIndex),
                   1);
        m_pFiles = std::make_unique<CGenICamFirmwareFiles>(*m_pDriver);
        writePointer(firmwareEntry(3), reinterpret_cast<const void*>(&recordProgress));
        writePointer(firmwareEntry(4), &m_progress);
        m_logger.clear();
    }

    HOBJ firmwareEntry(uint32_t index) const { return entryOf(m_pFiles->GetFirmwareUpdateList(), index); }
    std::string status() const { return CComponentAccessor(firmwareEntry(10)).readString(); }
    void setManufacturerInfo(const std::string& text) const
    {
        writeString(registerProp(listOf(m_pDevice->GetDeviceListEntry()), "ManufacturerSpecificInformation",
                                 kTypeString, cfReadAccess | cfWriteAccess, 25),
                    text);
    }

    // Writes the archive and names it in "FileName".
    std::string useArchive(const ArchiveEntries& entries, const std::string& name = "fw.zvu", bool isStored = false)
    {
        const std::string path = m_root + "/" + name;
        writeArchive(path, entries, isStored);
        writeString(firmwareEntry(CGenICamFirmwareFiles::kFirmwareFileNameIndex), path);
        return path;
    }

    int readImage(Content& image, FirmwareVersionRestrictions restrictions = kUpdate)
    {
        return m_pFiles->GetSelectedFirmwareUpdateFileContent(&image.data, &image.size, nullptr, nullptr, nullptr,
                                                              nullptr, m_timer, restrictions);
    }
    int readChecksums(Content& sha1, Content& crc32b)
    {
        return m_pFiles->GetSelectedFirmwareUpdateFileContent(nullptr, nullptr, &sha1.data, &sha1.size, &crc32b.data,
                                                              &crc32b.size, m_timer, kVerification);
    }
    std::vector<std::string> errorLines() const { return m_logger.messagesOfLevel('E'); }

    CCapturingLogger m_logger;
    std::unique_ptr<DeviceBase> m_pDevice;
    std::unique_ptr<TestDriverWithHead<>> m_pDriver;
    std::unique_ptr<CGenICamFirmwareFiles> m_pFiles;
    ProgressRecord m_progress;
    CStopWatch m_timer;
};

std::string description(const std::vector<FileSpec>& files)
{
    return packageDescription(files);
}

TEST_F(CGenICamFirmwareFilesTest, ReadsTheImageThatFitsTheDevice)
{
    openDriver();
    useArchive({{"packageDescription.xml", description({{"camera.fw", "2.41.0", {{"XC-*", "1.0", "1.0"}}},
                                                        {"other.fw", "2.42.0", {{"YC-*", "1.0", "1.0"}}}})},
                {"camera.fw", "new image"},
                {"other.fw", "other image"}});
    Content image;
    EXPECT_EQ(readImage(image), 0);
    EXPECT_EQ(image.text(), "new image");
    EXPECT_EQ(m_progress.values, std::vector<int32_t>{5});
    EXPECT_EQ(status(), "Idle");
}

struct PathCase
{
    const char* name;
    const char* path;
};

class CGenICamFirmwareFilesPath : public CGenICamFirmwareFilesTest, public ::testing::WithParamInterface<PathCase>
{
};

TEST_P(CGenICamFirmwareFilesPath, RefusesAnArchiveWithoutZvuOrZip)
{
    openDriver();
    writeString(firmwareEntry(CGenICamFirmwareFiles::kFirmwareFileNameIndex), GetParam().path);
    Content image;
    EXPECT_EQ(readImage(image), -2108);
    EXPECT_EQ(status(), "Unsupported file format");
    EXPECT_EQ(m_progress.values, std::vector<int32_t>{-1});
    EXPECT_EQ(lastError(), (std::pair<int32_t, std::string>{-2108, "Unsupported file format"}));
    ASSERT_EQ(errorLines().size(), 1u);
    EXPECT_EQ(errorLines()[0].rfind("GetSelectedFirmwareUpdateFileContent(", 0), 0u) << errorLines()[0];
    EXPECT_EQ(image.data, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, CGenICamFirmwareFilesPath,
                         ::testing::Values(PathCase{"UpperCaseExtension", "/images/update.ZVU"},
                                           PathCase{"TwoCharacters", "zv"}, PathCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CGenICamFirmwareFilesTest, DeviceWithoutDeviceVersionCountsAsRevisionOneZero)
{
    openDriver();
    CComponentAccessor(m_pFiles->GetDeviceEntry(DeviceBase::eiDeviceVersion)).unregister();
    ASSERT_FALSE(m_pFiles->HasDeviceEntry("DeviceVersion"));
    useArchive({{"packageDescription.xml", description({{"camera.fw", "2.41.0", {{"XC-*", "1.0", "1.0"}}}})},
                {"camera.fw", "image"}});
    Content image;
    EXPECT_EQ(readImage(image), 0);
    EXPECT_EQ(image.text(), "image");
}

TEST_F(CGenICamFirmwareFilesTest, AnAbortAtTheFirstReportStopsBeforeTheArchiveIsRead)
{
    openDriver();
    useArchive(
        {{"packageDescription.xml", description({{"camera.fw", "2.41.0", {{"XC-*"}}}})}, {"camera.fw", "image"}});
    m_progress.stopAt = 5;
    Content image;
    EXPECT_EQ(readImage(image), -2136);
    EXPECT_EQ(m_progress.values, std::vector<int32_t>{5});
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(lastError().first, -2136);
}

TEST_F(CGenICamFirmwareFilesTest, ArchiveFailureGivesItsMessage)
{
    openDriver();
    const std::string path = useArchive({{"camera.fw", "image"}});
    Content image;
    EXPECT_EQ(readImage(image), kDmrFileNotFound);
    const std::string message =
        "GetCompatibleFirmwareEntryFromZVU: Error: No 'packageDescription.xml' in ZVU-file '" + path + "'";
    EXPECT_EQ(status(), message);
    EXPECT_EQ(lastError(), (std::pair<int32_t, std::string>{kDmrFileNotFound, message}));
    EXPECT_EQ(m_progress.values, (std::vector<int32_t>{5, -1}));
}

// A key that is no valid expression ends the selection with a message that names it, not with an exception.
TEST_F(CGenICamFirmwareFilesTest, InvalidKeyFailsTheSelectionNamingIt)
{
    openDriver();
    useArchive(
        {{"packageDescription.xml", packageDescription({{"camera.fw", "2.41.0", {{"XC-(", "1.0", "1.0"}}}}, "1.0.1")},
         {"camera.fw", "image"}});
    Content image;
    EXPECT_EQ(readImage(image), kDmrFileNotFound);
    EXPECT_NE(status().find("Invalid product key 'XC-(' of file 'camera.fw'"), std::string::npos) << status();
    EXPECT_EQ(lastError(), (std::pair<int32_t, std::string>{kDmrFileNotFound, status()}));
    EXPECT_EQ(image.data, nullptr);
}

const std::string kRestrictionStart =
    "Due to applied version restrictions, no firmware fulfilling all requirements for device S1 (F3) has been found "
    "in archive ";
const std::string kRestrictionMiddle =
    ". To override a broken firmware, try using the 'force' parameter or, if available, the 'forceBreakingChange' "
    "parameter. To verify a firmware, ensure that the selected archive contains the same firmware version as the "
    "one running on the device. The following version";

struct RestrictionCase
{
    const char* name;
    std::vector<FileSpec> files;
    FirmwareVersionRestrictions restrictions;
    const char* ending;
};

class CGenICamFirmwareFilesRestriction : public CGenICamFirmwareFilesTest,
                                         public ::testing::WithParamInterface<RestrictionCase>
{
};

TEST_P(CGenICamFirmwareFilesRestriction, ListsTheCompatibleVersions)
{
    openDriver("2.40.0.0");
    ArchiveEntries entries{{"packageDescription.xml", description(GetParam().files)}};
    for (const FileSpec& file : GetParam().files)
        entries.emplace_back(file.name, "image");
    const std::string path = useArchive(entries);
    Content image;
    EXPECT_EQ(readImage(image, GetParam().restrictions), kDmrFileNotFound);
    const std::string message = kRestrictionStart + path + kRestrictionMiddle + GetParam().ending;
    EXPECT_EQ(status(), message);
    EXPECT_EQ(lastError(), (std::pair<int32_t, std::string>{kDmrFileNotFound, message}));
    EXPECT_EQ(m_progress.values, (std::vector<int32_t>{5, -1}));
    ASSERT_EQ(errorLines().size(), 1u);
    EXPECT_EQ(errorLines()[0].rfind("GetSelectedFirmwareUpdateFileContent(", 0), 0u);
    EXPECT_EQ(image.data, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CGenICamFirmwareFilesRestriction,
    ::testing::Values(
        RestrictionCase{"SameVersionWithoutOverride",
                        {{"a.fw", "2.40.0.0", {{"XC-*"}}}},
                        kUpdate,
                        " has been found in the archive: 2.40.0.0"},
        RestrictionCase{"TwoVersionsForVerification",
                        {{"a.fw", "2.39.0.0", {{"XC-*"}}}, {"b.fw", "2.41.1.0", {{"XC-*"}}}},
                        kVerification,
                        "s have been found in the archive: 2.41.1.0, 2.39.0.0"},
        RestrictionCase{
            "NothingSuitable", {{"a.fw", "2.41.0", {{"YC-*"}}}}, kUpdate, " has been found in the archive: "},
        RestrictionCase{
            "PartNotGiven", {{"a.fw", "2.39", {{"XC-*"}}}}, kUpdate, " has been found in the archive: 2.39.-1.0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Serials, paths and products are inserted as text: a '%' in them never formats anything.
TEST_F(CGenICamFirmwareFilesTest, PercentSignsInTextsPrintLiterally)
{
    openDriver("2.40.0.0", "XC-%s", "S%n%s");
    const std::string path =
        useArchive({{"packageDescription.xml", description({{"a.fw", "2.40.0.0", {{"XC-*"}}}})}, {"a.fw", "image"}},
                   "fw%d%n%s.zvu");
    Content image;
    EXPECT_EQ(readImage(image), kDmrFileNotFound);
    EXPECT_EQ(status().rfind("Due to applied version restrictions, no firmware fulfilling all requirements for "
                             "device S%n%s (F3) has been found in archive " +
                                 path + ". ",
                             0),
              0u)
        << status();
    ASSERT_EQ(errorLines().size(), 1u);
    EXPECT_NE(errorLines()[0].find("device S%n%s (F3) has been found in archive " + path), std::string::npos);
}

struct ChoiceCase
{
    const char* name;
    std::vector<FileSpec> candidates;
    const char* identity;
    const char* chosen;
};

class CGenICamFirmwareFilesChoice : public CGenICamFirmwareFilesTest, public ::testing::WithParamInterface<ChoiceCase>
{
};

TEST_P(CGenICamFirmwareFilesChoice, PicksTheMostSpecificKey)
{
    openDriver("2.40.0.0", GetParam().identity);
    std::vector<FirmwarePackageEntry> candidates;
    for (const FileSpec& file : GetParam().candidates) {
        FirmwarePackageEntry entry;
        entry.name = file.name;
        entry.version = ParseVersionString(file.version);
        entry.packageDescriptionVersion = ParseVersionString("1.0");
        for (const KeySpec& key : file.keys)
            entry.suitableProductKeys.emplace(key.name, SuitableProductKey{key.name, {}, {}});
        candidates.push_back(entry);
    }
    EXPECT_EQ(m_pFiles->GetBestMatchingFirmwareFileName(candidates), GetParam().chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CGenICamFirmwareFilesChoice,
    ::testing::Values(
        ChoiceCase{
            "LongerKeyFirst", {{"one.fw", "1.0", {{"XC-1*"}}}, {"any.fw", "1.0", {{"XC-*"}}}}, "XC-100", "one.fw"},
        ChoiceCase{
            "LongerKeySecond", {{"any.fw", "1.0", {{"XC-*"}}}, {"one.fw", "1.0", {{"XC-1*"}}}}, "XC-100", "one.fw"},
        ChoiceCase{"EqualScoresKeepTheEarlier",
                   {{"new.fw", "2.0", {{"XC-1?0"}}}, {"old.fw", "1.0", {{"XC-10?"}}}},
                   "XC-100",
                   "new.fw"},
        ChoiceCase{"LoneStarChoosesNothing", {{"a.fw", "2.0", {{"*"}}}, {"b.fw", "1.0", {{"*"}}}}, "XC-100", ""},
        ChoiceCase{"NoMatch", {{"a.fw", "2.0", {{"YC-*"}}}}, "XC-100", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CGenICamFirmwareFilesTest, ManufacturerInfoSuffixIsTheIdentityBeforeTheProduct)
{
    openDriver("2.40.0.0", "XC-100");
    std::vector<FirmwarePackageEntry> candidates(2);
    candidates[0].name = "product.fw";
    candidates[0].suitableProductKeys.emplace("XC-*", SuitableProductKey{"XC-*", {}, {}});
    candidates[1].name = "suffix.fw";
    candidates[1].suitableProductKeys.emplace("xcm3", SuitableProductKey{"xcm3", {}, {}});
    EXPECT_EQ(m_pFiles->GetManufacturerInfoSuffix(), "");
    EXPECT_EQ(m_pFiles->GetBestMatchingFirmwareFileName(candidates), "product.fw");
    setManufacturerInfo("a;b;xcm3");
    EXPECT_EQ(m_pFiles->GetManufacturerInfoSuffix(), "xcm3");
    EXPECT_EQ(m_pFiles->GetBestMatchingFirmwareFileName(candidates), "suffix.fw");
    writeString(m_pFiles->GetDeviceEntry(25), "ab;");
    EXPECT_EQ(m_pFiles->GetManufacturerInfoSuffix(), "");
    writeString(m_pFiles->GetDeviceEntry(25), "abc");
    EXPECT_EQ(m_pFiles->GetManufacturerInfoSuffix(), "abc");
}

TEST_F(CGenICamFirmwareFilesTest, LoneStarReadsTheFirstCandidatesFile)
{
    openDriver();
    useArchive(
        {{"packageDescription.xml", description({{"low.fw", "2.41.0", {{"*"}}}, {"high.fw", "2.42.0", {{"*"}}}})},
         {"low.fw", "low"},
         {"high.fw", "high"}});
    Content image;
    EXPECT_EQ(readImage(image), 0);
    EXPECT_EQ(image.text(), "high");
}

struct CompanionCase
{
    const char* name;
    const char* fileName;
    const char* sha1Name;
    const char* crc32bName;
};

class CGenICamFirmwareFilesCompanion : public CGenICamFirmwareFilesTest,
                                       public ::testing::WithParamInterface<CompanionCase>
{
};

TEST_P(CGenICamFirmwareFilesCompanion, VerificationReadsTheCompanionsOfTheBaseName)
{
    openDriver("2.40.0.0");
    useArchive({{"packageDescription.xml", description({{GetParam().fileName, "2.40.0.0", {{"XC-*"}}}})},
                {GetParam().fileName, "image"},
                {GetParam().sha1Name, "sha1 text"},
                {GetParam().crc32bName, "crc text"}});
    Content sha1;
    Content crc32b;
    EXPECT_EQ(readChecksums(sha1, crc32b), 0);
    EXPECT_EQ(sha1.text(), "sha1 text");
    EXPECT_EQ(crc32b.text(), "crc text");
    EXPECT_TRUE(errorLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, CGenICamFirmwareFilesCompanion,
                         ::testing::Values(CompanionCase{"DottedName", "camera.fw", "camera.sha1", "camera.crc32b"},
                                           CompanionCase{"TwoDots", "camera.fw.bin", "camera.fw.sha1",
                                                         "camera.fw.crc32b"},
                                           CompanionCase{"NoDot", "firmware", "firmware.sha1", "firmware.crc32b"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CGenICamFirmwareFilesTest, MissingCompanionIsOneErrorLineAndLeavesItsOutput)
{
    openDriver("2.40.0.0");
    const std::string path =
        useArchive({{"packageDescription.xml", description({{"camera.fw", "2.40.0.0", {{"XC-*"}}}})},
                    {"camera.fw", "image"},
                    {"camera.sha1", "sha1 text"}});
    Content sha1;
    Content crc32b;
    uint8_t callers[1] = {7};
    crc32b.data = callers;
    crc32b.size = 1;
    EXPECT_EQ(readChecksums(sha1, crc32b), 0);
    EXPECT_EQ(crc32b.data, callers);
    EXPECT_EQ(crc32b.size, 1u);
    crc32b.data = nullptr;
    EXPECT_EQ(sha1.text(), "sha1 text");
    EXPECT_EQ(errorLines(), std::vector<std::string>{"operator(): Missing CRC32b file ('camera.crc32b') in archive '" +
                                                     path + "'\n"});
    EXPECT_EQ(status(), "Idle");
}

// Flips the first byte of marker inside the file at path (the entry holding it must be stored uncompressed).
void corruptStoredContent(const std::string& path, const std::string& marker)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const size_t at = bytes.find(marker);
    ASSERT_NE(at, std::string::npos);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A companion that fails to read (its CRC does not match) is no content: null and 0, not a buffer that looks read.
TEST_F(CGenICamFirmwareFilesTest, UnreadableCompanionGivesNoContent)
{
    openDriver("2.40.0.0");
    const std::string path =
        useArchive({{"packageDescription.xml", description({{"camera.fw", "2.40.0.0", {{"XC-*"}}}})},
                    {"camera.fw", "image"},
                    {"camera.sha1", "SHA1-COMPANION-TEXT"},
                    {"camera.crc32b", "crc text"}},
                   "fw.zvu", true);
    corruptStoredContent(path, "SHA1-COMPANION-TEXT");
    Content sha1;
    Content crc32b;
    EXPECT_EQ(readChecksums(sha1, crc32b), 0);
    EXPECT_EQ(sha1.data, nullptr);
    EXPECT_EQ(sha1.size, 0u);
    EXPECT_EQ(crc32b.text(), "crc text");
    EXPECT_EQ(errorLines(), std::vector<std::string>{"operator(): Failed to read SHA1 file ('camera.sha1') from "
                                                     "archive '" +
                                                     path + "'\n"});
}

TEST_F(CGenICamFirmwareFilesTest, ChosenFileMissingFromTheArchiveIsNamed)
{
    openDriver();
    useArchive({{"packageDescription.xml", description({{"camera.fw", "2.41.0", {{"XC-*"}}}})}});
    Content image;
    EXPECT_EQ(readImage(image), kDmrFileNotFound);
    EXPECT_EQ(status(), "Error: No firmware file 'camera.fw' found within the provided zvu file");
    EXPECT_EQ(errorLines(), std::vector<std::string>{"GetFirmwareUpdateFileContent: Error: No firmware file "
                                                     "'camera.fw' found within the provided zvu file\n"});
    EXPECT_EQ(image.data, nullptr);
}

TEST_F(CGenICamFirmwareFilesTest, UnreadableImageIsNoContent)
{
    openDriver();
    useArchive({{"packageDescription.xml", description({{"camera.fw", "2.41.0", {{"XC-*"}}}})},
                {"camera.fw", "FIRMWARE-IMAGE-BYTES"}},
               "fw.zvu", true);
    corruptStoredContent(m_root + "/fw.zvu", "FIRMWARE-IMAGE-BYTES");
    Content image;
    EXPECT_EQ(readImage(image), kDmrFileNotFound);
    EXPECT_EQ(status(), "Error while reading firmware file: camera.fw");
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(image.size, 0u);
}

TEST_F(CGenICamFirmwareFilesTest, DirectCallsNeedAnArchiveAndACandidate)
{
    openDriver();
    std::string fileName;
    Content image;
    EXPECT_EQ(m_pFiles->GetFirmwareUpdateFileContent(nullptr, {}, fileName, &image.data, &image.size, nullptr, nullptr,
                                                     nullptr, nullptr),
              -2122);
    EXPECT_EQ(status(), "ERROR: No archive has been opened");
    const CZipFile none("");
    EXPECT_EQ(m_pFiles->GetFirmwareUpdateFileContent(&none, {}, fileName, &image.data, &image.size, nullptr, nullptr,
                                                     nullptr, nullptr),
              kDmrFileNotFound);
    EXPECT_EQ(image.data, nullptr);
}

struct DigestCase
{
    const char* name;
    // The companion's text; "<digest>" stands for the image's SHA-1 in lower case, "<DIGEST>" in upper case,
    // "<short>" for its first 39 digits.
    std::string sha1;
    bool isAccepted;
};

class CGenICamFirmwareFilesDigest : public CGenICamFirmwareFilesTest, public ::testing::WithParamInterface<DigestCase>
{
};

TEST_P(CGenICamFirmwareFilesDigest, UpdateHandsOutOnlyAnImageMatchingItsSHA1)
{
    openDriver();
    const std::string imageBytes = "firmware image bytes";
    std::string lower = sha1Text(imageBytes);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    std::string upper = lower;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    std::string companion = GetParam().sha1;
    ReplaceAll(companion, "<short>", lower.substr(0, 39));
    ReplaceAll(companion, "<digest>", lower);
    ReplaceAll(companion, "<DIGEST>", upper);
    useArchive({{"packageDescription.xml", description({{"camera.fw", "2.41.0", {{"XC-*"}}}})},
                {"camera.fw", imageBytes},
                {"camera.sha1", companion}});
    Content image;
    if (GetParam().isAccepted) {
        EXPECT_EQ(readImage(image), 0);
        EXPECT_EQ(image.text(), imageBytes);
        EXPECT_EQ(status(), "Idle");
        return;
    }
    EXPECT_EQ(readImage(image), -2136);
    EXPECT_EQ(image.data, nullptr);
    EXPECT_EQ(image.size, 0u);
    const std::string message = "Error: The SHA-1 checksum of firmware file 'camera.fw' does not match the checksum "
                                "file 'camera.sha1' of the provided zvu file";
    EXPECT_EQ(status(), message);
    EXPECT_EQ(lastError(), (std::pair<int32_t, std::string>{-2136, message}));
    EXPECT_EQ(errorLines(), std::vector<std::string>{"GetFirmwareUpdateFileContent: " + message + "\n"});
}

INSTANTIATE_TEST_SUITE_P(Cases, CGenICamFirmwareFilesDigest,
                         ::testing::Values(DigestCase{"LowerCase", "<digest>", true},
                                           DigestCase{"UpperCaseWithFileName", "<DIGEST>  camera.fw\n", true},
                                           // The digest of the image with its first bit flipped.
                                           DigestCase{"ImageBitFlipped", sha1Text("girmware image bytes"), false},
                                           DigestCase{"TooShort", "<short>", false}, DigestCase{"Empty", "", false},
                                           DigestCase{"NotHexadecimal", std::string(40, 'g'), false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CGenICamFirmwareFilesTest, ImageWithoutSHA1CompanionIsHandedOut)
{
    openDriver();
    useArchive({{"packageDescription.xml", description({{"camera.fw", "2.41.0", {{"XC-*"}}}})},
                {"camera.fw", "image"},
                {"camera.crc32b", "crc"}});
    Content image;
    EXPECT_EQ(readImage(image), 0);
    EXPECT_EQ(image.text(), "image");
}

struct CandidateCase
{
    const char* name;
    const char* deviceVersion;
    const char* fileVersion;
    FirmwareVersionRestrictions restrictions;
    bool isSelected;
    int32_t keepUserSets;
};

class SelectFirmwareUpdateCandidatesCase : public CGenICamFirmwareFilesTest,
                                           public ::testing::WithParamInterface<CandidateCase>
{
};

TEST_P(SelectFirmwareUpdateCandidatesCase, AppliesTheRestrictions)
{
    const CandidateCase& c = GetParam();
    openDriver(c.deviceVersion);
    std::vector<FirmwarePackageEntry> compatible(1);
    compatible[0].name = "a.fw";
    compatible[0].version = ParseVersionString(c.fileVersion);
    std::vector<FirmwarePackageEntry> candidates;
    EXPECT_EQ(SelectFirmwareUpdateCandidates(*m_pFiles, compatible, candidates, c.restrictions.forceBreakingChange,
                                             c.restrictions.forceDowngrade, c.restrictions.forceOverrideSameVersion,
                                             c.restrictions.allowNewerVersion),
              c.isSelected);
    EXPECT_EQ(candidates.size(), c.isSelected ? 1u : 0u);
    EXPECT_EQ(readInt32(firmwareEntry(CGenICamFirmwareFiles::kFirmwareKeepUserSetsIndex)), c.keepUserSets);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SelectFirmwareUpdateCandidatesCase,
    ::testing::Values(
        CandidateCase{"NewerAcrossTheBoundary", "1.1.85.3", "1.1.86.0", kUpdate, false, 1},
        CandidateCase{"NewerAcrossTheBoundaryForced", "1.1.85.3", "1.1.86.0", {true, false, false, true}, true, 1},
        CandidateCase{"DowngradeAcrossTheBoundary", "1.1.86.0", "1.1.85.0", {false, true, false, true}, false, 1},
        CandidateCase{"DowngradeAboveTheBoundary", "2.0.0.0", "1.2.0.0", {false, true, false, true}, true, 1},
        CandidateCase{"OlderWithoutDowngrade", "2.0.0.0", "1.2.0.0", kUpdate, false, 1},
        CandidateCase{"MajorZeroIsNeverBreaking", "0.9.1.0", "1.2.0.0", kUpdate, true, 0},
        CandidateCase{"SameVersionForUpdate", "2.40.0.0", "2.40.0.0", kUpdate, false, 1},
        CandidateCase{"SameVersionForVerification", "2.40.0.0", "2.40.0.0", kVerification, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test
