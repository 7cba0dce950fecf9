/*
 * Tells registered device modules when their USB device leaves or comes back. The libusb callback
 * only filters events and queues them; one worker thread pumps libusb, takes events off the queue
 * and looks up the module. Two maps under m_lock serve the lookup: identifier to module, which
 * lasts while a module is registered, and libusb device to module, which follows the device
 * currently plugged in. The first Register starts callback and thread, and the Unregister that
 * empties the identifier map stops both.
 */
#include "u3v/HotplugHandler_libusbx.h"

#include "praxen/gentlFrame.h"
#include "u3v/DeviceEnumerator.h"
#include "u3v/DeviceModuleU3V_libusbx.h"
#include "u3v/LibraryAdapter.h"
#include "u3v/U3VImpl.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <sys/time.h>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"

namespace {

constexpr uint32_t kThreadStackSize_bytes = 0x20000;
// One tenth of a second. It bounds how long an idle worker stays inside libusb before it looks at
// its running flag and the queue again.
constexpr long kEventSlice_us = 100000;
constexpr int kMatchAny = -1;
constexpr uint8_t kU3VDeviceClass = 0xEF;
constexpr uint8_t kU3VDeviceSubClass = 0x02;
constexpr uint8_t kU3VDeviceProtocol = 0x01;
constexpr size_t kSerialBufferSize_bytes = 256;
constexpr int kOpenFailureSite = 208;
constexpr int kSerialFailureSite = 214;

// Decides from the device descriptor alone, without opening the device. A serial index of 0 means
// that the device has no serial string, and without a serial it could not be matched to a
// registered identifier.
bool isU3VDevice(const libusb_device_descriptor& descriptor)
{
    return descriptor.bDeviceClass == kU3VDeviceClass && descriptor.bDeviceSubClass == kU3VDeviceSubClass &&
           descriptor.bDeviceProtocol == kU3VDeviceProtocol && descriptor.iSerialNumber != 0;
}

} // namespace

HotplugHandler_libusbx& HotplugHandler_libusbx::instance()
{
    // Never destroyed: a device module may unregister during the process's exit.
    static HotplugHandler_libusbx* s_pHandler = new HotplugHandler_libusbx();
    return *s_pHandler;
}

void HotplugHandler_libusbx::Register(const std::string& identifier, DeviceModuleU3V_libusbx* pDevice)
{
    const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
    std::scoped_lock lock(m_lock);
    // LIBUSB_HOTPLUG_ENUMERATE makes libusb report devices already attached from within the
    // register call, while m_lock is held here. OnHotPlug therefore must get by without m_lock and
    // only push to the queue.
    if (m_hHotPlug == 0) {
        const int result = adapter.plibusb_hotplug_register_callback_(
            adapter.getLibContext(), LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT,
            LIBUSB_HOTPLUG_ENUMERATE, kMatchAny, kMatchAny, kMatchAny, OnHotPlugStub, this, &m_hHotPlug);
        if (result < 0) {
            // A handle of 0 stands for "not registered", so the next Register tries again. The
            // thread is started even then and is reused by that later attempt, but the device of
            // the failed call is not entered in the maps.
            m_hHotPlug = 0;
            adapter.logCallFailure(*zv::producerLogWriter(), "Register",
                                   "libusbx::LibraryAdapter::instance()->plibusb_hotplug_register_callback_",
                                   "( libusbx::LibraryAdapter::instance()->getLibContext(), libusb_hotplug_event( "
                                   "LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT ), "
                                   "LIBUSB_HOTPLUG_ENUMERATE, -1, -1, -1, HotplugHandler_libusbx::OnHotPlugStub, "
                                   "this, &hHotPlug_ )",
                                   result);
        }
        if (!m_pThread) {
            m_pThread = std::make_unique<zv::CThread>();
            // The thread object itself is the argument, since the loop needs it to poll isRunning;
            // the handler is reached through instance().
            m_pThread->begin(HandleHotplugThreadStub, kThreadStackSize_bytes, m_pThread.get(), "HandleHotplugThread",
                             "P_HotPlug");
        }
        if (m_hHotPlug == 0) {
            return;
        }
    }
    // emplace does not overwrite: if the identifier is already registered, the first module stays.
    m_identifierToDevice.emplace(identifier, pDevice);
    // Without a libusb device there is only the identifier entry; HandlePresentArrival adds the
    // device entry once the device turns up.
    if (libusb_device* pLibusbDevice = pDevice->GetImpl().deviceInfo_.pDevice_) {
        m_libusbDeviceToDevice.emplace(pLibusbDevice, pDevice);
    }
}

void HotplugHandler_libusbx::Unregister(const std::string& identifier, DeviceModuleU3V_libusbx* pDevice)
{
    std::unique_ptr<zv::CThread> pThread;
    libusb_hotplug_callback_handle hHotPlug = 0;
    {
        std::scoped_lock lock(m_lock);
        auto entry = m_identifierToDevice.find(identifier);
        if (entry == m_identifierToDevice.end()) {
            zv::producerLogWriter()->writeError("%s: Device %s: Could not find this device in the list of hot-plug "
                                                "handlers('identifier to device' container).\n",
                                                "Unregister", identifier.c_str());
            // Falls back to a search by module pointer, so that a module whose identifier no
            // longer matches does not leave a dangling pointer in the map.
            entry = std::find_if(m_identifierToDevice.begin(), m_identifierToDevice.end(),
                                 [pDevice](const auto& item) { return item.second == pDevice; });
        }
        if (entry != m_identifierToDevice.end()) {
            m_identifierToDevice.erase(entry);
        }
        // Every libusb device that belonged to the module goes, whichever identifier it came under.
        for (auto item = m_libusbDeviceToDevice.begin(); item != m_libusbDeviceToDevice.end();) {
            item = item->second == pDevice ? m_libusbDeviceToDevice.erase(item) : std::next(item);
        }
        if (!m_identifierToDevice.empty()) {
            return;
        }
        // Taking thread and handle out under the lock leaves the handler in its initial state, so
        // a later Register sets up a new callback and thread.
        pThread = std::move(m_pThread);
        hHotPlug = m_hHotPlug;
        m_hHotPlug = 0;
    }
    // The thread and the callback take m_lock: the wait for the thread happens without it.
    if (pThread) {
        pThread->end();
    }
    if (hHotPlug != 0) {
        const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
        adapter.plibusb_hotplug_deregister_callback_(adapter.getLibContext(), hHotPlug);
    }
    HotplugEvent dropped;
    // Events that were queued but not handled hold device pointers that mean nothing to a later
    // registration. A timeout of 0 makes pop return at once when the queue is empty.
    while (m_events.pop(0, &dropped) == zv::BlockingQueue<HotplugEvent>::kPopTaken) {
    }
}

int HotplugHandler_libusbx::OnHotPlugStub(libusb_context*, libusb_device* pDevice, libusb_hotplug_event event,
                                          void* pUserData)
{
    if (pUserData != nullptr) {
        static_cast<HotplugHandler_libusbx*>(pUserData)->OnHotPlug(pDevice, event);
    }
    // 0 keeps the callback registered; libusb would deregister it on 1.
    return 0;
}

// Runs inside libusb's event handling, where synchronous transfers such as reading the serial
// string are not allowed. That work is left to the worker thread. Vendor and product id are copied
// into the event because the device pointer may no longer be valid when a removal is handled.
void HotplugHandler_libusbx::OnHotPlug(libusb_device* pDevice, libusb_hotplug_event event)
{
    const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
    libusb_device_descriptor descriptor{};
    if (adapter.plibusb_get_device_descriptor_(pDevice, &descriptor) != 0 || !isU3VDevice(descriptor)) {
        return;
    }
    if (event != LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED && event != LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT) {
        return;
    }
    m_events.push(HotplugEvent{pDevice, event, descriptor.idVendor, descriptor.idProduct});
}

void HotplugHandler_libusbx::HandleRemoval(const HotplugEvent& removal)
{
    std::scoped_lock lock(m_lock);
    std::string serial;
    // The pointer serves only as a map key and is not dereferenced, as the device is gone. Its
    // serial can't be read from the bus any more either, so it comes from the module. For an
    // unknown device the serial stays empty and the identifier is built without one.
    const auto known = m_libusbDeviceToDevice.find(removal.pDevice);
    if (known != m_libusbDeviceToDevice.end()) {
        serial = known->second->GetUSBSerialNumber();
        // The entry has to go because libusb may later use the same address for another device.
        // The identifier entry stays, so that the module can be found when the device returns.
        m_libusbDeviceToDevice.erase(known);
    }
    const auto registered =
        m_identifierToDevice.find(libusbx::makeDeviceIdentifier(removal.vendorID, removal.productID, serial));
    if (registered == m_identifierToDevice.end()) {
        return;
    }
    try {
        registered->second->OnHotplugRemoval(serial);
    } catch (const zv::Ezv& e) {
        // The control channel lock could not be had: the device is reported unplugged all the same.
        zv::producerLogWriter()->writeError("%s: Device %s: %s(%d).\n", "HandleRemoval", registered->first.c_str(),
                                            e.getErrorString().c_str(), e.getErrorCode());
        registered->second->OnDeviceUnplugged();
    }
}

void* HotplugHandler_libusbx::HandleHotplugThreadStub(void* pArgument)
{
    instance().HandleHotplugThread(*static_cast<zv::CThread*>(pArgument));
    return nullptr;
}

void HotplugHandler_libusbx::HandleHotplugThread(zv::CThread& thread)
{
    const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
    while (thread.isRunning()) {
        HotplugEvent hotplugEvent;
        // Queued events are handled before libusb is entered again, and pop does not wait. The
        // waiting is done in the libusb call below, which may run the callback on this very
        // thread; what it queues is picked up in the next pass.
        if (m_events.pop(0, &hotplugEvent) == zv::BlockingQueue<HotplugEvent>::kPopTaken) {
            if (hotplugEvent.event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED) {
                HandleArrival(hotplugEvent.pDevice);
            } else {
                HandleRemoval(hotplugEvent);
            }
            continue;
        }
        timeval tv{0, kEventSlice_us};
        const int result = adapter.plibusb_handle_events_timeout_completed_(adapter.getLibContext(), &tv, nullptr);
        // An error is logged and the loop goes on, so one failed call does not end hot-plug
        // handling.
        if (result < 0) {
            adapter.logCallFailure(*zv::producerLogWriter(), "HandleHotplugThread",
                                   "libusbx::LibraryAdapter::instance()->plibusb_handle_events_timeout_completed_",
                                   "( pContext, &tv, 0 )", result);
        }
    }
}

void HotplugHandler_libusbx::HandleArrival(libusb_device* pDevice)
{
    const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
    const ILogMsgWriter& log = *zv::producerLogWriter();
    // libusb referenced the arrived device only during its callback: it is used while a device list that holds it
    // is held, and not at all once it has gone.
    libusb_device** ppList = nullptr;
    const ssize_t count = adapter.plibusb_get_device_list_(adapter.getLibContext(), &ppList);
    if (count < 0) {
        adapter.logCallFailure(log, "HandleHotplugThread",
                               "libusbx::LibraryAdapter::instance()->plibusb_get_device_list_", "( pContext, &ppList )",
                               static_cast<int>(count));
        return;
    }
    // Compares addresses only, so a stale pointer does no harm here.
    const bool isPresent = std::find(ppList, ppList + count, pDevice) != ppList + count;
    if (isPresent) {
        HandlePresentArrival(pDevice);
    }
    // The 1 also drops the list's reference on each device, so this must come after the last use
    // of pDevice.
    adapter.plibusb_free_device_list_(ppList, 1);
}

void HotplugHandler_libusbx::HandlePresentArrival(libusb_device* pDevice)
{
    const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
    const ILogMsgWriter& log = *zv::producerLogWriter();
    // The lock is held while the device is opened and read, so Register and Unregister wait that
    // long, and the module found below cannot be unregistered before its OnHotplugArrival returns.
    std::scoped_lock lock(m_lock);
    libusb_device_descriptor descriptor{};
    // Read again because the queued event does not carry the index of the serial string.
    adapter.plibusb_get_device_descriptor_(pDevice, &descriptor);
    unsigned char serial[kSerialBufferSize_bytes] = {};
    libusb_device_handle* hDevice = nullptr;
    int result = adapter.plibusb_open_(pDevice, &hDevice);
    if (result != 0) {
        log.writeError("%s(%d): Failed to open arrived device. Calling 'libusb_open' failed (%s).\n",
                       "HandleHotplugThread", kOpenFailureSite, adapter.errorName(result).c_str());
        return;
    }
    // One byte less than the buffer is offered, so the zeroed last byte always ends the text.
    result = adapter.plibusb_get_string_descriptor_ascii_(hDevice, descriptor.iSerialNumber, serial,
                                                          static_cast<int>(kSerialBufferSize_bytes - 1));
    // Closed before the result is looked at, so that the error path does not leak the handle.
    adapter.plibusb_close_(hDevice);
    // Negative values are libusb errors and 0 is an empty string; neither gives a serial to look
    // up.
    if (result < 1) {
        log.writeError("%s(%d): Failed to read serial number string descriptor of arrived device! (%s).\n",
                       "HandleHotplugThread", kSerialFailureSite, adapter.errorName(result).c_str());
        return;
    }
    const std::string serialText(reinterpret_cast<const char*>(serial),
                                 strnlen(reinterpret_cast<const char*>(serial), kSerialBufferSize_bytes - 1));
    const auto registered =
        m_identifierToDevice.find(libusbx::makeDeviceIdentifier(descriptor.idVendor, descriptor.idProduct, serialText));
    if (registered == m_identifierToDevice.end()) {
        return;
    }
    // A device that is plugged in again usually gets a new libusb_device, so the new pointer is
    // tied to the module here. Without this entry HandleRemoval would not find the serial at the
    // next unplug.
    m_libusbDeviceToDevice.emplace(pDevice, registered->second);
    registered->second->OnHotplugArrival(serialText);
}

size_t HotplugHandler_libusbx::GetRegisteredDeviceCount() const
{
    std::scoped_lock lock(m_lock);
    return m_identifierToDevice.size();
}

// False again after the last Unregister, which moves the thread object out.
bool HotplugHandler_libusbx::IsThreadRunning() const
{
    std::scoped_lock lock(m_lock);
    return m_pThread && m_pThread->isRunning();
}
