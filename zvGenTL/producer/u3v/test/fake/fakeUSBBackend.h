/*
 * Gives one function for each libusb call the fake answers, in libusb's own parameter and result
 * types, so that a variant library can forward to it without converting anything. The functions
 * work on one shared state: a list, handle, descriptor or transfer has to be one that a call here
 * gave out, and goes back through the matching call here, as with open and then close. A null
 * context stands for the default context. Failures come back as libusb's negative codes, or as
 * null where a pointer is returned.
 */
#pragma once

#include <libusb.h>

// The fake's libusb functions under names of their own; each variant library exports the libusb names it offers by
// forwarding to these.
namespace fakeusb::backend {

// Adds change to a count that is kept apart from the rest of the fake's state and outlives its
// reset, so whoever adds one on loading has to take it off again on unloading.
void noteVariantLoaded(int change);

int init(libusb_context** ctx);
void exit(libusb_context* ctx);
void setDebug(libusb_context* ctx, int level);
ssize_t getDeviceList(libusb_context* ctx, libusb_device*** list);
void freeDeviceList(libusb_device** list, int unrefDevices);
uint8_t getBusNumber(libusb_device* dev);
int getDeviceDescriptor(libusb_device* dev, libusb_device_descriptor* desc);
int open(libusb_device* dev, libusb_device_handle** handle);
void close(libusb_device_handle* handle);
int claimInterface(libusb_device_handle* handle, int interfaceNumber);
int releaseInterface(libusb_device_handle* handle, int interfaceNumber);
int setInterfaceAltSetting(libusb_device_handle* handle, int interfaceNumber, int alternateSetting);
int controlTransfer(libusb_device_handle* handle, uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                    unsigned char* data, uint16_t length, unsigned int timeout);
int bulkTransfer(libusb_device_handle* handle, unsigned char endpoint, unsigned char* data, int length,
                 int* transferred, unsigned int timeout);
int clearHalt(libusb_device_handle* handle, unsigned char endpoint);
void freeConfigDescriptor(libusb_config_descriptor* config);
int getActiveConfigDescriptor(libusb_device* dev, libusb_config_descriptor** config);
int getStringDescriptorAscii(libusb_device_handle* handle, uint8_t index, unsigned char* data, int length);
libusb_transfer* allocTransfer(int isoPackets);
int submitTransfer(libusb_transfer* transfer);
void freeTransfer(libusb_transfer* transfer);
int cancelTransfer(libusb_transfer* transfer);
int handleEvents(libusb_context* ctx);
int getConfiguration(libusb_device_handle* handle, int* config);
int setConfiguration(libusb_device_handle* handle, int configuration);

const libusb_version* getVersion();
const char* errorName(int code);
int getDeviceSpeed(libusb_device* dev);
libusb_device* getParent(libusb_device* dev);
uint8_t getPortNumber(libusb_device* dev);
int getPortNumbers(libusb_device* dev, uint8_t* ports, int length);
int handleEventsCompleted(libusb_context* ctx, int* completed);
// A null tv waits for up to one second; a tv of zero polls once and returns.
int handleEventsTimeoutCompleted(libusb_context* ctx, struct timeval* tv, int* completed);
int hasCapability(uint32_t capability);
int hotplugRegisterCallback(libusb_context* ctx, int events, int flags, int vendorID, int productID, int deviceClass,
                            libusb_hotplug_callback_fn callback, void* userData,
                            libusb_hotplug_callback_handle* callbackHandle);
void hotplugDeregisterCallback(libusb_context* ctx, libusb_hotplug_callback_handle callbackHandle);
int setAutoDetachKernelDriver(libusb_device_handle* handle, int enable);

} // namespace fakeusb::backend
