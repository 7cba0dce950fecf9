#pragma once

#include "u3v/libusbTypes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class ILogMsgWriter;

namespace zv {
class CLibrary;
}

namespace libusbx {

// The process-wide binding of libusb-1.0, loaded at run time: one pointer per libusb function the producer calls,
// named after it. attach runs while USB3 Vision is set up, before any other thread uses the adapter; afterwards the
// pointers and flags are only read, by any thread, without a lock. A pointer is null while its function is not bound
// (the optional ones may stay null for good).
class LibraryAdapter
{
public:
    // Created unattached: every pointer null, both flags false, no library.
    LibraryAdapter();
    // Exits the libusb context when initialised, then unloads the library.
    virtual ~LibraryAdapter();
    LibraryAdapter(const LibraryAdapter&) = delete;
    LibraryAdapter& operator=(const LibraryAdapter&) = delete;

    // The process-wide adapter, created unattached on the first call (any thread). Valid until destroyInstance.
    static LibraryAdapter* instance();
    // Destroys the process-wide adapter; a later instance() creates a fresh, unattached one. No other thread may still
    // use the old one, and whatever it handed out (lists, handles, transfers) must have been given back.
    static void destroyInstance();

    // Loads the first loadable candidate of zv::getLibUSBSearchPaths, binds the functions and creates the libusb
    // context. An adapter attached before exits its context and unloads its library first. Keeps a reference to
    // logger, which must outlive the adapter (or the next attach). Throws zv::ELibraryNotFound when no candidate
    // loads and zv::EExportedSymbolNotFound when a required function is missing (the library then stays loaded and
    // the adapter not initialised). A failing libusb_init is logged and leaves the adapter not initialised.
    void attach(const ILogMsgWriter& logger);
    // The same, trying candidates (paths given to the loader unchanged) in place of the search list.
    void attach(const ILogMsgWriter& logger, const std::vector<std::string>& candidates);

    libusb_context* getLibContext() const { return pLibContext_; }
    // libusb_init succeeded: the context exists and every required function is bound.
    bool isInitialised() const { return m_isInitialised; }
    // libusb reported the hot-plug capability.
    bool isHotplugSupported() const { return m_isHotplugSupported; }
    // The writer attach was given; one that drops everything before.
    const ILogMsgWriter& getLogger() const { return *m_pLogger; }
    // How many of the 36 kept functions are bound.
    size_t getBoundFunctionCount() const;

    // The name of a libusb error code: libusb_error_name when bound, else the names of -1 to -12 and -99, and
    // "UNKNOWN libusbx error code(0x%02x)" of any other code.
    std::string errorName(int code) const;
    // The back end's message of a libusb call that returned the negative code: operation is the function in
    // progress, call and arguments read together as the call expression.
    void logCallFailure(const ILogMsgWriter& logger, const char* operation, const char* call, const char* arguments,
                        int code) const;

    // Required: attach fails without any of them.
    int (*plibusb_init_)(libusb_context** ctx) = nullptr;
    void (*plibusb_exit_)(libusb_context* ctx) = nullptr;
    void (*plibusb_set_debug_)(libusb_context* ctx, int level) = nullptr;
    ssize_t (*plibusb_get_device_list_)(libusb_context* ctx, libusb_device*** list) = nullptr;
    void (*plibusb_free_device_list_)(libusb_device** list, int unref_devices) = nullptr;
    uint8_t (*plibusb_get_bus_number_)(libusb_device* dev) = nullptr;
    int (*plibusb_get_device_descriptor_)(libusb_device* dev, libusb_device_descriptor* desc) = nullptr;
    int (*plibusb_open_)(libusb_device* dev, libusb_device_handle** dev_handle) = nullptr;
    void (*plibusb_close_)(libusb_device_handle* dev_handle) = nullptr;
    int (*plibusb_claim_interface_)(libusb_device_handle* dev_handle, int interface_number) = nullptr;
    int (*plibusb_release_interface_)(libusb_device_handle* dev_handle, int interface_number) = nullptr;
    int (*plibusb_set_interface_alt_setting_)(libusb_device_handle* dev_handle, int interface_number,
                                              int alternate_setting) = nullptr;
    int (*plibusb_control_transfer_)(libusb_device_handle* dev_handle, uint8_t request_type, uint8_t bRequest,
                                     uint16_t wValue, uint16_t wIndex, unsigned char* data, uint16_t wLength,
                                     unsigned int timeout) = nullptr;
    int (*plibusb_bulk_transfer_)(libusb_device_handle* dev_handle, unsigned char endpoint, unsigned char* data,
                                  int length, int* actual_length, unsigned int timeout) = nullptr;
    int (*plibusb_clear_halt_)(libusb_device_handle* dev_handle, unsigned char endpoint) = nullptr;
    void (*plibusb_free_config_descriptor_)(libusb_config_descriptor* config) = nullptr;
    int (*plibusb_get_active_config_descriptor_)(libusb_device* dev, libusb_config_descriptor** config) = nullptr;
    int (*plibusb_get_string_descriptor_ascii_)(libusb_device_handle* dev_handle, uint8_t desc_index,
                                                unsigned char* data, int length) = nullptr;
    libusb_transfer* (*plibusb_alloc_transfer_)(int iso_packets) = nullptr;
    int (*plibusb_submit_transfer_)(libusb_transfer* transfer) = nullptr;
    void (*plibusb_free_transfer_)(libusb_transfer* transfer) = nullptr;
    int (*plibusb_cancel_transfer_)(libusb_transfer* transfer) = nullptr;
    int (*plibusb_handle_events_)(libusb_context* ctx) = nullptr;
    int (*plibusb_get_configuration_)(libusb_device_handle* dev_handle, int* config) = nullptr;
    int (*plibusb_set_configuration_)(libusb_device_handle* dev_handle, int configuration) = nullptr;

    // Optional: null when the library lacks them.
    const char* (*plibusb_error_name_)(int errcode) = nullptr;
    int (*plibusb_get_device_speed_)(libusb_device* dev) = nullptr;
    libusb_device* (*plibusb_get_parent_)(libusb_device* dev) = nullptr;
    uint8_t (*plibusb_get_port_number_)(libusb_device* dev) = nullptr;
    int (*plibusb_get_port_numbers_)(libusb_device* dev, uint8_t* port_numbers, int port_numbers_len) = nullptr;
    int (*plibusb_handle_events_completed_)(libusb_context* ctx, int* completed) = nullptr;
    int (*plibusb_handle_events_timeout_completed_)(libusb_context* ctx, timeval* tv, int* completed) = nullptr;
    int (*plibusb_has_capability_)(uint32_t capability) = nullptr;
    int (*plibusb_hotplug_register_callback_)(libusb_context* ctx, int events, int flags, int vendor_id, int product_id,
                                              int dev_class, libusb_hotplug_callback_fn cb_fn, void* user_data,
                                              libusb_hotplug_callback_handle* callback_handle) = nullptr;
    void (*plibusb_hotplug_deregister_callback_)(libusb_context* ctx,
                                                 libusb_hotplug_callback_handle callback_handle) = nullptr;
    int (*plibusb_set_auto_detach_kernel_driver_)(libusb_device_handle* dev_handle, int enable) = nullptr;

private:
    // Calls visit(name, pointer, required) for every kept function, in binding order.
    template <typename Self, typename Visitor> static void forEachFunction(Self& self, Visitor&& visit);

    // Exits the context, drops every pointer and the library, clears both flags.
    void detach();
    // Leaves the first candidate that loads in m_pLibrary; throws zv::ELibraryNotFound with the report of every
    // failed candidate when none does.
    void tryToLoadLibraries(const std::vector<std::string>& candidates);
    void logVersion() const;
    void bindFunctions();
    void checkHotplugSupport();

    libusb_context* pLibContext_ = nullptr;
    const ILogMsgWriter* m_pLogger;
    std::unique_ptr<zv::CLibrary> m_pLibrary;
    bool m_isInitialised = false;
    bool m_isHotplugSupported = false;
};

// Claims an interface of an open device and selects its alternate setting, through the process-wide adapter
// (attached, the handle from its libusb_open): automatic kernel-driver detaching first when libusb offers it (its
// failure is logged and ignored), then libusb_claim_interface, then libusb_set_interface_alt_setting. Returns 0, the
// first negative libusb code (logged on the adapter's writer), or a positive claim result unchanged.
int libusb_claim_interface_and_set_alt_setting(libusb_device_handle* dev, int interface_number, int alternate_setting);
// Releases the interface and claims it again as above. A failing release ends the operation with its code (logged)
// and a positive one with that value.
int libusb_reclaim_interface_and_set_alt_setting(libusb_device_handle* dev, int interface_number,
                                                 int alternate_setting);

} // namespace libusbx
