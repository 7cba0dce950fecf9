/*
 * Turns a set of options into the GenICam XML of a sequencer camera and gives tests direct access
 * to that camera's registers. sequencerScript() assembles the nodes from small string builders,
 * and a ScriptedGenICamCamera is then created from the result. The remaining helpers need that
 * running camera and go through its client, past the driver. Both halves share the address
 * constants, and the index offsets in the XML have to agree with sequencerPathAddress(), or a test
 * would fill other words than the driver reads.
 */
#pragma once

// The sequencer camera of the sequencer wizard's tests: the scripted GenICam camera with sequencer sets of its
// feature registers (ExposureTime, Gain, CounterDuration and ReverseX), SequencerFeatureSelector over the first
// three (and any extra entries), and per set and path SequencerSetNext, SequencerTriggerSource and
// SequencerTriggerActivation. All registers are read from the device at every access. Every register starts at 0,
// which each feature's range includes: the driver leaves out a feature whose value lies outside its range.

#include "ScriptedGenICamCamera.h"

#include "scriptedProducer/scriptedProducerControl.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace wizardsequencertest {

constexpr const char* kDeviceID = "GCDEV167";
// ExposureTime is an 8-byte floating-point register, so Gain follows at offset 0x8; the other
// registers take 4 bytes each. The offsets from kFirstFeatureRegister are used again to find a
// feature's value in a set's store.
constexpr uint64_t kExposureTimeRegister = ScriptedGenICamCamera::kFirstFeatureRegister;
constexpr uint64_t kGainRegister = ScriptedGenICamCamera::kFirstFeatureRegister + 0x8;
constexpr uint64_t kCounterDurationRegister = ScriptedGenICamCamera::kFirstFeatureRegister + 0xC;
constexpr uint64_t kReverseXRegister = ScriptedGenICamCamera::kFirstFeatureRegister + 0x10;
constexpr uint64_t kSequencerModeRegister = 0xA010;
constexpr uint64_t kFeatureSelectorRegister = 0xA014;
constexpr uint64_t kSetStartRegister = 0xA018;
constexpr uint64_t kPathSelectorRegister = 0xA01C;
// One 4-byte word per selector entry, in the order of the entries: the third entry,
// CounterDuration, is at 0xA108.
constexpr uint64_t kFeatureEnableTable = 0xA100;
// Per set 16 bytes, per path 4.
constexpr uint64_t kSetNextTable = 0xB000;
// The tables are 0x1000 bytes apart, which leaves room for 256 sets of 16 bytes before one table
// would run into the next.
constexpr uint64_t kTriggerSourceTable = 0xC000;
constexpr uint64_t kTriggerActivationTable = 0xD000;
// Room for four paths of 4 bytes. Path 4 of set 0 would have the address of path 0 of set 1, so
// tests that fill in paths have to stay within 0 to 3.
constexpr uint64_t kSetStrideBytes = 16;

struct SequencerDeviceOptions
{
    // The highest set number, not a count: 3 means the sets 0 to 3.
    long long maxSetNr = 3;
    // -1: no SequencerPathSelector.
    long long maxPathNr = 1;
    // Changes just the access mode of the selector's register; the selector still exists and still
    // takes part in the addresses.
    bool isPathSelectorReadOnly = false;
    // When false, the feature is left out altogether instead of being described as unavailable.
    bool hasTriggerActivation = true;
    bool hasSetStart = true;
    bool hasSetSelector = true;
    // Entries of SequencerTriggerSource with the values 0, 1, … (empty: the feature has no entry).
    std::vector<std::string> triggerSources = {"Off", "ExposureEnd", "Counter1End", "FrameTrigger"};
    // SequencerFeatureEnable of this selector entry is read-only.
    std::string readOnlyFeatureEnable;
    // Extra entries of SequencerFeatureSelector after the three, with their registers' features.
    std::vector<std::string> extraSelectorEntries;
};

// Builds an integer register node that other nodes refer to by name. The address is written in
// decimal, so 0xA010 becomes 40976. Any indexes are XML index elements placed behind the address,
// and GenICam adds their value times their offset to it. NoCache makes a value that a test writes
// behind the driver's back visible at the next read.
inline std::string sequencerRegister(const std::string& name, uint64_t address, const std::string& access = "RW",
                                     const std::string& indexes = "", int length = 4)
{
    return "<IntReg Name=\"" + name + "\"><Address>" + std::to_string(address) + "</Address>" + indexes + "<Length>" +
           std::to_string(length) + "</Length><AccessMode>" + access +
           "</AccessMode><pPort>Device</pPort><Cachable>NoCache</Cachable><Sign>Unsigned</Sign>"
           "<Endianess>LittleEndian</Endianess></IntReg>";
}

// An entry's value is its position in the list, so the order of the names defines what the
// register holds: in {"Off", "On"}, 1 is "On". The name in reg has to be that of a register node
// in the same script.
inline std::string sequencerEnumeration(const std::string& name, const std::vector<std::string>& entries,
                                        const std::string& reg)
{
    std::string xml = "<Enumeration Name=\"" + name + "\">";
    for (size_t i = 0; i < entries.size(); ++i)
        xml += "<EnumEntry Name=\"" + entries[i] + "\"><Value>" + std::to_string(i) + "</Value></EnumEntry>";
    return xml + "<pValue>" + reg + "</pValue></Enumeration>";
}

// Executing the command writes 1 to a register of its own, named after the command with "Reg"
// appended.
inline std::string sequencerCommand(const std::string& name, uint64_t address)
{
    return sequencerRegister(name + "Reg", address) + "<Command Name=\"" + name + "\"><pValue>" + name +
           "Reg</pValue><CommandValue>1</CommandValue></Command>";
}

// Fills in two things side by side: the list of feature names and the XML nodes that describe
// them. The set count is the highest set number plus one, so the default options give 4 sets,
// unless the producer's limit is lower.
inline ScriptedGenICamCamera::Script sequencerScript(const SequencerDeviceOptions& options = {})
{
    ScriptedGenICamCamera::Script script;
    // The producer keeps at most SCRIPTED_SEQUENCER_SET_COUNT_MAX sets; a higher maximum describes sets it lacks.
    script.sequencerSetCount =
        static_cast<uint32_t>(std::min<long long>(options.maxSetNr + 1, SCRIPTED_SEQUENCER_SET_COUNT_MAX));
    std::string& nodes = script.nodes;
    // Keeps the name list and the XML in step. Helper nodes such as registers travel inside the
    // XML of their feature and are not listed by name.
    const auto feature = [&](const std::string& name, const std::string& xml) {
        script.features.push_back(name);
        nodes += xml;
    };
    // The one feature with a floating-point register; its 8 bytes are the reason for the gap
    // before Gain.
    feature("ExposureTime", "<FloatReg Name=\"ExposureTimeReg\"><Address>" + std::to_string(kExposureTimeRegister) +
                                "</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>"
                                "<Cachable>NoCache</Cachable><Endianess>LittleEndian</Endianess></FloatReg>"
                                "<Float Name=\"ExposureTime\"><pValue>ExposureTimeReg</pValue><Min>0</Min>"
                                "<Max>1000000</Max></Float>");
    feature("Gain", sequencerRegister("GainReg", kGainRegister) +
                        "<Integer Name=\"Gain\"><pValue>GainReg</pValue><Min>0</Min><Max>100</Max></Integer>");
    feature("CounterDuration", sequencerRegister("CounterDurationReg", kCounterDurationRegister) +
                                   "<Integer Name=\"CounterDuration\"><pValue>CounterDurationReg</pValue><Min>0</Min>"
                                   "<Max>65535</Max></Integer>");
    feature("ReverseX", sequencerRegister("ReverseXReg", kReverseXRegister) +
                            "<Boolean Name=\"ReverseX\"><pValue>ReverseXReg</pValue><OnValue>1</OnValue>"
                            "<OffValue>0</OffValue></Boolean>");
    feature("SequencerMode", sequencerRegister("SequencerModeReg", kSequencerModeRegister) +
                                 sequencerEnumeration("SequencerMode", {"Off", "On"}, "SequencerModeReg"));
    // This address comes from the producer's header, as do those of the set selector and of the
    // save and load commands, whereas the address of SequencerMode is chosen above.
    feature("SequencerConfigurationMode",
            sequencerRegister("SequencerConfigurationModeReg", SCRIPTED_SEQUENCER_CONFIGURATION_MODE) +
                sequencerEnumeration("SequencerConfigurationMode", {"Off", "On"}, "SequencerConfigurationModeReg"));
    // Extra entries go behind the fixed three, so ExposureTime, Gain and CounterDuration keep the
    // values 0, 1 and 2 whatever the options add.
    std::vector<std::string> selectorEntries = {"ExposureTime", "Gain", "CounterDuration"};
    selectorEntries.insert(selectorEntries.end(), options.extraSelectorEntries.begin(),
                           options.extraSelectorEntries.end());
    feature("SequencerFeatureSelector",
            sequencerRegister("SequencerFeatureSelectorReg", kFeatureSelectorRegister) +
                sequencerEnumeration("SequencerFeatureSelector", selectorEntries, "SequencerFeatureSelectorReg"));
    std::string enableNodes;
    for (size_t i = 0; i < selectorEntries.size(); ++i) {
        const std::string reg = "SequencerFeatureEnable" + std::to_string(i) + "Reg";
        // An entry's register is read-only if its name equals readOnlyFeatureEnable. Separate
        // registers are needed because one shared register would have a single access mode for all
        // entries.
        enableNodes += sequencerRegister(reg, kFeatureEnableTable + 4 * i,
                                         selectorEntries[i] == options.readOnlyFeatureEnable ? "RO" : "RW");
    }
    // One register per entry, each with its own access mode, chosen by the selector.
    std::string enableRegister = "<Integer Name=\"SequencerFeatureEnableInt\">"
                                 "<pValueIndexed Index=\"0\">SequencerFeatureEnable0Reg</pValueIndexed>";
    // Starts at 1 because entry 0 is already part of the opening text. With the selector at 2,
    // reads and writes go to SequencerFeatureEnable2Reg.
    for (size_t i = 1; i < selectorEntries.size(); ++i)
        enableRegister += "<pValueIndexed Index=\"" + std::to_string(i) + "\">SequencerFeatureEnable" +
                          std::to_string(i) + "Reg</pValueIndexed>";
    // The index is the selector's register, so it is the number of the entry and not its name. A
    // number without an entry falls back to the register of entry 0.
    enableRegister += "<pIndex>SequencerFeatureSelectorReg</pIndex><pValueDefault>SequencerFeatureEnable0Reg"
                      "</pValueDefault></Integer>";
    feature("SequencerFeatureEnable", enableNodes + enableRegister +
                                          "<Boolean Name=\"SequencerFeatureEnable\"><pValue>SequencerFeatureEnableInt"
                                          "</pValue><OnValue>1</OnValue><OffValue>0</OffValue></Boolean>");
    const std::string setMaximum = "<Max>" + std::to_string(options.maxSetNr) + "</Max>";
    if (options.hasSetSelector)
        feature("SequencerSetSelector", sequencerRegister("SequencerSetSelectorReg", SCRIPTED_SEQUENCER_SET_SELECTOR) +
                                            "<Integer Name=\"SequencerSetSelector\"><pValue>SequencerSetSelectorReg"
                                            "</pValue><Min>0</Min>" +
                                            setMaximum + "</Integer>");
    feature("SequencerSetSave", sequencerCommand("SequencerSetSave", SCRIPTED_SEQUENCER_SET_SAVE));
    feature("SequencerSetLoad", sequencerCommand("SequencerSetLoad", SCRIPTED_SEQUENCER_SET_LOAD));
    // Without this feature nothing in the XML describes kSetStartRegister, so the driver has no
    // starting set to read.
    if (options.hasSetStart)
        feature("SequencerSetStart", sequencerRegister("SequencerSetStartReg", kSetStartRegister) +
                                         "<Integer Name=\"SequencerSetStart\"><pValue>SequencerSetStartReg</pValue>"
                                         "<Min>0</Min><Max>" +
                                         std::to_string(options.maxSetNr) + "</Max></Integer>");
    // A maximum of 0 still yields a selector, with path 0 as its one choice; a negative value
    // leaves it out.
    const bool hasPaths = options.maxPathNr >= 0;
    if (hasPaths)
        feature("SequencerPathSelector",
                sequencerRegister("SequencerPathSelectorReg", kPathSelectorRegister,
                                  options.isPathSelectorReadOnly ? "RO" : "RW") +
                    "<Integer Name=\"SequencerPathSelector\"><pValue>SequencerPathSelectorReg</pValue><Min>0</Min>"
                    "<Max>" +
                    std::to_string(options.maxPathNr) + "</Max></Integer>");
    // Without a set selector its register stays (at 0), undescribed as a feature.
    if (!options.hasSetSelector)
        nodes += sequencerRegister("SequencerSetSelectorReg", SCRIPTED_SEQUENCER_SET_SELECTOR);
    // Makes one register node stand for a whole table: the address is the table's start plus 16
    // times the set plus 4 times the path. For set 2 and path 1, SequencerSetNext is at 0xB000 +
    // 32 + 4 = 0xB024. Without a path selector the last term is missing and the same set uses
    // 0xB020, the word of path 0.
    const std::string indexes = "<pIndex Offset=\"" + std::to_string(kSetStrideBytes) +
                                "\">SequencerSetSelectorReg</pIndex>" +
                                (hasPaths ? "<pIndex Offset=\"4\">SequencerPathSelectorReg</pIndex>" : "");
    // The range goes up to 255 whatever the highest set is, so a test can store a next set that
    // does not exist, such as 7 on a camera with the sets 0 to 3.
    feature("SequencerSetNext", sequencerRegister("SequencerSetNextReg", kSetNextTable, "RW", indexes) +
                                    "<Integer Name=\"SequencerSetNext\"><pValue>SequencerSetNextReg</pValue><Min>0"
                                    "</Min><Max>255</Max></Integer>");
    // Uses the same indexes as SequencerSetNext, so the selected set and path pick matching words
    // in both tables.
    feature("SequencerTriggerSource",
            sequencerRegister("SequencerTriggerSourceReg", kTriggerSourceTable, "RW", indexes) +
                sequencerEnumeration("SequencerTriggerSource", options.triggerSources, "SequencerTriggerSourceReg"));
    if (options.hasTriggerActivation)
        feature("SequencerTriggerActivation",
                sequencerRegister("SequencerTriggerActivationReg", kTriggerActivationTable, "RW", indexes) +
                    sequencerEnumeration("SequencerTriggerActivation", {"RisingEdge", "FallingEdge"},
                                         "SequencerTriggerActivationReg"));
    return script;
}

// Puts the lowest byte first, as the registers declare: 0x12345678 becomes 78 56 34 12. The length
// is passed explicitly because the bytes may be zero; a string built from the pointer alone would
// cut the value 1 down to one byte.
inline std::string sequencerLittleEndian32(uint32_t value)
{
    const char bytes[] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                          static_cast<char>(value >> 24)};
    return std::string(bytes, sizeof(bytes));
}

// Writes to the remote device's registers without using the GenICam nodes, so their ranges and
// access modes do not apply. This also allows changing a register that the XML calls read-only.
inline void setSequencerRegister(ScriptedGenICamCamera& camera, uint64_t address, uint32_t value)
{
    camera.client().setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, address, sequencerLittleEndian32(value));
}

// Undoes sequencerLittleEndian32() on the four bytes read. Each one is cast to uint8_t first
// because char may be signed: a byte of 0xFF would otherwise widen to 0xFFFFFFFF and overwrite the
// other bytes when they are combined.
inline uint32_t sequencerRegisterValue(ScriptedGenICamCamera& camera, uint64_t address)
{
    const std::string bytes = camera.client().readRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, address, 4);
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[0])) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(bytes[3])) << 24);
}

// Repeats the address rule of the XML indexes for the tests: set 1, path 1 of the trigger source
// table is 0xC000 + 16 + 4 = 0xC014. Set and path must not be negative, because the casts to
// unsigned would wrap them to huge values.
inline uint64_t sequencerPathAddress(uint64_t table, long long set, long long path)
{
    return table + kSetStrideBytes * static_cast<uint64_t>(set) + 4 * static_cast<uint64_t>(path);
}

// Set's path: its next set and trigger source (index into the options' trigger sources).
inline void setSequencerPath(ScriptedGenICamCamera& camera, long long set, long long path, uint32_t next,
                             uint32_t source)
{
    // Both words are needed to describe a link, as the source tells whether the path is on. The
    // trigger activation of the path is not touched.
    setSequencerRegister(camera, sequencerPathAddress(kSetNextTable, set, path), next);
    setSequencerRegister(camera, sequencerPathAddress(kTriggerSourceTable, set, path), source);
}

// A value of set's store (the sequencer device's copy of the feature registers).
inline uint32_t storedSequencerValue(ScriptedGenICamCamera& camera, long long set, uint64_t featureRegister)
{
    // Finds the set's block in the store and then the feature's offset in it: Gain of set 2 is two
    // blocks plus 8 bytes from the start. Four bytes are read, which covers Gain, CounterDuration
    // and ReverseX, but for ExposureTime gives just the lower half of its 8-byte value.
    return sequencerRegisterValue(camera,
                                  SCRIPTED_SEQUENCER_SET_STORE +
                                      ScriptedGenICamCamera::kFeatureRegisterBytes * static_cast<uint64_t>(set) +
                                      (featureRegister - ScriptedGenICamCamera::kFirstFeatureRegister));
}

// Fills in a set's stored value without running SequencerSetSave, and leaves the feature register
// itself alone. The set has to be one the producer keeps, that is, below the script's
// sequencerSetCount.
inline void setStoredSequencerValue(ScriptedGenICamCamera& camera, long long set, uint64_t featureRegister,
                                    uint32_t value)
{
    setSequencerRegister(camera,
                         SCRIPTED_SEQUENCER_SET_STORE +
                             ScriptedGenICamCamera::kFeatureRegisterBytes * static_cast<uint64_t>(set) +
                             (featureRegister - ScriptedGenICamCamera::kFirstFeatureRegister),
                         value);
}

} // namespace wizardsequencertest
