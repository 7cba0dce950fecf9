#pragma once

// The scripted GenICam camera of the AOI wizard's tests: sensor AOI, the three auto functions with their areas, a
// Bayer sensor, and what a test sets before it opens.

#include "ScriptedGenICamCamera.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace aoiwizardtest {

// What a test sets of the camera before it opens.
struct WizardAOICameraState
{
    std::string exposureAuto = "Continuous";
    std::string gainAuto = "Continuous";
    std::string balanceWhiteAuto = "Off";
    // The auto areas' X, Y, width and height.
    std::vector<uint32_t> area = {8, 4, 32, 24};
    bool hasOffsets = true;
    uint32_t offsetX = 0;
    uint32_t offsetY = 0;
    bool hasMultiAreaMode = false;
    // The image's width and height when the camera opens.
    uint32_t imageWidth = ScriptedGenICamCamera::kWidth;
    uint32_t imageHeight = ScriptedGenICamCamera::kHeight;
};

// The register of the feature of that position (0 first) in a WizardAOIScript.
inline uint64_t wizardAOIFeatureRegister(int position)
{
    return ScriptedGenICamCamera::kFirstFeatureRegister + 4 * static_cast<uint64_t>(position);
}

// Builds the camera's description: each register feature at the next feature register, with its start value.
class WizardAOIScript
{
public:
    explicit WizardAOIScript(const WizardAOICameraState& state) : m_state(state)
    {
        if (state.hasOffsets) {
            integer("OffsetX", state.offsetX, 0, 63, 1);
            integer("OffsetY", state.offsetY, 0, 47, 1);
        }
        constant("SensorWidth", ScriptedGenICamCamera::kWidth);
        constant("SensorHeight", ScriptedGenICamCamera::kHeight);
        constant("WidthMax", ScriptedGenICamCamera::kWidth);
        constant("HeightMax", ScriptedGenICamCamera::kHeight);
        autoFunction("ExposureAuto", "zvExposureAuto", state.exposureAuto);
        autoFunction("GainAuto", "zvGainAuto", state.gainAuto);
        autoFunction("BalanceWhiteAuto", "zvBalanceWhiteAuto", state.balanceWhiteAuto);
        enumeration("zvDeviceSensorColorMode", {{"Monochrome", 0}, {"BayerMosaic", 1}}, 1);
        if (state.hasMultiAreaMode)
            enumeration("zvMultiAreaMode", {{"zvOff", 0}, {"zvMultiAreasCombined", 1}}, 1);
        m_script.pixelFormats = {{"BayerRG8", 0x01080009}, {"Mono8", 0x01080001}};
    }

    const ScriptedGenICamCamera::Script& script() const { return m_script; }
    // The start values of the feature registers.
    std::string registers() const { return m_registers; }
    // The start values of the image's width and height registers (at 0).
    std::string sizeRegisters() const { return littleEndian(m_state.imageWidth) + littleEndian(m_state.imageHeight); }
    static std::string littleEndian(uint32_t value)
    {
        std::string bytes;
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xff);
        return bytes;
    }

private:
    void add(const std::string& name, const std::string& nodes, uint32_t value)
    {
        m_script.features.push_back(name);
        m_script.nodes += nodes;
        m_registers += littleEndian(value);
    }
    std::string reg(const std::string& name) const
    {
        return "<IntReg Name=\"" + name + "Reg\"><Address>" +
               std::to_string(ScriptedGenICamCamera::kFirstFeatureRegister + m_registers.size()) +
               "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Sign>Unsigned</Sign>"
               "<Endianess>LittleEndian</Endianess></IntReg>";
    }
    void integer(const std::string& name, uint32_t value, int min, int max, int inc)
    {
        add(name,
            reg(name) + "<Integer Name=\"" + name + "\"><pValue>" + name + "Reg</pValue><Min>" + std::to_string(min) +
                "</Min><Max>" + std::to_string(max) + "</Max><Inc>" + std::to_string(inc) + "</Inc></Integer>",
            value);
    }
    void constant(const std::string& name, uint32_t value)
    {
        m_script.features.push_back(name);
        m_script.nodes += "<Integer Name=\"" + name + "\"><Value>" + std::to_string(value) + "</Value></Integer>";
    }
    void enumeration(const std::string& name, const std::vector<std::pair<std::string, uint32_t>>& entries,
                     uint32_t value)
    {
        std::string nodes = reg(name) + "<Enumeration Name=\"" + name + "\">";
        for (const auto& [entry, entryValue] : entries)
            nodes += "<EnumEntry Name=\"" + entry + "\"><Value>" + std::to_string(entryValue) + "</Value></EnumEntry>";
        add(name, nodes + "<pValue>" + name + "Reg</pValue></Enumeration>", value);
    }
    void autoFunction(const std::string& autoName, const std::string& prefix, const std::string& state)
    {
        const std::map<std::string, uint32_t> values = {{"Off", 0}, {"Once", 1}, {"Continuous", 2}};
        enumeration(autoName, {{"Off", 0}, {"Once", 1}, {"Continuous", 2}}, values.at(state));
        enumeration(prefix + "AOIMode", {{"zvFull", 0}, {"zvUser", 1}}, 0);
        integer(prefix + "OffsetX", m_state.area[0], 0, 63, 1);
        integer(prefix + "OffsetY", m_state.area[1], 0, 47, 1);
        integer(prefix + "Width", m_state.area[2], 0, 64, 1);
        integer(prefix + "Height", m_state.area[3], 0, 48, 1);
    }

    WizardAOICameraState m_state;
    ScriptedGenICamCamera::Script m_script;
    std::string m_registers;
};

} // namespace aoiwizardtest
