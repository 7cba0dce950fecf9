/*
 * Turns name=value arguments into a CommandLineOptions. Each token is cut at its first '=', its
 * lower-case name is looked up in one table, and the option found decides which field the value
 * goes to. Numbers and switches both pass through commandLineIntegerOf, so malformed text never
 * throws but reads as a number. Problems are collected as text in messages while parsing goes on.
 */
#include "commandLineParse.h"

#include <wx/arrstr.h>

#include <climits>
#include <cstdlib>

namespace {

constexpr int kCommandLineMaxDisplayCount = 6;

// A new option needs an entry here, a row in the name table and a case in parseCommandLineTokens;
// unknown has no row, as it is the result of a failed lookup.
enum class CommandLineOption
{
    width,
    height,
    xPos,
    yPos,
    propGridWidth,
    debugInfo,
    invisibleComponents,
    fullTree,
    fullScreen,
    autoSwitchingPeriod,
    device,
    interfaceConfiguration,
    live,
    quickSetup,
    displayCountX,
    displayCountY,
    fullDeviceFileAccess,
    unknown
};

struct CommandLineOptionName
{
    // Always set, while shortName is null for an option with a single name.
    const char* longName;
    const char* shortName;
    CommandLineOption option;
};

// Names in lower case.
constexpr CommandLineOptionName kCommandLineOptionNames[] = {
    {"width", "w", CommandLineOption::width},
    {"height", "h", CommandLineOption::height},
    {"xpos", "x", CommandLineOption::xPos},
    {"ypos", "y", CommandLineOption::yPos},
    {"propgridwidth", "pgw", CommandLineOption::propGridWidth},
    {"debuginfo", "di", CommandLineOption::debugInfo},
    {"dic", nullptr, CommandLineOption::invisibleComponents},
    {"fulltree", "ft", CommandLineOption::fullTree},
    {"fullscreen", "fs", CommandLineOption::fullScreen},
    {"autoswitchingperiod", "asp", CommandLineOption::autoSwitchingPeriod},
    {"device", "d", CommandLineOption::device},
    {"interfaceconfiguration", nullptr, CommandLineOption::interfaceConfiguration},
    {"live", nullptr, CommandLineOption::live},
    {"qsw", nullptr, CommandLineOption::quickSetup},
    {"displaycountx", "dcx", CommandLineOption::displayCountX},
    {"displaycounty", "dcy", CommandLineOption::displayCountY},
    {"allowfulldevicefileaccess", nullptr, CommandLineOption::fullDeviceFileAccess},
};

// Compares exactly, so the caller must pass the name in lower case. The null test keeps a missing
// short name out of the string comparison.
CommandLineOption commandLineOptionNamed(const wxString& lowerName)
{
    for (const CommandLineOptionName& name : kCommandLineOptionNames)
        if (lowerName == name.longName || (name.shortName != nullptr && lowerName == name.shortName))
            return name.option;
    return CommandLineOption::unknown;
}

// 1 to 6; anything else is reported and replaced.
int commandLineDisplayCount(const wxString& token, const wxString& value, char direction, wxString& messages)
{
    // "dcx=4" gives 4 and "dcx=9" gives 6 with a message. Text without leading digits reads as 0
    // and so gives 1, also with a message.
    const int count = commandLineIntegerOf(value);
    if (count > kCommandLineMaxDisplayCount || count < 0) {
        messages += wxString::Format("Too many displays in %c-direction: '%s'. %d is the current maximum.\n", direction,
                                     token, kCommandLineMaxDisplayCount);
        return kCommandLineMaxDisplayCount;
    }
    if (count == 0) {
        messages +=
            wxString::Format("Too few displays in %c-direction: '%s'. 1 is the current minimum.\n", direction, token);
        return 1;
    }
    return count;
}

} // namespace

int commandLineIntegerOf(const wxString& value)
{
    // The buffer must stay in scope as long as pText is used, since it may own the characters. Its
    // data can be null when the text cannot be converted; the empty string then makes the result
    // 0.
    const wxScopedCharBuffer narrow = value.mb_str(wxConvLibc);
    const char* const pText = narrow.data() != nullptr ? narrow.data() : "";
    const long number = std::strtol(pText, nullptr, 10);
    // strtol already limits its result to the range of long. Where long is wider than int, these
    // tests limit it further: "3000000000" gives 2147483647 instead of a truncated number.
    if (number > INT_MAX)
        return INT_MAX;
    if (number < INT_MIN)
        return INT_MIN;
    return static_cast<int>(number);
}

CommandLineOptions parseCommandLineTokens(const std::vector<wxString>& tokens, int storedDisplayCountX,
                                          int storedDisplayCountY)
{
    CommandLineOptions options;
    // Set before the loop, so that only a display count argument replaces them; the stored counts
    // are not checked against the limits here.
    options.displayCountX = storedDisplayCountX;
    options.displayCountY = storedDisplayCountY;
    // Tokens are applied in order, so the last of several arguments for the same field wins,
    // except that device values accumulate.
    for (const wxString& token : tokens) {
        // Only the first '=' separates: "Device=A=B" gives the key "device" and the value "A=B".
        // Without '=' the whole token is the key.
        const wxString key = token.BeforeFirst('=').Lower();
        const wxString value = token.Find('=') == wxNOT_FOUND ? wxString() : token.AfterFirst('=');
        // Catches an empty token and one such as "=5". The continue also keeps it out of
        // processedTokens.
        if (key.empty()) {
            options.messages += wxString::Format("Invalid command-line parameter: '%s'. Ignored.\n", token);
            continue;
        }
        // Tested before the name is looked up, so a bare "live" or "live=" is taken as the image
        // token, whole and in its own letter case.
        if (value.empty()) {
            options.imageToken = token;
        } else {
            // Switches are numeric: "fs=1" and "fs=2" turn on, while "fs=0" and "fs=true" turn
            // off, because text without leading digits reads as 0.
            const bool isOn = commandLineIntegerOf(value) != 0;
            switch (commandLineOptionNamed(key)) {
            case CommandLineOption::width:
                options.width = commandLineIntegerOf(value);
                break;
            case CommandLineOption::height:
                options.height = commandLineIntegerOf(value);
                break;
            case CommandLineOption::xPos:
                options.xPos = commandLineIntegerOf(value);
                break;
            case CommandLineOption::yPos:
                options.yPos = commandLineIntegerOf(value);
                break;
            case CommandLineOption::propGridWidth:
                options.propGridWidth = commandLineIntegerOf(value);
                break;
            case CommandLineOption::debugInfo:
                options.debugInfo = isOn;
                break;
            case CommandLineOption::invisibleComponents:
                options.invisibleComponents = isOn;
                break;
            case CommandLineOption::fullTree:
                options.fullTree = isOn;
                break;
            case CommandLineOption::fullScreen:
                options.fullScreen = isOn;
                break;
            case CommandLineOption::autoSwitchingPeriod:
                options.autoSwitchingPeriodMs = commandLineIntegerOf(value);
                break;
            case CommandLineOption::device:
                options.deviceTokens.push_back(value);
                break;
            case CommandLineOption::interfaceConfiguration:
                options.interfaceConfiguration = isOn;
                break;
            case CommandLineOption::live:
                options.live = isOn;
                break;
            case CommandLineOption::quickSetup:
                // Both answers differ from 0, the mode in which computeControlState leaves the
                // quick setup check box enabled.
                options.quickSetupMode = isOn ? 1 : 2;
                break;
            case CommandLineOption::displayCountX:
                options.displayCountX = commandLineDisplayCount(token, value, 'X', options.messages);
                break;
            case CommandLineOption::displayCountY:
                options.displayCountY = commandLineDisplayCount(token, value, 'Y', options.messages);
                break;
            case CommandLineOption::fullDeviceFileAccess:
                options.fullDeviceFileAccess = isOn;
                break;
            case CommandLineOption::unknown:
                options.messages += wxString::Format("Invalid command-line parameter: '%s'. Ignored.\n", token);
                break;
            }
        }
        // Reached by unknown names and image tokens too, since the breaks above leave only the
        // switch. Each token is followed by a blank, the last one included.
        options.processedTokens += token + ' ';
    }
    return options;
}

std::vector<wxString> splitDeviceToken(const wxString& value)
{
    // A part between two adjacent separators is kept as an empty string, so the position of a part
    // keeps its meaning.
    const wxArrayString parts = wxSplit(value, ';', '\\');
    return std::vector<wxString>(parts.begin(), parts.end());
}

// Built from the parser's own table, so a new row appears here by itself. Each long name is
// directly followed by its short one, if any.
std::vector<wxString> acceptedCommandLineOptionNames()
{
    std::vector<wxString> names;
    for (const CommandLineOptionName& name : kCommandLineOptionNames) {
        names.emplace_back(name.longName);
        if (name.shortName != nullptr)
            names.emplace_back(name.shortName);
    }
    return names;
}
