#pragma once

#include "CNode.h"

#include <genapi/CNodeMapRef.h>
#include <genapi/Interfaces.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zv::GenApi {

class CPortNode;
class CRegisterNode;

// The bytes of one register (port, address, length), shared by every register node that reads it.
struct CRegisterCache
{
    CPortNode* pPort{nullptr};
    uint64_t address{0};
    int64_t length{0};
    std::vector<uint8_t> bytes;
    bool isValid{false};
    // The register nodes at this register now.
    std::vector<CNode*> readers;
};

// The node map: owns the nodes, serialises every access to nodes, caches and ports with one recursive lock, and
// calls the callbacks of changed nodes (those of type cbPostOutsideLock once the outermost holder released it).
class CNodeMap : public INodeMap, public IDeviceInfo
{
public:
    // Deepest nesting of node evaluations (a value, limit or access mode through its references); deeper means a
    // reference cycle or a hostile description. The polling and event threads run with 256 KiB stacks: the
    // deepest evaluation fits them.
    static constexpr int kMaxEvaluationDepth = 64;
    // Most node evaluations one outermost evaluation may make.
    static constexpr uint64_t kMaxEvaluationSteps = 100000;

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
    // The one copy of an element name that nodes point to.
    const std::string& internKind(const std::string& kind) { return *m_kinds.insert(kind).first; }
    CNode* findNode(const std::string& name) const;
    const std::vector<std::unique_ptr<CNode>>& nodes() const { return m_nodes; }
    // Called once every node resolved its references.
    void finishLoading();

    // Lock held: invalidates the node and everything depending on it, and calls or queues their callbacks.
    void notifyChanged(CNode* pOrigin);
    CallbackHandleType nextCallbackHandle() { return ++m_lastCallbackHandle; }

    // Lock held: one level of evaluation of the node; past the depth or step limit a CEvaluationLimitException
    // naming it.
    void enterEvaluation(const CNode& node);
    void leaveEvaluation() { --m_evaluationDepth; }
    // Cached access modes: valid within the lock's epoch, or while the generation stays, unless something the
    // evaluation read may change unseen (marked).
    uint64_t epoch() const { return m_epoch; }
    uint64_t accessGeneration() const { return m_accessGeneration; }
    void markUncacheable() { ++m_uncacheableMarks; }
    uint64_t uncacheableMarks() const { return m_uncacheableMarks; }
    // Once per epoch: a port whose access mode changed ends every cached access mode.
    void refreshPortAccess();
    void dropCachedAccessModes() { ++m_accessGeneration; }
    // A new mark for a walk over the nodes (CNode::m_visitMark).
    uint64_t nextVisitMark() { return ++m_lastVisitMark; }

    // Lock held: the shared bytes of a register; release leaves them (freed with their last reader).
    CRegisterCache& registerCache(CPortNode* pPort, uint64_t address, int64_t length);
    void releaseRegisterCache(CRegisterCache& cache, CNode* pReader);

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
    std::unordered_set<std::string> m_kinds;
    // Keys are the nodes' own names.
    std::unordered_map<std::string_view, CNode*> m_byName;
    // Polling bookkeeping of the polled nodes (Poll).
    struct PolledNode
    {
        CNode* pNode;
        int64_t elapsedMs{0};
        std::optional<std::string> lastText;
    };
    std::vector<PolledNode> m_polledNodes;
    std::vector<CPortNode*> m_ports;

    // Guards every node's state, every cache and every port call; recursive: node operations nest.
    mutable std::recursive_mutex m_mutex;
    // Below: guarded by m_mutex.
    int m_lockDepth{0};
    int m_evaluationDepth{0};
    uint64_t m_evaluationSteps{0};
    uint64_t m_epoch{0};
    uint64_t m_accessGeneration{1};
    uint64_t m_uncacheableMarks{0};
    uint64_t m_portCheckEpoch{0};
    std::vector<EAccessMode> m_portAccess;
    uint64_t m_lastVisitMark{0};
    struct RegisterKey
    {
        CPortNode* pPort;
        uint64_t address;
        int64_t length;
        bool operator==(const RegisterKey&) const = default;
    };
    struct RegisterKeyHash
    {
        size_t operator()(const RegisterKey& key) const
        {
            return std::hash<uint64_t>()(key.address * 31 + static_cast<uint64_t>(key.length)) ^
                   std::hash<const void*>()(key.pPort);
        }
    };
    std::unordered_map<RegisterKey, std::unique_ptr<CRegisterCache>, RegisterKeyHash> m_registerCaches;
    CallbackHandleType m_lastCallbackHandle{0};
    std::vector<std::shared_ptr<CNode::CallbackEntry>> m_pendingOutsideLock;
    std::vector<CNodeMap**> m_watchers;
};

// What nodes need while they load.
class CLoadContext
{
public:
    CLoadContext(CNodeMap& nodeMap, const DescriptionLimits& limits) : m_nodeMap(nodeMap), m_limits(limits) {}

    // Loading is done: the names of references are dropped.
    ~CLoadContext() = default;
    // A pInvalidator or pSelected of the owner, resolved after every node's own references.
    void deferInvalidator(CNode& owner, const std::string& name) { m_deferred.push_back({&owner, addName(name), false}); }
    void deferSelected(CNode& owner, const std::string& name) { m_deferred.push_back({&owner, addName(name), true}); }
    void resolveDeferred() const;
    // Keeps a referenced node's name until the references are resolved.
    uint32_t addName(const std::string& name) const
    {
        m_names.push_back(name);
        return static_cast<uint32_t>(m_names.size() - 1);
    }
    const std::string& nameOf(const ValueRef& ref) const { return m_names[ref.nameIndex]; }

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
    mutable std::vector<std::string> m_names;
    struct Deferred
    {
        CNode* pOwner;
        uint32_t nameIndex;
        bool isSelected;
    };
    std::vector<Deferred> m_deferred;
};

} // namespace zv::GenApi
