#pragma once

#include "WxUserPrompt.h"

#include <wx/app.h>

#include <string>
#include <vector>

class TesselinkFrame;

// The viewer's application: shows the splash screen, builds and shows the main frame, swallows Escape and keeps the
// viewer running when an exception leaves an event handler.
class MyApp : public wxApp
{
public:
    ~MyApp() override;

    // Registers the image handlers, shows the splash, builds the main frame and shows it; true.
    bool OnInit() override;
    // 1 (processed) for every Escape key press, after ending a full-screen mode; -1 for every other event.
    int FilterEvent(wxEvent& event) override;
    // Writes the exception that left an event handler to the log as two error lines and goes on: true.
    bool OnExceptionInMainLoop() override;

    // Null until OnInit built it and again once it is destroyed.
    TesselinkFrame* GetMainFrame() const { return m_pFrame; }

protected:
    virtual TesselinkFrame* CreateMainFrame(const wxString& title, int argumentCount, wchar_t** arguments);

private:
    // Not owned: wxWidgets destroys the frame.
    TesselinkFrame* m_pFrame = nullptr;
    // The program's arguments as the frame takes them: copies, and a null-terminated array of pointers to them.
    std::vector<std::wstring> m_arguments;
    std::vector<wchar_t*> m_argumentPointers;
    WxUserPrompt m_prompt;
};
