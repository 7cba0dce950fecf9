// The capture thread as the viewer's windows run it: events queued to a window and handled by the GUI thread's
// event loop, JPEG buffer parts decoded with wxImage; and the conversion of a wxImage into request data.
#include "CaptureThread.h"
#include "CaptureThreadTestAccess.h"
#include "DevicePropertyHandler.h"
#include "EventPump.h"
#include "RequestInfoData.h"
#include "TesselinkEvents.h"
#include "TesselinkGuiTest.h"
#include "WindowEventTarget.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/propertyTreeCalls.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/image.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

namespace va = Vexlor::acquire;
namespace tc = zv::treecalls;

constexpr int kCaptureWindowFrameId = 6100;

// An image information event that no handler takes is freed with the window's queue (the leak checker of the
// sanitizer build shows it); one a handler takes is the handler's, and a copy of the event has a copy of its own.
TEST(WindowEventTargetRequestInfo, EveryEventOwnsItsInformationUntilAHandlerTakesIt)
{
    auto* pUnhandled = new wxFrame(nullptr, wxID_ANY, "unhandled");
    WindowEventTarget(pUnhandled).post(imageInfoEvent, 0, wxString(), new RequestInfoData());
    delete pUnhandled;

    auto* pFrame = new wxFrame(nullptr, kCaptureWindowFrameId, "handled");
    std::unique_ptr<RequestInfoData> pTaken;
    std::unique_ptr<wxEvent> pCopy;
    pFrame->Bind(imageInfoEvent, [&](wxCommandEvent& event) {
        pCopy.reset(event.Clone());
        pTaken.reset(static_cast<RequestInfoData*>(event.GetClientData()));
        event.SetClientData(nullptr);
    });
    auto* pInfo = new RequestInfoData();
    pInfo->frameNr = 42;
    WindowEventTarget(pFrame).post(imageInfoEvent, 0, wxString(), pInfo);
    pFrame->GetEventHandler()->ProcessPendingEvents();
    ASSERT_EQ(pTaken.get(), pInfo);
    ASSERT_TRUE(pCopy);
    const auto* pCopied = static_cast<const RequestInfoData*>(static_cast<wxCommandEvent&>(*pCopy).GetClientData());
    ASSERT_NE(pCopied, nullptr);
    EXPECT_NE(pCopied, pInfo);
    EXPECT_EQ(pCopied->frameNr, 42);
    delete pFrame;
}

TEST(SetRequestDataFromWxImage, GivesBlueGreenRedBytesWithoutPadding)
{
    wxImage image(2, 1);
    image.SetRGB(0, 0, 1, 2, 3);
    image.SetRGB(1, 0, 4, 5, 6);
    RequestData data;
    data.requestNr = 4;
    EXPECT_TRUE(SetRequestDataFromWxImage(data, image));
    const ImageBuffer* pBuffer = data.image.getBuffer();
    ASSERT_NE(pBuffer, nullptr);
    EXPECT_EQ(pBuffer->pixelFormat, ibpfRGB888Packed);
    EXPECT_EQ(pBuffer->iWidth, 2);
    EXPECT_EQ(pBuffer->iHeight, 1);
    const auto* pBytes = static_cast<const unsigned char*>(pBuffer->vpData);
    EXPECT_EQ(std::vector<unsigned char>(pBytes, pBytes + 6), (std::vector<unsigned char>{3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(data.pixelFormatName, "RGB888Packed");
    EXPECT_EQ(data.bayerMosaicParity, -1);
    EXPECT_EQ(data.requestNr, 4);
}

TEST(SetRequestDataFromWxImage, RefusesAnImageWithoutPixelsBeforeAllocating)
{
    // A failed load leaves the image without data; a zero-sized one has no pixels either.
    wxImage failedLoad;
    const std::vector<wxImage> images = {failedLoad, wxImage(0, 0)};
    for (const wxImage& image : images) {
        RequestData data;
        data.requestNr = 4;
        wxString errorText;
        EXPECT_FALSE(SetRequestDataFromWxImage(data, image, &errorText));
        EXPECT_TRUE(errorText.StartsWith("SetRequestDataFromWxImage: ")) << errorText;
        EXPECT_EQ(data.image.getBuffer()->pixelFormat, ibpfMono8);
        EXPECT_EQ(data.pixelFormatName, "unknown");
        EXPECT_EQ(data.requestNr, 4);
    }
}

// A frame window as the capture thread's target, counting the events its event loop handles, and the simulated
// camera with a JPEG picture as its second buffer part.
class CaptureThreadWindowTest : public TesselinkGuiTest
{
protected:
    void SetUp() override
    {
        TesselinkGuiTest::SetUp();
        m_manager.emplace();
        m_pCamera = m_manager->getDevice(va::dmdsmSerial, "VD000001");
        ASSERT_NE(m_pCamera, nullptr);
        m_pCamera->open();
        const zv::CComponentAccessor base(
            static_cast<HOBJ>(va::DeviceComponentLocator(m_pCamera, va::dmltSetting, "Base").searchBase()));
        tc::writeInt32(base.findComponent("FrameDelay_us"), 0);
        tc::writeInt32(base.findComponent("BufferPartCount"), 2);
        m_pFrame = new wxFrame(nullptr, kCaptureWindowFrameId, "Capture target");
        m_pFrame->Bind(imageReadyEvent, [this](wxCommandEvent& event) {
            ++m_readyEvents;
            m_lastReadyDevice = event.GetClientData();
        });
        m_pFrame->Bind(imageInfoEvent, [this](wxCommandEvent& event) {
            EXPECT_EQ(event.GetId(), kCaptureWindowFrameId);
            ++m_infoEvents;
        });
        m_pFunctions = std::make_unique<va::FunctionInterface>(m_pCamera);
        m_pThread = new CaptureThread(m_pFunctions.get(), m_pCamera, m_pFrame, 1);
        ASSERT_EQ(m_pThread->Create(0), wxTHREAD_NO_ERROR);
        ASSERT_EQ(m_pThread->Run(), wxTHREAD_NO_ERROR);
        m_pThread->SetActive();
    }
    void TearDown() override
    {
        if (m_pThread != nullptr) {
            m_pThread->SetLiveMode(false, true);
            m_pThread->Delete();
            delete m_pThread;
        }
        // The events still queued go with the window; their request information first.
        pumpPending();
        m_pFunctions.reset();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
    }

    // One request, announced through the window's event loop.
    void captureOne()
    {
        const int before = m_readyEvents;
        ASSERT_EQ(m_pThread->RequestSingle(false), 0);
        ASSERT_TRUE(pumpUntil([&] { return m_readyEvents > before; }));
    }

    std::optional<va::DeviceManager> m_manager;
    va::Device* m_pCamera = nullptr;
    std::unique_ptr<va::FunctionInterface> m_pFunctions;
    wxFrame* m_pFrame = nullptr;
    CaptureThread* m_pThread = nullptr;
    int m_readyEvents = 0;
    int m_infoEvents = 0;
    void* m_lastReadyDevice = nullptr;
};

TEST_F(CaptureThreadWindowTest, JpegPartIsShownDecodedAsRGB)
{
    m_pThread->SetBufferPartIndex(1);
    captureOne();
    EXPECT_EQ(m_lastReadyDevice, m_pCamera);
    EXPECT_GE(m_infoEvents, 1);
    RequestData shown;
    m_pThread->GetImageData(shown, idrmDefault);
    EXPECT_FALSE(shown.isCompressed);
    EXPECT_EQ(shown.bufferPartIndex, 1);
    EXPECT_EQ(shown.requestInfo.result, va::rrOK);
    EXPECT_EQ(shown.pixelFormatName, "RGB888Packed");
    const ImageBuffer* pImage = shown.image.getBuffer();
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->pixelFormat, ibpfRGB888Packed);
    EXPECT_EQ(pImage->iWidth, 1024);
    EXPECT_EQ(pImage->iHeight, 1024);
    const void* const pPixels = pImage->vpData;
    EXPECT_NE(pPixels, nullptr);
    m_pThread->UnlockRequest(shown.requestNr, false);
}

// The JPEG part of the request waiting for display points at bytes that are no JPEG image.
TEST_F(CaptureThreadWindowTest, CorruptJpegPartIsAFrameCorruptResult)
{
    m_pThread->SetBufferPartIndex(1);
    captureOne();
    const std::vector<int> pending = CaptureThreadTestAccess(*m_pThread).pending();
    ASSERT_EQ(pending.size(), 1u);
    std::vector<unsigned char> garbage(100, 0x55);
    garbage[0] = 0xFF;
    garbage[1] = 0xD8;
    const HOBJ hPart =
        zv::CComponentAccessor(static_cast<HOBJ>(va::DeviceComponentLocator(m_pCamera, va::dmltRequest,
                                                                            "Entry " + std::to_string(pending.front()))
                                                     .searchBase()))
            .findComponent("BufferPart1");
    ASSERT_NE(hPart, INVALID_ID);
    const va::ComponentLocator part(static_cast<int>(hPart));
    tc::writePointer(static_cast<HOBJ>(part.findComponent("Address")), garbage.data());
    tc::writeInt64(static_cast<HOBJ>(part.findComponent("DataSize")), static_cast<int64_t>(garbage.size()));

    RequestData shown;
    m_pThread->GetImageData(shown, idrmDefault);
    EXPECT_TRUE(shown.isCompressed);
    EXPECT_EQ(shown.requestInfo.result, va::rrFrameCorrupt);
    m_pThread->UnlockRequest(shown.requestNr, false);
}

} // namespace
