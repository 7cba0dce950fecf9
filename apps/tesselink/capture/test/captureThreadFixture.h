#pragma once

// The capture thread's tests: simulated cameras opened through libquandor, each with a capture thread run as the
// device handler runs it, whose events a recording target takes in place of the frame.

#include "CaptureEventTarget.h"
#include "CaptureThread.h"
#include "CaptureThreadTestAccess.h"
#include "RequestData.h"
#include "TesselinkEvents.h"
#include "vexlorTestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace capturetest {

namespace va = Vexlor::acquire;
namespace tc = zv::treecalls;
using vexlortest::kWaitTimeoutMs;

// The camera's images unless a test sets others: small, so that requests come back fast.
constexpr int kImageWidth = 64;
constexpr int kImageHeight = 48;

// One event a capture thread queued.
struct RecordedEvent
{
    wxEventType type;
    int intValue;
    wxString text;
    void* pClientData;
    // The RequestInfoData of imageInfoEvent, which the receiver owns.
    std::shared_ptr<RequestInfoData> pInfo;
};

// Takes the events a capture thread posts, from any thread, in their order, as the frame would.
class RecordingEventTarget : public CaptureEventTarget
{
public:
    void post(wxEventType type, int intValue, const wxString& text, void* pClientData) override
    {
        RecordedEvent recorded{type, intValue, text.Clone(), pClientData, nullptr};
        if (type == imageInfoEvent)
            recorded.pInfo.reset(static_cast<RequestInfoData*>(pClientData));
        {
            std::scoped_lock lock(m_mutex);
            m_events.push_back(std::move(recorded));
        }
        m_changed.notify_all();
    }

    std::vector<RecordedEvent> events(wxEventType type) const
    {
        std::scoped_lock lock(m_mutex);
        std::vector<RecordedEvent> found;
        for (const RecordedEvent& event : m_events)
            if (event.type == type)
                found.push_back(event);
        return found;
    }
    std::vector<RecordedEvent> all() const
    {
        std::scoped_lock lock(m_mutex);
        return m_events;
    }
    size_t count(wxEventType type) const { return events(type).size(); }
    // The information blocks of the imageInfoEvent events.
    std::vector<RequestInfoData> infos() const
    {
        std::vector<RequestInfoData> found;
        for (const RecordedEvent& event : events(imageInfoEvent))
            found.push_back(*event.pInfo);
        return found;
    }

    // Waits until isDone() holds, checking it again at every event and every few milliseconds; false when it
    // still does not hold after timeoutMs.
    bool waitUntil(const std::function<bool()>& isDone, int timeoutMs = kWaitTimeoutMs) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (isDone())
                return true;
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::milliseconds(5));
        }
    }
    bool waitForCount(wxEventType type, size_t wanted, int timeoutMs = kWaitTimeoutMs) const
    {
        return waitUntil([&] { return count(type) >= wanted; }, timeoutMs);
    }

private:
    // Guards m_events.
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<RecordedEvent> m_events;
};

// Events of every type the capture thread posts, for messages.
inline std::string eventSummary(const RecordingEventTarget& handler)
{
    const std::pair<wxEventType, const char*> types[] = {
        {imageInfoEvent, "info"},       {imageReadyEvent, "ready"},       {imageSkippedEvent, "skipped"},
        {imageTimeoutEvent, "timeout"}, {sequenceReadyEvent, "sequence"}, {liveModeAborted, "aborted"}};
    std::string text;
    for (const auto& [type, pName] : types)
        text += std::string(pName) + "=" + std::to_string(handler.count(type)) + " ";
    for (const RecordedEvent& event : handler.events(liveModeAborted))
        text += "[" + event.text.utf8_string() + "] ";
    return text;
}

class CaptureThreadTest : public vexlortest::VexlorTest
{
protected:
    static constexpr long long kPlentyOfFreeMemoryBytes = 16LL * 1024 * 1024 * 1024;

    void SetUp() override
    {
        VexlorTest::SetUp();
        beforeDeviceManager();
        m_pCamera = &camera();
        prepare(*m_pCamera);
    }
    // Runs after the sandbox is ready and before the device manager initialises: where plug-ins go.
    virtual void beforeDeviceManager() {}
    void TearDown() override
    {
        while (!m_threads.empty())
            stop(*m_threads.back());
        m_functions.clear();
        VexlorTest::TearDown();
    }

    // Opens the camera with small Mono8 images and no frame delay.
    static void prepare(va::Device& dev)
    {
        dev.open();
        setImage(dev, kImageWidth, kImageHeight, ibpfMono8);
        setFrameDelay(dev, 0);
    }
    static HOBJ baseSettingEntry(va::Device& dev, const char* pName)
    {
        const HOBJ hFound = zv::CComponentAccessor(driverList(dev, dltSetting, "Base")).findComponent(pName);
        EXPECT_NE(hFound, INVALID_ID) << pName;
        return hFound;
    }
    static void setFrameDelay(va::Device& dev, int delay_us)
    {
        tc::writeInt32(baseSettingEntry(dev, "FrameDelay_us"), delay_us);
    }
    // The camera's AOI and a moving test pattern of the format (Mono8 or RGB888Packed), delivered as it is.
    static void setImage(va::Device& dev, int width, int height, TImageBufferPixelFormat format)
    {
        va::CameraSettingsBase settings(&dev);
        settings.aoiWidth.write(width);
        settings.aoiHeight.write(height);
        const bool isRGB = format == ibpfRGB888Packed;
        va::Property(static_cast<int>(baseSettingEntry(dev, "TestMode")))
            .writeS(isRGB ? "MovingRGB888PackedImage" : "MovingMonoRamp");
        // By name: the destination's dictionary has values of its own.
        va::ImageDestination(&dev).pixelFormat.writeS(isRGB ? "RGB888Packed" : "Mono8");
    }
    static void setRequestCount(va::Device& dev, int count) { va::SystemSettings(&dev).requestCount.write(count); }

    // A capture thread on dev reporting to handler, started as the device handler starts it. The fixture stops it.
    CaptureThread& start(va::Device& dev, RecordingEventTarget& handler, unsigned int depth = 1,
                         const JpegDecoder* pDecoder = nullptr)
    {
        m_functions.push_back(std::make_unique<va::FunctionInterface>(&dev));
        auto* pThread = new CaptureThread(m_functions.back().get(), &dev, &handler, depth, pDecoder);
        m_threads.push_back(pThread);
        EXPECT_EQ(pThread->Create(0), wxTHREAD_NO_ERROR);
        pThread->SetPriority(80);
        pThread->SetImagesPerDisplayCount(1);
        // The machine's free memory is shared with other programs: tests that mean low memory say so.
        pThread->SetFreeMemoryProbe([] { return kPlentyOfFreeMemoryBytes; });
        EXPECT_EQ(pThread->Run(), wxTHREAD_NO_ERROR);
        pThread->SetActive();
        return *pThread;
    }
    CaptureThread& start(unsigned int depth = 1) { return start(*m_pCamera, m_handler, depth); }
    // Ends the thread as the device handler does when it closes the device.
    void stop(CaptureThread& thread)
    {
        thread.SetLiveMode(false, true);
        thread.Delete();
        delete &thread;
        m_threads.erase(std::find(m_threads.begin(), m_threads.end(), &thread));
    }

    // A request property of the device, read through the C interface (safe beside the capture thread).
    static HOBJ requestEntry(va::Device& dev, int requestNr, const char* pName)
    {
        const std::string entry = "Entry " + std::to_string(requestNr);
        return zv::CComponentAccessor(driverList(dev, dltRequest, entry.c_str())).findComponent(pName);
    }
    static int requestState(va::Device& dev, int requestNr)
    {
        return tc::readInt32(requestEntry(dev, requestNr, "State"));
    }
    static int64_t requestFrameNr(va::Device& dev, int requestNr)
    {
        return tc::readInt64(requestEntry(dev, requestNr, "FrameNr"));
    }
    static int requestCount(va::Device& dev) { return va::SystemSettings(&dev).requestCount.read(); }
    // Requests the driver is working on: waiting or capturing.
    static int requestsAtDriver(va::Device& dev)
    {
        int busy = 0;
        for (int nr = 0; nr < requestCount(dev); ++nr) {
            const int state = requestState(dev, nr);
            busy += state == va::rsWaiting || state == va::rsCapturing ? 1 : 0;
        }
        return busy;
    }

    // Waits until the driver works on no request, no result waits and the thread holds every request that is
    // Ready (waiting for display, shown or recorded): the thread is idle and its state final.
    bool settle(CaptureThread& thread, va::Device& dev)
    {
        const CaptureThreadTestAccess access(thread);
        return m_handler.waitUntil([&] {
            if (requestsAtDriver(dev) != 0)
                return false;
            int waiting = 0;
            if (DMR_ImageRequestResultQueueElementCount(dev.hDrv(), 0, &waiting) != 0 || waiting != 0)
                return false;
            return access.underMainLock([&] {
                std::vector<int> held = access.pending();
                held.push_back(access.displayed());
                for (const CaptureThreadTestAccess::Entry& entry : access.sequence())
                    if (!entry.hasCopy)
                        held.push_back(entry.requestNr);
                for (int nr = 0; nr < requestCount(dev); ++nr)
                    if (requestState(dev, nr) == va::rsReady && std::find(held.begin(), held.end(), nr) == held.end())
                        return false;
                return true;
            });
        });
    }

    // What the frame's display update does: takes the next image into the display's data and returns the request
    // the display showed before.
    static void takeImage(CaptureThread& thread, RequestData& shown, TImageDataRetrievalMode mode = idrmDefault)
    {
        const int previous = shown.requestNr;
        thread.GetImageData(shown, mode);
        if (previous >= 0 && previous != shown.requestNr)
            thread.UnlockRequest(previous, false);
    }

    RecordingEventTarget m_handler;
    va::Device* m_pCamera = nullptr;
    std::vector<std::unique_ptr<va::FunctionInterface>> m_functions;
    std::vector<CaptureThread*> m_threads;
};

} // namespace capturetest
