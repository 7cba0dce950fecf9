/*
 * Starts the application, filters Escape and reports exceptions that escape event handlers.
 * Start-up installs the prompt and image handlers before the splash and the frame are created, and
 * copies the arguments into members so that the pointers given to the frame stay valid. The frame
 * pointer is shared by the event filter and the exception handler, and is cleared when the frame
 * is destroyed.
 */
#include "MyApp.h"

#include "ImageCanvas.h"
#include "Seams.h"
#include "SplashScreenScope.h"
#include "TesselinkFrame.h"
#include "embeddedImages.h"
#include "exceptionReport.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/menuitem.h>
#include <wx/settings.h>

#include <cstdio>

MyApp::~MyApp()
{
    // Setting null returns the installed prompt, which is how it is read here. This object's own
    // prompt is about to be destroyed and stays uninstalled; another one is put back.
    UserPrompt* const pInstalled = Seams::setPrompt(nullptr);
    if (pInstalled != &m_prompt)
        Seams::setPrompt(pInstalled);
}

bool MyApp::OnInit()
{
    // The configuration store is named after the application, whatever the program file is called.
    SetAppName(TesselinkFrame::s_appName);
    // The application's questions are wxWidgets' dialogs, unless a prompt is installed already (tests).
    UserPrompt* const pInstalled = Seams::setPrompt(&m_prompt);
    if (pInstalled != nullptr)
        Seams::setPrompt(pInstalled);

    // wxImage takes ownership of the added handlers and deletes them at its clean-up.
    auto* pGif = new wxGIFHandler();
    pGif->SetName("GIF file");
    pGif->SetExtension("gif");
    pGif->SetMimeType("image/gif");
    wxImage::AddHandler(pGif);
    wxImage::AddHandler(new wxJPEGHandler());
    auto* pPng = new wxPNGHandler();
    pPng->SetName("PNG file");
    pPng->SetExtension("png");
    pPng->SetMimeType("image/png");
    wxImage::AddHandler(pPng);
    wxImage::AddHandler(new wxTIFFHandler());

    const wxBitmap splashPicture = wxBitmap::NewFromPNGData(zv::kTesselinkSplashPng, zv::kTesselinkSplashPngSize);
    const wxBitmap icon(kTesselinkIconXpm);
    // Being a local object, the splash goes when OnInit returns, after the frame was shown, or
    // when building the frame throws.
    SplashScreenScope splash(wxSystemSettings::GetScreenType() >= wxSYS_SCREEN_DESKTOP ? splashPicture : icon,
                             Seams::clock());

    const wxString title = wxString::Format("Tesselink(%s)", TESSELINK_VERSION);
    m_arguments.clear();
    for (int i = 0; i < argc; ++i)
        m_arguments.emplace_back(argv[i].wc_str());
    m_argumentPointers.clear();
    // Pointers are taken only once all strings are stored: a growing vector moves its strings, and
    // short ones keep their characters inside the object, so earlier pointers would dangle.
    for (std::wstring& argument : m_arguments)
        m_argumentPointers.push_back(argument.data());
    // The terminator is not part of the count: three arguments give a count of 3 and four
    // pointers.
    m_argumentPointers.push_back(nullptr);

    m_pFrame = CreateMainFrame(title, static_cast<int>(m_arguments.size()), m_argumentPointers.data());
    // The filter and the exception handler must not reach a frame that is gone.
    m_pFrame->Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        // Destroy events of child windows propagate up to the frame, so only the frame's own may
        // clear the pointer.
        if (event.GetEventObject() == m_pFrame)
            m_pFrame = nullptr;
        event.Skip();
    });
    m_pFrame->Show(true);
    SetTopWindow(m_pFrame);
    m_pFrame->Refresh();
    return true;
}

TesselinkFrame* MyApp::CreateMainFrame(const wxString& title, int argumentCount, wchar_t** arguments)
{
    return new TesselinkFrame(title, wxDefaultPosition, wxDefaultSize, argumentCount, arguments);
}

int MyApp::FilterEvent(wxEvent& event)
{
    // The type is tested first because the cast is valid for key events only.
    if (event.GetEventType() != wxEVT_KEY_DOWN || static_cast<wxKeyEvent&>(event).GetKeyCode() != WXK_ESCAPE)
        return -1;
    if (m_pFrame == nullptr)
        return 1;
    if (m_pFrame->IsDisplayCanvasInFullScreenMode()) {
        for (ImageCanvas* pCanvas : m_pFrame->GetDisplayCanvases())
            if (!pCanvas->IsFullScreen())
                pCanvas->SetFullScreenMode(false);
    } else {
        wxMenuItem* const pFullScreen = m_pFrame->GetFullScreenMenuItem();
        if ((pFullScreen != nullptr && pFullScreen->IsChecked()) || m_pFrame->IsFullScreen()) {
            // Check changes the mark without sending a menu event, so the frame has to leave
            // full-screen mode by the explicit call below.
            if (pFullScreen != nullptr)
                pFullScreen->Check(false);
            m_pFrame->ShowFullScreen(false, wxFULLSCREEN_ALL);
        }
    }
    return 1;
}

bool MyApp::OnExceptionInMainLoop()
{
    const ExceptionReport report = reportCurrentException();
    if (m_pFrame != nullptr) {
        m_pFrame->WriteErrorMessage(report.errorLine);
        m_pFrame->WriteErrorMessage(report.originLine);
    } else {
        // Without a frame there is no log window, so the lines go to the standard error stream.
        std::fputs(report.errorLine.utf8_str(), stderr);
        std::fputs(report.originLine.utf8_str(), stderr);
    }
    return true;
}
