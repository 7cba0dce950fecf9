/*
 * Runs a USB3 Vision device over libusb, from opening it to its control, event and streaming
 * interfaces. OpenUSBDevice obtains the handle, EnumerateDescriptors records the interfaces,
 * claims the control interface and creates the pipes, and SetupEventChannel and CreateStream claim
 * the remaining interfaces when they are needed. CleanUp stops the event thread, releases the
 * control interface and closes the handle, in that order. The handle lives in pU3VImpl_, where
 * null means closed, and the control channel lock keeps it from being closed while a hotplug
 * removal resets the event pipe.
 */
#include "u3v/DeviceModuleU3V_libusbx.h"

#include "praxen/DeviceAccessLock.h"
#include "praxen/gentlFrame.h"
#include "u3v/DataStreamModuleU3V_libusbx.h"
#include "u3v/DeviceEnumerator.h"
#include "u3v/HotplugHandler_libusbx.h"
#include "u3v/LibraryAdapter.h"
#include "u3v/U3VImpl.h"

#include <memory>
#include <mutex>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"

namespace {

constexpr uint8_t kU3VInterfaceClass = 0xEF;
constexpr uint8_t kU3VInterfaceSubClass = 0x05;
constexpr uint8_t kProtocolControl = 0;
constexpr uint8_t kProtocolEvent = 1;
constexpr uint8_t kProtocolStreaming = 2;
// The transfer type sits in the low two bits of bmAttributes; the higher bits have other uses and
// must not take part in the comparison.
constexpr uint8_t kTransferTypeMask = 0x03;
constexpr uint8_t kTransferTypeBulk = 0x02;
// Bit 7 of an endpoint address gives the direction seen from the host: 0x81 is endpoint 1 IN, 0x01
// is endpoint 1 OUT.
constexpr uint8_t kEndpointIn = 0x80;
// SET_FEATURE(ENDPOINT_HALT) to an endpoint.
constexpr uint8_t kRequestTypeStandardEndpointOut = 0x02;
constexpr uint8_t kRequestSetFeature = 3;
constexpr uint16_t kFeatureEndpointHalt = 0;
// Site number of the event channel's claim failure.
constexpr int kSetupEventChannelSite = 952;

bool isBulk(const libusb_endpoint_descriptor& endpoint)
{
    return (endpoint.bmAttributes & kTransferTypeMask) == kTransferTypeBulk;
}

bool isIn(const libusb_endpoint_descriptor& endpoint)
{
    return (endpoint.bEndpointAddress & kEndpointIn) != 0;
}

// Calls visit for every alternate setting of the configuration, in descriptor order.
template <typename Visitor> void forEachSetting(const libusb_config_descriptor& configuration, Visitor&& visit)
{
    for (int i = 0; i < configuration.bNumInterfaces; ++i) {
        const libusb_interface& interface = configuration.interface[i];
        for (int a = 0; a < interface.num_altsetting; ++a) {
            visit(interface.altsetting[a]);
        }
    }
}

} // namespace

// pU3VImpl_ has to exist before the body runs, because SetDeviceInfoFromEnumerator fills its
// deviceInfo_. Registering for hotplug comes last, so that a callback meets an object with its
// access lock in place. Without hotplug support m_hotplugIdentifier stays empty, which
// ShutdownDevice reads as not registered.
DeviceModuleU3V_libusbx::DeviceModuleU3V_libusbx(const zv::USBDeviceRecord& discoveryRecord, uint32_t deviceIndex,
                                                 InterfaceModule* pParent, libusbx::DeviceEnumerator& enumerator)
    : DeviceModuleU3V(discoveryRecord, deviceIndex, pParent), pU3VImpl_(std::make_unique<U3VImpl>()),
      m_enumerator(enumerator)
{
    SetDeviceInfoFromEnumerator();
    accessLock = std::make_unique<DeviceAccessLock>(AccessLockName());
    if (libusbx::LibraryAdapter::instance()->isHotplugSupported()) {
        m_hotplugIdentifier = Identifier();
        HotplugHandler_libusbx::instance().Register(m_hotplugIdentifier, this);
    }
}

// The shutdown has to run here and not in the base destructor, from which overrides and members of
// this class can no longer be reached. It also comes before the resets, while the access lock and
// the handle still exist.
DeviceModuleU3V_libusbx::~DeviceModuleU3V_libusbx()
{
    ShutdownDevice();
    isOpen = false;
    accessLock.reset();
    pU3VImpl_.reset();
}

// Unregisters first, so that the hotplug handler no longer has this object as a target while it is
// being taken down. Clearing the identifier makes a second call skip that step.
void DeviceModuleU3V_libusbx::ShutdownDevice()
{
    if (!m_hotplugIdentifier.empty()) {
        HotplugHandler_libusbx::instance().Unregister(m_hotplugIdentifier, this);
        m_hotplugIdentifier.clear();
    }
    Shutdown();
    StopEventThread();
}

// Builds the key under which both the enumerator and the hotplug handler know this device. A
// record without a serial number gives an empty serial part, so two such devices of the same
// vendor and product share one key.
std::string DeviceModuleU3V_libusbx::Identifier() const
{
    const auto serial = discovery.strings.find(zv::usSerialNumber);
    return libusbx::makeDeviceIdentifier(static_cast<uint16_t>(discovery.vendorID),
                                         static_cast<uint16_t>(discovery.productID),
                                         serial != discovery.strings.end() ? serial->second : "");
}

// A failed lookup is only logged and the object is still built; OpenUSBDevice passes the same
// deviceInfo_ to the enumerator again and can succeed later.
void DeviceModuleU3V_libusbx::SetDeviceInfoFromEnumerator()
{
    const std::string identifier = Identifier();
    if (!m_enumerator.getDeviceInfo(identifier, pU3VImpl_->deviceInfo_, *zv::producerLogWriter())) {
        GetLogWriter()->writeError("%s: Could not obtain device info for identifier '%s'.\n",
                                   "SetDeviceInfoFromEnumerator", identifier.c_str());
    }
}

// Tries to open the device twice, with a fresh enumeration in between, and throws
// zv::ETLAccessDenied if the second try fails too. The error text follows the second result, so it
// describes the state after the new enumeration.
void DeviceModuleU3V_libusbx::OpenUSBDevice()
{
    const std::string identifier = Identifier();
    const ILogMsgWriter& log = *GetLogWriter();
    int result = m_enumerator.openDevice(identifier, pU3VImpl_->deviceInfo_, &pU3VImpl_->handle_, log);
    if (result == 0) {
        return;
    }
    // The device may have come back under another libusb device: look again.
    m_enumerator.enumerate(log, libusbx::DeviceEnumerator::kAnyID, libusbx::DeviceEnumerator::kAnyID);
    result = m_enumerator.openDevice(identifier, pU3VImpl_->deviceInfo_, &pU3VImpl_->handle_, log);
    if (result == 0) {
        return;
    }
    // The other methods take a null handle_ as a closed device, so a failed open must not leave
    // anything else in it.
    pU3VImpl_->handle_ = nullptr;
    // This result belongs to the enumerator and not to libusb, so it gets its own text instead of
    // a libusb error name.
    if (result == libusbx::DeviceEnumerator::kNotListed) {
        throw zv::ETLAccessDenied(
            zv::sprintf("Cannot open device '%s'. Internal 'libusb_device' pointer is ZERO!.", GetDeviceID().c_str()));
    }
    throw zv::ETLAccessDenied(zv::sprintf("Failed to open device '%s'. Calling 'libusb_open' failed (%s).",
                                          GetDeviceID().c_str(),
                                          libusbx::LibraryAdapter::instance()->errorName(result).c_str()));
}

// Needs an open handle. It selects configuration 1, records the interfaces of all settings, claims
// the control interface and then creates the pipes. Only a missing configuration descriptor
// throws; if the device is in use or the claim fails, the method returns without pipes.
void DeviceModuleU3V_libusbx::EnumerateDescriptors()
{
    static constexpr char kOperation[] = "EnumerateDescriptors";
    const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
    const ILogMsgWriter& log = *GetLogWriter();
    libusb_device* const pDevice = pU3VImpl_->deviceInfo_.pDevice_;
    libusb_device_handle* const handle = pU3VImpl_->handle_;
    // Zeroed so that, if the call fails and leaves it untouched, bNumConfigurations is 0 and the
    // configuration step is skipped.
    libusb_device_descriptor descriptor{};
    int result = adapter.plibusb_get_device_descriptor_(pDevice, &descriptor);
    if (result < 0) {
        adapter.logCallFailure(log, kOperation, "libusbx::LibraryAdapter::instance()->plibusb_get_device_descriptor_",
                               "( pU3VImpl_->deviceInfo_.pDevice_, &descriptor )", result);
    }
    if (descriptor.bNumConfigurations != 0) {
        // 0 also stands for an unconfigured device, so a failed query that leaves it unchanged
        // leads to selecting configuration 1 below.
        int configNum = 0;
        result = adapter.plibusb_get_configuration_(handle, &configNum);
        if (result < 0) {
            adapter.logCallFailure(log, kOperation, "libusbx::LibraryAdapter::instance()->plibusb_get_configuration_",
                                   "( pU3VImpl_->handle_, &configNum )", result);
        }
        // Selecting the configuration that is already active would make libusb perform a light
        // reset of the device, so it is set only when it differs. This has to precede the claims,
        // as a configuration cannot be changed while interfaces are claimed.
        if (configNum != 1) {
            result = adapter.plibusb_set_configuration_(handle, 1);
            if (result < 0) {
                adapter.logCallFailure(log, kOperation,
                                       "libusbx::LibraryAdapter::instance()->plibusb_set_configuration_",
                                       "( pU3VImpl_->handle_, 1 )", result);
            }
        }
    }
    libusb_config_descriptor* pConfiguration = nullptr;
    result = adapter.plibusb_get_active_config_descriptor_(pDevice, &pConfiguration);
    if (result < 0) {
        adapter.logCallFailure(log, kOperation,
                               "libusbx::LibraryAdapter::instance()->plibusb_get_active_config_descriptor_",
                               "( pU3VImpl_->deviceInfo_.pDevice_, &pConfigDescriptor )", result);
    }
    if (pConfiguration == nullptr) {
        throw zv::ETLAccessDenied(zv::sprintf("%s: Failed to obtain configuration descriptor from device '%s'.\n",
                                              kOperation, GetDeviceID().c_str()));
    }
    const auto freeConfiguration = [&adapter](libusb_config_descriptor* pConfig) {
        adapter.plibusb_free_config_descriptor_(pConfig);
    };
    // Frees the descriptor on each way out, early returns and exceptions included. The pipes are
    // built from copied numbers and not from pointers into it, so they may outlive it.
    const std::unique_ptr<libusb_config_descriptor, decltype(freeConfiguration)> configuration(pConfiguration,
                                                                                               freeConfiguration);
    // This pass comes before the check for other users, so the stream pipes are known even when
    // the device is held elsewhere and nothing gets claimed.
    forEachSetting(*configuration, [this](const libusb_interface_descriptor& setting) { ParseDescriptor(setting); });
    if (accessLock->IsExclusiveLocked() || accessLock->IsControlLocked() || accessLock->IsInUseLocked()) {
        log.writeInformation("%s: Will not try to claim interfaces for device '%s' because it is already in use by "
                             "another process.\n",
                             kOperation, GetDeviceID().c_str());
        return;
    }
    // The first test guards the dereference in the second: a device without a control interface
    // leaves the optional empty.
    if (!controlInterfaceIndex_ ||
        libusbx::libusb_claim_interface_and_set_alt_setting(handle, *controlInterfaceIndex_, 0) != 0) {
        return;
    }
    CreatePipes(*configuration);
}

// Second pass over the settings, run once the control interface is claimed. It picks out the
// interfaces that ParseDescriptor chose and gives their bulk endpoints pipes. Additional control
// interfaces fail the number comparison and are passed over.
void DeviceModuleU3V_libusbx::CreatePipes(const libusb_config_descriptor& configuration)
{
    const ILogMsgWriter& log = *GetLogWriter();
    forEachSetting(configuration, [&](const libusb_interface_descriptor& setting) {
        const uint8_t number = setting.bInterfaceNumber;
        const bool isControl = setting.bInterfaceProtocol == kProtocolControl && controlInterfaceIndex_ == number;
        const bool isEvent =
            setting.bInterfaceProtocol == kProtocolEvent && eventPipe && eventPipe->getInterfaceNumber() == number;
        if (!isControl && !isEvent) {
            return;
        }
        log.writeInformation(isControl ? "Control Pipe Information:\n" : "Event Pipe Information:\n");
        for (int e = 0; e < setting.bNumEndpoints; ++e) {
            const libusb_endpoint_descriptor& endpoint = setting.endpoint[e];
            // The direction bit decides which of the two control pipes an endpoint feeds.
            // Endpoints of other transfer types get no pipe but still appear in the log line
            // below.
            if (isControl && isBulk(endpoint)) {
                CreatePipe(isIn(endpoint) ? controlInPipe : controlOutPipe, number, endpoint.bEndpointAddress,
                           endpoint.wMaxPacketSize, true);
            } else if (isEvent && isBulk(endpoint) && isIn(endpoint)) {
                // The pipe from the first pass has served to match the interface and gives way to
                // one that knows its endpoint. isEvent and number were taken before the loop, so
                // dropping it here does not disturb the remaining endpoints.
                eventPipe.reset();
                CreatePipe(eventPipe, number, endpoint.bEndpointAddress, endpoint.wMaxPacketSize, false);
            }
            log.writeInformation("  PipeId=0x%02X PipeType=0x%02X Interval=%u MaximumPacketSize=%u\n",
                                 endpoint.bEndpointAddress, endpoint.bmAttributes, endpoint.bInterval,
                                 endpoint.wMaxPacketSize);
        }
    });
}

// Sorts one setting by its protocol alone; an unexpected class or subclass is logged but does not
// stop the parsing. The first control interface wins. A further setting with the same number
// passes silently, while another number is reported: settings of interfaces 0, 0 and 2 log one
// error, for 2.
void DeviceModuleU3V_libusbx::ParseDescriptor(const libusb_interface_descriptor& descriptor)
{
    static constexpr char kOperation[] = "ParseDescriptor";
    const ILogMsgWriter& log = *GetLogWriter();
    const uint8_t number = descriptor.bInterfaceNumber;
    if (descriptor.bInterfaceClass != kU3VInterfaceClass) {
        log.writeInformation("%s: Unexpected interface class 0x%02X while expecting 0x%02X at interface %d.\n",
                             kOperation, descriptor.bInterfaceClass, kU3VInterfaceClass, number);
    }
    if (descriptor.bInterfaceSubClass != kU3VInterfaceSubClass) {
        log.writeInformation("%s: Unexpected interface sub class 0x%02X while expecting 0x%02X at interface %d.\n",
                             kOperation, descriptor.bInterfaceSubClass, kU3VInterfaceSubClass, number);
    }
    switch (descriptor.bInterfaceProtocol) {
    case kProtocolControl:
        if (!controlInterfaceIndex_) {
            controlInterfaceIndex_ = number;
        } else if (*controlInterfaceIndex_ != number) {
            log.writeError("%s: Additional control interface detected at index %d while another one has already been "
                           "reported at index %d. Skipped.\n",
                           kOperation, number, *controlInterfaceIndex_);
        }
        break;
    case kProtocolEvent:
        HandleInterfaceDescriptor(eventPipe, number, "event");
        break;
    case kProtocolStreaming:
        // Takes the first bulk IN endpoint of the setting and logs those it had to pass over
        // before it.
        for (int e = 0; e < descriptor.bNumEndpoints; ++e) {
            const libusb_endpoint_descriptor& endpoint = descriptor.endpoint[e];
            if (!isBulk(endpoint)) {
                log.writeError("%s: Unexpected transfer type (0x%02X) detected at streaming interface(index %d) "
                               "endpoint %d. Skipped.\n",
                               kOperation, endpoint.bmAttributes & kTransferTypeMask, number, e);
            } else if (!isIn(endpoint)) {
                log.writeError("%s: Unexpected endpoint address(0x%02X) detected at streaming interface(index %d) "
                               "endpoint %d. Skipped.\n",
                               kOperation, endpoint.bEndpointAddress, number, e);
            } else {
                // The position in streamPipes, given by descriptor order, is the stream index that
                // CreateStream and CloseStreamChannel use.
                streamPipes.push_back(
                    std::make_unique<U3VPipe>(number, endpoint.bEndpointAddress, endpoint.wMaxPacketSize, 0));
                // Leaves the endpoint loop, not the switch, so a setting adds one stream pipe at
                // most.
                break;
            }
        }
        break;
    default:
        log.writeInformation("%s: Unrecognized interface(interface class 0x%02X) detected at index %d. Skipped.\n",
                             kOperation, descriptor.bInterfaceClass, number);
        break;
    }
}

// Asks the device to halt the endpoint, with the endpoint address as the request's index and no
// data stage. A failure is only logged, so AbortAndResetPipe goes on with its next step.
void DeviceModuleU3V_libusbx::HaltEndpoint(uint8_t endpointAddress)
{
    const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
    // Bounded by the device's response time: a device that never answers must not hold the control channel.
    const int result =
        adapter.plibusb_control_transfer_(pU3VImpl_->handle_, kRequestTypeStandardEndpointOut, kRequestSetFeature,
                                          kFeatureEndpointHalt, endpointAddress, nullptr, 0, maxDeviceResponseTime_ms);
    if (result < 0) {
        adapter.logCallFailure(*GetLogWriter(), "HaltEndpoint",
                               "libusbx::LibraryAdapter::instance()->plibusb_control_transfer_",
                               "( pU3VImpl_->handle_, LIBUSB_REQUEST_TYPE_STANDARD | LIBUSB_RECIPIENT_ENDPOINT | "
                               "LIBUSB_ENDPOINT_OUT, LIBUSB_REQUEST_SET_FEATURE, usb::ENDPOINT_HALT, "
                               "static_cast<zv_uint16>( pipeID ), 0, 0, 0 )",
                               result);
    }
}

// Halts the endpoint, clears the halt and claims the interface anew. The halt must come before the
// clear, or the endpoint would stay halted. The return value is that of the last step; a failed
// halt or clear shows up only in the log. A null pipe is no error and gives 0, a closed device
// gives LIBUSB_ERROR_NO_DEVICE.
int DeviceModuleU3V_libusbx::AbortAndResetPipe(U3VPipe* pPipe)
{
    if (pPipe == nullptr) {
        return 0;
    }
    if (pU3VImpl_->handle_ == nullptr) {
        return LIBUSB_ERROR_NO_DEVICE;
    }
    const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
    HaltEndpoint(pPipe->getEndpointAddress());
    const int cleared = adapter.plibusb_clear_halt_(pU3VImpl_->handle_, pPipe->getEndpointAddress());
    if (cleared < 0) {
        adapter.logCallFailure(*GetLogWriter(), "AbortAndResetPipe",
                               "libusbx::LibraryAdapter::instance()->plibusb_clear_halt_",
                               "( pU3VImpl_->handle_, pPipeData->getEndpointAddress() )", cleared);
    }
    return libusbx::libusb_reclaim_interface_and_set_alt_setting(pU3VImpl_->handle_, pPipe->getInterfaceNumber(), 0);
}

// Closes the device and returns true only if the control interface was really released. Calling it
// on a closed device does no harm to the handle but returns false, since there is nothing to
// release.
bool DeviceModuleU3V_libusbx::CleanUp()
{
    // Before the control channel lock: the event thread's last register accesses take it.
    StopEventThread();
    // This start value makes the result false when there is no handle or no control interface.
    int released = LIBUSB_ERROR_NOT_FOUND;
    {
        // The interface must be released while the handle is still open, and both steps stay under
        // one lock so that no other holder of it sees a half-closed channel.
        const ControlChannelGuard guard(*this);
        DeleteControlPipes();
        libusb_device_handle* const handle = pU3VImpl_->handle_;
        if (handle != nullptr && controlInterfaceIndex_) {
            const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
            released = adapter.plibusb_release_interface_(handle, *controlInterfaceIndex_);
            // LIBUSB_ERROR_NOT_FOUND means the interface was not claimed. That is expected after
            // EnumerateDescriptors returned early, because the index is recorded before the claim,
            // so it is not logged.
            if (released < 0 && released != LIBUSB_ERROR_NOT_FOUND) {
                adapter.logCallFailure(*GetLogWriter(), "CleanUp",
                                       "libusbx::LibraryAdapter::instance()->plibusb_release_interface_",
                                       "( pU3VImpl_->handle_, controlInterfaceIndex_ )", released);
            }
        }
        pU3VImpl_->CloseHandle();
    }
    isOpen = false;
    // Given back after the handle is closed, so that another process taking the lock does not run
    // into an interface that is still claimed here.
    accessLock->Release();
    SetAccessMode(DEVICE_ACCESS_NONE);
    return released == 0;
}

// Moves up to length bytes between the pipe's buffer and the device; the pipe's endpoint address
// sets the direction. length must fit both the buffer and an int. transferred is set on failure as
// well, since a libusb transfer that times out may already have moved part of the data.
int DeviceModuleU3V_libusbx::TransferOnControlPipe(U3VPipe& pipe, size_t length, size_t& transferred,
                                                   uint32_t timeout_ms)
{
    transferred = 0;
    if (pU3VImpl_->handle_ == nullptr) {
        return LIBUSB_ERROR_NO_DEVICE;
    }
    int count = 0;
    const int result = libusbx::LibraryAdapter::instance()->plibusb_bulk_transfer_(
        pU3VImpl_->handle_, pipe.getEndpointAddress(), pipe.getBuffer(), static_cast<int>(length), &count, timeout_ms);
    // Keeps a negative count from turning into a huge size_t.
    transferred = count > 0 ? static_cast<size_t>(count) : 0;
    return result;
}

// result is a code returned by TransferOnControlPipe, including the LIBUSB_ERROR_NO_DEVICE it
// gives for a closed device.
std::string DeviceModuleU3V_libusbx::DescribeTransferResult(int result) const
{
    return libusbx::LibraryAdapter::instance()->errorName(result);
}

// eventPipe must exist, as it is used without a test. Trouble here is logged and not thrown, so
// the device stays usable without events. A failed claim does not end the setup; a missing
// endpoint or libusb function does, before any thread is started.
void DeviceModuleU3V_libusbx::SetupEventChannel()
{
    const int result =
        libusbx::libusb_claim_interface_and_set_alt_setting(pU3VImpl_->handle_, eventPipe->getInterfaceNumber(), 0);
    if (result != 0) {
        GetLogWriter()->writeError("%s(%d): Calling 'libusb_claim_interface_and_set_alt_setting' failed while trying "
                                   "to set up the event channel for device %s. Last system error message: %s, "
                                   "libusbx result: %d.\n",
                                   "SetupEventChannel", kSetupEventChannelSite, GetDeviceID().c_str(),
                                   FormatLastSystemError().c_str(), result);
    }
    // Address 0 is the default control endpoint and cannot be a bulk one. It shows that
    // CreatePipes found no bulk IN endpoint to replace the pipe of the first pass.
    if (eventPipe->getEndpointAddress() == 0) {
        GetLogWriter()->writeError("%s: The event interface of device %s has no bulk IN endpoint. Events disabled.\n",
                                   "SetupEventChannel", GetDeviceID().c_str());
        return;
    }
    // The event thread waits for each transfer's completion flag in slices.
    if (libusbx::LibraryAdapter::instance()->plibusb_handle_events_timeout_completed_ == nullptr) {
        GetLogWriter()->writeError("%s: The libusb in use lacks 'libusb_handle_events_timeout_completed'(libusb 1.0.9 "
                                   "or newer is needed). Events of device %s disabled.\n",
                                   "SetupEventChannel", GetDeviceID().c_str());
        return;
    }
    SetupEventThread(eventPipe->getEndpointAddress(), static_cast<uint32_t>(eventPipe->getMaximumTransferSize()));
}

std::string DeviceModuleU3V_libusbx::GetUSBSerialNumber() const
{
    const auto serial = discovery.strings.find(zv::usSerialNumber);
    return serial != discovery.strings.end() ? serial->second : "";
}

// Only makes the device available again in the access mode. The new libusb device is not looked up
// here: OpenUSBDevice enumerates again when its first try fails.
void DeviceModuleU3V_libusbx::OnHotplugArrival(const std::string& serial)
{
    GetLogWriter()->writeInformation("%s: [%s] - Serial: %s Product: %s  Manufacturer: %s\n", "OnHotPlug", "ARRIVAL",
                                     serial.c_str(), DeviceModuleU3V::GetModelName().c_str(),
                                     DeviceModule::GetInfoString(DEVICE_INFO_VENDOR).c_str());
    SetAccessMode(DEVICE_ACCESS_READONLY);
}

// Winds down the event thread's work before the unplugging is announced. The thread is not ended
// here; StopEventThread does that later.
void DeviceModuleU3V_libusbx::OnHotplugRemoval(const std::string& serial)
{
    GetLogWriter()->writeInformation("%s: [%s] - Serial: %s Product: %s  Manufacturer: %s\n", "OnHotPlug", "REMOVAL",
                                     serial.c_str(), DeviceModuleU3V::GetModelName().c_str(),
                                     DeviceModule::GetInfoString(DEVICE_INFO_VENDOR).c_str());
    if (eventThread.isRunning()) {
        // Requested before the pipe is reset, so that a thread woken by the aborted transfer can
        // already find the request.
        eventThread.requestStop();
        // Under the control channel lock: a Close on another thread closes the handle under it.
        const ControlChannelGuard guard(*this);
        DeviceModuleU3V_libusbx::AbortAndResetPipe(eventPipe.get());
    }
    // The guard's scope has ended, so the error event is posted without holding the control
    // channel lock.
    OnDeviceUnplugged();
}

// Claims the streaming interface, builds the stream on it and passes ownership to AddStream, all
// under the device lock. The device must be open with control or exclusive access; otherwise
// zv::ETLGeneralError is thrown. The checks precede the claim, so a refusal there leaves nothing
// to undo.
zv::DataStreamModule* DeviceModuleU3V_libusbx::CreateStream(uint32_t index)
{
    std::scoped_lock lock(GetDeviceLock());
    ValidateStreamChannelIndex(index);
    // Guards the access to streamPipes below with the vector's own size.
    if (index >= streamPipes.size()) {
        throw zv::ETLInvalidIndex(zv::sprintf("Invalid index(%u) for stream channel creation", index));
    }
    const uint32_t accessMode = GetAccessMode();
    if (accessMode != DEVICE_ACCESS_CONTROL && accessMode != DEVICE_ACCESS_EXCLUSIVE) {
        throw zv::ETLGeneralError(zv::sprintf("Could not create stream %d for device %s. %s.\n", index,
                                              GetDeviceID().c_str(), FormatLastSystemError().c_str()));
    }
    const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
    if (adapter.plibusb_handle_events_timeout_completed_ == nullptr) {
        GetLogWriter()->writeError("%s: Could not create stream %u for device %s: the libusb in use lacks "
                                   "'libusb_handle_events_timeout_completed'(libusb 1.0.9 or newer is needed).\n",
                                   "CreateStream", index, GetDeviceID().c_str());
        throw zv::ETLNotImplemented(zv::sprintf("Could not create stream %u for device %s. The libusb in use lacks "
                                                "'libusb_handle_events_timeout_completed'",
                                                index, GetDeviceID().c_str()));
    }
    const U3VPipe& pipe = *streamPipes[index];
    const int result =
        libusbx::libusb_claim_interface_and_set_alt_setting(pU3VImpl_->handle_, pipe.getInterfaceNumber(), 0);
    if (result != 0) {
        throw zv::ETLGeneralError(zv::sprintf("Calling 'libusb_claim_interface_and_set_alt_setting' failed while trying "
                                              "to create stream %d for device %s. Last system error message: %s, "
                                              "libusbx result: %d.\n",
                                              index, GetDeviceID().c_str(), FormatLastSystemError().c_str(), result));
    }
    std::unique_ptr<zv::DataStreamModuleU3V_libusbx> pStream;
    // If the constructor throws, pStream is still null and the interface is released here. If
    // SetParent or Init throws, the stream exists and its destruction does the release, so doing
    // it here too would release it twice.
    try {
        pStream = std::make_unique<zv::DataStreamModuleU3V_libusbx>(static_cast<uint16_t>(index), pU3VImpl_->handle_,
                                                                     pipe, this);
        pStream->SetParent(this);
        pStream->Init(GetStreamID(index));
    } catch (...) {
        // The stream releases the interface itself once it exists.
        if (!pStream) {
            adapter.plibusb_release_interface_(pU3VImpl_->handle_, pipe.getInterfaceNumber());
        }
        throw;
    }
    // Entered only after Init succeeded, so a failed creation leaves no entry for
    // CloseStreamChannel to find.
    pU3VImpl_->claimedStreamingInterfaces_.insert(pipe.getInterfaceNumber());
    return AddStream(index, std::move(pStream));
}

// Only removes the entry that CreateStream made; the interface itself is released by the stream.
// erase returns 1 for the first close and 0 for a second one, which is then logged like an index
// out of range.
void DeviceModuleU3V_libusbx::CloseStreamChannel(uint32_t index)
{
    if (index < streamPipes.size() &&
        pU3VImpl_->claimedStreamingInterfaces_.erase(streamPipes[index]->getInterfaceNumber()) != 0) {
        return;
    }
    GetLogWriter()->writeError("%s: Cannot locate stream Channel %d.\n", "CloseStreamChannel", index);
}

// The index is enough to find the entry, so the stream pointer stays unnamed and unused.
void DeviceModuleU3V_libusbx::OnStreamClosing(uint32_t index, zv::DataStreamModule*)
{
    CloseStreamChannel(index);
}
