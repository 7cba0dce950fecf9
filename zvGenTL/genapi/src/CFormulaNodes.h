#pragma once

#include "CFormula.h"
#include "CNumericValue.h"

#include <genapi/CNodeMapRef.h>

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
    CFormula parse(const CNode& owner, const std::string& text, const DescriptionLimits& limits) const;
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

// The formula of a SwissKnife or IntSwissKnife with its variables.
struct CSwissKnifeFormula
{
    void load(const CNode& owner, const XmlElement& element);
    void resolve(CNode& owner, CLoadContext& context);

    CFormulaVariables variables;
    std::string text;
    CFormula formula;
};

// The two formulas of a Converter or IntConverter, their variables and the node they convert.
struct CConverterFormulas
{
    void load(const CNode& owner, const XmlElement& element, CLoadContext& context);
    void resolve(CNode& owner, CLoadContext& context);

    CFormulaVariables variables;
    ValueRef value;
    std::string toText;
    std::string fromText;
    CFormula to;
    CFormula from;
    // Slope "Decreasing": FormulaFrom turns pValue's maximum into the converted minimum.
    bool isDecreasing{false};
};

// SwissKnife and IntSwissKnife: the read-only value of a formula.
class CSwissKnifeNode : public CFloatValue<CValueNode>
{
public:
    using CFloatValue::CFloatValue;
    void load(const XmlElement& element, CLoadContext& context) override;
    void resolve(CLoadContext& context) override;

protected:
    EAccessMode ownAccessMode() const override { return RO; }
    double doGetFloat(bool verify, bool ignoreCache) override;

private:
    CSwissKnifeFormula m_formula;
};

class CIntSwissKnifeNode : public CIntegerValue<CValueNode>
{
public:
    using CIntegerValue::CIntegerValue;
    void load(const XmlElement& element, CLoadContext& context) override;
    void resolve(CLoadContext& context) override;

protected:
    EAccessMode ownAccessMode() const override { return RO; }
    int64_t doGetInt(bool verify, bool ignoreCache) override;

private:
    CSwissKnifeFormula m_formula;
};

// Converter and IntConverter: pValue seen through FormulaFrom (TO: pValue's value) and written through FormulaTo
// (FROM: the value to write). The limits are pValue's, converted.
class CConverterNode : public CFloatValue<CValueNode>
{
public:
    using CFloatValue::CFloatValue;
    void load(const XmlElement& element, CLoadContext& context) override;
    void resolve(CLoadContext& context) override;

protected:
    EAccessMode ownAccessMode() const override { return refAccess(m_converter.value); }
    ECachingMode ownCachingMode() const override { return m_converter.value.node->cachingMode(); }
    double doGetFloat(bool verify, bool ignoreCache) override;
    void doSetFloat(double value, bool verify) override;
    double doGetFloatMin() override { return doGetFloatRange().first; }
    double doGetFloatMax() override { return doGetFloatRange().second; }
    // The converted value at both ends of pValue's range, low end first; an end where the formula is undefined
    // (NaN, a failure) is left open.
    std::pair<double, double> doGetFloatRange() override;

private:
    double from(double to, bool ignoreCache) const;

    CConverterFormulas m_converter;
};

class CIntConverterNode : public CIntegerValue<CValueNode>
{
public:
    using CIntegerValue::CIntegerValue;
    void load(const XmlElement& element, CLoadContext& context) override;
    void resolve(CLoadContext& context) override;

protected:
    EAccessMode ownAccessMode() const override { return refAccess(m_converter.value); }
    ECachingMode ownCachingMode() const override { return m_converter.value.node->cachingMode(); }
    int64_t doGetInt(bool verify, bool ignoreCache) override;
    void doSetInt(int64_t value, bool verify) override;
    int64_t doGetIntMin() override { return doGetIntRange().first; }
    int64_t doGetIntMax() override { return doGetIntRange().second; }
    // The converted ends of pValue's range, saturated at 64 bits.
    std::pair<int64_t, int64_t> doGetIntRange() override;

private:
    int64_t from(int64_t to, bool ignoreCache, CFormula::Overflow overflow = CFormula::Overflow::Wrap) const;

    CConverterFormulas m_converter;
};

} // namespace zv::GenApi
