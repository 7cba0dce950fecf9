#pragma once

#include "CFormula.h"
#include "CNode.h"

namespace zv::GenApi {

// The variables of a formula node: pVariable (a node, also as NAME.Value, NAME.Min, NAME.Max, NAME.Inc),
// Constant and Expression, each with its Name.
class CFormulaVariables
{
public:
    void load(const CNode& owner, const XmlElement& element);
    void resolve(CNode& owner, CLoadContext& context, const std::vector<std::string>& extraNames);
    // A resolver for formulas of the owner; extra names (FROM, TO) get the indices kExtraBase, kExtraBase + 1 ...
    CFormula::Resolver resolver() const;
    CFormula parse(const CNode& owner, const std::string& text) const;
    template <class T> T value(int index, bool ignoreCache, const T* pExtra) const;

    static constexpr int kExtraBase = 1 << 20;

private:
    struct Variable
    {
        std::string name;
        std::string nodeName;
        CNode* node{nullptr};
        bool isConstant{false};
        double constant{0.0};
        int64_t intConstant{0};
        std::string expressionText;
        CFormula expression;
    };
    std::vector<Variable> m_variables;
    std::vector<std::string> m_extraNames;
    // Expressions see only the variables before them.
    size_t m_visibleCount{0};
};

// SwissKnife and IntSwissKnife: the read-only value of a formula.
class CSwissKnifeNode : public CValueNode, public virtual IFloat
{
public:
    using CValueNode::CValueNode;
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIFloat; }
    void load(const XmlElement& element, CLoadContext& context) override;
    void resolve(CLoadContext& context) override;

    void SetValue(double value, bool verify = true) override;
    double GetValue(bool verify = false, bool ignoreCache = false) override;
    double GetMin() override;
    double GetMax() override;
    bool HasInc() override { return false; }
    double GetInc() override { return 0.0; }
    double_autovector_t GetListOfValidValues(bool /*bounded*/ = true) override { return {}; }
    ERepresentation GetRepresentation() override { return m_representation; }
    gcstring GetUnit() const override { return m_unit; }

protected:
    EAccessMode ownAccessMode() const override { return RO; }
    int64_t doGetInt(bool verify, bool ignoreCache) override;
    double doGetFloat(bool verify, bool ignoreCache) override;
    double doGetFloatMin() override;
    double doGetFloatMax() override;
    std::string valueText(bool ignoreCache) override;

private:
    CFormulaVariables m_variables;
    std::string m_formulaText;
    CFormula m_formula;
};

class CIntSwissKnifeNode : public CValueNode, public virtual IInteger
{
public:
    using CValueNode::CValueNode;
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIInteger; }
    void load(const XmlElement& element, CLoadContext& context) override;
    void resolve(CLoadContext& context) override;

    void SetValue(int64_t value, bool verify = true) override;
    int64_t GetValue(bool verify = false, bool ignoreCache = false) override;
    int64_t GetMin() override;
    int64_t GetMax() override;
    int64_t GetInc() override { return 1; }
    int64_autovector_t GetListOfValidValues(bool /*bounded*/ = true) override { return {}; }
    ERepresentation GetRepresentation() override { return m_representation; }
    gcstring GetUnit() const override { return m_unit; }

protected:
    EAccessMode ownAccessMode() const override { return RO; }
    int64_t doGetInt(bool verify, bool ignoreCache) override;
    std::string toText(bool verify, bool ignoreCache) override;

private:
    CFormulaVariables m_variables;
    std::string m_formulaText;
    CFormula m_formula;
};

// Converter and IntConverter: pValue seen through FormulaFrom (TO: pValue's value) and written through FormulaTo
// (FROM: the value to write).
class CConverterNode : public CValueNode, public virtual IFloat
{
public:
    using CValueNode::CValueNode;
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIFloat; }
    void load(const XmlElement& element, CLoadContext& context) override;
    void resolve(CLoadContext& context) override;

    void SetValue(double value, bool verify = true) override;
    double GetValue(bool verify = false, bool ignoreCache = false) override;
    double GetMin() override;
    double GetMax() override;
    bool HasInc() override { return false; }
    double GetInc() override { return 0.0; }
    double_autovector_t GetListOfValidValues(bool /*bounded*/ = true) override { return {}; }
    ERepresentation GetRepresentation() override { return m_representation; }
    gcstring GetUnit() const override { return m_unit; }

protected:
    EAccessMode ownAccessMode() const override { return refAccess(m_value); }
    ECachingMode ownCachingMode() const override { return m_value.node->cachingMode(); }
    int64_t doGetInt(bool verify, bool ignoreCache) override;
    double doGetFloat(bool verify, bool ignoreCache) override;
    void doSetFloat(double value, bool verify) override;
    double doGetFloatMin() override;
    double doGetFloatMax() override;
    std::string valueText(bool ignoreCache) override;

private:
    double from(double to, bool ignoreCache) const;
    // The converted value at both ends of pValue's range, low end first.
    std::pair<double, double> convertedRange();

    CFormulaVariables m_variables;
    ValueRef m_value;
    std::string m_toText;
    std::string m_fromText;
    CFormula m_formulaTo;
    CFormula m_formulaFrom;
};

class CIntConverterNode : public CValueNode, public virtual IInteger
{
public:
    using CValueNode::CValueNode;
    EInterfaceType GetPrincipalInterfaceType() const override { return intfIInteger; }
    void load(const XmlElement& element, CLoadContext& context) override;
    void resolve(CLoadContext& context) override;

    void SetValue(int64_t value, bool verify = true) override;
    int64_t GetValue(bool verify = false, bool ignoreCache = false) override;
    int64_t GetMin() override;
    int64_t GetMax() override;
    int64_t GetInc() override { return 1; }
    int64_autovector_t GetListOfValidValues(bool /*bounded*/ = true) override { return {}; }
    ERepresentation GetRepresentation() override { return m_representation; }
    gcstring GetUnit() const override { return m_unit; }

protected:
    EAccessMode ownAccessMode() const override { return refAccess(m_value); }
    ECachingMode ownCachingMode() const override { return m_value.node->cachingMode(); }
    int64_t doGetInt(bool verify, bool ignoreCache) override;
    void doSetInt(int64_t value, bool verify) override;
    int64_t doGetIntMin() override;
    int64_t doGetIntMax() override;

private:
    std::pair<int64_t, int64_t> convertedRange();

    CFormulaVariables m_variables;
    ValueRef m_value;
    std::string m_toText;
    std::string m_fromText;
    CFormula m_formulaTo;
    CFormula m_formulaFrom;
};

} // namespace zv::GenApi
