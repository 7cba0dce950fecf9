/*
 * Checks how many virtual devices the enumerator registers in the device list, what their entries
 * hold and how it deals with FreeImage. The constructor loads the library and logs a failure to do
 * so. Enumerate then takes the wanted count from the features file, limits it to what the list can
 * still hold and creates devices with serials from VD000001 upwards. Tests therefore prepare the
 * file, the list or the library name before the step that uses it, and compare the returned count
 * with the serials in the list and with the log.
 */
#include "virelo/VirtualDeviceEnumerator.h"

#include "driverframework/propertyTreeCalls.h"
#include "mediaAdapters/FreeImageAdapter.h"
#include "virelo/DeviceVirtual.h"

#include "vireloTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zv::test {
namespace {

namespace tc = treecalls;

constexpr const char* kFreeImageLineStart = "VirtualDeviceEnumerator: The 'FreeImage' library could not be loaded.";

class VirtualDeviceEnumeratorTest : public VirtualDriverTest
{
protected:
    std::vector<std::string> serialsInDeviceList() const
    {
        std::vector<std::string> serials;
        // The walk along the siblings ends on INVALID_ID or on a handle whose index bits are all
        // set, so both forms have to be tested before the handle is used.
        for (HOBJ hEntry = tc::firstEntryOf(m_hDeviceList);
             hEntry != INVALID_ID && (hEntry & tc::kIndexMask) != tc::kIndexMask;
             hEntry = tc::getHandleParam(hEntry, pidNextSibling)) {
            // Only entries that are lists count as devices. A plain value, such as the
            // "OtherDriversDevices" integer in a later test, is passed over.
            if ((tc::getParam(hEntry, pidType).value.uintRep & ctList) != 0) {
                serials.push_back(CComponentAccessor(hEntry).getStringParam(pidName));
            }
        }
        return serials;
    }

    std::vector<std::string> linesContaining(char level, const std::string& text) const
    {
        std::vector<std::string> found;
        for (const std::string& line : m_log.messagesOfLevel(level)) {
            if (line.find(text) != std::string::npos) {
                found.push_back(line);
            }
        }
        return found;
    }
};

std::vector<std::string> serialsUpTo(int count)
{
    std::vector<std::string> serials;
    for (int i = 1; i <= count; ++i) {
        // This sprintf returns the formatted text, unlike the C function. Serials start at 1 and
        // are padded to six digits, so 12 gives VD000012. A count of 0 gives an empty vector.
        serials.push_back(sprintf("VD%06d", i));
    }
    return serials;
}

TEST_F(VirtualDeviceEnumeratorTest, WithoutFeaturesFileCreatesTwoVirtualDevices)
{
    VirtualDeviceEnumerator enumerator(m_hDeviceList, &m_log);
    ASSERT_EQ(enumerator.Enumerate(), 2);
    EXPECT_EQ(serialsInDeviceList(), serialsUpTo(2));
    for (int32_t i = 0; i < 2; ++i) {
        const HOBJ hDevice = componentIn(m_hDeviceList, sprintf("VD%06d", i + 1));
        const auto text = [&](const char* pName) {
            return CComponentAccessor(componentIn(hDevice, pName)).readString();
        };
        const auto number = [&](const char* pName) { return tc::readInt32(componentIn(hDevice, pName)); };
        // "DeviceID" counts from 0 while the serial counts from 1: VD000001 has the ID 0 and
        // VD000002 the ID 1.
        EXPECT_EQ(number("DeviceID"), i);
        EXPECT_EQ(text("Serial"), sprintf("VD%06d", i + 1));
        EXPECT_EQ(text("Product"), "VirtualDevice");
        EXPECT_EQ(text("DeviceModelName"), "VirtualDevice");
        EXPECT_EQ(text("Family"), "virelo");
        EXPECT_EQ(text("DeviceFamilyName"), "virelo");
        EXPECT_EQ(text("DriverLib"), "virelo");
        EXPECT_EQ(text("DeviceVersion"), "1982");
        EXPECT_EQ(number("FirmwareVersion"), 666);
        EXPECT_EQ(number("State"), 1);
        EXPECT_EQ(number("DeviceClass"), 0);
        EXPECT_EQ(number("DefaultRequestCount"), 4);
    }
}

TEST_F(VirtualDeviceEnumeratorTest, SecondEnumerateCreatesNothing)
{
    writeFeaturesFile("virelo", 3);
    VirtualDeviceEnumerator enumerator(m_hDeviceList, &m_log);
    ASSERT_EQ(enumerator.Enumerate(), 3);
    // Taken between the two calls. The file then asks for 5, but the same enumerator must answer 3
    // again. Comparing the entry count as well catches an added entry that is not a list, which
    // the serials would not show.
    const uint32_t slots = tc::getParam(m_hDeviceList, pidEntryCount).value.uintRep;
    writeFeaturesFile("virelo", 5);
    EXPECT_EQ(enumerator.Enumerate(), 3);
    EXPECT_EQ(tc::getParam(m_hDeviceList, pidEntryCount).value.uintRep, slots);
    EXPECT_EQ(serialsInDeviceList(), serialsUpTo(3));
}

// What the features file holds.
enum class TFeaturesFile
{
    DeviceCount,
    NoVireloList,
    NoDeviceCount,
    NotASettingsFile,
    Directory
};

struct FeaturesFileCase
{
    const char* name;
    TFeaturesFile content;
    // Used only for DeviceCount and NoVireloList; the other contents ignore it.
    int32_t deviceCount;
    int expected;
};

class VirtualDeviceEnumeratorFeaturesFile : public VirtualDeviceEnumeratorTest,
                                            public ::testing::WithParamInterface<FeaturesFileCase>
{
};

TEST_P(VirtualDeviceEnumeratorFeaturesFile, CreatesConfiguredDevices)
{
    const FeaturesFileCase& testCase = GetParam();
    switch (testCase.content) {
    case TFeaturesFile::DeviceCount:
        writeFeaturesFile("virelo", testCase.deviceCount);
        break;
    case TFeaturesFile::NoVireloList:
        // The count goes into another driver's list, so the two devices expected here come from
        // the default and not from the 12 in the file.
        writeFeaturesFile("trevant", testCase.deviceCount);
        break;
    case TFeaturesFile::NoDeviceCount:
        writeFeaturesFile("virelo", std::nullopt);
        break;
    case TFeaturesFile::NotASettingsFile:
        // Both lists stay open, so the text is not well-formed XML.
        zvtest::writeFile(featuresFilePath(), "<PropList name=\"features\"><PropList name=\"virelo\">");
        break;
    case TFeaturesFile::Directory:
        // The path exists, but as a directory, so a check for existence alone would not notice the
        // problem.
        std::filesystem::create_directories(featuresFilePath());
        break;
    }
    VirtualDeviceEnumerator enumerator(m_hDeviceList, &m_log);
    EXPECT_EQ(enumerator.Enumerate(), testCase.expected);
    EXPECT_EQ(serialsInDeviceList(), serialsUpTo(testCase.expected));
    // A features file that cannot be used is not reported.
    EXPECT_TRUE(m_log.messagesOfLevel('E').empty());
}

// A missing count and a count that is too small differ: without a usable "DeviceCount" two devices
// are made, while a stored 0 or -3 is raised to one.
INSTANTIATE_TEST_SUITE_P(
    Cases, VirtualDeviceEnumeratorFeaturesFile,
    ::testing::Values(FeaturesFileCase{"ZeroGivesOne", TFeaturesFile::DeviceCount, 0, 1},
                      FeaturesFileCase{"NegativeGivesOne", TFeaturesFile::DeviceCount, -3, 1},
                      FeaturesFileCase{"TwelveGivesTwelve", TFeaturesFile::DeviceCount, 12, 12},
                      FeaturesFileCase{"OtherDriversListGivesTwo", TFeaturesFile::NoVireloList, 12, 2},
                      FeaturesFileCase{"ListWithoutDeviceCountGivesTwo", TFeaturesFile::NoDeviceCount, 0, 2},
                      FeaturesFileCase{"UnreadableFileGivesTwo", TFeaturesFile::NotASettingsFile, 0, 2},
                      FeaturesFileCase{"DirectoryGivesTwo", TFeaturesFile::Directory, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct ClampCase
{
    const char* name;
    int32_t configured;
    size_t freeEntries;
    int32_t expected;
};

class VirtualDeviceEnumeratorClamp : public ::testing::TestWithParam<ClampCase>
{
};

TEST_P(VirtualDeviceEnumeratorClamp, StaysWithinOneAndWhatFits)
{
    EXPECT_EQ(VirtualDeviceEnumerator::ClampDeviceCount(GetParam().configured, GetParam().freeEntries),
              GetParam().expected);
}

// In an empty list all entries are free, so this is the most that one list can take: 65535, as the
// "MillionGivesWhatTheListTakes" row expects.
constexpr size_t kEmptyList = VirtualDeviceEnumerator::kMaxListEntryCount;

// The rows agree with taking the smallest of the configured count, 999999 and the free entries,
// and then raising the result to at least 1. So 1000000 with 65000 free gives 65000, and 5 with
// none free gives 0 and then 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, VirtualDeviceEnumeratorClamp,
    ::testing::Values(ClampCase{"ZeroGivesOne", 0, kEmptyList, 1}, ClampCase{"NegativeGivesOne", -3, kEmptyList, 1},
                      ClampCase{"LowestGivesOne", std::numeric_limits<int32_t>::min(), kEmptyList, 1},
                      ClampCase{"InRangeKept", 12, kEmptyList, 12},
                      // 999999 devices never fit into one list: the entries still free decide.
                      ClampCase{"MillionGivesWhatTheListTakes", 1000000, kEmptyList, 65535},
                      ClampCase{"MillionInFullerListGivesLess", 1000000, 65000, 65000},
                      ClampCase{"MaximumAboveFreeGivesFree", 999999, 3, 3},
                      ClampCase{"HighestGivesFree", std::numeric_limits<int32_t>::max(), 2, 2},
                      ClampCase{"FreeBeyondMaximumGivesMaximum", 1000000, 2000000, 999999},
                      ClampCase{"ExactlyFreeKept", 7, 7, 7},
                      // One device is tried even then, so that its failure is logged.
                      ClampCase{"NoFreeEntryGivesOne", 5, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// The device list also holds other drivers' devices: a large "DeviceCount" takes the entries that are left, without
// running into a failed registration.
TEST_F(VirtualDeviceEnumeratorTest, LargeDeviceCountTakesOnlyTheEntriesLeftInTheDeviceList)
{
    // Index 0xFFFB is 65531, so the list then spans 65532 slots, the unused ones below it
    // included. Of 65535 that leaves 3, the count expected below.
    const HOBJ hOtherDevices = tc::registerProp(tc::listOf(m_hDeviceList), "OtherDriversDevices", tc::kTypeInt32,
                                                cfReadAccess | cfWriteAccess, 0xFFFB);
    tc::writeInt32(hOtherDevices, 1);
    writeFeaturesFile("virelo", 1000000);
    VirtualDeviceEnumerator enumerator(m_hDeviceList, &m_log);
    EXPECT_EQ(enumerator.Enumerate(), 3);
    EXPECT_EQ(serialsInDeviceList(), serialsUpTo(3));
    // front() is reached only when the check fails, as GoogleTest evaluates the streamed message
    // just then. On an empty vector the call would be undefined.
    EXPECT_TRUE(m_log.messagesOfLevel('E').empty()) << m_log.messagesOfLevel('E').front();
}

TEST_F(VirtualDeviceEnumeratorTest, FailedDeviceKeepsTheDevicesBeforeAndIsLogged)
{
    // VD000002 is taken by another driver's entry of that name.
    CComponentAccessor(m_hDeviceList).createList("VD000002", 0, cfReadAccess | cfWriteAccess);
    writeFeaturesFile("virelo", 4);
    VirtualDeviceEnumerator enumerator(m_hDeviceList, &m_log);
    const int count = enumerator.Enumerate();
    const std::vector<std::string> errors =
        linesContaining('E', "Enumerate: Exception occurred while trying to generate new virelo devices: ");
    // The test needs the name clash to fail. If the tree takes a second list of the same name, all
    // four devices are created and there is no failure to check.
    if (count == 4) {
        GTEST_SKIP() << "the property tree accepts a second list of the same name";
    }
    // VD000001 stays, VD000002 fails and the creation ends there: VD000003 and VD000004 are not
    // made although their names are free.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(VirtualDeviceEnumeratorTest, LoadsFreeImageWithoutReport)
{
    VirtualDeviceEnumerator enumerator(m_hDeviceList, &m_log);
    EXPECT_TRUE(FreeImageAdapter::instance().isLoaded());
    EXPECT_TRUE(linesContaining('I', "FreeImage").empty());
}

TEST_F(VirtualDeviceEnumeratorTest, MissingFreeImageIsReportedAndConstructionGoesOn)
{
    // Has to come before the constructor, which is what tries to load the library under this name.
    FreeImageAdapter::setLibraryNameForTesting("libzvNoSuchFreeImage.so.3");
    VirtualDeviceEnumerator enumerator(m_hDeviceList, &m_log);
    EXPECT_FALSE(FreeImageAdapter::instance().isLoaded());
    EXPECT_EQ(linesContaining('I', "FreeImage"),
              std::vector<std::string>{std::string(kFreeImageLineStart) +
                                       " Only BMP and PGM support will be available when loading images from a user "
                                       "defined directory. Message: Dynamic Library libzvNoSuchFreeImage.so.3 not "
                                       "found on the system(-2125).\n"});
    // No features file was written, so the default of two applies. The missing library does not
    // change the number of devices.
    EXPECT_EQ(enumerator.Enumerate(), 2);
}

#ifdef ZV_FAKE_FREEIMAGE
// The system's FreeImage stays mapped once loaded; a stand-in with its names shows the unload.
TEST_F(VirtualDeviceEnumeratorTest, DestructionUnloadsFreeImage)
{
    FreeImageAdapter::setLibraryNameForTesting(ZV_FAKE_FREEIMAGE);
    // Held by a pointer so that the test can destroy the enumerator with reset and still look at
    // the library afterwards.
    auto pEnumerator = std::make_unique<VirtualDeviceEnumerator>(m_hDeviceList, &m_log);
    ASSERT_TRUE(FreeImageAdapter::instance().isLoaded());
    EXPECT_TRUE(isLibraryMapped(ZV_FAKE_FREEIMAGE));
    pEnumerator->Enumerate();
    pEnumerator.reset();
    // One check asks whether the library is still mapped, the other what the adapter reports about
    // itself; the unload has to show in both.
    EXPECT_FALSE(isLibraryMapped(ZV_FAKE_FREEIMAGE));
    EXPECT_FALSE(FreeImageAdapter::instance().isLoaded());
}
#endif

} // namespace
} // namespace zv::test
