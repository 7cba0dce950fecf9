#pragma once

// What the image canvas's window tests share: images of their own pixels, the shown pixels, the fixture that shows a
// canvas in its frame, and the fixture with the simulated camera.

#include "CanvasTestFrame.h"
#include "EventPump.h"
#include "ImageCanvasTestAccess.h"
#include "TesselinkGuiTest.h"
#include "testImages.h"

#include <gtest/gtest.h>

#include <wx/eventfilter.h>
#include <wx/image.h>

#include <functional>
#include <optional>
#include <string>

namespace canvastest {

namespace va = Vexlor::acquire;

// An image of its own pixels (DMR_AllocImageBuffer) whose byte at (x, y, i) is value(x, y, i).
inline va::ImageBufferDesc ownedImage(TImageBufferPixelFormat format, int width, int height,
                                      const std::function<unsigned char(int, int, int)>& value)
{
    va::ImageBufferDesc desc(format, width, height);
    ImageBuffer& buffer = *desc.getBuffer();
    auto* const pData = static_cast<unsigned char*>(buffer.vpData);
    const int pitch = buffer.pChannels[0].iLinePitch;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int i = 0; i < buffer.iBytesPerPixel; ++i)
                pData[y * pitch + x * buffer.iBytesPerPixel + i] = value(x, y, i);
    return desc;
}

inline va::ImageBufferDesc filledMono8(int width, int height, unsigned char value)
{
    return ownedImage(ibpfMono8, width, height, [value](int, int, int) { return value; });
}

// The shown pixel; black when nothing is shown.
inline wxColour shownPixel(const ImageCanvas& canvas, int x, int y)
{
    wxImage image;
    if (canvas.GetCurrentImage(image) != 0)
        return *wxBLACK;
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Whether the canvas asks for scrolling in that direction: a virtual size beyond the client area, which the scroll
// bar's range then covers.
inline bool isScrollable(const ImageCanvas& canvas, int orientation)
{
    const wxSize virtualSize = canvas.GetVirtualSize();
    const wxSize clientSize = canvas.GetClientSize();
    const bool isLarger = orientation == wxHORIZONTAL ? virtualSize.x > clientSize.x : virtualSize.y > clientSize.y;
    return isLarger && canvas.GetScrollRange(orientation) > canvas.GetScrollThumb(orientation);
}

class ImageCanvasTest : public TesselinkGuiTest
{
protected:
    CanvasTestFrame* showFrame(const wxSize& clientSize = wxSize(400, 300),
                               long style = wxHSCROLL | wxVSCROLL | wxBORDER_NONE, bool isActive = true)
    {
        auto* pFrame = new CanvasTestFrame(clientSize, style, isActive);
        showAndPaint(pFrame);
        return pFrame;
    }
    // Waits until the canvas has painted the image it converted last.
    static bool waitForPaint(const ImageCanvas& canvas)
    {
        const ImageCanvasTestAccess access(canvas);
        return pumpUntil([&access] { return !access.isDisplayInProgress(); });
    }
};

// Requests of the simulated camera, as the capture thread hands them over.
class ImageCanvasCameraTest : public ImageCanvasTest
{
protected:
    void SetUp() override
    {
        ImageCanvasTest::SetUp();
        m_manager.emplace();
        m_pDev = m_manager->getDevice(va::dmdsmSerial, "VD000001");
        ASSERT_NE(m_pDev, nullptr);
        m_pDev->open();
        m_functions.emplace(m_pDev);
        const va::DeviceComponentLocator locator(m_pDev, va::dmltSetting, "Base");
        va::Property(locator.findComponent("Camera/FrameDelay_us")).writeS("0");
        va::Property(locator.findComponent("Camera/BayerMosaicParity")).writeS("Undefined");
    }
    void TearDown() override
    {
        if (m_requestNr >= 0)
            m_functions->imageRequestUnlock(m_requestNr);
        m_functions.reset();
        m_manager.reset();
        ImageCanvasTest::TearDown();
    }
    void configure(const char* testMode, const char* pixelFormat)
    {
        const va::DeviceComponentLocator locator(m_pDev, va::dmltSetting, "Base");
        va::Property(locator.findComponent("Camera/TestMode")).writeS(testMode);
        va::Property(locator.findComponent("Camera/PixelFormat")).writeS(pixelFormat);
    }
    // The image of a new request; the previous request is given back.
    const va::ImageBufferDesc& capture()
    {
        if (m_requestNr >= 0)
            m_functions->imageRequestUnlock(m_requestNr);
        EXPECT_EQ(m_functions->imageRequestSingle(), 0);
        m_requestNr = m_functions->imageRequestWaitFor(30000);
        EXPECT_GE(m_requestNr, 0);
        const va::Request* pRequest = m_functions->getRequest(m_requestNr);
        EXPECT_EQ(pRequest->result.read(), va::rrOK);
        return pRequest->getImageBufferDesc();
    }

    // The text of a property below the current request's "Info" list.
    std::string requestInfo(const char* name) const
    {
        const va::Request* pRequest = m_functions->getRequest(m_requestNr);
        const int hProperty = pRequest->getComponentLocator().findComponent(std::string("Info/") + name);
        EXPECT_NE(hProperty, -1) << name;
        return hProperty == -1 ? std::string() : va::Property(hProperty).readS();
    }

    std::optional<va::DeviceManager> m_manager;
    va::Device* m_pDev = nullptr;
    std::optional<va::FunctionInterface> m_functions;
    int m_requestNr = -1;
};

// Counts the mouse and key events of a type that reach the window, before its handlers run: a test waits for the
// user's input to have been handled.
class InputCounter : public wxEventFilter
{
public:
    InputCounter(const wxWindow* pWindow, wxEventType type) : m_pWindow(pWindow), m_type(type)
    {
        wxEvtHandler::AddFilter(this);
    }
    ~InputCounter() override { wxEvtHandler::RemoveFilter(this); }
    InputCounter(const InputCounter&) = delete;
    InputCounter& operator=(const InputCounter&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == m_type && event.GetEventObject() == m_pWindow) {
            ++m_count;
            if (auto* pMouse = dynamic_cast<wxMouseEvent*>(&event))
                m_lastPosition = pMouse->GetPosition();
        }
        return Event_Skip;
    }
    int count() const { return m_count; }
    wxPoint lastPosition() const { return m_lastPosition; }

private:
    const wxWindow* m_pWindow;
    wxEventType m_type;
    int m_count = 0;
    wxPoint m_lastPosition;
};

} // namespace canvastest
