/*
 * Turns raw fuzz bytes into argument tokens, has them parsed and aborts the process when the
 * result contradicts the tokens. The entry function decodes and splits the input; the checker then
 * compares each reported value with a range or with the tokens themselves. This code keeps no
 * state between inputs.
 */
#include "commandLineParseFuzzEntry.h"

#include "commandLineParse.h"

#include <wx/arrstr.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// More arguments than a command line holds.
constexpr size_t kMaxCommandLineInputBytes = 64 * 1024;

// Calls abort rather than assert, so a broken rule still stops the process in a build with NDEBUG,
// and the fuzzer sees a crash.
void requireCommandLine(bool condition)
{
    if (!condition)
        std::abort();
}

// The token a message line names when the line has one of the parser's formats; false otherwise.
bool tokenOfMessage(const wxString& line, wxString& token)
{
    struct Format
    {
        const char* prefix;
        const char* suffix;
    };
    static const Format kFormats[] = {
        {"Invalid command-line parameter: '", "'. Ignored."},
        {"Too many displays in X-direction: '", "'. 6 is the current maximum."},
        {"Too many displays in Y-direction: '", "'. 6 is the current maximum."},
        {"Too few displays in X-direction: '", "'. 1 is the current minimum."},
        {"Too few displays in Y-direction: '", "'. 1 is the current minimum."},
    };
    for (const Format& format : kFormats) {
        const wxString prefix(format.prefix);
        const wxString suffix(format.suffix);
        // The length test keeps prefix and suffix from sharing the quote both contain. "Invalid
        // command-line parameter: '. Ignored." has 43 characters, starts with the 33 of the prefix
        // and ends with the 11 of the suffix; without the test the subtraction below would wrap.
        if (line.length() >= prefix.length() + suffix.length() && line.StartsWith(prefix) && line.EndsWith(suffix)) {
            token = line.Mid(prefix.length(), line.length() - prefix.length() - suffix.length());
            return true;
        }
    }
    return false;
}

void checkCommandLine(const std::vector<wxString>& tokens)
{
    const CommandLineOptions options = parseCommandLineTokens(tokens, 1, 1);
    requireCommandLine(options.displayCountX >= 1 && options.displayCountX <= 6);
    requireCommandLine(options.displayCountY >= 1 && options.displayCountY <= 6);
    requireCommandLine(options.quickSetupMode >= 0 && options.quickSetupMode <= 2);

    wxString processed;
    // Rebuilds the expected text from the tokens. BeforeFirst returns the whole token when it has
    // no '=', so "a" and "a=1" are kept, while "" and "=1" have no name and are left out.
    for (const wxString& token : tokens)
        if (!token.BeforeFirst('=').empty())
            processed += token + ' ';
    requireCommandLine(options.processedTokens == processed);

    requireCommandLine(options.messages.empty() || options.messages.EndsWith("\n"));
    wxStringTokenizer lines(options.messages, "\n", wxTOKEN_RET_EMPTY);
    while (lines.HasMoreTokens()) {
        const wxString line = lines.GetNextToken();
        // An empty last token is only the end of the text; an empty line before the end fails the
        // format check below.
        if (line.empty() && !lines.HasMoreTokens())
            break;
        wxString token;
        requireCommandLine(tokenOfMessage(line, token));
        requireCommandLine(std::find(tokens.begin(), tokens.end(), token) != tokens.end());
    }

    // Device tokens keep their value; one that does not start with a separator names a serial.
    for (const wxString& value : options.deviceTokens) {
        requireCommandLine(!value.empty());
        const std::vector<wxString> parts = splitDeviceToken(value);
        if (!value.StartsWith(";") && !value.StartsWith("\\"))
            requireCommandLine(!parts.empty() && parts.front().StartsWith(value.Left(1)));
    }
    requireCommandLine(options.imageToken.empty() ||
                       std::find(tokens.begin(), tokens.end(), options.imageToken) != tokens.end());
}

} // namespace

int commandLineParseFuzzEntry(const uint8_t* data, size_t size)
{
    if (size > kMaxCommandLineInputBytes)
        return 0;
    const char* const pText = reinterpret_cast<const char*>(data);
    wxString text = wxString::FromUTF8(pText, size);
    // FromUTF8 gives an empty string for malformed input. ISO 8859-1 maps every byte to one
    // character, so such input is still tested.
    if (text.empty() && size != 0)
        text = wxString(pText, wxConvISO8859_1, size);
    std::vector<wxString> tokens;
    // Empty arguments count as tokens too: "a\n\nb" gives "a", "" and "b". No token contains a
    // line feed, so one quoted in a message stays on one line.
    wxStringTokenizer arguments(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (arguments.HasMoreTokens())
        tokens.push_back(arguments.GetNextToken());
    checkCommandLine(tokens);
    return 0;
}
