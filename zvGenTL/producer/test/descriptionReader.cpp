#include "descriptionReader.h"

#include "base/CExpatImpl.h"
#include "base/textHelpers.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>

namespace zv::test {

namespace {

// Elements that hold further nodes instead of leaves.
bool isNestedNode(const std::string& element)
{
    return element == "EnumEntry" || element == "StructEntry";
}

// Leaves whose text names another node.
bool isReference(const std::string& leaf)
{
    static const std::set<std::string> kReferences = {
        "pFeature", "pValue", "pSelected", "pInvalidator", "pIsImplemented", "pIsAvailable", "pIsLocked",
        "pMin",     "pMax",   "pVariable", "pIndex",       "pAddress",       "pLength",      "pPort"};
    return kReferences.count(leaf) != 0;
}

uint64_t parseNumber(const std::string& text)
{
    return std::strtoull(text.c_str(), nullptr, 0);
}

std::string hex(uint64_t value, int width = 0)
{
    return zv::sprintf("0x%0*llX", width, static_cast<unsigned long long>(value));
}

// A constant bound as the tables write it: "1000.0" as "1000".
std::string number(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != nullptr && *end == '\0' && value == static_cast<double>(static_cast<long long>(value)))
        return std::to_string(static_cast<long long>(value));
    return text;
}

std::string withoutBlanks(std::string text)
{
    text.erase(std::remove_if(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c) != 0; }),
               text.end());
    return text;
}

class Reader : public CExpatImpl
{
public:
    Reader(std::map<std::string, std::string>& rootAttributes, std::vector<XmlNode>& nodes, std::string& error)
        : m_rootAttributes(rootAttributes), m_nodes(nodes), m_error(error)
    {
    }

    void OnParserCreated() override
    {
        XML_SetElementHandler(getParser(), startElementHandler, endElementHandler);
        XML_SetCharacterDataHandler(getParser(), characterDataHandler);
    }

    void OnStartElement(const XML_Char* name, const XML_Char** attributes) override
    {
        std::map<std::string, std::string> values;
        for (size_t i = 0; attributes[i] != nullptr && attributes[i + 1] != nullptr; i += 2)
            values[attributes[i]] = attributes[i + 1];
        const std::string element(name);
        switch (m_depth++) {
        case 0:
            m_rootAttributes = values;
            break;
        case 1:
            m_nodes.push_back(XmlNode{element, values, {}, {}});
            break;
        case 2:
            if (isNestedNode(element))
                m_nodes.back().nested.push_back(XmlNode{element, values, {}, {}});
            else
                m_nodes.back().leaves.push_back(XmlLeaf{element, values, {}});
            m_nestedOpen = isNestedNode(element);
            break;
        case 3:
            if (!m_nestedOpen)
                m_error = "element " + element + " inside a leaf";
            else
                m_nodes.back().nested.back().leaves.push_back(XmlLeaf{element, values, {}});
            break;
        default:
            m_error = "element " + element + " nested too deep";
        }
    }

    void OnEndElement(const XML_Char*) override { --m_depth; }

    void OnCharacterData(const XML_Char* text, int length) override
    {
        if (m_depth == 3 && !m_nestedOpen)
            m_nodes.back().leaves.back().text.append(text, static_cast<size_t>(length));
        else if (m_depth == 4 && m_nestedOpen)
            m_nodes.back().nested.back().leaves.back().text.append(text, static_cast<size_t>(length));
    }

private:
    std::map<std::string, std::string>& m_rootAttributes;
    std::vector<XmlNode>& m_nodes;
    std::string& m_error;
    int m_depth = 0;
    bool m_nestedOpen = false;
};

} // namespace

std::string XmlNode::name() const
{
    auto it = attributes.find("Name");
    return it == attributes.end() ? std::string() : it->second;
}

std::string XmlNode::leaf(const std::string& leafName) const
{
    for (const XmlLeaf& l : leaves) {
        if (l.name == leafName)
            return l.text;
    }
    return {};
}

bool XmlNode::hasLeaf(const std::string& leafName) const
{
    return std::any_of(leaves.begin(), leaves.end(), [&](const XmlLeaf& l) { return l.name == leafName; });
}

std::vector<std::string> XmlNode::leafTexts(const std::string& leafName) const
{
    std::vector<std::string> texts;
    for (const XmlLeaf& l : leaves) {
        if (l.name == leafName)
            texts.push_back(l.text);
    }
    return texts;
}

DescriptionModel::DescriptionModel(std::string_view xml)
{
    Reader reader(m_rootAttributes, m_nodes, m_error);
    if (!reader.create() || reader.parse(xml.data(), static_cast<int>(xml.size()), true) == 0) {
        m_error = reader.getErrorString();
        return;
    }
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        auto enter = [&](const std::string& name, int nested) {
            if (name.empty())
                return;
            if (!m_byName.emplace(name, std::make_pair(i, nested)).second)
                m_duplicates.push_back(name);
        };
        enter(m_nodes[i].name(), -1);
        // Enumeration entries live in their enumeration's scope; struct entries are nodes of their own.
        for (size_t j = 0; j < m_nodes[i].nested.size(); ++j) {
            if (m_nodes[i].nested[j].kind == "StructEntry")
                enter(m_nodes[i].nested[j].name(), static_cast<int>(j));
        }
    }
}

const XmlNode* DescriptionModel::find(const std::string& name) const
{
    auto it = m_byName.find(name);
    if (it == m_byName.end())
        return nullptr;
    const XmlNode& node = m_nodes[it->second.first];
    return it->second.second < 0 ? &node : &node.nested[static_cast<size_t>(it->second.second)];
}

std::vector<std::string> DescriptionModel::duplicateNames() const
{
    return m_duplicates;
}

std::vector<std::string> DescriptionModel::danglingReferences() const
{
    std::vector<std::string> dangling;
    auto check = [&](const XmlNode& node) {
        for (const XmlLeaf& l : node.leaves) {
            if (isReference(l.name) && find(l.text) == nullptr)
                dangling.push_back(node.name() + "." + l.name + " -> " + l.text);
        }
    };
    for (const XmlNode& node : m_nodes) {
        check(node);
        for (const XmlNode& nested : node.nested)
            check(nested);
    }
    return dangling;
}

std::string DescriptionModel::featureOfRegister(const std::string& registerName) const
{
    for (const XmlNode& node : m_nodes) {
        if (node.leaf("pValue") == registerName)
            return node.name();
    }
    return {};
}

std::string DescriptionModel::operand(const std::string& nodeName) const
{
    const XmlNode* pNode = find(nodeName);
    if (pNode == nullptr)
        return "?" + nodeName;
    if (pNode->kind == "IntSwissKnife")
        return formulaOf(*pNode);
    if (pNode->kind == "IntReg") {
        const std::string feature = featureOfRegister(nodeName);
        if (!feature.empty())
            return feature;
        return "register " + hex(constantAddress(*pNode).value_or(0));
    }
    return nodeName;
}

std::string DescriptionModel::formulaOf(const XmlNode& knife) const
{
    std::map<std::string, std::string> variables;
    for (const XmlLeaf& l : knife.leaves) {
        if (l.name == "pVariable")
            variables[l.attributes.count("Name") ? l.attributes.at("Name") : l.text] = operand(l.text);
    }
    const std::string formula = knife.leaf("Formula");
    std::string result;
    for (size_t i = 0; i < formula.size();) {
        const unsigned char c = static_cast<unsigned char>(formula[i]);
        if (std::isalpha(c) || c == '_') {
            size_t end = i;
            while (end < formula.size() &&
                   (std::isalnum(static_cast<unsigned char>(formula[end])) || formula[end] == '_'))
                ++end;
            const std::string token = formula.substr(i, end - i);
            auto it = variables.find(token);
            result += it == variables.end() ? token : it->second;
            i = end;
        } else {
            result += formula[i++];
        }
    }
    return result;
}

std::string DescriptionModel::expression(const std::string& nodeName) const
{
    return nodeName.empty() ? std::string() : operand(nodeName);
}

std::optional<uint64_t> DescriptionModel::constantAddress(const XmlNode& reg) const
{
    uint64_t address = 0;
    for (const XmlLeaf& l : reg.leaves) {
        if (l.name == "Address") {
            address += parseNumber(l.text);
        } else if (l.name == "pAddress") {
            const XmlNode* pTarget = find(l.text);
            if (pTarget == nullptr || !pTarget->hasLeaf("Value"))
                return std::nullopt;
            address += parseNumber(pTarget->leaf("Value"));
        }
    }
    return address;
}

uint64_t DescriptionModel::largestIndex(const std::string& registerName) const
{
    const XmlNode* pSelector = find(featureOfRegister(registerName));
    if (pSelector == nullptr)
        return 0;
    uint64_t largest = 0;
    for (const XmlNode& entry : pSelector->nested)
        largest = std::max(largest, parseNumber(entry.leaf("Value")));
    if (pSelector->hasLeaf("Max"))
        largest = std::max(largest, parseNumber(pSelector->leaf("Max")));
    return largest;
}

FeatureRow DescriptionModel::rowOf(const std::string& featureName) const
{
    FeatureRow row;
    const XmlNode* pFeature = find(featureName);
    if (pFeature == nullptr) {
        row.name = "missing " + featureName;
        return row;
    }
    const XmlNode& feature = *pFeature;
    row.name = feature.name();
    row.kind = feature.kind;
    row.nameSpace = feature.attributes.count("NameSpace") ? feature.attributes.at("NameSpace") : "Custom";
    row.visibility = feature.hasLeaf("Visibility") ? feature.leaf("Visibility") : "Beginner";
    const XmlNode* pRegister = feature.kind == "Register" ? pFeature : find(feature.leaf("pValue"));
    if (pRegister != nullptr) {
        const XmlNode& reg = *pRegister;
        row.registerKind = reg.kind;
        const std::optional<uint64_t> address = constantAddress(reg);
        row.address = address ? hex(*address) : "?";
        for (const XmlLeaf& l : reg.leaves) {
            if (l.name == "pIndex")
                row.address += "+" + (l.attributes.count("Offset") ? l.attributes.at("Offset") : std::string("1")) +
                               "*" + featureOfRegister(l.text);
        }
        if (reg.hasLeaf("Length")) {
            row.length = reg.leaf("Length");
        } else if (const XmlNode* pLength = find(reg.leaf("pLength"))) {
            row.length = "[" + hex(constantAddress(*pLength).value_or(0)) + "]";
        }
        row.access = reg.leaf("AccessMode");
        row.cachable = reg.leaf("Cachable") != "NoCache";
        if (reg.kind == "IntReg")
            row.sign = reg.hasLeaf("Sign") ? reg.leaf("Sign") : "Unsigned";
        for (const std::string& invalidator : reg.leafTexts("pInvalidator")) {
            const std::string owner = featureOfRegister(invalidator);
            row.invalidators.push_back(owner.empty() ? invalidator : owner);
        }
    }
    if (feature.kind == "Integer")
        row.representation = feature.leaf("Representation");
    row.minimum = feature.hasLeaf("Min") ? number(feature.leaf("Min")) : expression(feature.leaf("pMin"));
    row.maximum = feature.hasLeaf("Max") ? number(feature.leaf("Max")) : expression(feature.leaf("pMax"));
    auto implementedFlag = [this](const std::string& entryName) -> std::string {
        auto it = m_byName.find(entryName);
        if (entryName.empty() || it == m_byName.end() || it->second.second < 0)
            return entryName;
        const XmlNode& structReg = m_nodes[it->second.first];
        const XmlNode& entry = structReg.nested[static_cast<size_t>(it->second.second)];
        return hex(constantAddress(structReg).value_or(0), 8) + ":" + entry.leaf("Bit");
    };
    row.implemented = implementedFlag(feature.leaf("pIsImplemented"));
    row.available = expression(feature.leaf("pIsAvailable"));
    row.locked = expression(feature.leaf("pIsLocked"));
    row.commandValue = feature.leaf("CommandValue");
    row.selected = feature.leafTexts("pSelected");
    for (const XmlNode& entry : feature.nested) {
        std::string text = entry.name() + "=" + entry.leaf("Value");
        if (entry.hasLeaf("pIsImplemented"))
            text += "@" + implementedFlag(entry.leaf("pIsImplemented"));
        row.entries.push_back(text);
    }
    return row;
}

std::vector<CategoryRow> DescriptionModel::categories() const
{
    std::vector<CategoryRow> rows;
    for (const XmlNode& node : m_nodes) {
        if (node.kind != "Category")
            continue;
        rows.push_back(
            CategoryRow{node.name(), node.attributes.count("NameSpace") ? node.attributes.at("NameSpace") : "Custom",
                        node.hasLeaf("Visibility") ? node.leaf("Visibility") : "Beginner", node.leafTexts("pFeature")});
    }
    return rows;
}

std::vector<std::string> DescriptionModel::categorisedFeatures() const
{
    std::vector<std::string> features;
    for (const CategoryRow& category : categories()) {
        for (const std::string& feature : category.features) {
            const XmlNode* pNode = find(feature);
            if (pNode == nullptr || pNode->kind != "Category")
                features.push_back(feature);
        }
    }
    return features;
}

uint64_t DescriptionModel::extentFrom(uint64_t base) const
{
    constexpr uint64_t kWindowBytes = 0x1000000;
    uint64_t extent = 0;
    for (const XmlNode& node : m_nodes) {
        if (node.kind != "IntReg" && node.kind != "StringReg" && node.kind != "FloatReg" && node.kind != "Register" &&
            node.kind != "StructReg")
            continue;
        const std::optional<uint64_t> address = constantAddress(node);
        if (!address || !node.hasLeaf("Length"))
            continue;
        uint64_t end = *address + parseNumber(node.leaf("Length"));
        for (const XmlLeaf& l : node.leaves) {
            if (l.name == "pIndex")
                end +=
                    parseNumber(l.attributes.count("Offset") ? l.attributes.at("Offset") : "1") * largestIndex(l.text);
        }
        if (*address >= base && *address < base + kWindowBytes)
            extent = std::max(extent, end - base);
    }
    return extent;
}

std::string describeRow(const FeatureRow& row)
{
    auto list = [](const std::vector<std::string>& items) {
        std::string text;
        for (const std::string& item : items)
            text += (text.empty() ? "" : ", ") + item;
        return text;
    };
    std::ostringstream out;
    out << "name: " << row.name << "\nkind: " << row.kind << "\nnameSpace: " << row.nameSpace
        << "\nvisibility: " << row.visibility << "\nregisterKind: " << row.registerKind << "\naddress: " << row.address
        << "\nlength: " << row.length << "\naccess: " << row.access << "\ncachable: " << row.cachable
        << "\nsign: " << row.sign << "\nrepresentation: " << row.representation
        << "\nminimum: " << withoutBlanks(row.minimum) << "\nmaximum: " << withoutBlanks(row.maximum)
        << "\nimplemented: " << row.implemented << "\navailable: " << withoutBlanks(row.available)
        << "\nlocked: " << withoutBlanks(row.locked) << "\ncommandValue: " << row.commandValue
        << "\nselected: " << list(row.selected) << "\ninvalidators: " << list(row.invalidators)
        << "\nentries: " << list(row.entries) << "\n";
    return out.str();
}

} // namespace zv::test
