/*
 * Turns a table of features into the XML nodes, register addresses and start values of a scripted
 * camera, and translates its registers and write log back into feature values. The constructor
 * settles the layout: it hands out all addresses, checks that they fit, and then builds the nodes.
 * script() supplies the finished description, and load() has to fill the registers through a
 * producer client before the start values can be read. Later reads, changes and log queries go
 * through the same address map, so a test works with feature names and never with addresses.
 */
#pragma once

// The scripted GenICam camera of the GenICam quick setup tests, described by one table of features: each feature
// gets registers of its own from the camera's first feature register on (value, and for numbers the minimum and
// maximum); a feature with a selector keeps one register per selector entry (pIndex over the selector's register).
// The producer's access log then tells which feature was written with which value, in order.

#include "ScriptedGenICamCamera.h"

#include "scriptedProducerClient/CScriptedProducerClient.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace wizardQuickSetupGenICamTesting {

// PFNC codes of the pixel formats the tests offer.
inline uint32_t genICamTestPixelFormatCode(const std::string& name)
{
    // at() throws for a name not listed here, so a format without a code stops the construction of
    // the camera. A new format in a test needs its entry in this table first.
    static const std::map<std::string, uint32_t> codes = {
        {"Mono8", 0x01080001},    {"Mono10", 0x01100003},    {"Mono12", 0x01100005},    {"Mono12p", 0x010C0047},
        {"BayerRG8", 0x01080009}, {"BayerRG10", 0x0110000D}, {"BayerRG12", 0x01100011}, {"BayerRG12p", 0x010C0059},
        {"BayerGB8", 0x0108000A}, {"BayerGB10", 0x0110000E}, {"RGB8", 0x02180014},      {"BGR8", 0x02180015},
        {"RGB10", 0x02300018}};
    return codes.at(name);
}

// Numbers of every kind are held as double and converted to register bytes only when written.
// Names must be unique: a lookup takes the first feature with a name, while the address map keeps
// the address of the last.
struct GenICamTestFeature
{
    enum Kind
    {
        enumeration,
        floating,
        integer,
        boolean,
        text
    };
    std::string name;
    Kind kind = floating;
    // Enumeration entries with their values.
    std::vector<std::pair<std::string, int64_t>> entries;
    // One value per selector entry (one without a selector); an enumeration's by entry value.
    std::vector<double> values = {0.0};
    // Limits per selector entry; empty: the node publishes none of its own.
    std::vector<double> mins;
    // Matched to values by position. load() runs over values, so a limit beyond the last value is
    // not written; give a limit for each value once there are limits at all.
    std::vector<double> maxs;
    // Names an enumeration of the same table, whose number of entries sets how many registers this
    // feature has. A name missing from the table makes the constructor throw.
    std::string selector;
    // Only "RO" is told apart; other text gives a read-write node. The test can still change a
    // read-only feature with setValue(), which goes to the producer's registers and not through
    // the node.
    std::string access = "RW";
    // A formula over other features' registers ("ExposureAutoReg=2"): the feature is available only while it holds.
    std::string availableWhen;
    // The text of a text feature.
    std::string textValue;
    // Invisible to the user (the driver flags it hidden).
    bool invisible = false;
    // Read from the device every time (a value the test changes behind the driver's back).
    bool noCache = false;
};

// Keeps its own copy of the table, so the vector passed in need not outlive the constructor. It
// holds no client: each call that touches registers is given one.
class GenICamTestCamera
{
public:
    using Feature = GenICamTestFeature;

    // pixelFormats: the entries of "PixelFormat", the first one current.
    GenICamTestCamera(const std::vector<Feature>& features, const std::vector<std::string>& pixelFormats,
                      bool isFileDevice)
        : m_features(features)
    {
        uint64_t next = ScriptedGenICamCamera::kFirstFeatureRegister;
        for (const Feature& feature : m_features) {
            m_addresses[feature.name] = next;
            // Three blocks of 8-byte slots, one each for values, minimums and maximums. They are
            // reserved even for features without limits, for 4-byte values and for text, which
            // keeps the address arithmetic the same for every kind. A feature whose selector has 4
            // entries takes 3 * 8 * 4 = 96 bytes.
            next += 3 * 8 * static_cast<uint64_t>(indexCount(feature));
        }
        // next is one past the last slot, so a table that fills the area exactly still fits.
        if (next > ScriptedGenICamCamera::kFirstFeatureRegister + ScriptedGenICamCamera::kFeatureRegisterBytes)
            throw std::runtime_error("too many test features for the camera's registers");
        for (const Feature& feature : m_features) {
            m_script.features.push_back(feature.name);
            m_script.nodes += nodes(feature);
        }
        for (const std::string& format : pixelFormats)
            m_script.pixelFormats.emplace_back(format, genICamTestPixelFormatCode(format));
        if (isFileDevice) {
            m_script.isFileDevice = true;
            // These features come with their own XML and get no address here, so value(),
            // setValue() and writes() throw if asked for one of them.
            for (const std::string& name : zv::test::CScriptedProducerClient::fileDeviceFeatures())
                m_script.features.push_back(name);
            m_script.nodes += zv::test::CScriptedProducerClient::fileDeviceXml();
        }
    }

    const ScriptedGenICamCamera::Script& script() const { return m_script; }

    // Writes the table's start values into the camera's registers.
    void load(zv::test::CScriptedProducerClient& client) const
    {
        for (const Feature& feature : m_features) {
            // A text feature has its value in the XML and no register to fill.
            if (feature.kind == Feature::text)
                continue;
            const uint64_t address = m_addresses.at(feature.name);
            for (size_t i = 0; i < feature.values.size(); ++i) {
                client.setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDevice, address + 8 * i,
                                    encode(feature, feature.values[i]));
                if (i < feature.mins.size())
                    client.setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDevice, minAddress(feature) + 8 * i,
                                        encode(feature, feature.mins[i]));
                if (i < feature.maxs.size())
                    client.setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDevice, maxAddress(feature) + 8 * i,
                                        encode(feature, feature.maxs[i]));
            }
        }
    }

    // The value register of a feature's entry index.
    void setValue(zv::test::CScriptedProducerClient& client, const std::string& name, double value,
                  size_t index = 0) const
    {
        // An unknown name throws here, before anything is written. The index must stay below the
        // feature's number of selector entries, because the minimums follow directly: index 1 of a
        // feature without a selector is its minimum.
        const Feature& feature = featureNamed(name);
        client.setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDevice, m_addresses.at(name) + 8 * index,
                            encode(feature, value));
    }
    double value(const zv::test::CScriptedProducerClient& client, const std::string& name, size_t index = 0) const
    {
        const Feature& feature = featureNamed(name);
        // The length has to match what encode() produced for the kind: 8 bytes for a floating
        // feature, 4 for the others.
        return decode(feature,
                      client.readRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDevice, m_addresses.at(name) + 8 * index,
                                           feature.kind == Feature::floating ? 8 : 4));
    }
    // An enumeration's current entry name.
    std::string entry(const zv::test::CScriptedProducerClient& client, const std::string& name) const
    {
        // Reads entry 0 only. A value that belongs to no entry comes back as "?" and the number,
        // so a failed comparison shows what was in the register.
        return entryName(featureNamed(name), static_cast<int64_t>(value(client, name)));
    }

    // The writes of the named features' value registers in the access log from record `from` on, as
    // "Name=value" ("Name[index]=value" for features with a selector; enumerations by entry name).
    std::vector<std::string> writes(const zv::test::CScriptedProducerClient& client,
                                    const std::vector<std::string>& names, size_t from) const
    {
        // from is meant to be a writeCount() taken before the action under test; both count the
        // same "GCWritePort" records. The outer loop runs over the records, so the result follows
        // the order of the writes and not the order of names.
        std::vector<std::string> result;
        const std::vector<zv::test::AccessRecord> records = client.accesses("GCWritePort");
        for (size_t r = from; r < records.size(); ++r) {
            for (const std::string& name : names) {
                const Feature& feature = featureNamed(name);
                const uint64_t address = m_addresses.at(name);
                const uint64_t number = records[r].number;
                // Only the value block counts. A write to a limit register lies at address + 8 *
                // indexCount or beyond and is left out.
                if (number < address || number >= address + 8 * indexCount(feature))
                    continue;
                // Slots are 8 bytes apart: a write at address + 16 belongs to selector entry 2 and
                // is reported as "Name[2]=...".
                const size_t index = static_cast<size_t>((number - address) / 8);
                const double written = decode(feature, records[r].bytes);
                std::string text = name + (feature.selector.empty() ? "" : "[" + std::to_string(index) + "]") + "=";
                text += feature.kind == Feature::enumeration ? entryName(feature, static_cast<int64_t>(written))
                                                             : numberText(written);
                result.push_back(text);
            }
        }
        return result;
    }
    static size_t writeCount(const zv::test::CScriptedProducerClient& client)
    {
        return client.accesses("GCWritePort").size();
    }
    // Every register the table gave a feature, as the producer holds them now.
    std::string featureRegisters(const zv::test::CScriptedProducerClient& client) const
    {
        // Raw bytes of the whole area, including limits and unused space, suited to comparing the
        // camera before and after an action as one string.
        return client.readRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDevice,
                                    ScriptedGenICamCamera::kFirstFeatureRegister,
                                    ScriptedGenICamCamera::kFeatureRegisterBytes);
    }

    static std::string numberText(double value)
    {
        char text[64];
        // "%g" keeps six significant digits and drops trailing zeros, and expected strings have to
        // be written that way: 9500.0 becomes "9500", 1234567 becomes "1.23457e+06".
        std::snprintf(text, sizeof(text), "%g", value);
        return text;
    }

    static constexpr const char* kDevice = "GCDEV167";

private:
    const Feature& featureNamed(const std::string& name) const
    {
        for (const Feature& feature : m_features)
            if (feature.name == name)
                return feature;
        throw std::runtime_error("no test feature " + name);
    }
    size_t indexCount(const Feature& feature) const
    {
        // A selector counts by its entries, so it has to be an enumeration with at least one;
        // without any, the feature would get no registers.
        if (feature.selector.empty())
            return 1;
        return featureNamed(feature.selector).entries.size();
    }
    // Follows the value block, and the maximums follow the minimums. With 3 selector entries the
    // minimums start 24 bytes and the maximums 48 bytes after the feature's address.
    uint64_t minAddress(const Feature& feature) const { return m_addresses.at(feature.name) + 8 * indexCount(feature); }
    uint64_t maxAddress(const Feature& feature) const
    {
        return m_addresses.at(feature.name) + 16 * indexCount(feature);
    }
    static std::string entryName(const Feature& feature, int64_t value)
    {
        for (const auto& [name, entryValue] : feature.entries)
            if (entryValue == value)
                return name;
        return "?" + std::to_string(value);
    }
    static std::string encode(const Feature& feature, double value)
    {
        if (feature.kind == Feature::floating) {
            char bytes[8];
            // Copied in the byte order of the host, while the XML declares the register
            // little-endian, so this relies on a little-endian host. The integer branch puts the
            // lowest byte first by itself.
            std::memcpy(bytes, &value, sizeof(bytes));
            return std::string(bytes, sizeof(bytes));
        }
        // The step through int64_t keeps negative values defined, since converting a negative
        // double straight to an unsigned type is not. -2 becomes 0xFFFFFFFE, stored as FE FF FF
        // FF, and decode() turns it back into -2. Fractions are cut off, and only 32 bits are
        // kept.
        const auto raw = static_cast<uint32_t>(static_cast<int64_t>(value));
        std::string bytes;
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((raw >> (8 * i)) & 0xff);
        return bytes;
    }
    static double decode(const Feature& feature, const std::string& bytes)
    {
        if (feature.kind == Feature::floating) {
            double value = 0.0;
            // A record shorter than 8 bytes gives 0.0 instead of reading past its end.
            if (bytes.size() >= sizeof(value))
                std::memcpy(&value, bytes.data(), sizeof(value));
            return value;
        }
        uint32_t raw = 0;
        // The cast to unsigned char stops sign extension: a byte of 0x80 would otherwise set all
        // the higher bits too. Missing bytes count as zero.
        for (size_t i = 0; i < bytes.size() && i < 4; ++i)
            raw |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
        return static_cast<double>(static_cast<int32_t>(raw));
    }
    std::string reg(const std::string& name, uint64_t address, const Feature& feature, bool isFloat) const
    {
        const std::string tag = isFloat ? "FloatReg" : "IntReg";
        std::string xml = "<" + tag + " Name=\"" + name + "\"><Address>" + std::to_string(address) + "</Address>";
        // The selector's register value, times 8, is added to the address. The entries of a
        // selector therefore need the values 0, 1, 2 and so on in table order, or the node would
        // reach other slots than load() and writes() use.
        if (!feature.selector.empty())
            xml += "<pIndex Offset=\"8\">" + feature.selector + "Reg</pIndex>";
        // The sign is declared for integer registers only, and it matches decode(), which reads
        // them as signed 32-bit numbers.
        xml += "<Length>" + std::string(isFloat ? "8" : "4") + "</Length><AccessMode>" +
               (feature.access == "RO" ? std::string("RO") : std::string("RW")) + "</AccessMode><pPort>Device</pPort>" +
               (feature.noCache ? "<Cachable>NoCache</Cachable>" : "") + (isFloat ? "" : "<Sign>Signed</Sign>") +
               "<Endianess>LittleEndian</Endianess></" + tag + ">";
        return xml;
    }
    std::string nodes(const Feature& feature) const
    {
        const std::string& name = feature.name;
        const uint64_t address = m_addresses.at(name);
        // Streamable: the driver's settings (and so the wizard's Cancel) carry the feature.
        std::string head = feature.kind == Feature::text ? "" : "<Streamable>Yes</Streamable>";
        if (feature.invisible)
            head += "<Visibility>Invisible</Visibility>";
        if (!feature.availableWhen.empty()) {
            head += "<pIsAvailable>" + name + "Available</pIsAvailable>";
        }
        if (feature.access == "RO")
            head += "<ImposedAccessMode>RO</ImposedAccessMode>";
        // The table names the selector in the selected feature, but the XML also wants the list in
        // the selector, so all features are searched for those that point back to this one.
        std::string selected;
        for (const Feature& other : m_features)
            if (other.selector == name)
                selected += "<pSelected>" + other.name + "</pSelected>";
        std::string xml;
        if (!feature.availableWhen.empty()) {
            std::string variables;
            // The formula names registers: "<Feature>Reg".
            for (const Feature& other : m_features) {
                // The variable has the same name as the register node, so the formula goes into
                // the XML unchanged. For "ExposureAutoReg=2" the register of the feature
                // ExposureAuto is declared.
                const std::string variable = other.name + "Reg";
                if (feature.availableWhen.find(variable) != std::string::npos)
                    variables += "<pVariable Name=\"" + variable + "\">" + variable + "</pVariable>";
            }
            xml += "<IntSwissKnife Name=\"" + name + "Available\">" + variables + "<Formula>" + feature.availableWhen +
                   "</Formula></IntSwissKnife>";
        }
        switch (feature.kind) {
        case Feature::enumeration:
            xml += reg(name + "Reg", address, feature, false) + "<Enumeration Name=\"" + name + "\">" + head + selected;
            for (const auto& [entry, value] : feature.entries)
                xml += "<EnumEntry Name=\"" + entry + "\"><Value>" + std::to_string(value) + "</Value></EnumEntry>";
            xml += "<pValue>" + name + "Reg</pValue></Enumeration>";
            break;
        // Uses an integer register holding 1 or 0, so a boolean's start value in the table is 1.0
        // or 0.0.
        case Feature::boolean:
            xml += reg(name + "Reg", address, feature, false) + "<Boolean Name=\"" + name + "\">" + head + selected +
                   "<pValue>" + name + "Reg</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>";
            break;
        case Feature::floating:
        case Feature::integer: {
            const bool isFloat = feature.kind == Feature::floating;
            const std::string node = isFloat ? "Float" : "Integer";
            xml += reg(name + "Reg", address, feature, isFloat);
            std::string limits;
            // Limits are published only if the table has some. Their registers are built by reg()
            // as well and so carry the same selector index: switching the selector changes value
            // and limits together.
            if (!feature.mins.empty()) {
                xml += reg(name + "MinReg", minAddress(feature), feature, isFloat);
                limits += "<pMin>" + name + "MinReg</pMin>";
            }
            if (!feature.maxs.empty()) {
                xml += reg(name + "MaxReg", maxAddress(feature), feature, isFloat);
                limits += "<pMax>" + name + "MaxReg</pMax>";
            }
            xml += "<" + node + " Name=\"" + name + "\">" + head + selected + "<pValue>" + name + "Reg</pValue>" +
                   limits + "</" + node + ">";
            break;
        }
        case Feature::text:
            // The text is placed in the node itself and not escaped, so it must not contain
            // characters with a meaning in XML, such as "<" or "&".
            xml += "<String Name=\"" + name + "\">" + head + "<Value>" + feature.textValue + "</Value></String>";
            break;
        }
        return xml;
    }

    std::vector<Feature> m_features;
    // Filled only in the constructor. The XML and the register access both take their addresses
    // from here, which keeps them in step.
    std::map<std::string, uint64_t> m_addresses;
    ScriptedGenICamCamera::Script m_script;
};

} // namespace wizardQuickSetupGenICamTesting
