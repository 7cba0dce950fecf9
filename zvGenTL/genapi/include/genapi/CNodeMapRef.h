#pragma once

#include <genapi/Interfaces.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zv::GenApi {

enum EContentType
{
    // Zipped when the data begins with a zip signature, else XML text.
    ContentType_Auto = 0,
    ContentType_Xml = 1,
    ContentType_ZippedXml = 2
};

// Limits on a description: descriptions come from devices and files. The defaults hold for every device; tests
// may lower them.
struct DescriptionLimits
{
    static constexpr uint64_t kMaxDescriptionBytes = 64ull * 1024 * 1024;
    static constexpr size_t kMaxNodeCount = 250000;
    static constexpr size_t kMaxElementDepth = 64;
    static constexpr size_t kMaxFormulaLength = 16 * 1024;
    static constexpr size_t kMaxFormulaDepth = 64;
    static constexpr int64_t kMaxRegisterLengthBytes = 16 * 1024 * 1024;

    // Packed and unpacked.
    uint64_t maxDescriptionBytes{kMaxDescriptionBytes};
    size_t maxNodeCount{kMaxNodeCount};
    size_t maxElementDepth{kMaxElementDepth};
    size_t maxFormulaLength{kMaxFormulaLength};
    // Nesting of parentheses, unary operators and functions; the tree may be four times as deep.
    size_t maxFormulaDepth{kMaxFormulaDepth};
    // Largest register a node may declare.
    int64_t maxRegisterLengthBytes{kMaxRegisterLengthBytes};
};

// Holds a description (copied) and builds node maps from it. A description with a document type, entities,
// a fault in a node, or over a limit gives a GenericException naming the node and the fault.
class CNodeMapFactory
{
public:
    CNodeMapFactory(EContentType contentType, const void* pData, size_t size, const DescriptionLimits& limits = {});
    explicit CNodeMapFactory(const std::string& xmlText);
    ~CNodeMapFactory();
    CNodeMapFactory(const CNodeMapFactory&) = delete;
    CNodeMapFactory& operator=(const CNodeMapFactory&) = delete;

    // Hands ownership of a new node map to the caller.
    std::unique_ptr<INodeMap> CreateNodeMap(const gcstring& deviceName = "Device");

private:
    EContentType m_contentType;
    DescriptionLimits m_limits;
    std::string m_data;
};

// The owner of one node map. Every accessor of an empty reference throws AccessException
// "Feature not present (reference not valid)".
class CNodeMapRef
{
public:
    explicit CNodeMapRef(const gcstring& deviceName = "Device");
    ~CNodeMapRef();
    CNodeMapRef(const CNodeMapRef&) = delete;
    CNodeMapRef& operator=(const CNodeMapRef&) = delete;

    // A second creation throws RuntimeException "Node map already created".
    void _Create(CNodeMapFactory& factory);
    void _LoadXMLFromString(const std::string& xmlText);
    void _LoadXMLFromZIPData(const void* pData, size_t size);
    void _Destroy();
    bool _IsValid() const { return m_pNodeMap != nullptr; }

    INodeMap* _GetNodeMap() const;
    // Null when the node map lacks the node.
    INode* _GetNode(const gcstring& name) const;
    bool _Connect(IPort* pPort, const gcstring& portName) const;
    bool _Connect(IPort* pPort) const;
    void _InvalidateNodes() const;
    void _Poll(int64_t elapsedTime) const;
    gcstring _GetDeviceName() const { return m_deviceName; }

private:
    gcstring m_deviceName;
    std::unique_ptr<INodeMap> m_pNodeMap;
};

} // namespace zv::GenApi
