#include "u3v/osAbstractionUSB.h"

#include "u3v/libusbTypes.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <type_traits>

#include "base/textHelpers.h"
#include "osAbstraction/CLibrary.h"

namespace zv {

namespace {

constexpr uint32_t kAnyID = 0xFFFFFFFF;
constexpr uint8_t kU3VDeviceClass = 0xEF;
constexpr uint8_t kU3VDeviceSubClass = 0x02;
constexpr uint8_t kU3VDeviceProtocol = 0x01;
constexpr uint8_t kU3VInterfaceClass = 0xEF;
constexpr uint8_t kU3VInterfaceSubClass = 0x05;
// USB allows seven tiers below the root hub.
constexpr int kMaxPortDepth = 7;
constexpr size_t kLocationLength = 8;
constexpr size_t kBusTextLength = 8;
constexpr size_t kStringBufferSize = 255;
constexpr int kOnlyConfiguration = 1;

// The libusb functions of a scan; the last four may be missing.
struct ScanFunctions
{
    int (*init)(libusb_context**) = nullptr;
    void (*exit)(libusb_context*) = nullptr;
    ssize_t (*getDeviceList)(libusb_context*, libusb_device***) = nullptr;
    void (*freeDeviceList)(libusb_device**, int) = nullptr;
    uint8_t (*getBusNumber)(libusb_device*) = nullptr;
    int (*open)(libusb_device*, libusb_device_handle**) = nullptr;
    void (*close)(libusb_device_handle*) = nullptr;
    int (*getDeviceDescriptor)(libusb_device*, libusb_device_descriptor*) = nullptr;
    int (*getActiveConfigDescriptor)(libusb_device*, libusb_config_descriptor**) = nullptr;
    void (*freeConfigDescriptor)(libusb_config_descriptor*) = nullptr;
    int (*getStringDescriptorAscii)(libusb_device_handle*, uint8_t, unsigned char*, int) = nullptr;
    int (*getConfiguration)(libusb_device_handle*, int*) = nullptr;
    int (*setConfiguration)(libusb_device_handle*, int) = nullptr;
    uint8_t (*getPortNumber)(libusb_device*) = nullptr;
    int (*getPortNumbers)(libusb_device*, uint8_t*, int) = nullptr;
    libusb_device* (*getParent)(libusb_device*) = nullptr;
    int (*getDeviceSpeed)(libusb_device*) = nullptr;
};

template <typename TFunction> bool bind(const CLibrary& library, const char* pName, TFunction& pFunction)
{
    pFunction = reinterpret_cast<TFunction>(library.resolve(pName));
    return pFunction != nullptr;
}

// libusb loaded for one scan, with its own context and device list; the destructor gives all of it back.
class ScanSession
{
public:
    ScanSession()
    {
        std::string path;
        if (!findLibUSBPath(path)) {
            return;
        }
        m_pLibrary = std::make_unique<CLibrary>(path.c_str(), false);
        if (!m_pLibrary->isLoaded() || !bindFunctions()) {
            return;
        }
        if (m_functions.init(&m_pContext) != 0) {
            m_pContext = nullptr;
            return;
        }
        m_hasContext = true;
        const ssize_t count = m_functions.getDeviceList(m_pContext, &m_ppList);
        if (count < 0) {
            m_ppList = nullptr;
            return;
        }
        m_devices = std::span<libusb_device* const>(m_ppList, static_cast<size_t>(count));
    }

    ~ScanSession()
    {
        if (m_ppList != nullptr) {
            m_functions.freeDeviceList(m_ppList, 1);
        }
        if (m_hasContext) {
            m_functions.exit(m_pContext);
        }
    }

    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;

    // Empty without libusb, a required function or a context.
    std::span<libusb_device* const> devices() const { return m_devices; }

    // Bound as far as the session got; only used while devices() is not empty.
    const ScanFunctions& functions() const { return m_functions; }

private:
    bool bindFunctions()
    {
        ScanFunctions& f = m_functions;
        const CLibrary& library = *m_pLibrary;
        const bool hasRequired = bind(library, "libusb_init", f.init) && bind(library, "libusb_exit", f.exit) &&
                                 bind(library, "libusb_get_device_list", f.getDeviceList) &&
                                 bind(library, "libusb_free_device_list", f.freeDeviceList) &&
                                 bind(library, "libusb_get_bus_number", f.getBusNumber) &&
                                 bind(library, "libusb_open", f.open) && bind(library, "libusb_close", f.close) &&
                                 bind(library, "libusb_get_device_descriptor", f.getDeviceDescriptor) &&
                                 bind(library, "libusb_get_active_config_descriptor", f.getActiveConfigDescriptor) &&
                                 bind(library, "libusb_free_config_descriptor", f.freeConfigDescriptor) &&
                                 bind(library, "libusb_get_string_descriptor_ascii", f.getStringDescriptorAscii) &&
                                 bind(library, "libusb_get_configuration", f.getConfiguration) &&
                                 bind(library, "libusb_set_configuration", f.setConfiguration);
        bind(library, "libusb_get_port_number", f.getPortNumber);
        bind(library, "libusb_get_port_numbers", f.getPortNumbers);
        bind(library, "libusb_get_parent", f.getParent);
        bind(library, "libusb_get_device_speed", f.getDeviceSpeed);
        return hasRequired;
    }

    // Destroyed last: the library stays loaded until the destructor has given everything back.
    std::unique_ptr<CLibrary> m_pLibrary;
    ScanFunctions m_functions;
    libusb_context* m_pContext = nullptr;
    bool m_hasContext = false;
    libusb_device** m_ppList = nullptr;
    std::span<libusb_device* const> m_devices;
};

bool isAccepted(uint32_t filter, uint16_t id)
{
    return filter == kAnyID || filter == id;
}

bool readString(const ScanFunctions& f, libusb_device_handle* hDevice, uint8_t index, std::string& text)
{
    unsigned char buffer[kStringBufferSize] = {};
    const int length = f.getStringDescriptorAscii(hDevice, index, buffer, sizeof(buffer));
    if (length < 1) {
        return false;
    }
    const size_t usable = std::min(static_cast<size_t>(length), sizeof(buffer) - 1);
    text.assign(reinterpret_cast<const char*>(buffer), strnlen(reinterpret_cast<const char*>(buffer), usable));
    return true;
}

uint32_t speedIndexOf(const ScanFunctions& f, libusb_device* pDevice)
{
    const int speed = f.getDeviceSpeed != nullptr ? f.getDeviceSpeed(pDevice) : LIBUSB_SPEED_UNKNOWN;
    return speed < LIBUSB_SPEED_LOW ? kUnknownSpeedIndex
                                    : std::min(static_cast<uint32_t>(speed - 1), kUnknownSpeedIndex);
}

std::string portPathOf(const ScanFunctions& f, libusb_device* pDevice)
{
    std::string path;
    if (f.getPortNumbers != nullptr) {
        uint8_t ports[kMaxPortDepth] = {};
        const int count = f.getPortNumbers(pDevice, ports, kMaxPortDepth);
        for (int i = 0; i < std::min(count, kMaxPortDepth); ++i) {
            path += sprintf("%x", ports[i]);
        }
    } else if (f.getPortNumber != nullptr && f.getParent != nullptr) {
        path = sprintf("%x", f.getPortNumber(pDevice));
        // A root hub has no port of its own (0); the depth bound guards against a cycle.
        libusb_device* pParent = f.getParent(pDevice);
        for (int depth = 1; pParent != nullptr && depth < kMaxPortDepth; ++depth) {
            const uint8_t port = f.getPortNumber(pParent);
            if (port == 0) {
                break;
            }
            path.insert(0, sprintf("%x", port));
            pParent = f.getParent(pParent);
        }
    }
    return path;
}

std::string locationOf(const ScanFunctions& f, libusb_device* pDevice)
{
    std::string location = sprintf("%02x", f.getBusNumber(pDevice)) + portPathOf(f, pDevice);
    if (location.size() < kLocationLength) {
        location.append(kLocationLength - location.size(), '0');
    }
    return location;
}

bool isU3VDevice(const libusb_device_descriptor& descriptor)
{
    return descriptor.bDeviceClass == kU3VDeviceClass && descriptor.bDeviceSubClass == kU3VDeviceSubClass &&
           descriptor.bDeviceProtocol == kU3VDeviceProtocol;
}

void readConfiguration(const ScanFunctions& f, libusb_device* pDevice, libusb_device_handle* hDevice,
                       const libusb_device_descriptor& descriptor, USBDeviceRecord& record)
{
    libusb_config_descriptor* pConfig = nullptr;
    if (f.getActiveConfigDescriptor(pDevice, &pConfig) != 0 || pConfig == nullptr) {
        return;
    }
    const USBStringReader reader = [&f, hDevice](uint8_t index, std::string& text) {
        return readString(f, hDevice, index, text);
    };
    if (isU3VDevice(descriptor)) {
        std::optional<USBInterfaceAssociation> association =
            findInterfaceAssociation(pConfig->extra, pConfig->extra_length);
        if (association) {
            reader(association->iFunction, association->functionText);
            record.interfaceAssociations.push_back(std::move(*association));
        }
    }
    for (int i = 0; pConfig->interface != nullptr && i < pConfig->bNumInterfaces; ++i) {
        const libusb_interface& interface = pConfig->interface[i];
        for (int a = 0; interface.altsetting != nullptr && a < interface.num_altsetting; ++a) {
            const libusb_interface_descriptor& setting = interface.altsetting[a];
            if (setting.bInterfaceClass == kU3VInterfaceClass && setting.bInterfaceSubClass == kU3VInterfaceSubClass) {
                record.hasU3VInterface = true;
            }
            addDeviceInformationKeys(setting.extra, setting.extra_length, reader, record.strings);
        }
    }
    f.freeConfigDescriptor(pConfig);
}

USBDeviceRecord describeDevice(const ScanFunctions& f, libusb_device* pDevice, libusb_device_handle* hDevice,
                               const libusb_device_descriptor& descriptor)
{
    USBDeviceRecord record;
    record.vendorID = descriptor.idVendor;
    record.productID = descriptor.idProduct;
    const uint8_t indices[] = {descriptor.iManufacturer, descriptor.iProduct, descriptor.iSerialNumber};
    for (uint32_t key = usManufacturer; key <= usSerialNumber; ++key) {
        std::string text;
        if (readString(f, hDevice, indices[key], text)) {
            record.strings.emplace(key, std::move(text));
        }
    }
    record.speedIndex = speedIndexOf(f, pDevice);
    record.location = locationOf(f, pDevice);
    if (descriptor.bNumConfigurations != 0) {
        int configuration = 0;
        f.getConfiguration(hDevice, &configuration);
        if (configuration != kOnlyConfiguration) {
            f.setConfiguration(hDevice, kOnlyConfiguration);
        }
    }
    readConfiguration(f, pDevice, hDevice, descriptor, record);
    return record;
}

// The last path component that a sysfs link points at; empty when it is no link.
std::string linkTargetName(const std::filesystem::path& link)
{
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(link, error);
    return error ? std::string() : target.filename().string();
}

USBHostControllerRecord describeController(const std::string& sysfsRoot, uint8_t bus, uint32_t revision)
{
    USBHostControllerRecord record;
    std::error_code error;
    // The bus's root hub "usb<bus>" sits in the controller's device folder.
    const std::filesystem::path rootHub =
        std::filesystem::canonical(sysfsRoot + "/bus/usb/devices/usb" + std::to_string(bus), error);
    if (!error) {
        record.name = linkTargetName(rootHub.parent_path() / "driver");
        record.providerClass = linkTargetName(rootHub.parent_path() / "subsystem");
    }
    if (record.name.empty()) {
        record.name = "usb";
    }
    if (record.providerClass.empty()) {
        record.providerClass = "not found";
    }
    record.displayName = record.name;
    record.locationID = static_cast<uint32_t>(bus) << 24;
    record.identifier = sprintf("%s@%08x", record.name.c_str(), record.locationID);
    record.revision = revision;
    return record;
}

} // namespace

bool findLibUSBPath(std::string& path)
{
    for (const std::string& candidate : getLibUSBSearchPaths()) {
        if (isLibraryAvailable(candidate.c_str(), false)) {
            path = candidate;
            return true;
        }
    }
    return false;
}

size_t getUSBHostControllers(std::vector<USBHostControllerRecord>& records, const std::string& sysfsRoot)
{
    records.clear();
    const ScanSession session;
    const ScanFunctions& f = session.functions();
    std::vector<uint8_t> buses;
    std::vector<uint32_t> revisions;
    for (libusb_device* pDevice : session.devices()) {
        const uint8_t bus = f.getBusNumber(pDevice);
        const auto known = std::find(buses.begin(), buses.end(), bus);
        const size_t index = static_cast<size_t>(known - buses.begin());
        if (known == buses.end()) {
            buses.push_back(bus);
            revisions.push_back(0);
        }
        libusb_device_descriptor descriptor{};
        const bool isRootHub = f.getPortNumber != nullptr && f.getDeviceDescriptor(pDevice, &descriptor) == 0 &&
                               descriptor.bDeviceClass == LIBUSB_CLASS_HUB && f.getPortNumber(pDevice) == 0;
        if (isRootHub) {
            revisions[index] = descriptor.bcdDevice;
        }
    }
    for (size_t i = 0; i < buses.size(); ++i) {
        records.push_back(describeController(sysfsRoot, buses[i], revisions[i]));
    }
    return records.size();
}

size_t getUSBDevices(const std::string& interfaceID, std::vector<USBDeviceRecord>& records, uint32_t vendorID,
                     uint32_t productID)
{
    records.clear();
    const ScanSession session;
    const ScanFunctions& f = session.functions();
    const std::string busText =
        interfaceID.size() >= kBusTextLength ? interfaceID.substr(interfaceID.size() - kBusTextLength) : "";
    for (libusb_device* pDevice : session.devices()) {
        libusb_device_descriptor descriptor{};
        if (f.getDeviceDescriptor(pDevice, &descriptor) != 0 || descriptor.bDeviceClass == LIBUSB_CLASS_HUB) {
            continue;
        }
        if (sprintf("%02x000000", f.getBusNumber(pDevice)) != busText || !isAccepted(vendorID, descriptor.idVendor) ||
            !isAccepted(productID, descriptor.idProduct)) {
            continue;
        }
        libusb_device_handle* hDevice = nullptr;
        if (f.open(pDevice, &hDevice) != 0) {
            continue;
        }
        records.push_back(describeDevice(f, pDevice, hDevice, descriptor));
        f.close(hDevice);
    }
    return records.size();
}

} // namespace zv
