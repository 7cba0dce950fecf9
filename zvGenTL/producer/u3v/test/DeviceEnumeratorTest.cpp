/*
 * Runs the USB device enumerator against a scripted fake USB library. A test describes fake
 * devices, attaches the adapter, calls enumerate and then looks devices up by the identifier built
 * from vendor ID, product ID and serial. Results are checked three ways: through the lookups,
 * through the exact log text, and through the fake's counters of live lists, handles and device
 * references. The fake's state is shared by the whole test, so devices and scripted failures have
 * to be in place before the enumerate call that should see them.
 */
#include "u3v/DeviceEnumerator.h"

#include "u3vTestSupport.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using libusbx::DeviceEnumerator;
using libusbx::DeviceInfo;
using u3vtest::CCapturingLogger;
using u3vtest::FakeUSBTest;

constexpr uint8_t kSerialIndex = 3;

// The default class triple 0xEF/0x02/0x01 is the one that a wildcard enumeration lists. The serial
// is stored under the index that iSerialNumber refers to, so an empty serial is still a readable
// string, unlike a missing entry.
fakeusb::Device makeDevice(uint16_t vendorID, uint16_t productID, const std::string& serial, uint8_t deviceClass = 0xEF,
                           uint8_t deviceSubClass = 0x02, uint8_t deviceProtocol = 0x01)
{
    fakeusb::Device device;
    device.vendorID = vendorID;
    device.productID = productID;
    device.deviceClass = deviceClass;
    device.deviceSubClass = deviceSubClass;
    device.deviceProtocol = deviceProtocol;
    device.iSerialNumber = kSerialIndex;
    device.strings[kSerialIndex] = serial;
    return device;
}

class DeviceEnumeratorTest : public FakeUSBTest
{
protected:
    void SetUp() override
    {
        FakeUSBTest::SetUp();
        attachAdapter();
    }

    // A lookup that misses writes several lines to its logger. The throwaway logger keeps those
    // lines out of m_log, which the tests compare as a whole.
    bool isListed(DeviceEnumerator& enumerator, const std::string& identifier)
    {
        DeviceInfo info;
        CCapturingLogger missLog;
        return enumerator.getDeviceInfo(identifier, info, missLog);
    }

    CCapturingLogger m_log;
};

// IDs are padded to four digits and put in upper case, so 0x00f3 becomes 00F3, while the serial
// keeps its case. An empty serial still leaves the trailing underscore.
TEST(DeviceIdentifier, JoinsIDsInUpperCaseHexWithSerial)
{
    EXPECT_EQ(libusbx::makeDeviceIdentifier(0x1ab2, 0x00f3, "Ab1"), "VID1AB2_PID00F3_Ab1");
    EXPECT_EQ(libusbx::makeDeviceIdentifier(0x0001, 0x0002, ""), "VID0001_PID0002_");
}

// One ID selection and the identifiers it should leave in the list. The IDs are 32 bits wide so
// that 0xFFFFFFFF lies outside the range of real 16-bit IDs.
struct EnumerateFilterCase
{
    const char* name;
    uint32_t vendorID;
    uint32_t productID;
    std::vector<std::string> listed;
};

class DeviceEnumeratorFilter : public DeviceEnumeratorTest, public ::testing::WithParamInterface<EnumerateFilterCase>
{
};

TEST_P(DeviceEnumeratorFilter, ListsSelectedDevicesOnly)
{
    // Only A and C carry the full default triple. B and D differ in all three class values, and E
    // differs in the protocol alone, which shows that the protocol takes part in the class check.
    fakeusb::addDevice(makeDevice(0x1AB2, 0x0001, "A"));
    fakeusb::addDevice(makeDevice(0x04B4, 0x00F3, "B", 0xFF, 0x00, 0x00));
    fakeusb::addDevice(makeDevice(0x04B4, 0x00F3, "C"));
    fakeusb::addDevice(makeDevice(0x04B4, 0x00F4, "D", 0xFF, 0x00, 0x00));
    fakeusb::addDevice(makeDevice(0x1AB2, 0x0002, "E", 0xEF, 0x02, 0x02));
    const std::vector<std::string> all = {"VID1AB2_PID0001_A", "VID04B4_PID00F3_B", "VID04B4_PID00F3_C",
                                          "VID04B4_PID00F4_D", "VID1AB2_PID0002_E"};
    DeviceEnumerator enumerator;
    // enumerate returns true when it ends with an empty list, so the expected result is whether
    // the case lists nothing.
    EXPECT_EQ(enumerator.enumerate(m_log, GetParam().vendorID, GetParam().productID), GetParam().listed.empty());
    for (const std::string& identifier : all) {
        const bool expected =
            std::find(GetParam().listed.begin(), GetParam().listed.end(), identifier) != GetParam().listed.end();
        EXPECT_EQ(isListed(enumerator, identifier), expected) << identifier;
    }
    EXPECT_EQ(m_log.messages(), std::vector<std::string>());
}

// The wildcard works only as a pair. With 0xFFFFFFFF and 0x00F3 both values are matched literally,
// and no 16-bit vendor ID equals 0xFFFFFFFF, so even B and C, which have that product ID, stay
// out. The case names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceEnumeratorFilter,
    ::testing::Values(
        EnumerateFilterCase{
            "AnyIDsSelectUSB3VisionClass", 0xFFFFFFFF, 0xFFFFFFFF, {"VID1AB2_PID0001_A", "VID04B4_PID00F3_C"}},
        EnumerateFilterCase{"PairSelectsWhateverClass", 0x04B4, 0x00F3, {"VID04B4_PID00F3_B", "VID04B4_PID00F3_C"}},
        EnumerateFilterCase{"OneAnyIDMakesBothMatch", 0xFFFFFFFF, 0x00F3, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The two devices differ only in bcdDevice, which is not part of the identifier. The lookup must
// return device 0 with 0x0101, and the search by IDs must count one entry, not two.
TEST_F(DeviceEnumeratorTest, EqualIdentifiersKeepFirstDevice)
{
    fakeusb::Device first = makeDevice(0x1AB2, 0x0001, "S1");
    first.bcdDevice = 0x0101;
    fakeusb::Device second = first;
    second.bcdDevice = 0x0202;
    fakeusb::addDevice(first);
    fakeusb::addDevice(second);
    DeviceEnumerator enumerator;
    enumerator.enumerate(m_log, DeviceEnumerator::kAnyID, DeviceEnumerator::kAnyID);
    DeviceInfo info;
    ASSERT_TRUE(enumerator.getDeviceInfo("VID1AB2_PID0001_S1", info, m_log));
    EXPECT_EQ(info.pDevice_, fakeusb::devicePointer(0));
    EXPECT_EQ(info.descriptor.bcdDevice, 0x0101);
    std::vector<DeviceInfo> infos;
    EXPECT_EQ(enumerator.getDeviceInfosByVidPid(infos, 0x1AB2, 0x0001), 1u);
}

TEST_F(DeviceEnumeratorTest, UnreadableSerialGivesEmptySerialAndWarning)
{
    // Clearing the strings leaves iSerialNumber pointing at a string that does not exist, so
    // reading it fails. The device must still be listed, under an identifier that ends in the
    // underscore.
    fakeusb::Device device = makeDevice(0x1AB2, 0x0003, "");
    device.strings.clear();
    fakeusb::addDevice(device);
    DeviceEnumerator enumerator;
    EXPECT_FALSE(enumerator.enumerate(m_log, DeviceEnumerator::kAnyID, DeviceEnumerator::kAnyID));
    EXPECT_TRUE(isListed(enumerator, "VID1AB2_PID0003_"));
    EXPECT_EQ(m_log.messages(),
              std::vector<std::string>{"Wenumerate(111): Could not read 'iSerial' string from device 0x1ab2/0x0003\n"});
}

struct DeviceFailureCase
{
    const char* name;
    bool failsDescriptor;
    int result;
    std::vector<std::string> messages;
};

class DeviceEnumeratorDeviceFailure : public DeviceEnumeratorTest,
                                      public ::testing::WithParamInterface<DeviceFailureCase>
{
};

TEST_P(DeviceEnumeratorDeviceFailure, SkipsThatDeviceOnly)
{
    // The conditional yields one of the two result fields itself, so the assignment scripts either
    // the descriptor read or the open. The failing device is added first: G can be found only if
    // the loop goes on after the failure.
    fakeusb::Device failing = makeDevice(0x1AB2, 0x0001, "F");
    (GetParam().failsDescriptor ? failing.descriptorResult : failing.openResult) = GetParam().result;
    fakeusb::addDevice(failing);
    fakeusb::addDevice(makeDevice(0x1AB2, 0x0001, "G"));
    DeviceEnumerator enumerator;
    EXPECT_FALSE(enumerator.enumerate(m_log, DeviceEnumerator::kAnyID, DeviceEnumerator::kAnyID));
    EXPECT_FALSE(isListed(enumerator, "VID1AB2_PID0001_F"));
    EXPECT_TRUE(isListed(enumerator, "VID1AB2_PID0001_G"));
    EXPECT_EQ(m_log.messages(), GetParam().messages);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceEnumeratorDeviceFailure,
    ::testing::Values(DeviceFailureCase{"OpenNotSupportedIsSilent", false, -12, {}},
                      DeviceFailureCase{"OpenDeniedIsLogged",
                                        false,
                                        -3,
                                        {"Eenumerate: Call to 'LibraryAdapter::instance()->plibusb_open_( "
                                         "ppDeviceList_[i], &hDevice )' failed. Error: -3(LIBUSB_ERROR_ACCESS).\n"}},
                      DeviceFailureCase{
                          "DescriptorFailureIsLogged",
                          true,
                          -1,
                          {"Eenumerate: Call to "
                           "'LibraryAdapter::instance()->plibusb_get_device_descriptor_( "
                           "ppDeviceList_[i], &deviceDescriptor )' failed. Error: -1(LIBUSB_ERROR_IO).\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceEnumeratorTest, FailingDeviceListIsLoggedAndPreviousListReleased)
{
    fakeusb::addDevice(makeDevice(0x1AB2, 0x0001, "A"));
    DeviceEnumerator enumerator;
    enumerator.enumerate(m_log, DeviceEnumerator::kAnyID, DeviceEnumerator::kAnyID);
    fakeusb::setDeviceListResult(-11);
    // A failed enumeration returns false although nothing is listed, so false alone does not prove
    // that a device was found. The earlier list must be gone as well, not kept as a fallback.
    EXPECT_FALSE(enumerator.enumerate(m_log, DeviceEnumerator::kAnyID, DeviceEnumerator::kAnyID));
    EXPECT_EQ(m_log.messages(),
              std::vector<std::string>{"Eenumerate: Call to 'libusb_get_device_list' returned no devices.\n"});
    EXPECT_FALSE(isListed(enumerator, "VID1AB2_PID0001_A"));
    EXPECT_EQ(fakeusb::counters().liveLists, 0);
    EXPECT_EQ(fakeusb::referencesOf(0), 0);
}

TEST_F(DeviceEnumeratorTest, ListAndReferencesLastUntilNextEnumerateOrDestruction)
{
    fakeusb::addDevice(makeDevice(0x1AB2, 0x0001, "A"));
    fakeusb::addDevice(makeDevice(0x1AB2, 0x0001, "B"));
    {
        DeviceEnumerator enumerator;
        // The second pass shows that a new enumeration gives back the previous list and its
        // references: the counts stay at one instead of growing to two. No handle may stay open
        // after enumerate returns. The inner scope ends the enumerator before the final counts are
        // read.
        for (int pass = 0; pass < 2; ++pass) {
            enumerator.enumerate(m_log, DeviceEnumerator::kAnyID, DeviceEnumerator::kAnyID);
            EXPECT_EQ(fakeusb::counters().liveLists, 1);
            EXPECT_EQ(fakeusb::counters().liveHandles, 0);
            EXPECT_EQ(fakeusb::referencesOf(0), 1);
            EXPECT_EQ(fakeusb::referencesOf(1), 1);
        }
    }
    EXPECT_EQ(fakeusb::counters().liveLists, 0);
    EXPECT_EQ(fakeusb::referencesOf(0), 0);
    EXPECT_EQ(fakeusb::referencesOf(1), 0);
}

TEST_F(DeviceEnumeratorTest, EmptyListIsHeldAndReleasedToo)
{
    DeviceEnumerator enumerator;
    EXPECT_TRUE(enumerator.enumerate(m_log, DeviceEnumerator::kAnyID, DeviceEnumerator::kAnyID));
    // A list without devices is still an allocation that has to be freed. The count would reach
    // two after the second call if the empty list were skipped on release.
    EXPECT_EQ(fakeusb::counters().liveLists, 1);
    EXPECT_TRUE(enumerator.enumerate(m_log, DeviceEnumerator::kAnyID, DeviceEnumerator::kAnyID));
    EXPECT_EQ(fakeusb::counters().liveLists, 1);
}

TEST_F(DeviceEnumeratorTest, LookupMissListsIdentifiersOrNone)
{
    DeviceEnumerator enumerator;
    DeviceInfo info;
    // This lookup comes before any enumerate call and must end in the NONE line instead of failing
    // in some other way.
    EXPECT_FALSE(enumerator.getDeviceInfo("VID0000_PID0000_X", info, m_log));
    fakeusb::addDevice(makeDevice(0x1AB2, 0x0001, "B"));
    fakeusb::addDevice(makeDevice(0x1AB2, 0x0001, "A"));
    enumerator.enumerate(m_log, DeviceEnumerator::kAnyID, DeviceEnumerator::kAnyID);
    EXPECT_FALSE(enumerator.getDeviceInfo("VID0000_PID0000_X", info, m_log));
    const std::string miss =
        "EgetDeviceInfo: Could not locate device list entry for identifier 'VID0000_PID0000_X'. Available "
        "identifiers:\n";
    // The identifiers appear in sorted order, A before B, although B was attached first. The outer
    // parentheses keep the commas inside the braces from being taken as macro argument separators.
    EXPECT_EQ(m_log.messages(), (std::vector<std::string>{miss, "EgetDeviceInfo:   NONE!\n", miss,
                                                          "EgetDeviceInfo:   VID1AB2_PID0001_A\n",
                                                          "EgetDeviceInfo:   VID1AB2_PID0001_B\n"}));
    EXPECT_EQ(info.pDevice_, nullptr);
}

TEST_F(DeviceEnumeratorTest, InfosByVidPidAreAppendedInIdentifierOrder)
{
    fakeusb::addDevice(makeDevice(0x1AB2, 0x0001, "B"));
    fakeusb::addDevice(makeDevice(0x1AB2, 0x0002, "C"));
    fakeusb::addDevice(makeDevice(0x1AB2, 0x0001, "A"));
    DeviceEnumerator enumerator;
    enumerator.enumerate(m_log, DeviceEnumerator::kAnyID, DeviceEnumerator::kAnyID);
    // The vector starts with one default entry to show that results are appended. The return value
    // is the size of the whole vector, so it is 3 for two matches. A was attached last and comes
    // first, hence device 2 before device 0.
    std::vector<DeviceInfo> infos(1);
    EXPECT_EQ(enumerator.getDeviceInfosByVidPid(infos, 0x1AB2, 0x0001), 3u);
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0].pDevice_, nullptr);
    EXPECT_EQ(infos[1].pDevice_, fakeusb::devicePointer(2));
    EXPECT_EQ(infos[2].pDevice_, fakeusb::devicePointer(0));
}

using DeviceEnumeratorWithoutContext = FakeUSBTest;

TEST_F(DeviceEnumeratorWithoutContext, ListsNothing)
{
    // The init result must be set before attachAdapter, which is why this suite uses the plain
    // fixture, whose SetUp does not attach. With initialisation failed, enumerate reports an empty
    // list without asking the library for one.
    fakeusb::setInitResult(-99);
    fakeusb::addDevice(makeDevice(0x1AB2, 0x0001, "A"));
    attachAdapter();
    DeviceEnumerator enumerator;
    EXPECT_TRUE(enumerator.enumerate(m_adapterLog, DeviceEnumerator::kAnyID, DeviceEnumerator::kAnyID));
    EXPECT_EQ(fakeusb::counters().deviceListCalls, 0);
}

// Enumerations and lookups from several threads at once must neither free a list twice nor use a device of a list
// already given back (the fake records both), and every lookup sees a whole list.
TEST_F(DeviceEnumeratorTest, ConcurrentCallersShareOneList)
{
    constexpr int kThreads = 4;
    constexpr int kRounds = 25;
    fakeusb::addDevice(makeDevice(0x1AB2, 0x0001, "A"));
    fakeusb::addDevice(makeDevice(0x1AB2, 0x0001, "B"));
    DeviceEnumerator enumerator;
    enumerator.enumerate(m_log, DeviceEnumerator::kAnyID, DeviceEnumerator::kAnyID);
    // The barrier releases all threads together, so that their enumerations overlap from the first
    // round on.
    std::barrier start(kThreads);
    std::atomic<int> hits{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                enumerator.enumerate(m_log, DeviceEnumerator::kAnyID, DeviceEnumerator::kAnyID);
                DeviceInfo info;
                if (enumerator.getDeviceInfo("VID1AB2_PID0001_B", info, m_log)) {
                    ++hits;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Each round must find device B even while another thread is replacing the list, which gives 4
    // * 25 = 100 hits. A single lookup into a half-built list would lower the count and also leave
    // lines in m_log.
    EXPECT_EQ(hits.load(), kThreads * kRounds);
    EXPECT_EQ(fakeusb::counters().liveLists, 1);
    EXPECT_EQ(fakeusb::faults(), std::vector<std::string>());
    EXPECT_EQ(m_log.messages(), std::vector<std::string>());
}

} // namespace
