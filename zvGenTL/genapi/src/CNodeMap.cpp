#include "CNodeMap.h"

#include "CRegisterNodes.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace zv::GenApi {

CNodeMap::Lock::Lock(const CNodeMap& nodeMap) : m_nodeMap(const_cast<CNodeMap&>(nodeMap))
{
    m_nodeMap.m_mutex.lock();
    ++m_nodeMap.m_lockDepth;
}

CNodeMap::Lock::~Lock()
{
    std::vector<std::shared_ptr<CNode::CallbackEntry>> pending;
    if (--m_nodeMap.m_lockDepth == 0)
        pending.swap(m_nodeMap.m_pendingOutsideLock);
    m_nodeMap.m_mutex.unlock();
    // The node map may be gone once a callback returns: only the copies are touched from here on.
    for (const auto& entry : pending) {
        if (!entry->isActive)
            continue;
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
    m_watchers.erase(std::remove(m_watchers.begin(), m_watchers.end(), ppNodeMap), m_watchers.end());
}

void CNodeMap::addNode(std::unique_ptr<CNode> node)
{
    if (!m_byName.emplace(node->name(), node.get()).second)
        throw GenICam::GenericException("Node '" + node->name() + "': defined twice");
    if (auto* pPort = dynamic_cast<CPortNode*>(node.get()))
        m_ports.push_back(pPort);
    m_nodes.push_back(std::move(node));
}

CNode* CNodeMap::findNode(const std::string& name) const
{
    const auto found = m_byName.find(name);
    return found == m_byName.end() ? nullptr : found->second;
}

void CNodeMap::finishLoading()
{
    for (const auto& node : m_nodes) {
        if (node->GetPollingTime() >= 0)
            m_polledNodes.push_back(node.get());
    }
}

void CNodeMap::GetNodes(NodeList_t& nodes) const
{
    Lock lock(*this);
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
    for (const auto& node : m_nodes)
        node->invalidateOwnCache();
}

bool CNodeMap::Connect(IPort* pPort, const gcstring& portName) const
{
    Lock lock(*this);
    auto* pNode = dynamic_cast<CPortNode*>(findNode(portName));
    if (pNode == nullptr)
        return false;
    pNode->connect(pPort);
    const_cast<CNodeMap*>(this)->notifyChanged(pNode);
    return true;
}

bool CNodeMap::Connect(IPort* pPort) const
{
    return Connect(pPort, "Device");
}

void CNodeMap::notifyChanged(CNode* pOrigin)
{
    // Breadth first over the dependents; each node once, even where references join again.
    std::vector<CNode*> changed{pOrigin};
    std::unordered_set<CNode*> seen{pOrigin};
    for (size_t index = 0; index < changed.size(); ++index) {
        for (CNode* pDependent : changed[index]->dependents()) {
            if (seen.insert(pDependent).second) {
                pDependent->invalidateOwnCache();
                changed.push_back(pDependent);
            }
        }
    }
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
    for (CNode* pNode : m_polledNodes) {
        pNode->m_pollingElapsedMs += std::max<int64_t>(elapsedTime, 0);
        if (pNode->m_pollingElapsedMs < pNode->GetPollingTime())
            continue;
        pNode->m_pollingElapsedMs = 0;
        if (!pNode->isReadable())
            continue;
        try {
            std::optional<std::string> before = pNode->m_lastPolledText;
            if (pNode->cacheValid())
                before = pNode->valueText(false);
            const std::string after = pNode->valueText(true);
            pNode->m_lastPolledText = after;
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
    if (ref.isSet())
        throw GenICam::GenericException("Node '" + owner.name() + "': " + child.name + " given twice");
    if (isPointer) {
        if (child.text.empty())
            throw GenICam::GenericException("Node '" + owner.name() + "': empty " + child.name);
        ref.kind = ValueRef::Kind::Node;
        ref.nodeName = child.text;
        return;
    }
    ref.kind = ValueRef::Kind::Constant;
    ref.text = child.text;
    if (parseInteger(child.text, ref.intValue)) {
        ref.floatValue = static_cast<double>(ref.intValue);
        return;
    }
    if (isFloat && parseFloat(child.text, ref.floatValue)) {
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
    if (!ref.isNode())
        return;
    ref.node = findNode(owner, ref.nodeName, role);
    owner.addReference(ref.node);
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
