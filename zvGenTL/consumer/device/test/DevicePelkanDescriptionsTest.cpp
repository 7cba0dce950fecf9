/*
 * Checks how a DevicePelkan lists the locations of its description files and how it loads, caches
 * and downloads the chosen one. Tests script URLs, digests and device memory in the producer
 * client, let UpdateDescriptionFileLocations turn them into property lists, and then ask for the
 * selected description. Every test gets its own custom directory with a cache below it, so files
 * placed there beforehand play the part of earlier downloads. The number of reads at one fixed
 * address tells whether the data came from the device or from the cache.
 */
#include "devicePelkanFixture.h"

#include "base/textHelpers.h"
#include "sha1Digest.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace zv::test {
namespace {

// Must equal the address 100000 in the scripted URLs, which is hexadecimal. Memory set elsewhere
// would not be found, and reads elsewhere are not counted.
constexpr uint64_t kDescriptionAddress = 0x100000;

// Gives two lowercase digits per byte, so a 20-byte digest becomes 40 characters. The cast to
// unsigned char keeps bytes from 0x80 up from being sign-extended to more digits.
std::string hexOf(const std::string& bytes)
{
    std::string hex;
    for (const char c : bytes)
        hex += sprintf("%02x", static_cast<unsigned char>(c));
    return hex;
}

// A file that does not exist gives an empty string, so comparing with real content also proves
// that the file is there. Binary mode keeps all bytes as they are.
std::string fileContent(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The binary data of a string property.
std::string binaryOf(HOBJ hProp)
{
    char bytes[64] = {};
    // Goes in as the capacity of the buffer and is used afterwards as the length of the data, so
    // zero bytes inside a digest are kept.
    uint32_t size = sizeof(bytes);
    EXPECT_EQ(zvPropGetValAsBinaryDataEx(hProp, bytes, &size, 0, 1), 0);
    return std::string(bytes, size);
}

void writeFileContent(const std::string& path, const std::string& content)
{
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // function returns.
    std::ofstream(path, std::ios::binary) << content;
}

// Prepares the directories and wraps the scripting calls, so that a test states only its URLs,
// digests and bytes.
class DevicePelkanDescriptionsTest : public DevicePelkanTest
{
protected:
    void SetUp() override
    {
        // Has to run first, because the paths below are built from m_root.
        DevicePelkanTest::SetUp();
        m_customDirectory = m_root + "/custom";
        // The device is told only the custom directory; this subdirectory must match the one it
        // derives from that for its cache.
        m_cacheDirectory = m_customDirectory + "/genicam";
        std::filesystem::create_directories(m_cacheDirectory);
    }

    // A device whose descriptions are cached below m_customDirectory.
    DevicePelkan& makeCachingDevice(const DetectedDeviceInfo& info)
    {
        DevicePelkan& device = makeDevice(info);
        // Written before any locations are filled, because their destination directory is taken
        // from it.
        writeText(entryOf(device, DeviceBase::eiCustomDataDirectory), m_customDirectory);
        return device;
    }

    DevicePelkan& makeCachingDevice() { return makeCachingDevice(makeInfo()); }

    // The index n is the number of the URL in the producer's list, and it becomes the number in
    // XMLLocation0, XMLLocation1 and so on.
    void setURL(uint32_t n, const std::string& url)
    {
        client().setInfo(SCRIPTED_TABLE_URL_INFO, SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, URL_INFO_URL,
                         ScriptedValue::text(url), n);
    }

    // The digest is passed as a raw buffer of any length, which lets a test supply a wrong one.
    void setURLHash(uint32_t n, const std::string& hash)
    {
        client().setInfo(SCRIPTED_TABLE_URL_INFO, SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID,
                         URL_INFO_FILE_SHA1_HASH, ScriptedValue::raw(INFO_DATATYPE_BUFFER, hash), n);
    }

    void setDeviceMemory(const std::string& bytes)
    {
        client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, kDescriptionAddress, bytes);
    }

    // The reads of the description in device memory.
    size_t descriptionReads() const
    {
        size_t reads = 0;
        for (const AccessRecord& record : m_pClient->accesses("GCReadPort"))
            reads += record.number == kDescriptionAddress ? 1 : 0;
        return reads;
    }

    HOBJ locations(const DevicePelkan& device) const
    {
        return entryOf(device, DevicePelkan::eiDescriptionFileLocations);
    }

    // The entry index of sub-list n, INVALID_ID when absent.
    HOBJ locationEntry(const DevicePelkan& device, uint32_t n, uint32_t index) const
    {
        const HOBJ hLocation = entryAt(locations(device), n);
        // The list is checked before its entries, so a missing location gives INVALID_ID and is
        // not used as a parent.
        if (!exists(hLocation))
            return INVALID_ID;
        const HOBJ hEntry = entryAt(hLocation, index);
        return exists(hEntry) ? hEntry : INVALID_ID;
    }

    // Value 0 stands for the custom file and 100 + n for location n. The value has to be in the
    // dictionary of the entry.
    void select(const DevicePelkan& device, int32_t value)
    {
        writeInt(entryOf(device, DevicePelkan::eiDescriptionToUse), value);
    }

    std::string m_customDirectory;
    // Set to the genicam directory below m_customDirectory in SetUp, and created there.
    std::string m_cacheDirectory;
};

TEST_F(DevicePelkanDescriptionsTest, EveryUsableURLBecomesANumberedLocation)
{
    // The parts after the name are address and size in hexadecimal: 100000 is 0x100000, and 3e8 is
    // 1000 bytes.
    setURL(0, "Local:cam.xml;100000;3e8");
    setURL(1, "http://host/web.xml");
    setURL(2, "file:///opt/descriptions/file.xml");
    DevicePelkan& device = makeCachingDevice();
    device.UpdateDescriptionFileLocations();

    for (uint32_t n = 0; n < 3; ++n) {
        const HOBJ hLocation = entryAt(locations(device), n);
        ASSERT_TRUE(exists(hLocation)) << n;
        EXPECT_EQ(nameOf(hLocation), "XMLLocation" + std::to_string(n));
        EXPECT_EQ(visibilityOf(locationEntry(device, n, DevicePelkan::eiFileName)), uint32_t{cvExpert});
    }
    EXPECT_EQ(readAsText(locationEntry(device, 1, DevicePelkan::eiFileLocation)), "Web");
    // The scheme and its slashes are removed, which leaves the absolute path.
    EXPECT_EQ(readText(locationEntry(device, 2, DevicePelkan::eiFileName)), "/opt/descriptions/file.xml");
    EXPECT_EQ(readSlot(locationEntry(device, 0, DevicePelkan::eiFileAddress), 5).int64Val, 0x100000);
    EXPECT_EQ(readSlot(locationEntry(device, 0, DevicePelkan::eiFileSize), 5).int64Val, 1000);
    // Until the user changes it, the destination of a download is the cache directory.
    EXPECT_EQ(readText(locationEntry(device, 0, DevicePelkan::eiDestinationDirectory)), m_cacheDirectory);
    EXPECT_NE(locationEntry(device, 0, DevicePelkan::eiDownload), INVALID_ID);
    // The file on disk offers no download method, unlike the device memory location above.
    EXPECT_EQ(locationEntry(device, 2, DevicePelkan::eiDownload), INVALID_ID);
    // The own producer reports a digest only for the URLs that carry one.
    EXPECT_EQ(locationEntry(device, 0, DevicePelkan::eiFileSHA1Hash), INVALID_ID);

    const HOBJ hToUse = entryOf(device, DevicePelkan::eiDescriptionToUse);
    // The value is 100 plus the index of the URL. The web location keeps its number 1 in the list
    // but is not offered, so 101 is left out and the next choice is 102.
    EXPECT_EQ(dictionaryOf(hToUse), (std::vector<std::pair<std::string, int32_t>>{
                                        {"CustomFile", 0}, {"XMLLocation0", 100}, {"XMLLocation2", 102}}));
    // The first usable location is chosen by default, and this choice hides the custom file name.
    EXPECT_EQ(readInt(hToUse), 100);
    EXPECT_TRUE(isInvisible(entryOf(device, DevicePelkan::eiCustomDescriptionFileName)));
    EXPECT_EQ(readInt(entryOf(device, DeviceBase::eiState)), 1);
}

TEST_F(DevicePelkanDescriptionsTest, VersionsAreShownOnlyWhenTheURLCarriesThem)
{
    setURL(0, "Local:cam.xml;100000;3e8");
    // Only the two schema versions are scripted. The file versions stay unknown, so their entries
    // exist but must be hidden.
    client().setInfo(SCRIPTED_TABLE_URL_INFO, SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, URL_INFO_SCHEMA_VER_MAJOR,
                     ScriptedValue::int32(1));
    client().setInfo(SCRIPTED_TABLE_URL_INFO, SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, URL_INFO_SCHEMA_VER_MINOR,
                     ScriptedValue::int32(1));
    DevicePelkan& device = makeCachingDevice();
    device.UpdateDescriptionFileLocations();
    EXPECT_FALSE(isInvisible(locationEntry(device, 0, DevicePelkan::eiFileSchemaVersionMajor)));
    EXPECT_EQ(readInt(locationEntry(device, 0, DevicePelkan::eiFileSchemaVersionMinor)), 1);
    EXPECT_TRUE(isInvisible(locationEntry(device, 0, DevicePelkan::eiFileVersionMajor)));
    EXPECT_TRUE(isInvisible(locationEntry(device, 0, DevicePelkan::eiFileVersionSubMinor)));
}

TEST_F(DevicePelkanDescriptionsTest, EmptyDeviceMemoryEntryLeavesItsIndexFree)
{
    setURL(0, "Local:first.xml;100000;10");
    // A size of 0 means there is nothing to read, so no location is made for this URL.
    setURL(1, "Local:empty.xml;200000;0");
    setURL(2, "Local:third.xml;300000;10");
    DevicePelkan& device = makeCachingDevice();
    device.UpdateDescriptionFileLocations();
    EXPECT_FALSE(exists(entryAt(locations(device), 1)));
    // The number follows the index of the URL and not the count of locations made: the third URL
    // keeps 2 and the value 102, although only one location precedes it.
    EXPECT_EQ(nameOf(entryAt(locations(device), 2)), "XMLLocation2");
    EXPECT_EQ(dictionaryOf(entryOf(device, DevicePelkan::eiDescriptionToUse)),
              (std::vector<std::pair<std::string, int32_t>>{
                  {"CustomFile", 0}, {"XMLLocation0", 100}, {"XMLLocation2", 102}}));
}

TEST_F(DevicePelkanDescriptionsTest, LocationsAreFilledOnceAndStateFollowsTheOpen)
{
    setURL(0, "Local:cam.xml;100000;10");
    DevicePelkan& device = makeCachingDevice();
    // Two errors are scripted, for the first and the second open, so that a second attempt within
    // the same update fails as well.
    client().injectError("IFOpenDevice", 1, GC_ERR_IO);
    client().injectError("IFOpenDevice", 2, GC_ERR_IO);
    device.UpdateDescriptionFileLocations();
    // An I/O error shows as state 3, and no locations are added, so a later call can still fill
    // them.
    EXPECT_EQ(readInt(entryOf(device, DeviceBase::eiState)), 3);
    EXPECT_FALSE(exists(entryAt(locations(device), 0)));

    // The same two failures with a denied access give state 1: a device that refuses the open is
    // still there.
    client().injectError("IFOpenDevice", 1, GC_ERR_ACCESS_DENIED);
    client().injectError("IFOpenDevice", 2, GC_ERR_ACCESS_DENIED);
    device.UpdateDescriptionFileLocations();
    EXPECT_EQ(readInt(entryOf(device, DeviceBase::eiState)), 1);

    // The scripted errors are used up, so this call opens the device and fills the list.
    device.UpdateDescriptionFileLocations();
    // Added after the list was filled. The next call must not pick it up, which shows that filling
    // happens only once.
    setURL(1, "Local:later.xml;200000;10");
    device.UpdateDescriptionFileLocations();
    EXPECT_TRUE(exists(entryAt(locations(device), 0)));
    EXPECT_FALSE(exists(entryAt(locations(device), 1)));
}

TEST_F(DevicePelkanDescriptionsTest, WrongDigestLengthIsReportedAndTheDeviceIsRead)
{
    setURL(0, "Local:cam.xml;100000;5");
    // A SHA1 digest has 20 bytes, so these 16 cannot be one.
    setURLHash(0, std::string(16, 'h'));
    // The explicit length keeps the zero byte at the end, which makes 5 bytes as the URL says.
    setDeviceMemory(std::string("<a/>\0", 5));
    DevicePelkan& device = makeCachingDevice();
    device.UpdateDescriptionFileLocations();
    std::string text;
    // Starts with the opposite of the expected result, so the check below proves that the call
    // sets it.
    bool isZipped = true;
    ASSERT_TRUE(device.GetSelectedDeviceDescription(text, isZipped));
    EXPECT_FALSE(isZipped);
    EXPECT_EQ(text, std::string("<a/>\0", 5));
    EXPECT_EQ(logLinesWith("Invalid SHA1 hash length(16 bytes) detected while expecting 20 bytes at XML description "
                           "location 0")
                  .size(),
              1u);
    EXPECT_EQ(descriptionReads(), 1u);
    // The invalid digest is dropped and not compared, so the data is used without a mismatch being
    // reported.
    EXPECT_TRUE(logLinesWith("SHA1 hash mismatch").empty());
}

// A text of 1000 bytes in device memory ends in its zero byte: the cache holds it without, and both the fresh and
// the cached copy reach the node map as the same 1000 bytes, checked against the same digest.
TEST_F(DevicePelkanDescriptionsTest, FreshAndCachedCopiesAreTheSameBytes)
{
    const std::string content(999, 'x');
    setURL(0, "Local:cam:v1.xml;100000;3e8");
    // The digest covers the 999 characters without the closing zero, and so it fits the cached
    // file and the fresh data alike.
    setURLHash(0, sha1Digest(content));
    // The zero byte brings the data to the 1000 bytes, hexadecimal 3e8, given in the URL.
    setDeviceMemory(content + '\0');
    DevicePelkan& device = makeCachingDevice();
    device.UpdateDescriptionFileLocations();

    std::string fresh;
    bool isZipped = true;
    ASSERT_TRUE(device.GetSelectedDeviceDescription(fresh, isZipped));
    // The text handed out includes the zero byte, although the file checked below is stored
    // without it.
    EXPECT_EQ(fresh, content + '\0');
    // The name with ':' is cached as the writer cleans it, and found there again.
    EXPECT_EQ(fileContent(m_cacheDirectory + "/cam@v1.xml"), content);
    std::string cached;
    ASSERT_TRUE(device.GetSelectedDeviceDescription(cached, isZipped));
    // The cached copy gets its zero byte back on reading, so callers cannot tell the two sources
    // apart.
    EXPECT_EQ(cached, fresh);
    // Still one read after two requests: the second was served from the cache.
    EXPECT_EQ(descriptionReads(), 1u);
    EXPECT_EQ(logLinesWith("Skipping file download. Will use cached file").size(), 1u);
    EXPECT_TRUE(logLinesWith("SHA1 hash mismatch").empty());
    EXPECT_TRUE(logLinesWith("did not match the one reported by the device").empty());
}

TEST_F(DevicePelkanDescriptionsTest, FreshDataOfAnotherDigestIsReportedAndUsed)
{
    setURL(0, "Local:cam.xml;100000;4");
    // The digest of an unrelated text, so neither the cached file nor the data from the device can
    // match it.
    setURLHash(0, sha1Digest("else"));
    setDeviceMemory("<a/>");
    DevicePelkan& device = makeCachingDevice();
    device.UpdateDescriptionFileLocations();
    // A leftover from before, whose content must be rejected and replaced.
    writeFileContent(m_cacheDirectory + "/cam.xml", "stale");
    std::string text;
    bool isZipped = true;
    ASSERT_TRUE(device.GetSelectedDeviceDescription(text, isZipped));
    // The device delivers 4 bytes without a closing zero; one is added, which gives 5.
    EXPECT_EQ(text, std::string("<a/>\0", 5));
    EXPECT_EQ(logLinesWith("did not match the one reported by the device").size(), 1u);
    EXPECT_EQ(logLinesWith("SHA1 hash mismatch detected at XML description location 0").size(), 1u);
    // The fresh data replaces the stale file even though its own digest did not match either.
    EXPECT_EQ(fileContent(m_cacheDirectory + "/cam.xml"), "<a/>");
}

TEST_F(DevicePelkanDescriptionsTest, MakersDeviceWithoutDigestUsesTheOneInTheFileName)
{
    useProducer("full");
    // The space after the last escape ends it. A hexadecimal digit there would be taken as part of
    // the byte.
    const std::string zipped = "PK\x03\x04 zipped description";
    // The name carries the digest of the content as 40 hexadecimal digits between the model and
    // the extension.
    const std::string name = "model." + hexOf(sha1Digest(zipped)) + ".zip";
    setURL(0, "Local:" + name + ";100000;30");
    DevicePelkan& device = makeCachingDevice();
    device.UpdateDescriptionFileLocations();
    // Makes sure that the producer gave no digest, so that only the one in the name can confirm
    // the cached file.
    ASSERT_EQ(locationEntry(device, 0, DevicePelkan::eiFileSHA1Hash), INVALID_ID);
    writeFileContent(m_cacheDirectory + "/" + name, zipped);

    std::string text;
    bool isZipped = false;
    ASSERT_TRUE(device.GetSelectedDeviceDescription(text, isZipped));
    EXPECT_TRUE(isZipped);
    EXPECT_EQ(text, zipped);
    // No device memory is scripted in this test, and none is needed: the cached file was accepted
    // by the digest in its name.
    EXPECT_EQ(descriptionReads(), 0u);
}

TEST_F(DevicePelkanDescriptionsTest, OtherMakersDeviceDoesNotTrustTheFileName)
{
    useProducer("full");
    const std::string zipped = "PK\x03\x04 zipped description";
    const std::string name = "model." + hexOf(sha1Digest(zipped)) + ".zip";
    setURL(0, "Local:" + name + ";100000;5");
    setDeviceMemory("fresh");
    DetectedDeviceInfo info = makeInfo();
    // The only setting of the device that differs from the previous test, and it decides whether
    // the digest in the name counts.
    info.vendor = "Acme";
    DevicePelkan& device = makeCachingDevice(info);
    device.UpdateDescriptionFileLocations();
    // The content does match the digest in its name, so the file would be used if the name were
    // taken into account.
    writeFileContent(m_cacheDirectory + "/" + name, zipped);
    std::string text;
    bool isZipped = false;
    ASSERT_TRUE(device.GetSelectedDeviceDescription(text, isZipped));
    // The file name ends in zip, so the 5 bytes are handed out without an added zero, unlike those
    // of an xml file.
    EXPECT_EQ(text, "fresh");
    EXPECT_EQ(descriptionReads(), 1u);
}

TEST_F(DevicePelkanDescriptionsTest, WebLocationIsNeverFetched)
{
    setURL(0, "http://host/web.xml");
    DevicePelkan& device = makeCachingDevice();
    device.UpdateDescriptionFileLocations();
    const HOBJ hToUse = entryOf(device, DevicePelkan::eiDescriptionToUse);
    // A web location gets no choice of its own, so the test registers one to reach the code that
    // handles it.
    ASSERT_EQ(zvPropRegisterTranslationEntry(hToUse, "XMLLocation0", 100, 1), 0);
    select(device, 100);
    std::string text;
    bool isZipped = false;
    EXPECT_FALSE(device.GetSelectedDeviceDescription(text, isZipped));
    // The log names the file without the scheme of its URL.
    EXPECT_EQ(logLinesWith("GetDescriptionData: ERROR Can't obtain file host/web.xml from Web.").size(), 1u);
}

TEST_F(DevicePelkanDescriptionsTest, LocalDirectoryLocationFallsBackToTheCacheInAnyCase)
{
    // A file URL without a path. The file is looked for in the cache, where it exists only in
    // lower case.
    setURL(0, "file:Local.XML");
    DevicePelkan& device = makeCachingDevice();
    device.UpdateDescriptionFileLocations();
    writeFileContent(m_cacheDirectory + "/local.xml", "<cached/>");
    std::string text;
    bool isZipped = false;
    ASSERT_TRUE(device.GetSelectedDeviceDescription(text, isZipped));
    // The 9 characters of the file plus the added zero make 10 bytes.
    EXPECT_EQ(text, std::string("<cached/>\0", 10));
}

TEST_F(DevicePelkanDescriptionsTest, CustomFileIsReadWhenChosen)
{
    // No URLs are scripted and the locations are not filled, so the choice stays at the custom
    // file.
    DevicePelkan& device = makeCachingDevice();
    const std::string path = m_root + "/mine.xml";
    writeFileContent(path, "<mine/>");
    writeText(entryOf(device, DevicePelkan::eiCustomDescriptionFileName), path);
    std::string text;
    bool isZipped = true;
    ASSERT_TRUE(device.GetSelectedDeviceDescription(text, isZipped));
    EXPECT_FALSE(isZipped);
    // The 7 characters of the file and the added zero; custom files follow the same rule as cached
    // ones.
    EXPECT_EQ(text, std::string("<mine/>\0", 8));
    // This name has no extension and no file behind it, so the call has to fail and not return the
    // earlier text.
    writeText(entryOf(device, DevicePelkan::eiCustomDescriptionFileName), m_root + "/noextension");
    EXPECT_FALSE(device.GetSelectedDeviceDescription(text, isZipped));
}

// The size comes from the device; a terabyte is refused before anything is allocated or read.
TEST_F(DevicePelkanDescriptionsTest, HugeFileSizeIsRefused)
{
    // The size is hexadecimal: a 1 followed by ten zeros is 2 to the power of 40, or 1099511627776
    // bytes, as the log reports.
    setURL(0, "Local:huge.xml;100000;10000000000");
    DevicePelkan& device = makeCachingDevice();
    device.UpdateDescriptionFileLocations();
    std::string text;
    bool isZipped = false;
    EXPECT_FALSE(device.GetSelectedDeviceDescription(text, isZipped));
    EXPECT_EQ(descriptionReads(), 0u);
    EXPECT_EQ(logLinesWith("The description file size of 1099511627776 bytes at location 0").size(), 1u);
}

// A short answer of device memory was cut to what came and used, and cached as if it were the whole file.
TEST_F(DevicePelkanDescriptionsTest, ShortAnswerOfDeviceMemoryIsNeitherUsedNorCached)
{
    setURL(0, "Local:cam.xml;100000;3e8");
    setDeviceMemory(std::string(999, 'x') + '\0');
    // The port succeeds but reports only 600 bytes, so the error can be found only by comparing
    // with the 1000 bytes of the URL.
    client().setReadReport(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, 600);
    DevicePelkan& device = makeCachingDevice();
    device.UpdateDescriptionFileLocations();
    std::string text;
    bool isZipped = false;
    EXPECT_FALSE(device.GetSelectedDeviceDescription(text, isZipped));
    EXPECT_EQ(logLinesWith("ReadDescriptionDataFromDevice: ERROR The remote device port of device " +
                           std::string(kPelkanDeviceID))
                  .size(),
              1u);
    EXPECT_EQ(logLinesWith("delivered 600 of the 1000 bytes of file cam.xml at 0x100000.").size(), 1u);
    // A partial file in the cache would be taken for a complete one by the next request.
    EXPECT_TRUE(std::filesystem::is_empty(m_cacheDirectory));
}

TEST_F(DevicePelkanDescriptionsTest, DownloadWritesIntoTheDestination)
{
    // The name tries to climb out of the destination directory. Its slash has to be replaced
    // before the name is joined to a path.
    setURL(0, "Local:../x.xml;100000;4");
    setDeviceMemory("<x/>");
    DevicePelkan& device = makeCachingDevice();
    device.UpdateDescriptionFileLocations();
    const std::string destination = m_root + "/download";
    std::filesystem::create_directories(destination);
    // Replaces the default, so that the destination and the cache are two different places.
    writeText(locationEntry(device, 0, DevicePelkan::eiDestinationDirectory), destination);
    EXPECT_EQ(callMethod(locationEntry(device, 0, DevicePelkan::eiDownload)), 0);
    // The device's name is cleaned: it stays inside the destination.
    EXPECT_EQ(fileContent(destination + "/..@x.xml"), "<x/>");
    EXPECT_FALSE(std::filesystem::exists(m_root + "/x.xml"));
    // The download also fills the cache, under the same cleaned name.
    EXPECT_EQ(fileContent(m_cacheDirectory + "/..@x.xml"), "<x/>");
}

TEST_F(DevicePelkanDescriptionsTest, DownloadWithoutDestinationWritesIntoTheCurrentDirectory)
{
    setURL(0, "Local:cam.zip;100000;4");
    setDeviceMemory("PK\x03\x04");
    DevicePelkan& device = makeCachingDevice();
    device.UpdateDescriptionFileLocations();
    // An empty destination stands for the current directory of the process.
    writeText(locationEntry(device, 0, DevicePelkan::eiDestinationDirectory), "");
    const std::string current = m_root + "/current";
    std::filesystem::create_directories(current);
    // The current directory belongs to the whole process, so it is remembered and put back for the
    // tests that follow.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(current);
    // The result is only stored here and checked after the directory is restored, so a failure
    // cannot leave the process in the wrong place.
    const int64_t result = callMethod(locationEntry(device, 0, DevicePelkan::eiDownload));
    std::filesystem::current_path(previous);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(fileContent(current + "/cam.zip"), "PK\x03\x04");
}

TEST_F(DevicePelkanDescriptionsTest, DownloadThatCannotReadFails)
{
    setURL(0, "Local:cam.xml;100000;4");
    DevicePelkan& device = makeCachingDevice();
    device.UpdateDescriptionFileLocations();
    // No device memory is scripted, so the read fails and the method returns an error code.
    EXPECT_EQ(callMethod(locationEntry(device, 0, DevicePelkan::eiDownload)), -2122);
    // Called without a valid object, the stub returns its own code, which differs from that of a
    // failed read.
    EXPECT_EQ(DevicePelkan::DownloadStub(INVALID_ID, INVALID_ID, nullptr, 0, nullptr, 0), -2111);
}

TEST_F(DevicePelkanDescriptionsTest, RefreshUpdatesDeviceMemoryLocationsInPlace)
{
    setURL(0, "Local:cam.xml;100000;10");
    setURL(1, "file:///opt/other.xml");
    setURLHash(0, std::string(20, 'a'));
    DevicePelkan& device = makeCachingDevice();
    device.UpdateDescriptionFileLocations();

    // Address, size, name and digest change together, so an update that misses one of them is
    // noticed.
    setURL(0, "Local:cam2.xml;200000;20");
    setURLHash(0, std::string(20, 'b'));
    // This URL changes from a file on disk to device memory, a change of kind that a refresh does
    // not carry out.
    setURL(1, "Local:now.xml;300000;30");
    DetectedDeviceInfo info = makeInfo();
    device.UpdatePropsCustom(info);
    EXPECT_EQ(readSlot(locationEntry(device, 0, DevicePelkan::eiFileAddress), 5).int64Val, 0x200000);
    // Sizes are hexadecimal here too, so 20 in the URL is 0x20, or 32 bytes.
    EXPECT_EQ(readSlot(locationEntry(device, 0, DevicePelkan::eiFileSize), 5).int64Val, 0x20);
    EXPECT_EQ(readText(locationEntry(device, 0, DevicePelkan::eiFileName)), "cam2.xml");
    EXPECT_EQ(binaryOf(locationEntry(device, 0, DevicePelkan::eiFileSHA1Hash)), std::string(20, 'b'));
    // The location keeps its old kind, and the skipped update is reported once.
    EXPECT_EQ(readAsText(locationEntry(device, 1, DevicePelkan::eiFileLocation)), "LocalDirectory");
    EXPECT_EQ(
        logLinesWith("URL location changed from 2 to 0. Skipped update. Close and reopen the device manager.").size(),
        1u);
}

TEST_F(DevicePelkanDescriptionsTest, DestructionRemovesTheDownloadMethods)
{
    setURL(0, "Local:cam.xml;100000;4");
    DevicePelkan& device = makeCachingDevice();
    device.UpdateDescriptionFileLocations();
    // Only the handle of the entry is kept, because the device reference must not be used after
    // the next step.
    const HOBJ hDownload = locationEntry(device, 0, DevicePelkan::eiDownload);
    ASSERT_NE(hDownload, INVALID_ID);
    // Destroys the device. Its download method has to go with it, since a remaining entry could
    // still be called without a device behind it.
    m_devices.clear();
    EXPECT_FALSE(exists(hDownload));
}

} // namespace
} // namespace zv::test
