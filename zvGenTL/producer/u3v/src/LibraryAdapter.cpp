#include "u3v/LibraryAdapter.h"

#include <cstdio>
#include <mutex>
#include <type_traits>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/NoDestructor.h"
#include "base/textHelpers.h"
#include "osAbstraction/CLibrary.h"

namespace libusbx {

namespace {

// Guards the process-wide adapter pointer (not the adapter).
std::mutex g_instanceMutex;
// Never destroyed by the runtime, only by destroyInstance: a thread may still be inside libusb when the process
// exits.
zv::NoDestructor<std::unique_ptr<LibraryAdapter>> g_pInstance;

// The writer of an adapter before its first attach; as lasting as the adapter.
zv::NoDestructor<CDropAllLogWriter> g_silentLogger;

struct ErrorName
{
    int code;
    const char* name;
};

constexpr ErrorName kErrorNames[] = {
    {LIBUSB_ERROR_IO, "LIBUSB_ERROR_IO"},
    {LIBUSB_ERROR_INVALID_PARAM, "LIBUSB_ERROR_INVALID_PARAM"},
    {LIBUSB_ERROR_ACCESS, "LIBUSB_ERROR_ACCESS"},
    {LIBUSB_ERROR_NO_DEVICE, "LIBUSB_ERROR_NO_DEVICE"},
    {LIBUSB_ERROR_NOT_FOUND, "LIBUSB_ERROR_NOT_FOUND"},
    {LIBUSB_ERROR_BUSY, "LIBUSB_ERROR_BUSY"},
    {LIBUSB_ERROR_TIMEOUT, "LIBUSB_ERROR_TIMEOUT"},
    {LIBUSB_ERROR_OVERFLOW, "LIBUSB_ERROR_OVERFLOW"},
    {LIBUSB_ERROR_PIPE, "LIBUSB_ERROR_PIPE"},
    {LIBUSB_ERROR_INTERRUPTED, "LIBUSB_ERROR_INTERRUPTED"},
    {LIBUSB_ERROR_NO_MEM, "LIBUSB_ERROR_NO_MEM"},
    {LIBUSB_ERROR_NOT_SUPPORTED, "LIBUSB_ERROR_NOT_SUPPORTED"},
    {LIBUSB_ERROR_OTHER, "LIBUSB_ERROR_OTHER"},
};

constexpr size_t kUnknownErrorTextSize = 64;

using VersionFunction = const libusb_version* (*)();

} // namespace

LibraryAdapter::LibraryAdapter() : m_pLogger(g_silentLogger.get()) {}

LibraryAdapter::~LibraryAdapter()
{
    detach();
}

LibraryAdapter* LibraryAdapter::instance()
{
    std::scoped_lock lock(g_instanceMutex);
    if (!*g_pInstance) {
        *g_pInstance = std::make_unique<LibraryAdapter>();
    }
    return g_pInstance->get();
}

void LibraryAdapter::destroyInstance()
{
    std::unique_ptr<LibraryAdapter> pAdapter;
    {
        std::scoped_lock lock(g_instanceMutex);
        pAdapter = std::move(*g_pInstance);
    }
}

template <typename Self, typename Visitor> void LibraryAdapter::forEachFunction(Self& self, Visitor&& visit)
{
    visit("libusb_init", self.plibusb_init_, true);
    visit("libusb_exit", self.plibusb_exit_, true);
    visit("libusb_set_debug", self.plibusb_set_debug_, true);
    visit("libusb_get_device_list", self.plibusb_get_device_list_, true);
    visit("libusb_free_device_list", self.plibusb_free_device_list_, true);
    visit("libusb_get_bus_number", self.plibusb_get_bus_number_, true);
    visit("libusb_get_device_descriptor", self.plibusb_get_device_descriptor_, true);
    visit("libusb_open", self.plibusb_open_, true);
    visit("libusb_close", self.plibusb_close_, true);
    visit("libusb_claim_interface", self.plibusb_claim_interface_, true);
    visit("libusb_release_interface", self.plibusb_release_interface_, true);
    visit("libusb_set_interface_alt_setting", self.plibusb_set_interface_alt_setting_, true);
    visit("libusb_control_transfer", self.plibusb_control_transfer_, true);
    visit("libusb_bulk_transfer", self.plibusb_bulk_transfer_, true);
    visit("libusb_clear_halt", self.plibusb_clear_halt_, true);
    visit("libusb_free_config_descriptor", self.plibusb_free_config_descriptor_, true);
    visit("libusb_get_active_config_descriptor", self.plibusb_get_active_config_descriptor_, true);
    visit("libusb_get_string_descriptor_ascii", self.plibusb_get_string_descriptor_ascii_, true);
    visit("libusb_alloc_transfer", self.plibusb_alloc_transfer_, true);
    visit("libusb_submit_transfer", self.plibusb_submit_transfer_, true);
    visit("libusb_free_transfer", self.plibusb_free_transfer_, true);
    visit("libusb_cancel_transfer", self.plibusb_cancel_transfer_, true);
    visit("libusb_handle_events", self.plibusb_handle_events_, true);
    visit("libusb_get_configuration", self.plibusb_get_configuration_, true);
    visit("libusb_set_configuration", self.plibusb_set_configuration_, true);
    visit("libusb_error_name", self.plibusb_error_name_, false);
    visit("libusb_get_device_speed", self.plibusb_get_device_speed_, false);
    visit("libusb_get_parent", self.plibusb_get_parent_, false);
    visit("libusb_get_port_number", self.plibusb_get_port_number_, false);
    visit("libusb_get_port_numbers", self.plibusb_get_port_numbers_, false);
    visit("libusb_handle_events_completed", self.plibusb_handle_events_completed_, false);
    visit("libusb_handle_events_timeout_completed", self.plibusb_handle_events_timeout_completed_, false);
    visit("libusb_has_capability", self.plibusb_has_capability_, false);
    visit("libusb_hotplug_register_callback", self.plibusb_hotplug_register_callback_, false);
    visit("libusb_hotplug_deregister_callback", self.plibusb_hotplug_deregister_callback_, false);
    visit("libusb_set_auto_detach_kernel_driver", self.plibusb_set_auto_detach_kernel_driver_, false);
}

size_t LibraryAdapter::getBoundFunctionCount() const
{
    size_t count = 0;
    forEachFunction(*this, [&count](const char*, const auto& pFunction, bool) {
        if (pFunction != nullptr) {
            ++count;
        }
    });
    return count;
}

void LibraryAdapter::attach(const ILogMsgWriter& logger)
{
    attach(logger, zv::getLibUSBSearchPaths());
}

void LibraryAdapter::attach(const ILogMsgWriter& logger, const std::vector<std::string>& candidates)
{
    m_pLogger = &logger;
    detach();
    tryToLoadLibraries(candidates);
    logVersion();
    bindFunctions();
    const int result = plibusb_init_(&pLibContext_);
    if (result < 0) {
        logCallFailure(logger, "attach", "plibusb_init_", "( &pLibContext_ )", result);
        pLibContext_ = nullptr;
    }
    m_isInitialised = result == 0;
    checkHotplugSupport();
}

void LibraryAdapter::detach()
{
    if (m_isInitialised) {
        plibusb_exit_(pLibContext_);
    }
    forEachFunction(*this, [](const char*, auto& pFunction, bool) { pFunction = nullptr; });
    pLibContext_ = nullptr;
    m_isInitialised = false;
    m_isHotplugSupported = false;
    m_pLibrary.reset();
}

void LibraryAdapter::tryToLoadLibraries(const std::vector<std::string>& candidates)
{
    std::string report;
    for (const std::string& candidate : candidates) {
        m_pLibrary = std::make_unique<zv::CLibrary>(candidate.c_str(), false);
        if (m_pLibrary->isLoaded()) {
            m_pLogger->writeInformation("%s: Will use '%s'.\n", "tryToLoadLibraries", candidate.c_str());
            return;
        }
        if (!report.empty()) {
            report += ", ";
        }
        report += "'" + candidate + "' could not be detected ";
    }
    m_pLibrary.reset();
    throw zv::ELibraryNotFound("(" + report + ")");
}

void LibraryAdapter::logVersion() const
{
    const auto getVersion = reinterpret_cast<VersionFunction>(m_pLibrary->resolve("libusb_get_version"));
    const libusb_version* pVersion = getVersion != nullptr ? getVersion() : nullptr;
    if (pVersion == nullptr) {
        m_pLogger->writeInformation("%s: Detected libusb version 1.0.8 or smaller.\n", "attach");
        return;
    }
    m_pLogger->writeInformation("%s: Using libusb version %u.%u.%u.%u%s.\n", "attach", pVersion->major, pVersion->minor,
                                pVersion->micro, pVersion->nano, pVersion->rc != nullptr ? pVersion->rc : "");
}

void LibraryAdapter::bindFunctions()
{
    const zv::CLibrary& library = *m_pLibrary;
    forEachFunction(*this, [&library](const char* pName, auto& pFunction, bool isRequired) {
        pFunction = reinterpret_cast<std::remove_reference_t<decltype(pFunction)>>(library.resolve(pName));
        if (pFunction == nullptr && isRequired) {
            throw zv::EExportedSymbolNotFound(pName, library.getPath());
        }
    });
}

void LibraryAdapter::checkHotplugSupport()
{
    static constexpr char kOperation[] = "libusb_check_hotplugging_support";
    if (plibusb_has_capability_ == nullptr) {
        m_pLogger->writeInformation(
            "%s: Cannot deduce hotplugging support, libusb_has_capability() function is missing!\n", kOperation);
        return;
    }
    if (plibusb_has_capability_(LIBUSB_CAP_HAS_HOTPLUG) != 0) {
        m_pLogger->writeInformation("%s: Hotplugging is supported on this platform!\n", kOperation);
        m_isHotplugSupported = true;
    }
}

std::string LibraryAdapter::errorName(int code) const
{
    if (plibusb_error_name_ != nullptr) {
        const char* pName = plibusb_error_name_(code);
        return pName != nullptr ? pName : "";
    }
    for (const ErrorName& entry : kErrorNames) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    char text[kUnknownErrorTextSize];
    snprintf(text, sizeof(text), "UNKNOWN libusbx error code(0x%02x)", static_cast<unsigned>(code));
    return text;
}

void LibraryAdapter::logCallFailure(const ILogMsgWriter& logger, const char* operation, const char* call,
                                    const char* arguments, int code) const
{
    logger.writeError("%s: Call to '%s%s' failed. Error: %d(%s).\n", operation, call, arguments, code,
                      errorName(code).c_str());
}

int libusb_claim_interface_and_set_alt_setting(libusb_device_handle* dev, int interface_number, int alternate_setting)
{
    static constexpr char kOperation[] = "libusb_claim_interface_and_set_alt_setting";
    const LibraryAdapter& adapter = *LibraryAdapter::instance();
    const ILogMsgWriter& logger = adapter.getLogger();
    if (adapter.plibusb_set_auto_detach_kernel_driver_ != nullptr) {
        const int result = adapter.plibusb_set_auto_detach_kernel_driver_(dev, 1);
        if (result < 0) {
            adapter.logCallFailure(logger, kOperation, "plibusb_set_auto_detach_kernel_driver_", "( dev, 1 )", result);
            if (result == LIBUSB_ERROR_NOT_SUPPORTED) {
                logger.writeInformation("%s: This platform does not support automatic kernel driver detaching. This "
                                        "could lead to erratic behavior when hotplugging!\n",
                                        kOperation);
            }
        }
    }
    const int claimed = adapter.plibusb_claim_interface_(dev, interface_number);
    if (claimed != 0) {
        if (claimed < 0) {
            adapter.logCallFailure(logger, kOperation, "plibusb_claim_interface_", "( dev, interface_number )",
                                   claimed);
        }
        return claimed;
    }
    const int selected = adapter.plibusb_set_interface_alt_setting_(dev, interface_number, alternate_setting);
    if (selected < 0) {
        adapter.logCallFailure(logger, kOperation, "plibusb_set_interface_alt_setting_",
                               "( dev, interface_number, alternate_setting )", selected);
    }
    return selected;
}

int libusb_reclaim_interface_and_set_alt_setting(libusb_device_handle* dev, int interface_number, int alternate_setting)
{
    const LibraryAdapter& adapter = *LibraryAdapter::instance();
    const int released = adapter.plibusb_release_interface_(dev, interface_number);
    if (released != 0) {
        if (released < 0) {
            adapter.logCallFailure(adapter.getLogger(), "libusb_reclaim_interface_and_set_alt_setting",
                                   "plibusb_release_interface_", "( dev, interface_number )", released);
        }
        return released;
    }
    return libusb_claim_interface_and_set_alt_setting(dev, interface_number, alternate_setting);
}

} // namespace libusbx
