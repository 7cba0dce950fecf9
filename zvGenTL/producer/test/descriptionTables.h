#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zv::test {

// One feature of a module description as its tables give it. Formulas name features; "register 0x..." is a register
// without a feature of its own. An indexed address reads "base+stride*selector", a length from a register "[address]".
struct FeatureRow
{
    std::string name;
    std::string kind;
    std::string nameSpace;
    std::string visibility;
    std::string registerKind;
    std::string address;
    std::string length;
    std::string access;
    bool cachable = true;
    std::string sign;
    std::string representation;
    std::string minimum;
    std::string maximum;
    // "word:bit" of the implemented flag.
    std::string implemented;
    std::string available;
    std::string locked;
    std::string commandValue;
    std::vector<std::string> selected;
    std::vector<std::string> invalidators;
    // "name=value", with "@word:bit" when the entry has an implemented flag.
    std::vector<std::string> entries;
};

struct CategoryRow
{
    std::string name;
    std::string nameSpace;
    std::string visibility;
    std::vector<std::string> features;
};

struct DescriptionExpectation
{
    // "System", "Interface", "Device", "DataStream", "Buffer": the test name.
    std::string module;
    std::string fileName;
    std::string modelName;
    int major;
    int minor;
    int subMinor;
    std::string toolTip;
    std::string portName;
    // Bytes of the writable, read-only and implemented-flags sections; 0 for a module without them.
    size_t writableSize;
    size_t readOnlySize;
    size_t flagsSize;
    std::vector<CategoryRow> categories;
    std::vector<FeatureRow> features;
};

// The five module descriptions in module type order (system, interface, device, data stream, buffer).
const std::vector<DescriptionExpectation>& expectedDescriptions();

} // namespace zv::test
