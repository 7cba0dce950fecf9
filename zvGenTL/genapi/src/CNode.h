#pragma once

#include "CDescriptionParser.h"

#include <genapi/Interfaces.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zv::GenApi {

class CNodeMap;
class CNode;
class CLoadContext;

// A value given in a description as a constant or as the name of the node that holds it.
struct ValueRef
{
    enum class Kind
    {
        None,
        Constant,
        Node
    };
    CNode* node{nullptr};
    int64_t intValue{0};
    double floatValue{0.0};
    // While loading: the node's name in the load context's names.
    uint32_t nameIndex{0};
    Kind kind{Kind::None};

    bool isSet() const { return kind != Kind::None; }
    bool isNode() const { return kind == Kind::Node; }
};

// Access modes of two conditions that both must hold.
EAccessMode combineAccess(EAccessMode first, EAccessMode second);

// An evaluation nested deeper or running longer than the node map allows (a reference cycle or a hostile
// description). A node that falls back to a default when another node cannot be read lets this one pass, so that
// the evaluation ends at once.
class CEvaluationLimitException : public GenICam::GenericException
{
public:
    using GenericException::GenericException;
};

// The base of every node. Public interface calls lock the node map; the lower-case operations expect the lock held.
// The evaluation operations throw GenericException for a node that has no such value.
class CNode : public virtual INode
{
public:
    CNode(CNodeMap& nodeMap, const XmlElement& element, std::string name);
    ~CNode() override;
    CNode(const CNode&) = delete;
    CNode& operator=(const CNode&) = delete;

    // INode
    EAccessMode GetAccessMode() const override;
    gcstring GetName(bool fullQualified = false) const override;
    ENameSpace GetNameSpace() const override { return m_nameSpace; }
    EVisibility GetVisibility() const override { return m_visibility; }
    ECachingMode GetCachingMode() const override;
    int64_t GetPollingTime() const override { return m_pollingTimeMs; }
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIBase; }
    gcstring GetToolTip() const override { return m_texts ? m_texts->toolTip : gcstring(); }
    gcstring GetDescription() const override { return m_texts ? m_texts->description : gcstring(); }
    gcstring GetDisplayName() const override { return m_texts ? m_texts->displayName : gcstring(); }
    gcstring GetDeviceName() const override;
    void GetParents(NodeList_t& parents) const override;
    void GetChildren(NodeList_t& children) const override;
    CallbackHandleType RegisterCallback(CNodeCallback* pCallback) override;
    bool DeregisterCallback(CallbackHandleType hCallback) override;
    void InvalidateNode() override;
    INodeMap* GetNodeMap() const override;
    bool IsStreamable() const override { return m_isStreamable; }

    // Loading: reads the node's own elements, then resolves the names it refers to; both throw GenericException.
    virtual void load(const XmlElement& element, CLoadContext& context);
    virtual void resolve(CLoadContext& context);

    const std::string& name() const { return m_name; }
    const std::string& kind() const { return *m_pKind; }
    CNodeMap& nodeMap() const { return m_nodeMap; }

    // Access mode with the switches, the imposed mode and cycles.
    EAccessMode accessMode() const;
    bool isReadable() const { return IsReadable(accessMode()); }
    bool isWritable() const { return IsWritable(accessMode()); }
    void requireReadable() const;
    void requireWritable() const;

    int64_t getInt(bool verify, bool ignoreCache);
    void setInt(int64_t value, bool verify);
    double getFloat(bool verify, bool ignoreCache);
    void setFloat(double value, bool verify);
    int64_t getIntMin();
    int64_t getIntMax();
    int64_t getIntInc();
    double getFloatMin();
    double getFloatMax();
    std::pair<int64_t, int64_t> getIntRange();
    std::pair<double, double> getFloatRange();
    // The value as text, for change detection.
    virtual std::string valueText(bool ignoreCache);
    // Whether every value the node reads is cached; false within a reference cycle.
    bool cacheValid() const;
    // Drops what the node itself caches and its access mode.
    void invalidate()
    {
        invalidateAccess();
        invalidateOwnCache();
    }
    void invalidateAccess() { m_accessGeneration = 0; }
    // The register nodes that share this node's register bytes: they change with it.
    virtual const std::vector<CNode*>* sharers() const { return nullptr; }
    // Marks of the node map's walks over the dependency graph.
    mutable uint64_t m_visitMark{0};
    ECachingMode cachingMode() const;
    ERepresentation representation() const;
    std::string unit() const;

    // Dependencies: the nodes this node reads and those that read it.
    const std::vector<CNode*>& dependents() const { return m_dependents; }
    const std::vector<CNode*>& references() const { return m_references; }
    void addReference(CNode* pTarget);
    // Makes this node invalidated whenever pSource changes.
    void addInvalidator(CNode* pSource);
    // A node this selector selects.
    void addSelected(CNode* pSelected);
    // A category that lists this node: a parent that takes no part in invalidation.
    void addCategory(CNode* pCategory);

    // The callbacks to call for a change, copied.
    struct CallbackEntry
    {
        std::unique_ptr<CNodeCallback> callback;
        CallbackHandleType handle{0};
        std::atomic<bool> isActive{true};
    };
    void collectCallbacks(std::vector<std::shared_ptr<CallbackEntry>>& callbacks) const;

    // Selectors.
    std::vector<CNode*> m_selected;
    std::vector<CNode*> m_selecting;

protected:
    // Whether the node's values are cached: true or false where the node itself decides, empty where its
    // references do.
    virtual std::optional<bool> ownCacheValidity() const { return std::nullopt; }
    virtual void invalidateOwnCache() {}

    // What a node kind says before the common rules apply. Each of these reaches other nodes only through their
    // guarded forms above, so that a reference cycle ends.
    virtual EAccessMode ownAccessMode() const { return RW; }
    virtual ECachingMode ownCachingMode() const;
    virtual ERepresentation ownRepresentation() const { return m_representation; }
    virtual std::string ownUnit() const { return unitText(); }
    virtual int64_t doGetInt(bool verify, bool ignoreCache);
    virtual void doSetInt(int64_t value, bool verify);
    virtual double doGetFloat(bool verify, bool ignoreCache);
    virtual void doSetFloat(double value, bool verify);
    virtual int64_t doGetIntMin();
    virtual int64_t doGetIntMax();
    virtual int64_t doGetIntInc() { return 1; }
    virtual double doGetFloatMin();
    virtual double doGetFloatMax();
    // Both limits at once: a kind whose limits come from one computation gives them from one call.
    virtual std::pair<int64_t, int64_t> doGetIntRange() { return {doGetIntMin(), doGetIntMax()}; }
    virtual std::pair<double, double> doGetFloatRange() { return {doGetFloatMin(), doGetFloatMax()}; }

    [[noreturn]] void fail(const std::string& what) const;
    [[noreturn]] void failAccess(const std::string& what) const;
    [[noreturn]] void failRange(const std::string& what) const;

    // Value helpers over a ValueRef of this node. A constant is changed in place and counts as this node's change.
    int64_t refInt(const ValueRef& ref, bool verify, bool ignoreCache);
    double refFloat(const ValueRef& ref, bool verify, bool ignoreCache);
    void setRefInt(ValueRef& ref, int64_t value, bool verify);
    void setRefFloat(ValueRef& ref, double value, bool verify);
    EAccessMode refAccess(const ValueRef& ref) const;

    // The node's Unit element; empty without one.
    const std::string& unitText() const;
    ERepresentation m_representation{_UndefinedRepresentation};
    std::optional<ECachingMode> m_cachable;

private:
    friend class CNodeMap;
    class EvaluationGuard;

    EAccessMode accessModeOnce() const;
    // The state of a switch: empty within an access cycle; whenUnreadable where it cannot be read.
    std::optional<bool> switchState(const ValueRef& ref, bool whenUnreadable) const;

    CNodeMap& m_nodeMap;
    std::string m_name;
    // The element's name, held once by the node map.
    const std::string* m_pKind;
    ENameSpace m_nameSpace{Custom};
    EVisibility m_visibility{Beginner};
    // Texts most nodes lack: allocated for the nodes that have one.
    struct Texts
    {
        std::string toolTip;
        std::string description;
        std::string displayName;
        std::string unit;
    };
    std::unique_ptr<Texts> m_texts;
    Texts& texts();
    int64_t m_pollingTimeMs{-1};
    bool m_isStreamable{false};
    ValueRef m_isImplemented;
    ValueRef m_isAvailable;
    ValueRef m_isLocked;
    std::optional<EAccessMode> m_imposedAccessMode;

    std::vector<CNode*> m_references;
    std::vector<CNode*> m_dependents;
    std::vector<CNode*> m_categories;
    // Properties this node is computing now, one bit each: a second entry is a reference cycle.
    enum Busy : uint8_t
    {
        kAccessBusy = 1,
        kCacheBusy = 2,
        kCachingModeBusy = 4,
        kRepresentationBusy = 8,
        kUnitBusy = 16
    };
    // Runs compute unless this node is computing the same property already; then gives fallback.
    template <class Result, class Compute> Result guarded(Busy property, Result fallback, Compute compute) const;
    mutable uint8_t m_busy{0};

    // The access mode computed last: valid while its generation is the node map's and, unless it is persistent
    // (it read nothing that changes unseen), within the evaluation epoch it was computed in.
    mutable EAccessMode m_cachedAccess{NI};
    mutable bool m_isAccessPersistent{false};
    mutable uint64_t m_accessGeneration{0};
    mutable uint64_t m_accessEpoch{0};

    std::vector<std::shared_ptr<CallbackEntry>> m_callbacks;
};

// The node of a kind the node map does not know: not implemented.
class CUnknownNode : public CNode
{
public:
    using CNode::CNode;

protected:
    EAccessMode ownAccessMode() const override { return NI; }
};

// Value nodes: the IValue part common to every node kind with a value.
class CValueNode : public CNode, public virtual IValue, public virtual ISelector
{
public:
    using CNode::CNode;
    EAccessMode GetAccessMode() const override { return CNode::GetAccessMode(); }
    INode* GetNode() override { return this; }
    gcstring ToString(bool verify = false, bool ignoreCache = false) override;
    void FromString(const gcstring& valueText, bool verify = true) override;
    bool IsValueCacheValid() const override;

    bool IsSelector() const override;
    void GetSelectedFeatures(FeatureList_t& features) const override;
    void GetSelectingFeatures(FeatureList_t& features) const override;

    // Lock held, writability not checked: sets the value from text (a String's pValue).
    void setFromText(const std::string& valueText, bool verify) { fromText(valueText, verify); }

protected:
    // The value as the node's text; lock held, readability checked.
    virtual std::string toText(bool verify, bool ignoreCache);
    // Sets the value from text; lock held, writability checked.
    virtual void fromText(const std::string& valueText, bool verify);
};

// Text helpers of descriptions.
// The value paired with text in a table of {text, value}; false when no entry has that text.
template <class T, size_t N>
bool findByName(const std::pair<const char*, T> (&table)[N], const std::string& text, T& value)
{
    for (const auto& [name, candidate] : table) {
        if (text == name) {
            value = candidate;
            return true;
        }
    }
    return false;
}

// A decimal or hexadecimal ("0x") 64-bit integer, optionally signed; false for anything else.
bool parseInteger(const std::string& text, int64_t& value);
bool parseFloat(const std::string& text, double& value);
// An integer as text in the representation's form.
std::string formatInteger(int64_t value, ERepresentation representation);

} // namespace zv::GenApi
