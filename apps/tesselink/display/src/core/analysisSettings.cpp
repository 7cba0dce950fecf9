/*
 * Reads the entries of one plot's group from a configuration store and copies them between stores.
 * The three readers share one parser, so a missing entry and a malformed one both end in the
 * caller's default, or in 0 for the display method. Copying passes on the raw text without parsing
 * it, so limits take effect only when a value is read.
 */
#include "analysisSettings.h"

#include <algorithm>
#include <optional>

namespace {

// The entry's whole number; none when it is missing or holds anything else.
std::optional<long long> readWholeNumber(const wxConfigBase& config, const wxString& key)
{
    wxString text;
    if (!config.Read(key, &text))
        return std::nullopt;
    long long value = 0;
    // The conversion succeeds only when the whole trimmed text is a number that fits: " 12 " gives
    // 12, while "12px" gives none.
    if (!text.Trim(true).Trim(false).ToLongLong(&value))
        return std::nullopt;
    return value;
}

namespace names = analysisSettingNames;

// Every entry of a plot's group.
constexpr const char* kAllNames[] = {names::kAOIFullMode,
                                     names::kProcessBayerParity,
                                     names::kAOIh,
                                     names::kAOIw,
                                     names::kAOIx,
                                     names::kAOIy,
                                     names::kPlotSelection,
                                     names::kHistoryDepth,
                                     names::kDrawStartPercent,
                                     names::kDrawWindowPercent,
                                     names::kDrawStepWidth,
                                     names::kGridStepsX,
                                     names::kGridStepsY,
                                     names::kUpdateSpeed,
                                     names::kDisplayMethod};

} // namespace

wxString analysisSettingKey(const wxString& configName, const char* pName)
{
    return wxString::Format("/Controls/%s/%s", configName, pName);
}

void copyAnalysisSettings(const wxConfigBase& source, wxConfigBase& target, const wxString& configName)
{
    for (const char* pName : kAllNames) {
        const wxString key = analysisSettingKey(configName, pName);
        wxString text;
        if (source.Read(key, &text))
            target.Write(key, text);
    }
}

int readLimitedInteger(const wxConfigBase& config, const wxString& key, int defaultValue, int min, int max)
{
    const long long value = readWholeNumber(config, key).value_or(defaultValue);
    // Limited before the cast, so an entry of 5000000000 becomes max instead of wrapping. A max
    // below min is raised to min, because std::clamp needs ordered bounds.
    return static_cast<int>(std::clamp<long long>(value, min, std::max(min, max)));
}

bool readFlag(const wxConfigBase& config, const wxString& key, bool defaultValue)
{
    const std::optional<long long> value = readWholeNumber(config, key);
    // Tests whether a number was read, not its value, so a stored 0 gives false even where the
    // default is true.
    return value ? *value != 0 : defaultValue;
}

int readDisplayMethod(const wxConfigBase& config, const wxString& key)
{
    return readWholeNumber(config, key).value_or(0) == 1 ? 1 : 0;
}
