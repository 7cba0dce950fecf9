#pragma once

#include <cstdint>
#include <sys/time.h>
#include <sys/types.h>

// The part of libusb-1.0's binary interface that the producer uses through the functions it loads at run time, so
// that it needs neither libusb's header nor its library at build time: the published structure layouts and constant
// values under their published names, in the global namespace as in libusb's own header, so that the function types
// the producer calls through are libusb's. No translation unit includes both headers.

struct libusb_context;
struct libusb_device;
struct libusb_device_handle;

struct libusb_version
{
    const uint16_t major;
    const uint16_t minor;
    const uint16_t micro;
    const uint16_t nano;
    const char* rc;
    const char* describe;
};

// The 18-byte USB device descriptor, multi-byte fields in host order.
struct libusb_device_descriptor
{
    uint8_t bLength;
    uint8_t bDescriptorType;
    uint16_t bcdUSB;
    uint8_t bDeviceClass;
    uint8_t bDeviceSubClass;
    uint8_t bDeviceProtocol;
    uint8_t bMaxPacketSize0;
    uint16_t idVendor;
    uint16_t idProduct;
    uint16_t bcdDevice;
    uint8_t iManufacturer;
    uint8_t iProduct;
    uint8_t iSerialNumber;
    uint8_t bNumConfigurations;
};

// In the descriptor types below, extra holds extra_length bytes of the descriptors that libusb did not parse
// (class-specific ones); extra may be null when extra_length is 0.
struct libusb_endpoint_descriptor
{
    uint8_t bLength;
    uint8_t bDescriptorType;
    uint8_t bEndpointAddress;
    uint8_t bmAttributes;
    uint16_t wMaxPacketSize;
    uint8_t bInterval;
    uint8_t bRefresh;
    uint8_t bSynchAddress;
    const unsigned char* extra;
    int extra_length;
};

struct libusb_interface_descriptor
{
    uint8_t bLength;
    uint8_t bDescriptorType;
    uint8_t bInterfaceNumber;
    uint8_t bAlternateSetting;
    uint8_t bNumEndpoints;
    uint8_t bInterfaceClass;
    uint8_t bInterfaceSubClass;
    uint8_t bInterfaceProtocol;
    uint8_t iInterface;
    const libusb_endpoint_descriptor* endpoint; // bNumEndpoints entries
    const unsigned char* extra;
    int extra_length;
};

struct libusb_interface
{
    const libusb_interface_descriptor* altsetting; // num_altsetting entries
    int num_altsetting;
};

struct libusb_config_descriptor
{
    uint8_t bLength;
    uint8_t bDescriptorType;
    uint16_t wTotalLength;
    uint8_t bNumInterfaces;
    uint8_t bConfigurationValue;
    uint8_t iConfiguration;
    uint8_t bmAttributes;
    uint8_t MaxPower;
    const libusb_interface* interface; // bNumInterfaces entries
    const unsigned char* extra;
    int extra_length;
};

enum libusb_transfer_status
{
    LIBUSB_TRANSFER_COMPLETED = 0,
    LIBUSB_TRANSFER_ERROR = 1,
    LIBUSB_TRANSFER_TIMED_OUT = 2,
    LIBUSB_TRANSFER_CANCELLED = 3,
    LIBUSB_TRANSFER_STALL = 4,
    LIBUSB_TRANSFER_NO_DEVICE = 5,
    LIBUSB_TRANSFER_OVERFLOW = 6
};

struct libusb_iso_packet_descriptor
{
    unsigned int length;
    unsigned int actual_length;
    libusb_transfer_status status;
};

struct libusb_transfer;
using libusb_transfer_cb_fn = void (*)(libusb_transfer* transfer);

// Allocated and freed only by libusb (libusb_alloc_transfer, libusb_free_transfer).
struct libusb_transfer
{
    libusb_device_handle* dev_handle;
    uint8_t flags;
    unsigned char endpoint;
    unsigned char type;
    unsigned int timeout;
    libusb_transfer_status status;
    int length;
    int actual_length;
    libusb_transfer_cb_fn callback;
    void* user_data;
    unsigned char* buffer;
    int num_iso_packets;
    libusb_iso_packet_descriptor iso_packet_desc[0];
};

typedef enum
{
    LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED = 1 << 0,
    LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT = 1 << 1
} libusb_hotplug_event;

typedef enum
{
    LIBUSB_HOTPLUG_ENUMERATE = 1 << 0
} libusb_hotplug_flag;

typedef int libusb_hotplug_callback_handle;
typedef int (*libusb_hotplug_callback_fn)(libusb_context* ctx, libusb_device* device, libusb_hotplug_event event,
                                          void* user_data);

enum libusb_error
{
    LIBUSB_SUCCESS = 0,
    LIBUSB_ERROR_IO = -1,
    LIBUSB_ERROR_INVALID_PARAM = -2,
    LIBUSB_ERROR_ACCESS = -3,
    LIBUSB_ERROR_NO_DEVICE = -4,
    LIBUSB_ERROR_NOT_FOUND = -5,
    LIBUSB_ERROR_BUSY = -6,
    LIBUSB_ERROR_TIMEOUT = -7,
    LIBUSB_ERROR_OVERFLOW = -8,
    LIBUSB_ERROR_PIPE = -9,
    LIBUSB_ERROR_INTERRUPTED = -10,
    LIBUSB_ERROR_NO_MEM = -11,
    LIBUSB_ERROR_NOT_SUPPORTED = -12,
    LIBUSB_ERROR_OTHER = -99
};

enum libusb_speed
{
    LIBUSB_SPEED_UNKNOWN = 0,
    LIBUSB_SPEED_LOW = 1,
    LIBUSB_SPEED_FULL = 2,
    LIBUSB_SPEED_HIGH = 3,
    LIBUSB_SPEED_SUPER = 4,
    LIBUSB_SPEED_SUPER_PLUS = 5
};

enum libusb_capability
{
    LIBUSB_CAP_HAS_CAPABILITY = 0x0000,
    LIBUSB_CAP_HAS_HOTPLUG = 0x0001
};

enum libusb_class_code
{
    LIBUSB_CLASS_HUB = 0x09,
    LIBUSB_CLASS_MISCELLANEOUS = 0xEF
};
