#pragma once

#include <cstdint>
#include <string>

namespace zv::GenApi::test {

// Writes descriptions for tests: nodes as XML text inside a RegisterDescription with the port "Device", given
// whole or through the helpers for the common kinds.
class CDescriptionBuilder
{
public:
    // Adds any node text as it is.
    CDescriptionBuilder& add(const std::string& nodeXml);
    // An IntReg on the port "Device"; extra is added inside the element.
    CDescriptionBuilder& intReg(const std::string& name, uint64_t address, int length, const std::string& access = "RW",
                                bool isSigned = false, bool isBigEndian = false, const std::string& extra = "");
    // An Integer over pValue with optional limits and extra elements.
    CDescriptionBuilder& integer(const std::string& name, const std::string& pValue, const std::string& extra = "");
    // A Category with these features.
    CDescriptionBuilder& category(const std::string& name, const std::string& features);

    // The whole description.
    std::string xml() const;
    // The description as a zip archive holding entryName.
    std::string zipped(const std::string& entryName = "description.xml") const;

    // A zip archive of one entry, stored deflated.
    static std::string zip(const std::string& entryName, const std::string& content);

private:
    std::string m_nodes;
    bool m_hasDevicePort{false};
};

} // namespace zv::GenApi::test
