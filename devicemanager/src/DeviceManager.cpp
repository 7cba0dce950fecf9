#include "DeviceManager.h"

#include "base/Exceptions.h"
#include "base/NoDestructor.h"
#include "base/instanceCounters.h"
#include "base/textHelpers.h"
#include "environmentSetup.h"
#include "mediaAdapters/mediaAdapters.h"
#include "osAbstraction/systemQueries.h"
#include "propertyTreeAccess.h"
#include "quandor/quandor.h"
#include "quandorLibrary.h"

#include <dlfcn.h>

#include <sstream>
#include <vector>

namespace zv {

namespace {

constexpr uint32_t kManagerListFlags = cfReadAccess | cfDisallowSerialize;
constexpr HOBJ kRootList = 0;
constexpr const char* kDriverListDoc = "Features to control the overall behaviour of this driver library";
constexpr const char* kDriverDevicesDoc = "This list contains a list of all devices that have been detected by this "
                                          "driver library";
constexpr const char* kDriverDeviceDoc = "A property containing the serial number of a device that has been detected "
                                         "by this driver library";

std::string libraryVersionText(const char* baseName, bool* pIsLoaded)
{
    CLibrary library(baseName, true);
    *pIsLoaded = library.isLoaded();
    return *pIsLoaded ? library.getVersionString(".") : std::string();
}

void logLibraryVersion(const char* baseName, const std::string& version, bool isLoaded)
{
    const std::string fileName = makeLibraryFileName(baseName);
    if (isLoaded)
        quandorLog().writeInformation("%s: %s version %s.\n", "DMR_Init", fileName.c_str(), version.c_str());
    else
        quandorLog().writeError("%s: Failed to load %s for version information output.\n", "DMR_Init",
                                fileName.c_str());
}

} // namespace

DeviceManager& deviceManager()
{
    // Never destroyed: unloading the library neither closes devices nor unloads plug-ins.
    static NoDestructor<DeviceManager> s_manager;
    return *s_manager;
}

void DeviceManager::publishPropertyLibraryVersion(const std::string& version)
{
    if (m_isPropertyLibraryVersionKnown.load(std::memory_order_acquire))
        return;
    m_propertyLibraryVersion = version;
    m_isPropertyLibraryVersionKnown.store(true, std::memory_order_release);
}

const char* DeviceManager::propertyLibraryVersion() const
{
    return m_isPropertyLibraryVersionKnown.load(std::memory_order_acquire) ? m_propertyLibraryVersion.c_str() : "";
}

bool DeviceManager::isInitialised() const
{
    return isListPresent(m_hDevices);
}

HOBJ DeviceManager::initialise()
{
    LogMsgWriter& log = quandorLog();
    try {
        log.writeInformation("%s: Initialising the device manager.\n", "DMR_Init");
        unsigned major = 0;
        unsigned minor = 0;
        getKernelVersion(&major, &minor);
        log.writeInformation("%s: Detected operating system: %s(Version %d.%d, %s bit, running a %s bit process)\n",
                             "DMR_Init", getOperatingSystemDescription().c_str(), static_cast<int>(major),
                             static_cast<int>(minor), numberToStringOrUnknown(getOperatingSystemBitness()).c_str(),
                             numberToStringOrUnknown(getProcessBitness()).c_str());
        std::string user;
        getProcessUserDescription(&user);
        log.writeInformation("%s: User that started this process: %s\n", "DMR_Init", user.c_str());
        modifyEnvironment();
        dumpEnvironment();

        m_hDrivers = createRegisteredList(kRootList, "Drivers", kManagerListFlags, kFirstFreeEntryIndex);
        m_hDevices = createRegisteredList(kRootList, "Devices", kManagerListFlags, kFirstFreeEntryIndex);
        registerDrivers();
        rebuildDriverDeviceLists();
        updateDetectedDevicesMap();
        log.writeInformation("%s: Init successful!\n", "DMR_Init");

        for (const auto& [hDev, pDevice] : m_detectedDevices) {
            const HOBJ hList = pDevice->deviceList();
            const std::string serial = readString(entryByName(hList, "Serial"));
            const std::string product = readString(entryByName(hList, "Product"));
            const std::string firmware = readValueAsString(entryByName(hList, "FirmwareVersion"));
            const HOBJ hInfo = findBelow(hDev, "ManufacturerSpecificInformation");
            const std::string info = hInfo != INVALID_ID ? readValueAsString(hInfo) : std::string("NONE");
            log.writeInformation("%s: Detected device %s(%s, %s: %s, %s: '%s').\n", "DMR_Init", serial.c_str(),
                                 product.c_str(), "FirmwareVersion", firmware.c_str(),
                                 "ManufacturerSpecificInformation", info.c_str());
        }

        bool isLoaded = false;
        const std::string ownVersion = libraryVersionText("quandor", &isLoaded);
        logLibraryVersion("quandor", ownVersion, isLoaded);
        const std::string kelvaneVersion = libraryVersionText("kelvane", &isLoaded);
        publishPropertyLibraryVersion(isLoaded ? kelvaneVersion : std::string("LIBRARY-NOT-FOUND"));
        logLibraryVersion("kelvane", kelvaneVersion, isLoaded);
        ++m_initCount;
        return m_hDevices;
    } catch (...) {
        // Nothing of this run may stay: plug-ins and devices would refer to the lists removed here.
        m_detectedDevices.clear();
        closeDrivers();
        deleteDeviceManagerLists();
        throw;
    }
}

void DeviceManager::registerDrivers()
{
    for (const DriverTableEntry& row : driverTable)
        registerDriver(row);
}

void DeviceManager::registerDriver(const DriverTableEntry& row)
{
    LogMsgWriter& log = quandorLog();
    const char* pBaseName = row.libraryBaseName;
    if (row.preloadCheck != nullptr) {
        std::ostringstream stream;
        if (row.preloadCheck(row, stream) != 0) {
            if (!isLibraryAvailable(pBaseName, true)) {
                if (!stream.str().empty())
                    stream << ' ';
                stream << pBaseName << " driver is not installed / has not been detected";
            }
            const std::string reason = stream.str();
            log.writeInformation("%s: %s.\n", "registerDrivers", reason.c_str());
            setContentDescriptor(
                createRegisteredList(listHandleOf(m_hDrivers), pBaseName, cfReadAccess, kAppendEntryIndex), reason);
            return;
        }
        if (!stream.str().empty())
            log.writeInformation("%s: %s\n", "registerDrivers", stream.str().c_str());
    }

    auto pLibrary = std::make_unique<CLibrary>(pBaseName, true);
    if (!pLibrary->isLoaded()) {
        const char* pSystemText = dlerror();
        const std::string systemText = pSystemText != nullptr ? pSystemText : "";
        std::string reason;
        if (isLibraryAvailable(pBaseName, true)) {
            reason =
                sprintf("%s could not be loaded but is present(System message: %s)", pBaseName, systemText.c_str());
            log.writeError("%s: %s.\n", "registerDrivers", reason.c_str());
        } else if (row.reportIfMissing == 1) {
            reason = sprintf("%s could not be located / is not installed(System message: %s)", pBaseName,
                             systemText.c_str());
            log.writeInformation("%s: %s.\n", "registerDrivers", reason.c_str());
        }
        if (!reason.empty())
            setContentDescriptor(
                createRegisteredList(listHandleOf(m_hDrivers), pBaseName, cfReadAccess, kAppendEntryIndex), reason);
        return;
    }

    HOBJ hDriverList = INVALID_ID;
    try {
        const std::string fileName = loadedFileName(*pLibrary);
        log.writeInformation("%s: Detected %s(version %s).\n", "registerDrivers", fileName.c_str(),
                             pLibrary->getVersionString(".").c_str());
        hDriverList = createRegisteredList(listHandleOf(m_hDrivers), pBaseName, cfReadAccess, kAppendEntryIndex);
        setDocString(hDriverList, kDriverListDoc);
        setContentDescriptor(hDriverList, kDriverListDoc);
        registerStringProperty(hDriverList, "Version", pLibrary->getVersionString("."),
                               "The version number of this driver library");
        registerStringProperty(hDriverList, "FullPath", fileName,
                               "The full path this driver library has been loaded from", crFileName);
        auto pDriver = std::make_shared<DriverLibAccess>(row);
        ParamRecord record{};
        record.type = prtHandle;
        record.value.hObj = hDriverList;
        pDriver->setParam(hDriverList, QUANDOR_DRIVER_PARAM_DRIVER_LIST, &record, 1);
        pLibrary.reset();
        m_drivers[pBaseName] = pDriver;
        pDriver->enumerate(m_hDevices);
    } catch (const Ezv& e) {
        log.writeError("%s: ERROR: %s(%d)\n", "registerDrivers", e.getErrorString().c_str(), e.getErrorCode());
        if (!isListPresent(hDriverList))
            hDriverList = createRegisteredList(listHandleOf(m_hDrivers), pBaseName, cfReadAccess, kAppendEntryIndex);
        setContentDescriptor(hDriverList, e.getErrorString());
    }
}

void DeviceManager::updateDetectedDevicesMap()
{
    for (HOBJ hDev = firstChild(m_hDevices); componentExists(hDev); hDev = nextSibling(hDev)) {
        {
            CAccessLockScope lock(m_detectedDevicesLock, false);
            if (m_detectedDevices.count(hDev) != 0)
                continue;
        }
        const HOBJ hList = firstChild(hDev);
        const std::string driverName = readString(entryByName(hList, "DriverLib"));
        const std::string serial = readString(entryByName(hList, "Serial"));
        if (m_drivers.count(driverName) == 0) {
            quandorLog().writeError("%s: ERROR!!! Can't find driver(%s) belonging to the detected device(%s).\n",
                                    "updateDetectedDevicesMap", driverName.c_str(), serial.c_str());
            continue;
        }
        auto pDevice = std::make_shared<Device>(hDev);
        CAccessLockScope lock(m_detectedDevicesLock, true);
        m_detectedDevices.emplace(hDev, std::move(pDevice));
    }
}

void DeviceManager::rebuildDriverDeviceLists()
{
    if (!isListPresent(m_hDrivers) || !isListPresent(m_hDevices))
        return;
    for (HOBJ hDriver = firstChild(m_hDrivers); componentExists(hDriver); hDriver = nextSibling(hDriver))
        removeList(findBelow(hDriver, "Devices"));
    for (HOBJ hDev = firstChild(m_hDevices); componentExists(hDev); hDev = nextSibling(hDev)) {
        const HOBJ hList = firstChild(hDev);
        const std::string driverName = readString(entryByName(hList, "DriverLib"));
        const HOBJ hDriverList = entryByName(listHandleOf(m_hDrivers), driverName);
        HOBJ hDevices = findBelow(hDriverList, "Devices");
        if (hDevices == INVALID_ID) {
            hDevices = createRegisteredList(listHandleOf(hDriverList), "Devices", cfReadAccess, kFirstFreeEntryIndex);
            setDocString(hDevices, kDriverDevicesDoc);
        }
        registerStringProperty(hDevices, sprintf("Device%u", entryCount(hDevices)),
                               readString(entryByName(hList, "Serial")), kDriverDeviceDoc);
    }
}

void DeviceManager::deleteDeviceManagerLists()
{
    removeList(m_hDevices);
    removeList(m_hDrivers);
    m_hDevices = 0;
    m_hDrivers = 0;
}

void DeviceManager::closeDrivers()
{
    // The map is ordered by base name.
    for (const auto& [name, pDriver] : m_drivers)
        pDriver->enumClose();
    m_drivers.clear();
}

void DeviceManager::tearDown()
{
    LogMsgWriter& log = quandorLog();
    while (!m_openDevices.empty()) {
        const auto it = m_openDevices.begin();
        const auto device = m_detectedDevices.find(it->second->hDev);
        if (device == m_detectedDevices.end()) {
            log.writeCriticalError("%s: Internal error! Couldn't find active device in device list.\n", "DMR_Close");
        } else {
            const std::string driverName = readString(entryByName(device->second->deviceList(), "DriverLib"));
            const auto driver = m_drivers.find(driverName);
            if (driver != m_drivers.end())
                driver->second->close(static_cast<HOBJ>(it->first));
        }
        m_openDevices.erase(it);
    }
    {
        CAccessLockScope lock(m_detectedDevicesLock, true);
        m_detectedDevices.clear();
    }
    closeDrivers();
    deleteDeviceManagerLists();
    LegacyImagingAdapter::destroyInstance();
    FreeImageAdapter::release();
    FFmpegStream::closeAll();
    const std::string report = reportInstanceCounters();
    if (!report.empty())
        log.writeInformation("%s: live objects of %s:\n%s", "DMR_Close", "quandor", report.c_str());
    log.writeInformation("%s: The device manager has been shut down.\n", "DMR_Close");
}

} // namespace zv
