#pragma once

// What the sequencer wizard computes: the sets reachable from the starting set, the checks of a configuration with
// their texts, the next sets adjusted when a page is inserted or removed, the display matrix, and the numbers in page
// and display names. The device side reads the reachable sets through the object API.

#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Vexlor::acquire::GenICam {
class SequencerControl;
}

// Page names ("Set 3") and display entries ("Display 0").
extern const wxString kSequencerSetStringPrefix;
extern const wxString kSequencerDisplayStringPrefix;
// The most sets and paths the wizard makes controls for: a device reporting a higher maximum is refused.
constexpr long long kSequencerMaxSetOrPathNumber = 255;

// The number after a prefix of prefixLength characters; 0 when the rest is no decimal number.
long long sequencerNumberFromText(const wxString& text, size_t prefixLength);

// One path of a set as the reachability walk sees it.
struct SequencerPathLink
{
    long long nextSet = 0;
    // The path's trigger source reads "Off".
    bool isOff = false;
};

// The sets reachable from startingSet, each set's paths read by pathsOf(set, sets found so far) once, smallest set
// first; a path that is off or leads to a set already found adds nothing.
using SequencerPathReader = std::function<std::vector<SequencerPathLink>(long long, const std::set<long long>&)>;
std::set<long long> reachableSequencerSets(long long startingSet, const SequencerPathReader& pathsOf);

// The trigger sources offer "Counter1End" and "ExposureEnd" (first), and nothing else (second).
std::pair<bool, bool> sequencerTriggerSourceFlags(const std::vector<std::string>& triggerSources);

// What the device says about its sets.
struct SequencerActiveSets
{
    std::set<long long> activeSets;
    // The starting set (SequencerSetStart, 0 without it); unset without SequencerSetSelector.
    bool hasSetSelector = false;
    long long startingSet = 0;
    long long maxSetNr = 0;
    // Set when SequencerSetSelector or SequencerPathSelector reports a maximum outside 0 to
    // kSequencerMaxSetOrPathNumber: the feature and its maximum; no set is walked then.
    wxString refusedFeature;
    long long refusedMaximum = 0;
};

// The sets reachable from the device's starting set, read as the device is walked: the set selector written before
// each set's paths, each path selected before its next set and (unless its set is known) its trigger source are
// read, the starting set selected again at the end. Without SequencerPathSelector the single next set is read and the
// trigger source is not. The object API's exceptions leave.
SequencerActiveSets inquireActiveSequencerSets(Vexlor::acquire::GenICam::SequencerControl& control);
// The message shown for a refused maximum.
wxString sequencerRefusedMaximumText(const wxString& feature, long long maximum);

// The findings of the checks.
enum TSequencerErrorType
{
    seNextSetInvalid = 0,
    seNotReferenced = 1,
    seStartingSetMissing = 2
};

struct SequencerErrorInfo
{
    long long setNr = 0;
    int errorType = seNextSetInvalid;
    // The set a path points to, or -1.
    long long referencedSetNr = -1;

    bool operator==(const SequencerErrorInfo&) const = default;
};

// Removes an equal finding, then appends it.
void addSequencerError(std::vector<SequencerErrorInfo>& errors, const SequencerErrorInfo& error);
// Removes the first equal finding, if any.
void removeSequencerError(std::vector<SequencerErrorInfo>& errors, const SequencerErrorInfo& error);

// The path controls of one set as the checks see them: the next set of each path, and the trigger source texts of the
// paths that have a trigger-source control (may be fewer).
struct SequencerSetPaths
{
    std::vector<long long> nextSets;
    std::vector<wxString> triggerSources;
};

// What the controls show after the checks.
struct SequencerCheckResult
{
    // Per set: the page's tooltip, empty for a set some path leads to (white background, no tooltip).
    std::map<long long, wxString> pageTooltips;
    // Per set and path: whether the next set is no set of the wizard.
    std::map<long long, std::vector<bool>> isNextSetInvalid;
    bool isStartingSetMissing = false;
    // In the order found.
    std::vector<SequencerErrorInfo> errors;
};

// The three checks, in their order: sets reached, paths lead to sets, starting set present. hasTriggerSource: the
// device has SequencerTriggerSource (paths "Off" then do not count as references).
SequencerCheckResult checkSequencerSets(const std::map<long long, SequencerSetPaths>& sets, bool hasTriggerSource,
                                        long long startingSet);

extern const wxString kSequencerNotReferencedTooltip;
extern const wxString kSequencerNextSetInvalidTooltip;
extern const wxString kSequencerStartingSetMissingTooltip;
// The background of an offending control (opaque RGB).
struct SequencerErrorColour
{
    static constexpr unsigned char kRed = 239;
    static constexpr unsigned char kGreen = 123;
    static constexpr unsigned char kBlue = 135;
};

// The error line's text for the last finding; "" without findings.
wxString sequencerErrorLineText(const std::vector<SequencerErrorInfo>& errors);

// First next sets (path 0) to change, as (set, next set): pageSets are the pages' sets in page order after the
// insertion of setNr at position, respectively after the removal of the page at position with setNr the set of the
// page selected then. Later pairs win.
std::vector<std::pair<long long, long long>> sequencerNextSetsOnInsert(const std::vector<long long>& pageSets,
                                                                       size_t position, long long setNr);
std::vector<std::pair<long long, long long>> sequencerNextSetsOnRemove(const std::vector<long long>& pageSets,
                                                                       size_t position, long long setNr);

// The smallest display matrix for setCount sets, growing the width first: (columns, rows).
std::pair<unsigned int, unsigned int> sequencerDisplayMatrix(size_t setCount);
