/*
 * Keeps a set of nodes addressed by name, tells those that depend on a node when it changes, and
 * turns references from names into pointers while a description loads. Nodes go in through
 * addNode, CLoadContext then resolves their references, and finishLoading comes last because it
 * compacts the completed lists. Afterwards operations such as GetNode, Connect and Poll take a
 * Lock, whose nesting depth marks out the epochs that refreshPortAccess relies on. Connect and
 * Poll feed notifyChanged, which walks the dependents, calls some callbacks directly and leaves
 * the others for the outermost Lock to deliver once it has unlocked.
 */
#include "CNodeMap.h"

#include "CRegisterNodes.h"

#include <algorithm>
#include <cmath>

namespace zv::GenApi {

CNodeMap::Lock::Lock(const CNodeMap& nodeMap) : m_nodeMap(const_cast<CNodeMap&>(nodeMap))
{
    m_nodeMap.m_mutex.lock();
    // Only the step from depth 0 to 1 starts a new epoch. Nested locks stay in the current one, so
    // what was checked once per epoch is not checked again until the lock has been fully released
    // and taken anew.
    if (++m_nodeMap.m_lockDepth == 1)
        ++m_nodeMap.m_epoch;
}

CNodeMap::Lock::~Lock()
{
    // Holds shared pointers, so the entries outlive the unlock even if a callback destroys the
    // node map.
    std::vector<std::shared_ptr<CNode::CallbackEntry>> pending;
    // The swap happens while the mutex is still held, so each queued entry goes to exactly one
    // lock holder. Leaving a nested lock (depth 2 to 1) delivers nothing.
    if (--m_nodeMap.m_lockDepth == 0)
        pending.swap(m_nodeMap.m_pendingOutsideLock);
    m_nodeMap.m_mutex.unlock();
    // The node map may be gone once a callback returns: only the copies are touched from here on.
    for (const auto& entry : pending) {
        // Tested right before the call, because an earlier callback in this loop may have
        // deactivated a later entry.
        if (!entry->isActive)
            continue;
        // This runs in a destructor, which is noexcept by default: an exception leaving it would
        // terminate the process.
        try {
            (*entry->callback)(cbPostOutsideLock);
        } catch (...) {
            // A callback's failure is its own; the change it reports has happened.
        }
    }
}

CNodeMap::CNodeMap(std::string deviceName) : m_deviceName(std::move(deviceName)) {}

CNodeMap::~CNodeMap()
{
    // Writes through every registered pointer, so a watcher has to call removeWatcher before its
    // own pointer variable goes away.
    for (CNodeMap** ppNodeMap : m_watchers)
        *ppNodeMap = nullptr;
}

void CNodeMap::addWatcher(CNodeMap** ppNodeMap)
{
    Lock lock(*this);
    m_watchers.push_back(ppNodeMap);
}

void CNodeMap::removeWatcher(CNodeMap** ppNodeMap)
{
    Lock lock(*this);
    // Removes every registration of this pointer; one that was never added leaves the list as it
    // is.
    m_watchers.erase(std::remove(m_watchers.begin(), m_watchers.end(), ppNodeMap), m_watchers.end());
}

void CNodeMap::addNode(std::unique_ptr<CNode> node)
{
    // The key is a view into the node's own name. It stays valid when m_nodes grows, since only
    // the unique_ptr moves and not the node. On a duplicate name nothing is inserted and the new
    // node is destroyed with the argument.
    if (!m_byName.emplace(std::string_view(node->name()), node.get()).second)
        throw GenICam::GenericException("Node '" + node->name() + "': defined twice");
    if (auto* pPort = dynamic_cast<CPortNode*>(node.get()))
        m_ports.push_back(pPort);
    m_nodes.push_back(std::move(node));
}

CNode* CNodeMap::findNode(const std::string& name) const
{
    // Takes no lock itself: GetNode and Connect hold it around the call.
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : found->second;
}

void CNodeMap::finishLoading()
{
    // References were recorded as found: each list keeps the first of equal entries, in one pass per list.
    auto removeRepeats = [this](std::vector<CNode*>& list) {
        // A fresh mark per list makes clearing the old marks unnecessary. The list is compacted in
        // place and keeps its order: A, B, A, C becomes A, B, C with kept at 3.
        const uint64_t mark = ++m_lastVisitMark;
        size_t kept = 0;
        for (CNode* pNode : list) {
            if (pNode->m_visitMark != mark) {
                pNode->m_visitMark = mark;
                list[kept++] = pNode;
            }
        }
        list.resize(kept);
    };
    for (const auto& node : m_nodes) {
        removeRepeats(node->m_dependents);
        removeRepeats(node->m_references);
        // A negative polling time means the node is not polled; 0 means it is read at every Poll.
        if (node->GetPollingTime() >= 0)
            m_polledNodes.push_back({node.get(), 0, std::nullopt});
    }
    // Runs after all ports are known, because m_portAccess is parallel to m_ports by index. With
    // the undefined mode as the start value, the first real mode found counts as a change.
    m_portAccess.assign(m_ports.size(), _UndefinedAccesMode);
}

void CNodeMap::enterEvaluation(const CNode& node)
{
    // Depth 0 means a new outermost evaluation, which gets the full step budget. Depth alone would
    // not bound the work: if each node refers to the next one twice, 17 levels without cached
    // results take 1 + 2 + ... + 65536 = 131071 steps, over the limit at a modest depth.
    if (m_evaluationDepth == 0)
        m_evaluationSteps = 0;
    // Both limits throw before the depth is raised, so leaveEvaluation belongs only to calls that
    // returned normally. 64 nested levels pass and the 65th throws.
    if (m_evaluationDepth >= kMaxEvaluationDepth)
        throw CEvaluationLimitException("Node '" + node.name() + "': references nested deeper than " +
                                        std::to_string(kMaxEvaluationDepth) + " (a reference cycle?)");
    if (++m_evaluationSteps > kMaxEvaluationSteps)
        throw CEvaluationLimitException("Node '" + node.name() + "': evaluation takes more than " +
                                        std::to_string(kMaxEvaluationSteps) + " steps");
    ++m_evaluationDepth;
}

void CNodeMap::refreshPortAccess()
{
    if (m_portCheckEpoch == m_epoch)
        return;
    // Recorded before the ports are asked, so a nested call in the same epoch returns at once
    // instead of starting over.
    m_portCheckEpoch = m_epoch;
    for (size_t index = 0; index < m_ports.size(); ++index) {
        const EAccessMode mode = m_ports[index]->connectedAccessMode();
        if (mode != m_portAccess[index]) {
            m_portAccess[index] = mode;
            ++m_accessGeneration;
        }
    }
}

CRegisterCache& CNodeMap::registerCache(CPortNode* pPort, uint64_t address, int64_t length)
{
    // Inserts an empty slot for a new key. The returned reference survives a rehash because the
    // map holds a pointer to the cache. The caller enters itself in readers; that is not done
    // here.
    auto& cache = m_registerCaches[RegisterKey{pPort, address, length}];
    if (cache == nullptr) {
        cache = std::make_unique<CRegisterCache>();
        cache->pPort = pPort;
        cache->address = address;
        cache->length = length;
    }
    return *cache;
}

void CNodeMap::releaseRegisterCache(CRegisterCache& cache, CNode* pReader)
{
    // Removes the reader by overwriting it with the last one, so the order of readers is not kept.
    auto found = std::find(cache.readers.begin(), cache.readers.end(), pReader);
    if (found != cache.readers.end()) {
        *found = cache.readers.back();
        cache.readers.pop_back();
    }
    // The key is copied from the cache before the erase frees it. After the last reader has left,
    // the caller's reference dangles.
    if (cache.readers.empty())
        m_registerCaches.erase(RegisterKey{cache.pPort, cache.address, cache.length});
}

void CNodeMap::GetNodes(NodeList_t& nodes) const
{
    Lock lock(*this);
    // The caller receives plain pointers; the node map keeps ownership, so they are valid only as
    // long as it exists.
    nodes.clear();
    for (const auto& node : m_nodes)
        nodes.push_back(node.get());
}

INode* CNodeMap::GetNode(const gcstring& name) const
{
    Lock lock(*this);
    return findNode(name);
}

void CNodeMap::InvalidateNodes() const
{
    Lock lock(*this);
    // Every node is reached directly, so no walk over dependents is needed, and notifyChanged is
    // not called here.
    for (const auto& node : m_nodes)
        node->invalidateOwnCache();
    const_cast<CNodeMap*>(this)->dropCachedAccessModes();
}

bool CNodeMap::Connect(IPort* pPort, const gcstring& portName) const
{
    Lock lock(*this);
    // An unknown name and a node that is no port both end as null here, and the caller gets false.
    auto* pNode = dynamic_cast<CPortNode*>(findNode(portName));
    if (pNode == nullptr)
        return false;
    pNode->connect(pPort);
    // The ports may already have been checked in this epoch, so refreshPortAccess would not notice
    // the new connection. Dropping the modes before notifyChanged lets callbacks inside the lock
    // see the new ones.
    const_cast<CNodeMap*>(this)->dropCachedAccessModes();
    const_cast<CNodeMap*>(this)->notifyChanged(pNode);
    return true;
}

bool CNodeMap::Connect(IPort* pPort) const
{
    return Connect(pPort, "Device");
}

// If B and C depend on A, and D on both, a change of A visits A, B, C, D: D is marked while B is
// handled, so C skips it. The marks also end the walk where references form a cycle.
void CNodeMap::notifyChanged(CNode* pOrigin)
{
    // Breadth first over the dependents; each node once, even where references join again. The nodes sharing
    // the origin's register changed with it; those sharing an invalidated register are invalidated with it.
    const uint64_t mark = ++m_lastVisitMark;
    std::vector<CNode*> changed{pOrigin};
    pOrigin->m_visitMark = mark;
    pOrigin->invalidateAccess();
    auto addSharers = [&changed, mark](const CNode* pNode, bool isInvalidated) {
        if (const std::vector<CNode*>* pSharers = pNode->sharers()) {
            for (CNode* pSharer : *pSharers) {
                if (pSharer->m_visitMark != mark) {
                    pSharer->m_visitMark = mark;
                    if (isInvalidated)
                        pSharer->invalidate();
                    else
                        pSharer->invalidateAccess();
                    changed.push_back(pSharer);
                }
            }
        }
    };
    addSharers(pOrigin, false);
    // The list is queue and result in one. It grows during the loop, which may move its storage,
    // hence the index instead of iterators.
    for (size_t index = 0; index < changed.size(); ++index) {
        for (CNode* pDependent : changed[index]->dependents()) {
            if (pDependent->m_visitMark != mark) {
                pDependent->m_visitMark = mark;
                pDependent->invalidate();
                changed.push_back(pDependent);
                addSharers(pDependent, true);
            }
        }
    }
    // Collected after the walk is complete, so a callback inside the lock finds all affected nodes
    // already invalidated. It may change nodes itself: this walk no longer needs its marks.
    std::vector<std::shared_ptr<CNode::CallbackEntry>> callbacks;
    for (CNode* pNode : changed)
        pNode->collectCallbacks(callbacks);
    for (const auto& entry : callbacks) {
        if (entry->callback->GetCallbackType() == cbPostOutsideLock) {
            m_pendingOutsideLock.push_back(entry);
        } else if (entry->isActive) {
            try {
                (*entry->callback)(cbPostInsideLock);
            } catch (...) {
                // As outside the lock: the change has happened whatever the callback does.
            }
        }
    }
}

void CNodeMap::Poll(int64_t elapsedTime)
{
    Lock lock(*this);
    for (PolledNode& polled : m_polledNodes) {
        CNode* pNode = polled.pNode;
        // Negative times count as 0. With a polling time of 1000 and calls of 400, the third call
        // reaches 1200 and reads the node; the surplus of 200 is discarded.
        polled.elapsedMs += std::max<int64_t>(elapsedTime, 0);
        if (polled.elapsedMs < pNode->GetPollingTime())
            continue;
        polled.elapsedMs = 0;
        try {
            if (!pNode->isReadable())
                continue;
            // A valid cache is preferred to the text of the last poll, as it may be newer. With
            // neither available, the first read only records the text and reports no change.
            std::optional<std::string> before = polled.lastText;
            if (pNode->cacheValid())
                before = pNode->valueText(false);
            const std::string after = pNode->valueText(true);
            polled.lastText = after;
            if (!before || *before != after)
                notifyChanged(pNode);
        } catch (const GenICam::GenericException&) {
            // A node that cannot be read now is polled again when its time runs out next.
        }
    }
}

std::vector<CPortNode*> CNodeMap::chunkPorts() const
{
    std::vector<CPortNode*> ports;
    for (CPortNode* pPort : m_ports) {
        if (pPort->chunkId())
            ports.push_back(pPort);
    }
    return ports;
}

std::vector<CPortNode*> CNodeMap::eventPorts() const
{
    std::vector<CPortNode*> ports;
    for (CPortNode* pPort : m_ports) {
        if (pPort->eventId())
            ports.push_back(pPort);
    }
    return ports;
}

// ---- Loading context

void CLoadContext::readRefElement(const CNode& owner, const XmlElement& child, bool isPointer, ValueRef& ref,
                                  bool isFloat) const
{
    // Checked before anything is stored, so a constant and a pointer for the same ref are refused
    // just like two of one kind.
    if (ref.isSet())
        throw GenICam::GenericException("Node '" + owner.name() + "': " + child.name + " given twice");
    if (isPointer) {
        if (child.text.empty())
            throw GenICam::GenericException("Node '" + owner.name() + "': empty " + child.name);
        // Only the name is kept, because the node referred to may not be loaded yet; resolve turns
        // it into a pointer later.
        ref.kind = ValueRef::Kind::Node;
        ref.nameIndex = addName(child.text);
        return;
    }
    ref.kind = ValueRef::Kind::Constant;
    // Integers are tried first even for floats, so a large whole number keeps its exact intValue.
    // "5" gives 5 and 5.0; "2.5" is accepted only with isFloat and gives 2 and 2.5.
    if (parseInteger(child.text, ref.intValue)) {
        ref.floatValue = static_cast<double>(ref.intValue);
        return;
    }
    if (isFloat && parseFloat(child.text, ref.floatValue)) {
        // Converting a double beyond the 64-bit range is undefined behaviour, so NaN, infinities
        // and values like 1e19 get the integer 0.
        ref.intValue = std::isfinite(ref.floatValue) && std::fabs(ref.floatValue) < 9.2e18
                           ? static_cast<int64_t>(ref.floatValue)
                           : 0;
        return;
    }
    throw GenICam::GenericException("Node '" + owner.name() + "': " + child.name + " '" + child.text +
                                    "' is no number");
}

void CLoadContext::readRef(const CNode& owner, const XmlElement& element, const char* constantName,
                           const char* pointerName, ValueRef& ref, bool isFloat) const
{
    // Other children are skipped, and with no match ref stays as it was, so whether the value is
    // mandatory is for the caller to decide.
    for (const XmlElement& child : element.children) {
        if (child.name == constantName)
            readRefElement(owner, child, false, ref, isFloat);
        else if (child.name == pointerName)
            readRefElement(owner, child, true, ref, isFloat);
    }
}

CNode* CLoadContext::findNode(const CNode& owner, const std::string& name, const char* role) const
{
    CNode* pNode = m_nodeMap.findNode(name);
    if (pNode == nullptr)
        throw GenICam::GenericException("Node '" + owner.name() + "': " + role + " '" + name + "' does not exist");
    return pNode;
}

void CLoadContext::resolve(CNode& owner, ValueRef& ref, const char* role) const
{
    // Constants need no resolving and create no dependency.
    if (!ref.isNode())
        return;
    ref.node = findNode(owner, nameOf(ref), role);
    owner.addReference(ref.node);
}

void CLoadContext::resolveDeferred() const
{
    // An unknown name throws and ends the loop, leaving the entries after it unresolved.
    for (const Deferred& deferred : m_deferred) {
        const std::string& name = m_names[deferred.nameIndex];
        if (deferred.isSelected)
            deferred.pOwner->addSelected(findNode(*deferred.pOwner, name, "pSelected"));
        else
            deferred.pOwner->addInvalidator(findNode(*deferred.pOwner, name, "pInvalidator"));
    }
}

int64_t CLoadContext::readInteger(const CNode& owner, const XmlElement& child) const
{
    int64_t value = 0;
    if (!parseInteger(child.text, value))
        throw GenICam::GenericException("Node '" + owner.name() + "': " + child.name + " '" + child.text +
                                        "' is no integer");
    return value;
}

} // namespace zv::GenApi
