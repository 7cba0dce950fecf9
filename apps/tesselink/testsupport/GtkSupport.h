#pragma once

#include <optional>
#include <string>

class wxMenuItem;
class wxToolBar;
class wxWindow;

// What window tests do to GTK itself, through the GTK the program already runs on (looked up at run time: the test
// builds without GTK's headers).

// Chooses the menu item as a click on it does: GTK toggles a check or radio item, then wxWidgets sends the command.
void chooseMenuItem(wxMenuItem* pItem);

// Presses or releases the check tool of the tool bar as a click on it does: GTK toggles its button, then wxWidgets
// toggles the tool and sends the command.
void clickCheckTool(wxToolBar* pToolBar, int id);

// Gives the X keyboard focus to the top-level window, as a window manager does when it is clicked; the test's X server
// has no window manager.
void giveKeyboardFocus(wxWindow* pTopLevel);

// While alive, GTK draws with the theme (a GTK_THEME value such as "Adwaita:dark"), and wxWidgets' system colours and
// appearance follow; afterwards the theme from before. GTK reads GTK_THEME whenever its theme setting changes.
class ScopedGtkTheme
{
public:
    explicit ScopedGtkTheme(const std::string& theme);
    ~ScopedGtkTheme();
    ScopedGtkTheme(const ScopedGtkTheme&) = delete;
    ScopedGtkTheme& operator=(const ScopedGtkTheme&) = delete;

    // Makes GTK take the theme now; a later ScopedGtkTheme or the destructor replaces it.
    static void apply(const std::optional<std::string>& theme);

private:
    std::optional<std::string> m_previous;
};
