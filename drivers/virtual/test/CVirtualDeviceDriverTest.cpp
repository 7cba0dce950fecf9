/*
 * Tests the simulated camera's driver object by calling it directly and by reading what it
 * publishes in the property tree. The fixture builds a device entry and a driver on it for each
 * test; helpers reach the driver's function object, its requests and their data. The part tests
 * put a layout and a part count into a request's data, run FillBufferParts and read the lists back
 * through tree handles. The threaded tests share one driver: threads wait in a tree method while
 * the driver is destroyed, or queue, wait, unlock and reset at once, and their results are
 * compared after the join.
 */
#include "virelo/CVirtualDeviceDriver.h"

#include "driverframework/bufferPartList.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlcommon/jpegHelpers.h"
#include "virelo/CVirtualDeviceFunc.h"
#include "virelo/DeviceVirtual.h"
#include "virelo/ProcHeadVirtualDevice.h"

#include "vireloTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {

namespace {

namespace tc = treecalls;

// This and the other index constants count from the first entry of the list they are used on, as
// tc::entryOf takes them; a reordered list would make the tests read another entry.
constexpr uint32_t kInfoStateIndex = 3;
constexpr uint32_t kInfoCaptureBufferAlignmentIndex = 6;
constexpr uint32_t kSettingRequestInfoIndex = 5;
constexpr uint32_t kWaitForMethodIndex = 10;
// Result of a wait that the end of the driver cuts short. It arrives as the method's result, while
// the call code stays 0.
constexpr int kWaitAbandoned = -2135;
constexpr size_t kWaiterCount = 4;
// Limits the polling in the closing test, so that waits which never start end in a failed
// expectation and not in an endless loop.
constexpr auto kDeadline = std::chrono::seconds(30);

// Raw bytes of the picture file, the reference for part 1. If the file can't be opened, the stream
// iterators are at the end at once and the vector is empty.
std::vector<uint8_t> readPictureFile()
{
    // Binary mode keeps the bytes as they are on platforms that translate line ends; the size and
    // memcmp checks depend on that.
    std::ifstream in(ZV_VIRELO_PICTURE, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The simulated camera's driver object on a device entry of its own.
class CVirtualDeviceDriverTest : public VirtualDriverTest
{
protected:
    void SetUp() override
    {
        VirtualDriverTest::SetUp();
        m_pDevice = std::make_unique<DeviceVirtual>(m_hDeviceList, DeviceVirtual::kProduct, "VD000001",
                                                    DeviceVirtual::kDeviceVersion, DeviceVirtual::kFirmwareVersion, 0);
        // Built on the device entry, so the entry has to exist before the driver and is released
        // after it.
        m_pDriver = std::make_unique<CVirtualDeviceDriver>(*m_pDevice);
    }

    void TearDown() override
    {
        // Reverse order of SetUp. The closing tests have reset m_pDriver already; resetting an
        // empty unique_ptr again does nothing.
        m_pDriver.reset();
        m_pDevice.reset();
        VirtualDriverTest::TearDown();
    }

    // The casts here, in request and in data are unchecked: they rely on the driver having created
    // these derived types. The results are dereferenced at once, so the request number has to
    // exist.
    CVirtualDeviceFunc& head() const { return *static_cast<CVirtualDeviceFunc*>(m_pDriver->GetDeviceFuncObj()); }
    ProcHeadVirtualDevice& request(size_t requestNr) const
    {
        return *static_cast<ProcHeadVirtualDevice*>(m_pDriver->GetRequest(requestNr));
    }
    CVirtualDeviceFunc::CData& data(size_t requestNr) const
    {
        return *static_cast<CVirtualDeviceFunc::CData*>(head().GetData(static_cast<int>(requestNr)));
    }
    // Gives request requestNr a Mono8 image of width x height with paddingX bytes after every line.
    void prepareImage(size_t requestNr, int32_t partCount, uint32_t paddingX = 0) const
    {
        CVirtualDeviceFunc::CData& requestData = data(requestNr);
        requestData.m_bufferPartCount = partCount;
        requestData.m_paddingX = static_cast<int32_t>(paddingX);
        // The size is fixed at 640 x 480. Pitch and image size are overwritten after Allocate with
        // the padded values: paddingX 8 gives a pitch of 648 and 648 * 480 = 311040 bytes. A
        // failed assertion leaves this helper but not the calling test.
        ASSERT_NO_THROW(requestData.m_layout.Allocate(ibpfMono8, 640, 480));
        requestData.m_layout.SetLinePitch(640 + paddingX, 0);
        requestData.m_layout.SetImageSize((640 + paddingX) * 480);
    }
    HOBJ infoEntry(uint32_t index) const { return tc::entryOf(tc::firstEntryOf(m_pDriver->GetInfoList()), index); }
    static int64_t partValue(const CProcHead& head, uint32_t part, TBufferPartEntry entry, int index = 0)
    {
        return tc::readInt64(tc::entryOf(head.GetBufferPartList(part), entry), index);
    }
    static const void* partAddress(const CProcHead& head, uint32_t part)
    {
        return tc::readPointer(tc::entryOf(head.GetBufferPartList(part), bpeAddress));
    }
    // The entry named name of the list that hInList lies in; INVALID_ID for none.
    static HOBJ entryNamed(HOBJ hInList, const std::string& name)
    {
        constexpr uint32_t kSearchedEntries = 64;
        // Places without a component are skipped and don't end the search, so gaps in the list do
        // no harm. An entry at index 64 or beyond is not found.
        for (uint32_t index = 0; index < kSearchedEntries; ++index) {
            const HOBJ hEntry = tc::entryOf(hInList, index);
            if (tc::hasComponentAt(hEntry) && CComponentAccessor(hEntry).getStringParam(pidName) == name)
                return hEntry;
        }
        return INVALID_ID;
    }
    static uint32_t partCount(const CProcHead& head)
    {
        return tc::getParam(head.GetBufferParts(), pidElementCount).value.uintRep;
    }

    // Declared before the driver: members are destroyed in reverse order, so the entry outlives
    // the driver even without TearDown.
    std::unique_ptr<DeviceVirtual> m_pDevice;
    std::unique_ptr<CVirtualDeviceDriver> m_pDriver;
};

TEST_F(CVirtualDeviceDriverTest, IsPresentWithCaptureBufferAlignmentOf4096)
{
    EXPECT_EQ(tc::readInt32(infoEntry(kInfoStateIndex)), 1);
    EXPECT_EQ(tc::readInt32(infoEntry(kInfoCaptureBufferAlignmentIndex)), 4096);
    EXPECT_TRUE(m_pDriver->IsWorkerRunning());
}

TEST_F(CVirtualDeviceDriverTest, TapSortFollowsTheFlatFieldCorrection)
{
    // Follows the chain from the driver's function object through GetSuccessor, so that neighbours
    // in names are neighbours in the chain.
    std::vector<std::string> names;
    for (const CFuncObj* pStage = m_pDriver->GetDeviceFuncObj(); pStage != nullptr; pStage = pStage->GetSuccessor())
        names.push_back(pStage->GetName());
    const auto flatField = std::find(names.begin(), names.end(), "FlatFieldFilter");
    ASSERT_NE(flatField, names.end());
    // Guards the dereference below, in case FlatFieldFilter is the last stage.
    ASSERT_NE(flatField + 1, names.end());
    EXPECT_EQ(*(flatField + 1), "TapSort");
    EXPECT_EQ(std::count(names.begin(), names.end(), "TapSort"), 1);
}

TEST_F(CVirtualDeviceDriverTest, RequestsCarryAReadOnlyUserDataProperty)
{
    // Without any request the loop below would pass and check nothing.
    ASSERT_GT(m_pDriver->GetRequestCount(), 0u);
    for (size_t requestNr = 0; requestNr < m_pDriver->GetRequestCount(); ++requestNr) {
        const HOBJ hUserData =
            tc::entryOf(request(requestNr).GetInfoFirstEntry(), ProcHeadVirtualDevice::kUserDataInfoIndex);
        EXPECT_EQ(CComponentAccessor(hUserData).getStringParam(pidName), "UserData");
        EXPECT_FALSE(tc::hasFlag(hUserData, cfWriteAccess));
    }
}

// The switches of "RequestInfo" decide which information values a request shows.
TEST_F(CVirtualDeviceDriverTest, OnlyTheSupportedOptionalInformationCanBeSwitchedOn)
{
    const HOBJ hBase = entryNamed(tc::firstEntryOf(m_pDriver->GetSettingsList()), "Base");
    ASSERT_NE(hBase, INVALID_ID);
    // The switches lie two levels below "Base": its entry 5 is a list of its own, and hSwitches is
    // the first entry of that list.
    const HOBJ hSwitches = tc::firstEntryOf(tc::entryOf(tc::firstEntryOf(hBase), kSettingRequestInfoIndex));
    struct Visibility
    {
        const char* name;
        bool isVisible;
    };
    for (const Visibility& item :
         {Visibility{"FrameID", true}, Visibility{"Gain_dB", true}, Visibility{"UserData", true},
          Visibility{"ExposeStart_us", false}, Visibility{"ExposeTime_us", false}, Visibility{"VideoChannel", false},
          Visibility{"MissingData_pc", false}}) {
        const HOBJ hSwitch = entryNamed(hSwitches, item.name);
        ASSERT_NE(hSwitch, INVALID_ID) << item.name;
        // A switch exists for unsupported values too; the flag cfInvisible is what tells them
        // apart.
        EXPECT_EQ(!tc::hasFlag(hSwitch, cfInvisible), item.isVisible) << item.name;
    }
    // Looked up by position this time: the switch has the same index as the UserData entry in a
    // request's information list. It starts switched on, with the value 1.
    const HOBJ hUserDataSwitch = tc::entryOf(hSwitches, ProcHeadVirtualDevice::kUserDataInfoIndex);
    EXPECT_EQ(CComponentAccessor(hUserDataSwitch).getStringParam(pidName), "UserData");
    EXPECT_EQ(tc::readInt32(hUserDataSwitch), 1);
}

TEST_F(CVirtualDeviceDriverTest, UserDataValuesFollowTheLastList)
{
    ProcHeadVirtualDevice& head = request(0);
    const HOBJ hUserData = tc::entryOf(head.GetInfoFirstEntry(), ProcHeadVirtualDevice::kUserDataInfoIndex);
    head.SetUserData({"first", "second"});
    head.FlushRequestInfo();
    EXPECT_EQ(tc::getParam(hUserData, pidValueCount).value.uintRep, 2u);
    EXPECT_EQ(CComponentAccessor(hUserData).readString(0), "first");
    EXPECT_EQ(CComponentAccessor(hUserData).readString(1), "second");
    // Hands the request the list it already holds and replaces it before the next flush. The
    // shorter list has to win: one value remains and "second" is gone.
    head.SetUserData(head.GetUserData());
    head.SetUserData({"only"});
    head.FlushRequestInfo();
    EXPECT_EQ(tc::getParam(hUserData, pidValueCount).value.uintRep, 1u);
    EXPECT_EQ(CComponentAccessor(hUserData).readString(0), "only");
}

// How many parts the request's data asks for, and how many padding bytes follow each image line.
struct PartsCase
{
    const char* name;
    int32_t partCount;
    uint32_t paddingX;
};

class CVirtualDeviceDriverParts : public CVirtualDeviceDriverTest, public ::testing::WithParamInterface<PartsCase>
{
};

TEST_P(CVirtualDeviceDriverParts, DescribeImagePictureAndRamp)
{
    const PartsCase& c = GetParam();
    prepareImage(0, c.partCount, c.paddingX);
    ProcHeadVirtualDevice& req = request(0);
    // The 0 makes FillBufferParts describe m_layout, which prepareImage has set up;
    // LayoutUpdatesReferToTheFixedParts passes 1 and gets m_secondLayout.
    head().FillBufferParts(req, 0);
    ASSERT_EQ(partCount(req), static_cast<uint32_t>(c.partCount));
    if (c.partCount == 0)
        return;
    EXPECT_EQ(partValue(req, 0, bpeDataType), bpdt2DImage);
    // Padding counts as data: 307200 bytes without it, 311040 with 8 bytes per line, while the
    // width stays 640 in both cases.
    EXPECT_EQ(partValue(req, 0, bpeDataSize), static_cast<int64_t>((640 + c.paddingX) * 480));
    EXPECT_EQ(partValue(req, 0, bpeWidth), 640);
    EXPECT_EQ(partValue(req, 0, bpeHeight), 480);
    EXPECT_EQ(partValue(req, 0, bpePaddingX), c.paddingX);
    EXPECT_EQ(partValue(req, 0, bpeLinePitch), 640 + c.paddingX);
    EXPECT_EQ(partValue(req, 0, bpePixelPitch), 1);
    EXPECT_EQ(partValue(req, 0, bpeChannelCount), 1);
    EXPECT_EQ(CComponentAccessor(tc::entryOf(req.GetBufferPartList(0), bpeChannelDesc)).readString(), "Mono8");
    EXPECT_EQ(tc::readInt32(tc::entryOf(req.GetBufferPartList(0), bpePixelFormat)), ibpfMono8);
    EXPECT_EQ(partValue(req, 0, bpeBayerMosaicParity), -1);
    EXPECT_EQ(partValue(req, 0, bpeSourceID), 255);
    EXPECT_EQ(partValue(req, 0, bpeRegionID), 65535);
    EXPECT_EQ(partValue(req, 0, bpeGroupID), 65535);
    // The request holds a copy for part 1 as soon as there are two parts; with the image alone the
    // pointer stays null.
    EXPECT_EQ(req.GetPartCopy(1) == nullptr, c.partCount < 2);
    if (c.partCount < 3)
        return;
    const std::vector<uint8_t> picture = readPictureFile();
    uint32_t width = 0;
    uint32_t height = 0;
    // The expected width and height are taken from the JPEG file itself, so they follow the
    // picture and are not constants here.
    ASSERT_EQ(GetJPEGDimensions(picture.data(), picture.size(), width, height), 1);
    EXPECT_EQ(partValue(req, 1, bpeDataType), bpdtJPEG);
    EXPECT_EQ(partValue(req, 1, bpeDataSize), static_cast<int64_t>(picture.size()));
    EXPECT_EQ(partValue(req, 1, bpeWidth), width);
    EXPECT_EQ(partValue(req, 1, bpeHeight), height);
    EXPECT_EQ(tc::readInt32(tc::entryOf(req.GetBufferPartList(1), bpePixelFormat)), ibpfRaw);
    EXPECT_EQ(partAddress(req, 1), req.GetPartCopy(1));
    EXPECT_EQ(std::memcmp(partAddress(req, 1), picture.data(), picture.size()), 0);
    // 64 lines of 256 bytes make 16384. Each line runs from 0 to 255, so byte 256 is 0 again, as
    // the loop at the end checks.
    EXPECT_EQ(partValue(req, 2, bpeDataSize), 16384);
    EXPECT_EQ(partValue(req, 2, bpeWidth), 256);
    EXPECT_EQ(partValue(req, 2, bpeHeight), 64);
    EXPECT_EQ(partValue(req, 2, bpeLinePitch), 256);
    EXPECT_EQ(CComponentAccessor(tc::entryOf(req.GetBufferPartList(2), bpeChannelDesc)).readString(), "Mono8");
    const auto* pRamp = static_cast<const uint8_t*>(partAddress(req, 2));
    EXPECT_EQ(pRamp, req.GetPartCopy(2));
    for (size_t i = 0; i < 16384; ++i)
        ASSERT_EQ(pRamp[i], static_cast<uint8_t>(i % 256)) << i;
}

INSTANTIATE_TEST_SUITE_P(CVirtualDeviceDriver, CVirtualDeviceDriverParts,
                         ::testing::Values(PartsCase{"NoParts", 0, 0}, PartsCase{"ImageOnly", 1, 0},
                                           PartsCase{"ImageWithPadding", 1, 8}, PartsCase{"AllThree", 3, 0},
                                           PartsCase{"AllThreeWithPadding", 3, 8}),
                         [](const ::testing::TestParamInfo<PartsCase>& info) { return std::string(info.param.name); });

TEST_F(CVirtualDeviceDriverTest, EveryRequestOwnsItsPartCopies)
{
    prepareImage(0, 3);
    prepareImage(1, 3);
    head().FillBufferParts(request(0), 0);
    head().FillBufferParts(request(1), 0);
    // The address is read as const. The cast lets the test overwrite request 0's JPEG and so find
    // out whether request 1 shares that memory.
    auto* pFirst = static_cast<uint8_t*>(const_cast<void*>(partAddress(request(0), 1)));
    const auto* pSecond = static_cast<const uint8_t*>(partAddress(request(1), 1));
    ASSERT_NE(pFirst, pSecond);
    const std::vector<uint8_t> picture = readPictureFile();
    std::memset(pFirst, 0x5A, picture.size());
    EXPECT_EQ(std::memcmp(pSecond, picture.data(), picture.size()), 0);
    // A new fill has to write the picture again; if it kept the existing copy, the 0x5A bytes
    // would still be there.
    head().FillBufferParts(request(0), 0);
    EXPECT_EQ(std::memcmp(partAddress(request(0), 1), picture.data(), picture.size()), 0);
}

// With 1 as second argument the image comes from m_secondLayout, 64 pixels wide, and the JPEG and
// the ramp are not copied. Both requests then point to the same memory, for the ramp to the static
// table itself.
TEST_F(CVirtualDeviceDriverTest, LayoutUpdatesReferToTheFixedParts)
{
    for (size_t requestNr : {0u, 1u}) {
        data(requestNr).m_bufferPartCount = 3;
        ASSERT_NO_THROW(data(requestNr).m_secondLayout.Allocate(ibpfMono8, 64, 48));
        head().FillBufferParts(request(requestNr), 1);
        EXPECT_EQ(request(requestNr).GetPartCopy(1), nullptr);
        EXPECT_EQ(partValue(request(requestNr), 0, bpeWidth), 64);
    }
    EXPECT_EQ(partAddress(request(0), 1), partAddress(request(1), 1));
    EXPECT_EQ(partAddress(request(0), 2), partAddress(request(1), 2));
    EXPECT_EQ(partAddress(request(0), 2), CVirtualDeviceFunc::GetRampTable().data());
}

// Fills one request with 3, 1 and 0 parts in turn. Lists left over from an earlier fill would
// describe parts that the image no longer has.
TEST_F(CVirtualDeviceDriverTest, FewerPartsRemoveTheSurplusLists)
{
    prepareImage(0, 3);
    head().FillBufferParts(request(0), 0);
    data(0).m_bufferPartCount = 1;
    head().FillBufferParts(request(0), 0);
    EXPECT_EQ(partCount(request(0)), 1u);
    data(0).m_bufferPartCount = 0;
    head().FillBufferParts(request(0), 0);
    EXPECT_EQ(partCount(request(0)), 0u);
}

// Threads that call "ImageRequestWaitFor@iii" without a time-out, as application threads do (without the tree's
// lock), all released at once behind a barrier; their call codes and method results once joined.
class CWaiters
{
public:
    // The barrier counts the four threads and the caller of release, so no thread calls the method
    // earlier. Codes and results start at 1, a value the closing test accepts for neither.
    explicit CWaiters(HOBJ hWaitFor) : m_start(kWaiterCount + 1), m_codes(kWaiterCount, 1), m_results(kWaiterCount, 1)
    {
        for (size_t i = 0; i < kWaiterCount; ++i) {
            m_threads.emplace_back([this, hWaitFor, i] {
                // The zeroed records leave the second parameter at 0; the -1 in the first one asks
                // for a wait without a time-out.
                ParamRecord params[2]{};
                params[0].type = prtInt;
                params[0].value.intRep = -1;
                params[1].type = prtInt;
                m_start.arrive_and_wait();
                // Each thread writes to elements of its own, so the vectors need no lock; they are
                // read after join.
                m_codes[i] = zvMethCall(hWaitFor, params, 2, &m_results[i], 1);
            });
        }
    }
    // The threads use this object's barrier and vectors, so they have to end first. Without an
    // earlier release they would still stand at the barrier and the join would not return.
    ~CWaiters() { join(); }
    CWaiters(const CWaiters&) = delete;
    CWaiters& operator=(const CWaiters&) = delete;

    // To be called once: the threads arrive a single time, so a second call would wait for them in
    // vain.
    void release() { m_start.arrive_and_wait(); }
    void join()
    {
        // A joined thread is no longer joinable, so the destructor can run this again after an
        // explicit join.
        for (std::thread& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }
    const std::vector<int>& codes() const { return m_codes; }
    const std::vector<int64_t>& results() const { return m_results; }

private:
    std::barrier<> m_start;
    std::vector<int> m_codes;
    std::vector<int64_t> m_results;
    std::vector<std::thread> m_threads;
};

// Application threads wait in "ImageRequestWaitFor@iii" without the tree's lock, so the device may be closed under
// them: every wait ends with an error before the driver goes away (ASan sees any touch afterwards).
TEST_F(CVirtualDeviceDriverTest, ClosingEndsEveryWaitBeforeTheDriverGoesAway)
{
    const HOBJ hWaitFor = tc::entryOf(tc::firstEntryOf(m_pDriver->GetMethodsList()), kWaitForMethodIndex);
    ASSERT_EQ(CComponentAccessor(hWaitFor).getStringParam(pidName), "ImageRequestWaitFor@iii");
    CWaiters waiters(hWaitFor);
    waiters.release();
    const auto deadline = std::chrono::steady_clock::now() + kDeadline;
    // The driver has to be closed while all four threads are inside the wait. Passing the barrier
    // doesn't prove that, so the test polls the driver's own count.
    while (m_pDriver->GetActiveWaitCount() < static_cast<int>(kWaiterCount) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // An expectation and not an assertion, so that even after a failure the test goes on to close
    // the driver and join the threads.
    EXPECT_EQ(m_pDriver->GetActiveWaitCount(), static_cast<int>(kWaiterCount));
    // Destroys the driver with the waits pending; its destruction has to end them and let the
    // threads leave first.
    m_pDriver.reset();
    waiters.join();
    for (size_t i = 0; i < kWaiterCount; ++i) {
        EXPECT_EQ(waiters.codes()[i], 0) << i;
        EXPECT_EQ(waiters.results()[i], kWaitAbandoned) << i;
    }
}

// Waits that start while the device closes find it closing or gone; none blocks or succeeds.
TEST_F(CVirtualDeviceDriverTest, WaitsRacingTheCloseFailCleanly)
{
    // The handle is taken while the driver still exists. Nothing is polled here, so a thread may
    // call before, during or after the reset.
    CWaiters waiters(tc::entryOf(tc::firstEntryOf(m_pDriver->GetMethodsList()), kWaitForMethodIndex));
    waiters.release();
    m_pDriver.reset();
    waiters.join();
    // Two outcomes are accepted: the call is refused with a nonzero code, or it runs and returns a
    // negative result.
    for (size_t i = 0; i < kWaiterCount; ++i)
        EXPECT_TRUE(waiters.codes()[i] != 0 || waiters.results()[i] < 0) << i;
}

// The entry of the setting "Base" in "Setting".
HOBJ baseSettingOf(CDriver& driver)
{
    // Follows the sibling handles until one has no component. The result for "not found" is 0
    // here, whereas entryNamed returns INVALID_ID.
    for (HOBJ hEntry = tc::firstEntryOf(driver.GetSettingsList()); tc::hasComponentAt(hEntry);
         hEntry = tc::getHandleParam(hEntry, pidNextSibling)) {
        if (CComponentAccessor(hEntry).getStringParam(pidName) == "Base")
            return hEntry;
    }
    return 0;
}

// Six application threads started together queue, wait for, unlock and reset requests of a camera without frame
// delay. A reset gives back what is still queued without delivering it; so no request may come back more often
// than it was queued, and afterwards every request is free and comes back exactly once when queued again.
TEST_F(CVirtualDeviceDriverTest, ResetsFromSixThreadsNeitherLoseNorRepeatARequest)
{
    constexpr int kThreads = 6;
    constexpr int kRounds = 200;
    constexpr int kWaitTimeoutMs = 20;
    constexpr int kGenerousWaitMs = 10000;
    const HOBJ hBase = baseSettingOf(*m_pDriver);
    ASSERT_NE(hBase, 0);
    const HOBJ hCamera = listOf(tc::entryOf(tc::firstEntryOf(hBase), CVirtualDeviceFunc::kCameraListIndex));
    // No frame delay and an image of 64 x 48 keep the frames short, so that many requests pass
    // through during the 200 rounds.
    tc::writeInt32(tc::entryOf(hCamera, CVirtualDeviceFunc::ceFrameDelay_us), 0);
    const HOBJ hAoi = listOf(tc::entryOf(hCamera, CVirtualDeviceFunc::ceAoi));
    tc::writeInt32(tc::entryOf(hAoi, CVirtualDeviceFunc::aeW), 64);
    tc::writeInt32(tc::entryOf(hAoi, CVirtualDeviceFunc::aeH), 48);
    const size_t requestCount = m_pDriver->GetRequestCount();
    // Sized once, because atomics can't be moved and the vectors therefore can't grow. The
    // counters start at 0.
    std::vector<std::atomic<int>> queued(requestCount);
    std::vector<std::atomic<int>> delivered(requestCount);
    std::atomic<int> strays{0};
    // Waits for one request, counts it and unlocks it. Any failed wait gives -1; a number out of
    // range is counted as a stray and returned without an unlock.
    const auto takeOne = [&](int timeoutMs) {
        const int requestNr = m_pDriver->ImageRequestWaitFor(timeoutMs, 0);
        if (requestNr < 0)
            return -1;
        if (static_cast<size_t>(requestNr) >= requestCount) {
            ++strays;
            return requestNr;
        }
        ++delivered[static_cast<size_t>(requestNr)];
        m_pDriver->ImageRequestUnlock(requestNr);
        return requestNr;
    };
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                const int requestNr = m_pDriver->ImageRequestSingle(0);
                // Counted after the call, so another thread may deliver the request before this
                // increment. For a moment delivered can be ahead of queued, which is why they are
                // compared after the joins.
                if (requestNr >= 0 && static_cast<size_t>(requestNr) < requestCount)
                    ++queued[static_cast<size_t>(requestNr)];
                else if (requestNr >= 0)
                    ++strays;
                // The thread number shifts the rounds: thread 0 resets in rounds 0, 7 and 14,
                // thread 1 in 6, 13 and 20, so that a reset meets other threads at work.
                if ((round + t) % 7 == 0)
                    m_pDriver->ImageRequestReset(0, 0);
                takeOne(round % 3 == 0 ? kWaitTimeoutMs : 0);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Takes back what is still queued; the loop then collects requests that were already
    // delivered, until 200 ms bring no more.
    m_pDriver->ImageRequestReset(0, 0);
    while (takeOne(200) >= 0) {
    }
    EXPECT_EQ(strays.load(), 0);
    int total = 0;
    for (size_t nr = 0; nr < requestCount; ++nr) {
        // Fewer deliveries than queueings are fine, since a reset takes requests back undelivered.
        // More would mean that a request came back twice.
        EXPECT_LE(delivered[nr].load(), queued[nr].load()) << "request " << nr;
        total += delivered[nr].load();
    }
    // Keeps a run from passing in which the resets took back nearly everything.
    EXPECT_GT(total, kThreads);
    // An assertion, because the next loop queues this many requests and needs all of them free.
    ASSERT_EQ(m_pDriver->GetFreeRequestCount(), requestCount);
    for (size_t i = 0; i < requestCount; ++i)
        ASSERT_GE(m_pDriver->ImageRequestSingle(0), 0) << i;
    std::vector<int> comeBack(requestCount, 0);
    for (size_t i = 0; i < requestCount; ++i) {
        const int requestNr = takeOne(kGenerousWaitMs);
        ASSERT_GE(requestNr, 0) << i;
        // takeOne also returns stray numbers, so the range is checked before the number is used as
        // an index.
        ASSERT_LT(static_cast<size_t>(requestNr), requestCount);
        ++comeBack[static_cast<size_t>(requestNr)];
    }
    // Each request has come back by now; one more would be a repeat.
    EXPECT_LT(takeOne(0), 0);
    for (size_t nr = 0; nr < requestCount; ++nr)
        EXPECT_EQ(comeBack[nr], 1) << "request " << nr;
}

} // namespace

} // namespace zv::test
