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
            variable.expression = parse(owner, variable.expressionText);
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

CFormula CFormulaVariables::parse(const CNode& owner, const std::string& text) const
{
    return CFormula(text, resolver(), owner.name(), DescriptionLimits::kMaxFormulaLength,
                    DescriptionLimits::kMaxFormulaDepth);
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

// ---- SwissKnife

void CSwissKnifeNode::load(const XmlElement& element, CLoadContext& context)
{
    CValueNode::load(element, context);
    m_variables.load(*this, element);
    m_formulaText = requireText(*this, element, "Formula");
}

void CSwissKnifeNode::resolve(CLoadContext& context)
{
    CValueNode::resolve(context);
    m_variables.resolve(*this, context, {});
    m_formula = m_variables.parse(*this, m_formulaText);
}

double CSwissKnifeNode::doGetFloat(bool /*verify*/, bool ignoreCache)
{
    return m_formula.evaluateFloat(
        [this, ignoreCache](int index) { return m_variables.value<double>(index, ignoreCache, nullptr); });
}

int64_t CSwissKnifeNode::doGetInt(bool verify, bool ignoreCache)
{
    return roundToInt(*this, std::trunc(doGetFloat(verify, ignoreCache)));
}

double CSwissKnifeNode::doGetFloatMin()
{
    return -std::numeric_limits<double>::max();
}

double CSwissKnifeNode::doGetFloatMax()
{
    return std::numeric_limits<double>::max();
}

std::string CSwissKnifeNode::valueText(bool ignoreCache)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.17g", getFloat(false, ignoreCache));
    return text;
}

void CSwissKnifeNode::SetValue(double /*value*/, bool /*verify*/)
{
    CNodeMap::Lock lock(nodeMap());
    requireWritable();
}

double CSwissKnifeNode::GetValue(bool verify, bool ignoreCache)
{
    CNodeMap::Lock lock(nodeMap());
    requireReadable();
    return getFloat(verify, ignoreCache);
}

double CSwissKnifeNode::GetMin()
{
    CNodeMap::Lock lock(nodeMap());
    return getFloatMin();
}

double CSwissKnifeNode::GetMax()
{
    CNodeMap::Lock lock(nodeMap());
    return getFloatMax();
}

// ---- IntSwissKnife

void CIntSwissKnifeNode::load(const XmlElement& element, CLoadContext& context)
{
    CValueNode::load(element, context);
    m_variables.load(*this, element);
    m_formulaText = requireText(*this, element, "Formula");
}

void CIntSwissKnifeNode::resolve(CLoadContext& context)
{
    CValueNode::resolve(context);
    m_variables.resolve(*this, context, {});
    m_formula = m_variables.parse(*this, m_formulaText);
}

int64_t CIntSwissKnifeNode::doGetInt(bool /*verify*/, bool ignoreCache)
{
    return m_formula.evaluateInt(
        [this, ignoreCache](int index) { return m_variables.value<int64_t>(index, ignoreCache, nullptr); });
}

std::string CIntSwissKnifeNode::toText(bool verify, bool ignoreCache)
{
    return formatInteger(getInt(verify, ignoreCache), m_representation);
}

void CIntSwissKnifeNode::SetValue(int64_t /*value*/, bool /*verify*/)
{
    CNodeMap::Lock lock(nodeMap());
    requireWritable();
}

int64_t CIntSwissKnifeNode::GetValue(bool verify, bool ignoreCache)
{
    CNodeMap::Lock lock(nodeMap());
    requireReadable();
    return getInt(verify, ignoreCache);
}

int64_t CIntSwissKnifeNode::GetMin()
{
    CNodeMap::Lock lock(nodeMap());
    return getIntMin();
}

int64_t CIntSwissKnifeNode::GetMax()
{
    CNodeMap::Lock lock(nodeMap());
    return getIntMax();
}

// ---- Converter

void CConverterNode::load(const XmlElement& element, CLoadContext& context)
{
    CValueNode::load(element, context);
    m_variables.load(*this, element);
    context.readRef(*this, element, "", "pValue", m_value);
    if (!m_value.isNode())
        fail("has no pValue");
    m_toText = requireText(*this, element, "FormulaTo");
    m_fromText = requireText(*this, element, "FormulaFrom");
}

void CConverterNode::resolve(CLoadContext& context)
{
    CValueNode::resolve(context);
    context.resolve(*this, m_value, "pValue");
    m_variables.resolve(*this, context, {"FROM"});
    m_formulaTo = m_variables.parse(*this, m_toText);
    m_variables.resolve(*this, context, {"TO"});
    m_formulaFrom = m_variables.parse(*this, m_fromText);
}

double CConverterNode::from(double to, bool ignoreCache) const
{
    return m_formulaFrom.evaluateFloat(
        [this, ignoreCache, to](int index) { return m_variables.value<double>(index, ignoreCache, &to); });
}

double CConverterNode::doGetFloat(bool verify, bool ignoreCache)
{
    return from(m_value.node->getFloat(verify, ignoreCache), ignoreCache);
}

int64_t CConverterNode::doGetInt(bool verify, bool ignoreCache)
{
    return roundToInt(*this, std::trunc(doGetFloat(verify, ignoreCache)));
}

void CConverterNode::doSetFloat(double value, bool verify)
{
    if (verify) {
        const auto [min, max] = convertedRange();
        if (!(value >= min && value <= max))
            failRange("value " + std::to_string(value) + " outside " + std::to_string(min) + ".." +
                      std::to_string(max));
    }
    const double converted =
        m_formulaTo.evaluateFloat([this, value](int index) { return m_variables.value<double>(index, false, &value); });
    m_value.node->setFloat(converted, verify);
}

std::pair<double, double> CConverterNode::convertedRange()
{
    try {
        const double low = from(m_value.node->getFloatMin(), false);
        const double high = from(m_value.node->getFloatMax(), false);
        return {std::min(low, high), std::max(low, high)};
    } catch (const GenICam::GenericException&) {
        // A formula undefined at an end of pValue's range (a division by 0) leaves the range open.
        return {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    }
}

double CConverterNode::doGetFloatMin()
{
    return convertedRange().first;
}

double CConverterNode::doGetFloatMax()
{
    return convertedRange().second;
}

std::string CConverterNode::valueText(bool ignoreCache)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.17g", getFloat(false, ignoreCache));
    return text;
}

void CConverterNode::SetValue(double value, bool verify)
{
    CNodeMap::Lock lock(nodeMap());
    requireWritable();
    setFloat(value, verify);
}

double CConverterNode::GetValue(bool verify, bool ignoreCache)
{
    CNodeMap::Lock lock(nodeMap());
    requireReadable();
    return getFloat(verify, ignoreCache);
}

double CConverterNode::GetMin()
{
    CNodeMap::Lock lock(nodeMap());
    return getFloatMin();
}

double CConverterNode::GetMax()
{
    CNodeMap::Lock lock(nodeMap());
    return getFloatMax();
}

// ---- IntConverter

void CIntConverterNode::load(const XmlElement& element, CLoadContext& context)
{
    CValueNode::load(element, context);
    m_variables.load(*this, element);
    context.readRef(*this, element, "", "pValue", m_value);
    if (!m_value.isNode())
        fail("has no pValue");
    m_toText = requireText(*this, element, "FormulaTo");
    m_fromText = requireText(*this, element, "FormulaFrom");
}

void CIntConverterNode::resolve(CLoadContext& context)
{
    CValueNode::resolve(context);
    context.resolve(*this, m_value, "pValue");
    m_variables.resolve(*this, context, {"FROM"});
    m_formulaTo = m_variables.parse(*this, m_toText);
    m_variables.resolve(*this, context, {"TO"});
    m_formulaFrom = m_variables.parse(*this, m_fromText);
}

int64_t CIntConverterNode::doGetInt(bool verify, bool ignoreCache)
{
    const int64_t to = m_value.node->getInt(verify, ignoreCache);
    return m_formulaFrom.evaluateInt(
        [this, ignoreCache, &to](int index) { return m_variables.value<int64_t>(index, ignoreCache, &to); });
}

void CIntConverterNode::doSetInt(int64_t value, bool verify)
{
    if (verify) {
        const auto [min, max] = convertedRange();
        if (value < min || value > max)
            failRange("value " + std::to_string(value) + " outside " + std::to_string(min) + ".." +
                      std::to_string(max));
    }
    const int64_t converted =
        m_formulaTo.evaluateInt([this, &value](int index) { return m_variables.value<int64_t>(index, false, &value); });
    m_value.node->setInt(converted, verify);
}

std::pair<int64_t, int64_t> CIntConverterNode::convertedRange()
{
    try {
        auto convert = [this](int64_t to) {
            return m_formulaFrom.evaluateInt(
                [this, &to](int index) { return m_variables.value<int64_t>(index, false, &to); });
        };
        const int64_t low = convert(m_value.node->getIntMin());
        const int64_t high = convert(m_value.node->getIntMax());
        return {std::min(low, high), std::max(low, high)};
    } catch (const GenICam::GenericException&) {
        return {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
    }
}

int64_t CIntConverterNode::doGetIntMin()
{
    return convertedRange().first;
}

int64_t CIntConverterNode::doGetIntMax()
{
    return convertedRange().second;
}

void CIntConverterNode::SetValue(int64_t value, bool verify)
{
    CNodeMap::Lock lock(nodeMap());
    requireWritable();
    setInt(value, verify);
}

int64_t CIntConverterNode::GetValue(bool verify, bool ignoreCache)
{
    CNodeMap::Lock lock(nodeMap());
    requireReadable();
    return getInt(verify, ignoreCache);
}

int64_t CIntConverterNode::GetMin()
{
    CNodeMap::Lock lock(nodeMap());
    return getIntMin();
}

int64_t CIntConverterNode::GetMax()
{
    CNodeMap::Lock lock(nodeMap());
    return getIntMax();
}

} // namespace zv::GenApi
