// Our declarations of libusb's binary interface against libusb's own header: a mismatch fails the build. Both
// declare the same global names, so ours are read into a namespace here (their own includes are done before).
#include <cstddef>
#include <cstdint>
#include <sys/time.h>
#include <sys/types.h>

namespace ours {
#include "u3v/libusbTypes.h"
} // namespace ours

#include <libusb.h>

namespace {

// The offset finds a field that moved, the size one that grew or shrank. A change of type that
// keeps both, such as from signed to unsigned, is not seen. The last assertion has no semicolon,
// because each use supplies it.
#define ZV_SAME_FIELD(type, field)                                                                                     \
    static_assert(offsetof(ours::type, field) == offsetof(::type, field), #type "::" #field " moved");                 \
    static_assert(sizeof(ours::type::field) == sizeof(::type::field), #type "::" #field " resized")
// Catches what the field checks miss, such as a member added at the end.
#define ZV_SAME_SIZE(type) static_assert(sizeof(ours::type) == sizeof(::type), #type " resized")
// The two names belong to different enumeration types, so both are converted to long before they
// are compared.
#define ZV_SAME_VALUE(name) static_assert(static_cast<long>(ours::name) == static_cast<long>(::name), #name)

ZV_SAME_SIZE(libusb_version);
// Not every field is listed. Those between two checked ones are covered indirectly: if minor or
// micro changed its size, nano would move. Two neighbours of equal size that changed places would
// go unnoticed.
ZV_SAME_FIELD(libusb_version, major);
ZV_SAME_FIELD(libusb_version, nano);
ZV_SAME_FIELD(libusb_version, rc);
ZV_SAME_FIELD(libusb_version, describe);

ZV_SAME_SIZE(libusb_device_descriptor);
ZV_SAME_FIELD(libusb_device_descriptor, bcdUSB);
ZV_SAME_FIELD(libusb_device_descriptor, bDeviceClass);
ZV_SAME_FIELD(libusb_device_descriptor, bDeviceProtocol);
ZV_SAME_FIELD(libusb_device_descriptor, idVendor);
ZV_SAME_FIELD(libusb_device_descriptor, idProduct);
ZV_SAME_FIELD(libusb_device_descriptor, bcdDevice);
ZV_SAME_FIELD(libusb_device_descriptor, iSerialNumber);
ZV_SAME_FIELD(libusb_device_descriptor, bNumConfigurations);

// The size matters beyond the fields here, as libusb hands out endpoints, settings and interfaces
// as arrays: with a wrong size, the second element would be read from the wrong address.
ZV_SAME_SIZE(libusb_endpoint_descriptor);
ZV_SAME_FIELD(libusb_endpoint_descriptor, bEndpointAddress);
ZV_SAME_FIELD(libusb_endpoint_descriptor, wMaxPacketSize);
ZV_SAME_FIELD(libusb_endpoint_descriptor, bInterval);
ZV_SAME_FIELD(libusb_endpoint_descriptor, extra);
ZV_SAME_FIELD(libusb_endpoint_descriptor, extra_length);

ZV_SAME_SIZE(libusb_interface_descriptor);
ZV_SAME_FIELD(libusb_interface_descriptor, bInterfaceNumber);
ZV_SAME_FIELD(libusb_interface_descriptor, bNumEndpoints);
ZV_SAME_FIELD(libusb_interface_descriptor, bInterfaceClass);
ZV_SAME_FIELD(libusb_interface_descriptor, bInterfaceProtocol);
ZV_SAME_FIELD(libusb_interface_descriptor, endpoint);
ZV_SAME_FIELD(libusb_interface_descriptor, extra);
ZV_SAME_FIELD(libusb_interface_descriptor, extra_length);

ZV_SAME_SIZE(libusb_interface);
ZV_SAME_FIELD(libusb_interface, altsetting);
ZV_SAME_FIELD(libusb_interface, num_altsetting);

ZV_SAME_SIZE(libusb_config_descriptor);
ZV_SAME_FIELD(libusb_config_descriptor, wTotalLength);
ZV_SAME_FIELD(libusb_config_descriptor, bNumInterfaces);
ZV_SAME_FIELD(libusb_config_descriptor, bConfigurationValue);
ZV_SAME_FIELD(libusb_config_descriptor, MaxPower);
ZV_SAME_FIELD(libusb_config_descriptor, interface);
ZV_SAME_FIELD(libusb_config_descriptor, extra);
ZV_SAME_FIELD(libusb_config_descriptor, extra_length);

ZV_SAME_SIZE(libusb_iso_packet_descriptor);
ZV_SAME_FIELD(libusb_iso_packet_descriptor, status);

// This structure is written from both sides: the caller fills in the request, and libusb sets
// status and actual_length before the callback.
ZV_SAME_SIZE(libusb_transfer);
ZV_SAME_FIELD(libusb_transfer, dev_handle);
ZV_SAME_FIELD(libusb_transfer, flags);
ZV_SAME_FIELD(libusb_transfer, endpoint);
ZV_SAME_FIELD(libusb_transfer, type);
ZV_SAME_FIELD(libusb_transfer, timeout);
ZV_SAME_FIELD(libusb_transfer, status);
ZV_SAME_FIELD(libusb_transfer, length);
ZV_SAME_FIELD(libusb_transfer, actual_length);
ZV_SAME_FIELD(libusb_transfer, callback);
ZV_SAME_FIELD(libusb_transfer, user_data);
ZV_SAME_FIELD(libusb_transfer, buffer);
ZV_SAME_FIELD(libusb_transfer, num_iso_packets);
// Only the offset can be compared: libusb ends the structure in an array without a declared
// length, to which sizeof does not apply.
static_assert(offsetof(ours::libusb_transfer, iso_packet_desc) == offsetof(::libusb_transfer, iso_packet_desc));

// Samples from each enumeration, not every name. Where values count up, a member missing before a
// checked one shifts it and is found this way.
ZV_SAME_VALUE(LIBUSB_TRANSFER_COMPLETED);
ZV_SAME_VALUE(LIBUSB_TRANSFER_CANCELLED);
ZV_SAME_VALUE(LIBUSB_TRANSFER_NO_DEVICE);
ZV_SAME_VALUE(LIBUSB_TRANSFER_OVERFLOW);
// libusb's error codes are negative, which the signed long preserves.
ZV_SAME_VALUE(LIBUSB_ERROR_IO);
ZV_SAME_VALUE(LIBUSB_ERROR_NOT_FOUND);
ZV_SAME_VALUE(LIBUSB_ERROR_NOT_SUPPORTED);
ZV_SAME_VALUE(LIBUSB_ERROR_OTHER);
ZV_SAME_VALUE(LIBUSB_SPEED_UNKNOWN);
ZV_SAME_VALUE(LIBUSB_SPEED_LOW);
ZV_SAME_VALUE(LIBUSB_SPEED_SUPER_PLUS);
ZV_SAME_VALUE(LIBUSB_CAP_HAS_HOTPLUG);
ZV_SAME_VALUE(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
ZV_SAME_VALUE(LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT);
ZV_SAME_VALUE(LIBUSB_HOTPLUG_ENUMERATE);
ZV_SAME_VALUE(LIBUSB_CLASS_HUB);
ZV_SAME_VALUE(LIBUSB_CLASS_MISCELLANEOUS);

#undef ZV_SAME_FIELD
#undef ZV_SAME_SIZE
#undef ZV_SAME_VALUE

} // namespace
