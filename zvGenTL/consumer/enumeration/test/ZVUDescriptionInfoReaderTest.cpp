/*
 * Exercises the firmware lookup that is offered as a list of seven entries in the library-wide
 * feature tree. A test registers the list with makeEnumerator, writes a small ZVU archive, stores
 * path, product and revision in the first three entries and calls the method entry. The last three
 * entries then hold the answer, while the method's result and the captured log tell how it went.
 * Entries are addressed by position and exist only after registration.
 */
#include "pelkanEnumeratorFixture.h"

#include "driverframework/driverResultCodes.h"
#include "firmwareArchiveFixture.h"
#include "gentlconsumer/zvuFirmwareArchive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::test {
namespace {

struct ReaderEntry
{
    const char* name;
    uint32_t flags;
};

// The index here is the index in the registered list, which setInputs, callMethod and results rely
// on: 0 to 2 are inputs, 3 is the method, 4 to 6 are outputs.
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
        // The base has to run first, as it creates m_dirA. Without a producer no library-wide
        // features would be registered.
        addProducer(m_dirA, "p.cti");
    }

    HOBJ readerEntry() const
    {
        // Looked up anew on each call, because the list comes into being only with makeEnumerator.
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

    // Two codes are involved: zvMethCall's own, which must be 0 in every test, and the method's
    // result, which the caller checks.
    int64_t callMethod() const
    {
        int64_t result = 0;
        EXPECT_EQ(zvMethCall(entry(3), nullptr, 0, &result, 1), 0);
        return result;
    }

    // Writes an archive of the files (each holding its name) at a.zvu; its path.
    std::string writeFiles(const std::vector<FileSpec>& files, const std::string& packageVersion = "1.0")
    {
        ArchiveEntries entries{{"packageDescription.xml", packageDescription(files, packageVersion)}};
        for (const FileSpec& file : files)
            entries.emplace_back(file.name, file.name);
        const std::string path = m_root + "/a.zvu";
        writeArchive(path, entries);
        return path;
    }
};

TEST_F(ZVUDescriptionInfoReaderTest, RegistersSevenInvisibleEntries)
{
    makeEnumerator();
    ASSERT_NE(readerEntry(), INVALID_ID);
    // The loop below visits only the expected entries, so this count is what notices an extra one.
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
    const std::string path =
        writeFiles({{"fw.bin", "2.40.2541.0", {{"KRV CA-RC*"}}}, {"fpga.bin", "2.41.0.0", {{"KRV CA-RC*"}}, "FPGA"}});
    setInputs(path, "KRV CA-RC1", "1.0");
    // Has to succeed, so that there are results which the refused second call could overwrite.
    ASSERT_EQ(callMethod(), 0);
    setInputs("", "KRV CA-RC1", "1.0");
    EXPECT_EQ(callMethod(), kDmrInvalidParameter);
    EXPECT_EQ(matching('E', "GetInfoFromZVUFile\\([0-9]+\\): One or more of the mandatory input values are empty\\. "
                            "Product: 'KRV CA-RC1', HW-Revision: '1\\.0', ZVU-Path: ''\\.\n")
                  .size(),
              1u);
    EXPECT_EQ(results(), (std::vector<std::string>{"fw.bin", "2.40.2541.0", "2.41.0"}));
}

struct RevisionCase
{
    const char* name;
    const char* text;
    // Whether the parsed revision lies in the key's range 1.0 to 1.9.
    bool isFitting;
};

class ZVUReaderRevision : public ZVUDescriptionInfoReaderTest, public ::testing::WithParamInterface<RevisionCase>
{
};

TEST_P(ZVUReaderRevision, ReachesTheSelectionParsed)
{
    makeEnumerator();
    setInputs(writeFiles({{"fw.bin", "1.0.0.0", {{"P", "1.0", "1.9"}}}}), "P", GetParam().text);
    // A revision outside the range is no input error: it ends like a product without firmware, not
    // with kDmrInvalidParameter.
    EXPECT_EQ(callMethod(), GetParam().isFitting ? 0 : kDmrInternalError);
    EXPECT_EQ(results()[0], GetParam().isFitting ? "fw.bin" : "not found");
}

// The upper bound is inclusive, but 1.9.2 already lies above 1.9. The texts "." and "-1" are not
// refused as malformed either; they just fit no range.
INSTANTIATE_TEST_SUITE_P(Cases, ZVUReaderRevision,
                         ::testing::Values(RevisionCase{"TwoParts", "1.0", true},
                                           RevisionCase{"UpperBound", "1.9", true},
                                           RevisionCase{"SubMinorAboveTheUpperBound", "1.9.2", false},
                                           RevisionCase{"OnlyDotsIsBelowEverything", ".", false},
                                           RevisionCase{"NegativeIsAHugePart", "-1", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZVUDescriptionInfoReaderTest, WritesTheFirstFittingImage)
{
    makeEnumerator();
    // fw_b.bin comes first in the package, yet fw_a.bin is expected, so package order does not
    // decide. fw_a.bin is ahead both by name and by version.
    setInputs(writeFiles({{"fw_b.bin", "1.0.0.0", {{"P"}}}, {"fw_a.bin", "2.40.2541.0", {{"P"}}}}), "P", "1.0");
    EXPECT_EQ(callMethod(), 0);
    EXPECT_EQ(results(), (std::vector<std::string>{"fw_a.bin", "2.40.2541.0", "2.40.2541"}));
}

TEST_F(ZVUDescriptionInfoReaderTest, AnswersNotFoundWhenNothingFits)
{
    makeEnumerator();
    const std::string path = writeFiles({{"fw.bin", "1.0", {{"Q"}}}});
    setInputs(path, "P", "1.0");
    EXPECT_EQ(callMethod(), kDmrInternalError);
    // All three outputs are overwritten here, unlike after an empty input, where the earlier
    // results stay.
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
    const std::string path = m_root + "/missing.zvu";
    setInputs(path, "P", "1.0");
    EXPECT_EQ(callMethod(), kDmrInternalError);
    // A file that does not exist is reported through its missing package description. The pattern
    // has no line end and matching compares whole messages, so the message must stop at the
    // closing quote.
    EXPECT_EQ(matching('E', "GetInfoFromZVUFile\\([0-9]+\\): GetCompatibleFirmwareEntryFromZVU: Error: No "
                            "'packageDescription\\.xml' in ZVU-file '" +
                                literalText(path) + "'")
                  .size(),
              1u);
}

// A key that is no valid expression is reported like any other archive fault instead of leaving as an exception.
TEST_F(ZVUDescriptionInfoReaderTest, ReportsAnInvalidKeyInsteadOfThrowing)
{
    makeEnumerator();
    setInputs(writeFiles({{"fw.bin", "1.0", {{"P("}}}}, "1.0.1"), "P", "1.0");
    EXPECT_EQ(callMethod(), kDmrInternalError);
    EXPECT_EQ(matching('E', "GetInfoFromZVUFile\\([0-9]+\\): GetCompatibleFirmwareEntryFromZVU: Error: Invalid "
                            "product key 'P\\(' of file 'fw\\.bin' \\(no valid regular expression: .*")
                  .size(),
              1u);
}

TEST_F(ZVUDescriptionInfoReaderTest, AnswersInternalErrorWithoutTheList)
{
    // Built without makeEnumerator, so RegisterLibWideFeatures has not run and there is no entry
    // to call; the method is called directly.
    m_pEnumerator = std::make_unique<PelkanEnumerator>(m_hDeviceList, &m_log);
    EXPECT_EQ(m_pEnumerator->GetInfoFromZVUFile(), kDmrInternalError);
}

TEST_F(ZVUDescriptionInfoReaderTest, CreatesNothingWithoutALibraryWideList)
{
    setLibWideFeatureList(INVALID_ID);
    m_pEnumerator = std::make_unique<PelkanEnumerator>(m_hDeviceList, &m_log);
    EXPECT_EQ(m_pEnumerator->RegisterLibWideFeatures(&m_log), kDmrNewerLibraryRequired);
    // The list behind m_hLibWide still exists, only its registration was withdrawn, so this search
    // can show that nothing was created in it.
    EXPECT_EQ(readerEntry(), INVALID_ID);
}

// The list outlives its enumerator; its method pointed at the deleted one.
TEST_F(ZVUDescriptionInfoReaderTest, ALaterEnumeratorAnswersTheMethod)
{
    makeEnumerator();
    m_pEnumerator.reset();
    // The method entry goes with its enumerator, while the list itself stays.
    EXPECT_EQ(CComponentAccessor(readerEntry()).findComponent("GetInfoFromZVUFile@i", 0, 0), INVALID_ID);
    // The base makes its "Callbacks" list anew.
    CComponentAccessor(CComponentAccessor(m_hLibWide).findComponent("Callbacks", smIgnoreProperties)).deleteList();
    // The second enumerator meets the old list and has to put the method back at index 3, where
    // callMethod expects it.
    makeEnumerator();
    setInputs(writeFiles({{"fw.bin", "1.2.3.4", {{"P"}}}}), "P", "1.0");
    EXPECT_EQ(callMethod(), 0);
    EXPECT_EQ(results()[1], "1.2.3.4");
}

} // namespace
} // namespace zv::test
