#include "pelkanEnumeratorFixture.h"

#include "base/Exceptions.h"
#include "driverframework/driverResultCodes.h"
#include "gentlconsumer/zvuFirmwareArchive.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zv::test {
namespace {

struct ReaderEntry
{
    const char* name;
    uint32_t flags;
};

const std::vector<ReaderEntry> kReaderEntries = {{"ZVUFilePath", 0x17},
                                                 {"ProductName", 0x17},
                                                 {"ProductHWRevision", 0x17},
                                                 {"GetInfoFromZVUFile@i", 0x11},
                                                 {"CompatibleFirmwareFile", 0x15},
                                                 {"CompatibleFirmwareVersion", 0x15},
                                                 {"ZVUFileVersion", 0x15}};

class ZVUDescriptionInfoReaderTest : public PelkanEnumeratorTest
{
protected:
    void SetUp() override
    {
        PelkanEnumeratorTest::SetUp();
        addProducer(m_dirA, "p.cti");
    }

    void TearDown() override
    {
        SetZVUFirmwareEntryReader(nullptr);
        PelkanEnumeratorTest::TearDown();
    }

    HOBJ readerEntry() const
    {
        return CComponentAccessor(m_hLibWide).findComponent("ZVUDescriptionInfoReader", smIgnoreProperties);
    }

    HOBJ entry(uint32_t index) const { return entryAt(readerEntry(), index); }

    void setInputs(const std::string& path, const std::string& product, const std::string& revision)
    {
        treecalls::writeString(entry(0), path);
        treecalls::writeString(entry(1), product);
        treecalls::writeString(entry(2), revision);
    }

    std::vector<std::string> results() const
    {
        return {CComponentAccessor(entry(4)).readString(), CComponentAccessor(entry(5)).readString(),
                CComponentAccessor(entry(6)).readString()};
    }

    int64_t callMethod() const
    {
        int64_t result = 0;
        EXPECT_EQ(zvMethCall(entry(3), nullptr, 0, &result, 1), 0);
        return result;
    }

    // A reader that records the revision it was given and answers with entries.
    void installReader(std::vector<ZVUFirmwareEntry> entries, bool isRead = true,
                       const std::string& errorText = std::string())
    {
        SetZVUFirmwareEntryReader(
            [this, entries, isRead,
             errorText](const std::string&, const std::string&, const FirmwareVersionRecord& revision, const CZipFile&,
                        std::string& error, std::vector<ZVUFirmwareEntry>& found, std::string& highest, std::string&) {
                m_revision = revision;
                error = errorText;
                found = entries;
                highest = "2.41.0.0";
                return isRead;
            });
    }

    std::optional<FirmwareVersionRecord> m_revision;
};

TEST_F(ZVUDescriptionInfoReaderTest, RegistersSevenInvisibleEntries)
{
    makeEnumerator();
    ASSERT_NE(readerEntry(), INVALID_ID);
    EXPECT_EQ(elementCount(readerEntry()), 7u);
    for (uint32_t i = 0; i < kReaderEntries.size(); ++i) {
        EXPECT_EQ(nameOf(entry(i)), kReaderEntries[i].name);
        EXPECT_EQ(flagsOf(entry(i)), kReaderEntries[i].flags) << kReaderEntries[i].name;
        EXPECT_EQ(visibilityOf(entry(i)), static_cast<uint32_t>(cvInvisible)) << kReaderEntries[i].name;
    }
    EXPECT_EQ(queryParam(entry(0), pidRepresentation).value.uintRep, static_cast<uint32_t>(crFileName));
}

TEST_F(ZVUDescriptionInfoReaderTest, RefusesAnEmptyPathAndKeepsTheResults)
{
    makeEnumerator();
    installReader({{"fw.bin", {2, 40, 2541, 0}}});
    setInputs(m_root + "/a.zvu", "KRV CA-RC1", "1.0");
    ASSERT_EQ(callMethod(), 0);
    setInputs("", "KRV CA-RC1", "1.0");
    EXPECT_EQ(callMethod(), kDmrInvalidParameter);
    EXPECT_EQ(matching('E', "GetInfoFromZVUFile\\([0-9]+\\): One or more of the mandatory input values are empty\\. "
                            "Product: 'KRV CA-RC1', HW-Revision: '1\\.0', ZVU-Path: ''\\.\n")
                  .size(),
              1u);
    EXPECT_EQ(results(), (std::vector<std::string>{"fw.bin", "2.40.2541.0", "2.41.0.0"}));
}

struct RevisionCase
{
    const char* name;
    const char* text;
    int64_t major;
    int64_t minor;
    int64_t subMinor;
    int64_t build;
};

class ZVUReaderRevision : public ZVUDescriptionInfoReaderTest, public ::testing::WithParamInterface<RevisionCase>
{
};

TEST_P(ZVUReaderRevision, ReachesTheArchiveReaderParsed)
{
    makeEnumerator();
    installReader({{"fw.bin", {1, 0, 0, 0}}});
    setInputs(m_root + "/a.zvu", "P", GetParam().text);
    EXPECT_EQ(callMethod(), 0);
    ASSERT_TRUE(m_revision.has_value());
    EXPECT_EQ(m_revision->major, GetParam().major);
    EXPECT_EQ(m_revision->minor, GetParam().minor);
    EXPECT_EQ(m_revision->subMinor, GetParam().subMinor);
    EXPECT_EQ(m_revision->build, GetParam().build);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZVUReaderRevision,
                         ::testing::Values(RevisionCase{"TwoParts", "1.0", 1, 0, -1, 0},
                                           RevisionCase{"OnlyDots", ".", -1, -1, -1, 0},
                                           RevisionCase{"FourParts", "1.2.3.4", 1, 2, 3, 4},
                                           RevisionCase{"NegativeKeepsItsBits", "-1", 0xFFFFFFFF, -1, -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZVUDescriptionInfoReaderTest, WritesTheFirstFittingImage)
{
    makeEnumerator();
    installReader({{"fw_a.bin", {2, 40, 2541, 0}}, {"fw_b.bin", {1, 0, 0, 0}}});
    setInputs(m_root + "/a.zvu", "P", "1.0");
    EXPECT_EQ(callMethod(), 0);
    EXPECT_EQ(results(), (std::vector<std::string>{"fw_a.bin", "2.40.2541.0", "2.41.0.0"}));
}

TEST_F(ZVUDescriptionInfoReaderTest, AnswersNotFoundWhenNothingFits)
{
    makeEnumerator();
    installReader({});
    const std::string path = m_root + "/a.zvu";
    setInputs(path, "P", "1.0");
    EXPECT_EQ(callMethod(), kDmrInternalError);
    EXPECT_EQ(results(), (std::vector<std::string>{"not found", "not found", "not found"}));
    EXPECT_EQ(matching('E', "GetInfoFromZVUFile\\([0-9]+\\): Device: P \\(Rev\\. 1\\.0\\): No matching firmware in "
                            "archive '" +
                                literalText(path) + "'\n")
                  .size(),
              1u);
}

TEST_F(ZVUDescriptionInfoReaderTest, ReportsAnArchiveThatCannotBeRead)
{
    makeEnumerator();
    installReader({}, false, "Invalid file format of ZVU-file");
    setInputs(m_root + "/a.zvu", "P", "1.0");
    EXPECT_EQ(callMethod(), kDmrInternalError);
    EXPECT_EQ(matching('E', "GetInfoFromZVUFile\\([0-9]+\\): Invalid file format of ZVU-file").size(), 1u);
}

TEST_F(ZVUDescriptionInfoReaderTest, TurnsAnEscapingExceptionIntoAnInternalError)
{
    makeEnumerator();
    SetZVUFirmwareEntryReader([](const std::string&, const std::string&, const FirmwareVersionRecord&, const CZipFile&,
                                 std::string&, std::vector<ZVUFirmwareEntry>&, std::string&,
                                 std::string&) -> bool { throw EInternalError("archive reader broke"); });
    setInputs(m_root + "/a.zvu", "P", "1.0");
    EXPECT_EQ(callMethod(), kDevInternalError);
    EXPECT_EQ(matching('E', "GetInfoFromZVUFileStub: Exception: archive reader broke\\(-?[0-9]+\\)\n").size(), 1u);
}

TEST_F(ZVUDescriptionInfoReaderTest, AnswersInternalErrorWithoutTheList)
{
    m_pEnumerator = std::make_unique<PelkanEnumerator>(m_hDeviceList, &m_log);
    EXPECT_EQ(m_pEnumerator->GetInfoFromZVUFile(), kDmrInternalError);
}

TEST_F(ZVUDescriptionInfoReaderTest, CreatesNothingWithoutALibraryWideList)
{
    setLibWideFeatureList(INVALID_ID);
    m_pEnumerator = std::make_unique<PelkanEnumerator>(m_hDeviceList, &m_log);
    EXPECT_EQ(m_pEnumerator->RegisterLibWideFeatures(&m_log), kDmrNewerLibraryRequired);
    EXPECT_EQ(readerEntry(), INVALID_ID);
}

// The list outlives its enumerator; its method pointed at the deleted one.
TEST_F(ZVUDescriptionInfoReaderTest, ALaterEnumeratorAnswersTheMethod)
{
    makeEnumerator();
    m_pEnumerator.reset();
    EXPECT_EQ(CComponentAccessor(readerEntry()).findComponent("GetInfoFromZVUFile@i", 0, 0), INVALID_ID);
    // The base makes its "Callbacks" list anew.
    CComponentAccessor(CComponentAccessor(m_hLibWide).findComponent("Callbacks", smIgnoreProperties)).deleteList();
    makeEnumerator();
    installReader({{"fw.bin", {1, 2, 3, 4}}});
    setInputs(m_root + "/a.zvu", "P", "1.0");
    EXPECT_EQ(callMethod(), 0);
    EXPECT_EQ(results()[1], "1.2.3.4");
}

} // namespace
} // namespace zv::test
