#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// One receive buffer of a device's event thread: zero-filled memory of the event transfer length. The back end adds
// the USB transfer that fills it.
class U3VEventBuffer
{
public:
    explicit U3VEventBuffer(size_t size) : m_pData(std::make_unique<uint8_t[]>(size)), m_size(size) {}
    virtual ~U3VEventBuffer() = default;
    U3VEventBuffer(const U3VEventBuffer&) = delete;
    U3VEventBuffer& operator=(const U3VEventBuffer&) = delete;

    uint8_t* GetData() const { return m_pData.get(); }
    size_t GetSize() const { return m_size; }
    // Gives the buffer's USB transfer back; only once libusb no longer holds it.
    virtual void ReleaseTransfer() {}

private:
    std::unique_ptr<uint8_t[]> m_pData;
    size_t m_size;
};
