#pragma once

#include "descriptionTables.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv::test {

// One element without element children (ToolTip, pValue, pVariable, ...): its attributes and text.
struct XmlLeaf
{
    std::string name;
    std::map<std::string, std::string> attributes;
    std::string text;
};

// One node of a register description: an element below the root (Integer, IntReg, Category, StructReg ...) or an
// EnumEntry/StructEntry inside one.
struct XmlNode
{
    std::string kind;
    std::map<std::string, std::string> attributes;
    std::vector<XmlLeaf> leaves;
    std::vector<XmlNode> nested;

    std::string name() const;
    // The text of the first leaf of that name; empty when there is none.
    std::string leaf(const std::string& leafName) const;
    bool hasLeaf(const std::string& leafName) const;
    std::vector<std::string> leafTexts(const std::string& leafName) const;
};

// A register description as an expat reader sees it.
class DescriptionModel
{
public:
    // An XML error or an element nested deeper than a node's leaves leaves error() non-empty.
    explicit DescriptionModel(std::string_view xml);

    const std::string& error() const { return m_error; }
    const std::map<std::string, std::string>& rootAttributes() const { return m_rootAttributes; }
    const std::vector<XmlNode>& nodes() const { return m_nodes; }

    // A node or StructEntry by its name; null when there is none.
    const XmlNode* find(const std::string& name) const;
    // The names that more than one node carries.
    std::vector<std::string> duplicateNames() const;
    // Every reference (pValue, pFeature, pIsImplemented, pVariable, ...) to a name that no node carries.
    std::vector<std::string> danglingReferences() const;

    // The row of a feature, in the form of the expected tables; formulas keep the XML's spacing.
    FeatureRow rowOf(const std::string& featureName) const;
    // The categories in document order.
    std::vector<CategoryRow> categories() const;
    // The features that the categories name (categories excluded).
    std::vector<std::string> categorisedFeatures() const;

    // Bytes from base to the end of the last register that starts in [base, base + 16 MiB); indexed registers count
    // at their largest index. 0 when no register starts there.
    uint64_t extentFrom(uint64_t base) const;

private:
    std::string featureOfRegister(const std::string& registerName) const;
    std::string operand(const std::string& nodeName) const;
    std::string formulaOf(const XmlNode& knife) const;
    std::string expression(const std::string& nodeName) const;
    std::optional<uint64_t> constantAddress(const XmlNode& reg) const;
    uint64_t largestIndex(const std::string& registerName) const;

    std::string m_error;
    std::map<std::string, std::string> m_rootAttributes;
    std::vector<XmlNode> m_nodes;
    // Node name -> (index in m_nodes, index in its nested entries or -1).
    std::map<std::string, std::pair<size_t, int>> m_byName;
    std::vector<std::string> m_duplicates;
};

// A row as one text of "field: value" lines, formulas without blanks: the comparison form.
std::string describeRow(const FeatureRow& row);

} // namespace zv::test
