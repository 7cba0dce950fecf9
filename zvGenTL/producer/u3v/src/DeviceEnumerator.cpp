/*
 * Keeps a table of USB3 Vision devices found through libusb, keyed by a text made of vendor ID,
 * product ID and serial number. enumerate drops the old table, walks the libusb device list and
 * opens each matching device just long enough to read its serial number. The lookup methods then
 * search the table and either copy entries or open the device behind one. Enumeration and lookups
 * share m_lock, because the device pointers in the table are kept alive by the libusb list that
 * the next enumeration frees.
 */
#include "u3v/DeviceEnumerator.h"

#include "u3v/LibraryAdapter.h"

#include <mutex>

#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"

namespace libusbx {

namespace {

constexpr uint8_t kU3VDeviceClass = 0xEF;
constexpr uint8_t kU3VDeviceSubClass = 0x02;
constexpr uint8_t kU3VDeviceProtocol = 0x01;
// Site number of the unreadable-serial warning.
constexpr int kSerialWarningSite = 111;
constexpr size_t kSerialBufferSize = 256;

// Explicit IDs are compared in their low 16 bits, the width of the descriptor fields. Otherwise
// the class triple decides. USB assigns 0xEF/0x02/0x01 to devices that group their functions with
// interface association descriptors, so a match alone does not prove that the device is a camera.
bool isSelected(const libusb_device_descriptor& descriptor, uint32_t vendorID, uint32_t productID)
{
    if ((vendorID & productID) != DeviceEnumerator::kAnyID) {
        return descriptor.idVendor == static_cast<uint16_t>(vendorID) &&
               descriptor.idProduct == static_cast<uint16_t>(productID);
    }
    return descriptor.bDeviceClass == kU3VDeviceClass && descriptor.bDeviceSubClass == kU3VDeviceSubClass &&
           descriptor.bDeviceProtocol == kU3VDeviceProtocol;
}

} // namespace

// 0x1234, 0x00AB and "S1" give "VID1234_PID00AB_S1". DeviceModuleU3V::SetDiscoveryInfo builds its
// device ID with the same format, so both must change together.
std::string makeDeviceIdentifier(uint16_t vendorID, uint16_t productID, const std::string& serialNumber)
{
    return zv::sprintf("VID%04X_PID%04X_%s", vendorID, productID, serialNumber.c_str());
}

DeviceEnumerator::DeviceEnumerator() = default;

DeviceEnumerator::~DeviceEnumerator()
{
    releaseDeviceList();
}

// The 1 tells libusb to drop one reference per device while freeing the array. The map holds plain
// pointers to those devices and therefore has to be emptied in the same step.
void DeviceEnumerator::releaseDeviceList()
{
    const LibraryAdapter& adapter = *LibraryAdapter::instance();
    if (ppDeviceList_ != nullptr && adapter.plibusb_free_device_list_ != nullptr) {
        adapter.plibusb_free_device_list_(ppDeviceList_, 1);
    }
    ppDeviceList_ = nullptr;
    m_deviceList.clear();
}

bool DeviceEnumerator::enumerate(const ILogMsgWriter& logger, uint32_t vendorID, uint32_t productID)
{
    static constexpr char kOperation[] = "enumerate";
    std::scoped_lock lock(m_lock);
    releaseDeviceList();
    const LibraryAdapter& adapter = *LibraryAdapter::instance();
    if (!adapter.isInitialised()) {
        return true;
    }
    libusb_device** ppList = nullptr;
    const ssize_t count = adapter.plibusb_get_device_list_(adapter.getLibContext(), &ppList);
    if (count < 0) {
        logger.writeError("%s: Call to 'libusb_get_device_list' returned no devices.\n", kOperation);
        return false;
    }
    // The member owns the list from here on, so the continue paths below need not free it.
    ppDeviceList_ = ppList;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device* pDevice = ppDeviceList_[i];
        libusb_device_descriptor descriptor{};
        const int described = adapter.plibusb_get_device_descriptor_(pDevice, &descriptor);
        if (described < 0) {
            adapter.logCallFailure(logger, kOperation, "LibraryAdapter::instance()->plibusb_get_device_descriptor_",
                                   "( ppDeviceList_[i], &deviceDescriptor )", described);
            continue;
        }
        if (!isSelected(descriptor, vendorID, productID)) {
            continue;
        }
        libusb_device_handle* hDevice = nullptr;
        const int opened = adapter.plibusb_open_(pDevice, &hDevice);
        if (opened < 0) {
            // Devices without a usable driver answer NOT_SUPPORTED; they are no concern of this list.
            if (opened != LIBUSB_ERROR_NOT_SUPPORTED) {
                adapter.logCallFailure(logger, kOperation, "LibraryAdapter::instance()->plibusb_open_",
                                       "( ppDeviceList_[i], &hDevice )", opened);
            }
            continue;
        }
        // Zero-filled and read with one byte less than its size, so the text stays terminated at
        // any length.
        unsigned char serial[kSerialBufferSize] = {};
        const int length =
            adapter.plibusb_get_string_descriptor_ascii_(hDevice, descriptor.iSerialNumber, serial, sizeof(serial) - 1);
        // A negative length is a libusb error and 0 an empty text. Either way the device stays
        // listed, under an identifier that ends in the underscore.
        if (length < 1) {
            logger.writeWarning("%s(%d): Could not read 'iSerial' string from device 0x%04x/0x%04x\n", kOperation,
                                kSerialWarningSite, descriptor.idVendor, descriptor.idProduct);
            serial[0] = '\0';
        }
        const std::string identifier =
            makeDeviceIdentifier(descriptor.idVendor, descriptor.idProduct, reinterpret_cast<const char*>(serial));
        // try_emplace keeps the first entry when two devices yield the same identifier, for
        // instance two of one model without a readable serial number.
        m_deviceList.try_emplace(identifier, DeviceInfo{descriptor, pDevice});
        adapter.plibusb_close_(hDevice);
    }
    return m_deviceList.empty();
}

// The caller must hold m_lock, as the returned pointer leads into the map and dies with the next
// enumeration.
const DeviceInfo* DeviceEnumerator::findEntry(const std::string& identifier, const ILogMsgWriter& logger) const
{
    static constexpr char kOperation[] = "getDeviceInfo";
    const auto found = m_deviceList.find(identifier);
    if (found != m_deviceList.end()) {
        return &found->second;
    }
    logger.writeError("%s: Could not locate device list entry for identifier '%s'. Available identifiers:\n",
                      kOperation, identifier.c_str());
    if (m_deviceList.empty()) {
        logger.writeError("%s:   NONE!\n", kOperation);
    }
    for (const auto& entry : m_deviceList) {
        logger.writeError("%s:   %s\n", kOperation, entry.first.c_str());
    }
    return nullptr;
}

bool DeviceEnumerator::getDeviceInfo(const std::string& identifier, DeviceInfo& info, const ILogMsgWriter& logger)
{
    std::scoped_lock lock(m_lock);
    const DeviceInfo* pEntry = findEntry(identifier, logger);
    if (pEntry == nullptr) {
        return false;
    }
    info = *pEntry;
    return true;
}

// The open happens under the same lock as the lookup, so no enumeration can free the list in
// between. info is filled even if libusb then refuses to open the device.
int DeviceEnumerator::openDevice(const std::string& identifier, DeviceInfo& info, libusb_device_handle** pHandle,
                                 const ILogMsgWriter& logger)
{
    std::scoped_lock lock(m_lock);
    const DeviceInfo* pEntry = findEntry(identifier, logger);
    if (pEntry == nullptr) {
        return kNotListed;
    }
    info = *pEntry;
    return LibraryAdapter::instance()->plibusb_open_(info.pDevice_, pHandle);
}

// Appends without clearing: with two entries already in infos and one match, the result is 3.
size_t DeviceEnumerator::getDeviceInfosByVidPid(std::vector<DeviceInfo>& infos, uint32_t vendorID, uint32_t productID)
{
    std::scoped_lock lock(m_lock);
    for (const auto& entry : m_deviceList) {
        if (entry.second.descriptor.idVendor == static_cast<uint16_t>(vendorID) &&
            entry.second.descriptor.idProduct == static_cast<uint16_t>(productID)) {
            infos.push_back(entry.second);
        }
    }
    return infos.size();
}

} // namespace libusbx
