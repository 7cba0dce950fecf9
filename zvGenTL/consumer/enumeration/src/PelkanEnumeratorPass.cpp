// One enumeration pass: the interfaces' device lists refreshed, devices detected, classified and removed.
#include "gentlconsumer/PelkanEnumerator.h"

#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "genapi/GCException.h"
#include "gentlcommon/genTLTexts.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenICamAdapterTLI.h"
#include "gentlconsumer/GenTLPort.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/genTLInfoQueries.h"
#include "gentlconsumer/manufacturerInfo.h"
#include "gentlconsumer/nodeMapLookups.h"
#include "osAbstraction/Socket.h"
#include "gentlconsumer/producerData.h"

#include <genapi/GenApi.h>
#include <pthread.h>

#include <algorithm>
#include <exception>
#include <future>
#include <system_error>

namespace zv {

namespace {

constexpr const char* kEnumerateName = "Enumerate";
constexpr const char* kUpdateInterfaceListName = "UpdateInterfaceList";
constexpr const char* kUpdateDeviceListName = "UpdateDeviceList";
// The role tag of the device-list refresh threads, followed by the refresh's number in its pass.
constexpr const char* kRefreshThreadNameFormat = "C_DL%u";
// The own producer's "DeviceUpdateList": 21 polls of its done state, 100 ms apart.
constexpr uint32_t kDeviceUpdateListRetries = 20;
constexpr uint32_t kDeviceUpdateListPause_ms = 100;

// The name of the driver's writer for devices of other makers' producers.
std::string writerName(const ILogMsgWriter* pLog)
{
    const auto* pWriter = dynamic_cast<const LogMsgWriter*>(pLog);
    return pWriter != nullptr ? pWriter->getName() : std::string();
}

void nameRefreshThread(unsigned number)
{
    char name[16];
    std::snprintf(name, sizeof(name), kRefreshThreadNameFormat, number);
    pthread_setname_np(pthread_self(), name);
}

// The refresh of one interface with every exception caught: a refresh thread never ends the process.
void runRefresh(PelkanEnumerator::PortData* pPortData) noexcept
{
    try {
        PelkanEnumerator::UpdateDeviceList(pPortData);
    } catch (const std::exception& e) {
        try {
            pPortData->pLogWriter->writeError("%s: Unexpected exception during the device list update: %s.\n",
                                              kUpdateDeviceListName, e.what());
        } catch (...) {
            // Nothing is left to report it to.
        }
    } catch (...) {
        try {
            pPortData->pLogWriter->writeError("%s: Unknown exception during the device list update.\n",
                                              kUpdateDeviceListName);
        } catch (...) {
            // Nothing is left to report it to.
        }
    }
}

} // namespace

bool IsGigEVisionTLType(const std::string& tlType)
{
    return tlType == "GigE Vision" || tlType == "GigEVision" || tlType == "GEV";
}

std::string GetProducerFileName(const GenTLProducerAdapter& producer)
{
    const std::string path = producer.GetLibraryPath();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool PelkanEnumerator::IsProducerToBeEnumerated(const ProducerData& producerData)
{
    return IsProducerEnumerationEnabled(producerData);
}

bool PelkanEnumerator::IsInterfaceToBeEnumerated(const ProducerData& producerData, const PortData& portData)
{
    return IsInterfaceEnumerationEnabled(producerData, portData);
}

int PelkanEnumerator::Enumerate()
{
    if (m_producers.empty()) {
        m_pLogWriter->writeError("%s: No valid GenTL producers attached.\n", kEnumerateName);
        return 0;
    }
    // An "InterfaceUpdateList" executed on another thread waits for the pass, and the pass for it.
    const std::scoped_lock passLock(m_pPassLock->mutex);

    uint64_t total = 0;
    for (const auto& pProducerData : m_producers) {
        if (!IsProducerToBeEnumerated(*pProducerData))
            continue;
        GenTLProducerAdapter& producer = *pProducerData->pProducer;
        try {
            bool8_t hasChanged = 0;
            producer.UpdateInterfaceList(&hasChanged, kInterfaceListUpdateTimeout_ms);
            uint32_t count = 0;
            if (hasChanged == 0 && !pProducerData->interfaces.empty()) {
                count = GetInterfaceCount(producer);
            } else if (GenApi::CCommandPtr pCommand(pProducerData->interfaceUpdateListNode);
                       pCommand.IsValid() && GenApi::IsWritable(pCommand->GetAccessMode())) {
                // Its callback updates the producer's interfaces on this thread, and has warned about an empty
                // list already.
                pCommand->Execute(true);
                if (producer.GetNumInterfaces(&count) != GC_ERR_SUCCESS)
                    count = 0;
            } else {
                count = UpdateInterfaceList(*pProducerData);
            }
            total += count;
        } catch (const Ezv& e) {
            m_pLogWriter->writeError("%s: Exception while updating interface lists of producer '%s': %s(%d)\n",
                                     kEnumerateName, producer.GetLibraryPath(), e.getErrorString().c_str(),
                                     e.getErrorCode());
        } catch (const GenICam::GenericException& e) {
            LogGenICamException(e, kEnumerateName, __LINE__, *m_pLogWriter);
        }
    }
    if (total == 0)
        return 0;

    // Every enumerable interface refreshes at the same time; the pass goes on when the last one is done.
    std::vector<std::future<void>> refreshes;
    for (const auto& pProducerData : m_producers) {
        if (!IsProducerToBeEnumerated(*pProducerData))
            continue;
        for (auto& [interfaceID, pPortData] : pProducerData->interfaces) {
            if (!IsInterfaceToBeEnumerated(*pProducerData, *pPortData))
                continue;
            PortData* pRefreshed = pPortData.get();
            const auto number = static_cast<unsigned>(refreshes.size());
            try {
                refreshes.push_back(std::async(std::launch::async, [pRefreshed, number] {
                    nameRefreshThread(number);
                    runRefresh(pRefreshed);
                }));
            } catch (const std::system_error& e) {
                m_pLogWriter->writeError("%s: No thread for the device list update of interface '%s' (%s); updating "
                                         "it on this thread.\n",
                                         kEnumerateName, interfaceID.c_str(), e.what());
                runRefresh(pRefreshed);
            }
        }
    }
    for (std::future<void>& refresh : refreshes)
        refresh.wait();

    std::map<std::string, DetectedDevice> detected;
    for (const auto& pProducerData : m_producers) {
        if (!IsProducerToBeEnumerated(*pProducerData))
            continue;
        for (auto& [interfaceID, pPortData] : pProducerData->interfaces) {
            if (!IsInterfaceToBeEnumerated(*pProducerData, *pPortData))
                continue;
            try {
                CollectDevices(*pProducerData, *pPortData, interfaceID, detected);
            } catch (const Ezv& e) {
                m_pLogWriter->writeError("%s: Exception while processing the detected devices of producer '%s' "
                                         "%s(%d)\n",
                                         kEnumerateName, pProducerData->pProducer->GetLibraryPath(),
                                         e.getErrorString().c_str(), e.getErrorCode());
            } catch (const GenICam::GenericException& e) {
                LogGenICamException(e, kEnumerateName, __LINE__, *m_pLogWriter);
            }
        }
    }

    std::set<std::string> serials;
    for (auto& [serial, device] : detected) {
        ProcessDetectedDevice(device);
        serials.insert(serial);
    }
    ProcessRemovedDevices(serials);
    return static_cast<int>(detected.size());
}

uint32_t PelkanEnumerator::GetInterfaceCount(const GenTLProducerAdapter& producer) const
{
    uint32_t count = 0;
    if (producer.GetNumInterfaces(&count) != GC_ERR_SUCCESS)
        count = 0;
    if (count == 0)
        m_pLogWriter->writeWarning("%s: No interfaces detected in producer '%s'.\n", "GetInterfaceCount",
                                   producer.GetLibraryPath());
    return count;
}

uint32_t PelkanEnumerator::UpdateInterfaceList(ProducerData& producerData)
{
    GenTLProducerAdapter& producer = *producerData.pProducer;
    const uint32_t count = GetInterfaceCount(producer);
    std::vector<std::pair<std::string, PortData*>> notSeen;
    for (const auto& [interfaceID, pPortData] : producerData.interfaces)
        notSeen.emplace_back(interfaceID, pPortData.get());

    // Positions from kDuplicateInterfaceIndex on cannot be told apart from the markers.
    const uint32_t usableCount = std::min<uint32_t>(count, kDuplicateInterfaceIndex);
    for (uint32_t i = 0; i < usableCount; ++i) {
        size_t size = 0;
        if (producer.GetInterfaceID(i, nullptr, &size) != GC_ERR_SUCCESS)
            continue;
        if (size > kMaxProducerDataBytes) {
            m_pLogWriter->writeError("%s: ERROR during call to TLGetInterfaceID( %u ): %s.\n", kUpdateInterfaceListName,
                                     i, ProducerSizeRefusalText(size).c_str());
            continue;
        }
        std::vector<char> buffer(std::max<size_t>(size, 1), '\0');
        size_t bufferSize = buffer.size();
        if (producer.GetInterfaceID(i, buffer.data(), &bufferSize) != GC_ERR_SUCCESS)
            continue;
        const std::string interfaceID = TextUpToFirstZero(buffer.data(), buffer.size());

        const auto known = std::find_if(
            producerData.interfaces.begin(), producerData.interfaces.end(),
            [&](const std::pair<std::string, std::unique_ptr<PortData>>& entry) { return entry.first == interfaceID; });
        if (known == producerData.interfaces.end()) {
            IF_HANDLE hInterface = nullptr;
            if (producer.OpenInterface(interfaceID.c_str(), &hInterface) != GC_ERR_SUCCESS)
                continue;
            auto pPortData = std::make_unique<PortData>();
            pPortData->m_handle = hInterface;
            pPortData->index = static_cast<uint16_t>(i);
            pPortData->pProducer = &producer;
            pPortData->pLogWriter = m_pLogWriter;
            const std::scoped_lock lock(m_interfacesMutex);
            producerData.interfaces.emplace_back(interfaceID, std::move(pPortData));
            continue;
        }
        const auto unseen =
            std::find_if(notSeen.begin(), notSeen.end(), [&](const auto& entry) { return entry.first == interfaceID; });
        if (unseen != notSeen.end()) {
            known->second->index = static_cast<uint16_t>(i);
            notSeen.erase(unseen);
            continue;
        }
        m_pLogWriter->writeError("%s: BUG detected in interface handling. If this interface(%s) is missing in the list "
                                 "of interfaces detected last time there is a bug in the implementation. Starting to "
                                 "dump information:\n",
                                 kUpdateInterfaceListName, interfaceID.c_str());
        m_pLogWriter->writeError("%s:  Last Interface list:\n", kUpdateInterfaceListName);
        for (const auto& [remainingID, pRemaining] : notSeen)
            m_pLogWriter->writeError("%s:   Interface %s\n", kUpdateInterfaceListName, remainingID.c_str());
        known->second->index = kDuplicateInterfaceIndex;
    }
    // No other thread sees a half-rebuilt "Interfaces" list.
    zvLockCompAccess();
    try {
        RemoveVanishedInterfaces(producerData, notSeen);
        if (producerData.createInterfaceLists)
            UpdateInterfaceFeatureLists(producerData);
    } catch (...) {
        zvUnlockCompAccess();
        throw;
    }
    zvUnlockCompAccess();
    return count;
}

void PelkanEnumerator::RemoveVanishedInterfaces(ProducerData& producerData,
                                                const std::vector<std::pair<std::string, PortData*>>& vanished)
{
    for (const auto& [interfaceID, pPortData] : vanished) {
        // The producer keeps a vanished interface open until it is closed, and may refuse to open it again.
        CloseInterface(*producerData.pProducer, *pPortData, kUpdateInterfaceListName);
        // The tree is called without the interface lock.
        pPortData->ReleaseFeatures();
        const std::scoped_lock lock(m_interfacesMutex);
        auto& interfaces = producerData.interfaces;
        interfaces.erase(
            std::remove_if(interfaces.begin(), interfaces.end(),
                           [pVanished = pPortData](const auto& entry) { return entry.second.get() == pVanished; }),
            interfaces.end());
    }
}

void PelkanEnumerator::CloseInterface(const GenTLProducerAdapter& producer, PortData& portData,
                                      const char* pFunction) const
{
    const GC_ERROR result = producer.pIFClose_(portData.m_handle);
    if (result != GC_ERR_SUCCESS)
        producer.LogCallFailure(*m_pLogWriter, pFunction, "pIFClose_", "( it->second->m_handle )", result);
    portData.m_handle = nullptr;
}

void PelkanEnumerator::UpdateDeviceList(PortData* pPortData)
{
    const GenTLProducerAdapter& producer = *pPortData->pProducer;
    const ILogMsgWriter& log = *pPortData->pLogWriter;
    const bool hasNodeMap = pPortData->pGenICamAdapter != nullptr && pPortData->pPort != nullptr;
    if (producer.m_producerKind == GenTLProducerAdapter::kProducerKindOwn && hasNodeMap) {
        // The own producer's interfaces update their lists through their node map, without deleting lost devices.
        try {
            GenApi::CNodeMapRef& nodeMap = pPortData->pGenICamAdapter->GetNodeMap();
            GenApi::CBooleanPtr pAutoDelete(GetImplementedNode(nodeMap, "zvInterfaceAutoDeleteLostDevicesEnable"));
            if (pAutoDelete.IsValid() && GenApi::IsWritable(pAutoDelete->GetAccessMode()))
                pAutoDelete->SetValue(false, true);
            const GenApi::CCommandPtr pUpdate(GetImplementedNode(nodeMap, "DeviceUpdateList"));
            if (pUpdate.IsValid() &&
                ExecuteCommandAndWait(pUpdate, kDeviceUpdateListRetries, kDeviceUpdateListPause_ms))
                return;
        } catch (const Ezv& e) {
            log.writeError("%s: %s(%d).\n", kUpdateDeviceListName, e.getErrorString().c_str(), e.getErrorCode());
        } catch (const GenICam::GenericException& e) {
            LogGenICamException(e, kUpdateDeviceListName, __LINE__, log);
        }
    }
    bool8_t hasChanged = 0;
    const GC_ERROR result =
        producer.pIFUpdateDeviceList_(pPortData->m_handle, &hasChanged, kDeviceListUpdateTimeout_ms);
    if (result != GC_ERR_SUCCESS)
        producer.LogCallFailure(*pPortData->pLogWriter, kUpdateDeviceListName, "pIFUpdateDeviceList_",
                                "( pPortData->m_handle, &hasChanged, 1100 )", result);
    if (!hasNodeMap)
        return;
    try {
        pPortData->pGenICamAdapter->InvalidateNodes();
    } catch (const Ezv& e) {
        log.writeError("%s: %s(%d).\n", kUpdateDeviceListName, e.getErrorString().c_str(), e.getErrorCode());
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, kUpdateDeviceListName, __LINE__, log);
    }
}

IF_HANDLE PelkanEnumerator::GetInterfaceHandle(const GenTLProducerAdapter* pProducer,
                                               const std::string& interfaceID) const
{
    const std::scoped_lock lock(m_interfacesMutex);
    for (const auto& pProducerData : m_producers) {
        if (pProducerData->pProducer.get() != pProducer)
            continue;
        for (const auto& [knownID, pPortData] : pProducerData->interfaces) {
            if (knownID == interfaceID)
                return pPortData->m_handle;
        }
    }
    return nullptr;
}

bool PelkanEnumerator::GetIPAndMAC(std::string& ipAddress, uint64_t& macAddress, const PortData* pPortData,
                                   uint32_t deviceIndex) const
{
    if (pPortData == nullptr || pPortData->pGenICamAdapter == nullptr || pPortData->pPort == nullptr)
        return false;
    try {
        GenApi::CNodeMapRef& nodeMap = pPortData->pGenICamAdapter->GetNodeMap();
        const GenApi::CIntegerPtr pSelector(GetImplementedNode(nodeMap, "DeviceSelector"));
        if (pSelector.IsValid() && GenApi::IsWritable(pSelector->GetAccessMode())) {
            const int64_t previous = pSelector->GetValue();
            pSelector->SetValue(static_cast<int64_t>(deviceIndex), true);
            const GenApi::CIntegerPtr pIP(GetImplementedNode(nodeMap, "GevDeviceIPAddress"));
            if (pIP.IsValid() && GenApi::IsReadable(pIP->GetAccessMode()))
                ipAddress = ipv4ToString(static_cast<uint32_t>(pIP->GetValue()));
            const GenApi::CIntegerPtr pMAC(GetImplementedNode(nodeMap, "GevDeviceMACAddress"));
            if (pMAC.IsValid() && GenApi::IsReadable(pMAC->GetAccessMode()))
                macAddress = static_cast<uint64_t>(pMAC->GetValue());
            pSelector->SetValue(previous, true);
        }
        return true;
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, "GetIPAndMAC", __LINE__, *m_pLogWriter);
    }
    return false;
}

void PelkanEnumerator::CollectDevices(ProducerData& producerData, PortData& portData, const std::string& interfaceID,
                                      std::map<std::string, DetectedDevice>& detected)
{
    GenTLProducerAdapter& producer = *producerData.pProducer;
    const IF_HANDLE hInterface = portData.m_handle;
    uint32_t deviceCount = 0;
    GC_ERROR result = producer.pIFGetNumDevices_(hInterface, &deviceCount);
    if (result != GC_ERR_SUCCESS) {
        m_pLogWriter->writeError("%s: ERROR during call to IFGetNumDevices( %p, %d ): %s.\n", kEnumerateName,
                                 hInterface, static_cast<int>(deviceCount), GCErrorToString(result));
        return;
    }
    const bool isOwnProducer = producer.m_producerKind == GenTLProducerAdapter::kProducerKindOwn;
    const ILogMsgWriter* pLog = m_pLogWriter;
    for (uint32_t i = 0; i < deviceCount; ++i) {
        size_t idSize = 0;
        result = producer.pIFGetDeviceID_(hInterface, i, nullptr, &idSize);
        if (result != GC_ERR_SUCCESS) {
            m_pLogWriter->writeError("%s: ERROR during call to IFGetDeviceID( %p, %d, 0, %p ): %s.\n", kEnumerateName,
                                     hInterface, static_cast<int>(i), static_cast<void*>(&idSize),
                                     GCErrorToString(result));
            continue;
        }
        if (idSize > kMaxProducerDataBytes) {
            m_pLogWriter->writeError("%s: ERROR during call to IFGetDeviceID( %p, %d, 0, %p ): %s.\n", kEnumerateName,
                                     hInterface, static_cast<int>(i), static_cast<void*>(&idSize),
                                     ProducerSizeRefusalText(idSize).c_str());
            continue;
        }
        std::vector<char> idBuffer(std::max<size_t>(idSize, 1), '\0');
        size_t bufferSize = idBuffer.size();
        result = producer.pIFGetDeviceID_(hInterface, i, idBuffer.data(), &bufferSize);
        if (result != GC_ERR_SUCCESS) {
            m_pLogWriter->writeError("%s: ERROR during call to IFGetDeviceID( %p, %d, %p, %p ): %s.\n", kEnumerateName,
                                     hInterface, static_cast<int>(i), static_cast<void*>(idBuffer.data()),
                                     static_cast<void*>(&bufferSize), GCErrorToString(result));
            continue;
        }
        const std::string deviceID = TextUpToFirstZero(idBuffer.data(), idBuffer.size());

        std::string serial = producer.SupportsGenTLVersion(1, 4)
                                 ? GetDeviceStringInfo(pLog, &producer, hInterface, deviceID, DEVICE_INFO_SERIAL_NUMBER)
                                 : std::string();
        if (serial.empty())
            serial = deviceID;
        if (!isOwnProducer)
            serial = sprintf("%s(%s)", serial.c_str(), GetProducerFileName(producer).c_str());

        std::string adapterName;
        uint8_t primaryApplicationSwitchoverSupported = 0;
        if (isOwnProducer) {
            adapterName = GetDeviceStringInfo(pLog, &producer, hInterface, deviceID, DEVICE_INFO_ADAPTERNAME);
            INFO_DATATYPE dataType = INFO_DATATYPE_UNKNOWN;
            size_t querySize = sizeof(primaryApplicationSwitchoverSupported);
            result =
                producer.pIFGetDeviceInfo_(hInterface, deviceID.c_str(), DEVICE_INFO_PRIMARY_APP_SWITCHOVER_SUPPORTED,
                                           &dataType, &primaryApplicationSwitchoverSupported, &querySize);
            if (result != GC_ERR_SUCCESS) {
                primaryApplicationSwitchoverSupported = 0;
                producer.LogCallFailure(*m_pLogWriter, kEnumerateName, "pIFGetDeviceInfo_",
                                        "( itInterfaces->second->m_handle, deviceID.c_str(), "
                                        "GenTL::DEVICE_INFO_PRIMARY_APP_SWITCHOVER_SUPPORTED, &dataType, "
                                        "&primaryApplicationSwitchoverSupported, &querySize )",
                                        result);
            }
        }
        if (adapterName.empty())
            adapterName = interfaceID;

        if (const auto known = detected.find(serial); known != detected.end()) {
            known->second.interfaces.emplace(interfaceID, std::make_pair(interfaceID, adapterName));
            continue;
        }

        DetectedDevice device;
        device.pProducer = &producer;
        device.tlType = GetDeviceStringInfo(pLog, &producer, hInterface, deviceID, DEVICE_INFO_TLTYPE);
        device.deviceID = deviceID;
        device.serial = serial;
        device.ipAddress = "Unavailable";
        device.macAddress = 0;
        GetIPAndMAC(device.ipAddress, device.macAddress, &portData, i);
        device.model = GetDeviceStringInfo(pLog, &producer, hInterface, deviceID, DEVICE_INFO_MODEL);
        if (isOwnProducer) {
            if (IsGigEVisionTLType(device.tlType)) {
                if (device.macAddress == 0) {
                    INFO_DATATYPE dataType = INFO_DATATYPE_UNKNOWN;
                    uint64_t MACAddress = 0;
                    size_t querySize = sizeof(MACAddress);
                    result = producer.pIFGetDeviceInfo_(hInterface, deviceID.c_str(), DEVICE_INFO_MAC, &dataType,
                                                        &MACAddress, &querySize);
                    if (result == GC_ERR_SUCCESS)
                        device.macAddress = MACAddress;
                    else
                        producer.LogCallFailure(*m_pLogWriter, kEnumerateName, "pIFGetDeviceInfo_",
                                                "( itInterfaces->second->m_handle, deviceID.c_str(), "
                                                "GenTL::DEVICE_INFO_MAC, &dataType, &MACAddress, &querySize )",
                                                result);
                }
                if (device.ipAddress == "Unavailable")
                    device.ipAddress =
                        GetDeviceStringInfo(pLog, &producer, hInterface, deviceID, DEVICE_INFO_IP_STRING);
            }
            device.version = GetDeviceStringInfo(pLog, &producer, hInterface, deviceID, DEVICE_INFO_VERSION);
            device.manufacturerSpecificInfo =
                GetDeviceStringInfo(pLog, &producer, hInterface, deviceID, DEVICE_INFO_MANUFACTURER_SPECIFIC_INFO);
            device.logWriterName =
                GetDeviceStringInfo(pLog, &producer, hInterface, deviceID, DEVICE_INFO_LOGMSGWRITER_NAME);
            device.userDefinedName =
                GetDeviceStringInfo(pLog, &producer, hInterface, deviceID, DEVICE_INFO_USER_DEFINED_NAME);
            device.primaryApplicationSwitchoverSupported = primaryApplicationSwitchoverSupported != 0;
        } else {
            device.logWriterName = writerName(m_pLogWriter);
        }
        device.vendor = GetDeviceStringInfo(pLog, &producer, hInterface, deviceID, DEVICE_INFO_VENDOR);
        device.interfaces.emplace(interfaceID, std::make_pair(interfaceID, adapterName));
        if (!detected.emplace(serial, std::move(device)).second)
            m_pLogWriter->writeError("%s: Internal ERROR!!! This device has been inserted already.\n", kEnumerateName);
    }
}

void PelkanEnumerator::ParseManufacturerSpecificInfo(DetectedDevice& device) const
{
    ClassifyDetectedDevice(device, m_MACsToTreatAsPelkanS, m_pLogWriter);
}

void PelkanEnumerator::ProcessDetectedDevice(DetectedDevice& device)
{
    if (device.serial.empty())
        return;
    ParseManufacturerSpecificInfo(device);
    DevicePelkan* pDevice = nullptr;
    const auto known = m_devices.find(device.serial);
    if (known == m_devices.end()) {
        // The number is used up even when the object cannot be made.
        const uint32_t deviceNumber = m_deviceCount++;
        try {
            auto pNew =
                std::make_unique<DevicePelkan>(m_hDeviceList, device, static_cast<int32_t>(deviceNumber), *this);
            pDevice = pNew.get();
            const std::scoped_lock lock(m_devicesMutex);
            m_devices.emplace(device.serial, std::move(pNew));
        } catch (const Ezv& e) {
            m_pLogWriter->writeError("%s: Exception occurred while generating new device entry: %s(%d)\n",
                                     "ProcessDetectedDevice", e.getErrorString().c_str(), e.getErrorCode());
            return;
        }
    } else {
        pDevice = dynamic_cast<DevicePelkan*>(known->second.get());
        if (pDevice == nullptr)
            return;
        pDevice->UpdatePropsCustom(device);
    }
    pDevice->ValidateConnection(device.ipAddress);
    pDevice->UpdateEntryFlags(pDevice->GetDeviceHandle() != nullptr ? 1 : 0);
    pDevice->UpdateDescriptionFileLocations();
}

void PelkanEnumerator::ProcessRemovedDevices(const std::set<std::string>& detectedSerials)
{
    for (const auto& [serial, pDevice] : m_devices) {
        if (detectedSerials.count(serial) != 0)
            continue;
        if (auto* pPelkan = dynamic_cast<DevicePelkan*>(pDevice.get()); pPelkan != nullptr)
            pPelkan->OnDeviceRemoved();
        else
            m_pLogWriter->writeCriticalError("%s: Internal error! Invalid device pointer detected.\n",
                                             "ProcessRemovedDevices");
    }
}

DeviceBase* PelkanEnumerator::FindDevice(const std::string& serial) const
{
    const std::scoped_lock lock(m_devicesMutex);
    const auto it = m_devices.find(serial);
    return it != m_devices.end() ? it->second.get() : nullptr;
}

size_t PelkanEnumerator::GetDeviceCount() const
{
    const std::scoped_lock lock(m_devicesMutex);
    return m_devices.size();
}

} // namespace zv
