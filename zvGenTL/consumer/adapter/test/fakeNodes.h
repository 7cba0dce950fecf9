/*
 * Provides integer and float nodes that live without a node map, so tests can set limits, valid
 * values and access mode directly. The base class answers the node questions with fixed values,
 * and the two derived classes add the value interface on top of public fields. A test changes a
 * field and the next call returns it, as nothing is cached or checked.
 */
#pragma once

#include <genapi/GenApi.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zv::test {

// The node part of the fake nodes: a node of no node map whose callbacks are refused.
class CFakeNodeBase : public virtual GenApi::INode
{
public:
    // Takes the name by value and moves it in, so the node owns its copy.
    explicit CFakeNodeBase(std::string name) : m_name(std::move(name)) {}

    GenApi::EAccessMode GetAccessMode() const override { return accessMode; }
    GenApi::gcstring GetName(bool) const override { return m_name; }
    GenApi::ENameSpace GetNameSpace() const override { return GenApi::Custom; }
    GenApi::EVisibility GetVisibility() const override { return GenApi::Beginner; }
    GenApi::ECachingMode GetCachingMode() const override { return GenApi::WriteThrough; }
    int64_t GetPollingTime() const override { return -1; }
    GenApi::EInterfaceType GetPrincipalInterfaceType() const override { return GenApi::intfIInteger; }
    GenApi::gcstring GetToolTip() const override { return {}; }
    GenApi::gcstring GetDescription() const override { return {}; }
    GenApi::gcstring GetDisplayName() const override { return {}; }
    GenApi::gcstring GetDeviceName() const override { return "Device"; }
    void GetParents(GenApi::NodeList_t& parents) const override { parents.clear(); }
    void GetChildren(GenApi::NodeList_t& children) const override { children.clear(); }
    // The caller hands over the callback object, so it is deleted before the throw; otherwise it
    // would leak, as no handle is returned through which it could be freed.
    GenApi::CallbackHandleType RegisterCallback(GenApi::CNodeCallback* pCallback) override
    {
        delete pCallback;
        throw GenICam::LogicalErrorException("no callbacks on a fake node");
    }
    // No handle is ever given out by RegisterCallback, so there is nothing to remove.
    bool DeregisterCallback(GenApi::CallbackHandleType) override { return false; }
    void InvalidateNode() override {}
    // Null, because the node belongs to no map; code under test that goes from the node to its map
    // has to cope with that.
    GenApi::INodeMap* GetNodeMap() const override { return nullptr; }

    // Public so that a test can change it at any time; the derived classes read the same field.
    GenApi::EAccessMode accessMode{GenApi::RW};

private:
    std::string m_name;
};

// Nodes with settable limits and valid values, for what the node map's descriptions cannot express (a valid-value
// list, an increment of 0).
class CFakeIntegerNode : public CFakeNodeBase, public GenApi::IInteger
{
public:
    explicit CFakeIntegerNode(std::string name) : CFakeNodeBase(std::move(name)) {}

    GenApi::EAccessMode GetAccessMode() const override { return accessMode; }
    // Value and node are one object, so a cast between the two interfaces leads back to the same
    // fields.
    GenApi::INode* GetNode() override { return this; }
    GenApi::gcstring ToString(bool, bool) override { return std::to_string(value); }
    // std::stoll throws on text that doesn't start with a number or doesn't fit 64 bits, and
    // ignores what follows the digits: "12abc" sets 12.
    void FromString(const GenApi::gcstring& text, bool) override { value = std::stoll(text); }
    bool IsValueCacheValid() const override { return true; }

    // Stores the value without looking at the limits or the increment: 101 is kept although the
    // maximum is 100. A test can thus see exactly what the caller wrote.
    void SetValue(int64_t newValue, bool) override { value = newValue; }
    int64_t GetValue(bool, bool) override { return value; }
    int64_t GetMin() override { return minimum; }
    int64_t GetMax() override { return maximum; }
    int64_t GetInc() override { return increment; }
    GenApi::int64_autovector_t GetListOfValidValues(bool) override { return validValues; }
    GenApi::ERepresentation GetRepresentation() override { return GenApi::PureNumber; }
    GenApi::gcstring GetUnit() const override { return {}; }

    int64_t value{0};
    int64_t minimum{0};
    int64_t maximum{100};
    // May be set to 0 to try how callers deal with a step that can't be divided by.
    int64_t increment{1};
    // Empty by default, which stands for a node without a list of valid values.
    std::vector<int64_t> validValues;
};

class CFakeFloatNode : public CFakeNodeBase, public GenApi::IFloat
{
public:
    explicit CFakeFloatNode(std::string name) : CFakeNodeBase(std::move(name)) {}

    GenApi::EAccessMode GetAccessMode() const override { return accessMode; }
    // Overrides the base, which reports an integer; without it, code that chooses by interface
    // type would take this node for one.
    GenApi::EInterfaceType GetPrincipalInterfaceType() const override { return GenApi::intfIFloat; }
    GenApi::INode* GetNode() override { return this; }
    // std::to_string writes six decimals, so 0.5 becomes "0.500000" and 1e-7 becomes "0.000000".
    // Small values don't survive a round trip through text.
    GenApi::gcstring ToString(bool, bool) override { return std::to_string(value); }
    void FromString(const GenApi::gcstring& text, bool) override { value = std::stod(text); }
    bool IsValueCacheValid() const override { return true; }

    void SetValue(double newValue, bool) override { value = newValue; }
    double GetValue(bool, bool) override { return value; }
    double GetMin() override { return minimum; }
    double GetMax() override { return maximum; }
    // The node reports no increment, so the 0.0 from GetInc carries no meaning.
    bool HasInc() override { return false; }
    double GetInc() override { return 0.0; }
    GenApi::double_autovector_t GetListOfValidValues(bool) override { return validValues; }
    GenApi::ERepresentation GetRepresentation() override { return GenApi::Linear; }
    GenApi::gcstring GetUnit() const override { return {}; }

    double value{0.0};
    double minimum{0.0};
    double maximum{1e7};
    std::vector<double> validValues;
};

} // namespace zv::test
