#pragma once

#include "CNumericValue.h"

namespace zv::GenApi {

class CEnumEntryNode;

// The value of an Integer or Float chosen by pIndex: the ValueIndexed or pValueIndexed entry of the index's value,
// else ValueDefault or pValueDefault.
struct CIndexedValues
{
    ValueRef index;
    std::vector<std::pair<int64_t, ValueRef>> entries;
    ValueRef defaultValue;

    bool isSet() const { return index.isSet(); }
    // Reads the pIndex, ValueIndexed, pValueIndexed, ValueDefault and pValueDefault elements.
    void load(const CNode& owner, const XmlElement& element, CLoadContext& context, bool isFloat);
    void resolve(CNode& owner, CLoadContext& context);
    // The first value held by a node, for the properties a node takes from its value; null for none.
    const ValueRef* firstNode() const;
};

// Integer: a value in a constant or in the node pValue, with its own or pValue's limits.
class CIntegerNode : public CIntegerValue<CValueNode>
{
public:
    using CIntegerValue::CIntegerValue;
    void load(const XmlElement& element, CLoadContext& context) override;
    void resolve(CLoadContext& context) override;

protected:
    ERepresentation ownRepresentation() const override;
    std::string ownUnit() const override;
    EAccessMode ownAccessMode() const override;
    ECachingMode ownCachingMode() const override;
    int64_t doGetInt(bool verify, bool ignoreCache) override;
    void doSetInt(int64_t value, bool verify) override;
    int64_t doGetIntMin() override;
    int64_t doGetIntMax() override;
    int64_t doGetIntInc() override;
    std::pair<int64_t, int64_t> doGetIntRange() override;

private:
    // The value now: Value or pValue, or the indexed value of the index's value.
    ValueRef& value();
    // The value whose properties this node takes: pValue, or the first indexed value held by a node.
    const ValueRef& structuralValue() const;

    ValueRef m_value;
    // Null without pIndex.
    std::unique_ptr<CIndexedValues> m_indexed;
    ValueRef m_min;
    ValueRef m_max;
    ValueRef m_inc;
};

// Float: a value in a constant or in the node pValue.
class CFloatNode : public CFloatValue<CValueNode>
{
public:
    using CFloatValue::CFloatValue;
    void load(const XmlElement& element, CLoadContext& context) override;
    void resolve(CLoadContext& context) override;

protected:
    std::string ownUnit() const override;
    EAccessMode ownAccessMode() const override;
    ECachingMode ownCachingMode() const override;
    double doGetFloat(bool verify, bool ignoreCache) override;
    void doSetFloat(double value, bool verify) override;
    double doGetFloatMin() override;
    double doGetFloatMax() override;
    std::pair<double, double> doGetFloatRange() override;
    double floatInc() override;

private:
    ValueRef& value();
    const ValueRef& structuralValue() const;

    ValueRef m_value;
    // Null without pIndex.
    std::unique_ptr<CIndexedValues> m_indexed;
    ValueRef m_min;
    ValueRef m_max;
    ValueRef m_inc;
};

// Boolean: true when the value equals OnValue, false when it equals OffValue.
class CBooleanNode : public CValueNode, public virtual IBoolean
{
public:
    using CValueNode::CValueNode;
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIBoolean; }
    void load(const XmlElement& element, CLoadContext& context) override;
    void resolve(CLoadContext& context) override;

    void SetValue(bool value, bool verify = true) override;
    bool GetValue(bool verify = false, bool ignoreCache = false) override;

protected:
    EAccessMode ownAccessMode() const override { return refAccess(m_value); }
    ECachingMode ownCachingMode() const override;
    int64_t doGetInt(bool verify, bool ignoreCache) override;
    void doSetInt(int64_t value, bool verify) override;
    std::string valueText(bool ignoreCache) override;
    void fromText(const std::string& valueText, bool verify) override;

private:
    bool boolValue(bool verify, bool ignoreCache);

    ValueRef m_value;
    int64_t m_onValue{1};
    int64_t m_offValue{0};
};

// Command: Execute writes CommandValue; done once the value no longer holds it.
class CCommandNode : public CValueNode, public virtual ICommand
{
public:
    using CValueNode::CValueNode;
    EInterfaceType GetPrincipalInterfaceType() const override { return intfICommand; }
    void load(const XmlElement& element, CLoadContext& context) override;
    void resolve(CLoadContext& context) override;

    void Execute(bool verify = true) override;
    bool IsDone(bool verify = true) override;

protected:
    EAccessMode ownAccessMode() const override { return refAccess(m_value); }
    std::string valueText(bool ignoreCache) override;
    void fromText(const std::string& valueText, bool verify) override;

private:
    ValueRef m_value;
    ValueRef m_commandValue;
};

// String: a text held by the node map, or the text of the string node pValue.
class CStringNode : public CValueNode, public virtual IString
{
public:
    using CValueNode::CValueNode;
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIString; }
    void load(const XmlElement& element, CLoadContext& context) override;
    void resolve(CLoadContext& context) override;

    void SetValue(const gcstring& value, bool verify = true) override;
    gcstring GetValue(bool verify = false, bool ignoreCache = false) override;
    int64_t GetMaxLength() override;
    std::string valueText(bool ignoreCache) override;

protected:
    EAccessMode ownAccessMode() const override { return m_pValue != nullptr ? m_pValue->accessMode() : RW; }
    ECachingMode ownCachingMode() const override;
    void fromText(const std::string& valueText, bool verify) override;

private:
    // The text held here, or the string node pValue.
    std::string m_text;
    std::string m_valueName;
    CValueNode* m_pValue{nullptr};
};

// Category: a list of features.
class CCategoryNode : public CValueNode, public virtual ICategory
{
public:
    using CValueNode::CValueNode;
    EInterfaceType GetPrincipalInterfaceType() const override { return intfICategory; }
    void load(const XmlElement& element, CLoadContext& context) override;
    void resolve(CLoadContext& context) override;

    void GetFeatures(FeatureList_t& features) override;

protected:
    EAccessMode ownAccessMode() const override { return RO; }
    std::string valueText(bool /*ignoreCache*/) override { return {}; }
    std::optional<bool> ownCacheValidity() const override { return true; }

private:
    std::vector<std::string> m_featureNames;
    std::vector<CNode*> m_features;
};

// Enumeration: a value that is one of its entries.
class CEnumerationNode : public CValueNode, public virtual IEnumeration
{
public:
    using CValueNode::CValueNode;
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIEnumeration; }
    void load(const XmlElement& element, CLoadContext& context) override;
    void resolve(CLoadContext& context) override;
    void addEntry(CEnumEntryNode* pEntry) { m_entries.push_back(pEntry); }

    void GetSymbolics(gcstring_vector& symbolics) override;
    void GetEntries(NodeList_t& entries) override;
    void SetIntValue(int64_t value, bool verify = true) override;
    int64_t GetIntValue(bool verify = false, bool ignoreCache = false) override;
    IEnumEntry* GetEntryByName(const gcstring& symbolic) override;
    IEnumEntry* GetEntry(int64_t intValue) override;
    IEnumEntry* GetCurrentEntry(bool verify = false, bool ignoreCache = false) override;

protected:
    EAccessMode ownAccessMode() const override { return refAccess(m_value); }
    ECachingMode ownCachingMode() const override;
    int64_t doGetInt(bool verify, bool ignoreCache) override;
    void doSetInt(int64_t value, bool verify) override;
    std::string valueText(bool ignoreCache) override;
    void fromText(const std::string& valueText, bool verify) override;

private:
    CEnumEntryNode* entryOf(int64_t value) const;
    CEnumEntryNode* entryNamed(const std::string& symbolic) const;

    ValueRef m_value;
    std::vector<CEnumEntryNode*> m_entries;
};

// EnumEntry: one entry of an enumeration, named "EnumEntry_<enumeration>_<entry>".
class CEnumEntryNode : public CValueNode, public virtual IEnumEntry
{
public:
    CEnumEntryNode(CNodeMap& nodeMap, const XmlElement& element, std::string name, std::string symbolic)
        : CValueNode(nodeMap, element, std::move(name)), m_symbolic(std::move(symbolic))
    {
    }
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIEnumEntry; }
    void load(const XmlElement& element, CLoadContext& context) override;

    int64_t GetValue() override;
    gcstring GetSymbolic() const override { return m_symbolic; }
    double GetNumericValue() override;
    bool IsSelfClearing() override { return m_isSelfClearing; }

    int64_t value() const { return m_value; }
    const std::string& symbolic() const { return m_symbolic; }

protected:
    EAccessMode ownAccessMode() const override { return RO; }
    int64_t doGetInt(bool /*verify*/, bool /*ignoreCache*/) override { return m_value; }
    std::string valueText(bool /*ignoreCache*/) override { return m_symbolic; }
    std::optional<bool> ownCacheValidity() const override { return true; }

private:
    std::string m_symbolic;
    int64_t m_value{0};
    std::optional<double> m_numericValue;
    bool m_isSelfClearing{false};
};

} // namespace zv::GenApi
