#include "capturingLogger.h"
#include "pelkanFlashRegisterModel.h"

#include "gentlconsumer/pelkanFlashUpload.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace zv::test {
// Named: the test program is built as one unit.
namespace layout_flash_flow {
namespace {

using namespace flashmodel;

std::string padded(const std::string& text, size_t size)
{
    std::string bytes = text;
    bytes.resize(size, '\0');
    return bytes;
}

class PelkanFlashUploadFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zvFlashUploadXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_directory = pattern;
        m_request.isOwnProducer = true;
        m_request.hasWriteAccess = true;
        m_request.producerPath = "/opt/producer/own.cti";
    }
    void TearDown() override
    {
        for (const std::string& path : m_files)
            std::remove(path.c_str());
        ::rmdir(m_directory.c_str());
    }

    // A file of content in the test's directory; its path.
    std::string file(const std::string& name, const std::string& content)
    {
        const std::string path = m_directory + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        m_files.push_back(path);
        return path;
    }

    int upload(const std::string& path, const FlashUploadSettings& settings = testSettings())
    {
        m_request.sourcePath = path;
        return UploadFileToFlash(m_model, m_request, settings, &m_log, m_lastResult);
    }

    std::vector<uint32_t> erasedPages() const { return m_model.wordsAt(kPageEraseRegister); }

    std::string m_directory;
    std::vector<std::string> m_files;
    FlashRegisterModel m_model;
    FlashUploadRequest m_request;
    CCapturingLogger m_log;
    std::string m_lastResult;
};

TEST_F(PelkanFlashUploadFlowTest, ADescriptionFileGoesToFlashAndItsLocationsToTheURLRegisters)
{
    const std::string path = file("C:\\dir\\cam.xml", "<xml>");
    ASSERT_EQ(upload(path), 0) << m_lastResult;
    EXPECT_EQ(m_lastResult, "No error");

    EXPECT_EQ(erasedPages(), std::vector<uint32_t>(std::begin(kDescriptionPages), std::end(kDescriptionPages)));
    const PortWrite* pData = m_model.lastWriteAt(kDescriptionPages[0]);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->bytes, padded("<xml>", 8));
    EXPECT_EQ(m_model.reads, 1U);
    const PortWrite* pFirst = m_model.lastWriteAt(kFirstURLRegister);
    const PortWrite* pSecond = m_model.lastWriteAt(kSecondURLRegister);
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pFirst->bytes, padded("Local:cam.xml;41280000;5", kURLRegisterSize));
    EXPECT_EQ(pSecond->bytes,
              padded(std::string("http://") + kTestServerHost + "//Frame_Grabber/CameraDescriptions/cam.xml",
                     kURLRegisterSize));
    EXPECT_EQ(m_model.wordsAt(kDescriptionSaveRegister), std::vector<uint32_t>{1});
    EXPECT_EQ(m_model.wordsAt(kManufacturerModeRegister), (std::vector<uint32_t>{kTestManufacturerModeKey, 0}));
    EXPECT_FALSE(m_model.manufacturerMode);
    EXPECT_EQ(m_model.timeoutHistory, (std::vector<uint32_t>{kUploadMessageTimeout_ms, kInitialMessageTimeout_ms}));
    EXPECT_TRUE(m_model.restartWaitsAfterWrite.empty());
}

TEST_F(PelkanFlashUploadFlowTest, AnFpgaImageIsCommittedThenTheRestartIsAwaited)
{
    const std::string path = file("image.FPG", std::string(kPageSize + 3, '\x5A'));
    m_model.restartResult = 0;
    ASSERT_EQ(upload(path), 0) << m_lastResult;
    const std::vector<uint32_t> pages = erasedPages();
    ASSERT_EQ(pages.size(), 24U);
    EXPECT_EQ(pages.front(), kFpgaImageFirstPage);
    EXPECT_EQ(pages.back(), kFpgaImageLastPage);
    EXPECT_EQ(m_model.lastWriteAt(kFpgaImageFirstPage)->bytes.size(), kPageSize + 4U);
    EXPECT_EQ(m_model.wordsAt(kFpgaImageSaveRegister), std::vector<uint32_t>{kTestCommitValue});
    // The wait comes after the commit, the last write; the camera restarts in manufacturer mode.
    EXPECT_EQ(m_model.writes.back().address, kFpgaImageSaveRegister);
    EXPECT_EQ(m_model.restartWaitsAfterWrite, std::vector<size_t>{m_model.writes.size()});
    // The error listener stops before the commit drops the camera off the network.
    EXPECT_EQ(m_model.restartPreparedAfterWrite, std::vector<size_t>{m_model.writes.size() - 1});
    EXPECT_EQ(m_model.wordsAt(kManufacturerModeRegister), std::vector<uint32_t>{kTestManufacturerModeKey});
    EXPECT_EQ(m_model.timeoutHistory, (std::vector<uint32_t>{kUploadMessageTimeout_ms, kInitialMessageTimeout_ms}));
    EXPECT_TRUE(m_model.wordsAt(kDescriptionSaveRegister).empty());
}

TEST_F(PelkanFlashUploadFlowTest, TheRestartWaitResultIsTheAnswer)
{
    m_model.restartResult = -2134;
    EXPECT_EQ(upload(file("image.fpg", "abcd")), -2134);
}

TEST_F(PelkanFlashUploadFlowTest, KindsByName)
{
    EXPECT_EQ(upload(file("camera.XML", "x")), 0) << m_lastResult;
    EXPECT_EQ(upload(file("camera.Zip", "x")), 0) << m_lastResult;
    EXPECT_EQ(m_model.wordsAt(kDescriptionSaveRegister), (std::vector<uint32_t>{1, 1}));
    m_model.writes.clear();
    for (const char* pName : {"a.b", "xml", "cam;1.xml"}) {
        EXPECT_EQ(upload(file(pName, "x")), -2108) << pName;
        EXPECT_EQ(m_lastResult, "ERROR: Invalid file type selected for uploading");
    }
    EXPECT_TRUE(m_model.writes.empty());
}

TEST_F(PelkanFlashUploadFlowTest, FirmwareVersionsBelowTheMinimumAreRefusedBeforeAnyWrite)
{
    const std::string path = file("image.fpg", "abcd");
    const std::vector<std::pair<std::string, std::string>> refused{
        {"9199", "does not support firmware updates"},
        {"9200", "deprecated firmware update procedure"},
        {"10001", "deprecated firmware update procedure"}};
    for (const auto& [version, text] : refused) {
        m_model.firmwareVersion = version;
        EXPECT_EQ(upload(path), -2127) << version;
        EXPECT_NE(m_lastResult.find(text), std::string::npos) << m_lastResult;
        EXPECT_NE(m_lastResult.find("version detected: " + version), std::string::npos) << m_lastResult;
    }
    EXPECT_TRUE(m_model.writes.empty());
    for (const char* pVersion : {"10002", "010002"}) {
        m_model.firmwareVersion = pVersion;
        EXPECT_EQ(upload(path), 0) << pVersion << ": " << m_lastResult;
    }
}

TEST_F(PelkanFlashUploadFlowTest, RefusalsBeforeTheFile)
{
    // Another producer: the file is not opened (it does not even exist).
    m_request.isOwnProducer = false;
    EXPECT_EQ(upload(m_directory + "/missing.xml"), -2127);
    EXPECT_EQ(m_lastResult, "ERROR: GenTL producer '/opt/producer/own.cti' does not support this feature(custom "
                            "symbol could not be located)");
    m_request.isOwnProducer = true;

    m_request.hasWriteAccess = false;
    EXPECT_EQ(upload(file("cam.xml", "x")), -2128);
    m_request.hasWriteAccess = true;

    EXPECT_EQ(upload(""), -2129);
    EXPECT_EQ(m_lastResult, "ERROR: No file selected for uploading");
    EXPECT_EQ(upload(m_directory + "/missing.xml"), -2129);

    const std::string empty = file("empty.xml", "");
    EXPECT_EQ(upload(empty), -2143);
    EXPECT_EQ(m_lastResult, "ERROR: File " + empty + " does not contain any data.");
    EXPECT_TRUE(m_model.writes.empty());
}

TEST_F(PelkanFlashUploadFlowTest, WithoutAConfiguredKeyNothingIsWritten)
{
    FlashUploadSettings settings = testSettings();
    settings.hasKey = false;
    EXPECT_EQ(upload(file("cam.xml", "x"), settings), -2127);
    settings = testSettings();
    settings.hasCommitValue = false;
    EXPECT_EQ(upload(file("image.fpg", "x"), settings), -2127);
    settings = testSettings();
    settings.descriptionServerHost.clear();
    EXPECT_EQ(upload(file("cam.zip", "x"), settings), -2127);
    EXPECT_TRUE(m_model.writes.empty());
}

TEST_F(PelkanFlashUploadFlowTest, TheKeyIsNeverLoggedNorInTheResult)
{
    m_model.failWriteAt[kDescriptionPages[0]] = true;
    EXPECT_EQ(upload(file("cam.xml", "x")), -2122);
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%x", kTestManufacturerModeKey);
    const std::string decimal = std::to_string(kTestManufacturerModeKey);
    for (const std::string& message : m_log.messages()) {
        EXPECT_EQ(message.find(hex), std::string::npos) << message;
        EXPECT_EQ(message.find(decimal), std::string::npos) << message;
    }
    EXPECT_EQ(m_lastResult.find(hex), std::string::npos);
    EXPECT_FALSE(m_log.messages().empty());
}

TEST_F(PelkanFlashUploadFlowTest, BeyondTheRegionOrTheURLRegisterNothingIsWritten)
{
    EXPECT_EQ(upload(file("big.xml", std::string(3 * kPageSize + 1, 'x'))), -2108);
    EXPECT_EQ(upload(file("big.fpg", std::string(24 * kPageSize + 1, 'x'))), -2108);
    EXPECT_EQ(upload(file(std::string(250, 'n') + ".xml", "x")), 0) << m_lastResult;
    m_model.writes.clear();
    FlashUploadSettings settings = testSettings();
    settings.descriptionServerHost = std::string(300, 'h');
    EXPECT_EQ(upload(file(std::string(200, 'n') + ".xml", "x"), settings), -2108);
    EXPECT_TRUE(m_model.writes.empty());
}

// Failures after the switch: the mode goes off and the timeout comes back each time.
struct FailureCase
{
    const char* pName;
    uint32_t failingAddress;
    bool failRead;
    bool corrupt;
    const char* pText;
};

class PelkanFlashUploadFailureTest : public PelkanFlashUploadFlowTest, public ::testing::WithParamInterface<FailureCase>
{
};

TEST_P(PelkanFlashUploadFailureTest, ModeOffAndTimeoutBack)
{
    const FailureCase& c = GetParam();
    if (c.failingAddress != 0)
        m_model.failWriteAt[c.failingAddress] = true;
    m_model.failRead = c.failRead;
    m_model.corruptReadBack = c.corrupt;
    EXPECT_EQ(upload(file("cam.xml", "12345")), -2122);
    EXPECT_NE(m_lastResult.find(c.pText), std::string::npos) << m_lastResult;
    EXPECT_EQ(m_model.wordsAt(kManufacturerModeRegister), (std::vector<uint32_t>{kTestManufacturerModeKey, 0}));
    EXPECT_FALSE(m_model.manufacturerMode);
    EXPECT_EQ(m_model.messageTimeout_ms, kInitialMessageTimeout_ms);
    EXPECT_TRUE(m_model.wordsAt(kDescriptionSaveRegister).empty() || c.failingAddress == kDescriptionSaveRegister);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, PelkanFlashUploadFailureTest,
    ::testing::Values(FailureCase{"erase", kPageEraseRegister, false, false, "Failed to erase flash page 0"},
                      FailureCase{"write", kDescriptionPages[0], false, false, "Failed to upload the file to flash"},
                      FailureCase{"read", 0, true, false, "for verification(-1005)"},
                      FailureCase{"compare", 0, false, true, "don't match. Try again"},
                      FailureCase{"url", kFirstURLRegister, false, false, "Failed to write URL to device(-1005)"},
                      FailureCase{"save", kDescriptionSaveRegister, false, false,
                                  "Failed to save the changes applied to flash"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.pName); });

TEST_F(PelkanFlashUploadFlowTest, AFailedSwitchToManufacturerModeStopsAtOnce)
{
    m_model.failWriteAt[kManufacturerModeRegister] = true;
    EXPECT_EQ(upload(file("cam.xml", "x")), -2122);
    EXPECT_EQ(m_lastResult, "ERROR: Failed to switch to manufacturer mode(-1005)");
    EXPECT_TRUE(erasedPages().empty());
    EXPECT_TRUE(m_model.timeoutHistory.empty());
}

// A timeout the producer did not tell is left raised rather than set to 0.
TEST_F(PelkanFlashUploadFlowTest, AnUnreadableTimeoutIsNotRestored)
{
    m_model.failTimeoutRead = true;
    EXPECT_EQ(upload(file("cam.xml", "<x/>")), 0) << m_lastResult;
    EXPECT_EQ(m_model.timeoutHistory, std::vector<uint32_t>{kUploadMessageTimeout_ms});
    EXPECT_EQ(m_model.wordsAt(kManufacturerModeRegister), (std::vector<uint32_t>{kTestManufacturerModeKey, 0}));
}

} // namespace
} // namespace layout_flash_flow
} // namespace zv::test
