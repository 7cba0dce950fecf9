#pragma once

// The device manager and its devices. The first DeviceManager initialises the C interface; copies share it, and the
// last one closes it. Each Device binds the public properties of its entry in the device list and opens the device
// when a locator, the function interface or a feature wrapper needs its driver.

#include "Vexlor_CPP/riruvur/properties.h"

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Vexlor {
namespace acquire {

// The non-volatile user data of a device, when its entry has a "UserData" list.
class UserData
{
public:
    // The locator's root is the device's entry.
    explicit UserData(int hDev) : m_locator(hDev) {}

    // Binds "ReconnectBehaviour", "MemoryAvailable_bytes" and "MemoryConsumed_bytes" of the device's "UserData"
    // list; then the locator searches the list of user data entries. A device without the list stays unbound.
    void init()
    {
        const int hUserData = m_locator.findComponent("UserData");
        if (hUserData == -1 || (Component(hUserData).type() & ctList) == 0)
            return;
        m_locator.bindSearchBase(m_locator.searchBase(), "UserData");
        m_locator.bindComponent(reconnectBehaviour, "ReconnectBehaviour");
        m_locator.bindComponent(memoryAvailable_bytes, "MemoryAvailable_bytes");
        m_locator.bindComponent(memoryConsumed_bytes, "MemoryConsumed_bytes");
        m_locator.bindSearchBase(m_locator.searchBase(), "Entries");
        m_isInitialised = true;
    }
    bool isAvailable() const { return m_isInitialised; }

    EnumPropertyI<TUserDataReconnectBehaviour> reconnectBehaviour;
    EnumPropertyI<int> memoryAvailable_bytes;
    EnumPropertyI<int> memoryConsumed_bytes;

private:
    bool m_isInitialised = false;
    ComponentLocator m_locator;
};

class Device
{
public:
    // Binds the public properties of the device-list entry hDev; a feature the entry lacks stays unbound.
    explicit Device(int hDev) : m_pData(std::make_shared<ReferenceCountedData>(hDev)), userData(hDev)
    {
        userData.init();
        bindPublicProperties(hDev);
    }

    int hDev() const { return m_pData->m_hDev; }
    // The driver handle, -1 until the device was opened through this object.
    int hDrv() const { return m_pData->m_hDrv; }
    // Opens the device unless the device manager reports it open; afterwards hDrv() is its driver handle.
    void open()
    {
        if (refreshDriverHandle() != -1)
            return;
        int32_t hDrv = -1;
        const int result = DMR_OpenDevice(m_pData->m_hDev, &hDrv);
        if (result != detail::kNoError) {
            storeDriverHandle(-1);
            ExceptionFactory::raiseException("open", __LINE__, result, -1);
        }
        if (hDrv == -1)
            refreshDriverHandle();
        else
            storeDriverHandle(hDrv);
    }
    // Whether the device manager reports the device open.
    bool isOpen() const { return refreshDriverHandle() != -1; }
    // Raises EDeviceManager -2108 when the device's "InterfaceLayout" is not the required one; a device without
    // that property accepts every layout.
    void validateInterfaceLayout(TDeviceInterfaceLayout required) const
    {
        if (!interfaceLayout.isValid())
            return;
        if (interfaceLayout.read() != required)
            ExceptionFactory::raiseException(
                "validateInterfaceLayout", __LINE__, DMR_INVALID_PARAMETER,
                "The current interface layout does not support the current operation or object instantiation. Refer "
                "to the API documentation for details about different interface layouts");
    }

private:
    struct ReferenceCountedData
    {
        explicit ReferenceCountedData(int hDev) : m_hDev(hDev) {}
        int m_hDev;
        int m_hDrv = -1;
    };

    // The device manager's driver handle of the device, -1 while it is closed; the last one known when the device
    // manager cannot tell.
    int refreshDriverHandle() const
    {
        int32_t hDrv = m_pData->m_hDrv;
        DMR_GetDriverHandle(m_pData->m_hDev, &hDrv);
        storeDriverHandle(hDrv);
        return hDrv;
    }
    // Writes the handle only when it changed: threads that use an open device (a capture thread waiting for its
    // requests) read it while other threads bind wrappers, which ask for it again.
    void storeDriverHandle(int hDrv) const
    {
        if (m_pData->m_hDrv != hDrv)
            m_pData->m_hDrv = hDrv;
    }

    void bindPublicProperties(int hDev)
    {
        const ComponentLocator locator(hDev);
        locator.bindComponent(deviceClass, "DeviceClass");
        locator.bindComponent(family, "Family");
        locator.bindComponent(deviceFamilyName, "DeviceFamilyName", "Family");
        locator.bindComponent(product, "Product");
        locator.bindComponent(deviceModelName, "DeviceModelName", "Product");
        locator.bindComponent(capabilities, "Capabilities");
        locator.bindComponent(serial, "Serial");
        locator.bindComponent(state, "State");
        locator.bindComponent(deviceID, "DeviceID");
        locator.bindComponent(deviceVersion, "DeviceVersion");
        locator.bindComponent(firmwareVersion, "FirmwareVersion");
        locator.bindComponent(loadSettings, "LoadSettings");
        locator.bindComponent(autoLoadSettingOrder, "AutoLoadSettingOrder");
        locator.bindComponent(interfaceLayout, "InterfaceLayout");
        locator.bindComponent(customDataDirectory, "CustomDataDirectory");
        locator.bindComponent(defaultRequestCount, "DefaultRequestCount");
        locator.bindComponent(streamChannelCount, "StreamChannelCount");
        locator.bindComponent(resultQueueCount, "ResultQueueCount");
        locator.bindComponent(userControlledImageProcessingEnable, "UserControlledImageProcessingEnable");
        locator.bindComponent(allowUnrecommendedFeatures, "AllowUnrecommendedFeatures");
        locator.bindComponent(acquisitionStartStopBehaviour, "AcquisitionStartStopBehaviour");
        locator.bindComponent(hwUpdateResult, "HWUpdateResult");
        locator.bindComponent(manufacturer, "Manufacturer");
        locator.bindComponent(manufacturerSpecificInformation, "ManufacturerSpecificInformation");
        locator.bindComponent(desiredAccess, "DesiredAccess");
        locator.bindComponent(grantedAccess, "GrantedAccess");
        locator.bindComponent(autoNegotiatePacketSize, "AutoNegotiatePacketSize");
        locator.bindComponent(autoNegotiatePacketSizeMode, "AutoNegotiatePacketSizeMode");
    }

    std::shared_ptr<ReferenceCountedData> m_pData;

public:
    UserData userData;
    EnumPropertyI<TDeviceClass> deviceClass;
    PropertyS family;
    // "DeviceFamilyName", else "Family".
    PropertyS deviceFamilyName;
    PropertyS product;
    // "DeviceModelName", else "Product".
    PropertyS deviceModelName;
    EnumPropertyI<TDeviceCapability> capabilities;
    PropertyS serial;
    EnumPropertyI<TDeviceState> state;
    EnumPropertyI<int> deviceID;
    PropertyS deviceVersion;
    EnumPropertyI<int> firmwareVersion;
    EnumPropertyI<TDeviceLoadSettings> loadSettings;
    PropertyS autoLoadSettingOrder;
    EnumPropertyI<TDeviceInterfaceLayout> interfaceLayout;
    PropertyS customDataDirectory;
    EnumPropertyI<int> defaultRequestCount;
    EnumPropertyI<int> streamChannelCount;
    EnumPropertyI<int> resultQueueCount;
    EnumPropertyI<TBoolean> userControlledImageProcessingEnable;
    EnumPropertyI<TBoolean> allowUnrecommendedFeatures;
    EnumPropertyI<TAcquisitionStartStopBehaviour> acquisitionStartStopBehaviour;
    EnumPropertyI<THWUpdateResult> hwUpdateResult;
    PropertyS manufacturer;
    PropertyS manufacturerSpecificInformation;
    EnumPropertyI<TDeviceAccessMode> desiredAccess;
    EnumPropertyI<TDeviceAccessMode> grantedAccess;
    EnumPropertyI<TBoolean> autoNegotiatePacketSize;
    EnumPropertyI<TDeviceAutoNegotiatePacketSizeMode> autoNegotiatePacketSizeMode;
};

class DeviceManager
{
public:
    // Initialises the C interface (DMR_Init); the device list is read by the first query.
    DeviceManager() : m_pData(std::make_shared<ReferenceCountedData>()) {}
    virtual ~DeviceManager() = default;

    // Brings the vector of devices up to date when the device list changed since the last call. Every entry of
    // the device list keeps its own place: a device is added at the index of its entry once the device manager
    // finds it there (DMR_GetDevice by index), and an index it answers with another device or none stays empty
    // until a later call fills it. True when a device object was added.
    bool updateInfoVector() const
    {
        ReferenceCountedData& data = *m_pData;
        const Component deviceList(data.m_hDevList);
        const unsigned int counter = deviceList.changedCounter();
        if (counter == data.m_lastChangedCounter && data.m_isSynchronised)
            return false;
        data.m_lastChangedCounter = counter;
        data.m_isSynchronised = true;
        uint32_t count = 0;
        DMR_GetDeviceCount(&count);
        if (count > data.m_devices.size())
            data.m_devices.resize(count);
        bool isAdded = false;
        Component entry = deviceList.firstChild();
        for (uint32_t i = 0; i < count; ++i, ++entry) {
            if (!entry.isValid()) {
                data.m_isSynchronised = false;
                break;
            }
            if (data.m_devices[i])
                continue;
            int32_t hDev = -1;
            if (DMR_GetDevice(&hDev, DMR_SEARCH_BY_SERIAL, "*", i, '*') != detail::kNoError || hDev != entry.hObj()) {
                data.m_isSynchronised = false;
                continue;
            }
            data.m_devices[i] = std::make_shared<Device>(hDev);
            isAdded = true;
        }
        return isAdded;
    }
    // The devNr-th device whose property chosen by mode matches searchString (wildcard stands for any text); null
    // when there is none.
    Device* getDevice(TDMR_DeviceSearchMode mode, const std::string& searchString, unsigned int devNr = 0,
                      char wildcard = '*') const
    {
        updateInfoVector();
        int32_t hDev = -1;
        if (DMR_GetDevice(&hDev, mode, searchString.c_str(), devNr, wildcard) != detail::kNoError)
            return nullptr;
        for (const std::shared_ptr<Device>& pDevice : m_pData->m_devices)
            if (pDevice && pDevice->hDev() == hDev)
                return pDevice.get();
        return nullptr;
    }
    // The number of places in the vector of devices (one per index of the device list).
    unsigned int deviceCount() const
    {
        updateInfoVector();
        return static_cast<unsigned int>(m_pData->m_devices.size());
    }
    // The device at index; null for an index whose device could not be fetched yet. Raises std::out_of_range at or
    // beyond deviceCount().
    Device* operator[](unsigned int index) const
    {
        updateInfoVector();
        if (index >= m_pData->m_devices.size())
            throw std::out_of_range("DeviceManager: device index " + std::to_string(index) + " is out of range (" +
                                    std::to_string(m_pData->m_devices.size()) + " devices)");
        return m_pData->m_devices[index].get();
    }
    // Lets the drivers enumerate their devices again.
    void updateDeviceList() const
    {
        const int result = DMR_UpdateDeviceList(0, 0);
        if (result != detail::kNoError)
            ExceptionFactory::raiseException("updateDeviceList", __LINE__, result, -1);
    }

private:
    struct ReferenceCountedData
    {
        ReferenceCountedData()
        {
            const int result = DMR_Init(&m_hDevList);
            if (result != detail::kNoError)
                ExceptionFactory::raiseException("ReferenceCountedData", __LINE__, result, -1);
        }
        ~ReferenceCountedData()
        {
            DMR_Close();
            m_devices.clear();
        }
        ReferenceCountedData(const ReferenceCountedData&) = delete;
        ReferenceCountedData& operator=(const ReferenceCountedData&) = delete;

        int32_t m_hDevList = -1;
        // One place per index of the device list; empty while its device could not be fetched.
        std::vector<std::shared_ptr<Device>> m_devices;
        unsigned int m_lastChangedCounter = 0;
        // False until every place is filled for m_lastChangedCounter, so that the next call tries again.
        bool m_isSynchronised = false;
    };

    std::shared_ptr<ReferenceCountedData> m_pData;
};

inline void DeviceComponentLocator::bindSearchBaseList(Device* pDev, TDeviceListType type, const std::string& name)
{
    pDev->open();
    int32_t hList = -1;
    const int result = DMR_FindList(pDev->hDrv(), name.empty() ? nullptr : name.c_str(), type, 0, &hList);
    if (result != detail::kNoError)
        ExceptionFactory::raiseException("bindSearchBaseList", __LINE__, result, -1);
    checkHandle(hList);
    m_hObj = hList;
    m_searchBase = hList;
}

inline ComponentCollection::ComponentCollection(Device* pDev)
{
    pDev->open();
}

} // namespace acquire
} // namespace Vexlor
