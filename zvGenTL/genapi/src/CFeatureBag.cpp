/*
 * Writes the settings of a node map as text, one line of name, tab and escaped value per setting,
 * and applies such text again. Storing sets a selector to its values in turn and writes the
 * selected features after each, so that replaying the lines in order brings the selector to the
 * right value before its features. Loading checks two header lines, then sets feature by feature
 * and collects errors instead of stopping at the first. Lines below a selector that refused its
 * value are skipped, as they would otherwise change the settings of another selector value. Both
 * directions share the escaping, the size limits and the test for storable kinds.
 */
#include <genapi/CFeatureBag.h>

#include "featureBagText.h"

#include <genapi/CPointer.h>

#include <algorithm>
#include <istream>
#include <map>
#include <ostream>
#include <set>

namespace zv::GenApi {

namespace {

constexpr size_t kMaxShownBytes = 128;
// Selectors selecting selectors: deeper chains are cut (and a chain that loops ends there too).
constexpr int kMaxSelectorDepth = 8;

// Used for storing and loading alike. Commands, registers and categories fall under default.
bool isStorableKind(INode* pNode)
{
    switch (pNode->GetPrincipalInterfaceType()) {
    case intfIInteger:
    case intfIFloat:
    case intfIBoolean:
    case intfIString:
    case intfIEnumeration:
        return true;
    default:
        return false;
    }
}

// Storing needs both directions: the value has to be read now and set again on loading.
bool isReadWrite(INode* pNode)
{
    return pNode->GetAccessMode() == RW;
}

// The selectors directly above a node; empty when the node offers no selector interface.
std::vector<INode*> selectingOf(INode* pNode)
{
    std::vector<INode*> nodes;
    CSelectorPtr selector(pNode);
    if (!selector)
        return nodes;
    FeatureList_t features;
    selector->GetSelectingFeatures(features);
    for (IValue* pValue : features)
        nodes.push_back(pValue->GetNode());
    return nodes;
}

// The features directly below a selector; empty for a node that selects nothing.
std::vector<INode*> selectedOf(INode* pNode)
{
    std::vector<INode*> nodes;
    CSelectorPtr selector(pNode);
    if (!selector || !selector->IsSelector())
        return nodes;
    FeatureList_t features;
    selector->GetSelectedFeatures(features);
    for (IValue* pValue : features)
        nodes.push_back(pValue->GetNode());
    return nodes;
}

// Keeps a value on one line. A raw newline would end the line, and a carriage return at its end
// would be stripped by CLineReader. A value of a, tab, b is written as a\tb.
std::string escaped(const std::string& value)
{
    std::string text;
    text.reserve(value.size());
    for (const char character : value) {
        switch (character) {
        case '\\':
            text += "\\\\";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        case '\t':
            text += "\\t";
            break;
        default:
            text += character;
        }
    }
    return text;
}

// Reverses escaped. Fails on a backslash at the end and on an unknown letter after one; value then
// holds just the part decoded so far.
bool unescape(std::string_view text, std::string& value)
{
    value.clear();
    value.reserve(text.size());
    for (size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '\\') {
            value += text[index];
            continue;
        }
        if (++index == text.size())
            return false;
        switch (text[index]) {
        case '\\':
            value += '\\';
            break;
        case 'n':
            value += '\n';
            break;
        case 'r':
            value += '\r';
            break;
        case 't':
            value += '\t';
            break;
        default:
            return false;
        }
    }
    return true;
}

// Writes the lines of one node map; lock-free: every node call locks the node map itself.
class CBagWriter
{
public:
    // The filter lists names to leave out; null leaves out none. A negative maxEntries means no
    // limit.
    CBagWriter(int64_t maxEntries, const gcstring_vector* pFilter) : m_maxEntries(maxEntries)
    {
        if (pFilter != nullptr)
            m_filter.insert(pFilter->begin(), pFilter->end());
    }

    void writeNodeMap(INodeMap& nodeMap)
    {
        NodeList_t nodes;
        nodeMap.GetNodes(nodes);
        std::vector<INode*> underWalk;
        for (INode* pNode : nodes) {
            if (isFull())
                return;
            // Put off, because the walk of its selector writes this node under the selector's
            // values; a line here would hold just the value of the current selection.
            if (isUnderWalk(pNode, nullptr))
                underWalk.push_back(pNode);
            else
                writeFeature(pNode, 0);
        }
        // Selectors that select each other have no selector outside to walk them: the first of them in node-map
        // order is walked, and what it covers is not written again.
        for (INode* pNode : underWalk) {
            if (isFull())
                return;
            if (m_written.count(pNode) == 0)
                writeFeature(pNode, 0);
        }
    }

    std::string& text() { return m_text; }
    int64_t entries() const { return m_entries; }

private:
    // With maxEntries 0 the writer is full from the start.
    bool isFull() const { return m_maxEntries >= 0 && m_entries >= m_maxEntries; }

    bool isStorable(INode* pNode) const
    {
        return isStorableKind(pNode) && pNode->IsStreamable() && m_filter.count(pNode->GetName()) == 0 &&
               isReadWrite(pNode);
    }

    // A selector whose values are walked: it can be set now and selects something that may be stored.
    bool isWalkable(INode* pSelector, int depth) const
    {
        return depth < kMaxSelectorDepth && isSelectorKind(pSelector) && m_filter.count(pSelector->GetName()) == 0 &&
               selectsStorable(pSelector) && isReadWrite(pSelector);
    }

    static bool isSelectorKind(INode* pNode)
    {
        const EInterfaceType type = pNode->GetPrincipalInterfaceType();
        return type == intfIInteger || type == intfIEnumeration;
    }

    // Whether a streamable feature lies below the selector, through selectors of any depth, whatever the access
    // modes are now. Computed once per node: descriptions come from devices, and selectors selecting each other
    // must not cost more than one visit each (a node met again on its own path counts as selecting nothing).
    bool selectsStorable(INode* pSelector) const
    {
        const auto known = m_selectsStorable.find(pSelector);
        if (known != m_selectsStorable.end())
            return known->second;
        // Entered before the recursion, so that selectors selecting each other find an answer here
        // instead of recursing without end.
        m_selectsStorable[pSelector] = false;
        bool result = false;
        for (INode* pSelected : selectedOf(pSelector)) {
            if (pSelected == pSelector)
                continue;
            if ((isStorableKind(pSelected) && pSelected->IsStreamable() && m_filter.count(pSelected->GetName()) == 0) ||
                (isSelectorKind(pSelected) && selectsStorable(pSelected))) {
                result = true;
                break;
            }
        }
        m_selectsStorable[pSelector] = result;
        return result;
    }

    // True when a walkable selector other than pExcept writes the node under one of its values.
    bool isUnderWalk(INode* pNode, INode* pExcept) const
    {
        // Depth 0 asks whether the selector can be walked at all, not whether it can be at the
        // depth reached now.
        for (INode* pSelecting : selectingOf(pNode)) {
            if (pSelecting != pExcept && pSelecting != pNode && isWalkable(pSelecting, 0))
                return true;
        }
        return false;
    }

    void writeFeature(INode* pNode, int depth)
    {
        // A selector too deep to be walked falls through and is written like a plain feature, with
        // its current value.
        if (isWalkable(pNode, depth))
            return walk(pNode, depth);
        if (!isStorable(pNode))
            return;
        try {
            writeLine(pNode, CValuePtr(pNode)->ToString());
        } catch (const GenICam::GenericException&) {
            // A feature the device cannot read now is left out.
        }
    }

    // Changes the device while storing. For a selector with values A and B, now at B, that selects
    // Gain, the lines are: selector A, Gain, selector B, Gain, selector B. The last line makes a
    // load end with the selection found at storing.
    void walk(INode* pSelector, int depth)
    {
        CValuePtr selector(pSelector);
        std::string original;
        try {
            original = selector->ToString();
        } catch (const GenICam::GenericException&) {
            // Without the original value the selector could not be put back, so it is left
            // untouched and the walk writes nothing.
            return;
        }
        const std::vector<INode*> selected = selectedOf(pSelector);
        m_walkPath.push_back(pSelector);
        // The values are fetched once, before the first of them is set.
        for (const std::string& value : valuesOf(pSelector)) {
            if (isFull())
                break;
            try {
                selector->FromString(value);
            } catch (const GenICam::GenericException&) {
                // A value the device refuses gets no line, and neither do the features under it.
                continue;
            }
            writeLine(pSelector, value);
            for (INode* pSelected : selected) {
                // Features that a selector among these selects too are written under that selector; a selector
                // being walked already is not walked again below itself.
                if (pSelected == pSelector || isFull() || isSelectedBySibling(pSelected, pSelector, selected) ||
                    std::find(m_walkPath.begin(), m_walkPath.end(), pSelected) != m_walkPath.end())
                    continue;
                // May walk again: a selector below this one runs through its own values for each
                // value set here.
                writeFeature(pSelected, depth + 1);
            }
        }
        m_walkPath.pop_back();
        try {
            selector->FromString(original);
        } catch (const GenICam::GenericException&) {
        }
        // The entry limit holds for this line too.
        writeLine(pSelector, original);
    }

    // If S1 selects S2 and F, and S2 selects F as well, F is left to the walk of S2 and so written
    // per pair of values. A selector already on the walk path does not count, since it is not
    // walked again below itself.
    bool isSelectedBySibling(INode* pNode, INode* pSelector, const std::vector<INode*>& siblings) const
    {
        for (INode* pSelecting : selectingOf(pNode)) {
            if (pSelecting != pSelector && pSelecting != pNode &&
                std::find(siblings.begin(), siblings.end(), pSelecting) != siblings.end() &&
                std::find(m_walkPath.begin(), m_walkPath.end(), pSelecting) == m_walkPath.end() &&
                isWalkable(pSelecting, 0))
                return true;
        }
        return false;
    }

    // The values of a selector as text: the available entries of an enumeration, minimum to maximum of an
    // integer (at most kMaxSelectorValues of them).
    static std::vector<std::string> valuesOf(INode* pSelector)
    {
        std::vector<std::string> values;
        try {
            if (CEnumerationPtr enumeration = pSelector; enumeration) {
                gcstring_vector symbolics;
                enumeration->GetSymbolics(symbolics);
                return symbolics;
            }
            CIntegerPtr integer(pSelector);
            const int64_t minimum = integer->GetMin();
            const int64_t maximum = integer->GetMax();
            // At least 1, so that an increment of 0 cannot keep the loop in place.
            const int64_t increment = std::max<int64_t>(integer->GetInc(), 1);
            // Minimum 0, maximum 10 and increment 4 give 0, 4 and 8. A minimum above the maximum
            // gives no values.
            for (int64_t value = minimum; value <= maximum;) {
                if (values.size() >= static_cast<size_t>(CFeatureBag::kMaxSelectorValues))
                    break;
                values.push_back(std::to_string(value));
                // Near the top of int64_t the next step would overflow; the loop ends there
                // instead.
                if (__builtin_add_overflow(value, increment, &value))
                    break;
            }
        } catch (const GenICam::GenericException&) {
            // A range read in part is dropped. With no values, walk writes just the selector's
            // original value.
            values.clear();
        }
        return values;
    }

    void writeLine(INode* pNode, const std::string& value)
    {
        if (isFull())
            return;
        // Escaped before it is measured, because the loader applies the same limit to the escaped
        // line.
        std::string line = pNode->GetName() + '\t' + escaped(value);
        // Lines a loader would refuse are not stored.
        if (line.size() > CFeatureBag::kMaxLineBytes)
            return;
        // The 1 is the newline added below.
        if (m_text.size() + line.size() + 1 > CFeatureBag::kMaxTextBytes)
            throw GenICam::RuntimeException("StoreToBag: the feature bag exceeds " +
                                            std::to_string(CFeatureBag::kMaxTextBytes) + " bytes");
        m_text += line;
        m_text += '\n';
        ++m_entries;
        // Lets the second pass of writeNodeMap pass over nodes a walk has covered already.
        m_written.insert(pNode);
    }

    int64_t m_maxEntries;
    std::set<std::string> m_filter;
    // Mutable because const queries fill it. It holds for one writer, whose filter the answers
    // depend on.
    mutable std::map<INode*, bool> m_selectsStorable;
    std::set<INode*> m_written;
    // The selectors being walked, outermost first.
    std::vector<INode*> m_walkPath;
    std::string m_text;
    int64_t m_entries{0};
};

} // namespace

namespace bagtext {

// Reads to the end of the stream or to the cap. With a cap of 100 KiB and a longer stream, the
// first chunk adds 64 KiB, the second 36 KiB and sets isOversized; a stream of exactly the cap is
// not oversized.
std::string readCapped(std::istream& in, size_t maxBytes, bool& isOversized)
{
    std::string text;
    isOversized = false;
    char chunk[64 * 1024];
    while (in) {
        in.read(chunk, sizeof(chunk));
        // A short last read sets the fail state yet delivers bytes, so the count is taken before
        // the loop tests the stream again.
        const auto count = static_cast<size_t>(in.gcount());
        if (count == 0)
            break;
        // text.size() stays at or below maxBytes, so the subtraction cannot wrap.
        if (count > maxBytes - text.size()) {
            text.append(chunk, maxBytes - text.size());
            isOversized = true;
            break;
        }
        text.append(chunk, count);
    }
    // The stream was read to its end (or up to the cap): not a failure of the reader.
    if (in.eof() && !in.bad())
        in.clear(std::ios::eofbit);
    return text;
}

// Yields the lines between m_position and m_end as views into the reader's text. "a\nb\n" gives
// two lines, not three, and a last line without newline counts too.
bool CLineReader::next(std::string_view& line)
{
    if (m_position >= m_end)
        return false;
    // The newline found may lie beyond m_end, or there may be none; the minimum ends the line at
    // m_end in both cases.
    const size_t lineEnd = std::min(m_text.find('\n', m_position), m_end);
    line = std::string_view(m_text).substr(m_position, lineEnd - m_position);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    m_position = lineEnd == m_end ? m_end : lineEnd + 1;
    ++m_lineNumber;
    return true;
}

// Prepares file text for an error message: cut after kMaxShownBytes, control characters replaced.
// The cast keeps bytes from 0x80 up from counting as negative where char is signed.
std::string shown(std::string_view text)
{
    std::string result;
    for (const char character : text.substr(0, kMaxShownBytes))
        result += static_cast<unsigned char>(character) < 0x20 ? '?' : character;
    if (text.size() > kMaxShownBytes)
        result += "...";
    return result;
}

// Takes two lines from the reader and so leaves it at the first feature line, where applyLines
// goes on.
bool checkHeader(CLineReader& reader, const char* headerLine, const char* versionPrefix, const std::string& prefix,
                 gcstring_vector& errors)
{
    std::string_view line;
    if (!reader.next(line) || line != headerLine) {
        errors.push_back(prefix + "the first line is not '" + headerLine + "'");
        return false;
    }
    const std::string_view versionStart(versionPrefix);
    // The + 1 is for the closing parenthesis: after a prefix of 10 bytes the line needs at least
    // 12, so an empty version is refused.
    bool isVersion = reader.next(line) && line.size() > versionStart.size() + 1 &&
                     line.substr(0, versionStart.size()) == versionStart && line.back() == ')';
    if (isVersion) {
        const std::string_view version = line.substr(versionStart.size(), line.size() - versionStart.size() - 1);
        // Checks the form alone, digits and dots; the number is not compared with the one written
        // by StoreToBag.
        isVersion = version.find_first_not_of("0123456789.") == std::string_view::npos;
    }
    if (!isVersion) {
        errors.push_back(prefix + "the second line is not '" + versionPrefix + "<version>)'");
        return false;
    }
    return true;
}

namespace {

// Lines skipped because a selector above their feature could not take its value.
class CBlockedSelectors
{
public:
    // Starts the count at 0, so a count from an earlier block has to be reported first; applyLines
    // does so with reportAndUnblock.
    void block(INode* pSelector, size_t errorIndex) { m_blocked[pSelector] = {errorIndex, 0}; }
    void unblock(INode* pSelector) { m_blocked.erase(pSelector); }

    // True when a selector above the node (up to kMaxSelectorDepth levels) is blocked; counts the skip there.
    bool skips(INode* pNode)
    {
        if (m_blocked.empty())
            return false;
        INode* pBlocker = blocker(pNode);
        if (pBlocker == nullptr)
            return false;
        // One line counts once, at the nearest blocked selector, even if further ones above are
        // blocked too.
        ++m_blocked[pBlocker].skipped;
        return true;
    }

    // Adds the count of skipped lines to each selector's error text.
    void report(gcstring_vector& errors) const
    {
        for (const auto& [pSelector, state] : m_blocked) {
            (void)pSelector;
            if (state.skipped != 0 && state.errorIndex < errors.size())
                errors[state.errorIndex] +=
                    " (" + std::to_string(state.skipped) + " lines of the features it selects skipped)";
        }
    }
    // Selectors unblocked later report on the way out.
    void reportAndUnblock(INode* pSelector, gcstring_vector& errors)
    {
        auto found = m_blocked.find(pSelector);
        if (found == m_blocked.end())
            return;
        // The index still fits, as applyLines appends to the list and removes nothing from it.
        if (found->second.skipped != 0 && found->second.errorIndex < errors.size())
            errors[found->second.errorIndex] +=
                " (" + std::to_string(found->second.skipped) + " lines of the features it selects skipped)";
        m_blocked.erase(found);
    }

private:
    // The nearest blocked selector above the node, each node visited once.
    INode* blocker(INode* pNode) const
    {
        std::vector<INode*> level{pNode};
        // The node itself counts as visited, so a blocked selector does not hold back its own next
        // line, which may unblock it.
        std::set<INode*> visited{pNode};
        // Goes up level by level, so a direct selector is found before a more distant one. The
        // visited set ends loops among selectors.
        for (int depth = 0; depth < kMaxSelectorDepth && !level.empty(); ++depth) {
            std::vector<INode*> above;
            for (INode* pBelow : level) {
                for (INode* pSelecting : selectingOf(pBelow)) {
                    if (!visited.insert(pSelecting).second)
                        continue;
                    if (m_blocked.count(pSelecting) != 0)
                        return pSelecting;
                    above.push_back(pSelecting);
                }
            }
            level = std::move(above);
        }
        return nullptr;
    }

    struct State
    {
        // The place of the selector's message in the error list; an index stays usable when the
        // list grows.
        size_t errorIndex;
        size_t skipped;
    };
    std::map<INode*, State> m_blocked;
};

} // namespace

// Goes on after a bad line, so what was set before and after it stays set. The result tells
// whether this call added errors; entries already in the list do not matter.
bool applyLines(INodeMap& nodeMap, CLineReader& reader, bool verify, const std::string& prefix, gcstring_vector& errors)
{
    const size_t errorsBefore = errors.size();
    CBlockedSelectors blocked;
    std::string_view line;
    std::string value;
    while (reader.next(line)) {
        // Blank lines and comments are passed over but still numbered, so the messages match the
        // lines of the file.
        if (line.empty() || line.front() == '#')
            continue;
        const std::string where = prefix + "line " + std::to_string(reader.lineNumber()) + ": ";
        if (line.size() > CFeatureBag::kMaxLineBytes) {
            errors.push_back(where + "longer than " + std::to_string(CFeatureBag::kMaxLineBytes) + " bytes");
            continue;
        }
        const size_t tab = line.find('\t');
        // Splits at the first tab; later ones belong to the value. Nothing after the tab is an
        // empty value, while nothing before it is an error.
        if (tab == std::string_view::npos || tab == 0) {
            errors.push_back(where + "no feature name and tab before the value in '" + shown(line) + "'");
            continue;
        }
        const std::string name(line.substr(0, tab));
        INode* pNode = nodeMap.GetNode(name);
        CValuePtr feature(pNode);
        if (pNode == nullptr || !feature) {
            errors.push_back(where + "the device has no feature '" + shown(name) + "'");
            continue;
        }
        // Asked before the checks below, so that a skipped line adds to the selector's count and
        // brings no error of its own.
        if (blocked.skips(pNode))
            continue;
        // Bag texts come from setting files: they set values, never run commands or fill registers.
        if (!isStorableKind(pNode)) {
            errors.push_back(where + "'" + shown(name) + "' is no value feature a bag may set");
            continue;
        }
        if (!unescape(line.substr(tab + 1), value)) {
            errors.push_back(where + "the value of '" + shown(name) + "' has a bad escape");
            continue;
        }
        // Asked line by line, since an earlier line may have changed the access mode. A write-only
        // feature passes here, though storing would leave it out.
        const EAccessMode accessMode = pNode->GetAccessMode();
        if (!IsWritable(accessMode)) {
            errors.push_back(where + "the feature '" + shown(name) + "' is not writable (access mode " +
                             AccessModeName(accessMode) + ")");
            // Closes an earlier block of this node before a new one starts. It extends an older
            // message and adds none, so errors.size() - 1 is still the message pushed above.
            blocked.reportAndUnblock(pNode, errors);
            if (!selectedOf(pNode).empty())
                blocked.block(pNode, errors.size() - 1);
            continue;
        }
        try {
            feature->FromString(value, verify);
            // If selector value B was refused, two Gain lines were skipped and value A is now
            // taken, the message about B gains "(2 lines of the features it selects skipped)", and
            // later Gain lines apply again.
            blocked.reportAndUnblock(pNode, errors);
        } catch (const GenICam::GenericException& exception) {
            errors.push_back(where + "'" + shown(name) + "' cannot take '" + shown(value) +
                             "': " + exception.GetDescription());
            blocked.reportAndUnblock(pNode, errors);
            // A plain feature has nothing below it to hold back, so it is not blocked.
            if (!selectedOf(pNode).empty())
                blocked.block(pNode, errors.size() - 1);
        }
    }
    // Reports the selectors still blocked at the end of the text.
    blocked.report(errors);
    return errors.size() == errorsBefore;
}

} // namespace bagtext

CFeatureBag::CFeatureBag(const std::string& text)
{
    const bool isOversized = text.size() > kMaxTextBytes;
    // An oversized text is kept cut and flagged, so that LoadFromBag refuses it whole instead of
    // applying its beginning.
    assign(isOversized ? text.substr(0, kMaxTextBytes) : text, isOversized);
}

void CFeatureBag::assign(std::string text, bool isOversized)
{
    m_text = std::move(text);
    m_isOversized = isOversized;
}

// The bag's old text is replaced at the end, so it stays as it was if the writer throws. The
// returned count leaves out the two header lines and counts a feature once per line written for
// it.
int64_t CFeatureBag::StoreToBag(INodeMap* pNodeMap, int64_t maxEntries, const gcstring_vector* pFeatureFilter)
{
    if (pNodeMap == nullptr)
        throw GenICam::InvalidArgumentException("StoreToBag: null node map");
    CBagWriter writer(maxEntries, pFeatureFilter);
    writer.writeNodeMap(*pNodeMap);
    std::string text = std::string(kHeaderLine) + '\n' + kVersionLinePrefix + kVersion + ")\n";
    text += writer.text();
    assign(std::move(text), false);
    return writer.entries();
}

bool CFeatureBag::LoadFromBag(INodeMap* pNodeMap, bool verify, gcstring_vector* pErrorList)
{
    if (pNodeMap == nullptr)
        throw GenICam::InvalidArgumentException("LoadFromBag: null node map");
    // Collected apart from the caller's list, whose existing entries are kept.
    gcstring_vector errors;
    bool isApplied = false;
    if (m_isOversized) {
        errors.push_back("feature bag: the text exceeds " + std::to_string(kMaxTextBytes) +
                         " bytes; nothing was loaded");
    } else {
        bagtext::CLineReader reader(m_text, 0, m_text.size());
        if (bagtext::checkHeader(reader, kHeaderLine, kVersionLinePrefix, "feature bag: ", errors))
            isApplied = bagtext::applyLines(*pNodeMap, reader, verify, "", errors);
    }
    // A caller with a list gets the errors appended and false returned. Without a list the same
    // errors are thrown as one exception, after the good lines were applied.
    if (pErrorList != nullptr) {
        pErrorList->insert(pErrorList->end(), errors.begin(), errors.end());
        return isApplied;
    }
    if (!errors.empty()) {
        std::string joined;
        for (const std::string& error : errors)
            joined += error + '\n';
        throw GenICam::RuntimeException("LoadFromBag: " + joined);
    }
    return isApplied;
}

// Writes the text with its header lines, in the form LoadFromBag reads.
std::ostream& operator<<(std::ostream& out, const CFeatureBag& bag)
{
    return out << bag.m_text;
}

// Replaces the bag with the rest of the stream, not with one word or line of it. The text is not
// checked until LoadFromBag.
std::istream& operator>>(std::istream& in, CFeatureBag& bag)
{
    bool isOversized = false;
    std::string text = bagtext::readCapped(in, CFeatureBag::kMaxTextBytes, isOversized);
    bag.assign(std::move(text), isOversized);
    return in;
}

} // namespace zv::GenApi
