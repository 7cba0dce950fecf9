#include "GtkSupport.h"

#include "EventPump.h"

#include <gtest/gtest.h>

#include <wx/menuitem.h>
#include <wx/window.h>

#include <X11/Xlib.h>

#include <dlfcn.h>

#include <cstdlib>

namespace {

template <typename Function> Function gtkFunction(const char* pName)
{
    void* const pSymbol = dlsym(RTLD_DEFAULT, pName);
    EXPECT_NE(pSymbol, nullptr) << pName << " is not loaded";
    return reinterpret_cast<Function>(pSymbol);
}

} // namespace

void chooseMenuItem(wxMenuItem* pItem)
{
    ASSERT_NE(pItem, nullptr);
    static const auto activate = gtkFunction<void (*)(void*)>("gtk_menu_item_activate");
    ASSERT_NE(activate, nullptr);
    activate(pItem->GetMenuItem());
    pumpPending();
}

void giveKeyboardFocus(wxWindow* pTopLevel)
{
    static const auto gdkWindowOf = gtkFunction<void* (*)(void*)>("gtk_widget_get_window");
    static const auto xWindowOf = gtkFunction<unsigned long (*)(void*)>("gdk_x11_window_get_xid");
    ASSERT_NE(gdkWindowOf, nullptr);
    ASSERT_NE(xWindowOf, nullptr);
    Display* const pDisplay = XOpenDisplay(nullptr);
    ASSERT_NE(pDisplay, nullptr);
    XSetInputFocus(pDisplay, xWindowOf(gdkWindowOf(pTopLevel->GetHandle())), RevertToParent, CurrentTime);
    XCloseDisplay(pDisplay);
    pumpPending();
}

ScopedGtkTheme::ScopedGtkTheme(const std::string& theme)
{
    if (const char* pPrevious = std::getenv("GTK_THEME"))
        m_previous = pPrevious;
    apply(theme);
}

ScopedGtkTheme::~ScopedGtkTheme()
{
    apply(m_previous);
}

void ScopedGtkTheme::apply(const std::optional<std::string>& theme)
{
    static const auto defaultSettings = gtkFunction<void* (*)()>("gtk_settings_get_default");
    static const auto setProperties = gtkFunction<void (*)(void*, const char*, ...)>("g_object_set");
    ASSERT_NE(defaultSettings, nullptr);
    ASSERT_NE(setProperties, nullptr);
    if (theme)
        setenv("GTK_THEME", theme->c_str(), 1);
    else
        unsetenv("GTK_THEME");
    // Any change of the theme name makes GTK look at GTK_THEME again; the name itself is overridden by it.
    setProperties(defaultSettings(), "gtk-theme-name", theme ? theme->c_str() : "Adwaita", nullptr);
    pumpPending();
}
