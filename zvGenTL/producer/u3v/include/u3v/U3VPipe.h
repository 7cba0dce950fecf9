#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// One USB endpoint of a USB3 Vision device or stream with its packet buffer. The device module creates and owns the
// pipes; the back end transfers through them.
class U3VPipe
{
public:
    // A buffer of bufferSize bytes (zero-filled), none for 0.
    U3VPipe(uint8_t interfaceNumber, uint8_t endpointAddress, uint64_t maximumTransferSize, size_t bufferSize);
    U3VPipe(const U3VPipe&) = delete;
    U3VPipe& operator=(const U3VPipe&) = delete;

    uint8_t getInterfaceNumber() const { return interfaceNumber_; }
    // Bit 7 set for IN.
    uint8_t getEndpointAddress() const { return endpointAddress_; }
    // The endpoint's wMaxPacketSize as found in the descriptors.
    uint64_t getMaximumTransferSize() const { return maximumTransferSize_; }
    uint8_t* getBuffer() const { return buffer_.get(); }
    size_t getBufferSize() const { return bufferSize_; }
    // Replaces the buffer by a zero-filled one of size bytes (none for 0).
    void resizeBuffer(size_t size);

private:
    uint8_t interfaceNumber_;
    uint8_t endpointAddress_;
    uint64_t maximumTransferSize_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t bufferSize_ = 0;
};
