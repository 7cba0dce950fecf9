#pragma once

#include <wx/string.h>

#include <utility>
#include <vector>

// The fixed texts of the viewer's about box: the usage guide, the keyboard shortcuts and the command-line options.
// Nothing here depends on a device, the platform or the configuration.

// The maker and the product as the viewer's texts name them.
inline constexpr const char* kAboutMakerName = "Kestrow";
inline constexpr const char* kAboutProductName = "Vexlor Diridor";
// The maker's support contact page and web site.
inline constexpr const char* kAboutSupportAddress = "https://www.kestrow.example/support";
inline constexpr const char* kAboutMakerSite = "https://www.kestrow.example";
// The last year of the rights notice.
inline constexpr unsigned int kAboutRightsFinalYear = 2026;

// How a usage-guide entry looks. heading to plain are fonts only (10 pt; bold and underlined, underlined, bold,
// neither); body is the button text colour only.
enum class UsageHintStyle
{
    heading,
    subHeading,
    term,
    plain,
    body
};

struct UsageHint
{
    wxString text;
    UsageHintStyle style;
};

// The usage guide, entry after entry; entries without a final line feed continue on the line of the next one.
// appName: the program's name, filled into the entries that name it.
std::vector<UsageHint> usageGuideEntries(const wxString& appName);

using AboutTableRow = std::pair<wxString, wxString>;
// Shortcut, then the command it triggers; the modifier keys as the viewer's menus carry them ("ALT+CTRL+A").
std::vector<AboutTableRow> keyboardShortcutRows();
// Option names, then the description; sorted by long name ignoring case.
std::vector<AboutTableRow> commandLineOptionRows(const wxString& appName);

// "<base>/GUI_section_<appName>.html"; base without a final '/'.
wxString documentationAddress(const wxString& base, const wxString& appName);
// "Copyright (C) <first>-<final> <maker>"; the final year when first is not earlier.
wxString rightsNotice(unsigned int yearOfInitialRelease);
