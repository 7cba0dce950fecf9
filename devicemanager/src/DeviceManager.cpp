#include "DeviceManager.h"

#include "FFmpegStream.h"
#include "LegacyImageAdapter.h"
#include "base/Exceptions.h"
#include "base/NoDestructor.h"
#include "base/instanceCounters.h"
#include "base/textHelpers.h"
#include "dmrFrame.h"
#include "environmentSetup.h"
#include "imageFiles.h"
#include "osAbstraction/systemQueries.h"
#include "propertyTreeAccess.h"
#include "quandor/quandor.h"
#include "quandorLibrary.h"

#include <algorithm>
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

struct ThreadLastError
{
    int32_t code = 0;
    std::string text;

    bool isSet() const { return code != 0 || !text.empty(); }
};

ThreadLastError readLastError()
{
    ThreadLastError error;
    size_t size = 0;
    if (kelvaneGetLastError(&error.code, nullptr, &size) != 0 || size == 0)
        return error;
    std::string text(size, '\0');
    if (kelvaneGetLastError(&error.code, text.data(), &size) == 0)
        error.text = text.substr(0, std::min(text.size(), text.find('\0')));
    return error;
}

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
        const std::string systemText = pLibrary->getLoadError();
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

std::shared_ptr<Device> DeviceManager::findDevice(HOBJ hDev)
{
    CAccessLockScope lock(m_detectedDevicesLock, false);
    const auto it = m_detectedDevices.find(hDev);
    return it != m_detectedDevices.end() ? it->second : nullptr;
}

std::shared_ptr<DriverLibAccess> DeviceManager::driverOf(const Device& device) const
{
    const auto it = m_drivers.find(device.readText("DriverLib"));
    return it != m_drivers.end() ? it->second : nullptr;
}

int DeviceManager::openDevice(Device& device, int32_t* pHDrv)
{
    const std::shared_ptr<DriverLibAccess> pDriver = driverOf(device);
    if (pDriver == nullptr)
        throw EDeviceManagerError(sprintf("Can't find driver for %s", device.entryName().c_str()), DMR_INTERNAL_ERROR);
    // Taken before DriverInit and without waiting: of two processes opening the device at once exactly one gets
    // past here, and a process that waited would open a device another process holds.
    std::unique_ptr<CMutex> pMutex;
    if (!pDriver->guardsItsDevices()) {
        const std::string name = device.mutexName();
        pMutex = std::make_unique<CMutex>(false, name.c_str());
        if (!pMutex->tryLock())
            throw EDeviceManagerError(sprintf("Device %s(%s) already opened by another process (mutex already "
                                              "registered)",
                                              device.readText("Product").c_str(), device.readText("Serial").c_str()),
                                      DMR_DRV_ALREADY_IN_USE);
    }
    int32_t hDrv = -1;
    // Cleared, so that what the plug-in leaves can be told from what was there before.
    const ThreadLastError before = readLastError();
    kelvaneSetLastError(0, "");
    const int result = pDriver->init(device.handle(), &hDrv);
    const ThreadLastError left = readLastError();
    if (!left.isSet())
        kelvaneSetLastError(before.code, before.text.c_str());
    if (result != 0) {
        releaseMutex(pMutex);
        if (result >= DMR_LAST_ASSIGNED_ERROR_CODE && result <= DMR_DEV_NOT_FOUND)
            return result;
        // A code the device manager does not know: the plug-in's reason stays.
        return setDeviceManagerLastError(DMR_DRV_CANNOT_OPEN, left.isSet() ? left.text : "");
    }
    auto pActive = std::make_shared<ActiveDeviceData>(std::move(pMutex), hDrv, device.handle());
    {
        std::scoped_lock lock(m_openDevicesMutex);
        m_openDevices.emplace(static_cast<uint32_t>(hDrv), pActive);
    }
    device.setDriverHandle(hDrv);
    *pHDrv = hDrv;
    return 0;
}

int DeviceManager::closeOpenDevice(Device& device, int32_t hDrv)
{
    std::shared_ptr<ActiveDeviceData> pActive;
    {
        std::scoped_lock lock(m_openDevicesMutex);
        const auto it = m_openDevices.find(static_cast<uint32_t>(hDrv));
        // Another device's handle must close nothing.
        if (it != m_openDevices.end() && it->second->deviceHandle() == device.handle()) {
            // The close would wait for the very call that runs it.
            if (it->second->isCalledByThisThread())
                throw EDeviceManagerError(
                    sprintf("%s can't be closed from within a call on it", device.entryName().c_str()),
                    DMR_EXECUTION_PROHIBITED);
            pActive = it->second;
            m_openDevices.erase(it);
        }
    }
    if (pActive == nullptr)
        throw EDeviceManagerError(sprintf("Can't find the device mutex %s in handle list", device.mutexName().c_str()),
                                  DMR_DEV_NOT_FOUND);
    pActive->beginClose();
    closeDevice(device, hDrv);
    // Only now may another process open the device.
    pActive->releaseDeviceMutex();
    return 0;
}

void DeviceManager::closeDevice(Device& device, int32_t hDrv)
{
    const std::shared_ptr<DriverLibAccess> pDriver = driverOf(device);
    if (pDriver == nullptr) {
        quandorLog().writeError("%s: Can't find driver for %s.\n", "closeDevice", device.entryName().c_str());
        return;
    }
    pDriver->close(static_cast<HOBJ>(hDrv));
    device.setDriverHandle(-1);
}

std::shared_ptr<ActiveDeviceData> DeviceManager::findOpenDevice(int32_t hDrv)
{
    std::scoped_lock lock(m_openDevicesMutex);
    const auto it = m_openDevices.find(static_cast<uint32_t>(hDrv));
    return it != m_openDevices.end() ? it->second : nullptr;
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
    // Lowest driver handle first; the writer lock keeps the device exports out.
    for (;;) {
        uint32_t hDrv = 0;
        std::shared_ptr<ActiveDeviceData> pActive;
        {
            std::scoped_lock lock(m_openDevicesMutex);
            if (m_openDevices.empty())
                break;
            hDrv = m_openDevices.begin()->first;
            pActive = m_openDevices.begin()->second;
        }
        pActive->beginClose();
        const std::shared_ptr<Device> pDevice = findDevice(pActive->deviceHandle());
        if (pDevice == nullptr) {
            log.writeCriticalError("%s: Internal error! Couldn't find active device in device list.\n", "DMR_Close");
        } else {
            std::scoped_lock deviceLock(pDevice->m_lock);
            closeDevice(*pDevice, static_cast<int32_t>(hDrv));
        }
        {
            std::scoped_lock lock(m_openDevicesMutex);
            m_openDevices.erase(hDrv);
        }
        pActive->releaseDeviceMutex();
    }
    {
        CAccessLockScope lock(m_detectedDevicesLock, true);
        m_detectedDevices.clear();
    }
    closeDrivers();
    deleteDeviceManagerLists();
    LegacyImageAdapter::destroyInstance();
    releaseFreeImage();
    FFmpegStream::closeAll();
    const std::string report = reportInstanceCounters();
    if (!report.empty())
        log.writeInformation("%s: live objects of %s:\n%s", "DMR_Close", "quandor", report.c_str());
    log.writeInformation("%s: The device manager has been shut down.\n", "DMR_Close");
}

} // namespace zv
