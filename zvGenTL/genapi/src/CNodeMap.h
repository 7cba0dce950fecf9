#pragma once

#include "CNode.h"

#include <genapi/CNodeMapRef.h>
#include <genapi/Interfaces.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zv::GenApi {

class CPortNode;

// The node map: owns the nodes, serialises every access to nodes, caches and ports with one recursive lock, and
// calls the callbacks of changed nodes (those of type cbPostOutsideLock once the outermost holder released it).
class CNodeMap : public INodeMap, public IDeviceInfo
{
public:
    // Deepest nesting of node evaluations (a value through its references); deeper means a reference cycle.
    static constexpr int kMaxEvaluationDepth = 64;

    explicit CNodeMap(std::string deviceName);
    ~CNodeMap() override;
    CNodeMap(const CNodeMap&) = delete;
    CNodeMap& operator=(const CNodeMap&) = delete;

    // INodeMap
    void GetNodes(NodeList_t& nodes) const override;
    INode* GetNode(const gcstring& name) const override;
    void InvalidateNodes() const override;
    bool Connect(IPort* pPort, const gcstring& portName) const override;
    bool Connect(IPort* pPort) const override;
    gcstring GetDeviceName() override { return m_deviceName; }
    void Poll(int64_t elapsedTime) override;
    uint64_t GetNumNodes() const override { return m_nodes.size(); }

    // IDeviceInfo
    gcstring GetVendorName() override { return m_vendorName; }
    gcstring GetModelName() override { return m_modelName; }
    void GetDeviceVersion(uint16_t& major, uint16_t& minor, uint16_t& subMinor) override
    {
        major = m_deviceVersion[0];
        minor = m_deviceVersion[1];
        subMinor = m_deviceVersion[2];
    }
    // Loading: the root element's texts.
    void setDeviceInfo(std::string vendorName, std::string modelName, uint16_t major, uint16_t minor,
                       uint16_t subMinor)
    {
        m_vendorName = std::move(vendorName);
        m_modelName = std::move(modelName);
        m_deviceVersion = {major, minor, subMinor};
    }

    // Holds the node map's lock; the last holder to leave calls the queued outside-lock callbacks.
    class Lock
    {
    public:
        explicit Lock(const CNodeMap& nodeMap);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        CNodeMap& m_nodeMap;
    };

    // Loading.
    void addNode(std::unique_ptr<CNode> node);
    CNode* findNode(const std::string& name) const;
    const std::vector<std::unique_ptr<CNode>>& nodes() const { return m_nodes; }
    // Called once every node resolved its references.
    void finishLoading();

    // Lock held: invalidates the node and everything depending on it, and calls or queues their callbacks.
    void notifyChanged(CNode* pOrigin);
    int& evaluationDepth() { return m_evaluationDepth; }
    CallbackHandleType nextCallbackHandle() { return ++m_lastCallbackHandle; }

    // An adapter's pointer to this node map, cleared when the node map goes first.
    void addWatcher(CNodeMap** ppNodeMap);
    void removeWatcher(CNodeMap** ppNodeMap);

    // Lock held: the chunk ports (ChunkID) and the event ports (EventID).
    std::vector<CPortNode*> chunkPorts() const;
    std::vector<CPortNode*> eventPorts() const;

private:
    friend class Lock;

    std::string m_deviceName;
    std::string m_vendorName;
    std::string m_modelName;
    std::array<uint16_t, 3> m_deviceVersion{};
    std::vector<std::unique_ptr<CNode>> m_nodes;
    std::unordered_map<std::string, CNode*> m_byName;
    std::vector<CNode*> m_polledNodes;
    std::vector<CPortNode*> m_ports;

    // Guards every node's state, every cache and every port call; recursive: node operations nest.
    mutable std::recursive_mutex m_mutex;
    // Below: guarded by m_mutex.
    int m_lockDepth{0};
    int m_evaluationDepth{0};
    CallbackHandleType m_lastCallbackHandle{0};
    std::vector<std::shared_ptr<CNode::CallbackEntry>> m_pendingOutsideLock;
    std::vector<CNodeMap**> m_watchers;
};

// What nodes need while they load.
class CLoadContext
{
public:
    CLoadContext(CNodeMap& nodeMap, const DescriptionLimits& limits) : m_nodeMap(nodeMap), m_limits(limits) {}

    // Reads the constant element or the pointer element into ref; a malformed constant throws.
    void readRef(const CNode& owner, const XmlElement& element, const char* constantName, const char* pointerName,
                 ValueRef& ref, bool isFloat = false) const;
    // Reads one constant or pointer element into ref.
    void readRefElement(const CNode& owner, const XmlElement& child, bool isPointer, ValueRef& ref, bool isFloat) const;
    // Resolves a pointer of ref and records the dependency.
    void resolve(CNode& owner, ValueRef& ref, const char* role) const;
    CNode* findNode(const CNode& owner, const std::string& name, const char* role) const;
    int64_t readInteger(const CNode& owner, const XmlElement& child) const;

    CNodeMap& nodeMap() const { return m_nodeMap; }
    const DescriptionLimits& limits() const { return m_limits; }

private:
    CNodeMap& m_nodeMap;
    const DescriptionLimits& m_limits;
};

} // namespace zv::GenApi
