#pragma once

#include "MyApp.h"

#include <functional>
#include <vector>

// The application of the GUI test program: the viewer's own, without its start-up. A test runs the start-up as the
// viewer does with RunStartUp, optionally with its own way to build the main frame.
class TesselinkTestApp : public MyApp
{
public:
    // The application name (and with it the configuration store) of the viewer and the PNG image handler; no window.
    bool OnInit() override;

    // Builds the main frame in place of the viewer's way while set (the factory may throw).
    using FrameFactory = std::function<TesselinkFrame*(const wxString& title, int argumentCount, wchar_t** arguments)>;
    void SetFrameFactory(FrameFactory factory) { m_frameFactory = std::move(factory); }
    // MyApp::OnInit, with the program's arguments replaced by arguments (the program first).
    bool RunStartUp(const std::vector<wxString>& arguments);
    // The viewer's own way, for factories that wrap it.
    TesselinkFrame* BuildViewerFrame(const wxString& title, int argumentCount, wchar_t** arguments)
    {
        return MyApp::CreateMainFrame(title, argumentCount, arguments);
    }

    // While set, told of every event handler wxWidgets is about to run: the object it runs on, its functor (for an
    // entry of a static event table GetEvtMethod() is the method) and the event. GUI thread.
    using HandlerObserver = std::function<void(wxEvtHandler* pHandler, const wxEventFunctor& functor, wxEvent& event)>;
    void SetHandlerObserver(HandlerObserver observer) { m_handlerObserver = std::move(observer); }
    void CallEventHandler(wxEvtHandler* pHandler, wxEventFunctor& functor, wxEvent& event) const override;

protected:
    TesselinkFrame* CreateMainFrame(const wxString& title, int argumentCount, wchar_t** arguments) override;

private:
    void SetArguments(const std::vector<wxString>& arguments);

    FrameFactory m_frameFactory;
    HandlerObserver m_handlerObserver;
};

TesselinkTestApp& testApp();
