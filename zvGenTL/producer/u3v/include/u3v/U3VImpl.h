#pragma once

#include "u3v/DeviceEnumerator.h"
#include "u3v/libusbTypes.h"

#include <cstdint>
#include <set>

// The libusb state of one USB3 Vision device: its handle while open, its entry of the enumerator's list and the
// streaming interfaces its streams claimed.
class U3VImpl
{
public:
    U3VImpl() = default;
    explicit U3VImpl(const libusbx::DeviceInfo& deviceInfo) : deviceInfo_(deviceInfo) {}
    // An open handle: releases the claimed streaming interfaces and closes it.
    ~U3VImpl();
    U3VImpl(const U3VImpl&) = delete;
    U3VImpl& operator=(const U3VImpl&) = delete;

    // Releases the claimed streaming interfaces and closes the handle; nothing while none is open.
    void CloseHandle();

    libusb_device_handle* handle_ = nullptr;
    // pDevice_ is null until the enumerator has found the device.
    libusbx::DeviceInfo deviceInfo_;
    std::set<uint8_t> claimedStreamingInterfaces_;
};
