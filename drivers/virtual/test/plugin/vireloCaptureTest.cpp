// Images end to end: the simulated camera's generator through the driver core to the device manager's records.
#include "quandorTestEnvironment.h"

#include "kelvane/kelvaneObjects.h"

#include <gtest/gtest.h>

#include <barrier>
#include <cstdint>
#include <cstring>
#include <thread>
#include <set>
#include <string>
#include <vector>

namespace quandortest {
namespace {

constexpr int kFullAccess = 1;
constexpr int kWaitTimeoutMs = 30000;
constexpr int kWidth = 640;
constexpr int kHeight = 480;
// The default bar width of the moving ramp and its phase step per frame.
constexpr int kBarWidth = 32;
constexpr int kPhaseStep = 2;
// Entries of a "BufferPart" list.
constexpr uint32_t kPartAddress = 0;
constexpr uint32_t kPartDataSize = 1;
constexpr uint32_t kPartDataType = 2;
constexpr uint32_t kPartWidth = 4;
constexpr uint32_t kPartHeight = 5;
constexpr int64_t kDataTypeJPEG = 1000;
// Value types of value buffers.
constexpr int kValueInt32 = 1;
constexpr int kValuePointer = 3;
constexpr int kValueString = 4;
constexpr int kValueInt64 = 5;

// The moving ramp of the default test mode at x for the frame's phase: 8 bits, gain 1.
uint8_t rampLevel(int x, int phase)
{
    // Integer division makes the level constant within a bar. For x 100 and phase 2 the position
    // is 102, its bar starts at 96, and 96 * 256 / 640 gives 38. The last bar starts at 608 and
    // gives 243, so the result fits 8 bits.
    const int position = (x + phase) % kWidth;
    return static_cast<uint8_t>(((position / kBarWidth * kBarWidth) << 8) / kWidth);
}

HOBJ findBelow(int32_t hDrv, const char* name)
{
    // Preset so that a search that stores nothing returns INVALID_ID. The EXPECT records the
    // failure but lets the caller go on with that handle.
    HOBJ hFound = INVALID_ID;
    EXPECT_EQ(zvPropListFindComp(&hFound, static_cast<HOBJ>(hDrv), name, 0, -1, kFullAccess), 0) << name;
    return hFound;
}

// A failed ASSERT leaves only this helper; the calling test is marked as failed but continues.
void writeInt(HOBJ hProp, int32_t value)
{
    ZvValSlot slot{};
    slot.intVal = value;
    ZvValBufferView view{kValueInt32, 1, &slot};
    ASSERT_EQ(zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, kFullAccess), 0);
}

void writeStrings(HOBJ hProp, const std::vector<const char*>& values)
{
    // The slots hold just the pointers, so the caller's strings must live until the call returns.
    std::vector<ZvValSlot> slots(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        slots[i].textVal = values[i];
    ZvValBufferView view{kValueString, slots.size(), slots.data()};
    ASSERT_EQ(zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, kFullAccess), 0);
}

std::string stringAt(HOBJ hProp, int index)
{
    ZvValSlot slot{};
    ZvValBufferView view{kValueString, 1, &slot};
    if (zvPropGetVal(hProp, &view, index, kFullAccess) != 0 || slot.textVal == nullptr)
        return "<none>";
    return slot.textVal;
}

ZvValSlot slotAt(HOBJ hProp, int type)
{
    // The type passed in must match the slot member the caller reads afterwards. The slot starts
    // zeroed, so a read that stores nothing yields 0 or a null pointer.
    ZvValSlot slot{};
    ZvValBufferView view{type, 1, &slot};
    EXPECT_EQ(zvPropGetVal(hProp, &view, 0, kFullAccess), 0);
    return slot;
}

// Opens the simulated camera for each test and closes it afterwards. A value of -1 in m_hDrv means
// that no device is open.
class VireloCapture : public QuandorTest
{
protected:
    void SetUp() override
    {
        QuandorTest::SetUp();
        installPlugin("virelo");
        init();
        ASSERT_EQ(DMR_GetDevice(&m_hDev, DMR_SEARCH_BY_SERIAL, "VD000001", 0, '*'), 0);
        ASSERT_EQ(DMR_OpenDevice(m_hDev, &m_hDrv), 0) << lastErrorText();
        // Without a delay the captures finish quickly; a test that needs requests to stay pending
        // raises the value itself.
        writeInt(findBelow(m_hDrv, "FrameDelay_us"), 0);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when nothing may have been opened, and after a
        // test that has closed the device itself.
        if (m_hDrv != -1) {
            EXPECT_EQ(DMR_CloseDevice(m_hDrv, m_hDev), 0) << lastErrorText();
        }
        QuandorTest::TearDown();
    }

    // Queues one request and waits for whichever comes back next, so no other request should be
    // pending. The caller has to unlock the returned request. A result of -1 means that the wait
    // stored no number, which the tests check before using it.
    int capture()
    {
        int requestNr = -1;
        EXPECT_EQ(DMR_ImageRequestSingle(m_hDrv, 0, nullptr), 0) << lastErrorText();
        EXPECT_EQ(DMR_ImageRequestWaitFor(m_hDrv, kWaitTimeoutMs, 0, &requestNr), 0) << lastErrorText();
        return requestNr;
    }
    // The entry name of the list of request requestNr (a list below "Requests").
    HOBJ requestEntry(int requestNr, const char* name) const
    {
        const std::string path = "Entry " + std::to_string(requestNr);
        const HOBJ hRequests = findBelow(m_hDrv, "Requests");
        const HOBJ hRequest = entryByName(listBehind(hRequests), path.c_str());
        HOBJ hFound = INVALID_ID;
        EXPECT_EQ(zvPropListFindComp(&hFound, hRequest, name, 0, -1, kFullAccess), 0) << name;
        return hFound;
    }
    // Entry index of buffer part partIndex of request requestNr.
    HOBJ partEntry(int requestNr, uint32_t partIndex, uint32_t index) const
    {
        const std::string name = "BufferPart" + std::to_string(partIndex);
        // The upper 16 bits of a handle select the list and the lower 16 bits the entry, so an
        // entry can be addressed by its index without a search by name. For a list handle
        // 0x00120000 and index 4 the result is 0x00120004.
        return (listBehind(requestEntry(requestNr, name.c_str())) & 0xFFFF0000u) | index;
    }

    int32_t m_hDev = -1;
    int32_t m_hDrv = -1;
};

TEST_F(VireloCapture, TenRequestsBackToBackCarryTheMovingRampAndTheUserData)
{
    // Set once before the first request; each of the ten requests must then carry both strings.
    writeStrings(findBelow(m_hDrv, "UserData"), {"alpha", "beta"});
    for (int frame = 0; frame < 10; ++frame) {
        const int requestNr = capture();
        ASSERT_GE(requestNr, 0);
        RequestResult result{};
        ASSERT_EQ(DMR_GetImageRequestResult(m_hDrv, requestNr, &result), 0) << lastErrorText();
        EXPECT_EQ(result.result, 0);
        RequestInfo info{};
        ASSERT_EQ(DMR_GetImageRequestInfo(m_hDrv, requestNr, &info), 0) << lastErrorText();
        // The device is freshly opened for this test, so the frame numbers start at 0 and match
        // the loop counter, from which the expected phase is computed as well.
        EXPECT_EQ(info.frameNr, frame);
        ImageBuffer* pImage = nullptr;
        ASSERT_EQ(DMR_GetImageRequestBuffer(m_hDrv, requestNr, &pImage), 0) << lastErrorText();
        EXPECT_EQ(pImage->pixelFormat, ibpfMono8);
        EXPECT_EQ(pImage->iWidth, kWidth);
        EXPECT_EQ(pImage->iHeight, kHeight);
        // Fatal, because the next line reads the first channel's description.
        ASSERT_EQ(pImage->iChannelCount, 1);
        const int linePitch = pImage->pChannels[0].iLinePitch;
        const auto* pPixels = static_cast<const uint8_t*>(pImage->vpData);
        // Counting first gives one message per frame instead of up to 638 * 478 of them. The phase
        // moves by 2 per frame, so frame 9 is compared with phase 18.
        int mismatches = 0;
        // The first and last line and column carry the inverted border.
        for (int y = 1; y < kHeight - 1; ++y)
            for (int x = 1; x < kWidth - 1; ++x)
                mismatches += pPixels[y * linePitch + x] != rampLevel(x, frame * kPhaseStep % kWidth) ? 1 : 0;
        EXPECT_EQ(mismatches, 0) << "frame " << frame;
        // pPixels comes from this descriptor and isn't used after the release. The request itself
        // stays locked until its user data has been read.
        DMR_ReleaseImageRequestBufferDesc(&pImage);
        const HOBJ hUserData = requestEntry(requestNr, "UserData");
        EXPECT_EQ(stringAt(hUserData, 0), "alpha");
        EXPECT_EQ(stringAt(hUserData, 1), "beta");
        ASSERT_EQ(DMR_ImageRequestUnlock(m_hDrv, requestNr), 0) << lastErrorText();
    }
}

// "FrameID" and "UserData" are on by default, "Gain_dB" once switched on; the switches of the values the simulated
// camera does not deliver are hidden, and so are those values.
TEST_F(VireloCapture, InformationSwitchesShowTheSupportedValues)
{
    // The search starts at the switches because a request has an entry called "Gain_dB" too.
    const HOBJ hSwitches = findBelow(m_hDrv, "RequestInfo");
    HOBJ hGainSwitch = INVALID_ID;
    ASSERT_EQ(zvPropListFindComp(&hGainSwitch, hSwitches, "Gain_dB", 0, -1, kFullAccess), 0);
    writeInt(hGainSwitch, 1);
    const int requestNr = capture();
    ASSERT_GE(requestNr, 0);
    struct Visibility
    {
        const char* name;
        bool isVisible;
    };
    for (const Visibility& item :
         {Visibility{"FrameID", true}, Visibility{"Gain_dB", true}, Visibility{"UserData", true},
          Visibility{"ExposeStart_us", false}, Visibility{"ExposeTime_us", false}, Visibility{"VideoChannel", false},
          Visibility{"MissingData_pc", false}}) {
        ParamRecord flags{};
        ASSERT_EQ(zvCompGetParam(requestEntry(requestNr, item.name), pidFlags, nullptr, 0, &flags, 1, kFullAccess), 0);
        // The flag says hidden, the table says visible, hence the comparison with 0.
        EXPECT_EQ((flags.value.uintRep & cfInvisible) == 0, item.isVisible) << item.name;
    }
    EXPECT_EQ(DMR_ImageRequestUnlock(m_hDrv, requestNr), 0);
}

// Both requests stay locked until the end, so their pictures exist at the same time and clearing
// one can show whether the other changes.
TEST_F(VireloCapture, EveryRequestDeliversItsOwnCopyOfTheJpegPart)
{
    // Parts count from 0, so three of them include the parts 1 and 2 examined below.
    writeInt(findBelow(m_hDrv, "BufferPartCount"), 3);
    std::vector<int> requests;
    std::vector<const uint8_t*> pictures;
    for (int i = 0; i < 2; ++i) {
        int requestNr = -1;
        ASSERT_EQ(DMR_ImageRequestSingle(m_hDrv, 0, &requestNr), 0) << lastErrorText();
    }
    for (int i = 0; i < 2; ++i) {
        int requestNr = -1;
        ASSERT_EQ(DMR_ImageRequestWaitFor(m_hDrv, kWaitTimeoutMs, 0, &requestNr), 0) << lastErrorText();
        // Requests and pictures are filled in the same pass, so equal indices belong together, in
        // the order in which the requests came back.
        requests.push_back(requestNr);
        EXPECT_EQ(slotAt(partEntry(requestNr, 1, kPartDataType), kValueInt64).int64Val, kDataTypeJPEG);
        EXPECT_EQ(slotAt(partEntry(requestNr, 1, kPartWidth), kValueInt64).int64Val, 1024);
        EXPECT_EQ(slotAt(partEntry(requestNr, 1, kPartHeight), kValueInt64).int64Val, 1024);
        EXPECT_EQ(slotAt(partEntry(requestNr, 2, kPartDataSize), kValueInt64).int64Val, 16384);
        pictures.push_back(
            static_cast<const uint8_t*>(slotAt(partEntry(requestNr, 1, kPartAddress), kValuePointer).ptrVal));
    }
    ASSERT_NE(pictures[0], nullptr);
    ASSERT_NE(pictures[0], pictures[1]);
    const auto size = static_cast<size_t>(slotAt(partEntry(requests[0], 1, kPartDataSize), kValueInt64).int64Val);
    // This snapshot must be taken before the first picture is cleared; otherwise the comparison
    // would have no untouched reference.
    const std::vector<uint8_t> second(pictures[1], pictures[1] + size);
    std::memset(const_cast<uint8_t*>(pictures[0]), 0, size);
    EXPECT_EQ(std::memcmp(pictures[1], second.data(), size), 0);
    // JPEG data starts with the start-of-image marker.
    EXPECT_EQ(second[0], 0xFF);
    EXPECT_EQ(second[1], 0xD8);
    for (const int requestNr : requests)
        EXPECT_EQ(DMR_ImageRequestUnlock(m_hDrv, requestNr), 0) << lastErrorText();
}

// A thread waits without a time-out while another closes the device: the wait ends with an error, nothing is
// touched after the driver is gone (ASan).
TEST_F(VireloCapture, ClosingTheDeviceEndsAWaitWithAnError)
{
    // Releases both threads together, so the close may run shortly before the wait begins or
    // during it. The checks below hold for either order.
    std::barrier start(2);
    int result = 0;
    // An arbitrary start value that must survive, showing that a failed wait leaves the output
    // alone.
    int requestNr = 77;
    std::thread waiter([&] {
        start.arrive_and_wait();
        result = DMR_ImageRequestWaitFor(m_hDrv, -1, 0, &requestNr);
    });
    start.arrive_and_wait();
    EXPECT_EQ(DMR_CloseDevice(m_hDrv, m_hDev), 0) << lastErrorText();
    // After the join, result and requestNr can be read without a lock, and m_hDrv can be changed
    // because the waiter no longer reads it.
    waiter.join();
    // Keeps TearDown from closing the device a second time.
    m_hDrv = -1;
    EXPECT_LT(result, 0);
    EXPECT_EQ(requestNr, 77);
}

// A setting that queued requests use is not deleted: their stages failed on it, the requests never came back and
// the reset waited for them for good. Once the requests are back it goes, and the control selects "Base" again.
TEST_F(VireloCapture, SettingInUseIsKeptUntilItsRequestsAreBack)
{
    // At 60 seconds per frame, the requests queued below are still pending when the deletion is
    // tried.
    writeInt(findBelow(m_hDrv, "FrameDelay_us"), 60000000);
    int32_t hSlow = -1;
    ASSERT_EQ(DMR_CreateSetting(m_hDrv, "Slow", "Base", &hSlow), 0) << lastErrorText();
    int32_t hControl = -1;
    ASSERT_EQ(DMR_FindList(m_hDrv, "Base", dltRequestCtrl, 0, &hControl), 0) << lastErrorText();
    int32_t hSelector = -1;
    // The control's "Setting" property holds the handle of the selected setting, so writing hSlow
    // makes the following requests use "Slow".
    ASSERT_EQ(OBJ_GetHandleEx(hControl, "Setting", &hSelector, 0, 0), 0) << lastErrorText();
    ASSERT_EQ(OBJ_SetI(hSelector, hSlow, 0), 0) << lastErrorText();
    ASSERT_EQ(DMR_ImageRequestSingle(m_hDrv, 0, nullptr), 0) << lastErrorText();
    ASSERT_EQ(DMR_ImageRequestSingle(m_hDrv, 0, nullptr), 0) << lastErrorText();

    ASSERT_EQ(DMR_DeleteList(m_hDrv, "Slow", dltSetting), DMR_BUSY);
    EXPECT_NE(lastErrorText().find("Slow"), std::string::npos) << lastErrorText();
    // The refused deletion must have changed nothing: the name still leads to the same handle.
    int32_t hFound = -1;
    EXPECT_EQ(DMR_FindList(m_hDrv, "Slow", dltSetting, 0, &hFound), 0);
    EXPECT_EQ(hFound, hSlow);

    // Takes back the two pending requests, after which nothing uses "Slow" and the same deletion
    // succeeds.
    EXPECT_EQ(DMR_ImageRequestReset(m_hDrv, 0, 0), 0) << lastErrorText();
    EXPECT_EQ(DMR_DeleteList(m_hDrv, "Slow", dltSetting), 0) << lastErrorText();
    int32_t selected = -1;
    ASSERT_EQ(OBJ_GetI(hSelector, &selected, 0), 0);
    // "Base" names both a request control and a setting; the list type picks the setting here,
    // whose handle the selector must hold.
    int32_t hBase = -1;
    ASSERT_EQ(DMR_FindList(m_hDrv, "Base", dltSetting, 0, &hBase), 0);
    EXPECT_EQ(selected, hBase);
    // With the long delay still in place, the capture would outlast the 30 second time-out of its
    // wait.
    writeInt(findBelow(m_hDrv, "FrameDelay_us"), 0);
    const int requestNr = capture();
    ASSERT_GE(requestNr, 0);
    RequestResult result{};
    ASSERT_EQ(DMR_GetImageRequestResult(m_hDrv, requestNr, &result), 0) << lastErrorText();
    EXPECT_EQ(result.result, 0);
    EXPECT_EQ(DMR_ImageRequestUnlock(m_hDrv, requestNr), 0) << lastErrorText();
}

} // namespace
} // namespace quandortest
