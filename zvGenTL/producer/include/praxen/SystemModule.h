#pragma once

#include "praxen/InterfaceEnumerator.h"
#include "praxen/RegisterBlock.h"
#include "praxen/TransportLayerLibInternalPort.h"
#include "praxen/ignoredInterfacesFile.h"

#include "base/CountedInstance.h"
#include "gentlcommon/GenTL.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class InterfaceModule;

// The maker's name in the producer's texts and descriptions.
inline constexpr char kProducerVendorName[] = "Kestrow";
inline constexpr char kSystemModuleClassName[] = "SystemModule";

// Register addresses of the System module (its description's register map).
namespace systemRegisters {
inline constexpr uint64_t kGevChannelDummyPacketSendEnable = 0x1000000;
inline constexpr uint64_t kGevChannelDummyPacketSendIntervalMs = 0x1000004;
inline constexpr uint64_t kInterfaceTechnologyToIgnoreSelector = 0x1000008;
// One enable word per selector value 0 to kLargestTechnologySelector, 4 bytes apart.
inline constexpr uint64_t kInterfaceTechnologyToIgnoreEnable = 0x100000C;
inline constexpr uint32_t kLargestTechnologySelector = 10;
inline constexpr uint64_t kInterfaceUpdateList = 0x1000038;
inline constexpr uint64_t kInterfaceSelector = 0x100003C;
inline constexpr uint64_t kDeviceUpdateListBehaviour = 0x1000040;
inline constexpr uint64_t kInterfaceSelectorMaximum = 0x2000000;
inline constexpr uint64_t kTLID = 0x2000004;
inline constexpr size_t kTLIDBytes = 64;
inline constexpr uint64_t kTLVendorName = 0x2000044;
inline constexpr size_t kTLVendorNameBytes = 128;
inline constexpr uint64_t kTLModelName = 0x20000C4;
inline constexpr size_t kTLModelNameBytes = 192;
inline constexpr uint64_t kTLVersion = 0x2000184;
inline constexpr size_t kTLVersionBytes = 32;
inline constexpr uint64_t kTLFileName = 0x20001A4;
inline constexpr size_t kTLFileNameBytes = 32;
inline constexpr uint64_t kTLDisplayName = 0x20001C4;
inline constexpr size_t kTLDisplayNameBytes = 32;
inline constexpr uint64_t kTLPath = 0x20001E4;
inline constexpr size_t kTLPathBytes = 256;
inline constexpr uint64_t kTLType = 0x20002E4;
inline constexpr uint64_t kGenTLVersionMajor = 0x20002E8;
inline constexpr uint64_t kGenTLVersionMinor = 0x20002EC;
inline constexpr uint64_t kGenTLSFNCVersionMajor = 0x20002F0;
inline constexpr uint64_t kGenTLSFNCVersionMinor = 0x20002F4;
inline constexpr uint64_t kGenTLSFNCVersionSubMinor = 0x20002F8;
inline constexpr uint64_t kInterfaceID = 0x2000314;
inline constexpr size_t kInterfaceIDBytes = 256;
inline constexpr uint64_t kInterfaceDisplayName = 0x2000414;
inline constexpr size_t kInterfaceDisplayNameBytes = 256;
inline constexpr uint64_t kInterfaceType = 0x2000514;
inline constexpr uint32_t kCommandIdle = 0xFFFFFFFF;
} // namespace systemRegisters

// The System module's register memory: writable section (68 bytes at 0x1000000), read-only section (1332 bytes at
// 0x2000000) and implemented-flag words (20 bytes at 0x80000000), 1420 bytes in all.
class SystemRegisters : public RegisterBlock
{
public:
    SystemRegisters();
};

// The root of the producer's module tree and the object behind the TL handle; at most one exists. It owns the
// interface enumerators, lists their interfaces, answers the TL information queries, keeps its registers and the
// ignore table with its file, and carries the legacy-mode and production-features switches.
class SystemModule : public TransportLayerLibInternalPort
{
public:
    // The new System module, stored as the library's instance; zv::ETLResourceAlreadyInUse "The System Module can
    // only be created once!" while one exists (the enumerators are then dropped). The caller holds the global lock.
    static SystemModule& Create(std::vector<std::unique_ptr<InterfaceEnumerator>> enumerators);
    // The instance; null while there is none.
    static SystemModule* GetInstance();

    // Cleans up and deletes the enumerators, which delete their interface modules.
    ~SystemModule() override;

    std::string GetModuleName() const override { return "TLSystem"; }
    // "Kestrow_TLSystem_Port".
    std::string GetPortID() const override;
    std::string GetPortName() const override { return "TLPort"; }
    std::string GetTLType() const override { return "Mixed"; }
    uint8_t* GetRegisterMemory(uint64_t address, uint32_t* pWritable, size_t* pSectionSize, size_t* pOffset) override;
    // Stores the ignore settings written through the enable words or zvDeviceUpdateListBehaviour (and rewrites
    // the ignore file, whose failure is thrown after the write is noted); the interface-list update, the behaviour
    // of the selected interface and the register refresh wait for OnWriteCompleted.
    void OnWrite(uint64_t address, size_t size) override;
    // Under the global lock: the interface-list update that InterfaceUpdateList asked for, the written behaviour
    // of the selected interface, then the register refresh and every enumerator's OnSystemModuleWrite.
    void OnWriteCompleted() override;

    // The TL information query of GCGetInfo and TLGetInfo.
    void GetInfo(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize) const;
    // TL_INFO_LEGACY_MODE and TL_INFO_PRODUCTION_FEATURES_UNLOCKED from the first byte at pBuffer; piType and
    // piSize are checked for null but neither compared nor written.
    void SetParam(TL_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, const void* pBuffer, size_t* piSize);
    // Updates every enumerator's list, rebuilds the interface list from them and refreshes the registers. True when
    // a list changed. Under the global lock.
    bool UpdateInterfaceList();
    // The interfaces as of the last update, GigE Vision first; the interface index of the GenTL functions.
    const std::vector<InterfaceModule*>& GetInterfaces() const { return m_interfaces; }

    bool IsLegacyMode() const { return m_legacyMode.load(); }
    bool AreProductionFeaturesUnlocked() const { return m_productionFeatures.load(); }
    // Compares the GenTL version registers, major first.
    bool IsGenTLVersionAtLeast(uint32_t major, uint32_t minor) const;

    // Whether the ignore table holds key with the flag exactly "I".
    bool IsIgnored(const std::string& key) const;
    // A non-empty value sets the entry, an empty one erases it; an entry that a file line cannot hold (a key or
    // value with '=', CR or LF, an empty key or one that starts with '#') is not stored and logged. Callers write the
    // file afterwards.
    void SetIgnoredInterfaceInfo(const std::string& key, const std::string& value);
    // A copy of the ignore table.
    zv::IgnoreTable GetIgnoreTable() const;
    // Adds the entries of the ignore file in the log directory to the table; a missing file is logged.
    void FileReadIgnoredInterfacesInfo();
    // Replaces the ignore file by the header and the table. A file that cannot be written is logged, or throws
    // zv::ETLResourceOrDataNotAvailable when the log directory does not exist.
    void FileWriteIgnoredInterfacesInfo();

private:
    explicit SystemModule(std::vector<std::unique_ptr<InterfaceEnumerator>> enumerators);

    // With the register lock held.
    void RefreshRegisters();
    void StoreIgnoreSettings();

    // Guarded by the register lock of the port base. Lock order: the register lock, then m_ignoreLock.
    SystemRegisters m_registers;
    std::vector<std::unique_ptr<InterfaceEnumerator>> m_enumerators;
    // Changed under the global producer lock; the enumerators own the modules.
    std::vector<InterfaceModule*> m_interfaces;
    std::atomic<bool> m_legacyMode{false};
    std::atomic<bool> m_productionFeatures{false};
    // Guards m_ignoreTable and the ignore file.
    mutable std::mutex m_ignoreLock;
    zv::IgnoreTable m_ignoreTable;
    // Work of OnWrite that waits for OnWriteCompleted.
    std::atomic<bool> m_interfaceListUpdateRequested{false};
    std::atomic<bool> m_behaviourWritten{false};
    std::atomic<bool> m_refreshRequested{false};
    [[no_unique_address]] zv::CountedInstance<SystemModule, kSystemModuleClassName> m_instanceCount;
};
