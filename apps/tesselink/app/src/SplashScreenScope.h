#pragma once

#include <cstdint>

class Clock;
class wxBitmap;
class wxSplashScreen;

// Shows the splash screen for its lifetime, at least 3000 ms: the destructor sleeps (on the GUI thread) for what is
// left of that time after the main frame was shown, then removes the splash. Also when an exception ends the start.
class SplashScreenScope
{
public:
    SplashScreenScope(const wxBitmap& picture, Clock& clock);
    virtual ~SplashScreenScope();
    SplashScreenScope(const SplashScreenScope&) = delete;
    SplashScreenScope& operator=(const SplashScreenScope&) = delete;

    wxSplashScreen* GetSplashScreen() const { return m_pSplash; }

private:
    // Owned.
    wxSplashScreen* m_pSplash;
    Clock& m_clock;
    int64_t m_startUs;
};
