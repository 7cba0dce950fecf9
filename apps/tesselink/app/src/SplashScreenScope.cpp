/*
 * Shows a splash window and measures its time on screen with the given clock, which must outlive
 * this object.
 */
#include "SplashScreenScope.h"

#include "Clock.h"
#include "startUpRules.h"

#include <wx/splash.h>

SplashScreenScope::SplashScreenScope(const wxBitmap& picture, Clock& clock)
    : m_pSplash(nullptr), m_clock(clock), m_startUs(clock.nowUs())
{
    m_pSplash = new wxSplashScreen(picture, wxSPLASH_CENTRE_ON_SCREEN | wxSPLASH_NO_TIMEOUT, 0, nullptr, wxID_ANY,
                                   wxDefaultPosition, wxDefaultSize, wxSIMPLE_BORDER);
    // Paints at once, as no event loop may be running yet to do it.
    m_pSplash->Update();
}

SplashScreenScope::~SplashScreenScope()
{
    constexpr int64_t kUsPerMs = 1000;
    const long sleepMs = splashSleepMs(static_cast<long>((m_clock.nowUs() - m_startUs) / kUsPerMs));
    // Sleeping comes before the delete, so the splash stays visible meanwhile.
    if (sleepMs > 0)
        m_clock.sleepMs(static_cast<unsigned long>(sleepMs));
    delete m_pSplash;
}
