/*
 * Builds the status bar tool tip's text and decides by elapsed time whether one may appear. The
 * long text is cut out of the usage guide, so it follows the guide's wording; the throttle works
 * independently of it.
 */
#include "statusBarTooltip.h"

#include "usageHelp.h"

#include <vector>

wxString statusBarTooltipText(bool hasSingleField)
{
    wxString text;
    if (hasSingleField) {
        text = "Once you have opened a device this tool-tip will contain additional information about the individual "
               "fields of the status bar.";
    } else {
        // The status bar section of the usage guide: from the term "- FPS" to the explanation of "- (x,y)".
        const std::vector<UsageHint> entries = usageGuideEntries(wxString());
        bool isInside = false;
        for (size_t i = 0; i < entries.size(); ++i) {
            // Latches at the first match, so entries before "- FPS" are skipped and later ones are
            // kept.
            isInside = isInside || entries[i].text == "- FPS";
            if (!isInside)
                continue;
            text += entries[i].text;
            if (entries[i].text == "- (x,y)") {
                if (i + 1 < entries.size())
                    text += entries[i + 1].text;
                break;
            }
        }
        text.Trim();
    }
    return text + "\n\nYou can switch this tooltip on and off by navigating into 'Settings -> Options' and configuring "
                  "'Display Status Bar Tooltip'!";
}

bool StatusBarTooltipThrottle::takeTurn(int64_t nowUs)
{
    // A refused call leaves the stored time alone: after a tool tip at 1000000, a call at 6499999
    // is refused and one at 6500000 passes.
    if (m_lastShownUs && nowUs - *m_lastShownUs < kStatusBarTooltipMinimumGapMs * 1000)
        return false;
    m_lastShownUs = nowUs;
    return true;
}
