// The capture thread on a GenICam camera (the GenTL driver over the scripted producer): frames the camera
// delivers complete, incomplete or corrupt.
#include "captureThreadFixture.h"

#include "ScriptedGenICamCamera.h"
#include "privateNetwork.h"

#include <optional>

namespace capturetest {
namespace {

constexpr int kDeliveryTimeoutMs = 10000;

// Ties the scripted camera's lifetime to the fixture: the beforeDeviceManager hook creates it, and
// TearDown destroys it only after the base class has cleaned up, so the producer side outlives the
// base's use of the device.
class CaptureGenICamTest : public CaptureThreadTest
{
protected:
    void SetUp() override
    {
        // The skip returns before the base SetUp, but googletest still calls TearDown; resetting
        // the empty m_scripted there does nothing.
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        CaptureThreadTest::SetUp();
        // A device of another maker's producer carries the producer's file name after its serial.
        m_pGenICam = manager().getDevice(va::dmdsmSerial, std::string(ScriptedGenICamCamera::kSerial) + "*");
        ASSERT_NE(m_pGenICam, nullptr) << newLog();
        m_pGenICam->interfaceLayout.write(va::dilGenICam);
        m_pGenICam->open();
    }
    void beforeDeviceManager() override { m_scripted.emplace(); }
    void TearDown() override
    {
        CaptureThreadTest::TearDown();
        m_scripted.reset();
    }

    std::optional<ScriptedGenICamCamera> m_scripted;
    va::Device* m_pGenICam = nullptr;
};

struct FrameCase
{
    // Becomes the suffix of the test's name, so it has to be unique and free of spaces.
    const char* name;
    bool isIncomplete;
    // Reported by the frame; wider than the buffer: the frame is corrupt.
    uint32_t width;
    bool isCaptureMode;
    int result;
    bool isDelivered;
};

class CameraFrame : public CaptureGenICamTest, public ::testing::WithParamInterface<FrameCase>
{
};

// Frame incomplete (4) reaches the display only in capture mode; a corrupt frame (7) never.
TEST_P(CameraFrame, ReachesTheDisplayByItsResult)
{
    const FrameCase& c = GetParam();
    // The frame's properties are set before the request is made, so the single delivered frame
    // already has them.
    m_scripted->setIncomplete(c.isIncomplete);
    m_scripted->setReportedWidth(c.width);
    CaptureThread& thread = start(*m_pGenICam, m_handler);
    thread.SetCaptureMode(c.isCaptureMode);
    ASSERT_EQ(thread.RequestSingle(false), 0) << quandortest::lastErrorText();
    ASSERT_TRUE(m_scripted->deliverFrame(kDeliveryTimeoutMs));
    // The info event is awaited because it is expected in every case, whereas imageReadyEvent
    // stays away when the frame is not to be shown.
    ASSERT_TRUE(m_handler.waitForCount(imageInfoEvent, 1)) << eventSummary(m_handler);
    // Settling comes before the counts below: an expected count of 0 would otherwise also pass
    // when the event was merely late.
    ASSERT_TRUE(settle(thread, *m_pGenICam));

    EXPECT_EQ(m_handler.infos().front().result, c.result);
    EXPECT_EQ(m_handler.count(imageReadyEvent), c.isDelivered ? 1u : 0u) << eventSummary(m_handler);
    const std::vector<int> pending = CaptureThreadTestAccess(thread).pending();
    ASSERT_EQ(pending.size(), c.isDelivered ? 1u : 0u);
    if (c.isDelivered) {
        RequestData shown;
        takeImage(thread, shown);
        EXPECT_EQ(shown.requestInfo.result, c.result);
        ASSERT_NE(shown.image.getBuffer(), nullptr);
        EXPECT_EQ(shown.image.getBuffer()->iWidth, static_cast<int>(ScriptedGenICamCamera::kWidth));
        // Gives the taken request back; the loop below expects none to remain in rsReady.
        thread.UnlockRequest(shown.requestNr, false);
    }
    // Checked for undelivered frames too: a request whose image is not shown must not stay behind
    // as ready.
    for (int nr = 0; nr < requestCount(*m_pGenICam); ++nr)
        EXPECT_NE(requestState(*m_pGenICam, nr), va::rsReady) << nr;
}

constexpr uint32_t kGenICamFrameWidth = ScriptedGenICamCamera::kWidth;

// The two incomplete cases differ only in capture mode, which turns the expected delivery from
// false to true. The corrupt case reports 20 times the real width with capture mode on, the
// setting that lets incomplete frames through, and still expects no delivery.
INSTANTIATE_TEST_SUITE_P(
    Cases, CameraFrame,
    ::testing::Values(FrameCase{"Complete", false, kGenICamFrameWidth, false, va::rrOK, true},
                      FrameCase{"IncompleteReturned", true, kGenICamFrameWidth, false, va::rrFrameIncomplete, false},
                      FrameCase{"IncompleteInCaptureMode", true, kGenICamFrameWidth, true, va::rrFrameIncomplete, true},
                      FrameCase{"CorruptInCaptureMode", false, 20 * kGenICamFrameWidth, true, va::rrFrameCorrupt,
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace capturetest
