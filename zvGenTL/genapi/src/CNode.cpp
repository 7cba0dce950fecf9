/*
 * Gives nodes of a device description their shared behaviour: reading common XML elements,
 * computing access modes, passing values between nodes and reporting changes. A node is built,
 * loaded and resolved, which links it to others through reference and dependent lists; after that,
 * reads and writes travel along these links. Interface calls take the node map's lock and then use
 * lower-case operations, which enter an evaluation guard and end in virtual hooks that node kinds
 * override. Busy bits in each node detect reference cycles, while generation, epoch and mark
 * counters from the node map decide how long a computed access mode may be reused.
 */
#include "CNode.h"

#include "CNodeMap.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace zv::GenApi {

// The tests run from strongest to weakest: a cycle wins over NI, NI over NA, and only then are the
// read and write rights intersected. The cycle mode has to survive combination so that callers can
// recognise a result that depends on a cycle.
EAccessMode combineAccess(EAccessMode first, EAccessMode second)
{
    if (first == _CycleDetectAccessMode || second == _CycleDetectAccessMode)
        return _CycleDetectAccessMode;
    if (first == NI || second == NI)
        return NI;
    if (first == NA || second == NA)
        return NA;
    // Each right must be present on both sides: RW with RO gives RO, while RO with WO shares no
    // right and ends as NA.
    const bool isReadable = IsReadable(first) && IsReadable(second);
    const bool isWritable = IsWritable(first) && IsWritable(second);
    if (isReadable && isWritable)
        return RW;
    if (isReadable)
        return RO;
    return isWritable ? WO : NA;
}

// Used for error messages. The cycle mode has no case of its own and shows as "(undefined)".
const char* AccessModeName(EAccessMode mode)
{
    switch (mode) {
    case NI:
        return "NI";
    case NA:
        return "NA";
    case WO:
        return "WO";
    case RO:
        return "RO";
    case RW:
        return "RW";
    default:
        return "(undefined)";
    }
}

// Splits off sign and prefix by hand, then parses the magnitude as unsigned, so that both the
// lowest signed value and full 64-bit hexadecimal patterns fit. On failure value is left
// untouched.
bool parseInteger(const std::string& text, int64_t& value)
{
    size_t start = 0;
    bool isNegative = false;
    if (start < text.size() && (text[start] == '-' || text[start] == '+')) {
        isNegative = text[start] == '-';
        ++start;
    }
    // The base is given explicitly instead of letting strtoull detect it, so a leading zero does
    // not mean octal: "010" is ten.
    int base = 10;
    // compare accepts a start equal to the text's length, so an empty text or a lone sign passes
    // through here and is refused by the length test below.
    if (text.compare(start, 2, "0x") == 0 || text.compare(start, 2, "0X") == 0) {
        base = 16;
        start += 2;
    }
    // Refuses texts with no digits left, such as "", "-" and "0x".
    if (start >= text.size())
        return false;
    // strtoull sets errno on overflow but does not clear it on success, so an old ERANGE would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const unsigned long long magnitude = std::strtoull(text.c_str() + start, &end, base);
    // The end test refuses trailing characters as in "12ab". strtoull also accepts a sign of its
    // own, so the sign tests are needed to refuse "--5" and "0x-5".
    if (errno == ERANGE || end != text.c_str() + text.size() || text[start] == '-' || text[start] == '+')
        return false;
    if (isNegative) {
        // The negative side reaches one further than the positive: a magnitude of 2^63 is accepted
        // here and becomes the lowest int64_t.
        if (magnitude > static_cast<unsigned long long>(std::numeric_limits<int64_t>::max()) + 1)
            return false;
        // Negated in unsigned arithmetic, because negating 2^63 as a signed number would overflow.
        value = static_cast<int64_t>(0 - static_cast<uint64_t>(magnitude));
    } else {
        // Hexadecimal texts may give all 64 bits.
        if (base == 10 && magnitude > static_cast<unsigned long long>(std::numeric_limits<int64_t>::max()))
            return false;
        // With all 64 bits set, "0xFFFFFFFFFFFFFFFF" becomes -1.
        value = static_cast<int64_t>(magnitude);
    }
    return true;
}

// Unlike parseInteger, the decimal path writes value before it knows whether the whole text was a
// number, so callers must not use value after a false result.
bool parseFloat(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    int64_t integer = 0;
    // Hexadecimal texts take the integer path and its signed reading: "0xFFFFFFFFFFFFFFFF" gives
    // -1.0.
    if (text.find("0x") != std::string::npos || text.find("0X") != std::string::npos) {
        if (!parseInteger(text, integer))
            return false;
        value = static_cast<double>(integer);
        return true;
    }
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

std::string formatInteger(int64_t value, ERepresentation representation)
{
    char text[64];
    // Shifting and masking work on the unsigned pattern, so a negative value prints in two's
    // complement: -1 as HexNumber gives "0xffffffffffffffff".
    const uint64_t bits = static_cast<uint64_t>(value);
    switch (representation) {
    case HexNumber:
        std::snprintf(text, sizeof(text), "0x%" PRIx64, bits);
        break;
    // Uses the low 32 bits, highest byte first; higher bits are dropped without an error.
    case IPV4Address:
        std::snprintf(text, sizeof(text), "%u.%u.%u.%u", static_cast<unsigned>((bits >> 24) & 0xFF),
                      static_cast<unsigned>((bits >> 16) & 0xFF), static_cast<unsigned>((bits >> 8) & 0xFF),
                      static_cast<unsigned>(bits & 0xFF));
        break;
    // Uses the low 48 bits, highest byte first, each byte padded to two digits.
    case MACAddress:
        std::snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x:%02x:%02x", static_cast<unsigned>((bits >> 40) & 0xFF),
                      static_cast<unsigned>((bits >> 32) & 0xFF), static_cast<unsigned>((bits >> 24) & 0xFF),
                      static_cast<unsigned>((bits >> 16) & 0xFF), static_cast<unsigned>((bits >> 8) & 0xFF),
                      static_cast<unsigned>(bits & 0xFF));
        break;
    // Linear, Boolean, an undefined representation and the rest are all written as signed decimal.
    default:
        std::snprintf(text, sizeof(text), "%" PRId64, value);
        break;
    }
    return text;
}

namespace {

constexpr std::pair<const char*, EAccessMode> kAccessModes[] = {
    {"NI", NI}, {"NA", NA}, {"WO", WO}, {"RO", RO}, {"RW", RW}};
constexpr std::pair<const char*, EVisibility> kVisibilities[] = {
    {"Beginner", Beginner}, {"Expert", Expert}, {"Guru", Guru}, {"Invisible", Invisible}};
constexpr std::pair<const char*, ECachingMode> kCachingModes[] = {
    {"NoCache", NoCache}, {"WriteThrough", WriteThrough}, {"WriteAround", WriteAround}};
// Two texts share one value here: "TimeElapsed" is treated as PureNumber, so it prints in decimal.
constexpr std::pair<const char*, ERepresentation> kRepresentations[] = {
    {"Linear", Linear},       {"Logarithmic", Logarithmic}, {"Boolean", Boolean},       {"PureNumber", PureNumber},
    {"HexNumber", HexNumber}, {"IPV4Address", IPV4Address}, {"MACAddress", MACAddress}, {"TimeElapsed", PureNumber}};

} // namespace

// Bounds the nesting and the number of evaluations: a reference cycle or a hostile description ends in an
// exception, never in a stack overflow or a hang.
class CNode::EvaluationGuard
{
public:
    // If enterEvaluation throws, the object was never constructed and the destructor does not run,
    // so a refused entry is not matched by leaveEvaluation.
    explicit EvaluationGuard(const CNode& node) : m_nodeMap(node.m_nodeMap) { m_nodeMap.enterEvaluation(node); }
    ~EvaluationGuard() { m_nodeMap.leaveEvaluation(); }
    EvaluationGuard(const EvaluationGuard&) = delete;
    EvaluationGuard& operator=(const EvaluationGuard&) = delete;

private:
    CNodeMap& m_nodeMap;
};

// The kind is kept as a pointer to the node map's string, which must therefore stay in place as
// long as the node lives.
CNode::CNode(CNodeMap& nodeMap, const XmlElement& element, std::string name)
    : m_nodeMap(nodeMap), m_name(std::move(name)), m_pKind(&nodeMap.internKind(element.name))
{
}

// Allocates on first use. Call it only to store a text; readers test m_texts instead, so that
// nodes without texts stay small.
CNode::Texts& CNode::texts()
{
    if (m_texts == nullptr)
        m_texts = std::make_unique<Texts>();
    return *m_texts;
}

const std::string& CNode::unitText() const
{
    // A static empty string lets the function return a reference even when the node has no texts.
    static const std::string kNone;
    return m_texts ? m_texts->unit : kNone;
}

CNode::~CNode() = default;

// Walks the child elements once, in document order. Tags not handled here are passed over without
// an error, and for a repeated plain setting the last one wins. Names of other nodes are handed to
// the load context, to be turned into pointers later by resolve.
void CNode::load(const XmlElement& element, CLoadContext& context)
{
    // Any namespace other than "Standard" counts as Custom, which is also the default without the
    // attribute.
    if (const std::string* nameSpace = element.attribute("NameSpace"))
        m_nameSpace = *nameSpace == "Standard" ? Standard : Custom;
    for (const XmlElement& child : element.children) {
        const std::string& tag = child.name;
        if (tag == "ToolTip")
            texts().toolTip = child.text;
        else if (tag == "Description")
            texts().description = child.text;
        else if (tag == "DisplayName")
            texts().displayName = child.text;
        else if (tag == "Visibility") {
            // On a miss findByName leaves its target unchanged, so the test of its result is what
            // reports the bad text.
            if (!findByName(kVisibilities, child.text, m_visibility))
                fail("unknown visibility '" + child.text + "'");
        } else if (tag == "pIsImplemented")
            context.readRefElement(*this, child, true, m_isImplemented, false);
        else if (tag == "pIsAvailable")
            context.readRefElement(*this, child, true, m_isAvailable, false);
        else if (tag == "pIsLocked")
            context.readRefElement(*this, child, true, m_isLocked, false);
        else if (tag == "ImposedAccessMode") {
            EAccessMode mode = RW;
            if (!findByName(kAccessModes, child.text, mode))
                fail("unknown access mode '" + child.text + "'");
            m_imposedAccessMode = mode;
        } else if (tag == "pInvalidator")
            context.deferInvalidator(*this, child.text);
        else if (tag == "pSelected")
            context.deferSelected(*this, child.text);
        else if (tag == "PollingTime") {
            const int64_t pollingTime = context.readInteger(*this, child);
            // A node without this element keeps -1, so a negative time from the description must
            // not get in. Zero is accepted.
            if (pollingTime < 0)
                fail("negative polling time");
            m_pollingTimeMs = pollingTime;
        } else if (tag == "Cachable") {
            ECachingMode mode = WriteThrough;
            if (!findByName(kCachingModes, child.text, mode))
                fail("unknown caching mode '" + child.text + "'");
            m_cachable = mode;
        } else if (tag == "Streamable") {
            // Like an unknown representation, an unknown value does not refuse the device's description.
            m_isStreamable = child.text == "Yes";
        } else if (tag == "Unit") {
            // An empty element is skipped so that it does not allocate the texts block for
            // nothing.
            if (!child.text.empty())
                texts().unit = child.text;
        } else if (tag == "Representation")
            findByName(kRepresentations, child.text, m_representation);
    }
}

// Runs after load, when the switch names have been recorded. Until then a switch that names a node
// has no usable node pointer.
void CNode::resolve(CLoadContext& context)
{
    context.resolve(*this, m_isImplemented, "pIsImplemented");
    context.resolve(*this, m_isAvailable, "pIsAvailable");
    context.resolve(*this, m_isLocked, "pIsLocked");
}

// Repeated pairs are removed once loading ends (CNodeMap::finishLoading): a search here would make loading
// quadratic in a node's fan-in.
void CNode::addReference(CNode* pTarget)
{
    if (pTarget == nullptr)
        return;
    // Both directions are stored: cacheValid walks m_references to find what this node reads, and
    // the target lists this node as a dependent.
    m_references.push_back(pTarget);
    pTarget->m_dependents.push_back(this);
}

// Adds the link in one direction only. This node does not read pSource, so pSource must not appear
// in m_references, where cacheValid would make this node's cache depend on it.
void CNode::addInvalidator(CNode* pSource)
{
    if (pSource != nullptr)
        pSource->m_dependents.push_back(this);
}

// Both ends are recorded so that the selected node can list its selectors. There is no null test
// here, so the caller must pass a node.
void CNode::addSelected(CNode* pSelected)
{
    m_selected.push_back(pSelected);
    pSelected->m_selecting.push_back(this);
}

void CNode::addCategory(CNode* pCategory)
{
    if (pCategory != nullptr && std::find(m_categories.begin(), m_categories.end(), pCategory) == m_categories.end())
        m_categories.push_back(pCategory);
}

void CNode::fail(const std::string& what) const
{
    throw GenICam::GenericException("Node '" + m_name + "': " + what);
}

void CNode::failAccess(const std::string& what) const
{
    throw GenICam::AccessException("Node '" + m_name + "': " + what);
}

void CNode::failRange(const std::string& what) const
{
    throw GenICam::OutOfRangeException("Node '" + m_name + "': " + what);
}

EAccessMode CNode::GetAccessMode() const
{
    CNodeMap::Lock lock(m_nodeMap);
    return accessMode();
}

// Runs compute with the property's bit set. If evaluation comes back to this node for the same
// property, the bit is found and fallback is returned instead of recursing. Different properties
// have separate bits, so computing the unit while the access mode is being computed is no cycle.
template <class Result, class Compute> Result CNode::guarded(Busy property, Result fallback, Compute compute) const
{
    if ((m_busy & property) != 0) {
        // A result found within a cycle depends on where the evaluation entered it.
        m_nodeMap.markUncacheable();
        return fallback;
    }
    // The guard comes before the bit is set: if it throws, no bit is left behind to make later
    // calls look like a cycle.
    EvaluationGuard guard(*this);
    m_busy |= property;
    // Clears the bit on return and on exception alike.
    struct Reset
    {
        uint8_t& busy;
        uint8_t property;
        ~Reset() { busy &= static_cast<uint8_t>(~property); }
    } reset{m_busy, property};
    return compute();
}

EAccessMode CNode::accessMode() const
{
    // Done before the generation is compared, so that a change of generation caused by the refresh
    // is noticed in this same call.
    m_nodeMap.refreshPortAccess();
    // invalidateAccess sets the stored generation to 0, which forces a new computation as long as
    // the node map's own generation is not 0.
    if (m_accessGeneration == m_nodeMap.accessGeneration() &&
        (m_isAccessPersistent || m_accessEpoch == m_nodeMap.epoch())) {
        // The mark passes the limit on to the caller: a node computing its mode from this one must
        // not store a persistent result either.
        if (!m_isAccessPersistent)
            m_nodeMap.markUncacheable();
        return m_cachedAccess;
    }
    // Counts marks before the computation. If anything read on the way calls markUncacheable, the
    // count differs afterwards and the result is good for the current epoch only.
    const uint64_t marks = m_nodeMap.uncacheableMarks();
    const EAccessMode mode = guarded(kAccessBusy, _CycleDetectAccessMode, [this] { return accessModeOnce(); });
    // Within a cycle the node being computed gives the cycle's mode; it is computed again from the top.
    if ((m_busy & kAccessBusy) == 0) {
        m_cachedAccess = mode;
        m_accessGeneration = m_nodeMap.accessGeneration();
        m_accessEpoch = m_nodeMap.epoch();
        m_isAccessPersistent = marks == m_nodeMap.uncacheableMarks();
    }
    return mode;
}

// In a cycle the node's own Representation element, or the undefined default, is the answer.
ERepresentation CNode::representation() const
{
    return guarded(kRepresentationBusy, m_representation, [this] { return ownRepresentation(); });
}

std::string CNode::unit() const
{
    return guarded(kUnitBusy, unitText(), [this] { return ownUnit(); });
}

// Has three outcomes: true or false for a known state, whenUnreadable for a node that cannot be
// read, and empty when the access mode ran into a cycle. The caller chooses whenUnreadable because
// the cautious answer differs between switches.
std::optional<bool> CNode::switchState(const ValueRef& ref, bool whenUnreadable) const
{
    if (!ref.isNode())
        return ref.intValue != 0;
    const EAccessMode mode = ref.node->accessMode();
    if (mode == _CycleDetectAccessMode)
        return std::nullopt;
    if (!IsReadable(mode))
        return whenUnreadable;
    try {
        return ref.node->getInt(false, false) != 0;
    } catch (const CEvaluationLimitException&) {
        // Must be caught before the general handler, since it derives from GenericException.
        // Taking the default here would let an evaluation go on after reaching its limit.
        throw;
    } catch (const GenICam::GenericException&) {
        // A read that fails now may succeed later.
        m_nodeMap.markUncacheable();
        return whenUnreadable;
    }
}

// The order matters: a node that is not implemented returns NI before its own mode is asked for,
// and NI is never weakened to NA by the availability switch. An empty switch state is passed up as
// the cycle mode at each step.
EAccessMode CNode::accessModeOnce() const
{
    // A switch that cannot be read counts as the safe answer: not implemented, not available, locked.
    if (m_isImplemented.isSet()) {
        const std::optional<bool> isImplemented = switchState(m_isImplemented, false);
        if (!isImplemented)
            return _CycleDetectAccessMode;
        if (!*isImplemented)
            return NI;
    }
    EAccessMode mode = ownAccessMode();
    if (mode == NI || mode == _CycleDetectAccessMode)
        return mode;
    if (m_isAvailable.isSet()) {
        const std::optional<bool> isAvailable = switchState(m_isAvailable, false);
        if (!isAvailable)
            return _CycleDetectAccessMode;
        if (!*isAvailable)
            return NA;
    }
    if (m_isLocked.isSet()) {
        const std::optional<bool> isLocked = switchState(m_isLocked, true);
        if (!isLocked)
            return _CycleDetectAccessMode;
        // A lock removes the write right and nothing else: RW becomes RO, RO stays RO, and WO
        // becomes NA.
        if (*isLocked)
            mode = combineAccess(mode, RO);
    }
    // An imposed mode can narrow the result but not widen it: imposing RW on an RO node still
    // gives RO.
    if (m_imposedAccessMode)
        mode = combineAccess(mode, *m_imposedAccessMode);
    return mode;
}

void CNode::requireReadable() const
{
    const EAccessMode mode = accessMode();
    if (!IsReadable(mode))
        failAccess(std::string("not readable (access mode ") + AccessModeName(mode) + ")");
}

void CNode::requireWritable() const
{
    const EAccessMode mode = accessMode();
    if (!IsWritable(mode))
        failAccess(std::string("not writable (access mode ") + AccessModeName(mode) + ")");
}

gcstring CNode::GetName(bool fullQualified) const
{
    return fullQualified ? "Device::" + m_name : m_name;
}

gcstring CNode::GetDeviceName() const
{
    return m_nodeMap.GetDeviceName();
}

INodeMap* CNode::GetNodeMap() const
{
    return &m_nodeMap;
}

ECachingMode CNode::GetCachingMode() const
{
    CNodeMap::Lock lock(m_nodeMap);
    return cachingMode();
}

ECachingMode CNode::cachingMode() const
{
    // The description's Cachable element takes precedence over what the node kind would derive,
    // and needs no cycle check because it reads no other node.
    if (m_cachable)
        return *m_cachable;
    return guarded(kCachingModeBusy, NoCache, [this] { return ownCachingMode(); });
}

ECachingMode CNode::ownCachingMode() const
{
    return NoCache;
}

void CNode::GetParents(NodeList_t& parents) const
{
    CNodeMap::Lock lock(m_nodeMap);
    // assign replaces the caller's list. Categories are kept apart from the dependents, so they
    // are added afterwards, skipping those already listed.
    parents.assign(m_dependents.begin(), m_dependents.end());
    for (CNode* pCategory : m_categories)
        if (std::find(parents.begin(), parents.end(), pCategory) == parents.end())
            parents.push_back(pCategory);
}

void CNode::GetChildren(NodeList_t& children) const
{
    CNodeMap::Lock lock(m_nodeMap);
    children.assign(m_references.begin(), m_references.end());
}

CallbackHandleType CNode::RegisterCallback(CNodeCallback* pCallback)
{
    // Ownership is taken before anything can throw, so the callback is deleted if registration
    // fails. The caller must not delete it after this call.
    std::unique_ptr<CNodeCallback> owned(pCallback);
    if (owned == nullptr)
        throw GenICam::InvalidArgumentException("Node '" + m_name + "': null callback");
    CNodeMap::Lock lock(m_nodeMap);
    auto entry = std::make_shared<CallbackEntry>();
    entry->callback = std::move(owned);
    entry->handle = m_nodeMap.nextCallbackHandle();
    m_callbacks.push_back(entry);
    return entry->handle;
}

// Entries are shared, so one copied earlier by collectCallbacks outlives its removal here.
// Clearing isActive tells the holder of such a copy that the callback was deregistered. An unknown
// handle gives false.
bool CNode::DeregisterCallback(CallbackHandleType hCallback)
{
    CNodeMap::Lock lock(m_nodeMap);
    const auto found = std::find_if(m_callbacks.begin(), m_callbacks.end(),
                                    [hCallback](const auto& entry) { return entry->handle == hCallback; });
    if (found == m_callbacks.end())
        return false;
    (*found)->isActive = false;
    m_callbacks.erase(found);
    return true;
}

// Appends without clearing, so callbacks of several nodes can be gathered into one list.
void CNode::collectCallbacks(std::vector<std::shared_ptr<CallbackEntry>>& callbacks) const
{
    callbacks.insert(callbacks.end(), m_callbacks.begin(), m_callbacks.end());
}

void CNode::InvalidateNode()
{
    CNodeMap::Lock lock(m_nodeMap);
    // The node drops its own cached state before the change is announced, so that reads caused by
    // the announcement do not find the old value.
    invalidate();
    m_nodeMap.notifyChanged(this);
}

bool CNode::cacheValid() const
{
    // Depth first over the references without recursion: valid when every node that decides for itself says so;
    // a cycle reads nothing that could be cached.
    const uint64_t mark = m_nodeMap.nextVisitMark();
    struct Step
    {
        const CNode* pNode;
        size_t next;
    };
    std::vector<Step> path;
    // Gives a node's validity if it can be told at once; otherwise puts the node on the path and
    // returns empty. A node already on the path closes a cycle and counts as not cached.
    auto enter = [&](const CNode* pNode) -> std::optional<bool> {
        if (const std::optional<bool> validity = pNode->ownCacheValidity())
            return validity;
        if (pNode->m_busy & kCacheBusy)
            return false;
        pNode->m_busy |= kCacheBusy;
        path.push_back({pNode, 0});
        return std::nullopt;
    };
    bool isValid = true;
    if (const std::optional<bool> validity = enter(this))
        return *validity;
    while (!path.empty()) {
        Step& step = path.back();
        // After a negative answer the loop keeps going just to unwind the path. Leaving at once
        // would keep busy bits set, and the next walk would take them for a cycle.
        if (!isValid || step.next == step.pNode->m_references.size()) {
            step.pNode->m_busy &= static_cast<uint8_t>(~kCacheBusy);
            step.pNode->m_visitMark = mark;
            path.pop_back();
            continue;
        }
        // The index advances before enter is called, because enter may grow the path and leave the
        // step reference dangling.
        const CNode* pReference = step.pNode->m_references[step.next++];
        // Nodes still on the path have no mark yet, so this shortcut does not hide a cycle.
        if (pReference->m_visitMark == mark)
            continue;
        if (const std::optional<bool> validity = enter(pReference)) {
            pReference->m_visitMark = mark;
            isValid = *validity;
        }
    }
    return isValid;
}

// Works for kinds with an integer value; for others getInt throws unless the kind overrides this.
std::string CNode::valueText(bool ignoreCache)
{
    return std::to_string(getInt(false, ignoreCache));
}

// Like the other operations below, it enters the guard and then calls the kind's hook. Kinds must
// reach other nodes through these wrappers, not the hooks, so that each hop counts against the
// limits. Access rights are not checked here.
int64_t CNode::getInt(bool verify, bool ignoreCache)
{
    EvaluationGuard guard(*this);
    return doGetInt(verify, ignoreCache);
}

void CNode::setInt(int64_t value, bool verify)
{
    EvaluationGuard guard(*this);
    doSetInt(value, verify);
}

double CNode::getFloat(bool verify, bool ignoreCache)
{
    EvaluationGuard guard(*this);
    return doGetFloat(verify, ignoreCache);
}

void CNode::setFloat(double value, bool verify)
{
    EvaluationGuard guard(*this);
    doSetFloat(value, verify);
}

int64_t CNode::getIntMin()
{
    EvaluationGuard guard(*this);
    return doGetIntMin();
}

int64_t CNode::getIntMax()
{
    EvaluationGuard guard(*this);
    return doGetIntMax();
}

int64_t CNode::getIntInc()
{
    EvaluationGuard guard(*this);
    return doGetIntInc();
}

double CNode::getFloatMin()
{
    EvaluationGuard guard(*this);
    return doGetFloatMin();
}

double CNode::getFloatMax()
{
    EvaluationGuard guard(*this);
    return doGetFloatMax();
}

std::pair<int64_t, int64_t> CNode::getIntRange()
{
    // One guard covers both limits, so a range counts as a single evaluation of this node.
    EvaluationGuard guard(*this);
    return doGetIntRange();
}

std::pair<double, double> CNode::getFloatRange()
{
    EvaluationGuard guard(*this);
    return doGetFloatRange();
}

int64_t CNode::doGetInt(bool /*verify*/, bool /*ignoreCache*/)
{
    fail("has no integer value (" + kind() + ")");
}

void CNode::doSetInt(int64_t /*value*/, bool /*verify*/)
{
    fail("takes no integer value (" + kind() + ")");
}

// Lets integer kinds answer float reads without an override. Integers beyond 2^53 may lose their
// lowest digits.
double CNode::doGetFloat(bool verify, bool ignoreCache)
{
    return static_cast<double>(doGetInt(verify, ignoreCache));
}

void CNode::doSetFloat(double value, bool verify)
{
    // Halves round away from zero: 2.5 is set as 3 and -2.5 as -3.
    const double rounded = std::round(value);
    // The bounds are -2^63 and 2^63, both exact as doubles. The upper one is excluded because it
    // is one above the largest int64_t. Infinity and NaN fail the isfinite test; converting such
    // values to an integer would be undefined.
    if (!std::isfinite(rounded) || rounded < -9.223372036854775808e18 || rounded >= 9.223372036854775808e18)
        failRange("value " + std::to_string(value) + " outside the 64-bit range");
    doSetInt(static_cast<int64_t>(rounded), verify);
}

int64_t CNode::doGetIntMin()
{
    return std::numeric_limits<int64_t>::min();
}

int64_t CNode::doGetIntMax()
{
    return std::numeric_limits<int64_t>::max();
}

// The float limits follow the integer ones, so a kind that overrides doGetIntMin gets a matching
// float limit.
double CNode::doGetFloatMin()
{
    return static_cast<double>(doGetIntMin());
}

double CNode::doGetFloatMax()
{
    return static_cast<double>(doGetIntMax());
}

// A constant is held in both integer and float form, so no conversion is needed here. A reference
// that was never set reads as its initial 0.
int64_t CNode::refInt(const ValueRef& ref, bool verify, bool ignoreCache)
{
    if (ref.isNode())
        return ref.node->getInt(verify, ignoreCache);
    return ref.intValue;
}

double CNode::refFloat(const ValueRef& ref, bool verify, bool ignoreCache)
{
    if (ref.isNode())
        return ref.node->getFloat(verify, ignoreCache);
    return ref.floatValue;
}

void CNode::setRefInt(ValueRef& ref, int64_t value, bool verify)
{
    if (ref.isNode())
        return ref.node->setInt(value, verify);
    // Both forms are updated together, otherwise refFloat would still return the old constant.
    ref.intValue = value;
    ref.floatValue = static_cast<double>(value);
    m_nodeMap.notifyChanged(this);
}

void CNode::setRefFloat(ValueRef& ref, double value, bool verify)
{
    if (ref.isNode())
        return ref.node->setFloat(value, verify);
    ref.floatValue = value;
    // The cast cuts off the fraction, so 2.7 is kept as 2. Values that are not finite or lie near
    // the 64-bit limits are stored as 0, since casting them could be undefined.
    ref.intValue = std::isfinite(value) && std::fabs(value) < 9.2e18 ? static_cast<int64_t>(value) : 0;
    m_nodeMap.notifyChanged(this);
}

EAccessMode CNode::refAccess(const ValueRef& ref) const
{
    // A constant counts as RW because setRefInt and setRefFloat can change it in place.
    return ref.isNode() ? ref.node->accessMode() : RW;
}

// Takes the lock first, so the access mode checked and the value read belong to the same state.
// toText relies on the check made here.
gcstring CValueNode::ToString(bool verify, bool ignoreCache)
{
    CNodeMap::Lock lock(nodeMap());
    requireReadable();
    return toText(verify, ignoreCache);
}

void CValueNode::FromString(const gcstring& valueText, bool verify)
{
    CNodeMap::Lock lock(nodeMap());
    requireWritable();
    fromText(valueText, verify);
}

bool CValueNode::IsValueCacheValid() const
{
    CNodeMap::Lock lock(nodeMap());
    return cacheValid();
}

std::string CValueNode::toText(bool /*verify*/, bool ignoreCache)
{
    return valueText(ignoreCache);
}

// Kinds that accept text override this; the others throw even when the node is writable.
void CValueNode::fromText(const std::string& /*valueText*/, bool /*verify*/)
{
    fail("takes no value from text");
}

bool CValueNode::IsSelector() const
{
    CNodeMap::Lock lock(nodeMap());
    return !m_selected.empty();
}

void CValueNode::GetSelectedFeatures(FeatureList_t& features) const
{
    CNodeMap::Lock lock(nodeMap());
    features.clear();
    // Selected nodes without a value interface are left out, so the list can be shorter than
    // m_selected, or empty for a node that IsSelector reports as a selector.
    for (CNode* pNode : m_selected) {
        if (auto* pValue = dynamic_cast<IValue*>(pNode))
            features.push_back(pValue);
    }
}

void CValueNode::GetSelectingFeatures(FeatureList_t& features) const
{
    CNodeMap::Lock lock(nodeMap());
    features.clear();
    // Filters the opposite direction, filled by addSelected, in the same way.
    for (CNode* pNode : m_selecting) {
        if (auto* pValue = dynamic_cast<IValue*>(pNode))
            features.push_back(pValue);
    }
}

} // namespace zv::GenApi
