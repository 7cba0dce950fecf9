/*
 * Runs the viewer's application class under a test's control, with MyApp::OnInit held back until
 * RunStartUp calls it. CreateMainFrame and CallEventHandler consult a std::function that a test
 * may have set and otherwise do just what MyApp does.
 */
#include "TesselinkTestApp.h"

#include "TesselinkFrame.h"

#include <wx/image.h>

bool TesselinkTestApp::OnInit()
{
    SetAppName(TesselinkFrame::s_appName);
    // The frame decodes its compiled-in PNGs (tool icons) through the handler the viewer registers at start.
    if (wxImage::FindHandler(wxBITMAP_TYPE_PNG) == nullptr)
        wxImage::AddHandler(new wxPNGHandler());
    return true;
}

void TesselinkTestApp::SetArguments(const std::vector<wxString>& arguments)
{
    std::vector<std::wstring> copies;
    for (const wxString& argument : arguments)
        copies.emplace_back(argument.wc_str());
    // Taken only once copies is complete: a growing vector moves its strings, which can leave
    // earlier pointers dangling.
    std::vector<wchar_t*> pointers;
    for (std::wstring& copy : copies)
        pointers.push_back(copy.data());
    // The closing null is not counted: two arguments give three pointers and an argc of 2.
    pointers.push_back(nullptr);
    argc = static_cast<int>(copies.size());
    argv.Init(argc, pointers.data());
}

bool TesselinkTestApp::RunStartUp(const std::vector<wxString>& arguments)
{
    const wxArrayString saved = argv.GetArguments();
    SetArguments(arguments);
    // A destructor puts the old arguments back, so this also happens when OnInit throws, for
    // instance out of a frame factory.
    struct Restore
    {
        TesselinkTestApp& app;
        const wxArrayString& saved;
        ~Restore() { app.SetArguments(std::vector<wxString>(saved.begin(), saved.end())); }
    } restore{*this, saved};
    return MyApp::OnInit();
}

TesselinkFrame* TesselinkTestApp::CreateMainFrame(const wxString& title, int argumentCount, wchar_t** arguments)
{
    if (m_frameFactory)
        return m_frameFactory(title, argumentCount, arguments);
    return MyApp::CreateMainFrame(title, argumentCount, arguments);
}

void TesselinkTestApp::CallEventHandler(wxEvtHandler* pHandler, wxEventFunctor& functor, wxEvent& event) const
{
    if (m_handlerObserver)
        m_handlerObserver(pHandler, functor, event);
    MyApp::CallEventHandler(pHandler, functor, event);
}

TesselinkTestApp& testApp()
{
    return *static_cast<TesselinkTestApp*>(wxTheApp);
}
