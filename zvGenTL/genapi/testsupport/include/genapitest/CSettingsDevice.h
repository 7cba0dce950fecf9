/*
 * Simulates a register-based device in plain memory for GenApi tests. The description maps feature
 * names to register addresses, and the port holds those registers as bytes. A feature access goes
 * from its node through a register node to the port's Read or Write, and a write of 1 to a load or
 * save register also copies a 256-byte block between the live settings and a stored set. The port
 * and the description share the address constants, so the two have to change together. Tests can
 * also read the blocks straight from the port, past the node map.
 */
#pragma once

// A device for settings tests: a gain per GainSelector entry, a few streamable features of each kind, a read-only
// and a non-streamable one, user sets that UserSetLoad and UserSetSave copy to and from a store, and sequencer sets
// that SequencerSetLoad and SequencerSetSave copy while SequencerConfigurationMode is "On".
#include <genapi/CNodeMapRef.h>

#include <genapitest/CDescriptionBuilder.h>
#include <genapitest/CMemoryPort.h>

#include <cstring>
#include <string>
#include <vector>

namespace zv::GenApi::test {

// The block that a load or save copies holds settings alone. The selectors, the command registers
// and the sequencer mode lie outside 0x1000 to 0x10FF, so loading a set doesn't change them.
class CSettingsDevicePort : public CMemoryPort
{
public:
    static constexpr int64_t kLiveAddress = 0x1000;
    static constexpr int64_t kLiveBytes = 0x100;
    // Set n starts at 0x2000 + n * 0x100, so user sets 0 to 2 fill 0x2000 to 0x22FF.
    static constexpr int64_t kSetStoreAddress = 0x2000;
    static constexpr int64_t kGainSelectorAddress = 0x100;
    static constexpr int64_t kGainAddress = 0x1000;
    static constexpr int64_t kExposureAddress = 0x1010;
    // The 32 bytes of the string end right below kReverseXAddress: 0x1020 + 0x20 = 0x1040.
    static constexpr int64_t kUserIdAddress = 0x1020;
    static constexpr int64_t kReverseXAddress = 0x1040;
    static constexpr int64_t kSensorWidthAddress = 0x1044;
    static constexpr int64_t kBlackLevelAddress = 0x1048;
    static constexpr int64_t kUserSetSelectorAddress = 0x3000;
    static constexpr int64_t kUserSetLoadAddress = 0x3004;
    static constexpr int64_t kUserSetSaveAddress = 0x3008;
    static constexpr int64_t kSequencerModeAddress = 0x3010;
    static constexpr int64_t kSequencerSetSelectorAddress = 0x3014;
    static constexpr int64_t kSequencerSetLoadAddress = 0x3018;
    static constexpr int64_t kSequencerSetSaveAddress = 0x301C;
    // Sequencer sets 0 to 2 fill 0x3100 to 0x33FF, which has to stay below the 0x4000 bytes given
    // to the base class.
    static constexpr int64_t kSequencerStoreAddress = 0x3100;

    CSettingsDevicePort() : CMemoryPort(0x4000)
    {
        // poke works below the node map, so it can fill a register that the description makes
        // read-only.
        poke(kSensorWidthAddress, 1936, 4, false);
        // Copied as raw bytes below, so the host's byte order has to match the register's
        // LittleEndian.
        double exposure = 20000.0;
        // The user sets start with the live exposure, so loading one that was not saved before
        // still gives 20000. For set 1 the value lands at 0x2000 + 0x100 + 0x10 = 0x2110.
        for (int set = 0; set < 3; ++set)
            std::memcpy(memory().data() + kSetStoreAddress + set * kLiveBytes + (kExposureAddress - kLiveAddress),
                        &exposure, sizeof(exposure));
        std::memcpy(memory().data() + kExposureAddress, &exposure, sizeof(exposure));
    }

    void Write(const void* pBuffer, int64_t address, int64_t length) override
    {
        // The base class checks the range and stores the bytes first, because the command value is
        // then read back from memory and not from pBuffer.
        CMemoryPort::Write(pBuffer, address, length);
        const bool isUserSet = address == kUserSetLoadAddress || address == kUserSetSaveAddress;
        const bool isSequencerSet = address == kSequencerSetLoadAddress || address == kSequencerSetSaveAddress;
        if ((!isUserSet && !isSequencerSet) || peek(address, 4, false) != 1)
            return;
        // Cleared before the set is checked, so the command register reads 0 again even if the
        // command is ignored or the load throws.
        poke(address, 0, 4, false);
        const auto set =
            static_cast<int64_t>(peek(isUserSet ? kUserSetSelectorAddress : kSequencerSetSelectorAddress, 4, false));
        // The selector comes from four unsigned bytes, so it can't be negative. A selector of 3 is
        // ignored without an error, as is a sequencer command while the mode isn't 1.
        if (set > 2 || (isSequencerSet && peek(kSequencerModeAddress, 4, false) != 1))
            return;
        // Thrown before the copy, so a failed load leaves the live block as it was. Saves and
        // sequencer loads with the same number still work.
        if (address == kUserSetLoadAddress && set == m_failingUserSetLoad)
            throw GenICam::AccessException("CSettingsDevicePort: loading user set " + std::to_string(set) + " fails");
        uint8_t* pLive = memory().data() + kLiveAddress;
        uint8_t* pStored = memory().data() + (isUserSet ? kSetStoreAddress : kSequencerStoreAddress) + set * kLiveBytes;
        // A load replaces all 256 live bytes, including BlackLevel, which isn't streamable.
        if (address == kUserSetLoadAddress || address == kSequencerSetLoadAddress)
            std::memcpy(pLive, pStored, kLiveBytes);
        // The factory's user set stays as it is.
        else if (isSequencerSet || set != 0)
            std::memcpy(pStored, pLive, kLiveBytes);
    }

    // Loading this user set fails on the wire (-1: none).
    void failUserSetLoad(int64_t set) { m_failingUserSetLoad = set; }

    // Returns a copy, so a test can keep a block and compare it with a later one. It reads through
    // peek, which leaves the port's read counter alone.
    std::vector<uint8_t> block(int64_t address) const
    {
        std::vector<uint8_t> bytes(kLiveBytes);
        for (int64_t index = 0; index < kLiveBytes; ++index)
            bytes[static_cast<size_t>(index)] = static_cast<uint8_t>(peek(address + index, 1, false));
        return bytes;
    }
    std::vector<uint8_t> live() const { return block(kLiveAddress); }
    std::vector<uint8_t> userSet(int set) const { return block(kSetStoreAddress + set * kLiveBytes); }
    std::vector<uint8_t> sequencerSet(int set) const { return block(kSequencerStoreAddress + set * kLiveBytes); }
    // The entry is the GainSelector value: gain(2) reads 0x1008, the gain of Blue, whatever the
    // selector holds now.
    int64_t gain(int entry) const { return static_cast<int64_t>(peek(kGainAddress + 4 * entry, 4, false)); }

private:
    // A failure doesn't reset it, so repeated loads of this set keep failing until another value
    // is set.
    int64_t m_failingUserSetLoad{-1};
};

// The registers behind gain, exposure, user ID, ReverseX, BlackLevel and the commands are marked
// NoCache because the port changes them itself, on a load or when it clears a command. Without the
// mark the node map could answer with an older value.
inline std::string settingsDeviceDescription()
{
    const std::string streamable = "<Streamable>Yes</Streamable>";
    const std::string noCache = "<Cachable>NoCache</Cachable>";
    // pIndex adds the selector value times 4 to the gain address, so Blue (2) gives 0x1000 + 2 * 4
    // = 0x1008.
    return CDescriptionBuilder()
        .intReg("GainSelectorRegister", CSettingsDevicePort::kGainSelectorAddress, 4)
        .add("<Enumeration Name=\"GainSelector\">" + streamable +
             "<pSelected>Gain</pSelected><EnumEntry Name=\"All\"><Value>0</Value></EnumEntry>"
             "<EnumEntry Name=\"Red\"><Value>1</Value></EnumEntry><EnumEntry Name=\"Blue\"><Value>2</Value>"
             "</EnumEntry><pValue>GainSelectorRegister</pValue></Enumeration>")
        .intReg("GainRegister", CSettingsDevicePort::kGainAddress, 4, "RW", false, false,
                "<pIndex Offset=\"4\">GainSelectorRegister</pIndex>" + noCache)
        .integer("Gain", "GainRegister", "<Min>0</Min><Max>100</Max>" + streamable)
        .add("<FloatReg Name=\"ExposureTimeRegister\"><Address>" +
             std::to_string(CSettingsDevicePort::kExposureAddress) +
             "</Address><Length>8</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>" + noCache +
             "<Endianess>LittleEndian</Endianess></FloatReg>")
        .add("<Float Name=\"ExposureTime\">" + streamable +
             "<pValue>ExposureTimeRegister</pValue><Min>10</Min><Max>1000000</Max></Float>")
        .add("<StringReg Name=\"DeviceUserID\">" + streamable + "<Address>" +
             std::to_string(CSettingsDevicePort::kUserIdAddress) +
             "</Address><Length>32</Length><AccessMode>RW</AccessMode><pPort>Device</pPort>" + noCache + "</StringReg>")
        .intReg("ReverseXRegister", CSettingsDevicePort::kReverseXAddress, 4, "RW", false, false, noCache)
        .add("<Boolean Name=\"ReverseX\">" + streamable + "<pValue>ReverseXRegister</pValue></Boolean>")
        .intReg("SensorWidth", CSettingsDevicePort::kSensorWidthAddress, 4, "RO", false, false, streamable)
        .intReg("BlackLevel", CSettingsDevicePort::kBlackLevelAddress, 4, "RW", false, false, noCache)
        .intReg("UserSetSelectorRegister", CSettingsDevicePort::kUserSetSelectorAddress, 4)
        .add("<Enumeration Name=\"UserSetSelector\"><EnumEntry Name=\"Default\"><Value>0</Value></EnumEntry>"
             "<EnumEntry Name=\"UserSet1\"><Value>1</Value></EnumEntry><EnumEntry Name=\"UserSet2\"><Value>2</Value>"
             "</EnumEntry><pValue>UserSetSelectorRegister</pValue></Enumeration>")
        .intReg("UserSetLoadRegister", CSettingsDevicePort::kUserSetLoadAddress, 4, "RW", false, false, noCache)
        .add("<Command Name=\"UserSetLoad\"><pValue>UserSetLoadRegister</pValue><CommandValue>1</CommandValue>"
             "</Command>")
        .intReg("UserSetSaveRegister", CSettingsDevicePort::kUserSetSaveAddress, 4, "RW", false, false, noCache)
        .add("<Command Name=\"UserSetSave\"><pValue>UserSetSaveRegister</pValue><CommandValue>1</CommandValue>"
             "</Command>")
        .intReg("SequencerConfigurationModeRegister", CSettingsDevicePort::kSequencerModeAddress, 4)
        .add("<Enumeration Name=\"SequencerConfigurationMode\"><EnumEntry Name=\"Off\"><Value>0</Value></EnumEntry>"
             "<EnumEntry Name=\"On\"><Value>1</Value></EnumEntry><pValue>SequencerConfigurationModeRegister</pValue>"
             "</Enumeration>")
        .intReg("SequencerSetSelectorRegister", CSettingsDevicePort::kSequencerSetSelectorAddress, 4)
        .integer("SequencerSetSelector", "SequencerSetSelectorRegister", "<Min>0</Min><Max>2</Max>")
        .intReg("SequencerSetLoadRegister", CSettingsDevicePort::kSequencerSetLoadAddress, 4, "RW", false, false,
                noCache)
        .add("<Command Name=\"SequencerSetLoad\"><pValue>SequencerSetLoadRegister</pValue><CommandValue>1"
             "</CommandValue></Command>")
        .intReg("SequencerSetSaveRegister", CSettingsDevicePort::kSequencerSetSaveAddress, 4, "RW", false, false,
                noCache)
        .add("<Command Name=\"SequencerSetSave\"><pValue>SequencerSetSaveRegister</pValue><CommandValue>1"
             "</CommandValue></Command>")
        .xml();
}

// One device: its port and its node map over it.
struct CSettingsDevice
{
    CSettingsDevice()
    {
        // The description has to be loaded first, since connecting needs its Port node.
        nodeMap._LoadXMLFromString(settingsDeviceDescription());
        nodeMap._Connect(&port);
    }
    INodeMap* map() const { return nodeMap._GetNodeMap(); }

    // Declared before nodeMap and so destroyed after it: the node map is connected to this
    // member's address.
    CSettingsDevicePort port;
    CNodeMapRef nodeMap;
};

} // namespace zv::GenApi::test
