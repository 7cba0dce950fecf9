/*
 * Exports the C functions of libusb-1.0 and passes each call with unchanged arguments to the
 * backend, whose result goes back as it is. Nothing is checked, stored or locked here; devices,
 * scripted results and counters live in the shared state behind the backend. Loading and unloading
 * the library are reported there too. Preprocessor switches decide which symbols a build exports,
 * so code that looks them up at run time meets libraries of different extent.
 */
#include "fakeUSBBackend.h"

// One variant of the fake libusb-1.0: every libusb function that it offers forwards to the shared fake. Built as
// several libraries; ZV_FAKE_USB_LEGACY leaves out what libusb 1.0.8 lacked (libusb_get_version and the optional
// functions of the producer), ZV_FAKE_USB_WITHOUT_PORT_NUMBERS libusb_get_port_numbers alone and
// ZV_FAKE_USB_WITHOUT_SET_CONFIGURATION libusb_set_configuration alone.

namespace fb = fakeusb::backend;

namespace {

// Runs when the library is mapped, before any lookup in it. Opening a library that is already
// loaded does not run it again, so the count is of libraries and not of dlopen calls.
__attribute__((constructor)) void noteLoaded()
{
    fb::noteVariantLoaded(1);
}

// Takes back the 1 added on loading, once the last reference is closed or the process ends. Two
// variants loaded and one unloaded leave 1.
__attribute__((destructor)) void noteUnloaded()
{
    fb::noteVariantLoaded(-1);
}

} // namespace

extern "C" {

int libusb_init(libusb_context** ctx)
{
    return fb::init(ctx);
}

void libusb_exit(libusb_context* ctx)
{
    fb::exit(ctx);
}

void libusb_set_debug(libusb_context* ctx, int level)
{
    fb::setDebug(ctx, level);
}

ssize_t libusb_get_device_list(libusb_context* ctx, libusb_device*** list)
{
    return fb::getDeviceList(ctx, list);
}

void libusb_free_device_list(libusb_device** list, int unref_devices)
{
    fb::freeDeviceList(list, unref_devices);
}

uint8_t libusb_get_bus_number(libusb_device* dev)
{
    return fb::getBusNumber(dev);
}

int libusb_get_device_descriptor(libusb_device* dev, struct libusb_device_descriptor* desc)
{
    return fb::getDeviceDescriptor(dev, desc);
}

// With openResultSequence {-3} and openResult 0, the first call fails with -3 and the second
// succeeds.
int libusb_open(libusb_device* dev, libusb_device_handle** dev_handle)
{
    return fb::open(dev, dev_handle);
}

// Waits for the event lock, so it must not be called while a callback is waiting for the calling
// thread.
void libusb_close(libusb_device_handle* dev_handle)
{
    fb::close(dev_handle);
}

int libusb_claim_interface(libusb_device_handle* dev_handle, int interface_number)
{
    return fb::claimInterface(dev_handle, interface_number);
}

int libusb_release_interface(libusb_device_handle* dev_handle, int interface_number)
{
    return fb::releaseInterface(dev_handle, interface_number);
}

int libusb_set_interface_alt_setting(libusb_device_handle* dev_handle, int interface_number, int alternate_setting)
{
    return fb::setInterfaceAltSetting(dev_handle, interface_number, alternate_setting);
}

// For a boot loader the two 16-bit fields form the address: wIndex 0x0001 and wValue 0x0200 reach
// 0x00010200.
int libusb_control_transfer(libusb_device_handle* dev_handle, uint8_t request_type, uint8_t bRequest, uint16_t wValue,
                            uint16_t wIndex, unsigned char* data, uint16_t wLength, unsigned int timeout)
{
    return fb::controlTransfer(dev_handle, request_type, bRequest, wValue, wIndex, data, wLength, timeout);
}

int libusb_bulk_transfer(libusb_device_handle* dev_handle, unsigned char endpoint, unsigned char* data, int length,
                         int* actual_length, unsigned int timeout)
{
    return fb::bulkTransfer(dev_handle, endpoint, data, length, actual_length, timeout);
}

int libusb_clear_halt(libusb_device_handle* dev_handle, unsigned char endpoint)
{
    return fb::clearHalt(dev_handle, endpoint);
}

// Each descriptor obtained from libusb_get_active_config_descriptor has to come back here once;
// until then it counts in liveConfigDescriptors.
void libusb_free_config_descriptor(struct libusb_config_descriptor* config)
{
    fb::freeConfigDescriptor(config);
}

int libusb_get_active_config_descriptor(libusb_device* dev, struct libusb_config_descriptor** config)
{
    return fb::getActiveConfigDescriptor(dev, config);
}

int libusb_get_string_descriptor_ascii(libusb_device_handle* dev_handle, uint8_t desc_index, unsigned char* data,
                                       int length)
{
    return fb::getStringDescriptorAscii(dev_handle, desc_index, data, length);
}

struct libusb_transfer* libusb_alloc_transfer(int iso_packets)
{
    return fb::allocTransfer(iso_packets);
}

// After failSubmissionsFrom(3, r) the first two submissions are taken, and the third and later
// ones return r.
int libusb_submit_transfer(struct libusb_transfer* transfer)
{
    return fb::submitTransfer(transfer);
}

void libusb_free_transfer(struct libusb_transfer* transfer)
{
    fb::freeTransfer(transfer);
}

// Cancelling is only a request. By libusb's contract the callback still follows from an event
// pump, and the transfer may be freed only after that.
int libusb_cancel_transfer(struct libusb_transfer* transfer)
{
    return fb::cancelTransfer(transfer);
}

// Callbacks run on the thread that calls this, so a transfer completes only while some thread is
// pumping events.
int libusb_handle_events(libusb_context* ctx)
{
    return fb::handleEvents(ctx);
}

int libusb_get_configuration(libusb_device_handle* dev_handle, int* config)
{
    return fb::getConfiguration(dev_handle, config);
}

#ifndef ZV_FAKE_USB_WITHOUT_SET_CONFIGURATION
// Stands outside the ZV_FAKE_USB_LEGACY block, so the legacy build exports it as well.
int libusb_set_configuration(libusb_device_handle* dev_handle, int configuration)
{
    return fb::setConfiguration(dev_handle, configuration);
}
#endif

#ifndef ZV_FAKE_USB_LEGACY
const struct libusb_version* libusb_get_version(void)
{
    return fb::getVersion();
}

const char* libusb_error_name(int errcode)
{
    return fb::errorName(errcode);
}

int libusb_get_device_speed(libusb_device* dev)
{
    return fb::getDeviceSpeed(dev);
}

// A device with ports {2, 3} has the one at {2} as its parent, and that one the root hub with no
// ports.
libusb_device* libusb_get_parent(libusb_device* dev)
{
    return fb::getParent(dev);
}

uint8_t libusb_get_port_number(libusb_device* dev)
{
    return fb::getPortNumber(dev);
}

#ifndef ZV_FAKE_USB_WITHOUT_PORT_NUMBERS
// Inside both conditions, so it is exported only when neither macro is defined.
int libusb_get_port_numbers(libusb_device* dev, uint8_t* port_numbers, int port_numbers_len)
{
    return fb::getPortNumbers(dev, port_numbers, port_numbers_len);
}
#endif

int libusb_handle_events_completed(libusb_context* ctx, int* completed)
{
    return fb::handleEventsCompleted(ctx, completed);
}

int libusb_handle_events_timeout_completed(libusb_context* ctx, struct timeval* tv, int* completed)
{
    return fb::handleEventsTimeoutCompleted(ctx, tv, completed);
}

// The hot-plug capability is off after reset; a test switches it on before the code under test
// asks.
int libusb_has_capability(uint32_t capability)
{
    return fb::hasCapability(capability);
}

// Devices already present can be reported during registration itself, so the callback and its
// user_data must be ready before this call.
int libusb_hotplug_register_callback(libusb_context* ctx, int events, int flags, int vendor_id, int product_id,
                                     int dev_class, libusb_hotplug_callback_fn cb_fn, void* user_data,
                                     libusb_hotplug_callback_handle* callback_handle)
{
    return fb::hotplugRegisterCallback(ctx, events, flags, vendor_id, product_id, dev_class, cb_fn, user_data,
                                       callback_handle);
}

void libusb_hotplug_deregister_callback(libusb_context* ctx, libusb_hotplug_callback_handle callback_handle)
{
    fb::hotplugDeregisterCallback(ctx, callback_handle);
}

int libusb_set_auto_detach_kernel_driver(libusb_device_handle* dev_handle, int enable)
{
    return fb::setAutoDetachKernelDriver(dev_handle, enable);
}
#endif

} // extern "C"
