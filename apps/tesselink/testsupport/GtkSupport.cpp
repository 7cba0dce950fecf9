/*
 * Drives GTK from window tests by looking its functions up by name in the running process and
 * calling them through untyped pointers. An action that gets through ends by pumping the pending
 * events, so the handlers it set off have run when it returns. A failed check is recorded as a
 * gtest failure and leaves the helper alone, so the calling test goes on after it.
 */
#include "GtkSupport.h"

#include "EventPump.h"

#include <gtest/gtest.h>

#include <wx/menuitem.h>
#include <wx/toolbar.h>
#include <wx/window.h>

#include <X11/Xlib.h>

#include <dlfcn.h>

#include <cstdlib>

namespace {

// The caller names the signature, and nothing compares it with the real one. A missing symbol is
// recorded as a failure and comes back as null, so callers assert on the pointer before they call
// it.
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

void clickCheckTool(wxToolBar* pToolBar, int id)
{
    ASSERT_NE(pToolBar, nullptr);
    const int position = pToolBar->GetToolPos(id);
    ASSERT_NE(position, wxNOT_FOUND) << "no tool " << id;
    static const auto nthItem = gtkFunction<void* (*)(void*, int)>("gtk_toolbar_get_nth_item");
    static const auto isActive = gtkFunction<int (*)(void*)>("gtk_toggle_tool_button_get_active");
    static const auto setActive = gtkFunction<void (*)(void*, int)>("gtk_toggle_tool_button_set_active");
    ASSERT_NE(nthItem, nullptr);
    ASSERT_NE(isActive, nullptr);
    ASSERT_NE(setActive, nullptr);
    static const auto binType = gtkFunction<unsigned long (*)()>("gtk_bin_get_type");
    static const auto isA = gtkFunction<int (*)(void*, unsigned long)>("g_type_check_instance_is_a");
    static const auto childOf = gtkFunction<void* (*)(void*)>("gtk_bin_get_child");
    ASSERT_NE(binType, nullptr);
    ASSERT_NE(isA, nullptr);
    ASSERT_NE(childOf, nullptr);
    // The window of a wxToolBar may be a box around the GTK tool bar.
    void* pGtkToolBar = pToolBar->GetHandle();
    if (isA(pGtkToolBar, binType()) != 0)
        pGtkToolBar = childOf(pGtkToolBar);
    // Every tool, separator and control of a wxToolBar is one item of its GTK tool bar, in the same order.
    void* const pItem = nthItem(pGtkToolBar, position);
    ASSERT_NE(pItem, nullptr) << "no GTK item at " << position;
    // Setting the opposite state is what makes GTK emit its toggled signal; setting the state the
    // button already has would emit nothing.
    setActive(pItem, isActive(pItem) == 0 ? 1 : 0);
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
    // The X server refuses the focus for a window that is not viewable, so the window must be
    // shown first. Closing the connection also sends the request, which Xlib may still hold in its
    // buffer.
    XSetInputFocus(pDisplay, xWindowOf(gdkWindowOf(pTopLevel->GetHandle())), RevertToParent, CurrentTime);
    XCloseDisplay(pDisplay);
    pumpPending();
}

ScopedGtkTheme::ScopedGtkTheme(const std::string& theme)
{
    // Read before apply() overwrites the variable. When it was not set, m_previous stays empty,
    // and the destructor then removes the variable again.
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
    // The variable must be in place before the property changes, as that change is what makes GTK
    // read it.
    if (theme)
        setenv("GTK_THEME", theme->c_str(), 1);
    else
        unsetenv("GTK_THEME");
    // Any change of the theme name makes GTK look at GTK_THEME again; the name itself is overridden by it.
    setProperties(defaultSettings(), "gtk-theme-name", theme ? theme->c_str() : "Adwaita", nullptr);
    pumpPending();
}
