#include "CFormulaNodes.h"

#include "CNodeMap.h"

#include <genapi/CNodeMapRef.h>

#include <cmath>
#include <limits>

namespace zv::GenApi {

namespace {

constexpr const char* kProperties[] = {"Value", "Min", "Max", "Inc"};
constexpr int kPropertyCount = 4;

int64_t roundToInt(const CNode& owner, double value)
{
    const double rounded = std::round(value);
    if (!std::isfinite(rounded) || rounded < -9.223372036854775808e18 || rounded >= 9.223372036854775808e18)
        throw GenICam::GenericException("Node '" + owner.name() + "': value outside the 64-bit range");
    return static_cast<int64_t>(rounded);
}

const std::string& requireText(const CNode& owner, const XmlElement& element, const char* tag)
{
    const XmlElement* child = element.child(tag);
    if (child == nullptr)
        throw GenICam::GenericException("Node '" + owner.name() + "': has no " + tag);
    return child->text;
}

} // namespace

// ---- Variables

void CFormulaVariables::load(const CNode& owner, const XmlElement& element)
{
    for (const XmlElement& child : element.children) {
        if (child.name != "pVariable" && child.name != "Constant" && child.name != "Expression")
            continue;
        const std::string* name = child.attribute("Name");
        if (name == nullptr || name->empty())
            throw GenICam::GenericException("Node '" + owner.name() + "': " + child.name + " without Name");
        Variable variable;
        variable.name = *name;
        if (child.name == "pVariable") {
            variable.nodeName = child.text;
        } else if (child.name == "Constant") {
            variable.isConstant = true;
            if (!parseFloat(child.text, variable.constant))
                throw GenICam::GenericException("Node '" + owner.name() + "': Constant " + *name + " '" + child.text +
                                                "' is no number");
            int64_t integer = 0;
            variable.intConstant =
                parseInteger(child.text, integer) ? integer : roundToInt(owner, std::trunc(variable.constant));
        } else {
            variable.expressionText = child.text;
        }
        m_variables.push_back(std::move(variable));
    }
}

void CFormulaVariables::resolve(CNode& owner, CLoadContext& context, const std::vector<std::string>& extraNames)
{
    m_extraNames = extraNames;
    m_visibleCount = 0;
    for (Variable& variable : m_variables) {
        if (!variable.nodeName.empty()) {
            variable.node = context.findNode(owner, variable.nodeName, "pVariable");
            owner.addReference(variable.node);
        } else if (!variable.isConstant) {
            variable.expression = parse(owner, variable.expressionText, context.limits());
        }
        ++m_visibleCount;
    }
}

CFormula::Resolver CFormulaVariables::resolver() const
{
    return [this](const std::string& name) -> int {
        for (size_t index = 0; index < m_extraNames.size(); ++index) {
            if (m_extraNames[index] == name)
                return kExtraBase + static_cast<int>(index);
        }
        const size_t visible = std::min(m_visibleCount, m_variables.size());
        for (size_t index = 0; index < visible; ++index) {
            const Variable& variable = m_variables[index];
            if (variable.name == name)
                return static_cast<int>(index) * kPropertyCount;
            if (variable.node == nullptr || name.size() <= variable.name.size() + 1 ||
                name.compare(0, variable.name.size(), variable.name) != 0 || name[variable.name.size()] != '.')
                continue;
            const std::string property = name.substr(variable.name.size() + 1);
            for (int which = 0; which < kPropertyCount; ++which) {
                if (property == kProperties[which])
                    return static_cast<int>(index) * kPropertyCount + which;
            }
        }
        return -1;
    };
}

CFormula CFormulaVariables::parse(const CNode& owner, const std::string& text, const DescriptionLimits& limits) const
{
    return CFormula(text, resolver(), owner.name(), limits.maxFormulaLength, limits.maxFormulaDepth);
}

template <class T> T CFormulaVariables::value(int index, bool ignoreCache, const T* pExtra) const
{
    if (index >= kExtraBase)
        return pExtra[index - kExtraBase];
    const Variable& variable = m_variables[static_cast<size_t>(index / kPropertyCount)];
    if (variable.isConstant) {
        if constexpr (std::is_same_v<T, int64_t>)
            return variable.intConstant;
        else
            return variable.constant;
    }
    if (variable.node == nullptr) {
        const CFormula::Variables<T> variables = [this, ignoreCache, pExtra](int inner) {
            return value<T>(inner, ignoreCache, pExtra);
        };
        if constexpr (std::is_same_v<T, int64_t>)
            return variable.expression.evaluateInt(variables);
        else
            return variable.expression.evaluateFloat(variables);
    }
    CNode& node = *variable.node;
    switch (index % kPropertyCount) {
    case 1:
        if constexpr (std::is_same_v<T, int64_t>)
            return node.getIntMin();
        else
            return node.getFloatMin();
    case 2:
        if constexpr (std::is_same_v<T, int64_t>)
            return node.getIntMax();
        else
            return node.getFloatMax();
    case 3:
        return static_cast<T>(node.getIntInc());
    default:
        if constexpr (std::is_same_v<T, int64_t>)
            return node.getInt(false, ignoreCache);
        else
            return node.getFloat(false, ignoreCache);
    }
}

template int64_t CFormulaVariables::value<int64_t>(int, bool, const int64_t*) const;
template double CFormulaVariables::value<double>(int, bool, const double*) const;

// ---- Formula holders

void CSwissKnifeFormula::load(const CNode& owner, const XmlElement& element)
{
    variables.load(owner, element);
    text = requireText(owner, element, "Formula");
}

void CSwissKnifeFormula::resolve(CNode& owner, CLoadContext& context)
{
    variables.resolve(owner, context, {});
    formula = variables.parse(owner, text, context.limits());
}

void CConverterFormulas::load(const CNode& owner, const XmlElement& element, CLoadContext& context)
{
    variables.load(owner, element);
    context.readRef(owner, element, "", "pValue", value);
    if (!value.isNode())
        throw GenICam::GenericException("Node '" + owner.name() + "': has no pValue");
    toText = requireText(owner, element, "FormulaTo");
    fromText = requireText(owner, element, "FormulaFrom");
    if (const XmlElement* slope = element.child("Slope"))
        isDecreasing = slope->text == "Decreasing";
}

void CConverterFormulas::resolve(CNode& owner, CLoadContext& context)
{
    context.resolve(owner, value, "pValue");
    variables.resolve(owner, context, {"FROM"});
    to = variables.parse(owner, toText, context.limits());
    variables.resolve(owner, context, {"TO"});
    from = variables.parse(owner, fromText, context.limits());
}

// ---- SwissKnife, IntSwissKnife

void CSwissKnifeNode::load(const XmlElement& element, CLoadContext& context)
{
    CFloatValue::load(element, context);
    m_formula.load(*this, element);
}

void CSwissKnifeNode::resolve(CLoadContext& context)
{
    CFloatValue::resolve(context);
    m_formula.resolve(*this, context);
}

double CSwissKnifeNode::doGetFloat(bool /*verify*/, bool ignoreCache)
{
    return m_formula.formula.evaluateFloat(
        [this, ignoreCache](int index) { return m_formula.variables.value<double>(index, ignoreCache, nullptr); });
}

void CIntSwissKnifeNode::load(const XmlElement& element, CLoadContext& context)
{
    CIntegerValue::load(element, context);
    m_formula.load(*this, element);
}

void CIntSwissKnifeNode::resolve(CLoadContext& context)
{
    CIntegerValue::resolve(context);
    m_formula.resolve(*this, context);
}

int64_t CIntSwissKnifeNode::doGetInt(bool /*verify*/, bool ignoreCache)
{
    return m_formula.formula.evaluateInt(
        [this, ignoreCache](int index) { return m_formula.variables.value<int64_t>(index, ignoreCache, nullptr); });
}

// ---- Converter, IntConverter

void CConverterNode::load(const XmlElement& element, CLoadContext& context)
{
    CFloatValue::load(element, context);
    m_converter.load(*this, element, context);
}

void CConverterNode::resolve(CLoadContext& context)
{
    CFloatValue::resolve(context);
    m_converter.resolve(*this, context);
}

double CConverterNode::from(double to, bool ignoreCache) const
{
    return m_converter.from.evaluateFloat(
        [this, ignoreCache, to](int index) { return m_converter.variables.value<double>(index, ignoreCache, &to); });
}

double CConverterNode::doGetFloat(bool verify, bool ignoreCache)
{
    return from(m_converter.value.node->getFloat(verify, ignoreCache), ignoreCache);
}

void CConverterNode::doSetFloat(double value, bool verify)
{
    const double converted = m_converter.to.evaluateFloat(
        [this, value](int index) { return m_converter.variables.value<double>(index, false, &value); });
    m_converter.value.node->setFloat(converted, verify);
}

std::pair<double, double> CConverterNode::doGetFloatRange()
{
    constexpr double kLowest = -std::numeric_limits<double>::max();
    constexpr double kHighest = std::numeric_limits<double>::max();
    const auto [min, max] = m_converter.value.node->getFloatRange();
    double low = kLowest;
    double high = kHighest;
    try {
        low = from(min, false);
        high = from(max, false);
    } catch (const CEvaluationLimitException&) {
        throw;
    } catch (const GenICam::GenericException&) {
        // A formula undefined at an end of pValue's range (a division by 0) leaves the range open.
        return {kLowest, kHighest};
    }
    if (m_converter.isDecreasing)
        std::swap(low, high);
    if (std::isnan(low))
        low = kLowest;
    if (std::isnan(high))
        high = kHighest;
    return {std::min(low, high), std::max(low, high)};
}

void CIntConverterNode::load(const XmlElement& element, CLoadContext& context)
{
    CIntegerValue::load(element, context);
    m_converter.load(*this, element, context);
}

void CIntConverterNode::resolve(CLoadContext& context)
{
    CIntegerValue::resolve(context);
    m_converter.resolve(*this, context);
}

int64_t CIntConverterNode::from(int64_t to, bool ignoreCache, CFormula::Overflow overflow) const
{
    return m_converter.from.evaluateInt(
        [this, ignoreCache, &to](int index) { return m_converter.variables.value<int64_t>(index, ignoreCache, &to); },
        overflow);
}

int64_t CIntConverterNode::doGetInt(bool verify, bool ignoreCache)
{
    return from(m_converter.value.node->getInt(verify, ignoreCache), ignoreCache);
}

void CIntConverterNode::doSetInt(int64_t value, bool verify)
{
    const int64_t converted = m_converter.to.evaluateInt(
        [this, &value](int index) { return m_converter.variables.value<int64_t>(index, false, &value); });
    m_converter.value.node->setInt(converted, verify);
}

std::pair<int64_t, int64_t> CIntConverterNode::doGetIntRange()
{
    const auto [min, max] = m_converter.value.node->getIntRange();
    try {
        const int64_t low = from(min, false, CFormula::Overflow::Saturate);
        const int64_t high = from(max, false, CFormula::Overflow::Saturate);
        return {std::min(low, high), std::max(low, high)};
    } catch (const CEvaluationLimitException&) {
        throw;
    } catch (const GenICam::GenericException&) {
        return {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
    }
}

} // namespace zv::GenApi
