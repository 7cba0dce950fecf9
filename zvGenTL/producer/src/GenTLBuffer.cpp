#include "praxen/GenTLBuffer.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>

namespace zv {

namespace {

// The three registers of the buffer port, in the order of their addresses.
constexpr uint64_t kUserDataLengthRegister = 0x00;
constexpr uint64_t kBufferSizeRegister = 0x08;
constexpr uint64_t kUserPointerRegister = 0x10;
constexpr size_t kRegisterMapBytes = 24;
constexpr uint64_t kUserDataLength = 8;

bool isPayloadAddress(uint64_t address)
{
    return address >= kBufferPayloadWindowAddress && address < kBufferPayloadWindowEnd;
}

} // namespace

BufferAllocator_Heap::~BufferAllocator_Heap()
{
    Free();
}

uint8_t* BufferAllocator_Heap::Allocate(size_t size, size_t alignment)
{
    Free();
    size_t rawSize = size;
    if (alignment != 0 && __builtin_add_overflow(size, alignment - 1, &rawSize))
        throw std::bad_array_new_length();
    m_pRawMemory = new uint8_t[rawSize];
    m_rawSize = rawSize;
    if (!std::has_single_bit(alignment))
        throw std::invalid_argument("align: Invalid alignment");
    const uintptr_t raw = reinterpret_cast<uintptr_t>(m_pRawMemory);
    return m_pRawMemory + ((alignment - raw % alignment) % alignment);
}

void BufferAllocator_Heap::Free()
{
    delete[] m_pRawMemory;
    m_pRawMemory = nullptr;
    m_rawSize = 0;
}

GenTLBuffer::GenTLBuffer(void* pMemory, size_t size, void* pUserPointer, uint64_t timestampFrequency,
                         const ILogMsgWriter* pLogWriter, size_t alignment, std::unique_ptr<BufferAllocator> pAllocator)
    : TransportLayerLibInternalPort(mtBuffer, nullptr), m_pAllocator(std::move(pAllocator)),
      m_registers({{0, kRegisterMapBytes, false}}), m_bufferSize(size), m_pUserPointer(pUserPointer),
      m_timestampFrequency(timestampFrequency), m_pLogWriter(pLogWriter), m_sizeFilled(size)
{
    m_registers.Write64(kUserDataLengthRegister, kUserDataLength);
    m_registers.Write64(kBufferSizeRegister, size);
    m_registers.Write64(kUserPointerRegister, reinterpret_cast<uintptr_t>(pUserPointer));
    if (pMemory != nullptr) {
        m_pPayload = static_cast<uint8_t*>(pMemory);
        return;
    }
    if (!m_pAllocator)
        m_pAllocator = std::make_unique<BufferAllocator_Heap>();
    m_pPayload = m_pAllocator->Allocate(size, alignment);
}

GenTLBuffer::~GenTLBuffer() = default;

std::string GenTLBuffer::GetPortID() const
{
    return sprintf("Buffer_%p", static_cast<const void*>(this));
}

std::pair<uint64_t, size_t> GenTLBuffer::PayloadRange(uint64_t address, size_t requested) const
{
    const uint64_t offset = address - kBufferPayloadWindowAddress;
    if (offset >= m_bufferSize)
        throw ETLInvalidAddress(sprintf("Invalid address(0x%lx) for this port", address));
    return {offset, static_cast<size_t>(std::min<uint64_t>(requested, m_bufferSize - offset))};
}

void GenTLBuffer::Read(uint64_t address, void* pBuffer, size_t* piSize)
{
    if (!isPayloadAddress(address)) {
        TransportLayerLibInternalPort::Read(address, pBuffer, piSize);
        return;
    }
    const size_t requested = *piSize;
    const auto [offset, count] = PayloadRange(address, requested);
    std::memcpy(pBuffer, m_pPayload + offset, count);
    if (count < requested) {
        *piSize = count;
        throw ETLInvalidAddress(sprintf("Too much data requested (wanted: %zu, possible at address 0x%lx: %zu)",
                                        requested, address, count));
    }
}

void GenTLBuffer::Write(uint64_t address, const void* pBuffer, size_t* piSize)
{
    if (!isPayloadAddress(address)) {
        TransportLayerLibInternalPort::Write(address, pBuffer, piSize);
        return;
    }
    const size_t requested = *piSize;
    const auto [offset, count] = PayloadRange(address, requested);
    std::memcpy(m_pPayload + offset, pBuffer, count);
    if (count < requested) {
        *piSize = count;
        throw ETLInvalidAddress(
            sprintf("Attempt to write too much data (attempted: %zu, possible at address 0x%lx: %zu", requested,
                    address, count));
    }
}

uint8_t* GenTLBuffer::GetRegisterMemory(uint64_t address, uint32_t* pWritable, size_t* pSectionSize, size_t* pOffset)
{
    if (pWritable)
        *pWritable = 0;
    const bool payload = address >= kBufferPayloadWindowAddress;
    if (pSectionSize)
        *pSectionSize = payload ? m_bufferSize : kRegisterMapBytes;
    if (pOffset)
        *pOffset = payload ? address - kBufferPayloadWindowAddress : address;
    return payload ? m_pPayload : m_registers.At(0, kRegisterMapBytes);
}

uint64_t GenTLBuffer::GetTransferredByteCount() const
{
    return m_sizeFilled;
}

void GenTLBuffer::Reset()
{
    m_delivery = DeliveryState();
    m_pixelFormat = kPixelFormatMono8;
    m_flags = 0;
    m_sizeFilled = 0;
}

bool GenTLBuffer::SetFlags(bool set, uint32_t mask)
{
    const uint32_t before = set ? m_flags.fetch_or(mask) : m_flags.fetch_and(~mask);
    return (before & mask) != 0;
}

void GenTLBuffer::SetSizeFilled(size_t sizeFilled)
{
    if (sizeFilled > m_bufferSize) {
        m_pLogWriter->writeError("%s(%d): The buffer size filled(%zu) seems to be larger than the actual buffer "
                                 "size(%ld). Clipping to the actual buffer size.\n",
                                 "SetSizeFilled", __LINE__, sizeFilled, static_cast<long>(m_bufferSize));
        sizeFilled = static_cast<size_t>(m_bufferSize);
    }
    m_sizeFilled = sizeFilled;
}

void GenTLBuffer::SetImageOffsetAndSize(size_t xOffset, size_t yOffset, size_t width, size_t height)
{
    m_delivery.xOffset = xOffset;
    m_delivery.yOffset = yOffset;
    m_delivery.width = width;
    m_delivery.height = height;
}

bool GenTLBuffer::IncrementQueueCount()
{
    std::scoped_lock lock(m_queueCountLock);
    if (m_queueCount == 0xFFFFFFFF)
        return false;
    ++m_queueCount;
    return true;
}

bool GenTLBuffer::DecrementQueueCount()
{
    std::scoped_lock lock(m_queueCountLock);
    if (m_queueCount == 0)
        return false;
    --m_queueCount;
    return true;
}

uint32_t GenTLBuffer::GetQueueCount() const
{
    std::scoped_lock lock(m_queueCountLock);
    return m_queueCount;
}

} // namespace zv
