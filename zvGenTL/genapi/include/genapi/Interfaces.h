#pragma once

#include <genapi/GCException.h>
#include <genapi/Types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The node interfaces of the node map. Every call locks the node map it belongs to; a node is used only while its
// node map lives. Failures are GenICam exceptions naming the node.
namespace zv::GenApi {

using GenICam::gcstring;
using GenICam::gcstring_vector;

struct INode;
struct IValue;
struct IEnumEntry;

using NodeList_t = std::vector<INode*>;
using FeatureList_t = std::vector<IValue*>;
using int64_autovector_t = std::vector<int64_t>;
using double_autovector_t = std::vector<double>;

struct IBase
{
    virtual ~IBase() = default;
    virtual EAccessMode GetAccessMode() const = 0;
};

// A callback of one node; the node owns it once registered.
class CNodeCallback
{
public:
    CNodeCallback(INode* pNode, ECallbackType callbackType, std::function<void(INode*)> function)
        : m_pNode(pNode), m_callbackType(callbackType), m_function(std::move(function))
    {
    }
    virtual ~CNodeCallback() = default;
    CNodeCallback(const CNodeCallback&) = delete;
    CNodeCallback& operator=(const CNodeCallback&) = delete;

    void operator()(ECallbackType callbackType) const
    {
        if (callbackType == m_callbackType && m_function)
            m_function(m_pNode);
    }
    INode* GetNode() const { return m_pNode; }
    ECallbackType GetCallbackType() const { return m_callbackType; }

private:
    INode* m_pNode;
    ECallbackType m_callbackType;
    std::function<void(INode*)> m_function;
};

struct INode : virtual IBase
{
    virtual gcstring GetName(bool fullQualified = false) const = 0;
    virtual ENameSpace GetNameSpace() const = 0;
    virtual EVisibility GetVisibility() const = 0;
    virtual ECachingMode GetCachingMode() const = 0;
    // Polling time in ms; -1 when the node is not polled.
    virtual int64_t GetPollingTime() const = 0;
    virtual EInterfaceType GetPrincipalInterfaceType() const = 0;
    virtual gcstring GetToolTip() const = 0;
    virtual gcstring GetDescription() const = 0;
    virtual gcstring GetDisplayName() const = 0;
    virtual gcstring GetDeviceName() const = 0;
    // The nodes that reference this node.
    virtual void GetParents(NodeList_t& parents) const = 0;
    // The nodes this node references.
    virtual void GetChildren(NodeList_t& children) const = 0;
    // The node takes ownership of the callback; the handle deregisters it.
    virtual CallbackHandleType RegisterCallback(CNodeCallback* pCallback) = 0;
    // False for a handle the node does not know. A deregistered callback is never called again, even when its
    // change was already queued.
    virtual bool DeregisterCallback(CallbackHandleType hCallback) = 0;
    virtual void InvalidateNode() = 0;
    virtual struct INodeMap* GetNodeMap() const = 0;
    // True when the description marks the feature as one that settings store (Streamable "Yes").
    virtual bool IsStreamable() const { return false; }
};

struct IValue : virtual IBase
{
    virtual INode* GetNode() = 0;
    virtual gcstring ToString(bool verify = false, bool ignoreCache = false) = 0;
    virtual void FromString(const gcstring& valueText, bool verify = true) = 0;
    virtual bool IsValueCacheValid() const = 0;
};

struct ISelector : virtual IBase
{
    virtual bool IsSelector() const = 0;
    virtual void GetSelectedFeatures(FeatureList_t& features) const = 0;
    virtual void GetSelectingFeatures(FeatureList_t& features) const = 0;
};

struct IInteger : virtual IValue
{
    virtual void SetValue(int64_t value, bool verify = true) = 0;
    virtual int64_t GetValue(bool verify = false, bool ignoreCache = false) = 0;
    virtual int64_t GetMin() = 0;
    virtual int64_t GetMax() = 0;
    virtual int64_t GetInc() = 0;
    // Empty unless the node lists its valid values.
    virtual int64_autovector_t GetListOfValidValues(bool bounded = true) = 0;
    virtual ERepresentation GetRepresentation() = 0;
    virtual gcstring GetUnit() const = 0;
};

struct IFloat : virtual IValue
{
    virtual void SetValue(double value, bool verify = true) = 0;
    virtual double GetValue(bool verify = false, bool ignoreCache = false) = 0;
    virtual double GetMin() = 0;
    virtual double GetMax() = 0;
    virtual bool HasInc() = 0;
    virtual double GetInc() = 0;
    virtual double_autovector_t GetListOfValidValues(bool bounded = true) = 0;
    virtual ERepresentation GetRepresentation() = 0;
    virtual gcstring GetUnit() const = 0;
};

struct IBoolean : virtual IValue
{
    virtual void SetValue(bool value, bool verify = true) = 0;
    virtual bool GetValue(bool verify = false, bool ignoreCache = false) = 0;
};

struct ICommand : virtual IValue
{
    virtual void Execute(bool verify = true) = 0;
    // True once the device no longer holds the command value.
    virtual bool IsDone(bool verify = true) = 0;
};

struct IString : virtual IValue
{
    virtual void SetValue(const gcstring& value, bool verify = true) = 0;
    virtual gcstring GetValue(bool verify = false, bool ignoreCache = false) = 0;
    virtual int64_t GetMaxLength() = 0;
};

struct IRegister : virtual IValue
{
    virtual void Set(const uint8_t* pBuffer, int64_t length, bool verify = true) = 0;
    virtual void Get(uint8_t* pBuffer, int64_t length, bool verify = false, bool ignoreCache = false) = 0;
    virtual int64_t GetLength() = 0;
    virtual int64_t GetAddress() = 0;
};

struct IEnumEntry : virtual IValue
{
    virtual int64_t GetValue() = 0;
    virtual gcstring GetSymbolic() const = 0;
    virtual double GetNumericValue() = 0;
    virtual bool IsSelfClearing() = 0;
};

struct IEnumeration : virtual IValue
{
    // The symbolic names of the available entries, in description order.
    virtual void GetSymbolics(gcstring_vector& symbolics) = 0;
    virtual void GetEntries(NodeList_t& entries) = 0;
    virtual void SetIntValue(int64_t value, bool verify = true) = 0;
    virtual int64_t GetIntValue(bool verify = false, bool ignoreCache = false) = 0;
    // Null for a name the enumeration lacks.
    virtual IEnumEntry* GetEntryByName(const gcstring& symbolic) = 0;
    virtual IEnumEntry* GetEntry(int64_t intValue) = 0;
    virtual IEnumEntry* GetCurrentEntry(bool verify = false, bool ignoreCache = false) = 0;
};

struct ICategory : virtual IValue
{
    virtual void GetFeatures(FeatureList_t& features) = 0;
};

// The register space of a device module. The node map calls it under its own lock, from any thread that uses the
// node map. Read and Write throw a GenICam exception on failure.
struct IPort : virtual IBase
{
    virtual void Read(void* pBuffer, int64_t address, int64_t length) = 0;
    virtual void Write(const void* pBuffer, int64_t address, int64_t length) = 0;
};

// What the root element of a device description says of the device: the node map of a loaded description also
// is one of these (reached by dynamic_cast from its INodeMap). Texts are empty and numbers 0 where the description
// gives none.
struct IDeviceInfo
{
    virtual gcstring GetVendorName() = 0;
    virtual gcstring GetModelName() = 0;
    virtual void GetDeviceVersion(uint16_t& major, uint16_t& minor, uint16_t& subMinor) = 0;

protected:
    ~IDeviceInfo() = default;
};

struct INodeMap
{
    virtual ~INodeMap() = default;
    // All nodes, in description order.
    virtual void GetNodes(NodeList_t& nodes) const = 0;
    // Null when the node map has no node of that name.
    virtual INode* GetNode(const gcstring& name) const = 0;
    // Drops every cached value; the next reads go to the ports.
    virtual void InvalidateNodes() const = 0;
    // Connects the port node of that name to a port; false when there is no such port node. The port stays the
    // caller's and must outlive the node map or be connected anew.
    virtual bool Connect(IPort* pPort, const gcstring& portName) const = 0;
    // Connects the port node "Device".
    virtual bool Connect(IPort* pPort) const = 0;
    virtual gcstring GetDeviceName() = 0;
    // Counts elapsedTime (ms) off every polled node's time; nodes whose time ran out are read again, and those whose
    // value changed fire their callbacks.
    virtual void Poll(int64_t elapsedTime) = 0;
    virtual uint64_t GetNumNodes() const = 0;
};

// Registers a member function of client as a callback of the node; returns the handle.
template <class Client>
CallbackHandleType Register(INode* pNode, Client& client, void (Client::*member)(INode*),
                            ECallbackType callbackType = cbPostInsideLock)
{
    if (pNode == nullptr)
        throw GenICam::InvalidArgumentException("Register: null node");
    return pNode->RegisterCallback(
        new CNodeCallback(pNode, callbackType, [&client, member](INode* pCalled) { (client.*member)(pCalled); }));
}

// A callback of any callable object.
inline CallbackHandleType Register(INode* pNode, std::function<void(INode*)> function,
                                   ECallbackType callbackType = cbPostInsideLock)
{
    if (pNode == nullptr)
        throw GenICam::InvalidArgumentException("Register: null node");
    return pNode->RegisterCallback(new CNodeCallback(pNode, callbackType, std::move(function)));
}

} // namespace zv::GenApi
