/*
 * Walks the sequencer sets of a device, checks a configuration given as plain maps, and computes
 * next-set links and a display layout for the pages. inquireActiveSequencerSets hands its device
 * reads to reachableSequencerSets as a callback, so the walk itself needs no object API.
 * checkSequencerSets works on control values alone and collects findings in a fixed order, of
 * which sequencerErrorLineText words the last. Nothing is kept between calls, but the inquiry
 * moves the device's set and path selectors while it runs.
 */
#include "WizardSequencerModel.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam.h"

#include <algorithm>

namespace gc = Vexlor::acquire::GenICam;

const wxString kSequencerSetStringPrefix = "Set ";
const wxString kSequencerDisplayStringPrefix = "Display ";

const wxString kSequencerNotReferencedTooltip =
    "This set is not set as 'NextSet' by any other set!\nPlease review your sequencer sets configuration!";
const wxString kSequencerNextSetInvalidTooltip =
    "This set not active!\nPlease correct this value so\nthat it points to an active set!";
const wxString kSequencerStartingSetMissingTooltip =
    "Starting set is not an active set!\nPlease review your sequencer sets configuration!";

namespace {

bool isSequencerFeatureAvailable(const Vexlor::acquire::Component& component)
{
    return component.isValid();
}

bool isSequencerMaximumRefused(long long maximum)
{
    return maximum < 0 || maximum > kSequencerMaxSetOrPathNumber;
}

} // namespace

// The prefix is skipped by length and not compared: "Set 12" with length 4 gives 12. Text shorter
// than the prefix gives 0, which is also a real set number, so a caller cannot tell the two apart.
long long sequencerNumberFromText(const wxString& text, size_t prefixLength)
{
    long long number = 0;
    if (text.length() < prefixLength || !text.Mid(prefixLength).ToLongLong(&number))
        return 0;
    return number;
}

// A set enters found before its paths are read, so a path back to itself adds nothing. Targets
// wait in an ordered set, so one reached by two paths is walked once, and a cycle such as 0 to 2
// to 0 ends after both sets.
std::set<long long> reachableSequencerSets(long long startingSet, const SequencerPathReader& pathsOf)
{
    std::set<long long> found;
    std::set<long long> work{startingSet};
    while (!work.empty()) {
        const long long set = *work.begin();
        work.erase(work.begin());
        found.insert(set);
        for (const SequencerPathLink& path : pathsOf(set, found))
            if (found.count(path.nextSet) == 0 && !path.isOff)
                work.insert(path.nextSet);
    }
    return found;
}

// The second flag compares the list's size, so the two names plus "Off" give {true, false}.
std::pair<bool, bool> sequencerTriggerSourceFlags(const std::vector<std::string>& triggerSources)
{
    const auto has = [&](const char* pName) {
        return std::find(triggerSources.begin(), triggerSources.end(), pName) != triggerSources.end();
    };
    const bool hasBoth = has("Counter1End") && has("ExposureEnd");
    return {hasBoth, hasBoth && triggerSources.size() == 2};
}

SequencerActiveSets inquireActiveSequencerSets(gc::SequencerControl& control)
{
    SequencerActiveSets result;
    if (!isSequencerFeatureAvailable(control.sequencerSetSelector))
        return result;
    result.hasSetSelector = true;
    // The starting set is needed first: the walk begins there, and the selector returns to it at
    // the end.
    result.startingSet = isSequencerFeatureAvailable(control.sequencerSetStart) ? control.sequencerSetStart.read() : 0;
    control.sequencerSetSelector.write(result.startingSet);
    result.maxSetNr = control.sequencerSetSelector.getMaxValue();
    // A path selector that cannot be written addresses path 0 only, as the pages show it.
    const bool hasPathSelector = control.sequencerPathSelector.isValid() && control.sequencerPathSelector.isWriteable();
    const long long maxPathNr = hasPathSelector ? control.sequencerPathSelector.getMaxValue() : 0;
    // Both maxima are checked before the walk because the path loop below runs up to maxPathNr for
    // each set found. 255 passes, while 256 or a negative maximum is refused. If both are out of
    // range, the set selector is the one reported.
    if (isSequencerMaximumRefused(result.maxSetNr)) {
        result.refusedFeature = "SequencerSetSelector";
        result.refusedMaximum = result.maxSetNr;
    } else if (isSequencerMaximumRefused(maxPathNr)) {
        result.refusedFeature = "SequencerPathSelector";
        result.refusedMaximum = maxPathNr;
    }
    if (!result.refusedFeature.empty())
        return result;
    const bool hasTriggerSource = isSequencerFeatureAvailable(control.sequencerTriggerSource);
    // The callback relies on the walk calling it once per set: each call writes the set selector,
    // and the path reads that follow refer to that set.
    result.activeSets =
        reachableSequencerSets(result.startingSet, [&](long long set, const std::set<long long>& found) {
            control.sequencerSetSelector.write(set);
            std::vector<SequencerPathLink> paths;
            if (!hasPathSelector) {
                paths.push_back({control.sequencerSetNext.read(), false});
                return paths;
            }
            for (long long path = 0; path <= maxPathNr; ++path) {
                control.sequencerPathSelector.write(path);
                SequencerPathLink link{control.sequencerSetNext.read(), false};
                // The trigger source is read just for a target not yet found. For a known target
                // isOff stays false without effect, since the walk ignores that link anyway, and a
                // device read is saved.
                if (found.count(link.nextSet) == 0 && hasTriggerSource)
                    link.isOff = control.sequencerTriggerSource.readS() == "Off";
                paths.push_back(link);
            }
            return paths;
        });
    control.sequencerSetSelector.write(result.startingSet);
    return result;
}

wxString sequencerRefusedMaximumText(const wxString& feature, long long maximum)
{
    return wxString::Format("The device reports %lld as the maximum of '%s', but at most %lld sequencer sets and paths "
                            "are supported! No sequencer set can be configured.",
                            maximum, feature, kSequencerMaxSetOrPathNumber);
}

void addSequencerError(std::vector<SequencerErrorInfo>& errors, const SequencerErrorInfo& error)
{
    // Removing first moves a repeated finding to the end, where sequencerErrorLineText picks it
    // up.
    removeSequencerError(errors, error);
    errors.push_back(error);
}

void removeSequencerError(std::vector<SequencerErrorInfo>& errors, const SequencerErrorInfo& error)
{
    // Equality covers the referenced set too, so two paths of one set to the same missing set
    // share one finding, while paths to different missing sets give one each.
    const auto it = std::find(errors.begin(), errors.end(), error);
    if (it != errors.end())
        errors.erase(it);
}

SequencerCheckResult checkSequencerSets(const std::map<long long, SequencerSetPaths>& sets, bool hasTriggerSource,
                                        long long startingSet)
{
    SequencerCheckResult result;
    // A set counts as referenced as soon as one path that is not "Off" names it, and both inner
    // loops then stop. A path of the set itself counts as well, so a lone set pointing to itself
    // passes.
    for (const auto& [set, unused] : sets) {
        std::vector<long long> offReferences;
        bool isReferenced = false;
        for (auto other = sets.begin(); other != sets.end() && !isReferenced; ++other) {
            const SequencerSetPaths& paths = other->second;
            for (size_t path = 0; path < paths.nextSets.size() && !isReferenced; ++path) {
                if (paths.nextSets[path] != set)
                    continue;
                // The size test comes before the index because a set may have fewer trigger source
                // texts than paths; a path without a text counts as a real reference.
                if (hasTriggerSource && path < paths.triggerSources.size() && paths.triggerSources[path] == "Off")
                    offReferences.push_back(other->first);
                else
                    isReferenced = true;
            }
        }
        // The subscript creates an entry for a referenced set as well, so a caller finds an empty
        // tooltip there and can clear an earlier one.
        wxString& tooltip = result.pageTooltips[set];
        if (isReferenced) {
            removeSequencerError(result.errors, {set, seNotReferenced, -1});
            continue;
        }
        // No references here means that no path names the set; otherwise every path naming it is
        // "Off", and the tooltip lists where those paths are.
        if (offReferences.empty()) {
            tooltip = kSequencerNotReferencedTooltip;
        } else {
            wxString who;
            if (offReferences.size() == 1) {
                who = wxString::Format("another set(%d)", static_cast<int>(offReferences.front()));
            } else {
                who = "other sets(";
                for (size_t i = 0; i < offReferences.size(); ++i)
                    who += wxString::Format("%s%d", i == 0 ? "" : ", ", static_cast<int>(offReferences[i]));
                who += ")";
            }
            tooltip = wxString::Format("This set is set as 'NextSet' by %s however all references have "
                                       "'SequencerTriggerSource' set to 'Off'!\nPlease review your sequencer sets "
                                       "configuration!",
                                       who);
        }
        addSequencerError(result.errors, {set, seNotReferenced, -1});
    }
    for (const auto& [set, paths] : sets) {
        // One flag is pushed per path in path order, so the index in this vector matches the index
        // in nextSets.
        std::vector<bool>& invalid = result.isNextSetInvalid[set];
        for (const long long target : paths.nextSets) {
            const bool isInvalid = sets.count(target) == 0;
            invalid.push_back(isInvalid);
            if (isInvalid)
                addSequencerError(result.errors, {set, seNextSetInvalid, target});
            else
                removeSequencerError(result.errors, {set, seNextSetInvalid, target});
        }
    }
    // This check runs last, so a missing starting set ends up as the last finding and takes the
    // error line from the others.
    result.isStartingSetMissing = sets.count(startingSet) == 0;
    if (result.isStartingSetMissing)
        addSequencerError(result.errors, {startingSet, seStartingSetMissing, -1});
    else
        removeSequencerError(result.errors, {startingSet, seStartingSetMissing, -1});
    return result;
}

wxString sequencerErrorLineText(const std::vector<SequencerErrorInfo>& errors)
{
    if (errors.empty())
        return "";
    // With sets 0 and 1, both starting at 0, where 0 leads to 0 and 1 leads to 5, set 1 is first
    // found unreferenced and then invalid, so the line names set 5 as the invalid target.
    const SequencerErrorInfo& last = errors.back();
    const int set = static_cast<int>(last.setNr);
    switch (last.errorType) {
    case seNextSetInvalid:
        return wxString::Format("Set %d: 'Next Set' Points To An Invalid Set (Set %d)!", set,
                                static_cast<int>(last.referencedSetNr));
    case seNotReferenced:
        return wxString::Format("Set %d: No Other Set Has Set %d As 'Next Set'!", set, set);
    case seStartingSetMissing:
        return wxString::Format("Set %d: Is Configured As Starting Set But It Is Missing!", set);
    default:
        return "";
    }
}

namespace {

// The last page is followed by the first, which closes the ring; a single page is followed by
// itself.
long long sequencerFollowingPageSet(const std::vector<long long>& pageSets, size_t position)
{
    return pageSets[position + 1 < pageSets.size() ? position + 1 : 0];
}

} // namespace

// Inserting set 2 between 0 and 1 gives the pages {0, 2, 1} and the changes (2, 1) and (0, 2). At
// position 0 there is no page before it, so just the new set's link is returned.
std::vector<std::pair<long long, long long>> sequencerNextSetsOnInsert(const std::vector<long long>& pageSets,
                                                                       size_t position, long long setNr)
{
    std::vector<std::pair<long long, long long>> changes;
    if (pageSets.empty() || position >= pageSets.size())
        return changes;
    changes.emplace_back(setNr, sequencerFollowingPageSet(pageSets, position));
    if (position >= 1)
        changes.emplace_back(pageSets[position - 1], setNr);
    return changes;
}

std::vector<std::pair<long long, long long>> sequencerNextSetsOnRemove(const std::vector<long long>& pageSets,
                                                                       size_t position, long long setNr)
{
    std::vector<std::pair<long long, long long>> changes;
    if (pageSets.empty())
        return changes;
    // Testing position >= 1 first keeps the unsigned subtraction from wrapping around.
    if (position >= 1 && position - 1 < pageSets.size())
        changes.emplace_back(pageSets[position - 1], setNr);
    // After the last of three pages is removed, {0, 1} remain with position 2 and set 1 selected.
    // The pair above is then (1, 1) and this one (1, 0), so applying the pairs in order makes set
    // 1 lead back to set 0. The position is limited to the last page for this case.
    changes.emplace_back(setNr, sequencerFollowingPageSet(pageSets, std::min(position, pageSets.size() - 1)));
    return changes;
}

// For 5 sets the matrix grows from 1x1 over 2x1 and 2x2 to 3x2. Zero sets still give 1x1, so
// neither dimension is ever 0.
std::pair<unsigned int, unsigned int> sequencerDisplayMatrix(size_t setCount)
{
    unsigned int x = 1;
    unsigned int y = 1;
    while (size_t{x} * y < setCount) {
        if (x > y)
            ++y;
        else
            ++x;
    }
    return {x, y};
}
