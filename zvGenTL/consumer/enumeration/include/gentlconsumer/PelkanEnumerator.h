#pragma once

#include "driverframework/DeviceEnumerator.h"
#include "gentlcommon/GenTL.h"
#include "gentlconsumer/DetectedDeviceInfo.h"
#include "gentlconsumer/PelkanEnumeratorView.h"

#include <genapi/Interfaces.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

class ILogMsgWriter;

namespace zv {

class GenICamAdapterTLI;
class GenTLPort;
class GenTLProducerAdapter;

// Exactly "GigE Vision", "GigEVision" or "GEV".
bool IsGigEVisionTLType(const std::string& tlType);
// The last '/'-separated part of the producer's library path.
std::string GetProducerFileName(const GenTLProducerAdapter& producer);

// The device enumerator of the GenTL driver: loads every usable GenTL producer once (Init), and on every pass
// refreshes their interface lists, refreshes the device lists of all interfaces at the same time (one thread per
// interface) and brings the device objects in line with what the producers report. The system's own producer
// ("zvGenTLProducer.cti") always stands first. Init, Enumerate and the destructor run on the thread of the driver
// entry points, one at a time; GetInterfaceHandle may be called from any thread.
class PelkanEnumerator : public DeviceEnumerator, public PelkanEnumeratorView
{
public:
    using DetectedDevice = DetectedDeviceInfo;

    // One opened interface of a producer.
    struct PortData
    {
        PortData();
        // Releases the interface's feature objects.
        ~PortData();
        PortData(const PortData&) = delete;
        PortData& operator=(const PortData&) = delete;

        // Removes hList (INVALID_ID then) and the adapter's change handler, then frees adapter and port; failures
        // are logged.
        void ReleaseFeatures() noexcept;

        IF_HANDLE m_handle = nullptr;
        // The interface's position in the producer's latest list; kDuplicateInterfaceIndex for an ID the producer
        // reported twice.
        uint16_t index = 0;
        // The port and adapter of the interface module's node map; null while the interface has none.
        std::unique_ptr<GenTLPort> pPort;
        std::unique_ptr<GenICamAdapterTLI> pGenICamAdapter;
        // Borrowed: the producer the interface belongs to.
        GenTLProducerAdapter* pProducer = nullptr;
        // The interface's property list; INVALID_ID while it has none.
        HOBJ hList = INVALID_ID;
        // Borrowed: the driver's writer.
        const ILogMsgWriter* pLogWriter = nullptr;
    };

    // One loaded producer and its opened interfaces.
    struct ProducerData
    {
        explicit ProducerData(std::unique_ptr<GenTLProducerAdapter> pAdapter);
        // Frees the interface records without closing them (the enumerator's destructor closes them first), then
        // the producer adapter, which closes the transport layer and unloads the library.
        ~ProducerData();
        ProducerData(const ProducerData&) = delete;
        ProducerData& operator=(const ProducerData&) = delete;

        std::unique_ptr<GenTLProducerAdapter> pProducer;
        // Interface ID as the producer reports it -> its record, in the order the interfaces were first seen.
        std::vector<std::pair<std::string, std::unique_ptr<PortData>>> interfaces;
        // Index of the producer's list in the library-wide feature tree; kNoProducerListIndex for none.
        uint16_t producerListIndex = kNoProducerListIndex;
        // Whether property lists are built for the producer's interfaces.
        bool createInterfaceLists = true;
        // The System module's node map (port and adapter) and its list; null and INVALID_ID until the library-wide
        // features hold the producer's System list. A producer with an adapter is not processed again.
        std::unique_ptr<GenTLPort> pSystemModulePort;
        std::unique_ptr<GenICamAdapterTLI> pSystemModuleAdapter;
        HOBJ hSystemList = INVALID_ID;
        // The list made for the producer's features ("Producer<N>" of a listed producer, or "Interfaces" of the
        // GenTL-level one): removed with the producer record.
        HOBJ hOwnedList = INVALID_ID;
        // The System module's "InterfaceUpdateList" command when implemented, and the node callback on it.
        GenApi::INode* interfaceUpdateListNode = nullptr;
        GenApi::CallbackHandleType interfaceUpdateListCallback = 0;
    };

    static constexpr uint16_t kDuplicateInterfaceIndex = 0xFFFE;
    static constexpr uint16_t kNoProducerListIndex = 0xFFFF;
    // The waits of a pass: the interface-list refresh and the device-list refresh of one interface.
    static constexpr uint64_t kInterfaceListUpdateTimeout_ms = 1000;
    static constexpr uint64_t kDeviceListUpdateTimeout_ms = 1100;

    // hDeviceList: the device manager's device list; pLogWriter: the driver's writer, not null, outliving the
    // enumerator. Loads nothing.
    PelkanEnumerator(HOBJ hDeviceList, const ILogMsgWriter* pLogWriter);
    // Removes "GetInfoFromZVUFile@i"; closes every interface (IFClose, failures logged), then unloads
    // the producers (TLClose, GCCloseLib). The device objects go with the base.
    ~PelkanEnumerator() override;

    // Reads the features file, then finds and loads the producers of GENICAM_GENTL64_PATH and, when none of them
    // is the own producer, the own producer by bare name; sets the vendor parameters of the own producers. Throws
    // only what importing the features file throws; every producer failure is logged and skipped. Once, right
    // after construction.
    void Init();

    // One pass: the number of distinct devices detected, 0 without producers or interfaces.
    int Enumerate() override;
    // The base's "Callbacks" list, then below the library-wide list "GenTL" with "ProducersConfiguration" (once
    // per process, loading the configuration file), the System and "Interfaces" lists of every producer without
    // System features yet (the GenTL-level producer's in "GenTL", the others' in "Producers/Producer<N>") and the
    // "ZVUDescriptionInfoReader" list. -2133 without a library-wide list, -2127 without producers (nothing more
    // created); property-tree failures throw, a producer whose System description fails is logged and tried again
    // by the next call.
    int RegisterLibWideFeatures(const ILogMsgWriter* pLogWriter) override;

    // ---- Producer and interface feature lists ----

    // The own producer under the standard file name (the last 19 characters of its path, in any case), whose lists
    // lie directly in "GenTL".
    static bool IsGenTLLevelProducer(const ProducerData& producerData);
    // Deletes every list in the producer's "Interfaces" list and builds one "Interface<k>" list per interface
    // record, k its index; an interface without "Interfaces" list gets its node map only.
    void UpdateInterfaceFeatureLists(ProducerData& producerData);
    // The callback of a producer's "InterfaceUpdateList" node: the interface-list update of the producer whose
    // node fired; nothing for another node. Holds the pass lock.
    void OnInterfaceUpdateList(GenApi::INode* pNode);

    // ---- Producer and interface enumeration configuration ----

    // The values of "MasterEnumerationBehaviour" and of interface entries.
    static constexpr int32_t kNotConfigured = 0;
    static constexpr int32_t kForceIgnore = 1;
    static constexpr int32_t kForceEnumerate = 2;

    // The bodies of the four configuration methods: 0, or the code of the property-tree failure (logged).
    // pEntry (may be null) receives the new producer entry.
    int CreateProducerConfigurationEntry(const std::string& producerFileName, HOBJ* pEntry = nullptr);
    int DeleteProducerConfigurationEntry(const std::string& producerFileName);
    int CreateProducerInterfaceConfigurationEntry(const std::string& producerFileName, const std::string& interfaceID);
    int DeleteProducerInterfaceConfigurationEntry(const std::string& producerFileName, const std::string& interfaceID);
    // The decision rules of a pass; true without a configuration list. Another maker's GigE Vision or USB3 Vision
    // producer or interface without an entry gets one that leaves it out. Property-tree failures throw.
    bool IsProducerEnumerationEnabled(const ProducerData& producerData);
    bool IsInterfaceEnumerationEnabled(const ProducerData& producerData, const PortData& portData);
    // "ConfigurationData"'s entry handle; INVALID_ID until built.
    HOBJ GetConfigurationData() const { return m_hConfigurationData; }
    HOBJ GetMasterEnumerationBehaviour() const { return m_hMasterEnumerationBehaviour; }
    // The configuration file in the data directory.
    static std::string GetProducerConfigurationFilePath();

    static int CreateProducerConfigurationEntryStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords,
                                                    size_t userRecordCount, ParamRecord* pCallerRecords,
                                                    size_t callerRecordCount);
    static int DeleteProducerConfigurationEntryStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords,
                                                    size_t userRecordCount, ParamRecord* pCallerRecords,
                                                    size_t callerRecordCount);
    static int CreateProducerInterfaceConfigurationEntryStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords,
                                                             size_t userRecordCount, ParamRecord* pCallerRecords,
                                                             size_t callerRecordCount);
    static int DeleteProducerInterfaceConfigurationEntryStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords,
                                                             size_t userRecordCount, ParamRecord* pCallerRecords,
                                                             size_t callerRecordCount);

    // The body of "GetInfoFromZVUFile@i": the firmware image of the archive at "ZVUFilePath" that fits
    // "ProductName" and "ProductHWRevision", into the three result properties. 0; -2108 for an empty input; -2122
    // without the list, for an archive that cannot be read and when nothing fits (the results then read "not
    // found"). Property-tree failures throw.
    int GetInfoFromZVUFile();
    // The method's entry; user record 0 points at the enumerator. -2111 without it; -2124 for an escaping Ezv.
    static int GetInfoFromZVUFileStub(HOBJ hCall, HOBJ hOwner, ParamRecord* pUserRecords, size_t userRecordCount,
                                      ParamRecord* pCallerRecords, size_t callerRecordCount);

    // False for an empty name and for a name that some "ProducersToIgnore" entry begins with (both lower-cased).
    bool ShouldLoadProducer(const std::string& fileName) const;
    // A "Mixed" producer of the maker whose library version is below 3 or whose TL_INFO_VERSION is empty.
    bool IsProducerIncompatible(GenTLProducerAdapter& producer) const;
    // False for the file names of a producer known to break with interface property lists.
    static bool CanCreateInterfaceLists(const std::string& fileName);
    static const std::string& GetOwnProducerFileName();

    // TLGetNumInterfaces; 0 when it fails (logged by the adapter) and a warning when it is 0.
    uint32_t GetInterfaceCount(const GenTLProducerAdapter& producer) const;
    // Opens the interfaces that are new in the producer's list, renumbers the known ones and frees the vanished
    // ones (closing them); the interface count.
    uint32_t UpdateInterfaceList(ProducerData& producerData);
    // The device-list refresh of one interface, on a thread of its own; never throws.
    static void UpdateDeviceList(PortData* pPortData);

    // The handle of the interface of exactly that ID of the producer; null when there is none.
    IF_HANDLE GetInterfaceHandle(const GenTLProducerAdapter* pProducer, const std::string& interfaceID) const override;
    HOBJ GetCallbacksList() const override { return m_hCallbacks; }

    // The device's IP text and MAC through the interface's node map; false when the interface has none.
    bool GetIPAndMAC(std::string& ipAddress, uint64_t& macAddress, const PortData* pPortData,
                     uint32_t deviceIndex) const;
    // Classifies the record (family, device class, default request count, firmware version).
    void ParseManufacturerSpecificInfo(DetectedDevice& device) const;
    // Classifies the record, then creates or refreshes its device object and checks its connection.
    void ProcessDetectedDevice(DetectedDevice& device);
    // Tells every device object whose serial is not in detectedSerials that its device is gone.
    void ProcessRemovedDevices(const std::set<std::string>& detectedSerials);

    const std::vector<std::unique_ptr<ProducerData>>& GetProducers() const { return m_producers; }
    // The driver's writer.
    const ILogMsgWriter* GetLogWriter() const { return m_pLogWriter; }
    const std::set<std::string>& GetMACsToTreatAsPelkanS() const { return m_MACsToTreatAsPelkanS; }
    const std::set<std::string>& GetProducersToIgnore() const { return m_producersToIgnore; }
    // The device object of serial; null when there is none. Callable from any thread: device objects live as long
    // as the enumerator.
    DeviceBase* FindDevice(const std::string& serial) const;
    size_t GetDeviceCount() const;

    // The name Init hands the dynamic loader when no search-path directory held the own producer;
    // GetOwnProducerFileName() unless a test chose another.
    void SetOwnProducerSearchName(const std::string& name) { m_ownProducerSearchName = name; }

private:
    // Whether a pass enumerates the producer, and the interface of a producer it enumerates.
    bool IsProducerToBeEnumerated(const ProducerData& producerData);
    bool IsInterfaceToBeEnumerated(const ProducerData& producerData, const PortData& portData);

    // The "GenTL" list's entry handle below the library-wide list, made when missing.
    HOBJ CreateGenTLList();
    void CreateProducersConfiguration(HOBJ hGenTL);
    void LoadConfigurationData(HOBJ hProducersConfiguration);
    // The four methods at 2 .. 5 of the list, those missing only.
    void RegisterConfigurationMethods(HOBJ hList);
    void RemoveConfigurationMethods() noexcept;
    void SaveConfigurationData() noexcept;
    // The producer entry of producerFileName among the direct entries of "ConfigurationData"; INVALID_ID for none.
    HOBJ FindProducerEntry(const std::string& producerFileName) const;
    int32_t ReadMasterEnumerationBehaviour() const;
    void CreateZVUDescriptionInfoReader();
    void RegisterGetInfoFromZVUFile(HOBJ hList);
    void RemoveGetInfoFromZVUFile() noexcept;
    // The "ZVUDescriptionInfoReader" list's own handle; INVALID_ID when it does not exist.
    static HOBJ FindZVUDescriptionInfoReader();

    void ReadFeaturesFile(bool& unlockProductionFeatures);
    void LoadProducersFromSearchPath(bool& ownProducerLoaded);
    void LoadOwnProducerBySearchName();
    void SetVendorParameters(bool unlockProductionFeatures) const;
    // Puts the record last loaded first (the former first one takes its place at the end).
    void MoveLastProducerToFront();

    // Builds the System and "Interfaces" lists of every producer that has no System adapter yet.
    void CreateProducerFeatureLists(HOBJ hGenTL);
    void CreateProducerFeatureList(ProducerData& producerData, HOBJ hGenTL, HOBJ& hProducers);
    // Removes the node callback, the producer's lists and its System objects (before the producer goes).
    void ReleaseProducerFeatures(ProducerData& producerData) noexcept;

    // Closes and frees the interfaces of producerData whose IDs are in vanished.
    void RemoveVanishedInterfaces(ProducerData& producerData,
                                  const std::vector<std::pair<std::string, PortData*>>& vanished);
    void CloseInterface(const GenTLProducerAdapter& producer, PortData& portData, const char* pFunction) const;
    // Adds the devices of one interface to detected.
    void CollectDevices(ProducerData& producerData, PortData& portData, const std::string& interfaceID,
                        std::map<std::string, DetectedDevice>& detected);

    uint32_t m_deviceCount = 0;
    std::set<std::string> m_MACsToTreatAsPelkanS;
    std::vector<std::unique_ptr<ProducerData>> m_producers;
    std::set<std::string> m_producersToIgnore;
    std::string m_ownProducerSearchName;
    HOBJ m_hMasterEnumerationBehaviour = INVALID_ID;
    // Entry handle of "ConfigurationData".
    HOBJ m_hConfigurationData = INVALID_ID;
    uint32_t m_configurationDataChangedCounter = 0;
    // Other makers' producers whose entry the interface rule made in this process: their further GigE Vision and
    // USB3 Vision interfaces get ForceIgnore entries as the first one did.
    std::set<std::string> m_autoConfiguredProducers;
    // The configuration methods this object registered; they point at it, so the destructor removes them.
    std::vector<HOBJ> m_configurationMethods;
    // "GetInfoFromZVUFile@i", which points at this object: removed by the destructor, so that a later enumerator
    // registers its own in the list that outlives this one.
    HOBJ m_hGetInfoFromZVUFile = INVALID_ID;
    // Guards the interface vectors of m_producers against GetInterfaceHandle on other threads while a pass changes
    // them; only the pass thread writes them, so it reads them without the lock. Never held while calling out.
    mutable std::mutex m_interfacesMutex;
    // Guards the base's device map against FindDevice on other threads while a pass inserts; only the pass thread
    // writes the map, so it reads it without the lock.
    mutable std::mutex m_devicesMutex;
    // The pass lock: held by Enumerate and by the "InterfaceUpdateList" callback, which rebuilds a producer's
    // interfaces on the thread that executes the command. Recursive, as the callback also fires inside a pass. The
    // callbacks hold it shared and find the enumerator through it; the destructor clears that before it goes.
    struct PassLock
    {
        std::recursive_mutex mutex;
        PelkanEnumerator* pEnumerator = nullptr;
    };
    std::shared_ptr<PassLock> m_pPassLock;
};

} // namespace zv
