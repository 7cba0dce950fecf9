/*
 * Holds one acquisition buffer: its payload memory, a small register map, the state of the last
 * delivery and the answers to queries about them. Port addresses in the payload window go straight
 * to the payload bytes, while others are left to the base port. SetFlags, SetSizeFilled and
 * SetImageOffsetAndSize record a delivery; GetInfo, GetPartInfo and GetChunkData read it back, and
 * Reset wipes it. Info queries settle the data type first and the value second. Chunk data is
 * parsed on first request and kept for later calls.
 */
#include "praxen/GenTLBuffer.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "gentlcommon/GenTLExtensions.h"
#include "gentlcommon/genTLHelpers.h"
#include "gentlcommon/genTLTexts.h"

#include <algorithm>
#include <bit>
#include <cstddef>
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
// Three 8-byte registers at 0x00, 0x08 and 0x10 make 24 bytes; adding a register means raising
// this as well.
constexpr size_t kRegisterMapBytes = 24;
constexpr uint64_t kUserDataLength = 8;

// The end is exclusive. Read and Write choose between payload and registers with this test, and it
// also keeps the subtraction in PayloadRange from wrapping.
bool isPayloadAddress(uint64_t address)
{
    return address >= kBufferPayloadWindowAddress && address < kBufferPayloadWindowEnd;
}

} // namespace

BufferAllocator_Heap::~BufferAllocator_Heap()
{
    Free();
}

// Any earlier block is released first, so a pointer from a previous call is dead after this one.
// The returned pointer may lie inside the raw block, so the memory must be released through Free
// and not with delete[] on the result.
uint8_t* BufferAllocator_Heap::Allocate(size_t size, size_t alignment)
{
    Free();
    size_t rawSize = size;
    // Up to alignment - 1 bytes may be skipped at the front, so that many are added: size 100 with
    // alignment 16 allocates 115. A sum that overflows size_t throws instead of giving a tiny
    // block.
    if (alignment != 0 && __builtin_add_overflow(size, alignment - 1, &rawSize))
        throw std::bad_array_new_length();
    m_pRawMemory = new uint8_t[rawSize];
    m_rawSize = rawSize;
    // Powers of two pass, while 0 and 12 throw. The block is already stored in m_pRawMemory by
    // then, so Free or the destructor still releases it.
    if (!std::has_single_bit(alignment))
        throw std::invalid_argument("align: Invalid alignment");
    const uintptr_t raw = reinterpret_cast<uintptr_t>(m_pRawMemory);
    // With alignment 16, a raw address ending in 0x8 gives 16 - 8 = 8 bytes to skip. An address
    // that is already aligned gives 16 - 0 = 16, which the outer modulo turns into 0.
    return m_pRawMemory + ((alignment - raw % alignment) % alignment);
}

void BufferAllocator_Heap::Free()
{
    // delete[] on null does nothing and the pointer is nulled afterwards, so Free may be called
    // repeatedly.
    delete[] m_pRawMemory;
    m_pRawMemory = nullptr;
    m_rawSize = 0;
}

// Takes over pAllocator but not pMemory: memory passed in by the caller is used as it is, without
// applying the alignment, and is not freed by the destructor. Without pMemory the payload comes
// from the allocator and lives as long as that does. m_sizeFilled starts at the full size until
// SetSizeFilled or Reset changes it.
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
    // A caller may supply its own allocator; the heap is the fallback.
    if (!m_pAllocator)
        m_pAllocator = std::make_unique<BufferAllocator_Heap>();
    m_pPayload = m_pAllocator->Allocate(size, alignment);
}

GenTLBuffer::~GenTLBuffer() = default;

std::string GenTLBuffer::GetPortID() const
{
    // The object's address makes the ID differ between buffers that are alive at the same time.
    return sprintf("Buffer_%p", static_cast<const void*>(this));
}

// Turns a port address into an offset and the number of bytes that can be moved there. In a
// 100-byte buffer, offset 90 with 20 bytes requested gives a count of 10; offset 100 throws, even
// for a request of 0 bytes. The address must not lie below the window start.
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
    // The requested size is saved because *piSize may be overwritten with the bytes really copied.
    // A request past the end still copies what fits, reports that count and then throws, so the
    // output is valid up to *piSize despite the exception.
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
    // As in Read, the part that fits has already been copied when the exception is thrown.
    std::memcpy(m_pPayload + offset, pBuffer, count);
    if (count < requested) {
        *piSize = count;
        throw ETLInvalidAddress(
            sprintf("Attempt to write too much data (attempted: %zu, possible at address 0x%lx: %zu", requested,
                    address, count));
    }
}

// Describes the section an address falls into and returns the start of that section, not the
// address itself; the caller adds *pOffset. Address 0x10 yields the register map with size 24 and
// offset 16. Each out pointer may be null, and both sections are reported as not writable.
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

// Returns the buffer to a state without a delivery. Clearing the flags makes GetInfoValue refuse
// the commands listed in isUnavailableWhileNeverQueued, and clearing m_chunks makes GetChunkData
// parse again. Memory, registers, queue count, payload type and expected packet count stay as they
// are.
void GenTLBuffer::Reset()
{
    m_delivery = DeliveryState();
    m_pixelFormat = kPixelFormatMono8;
    m_flags = 0;
    m_sizeFilled = 0;
    m_parts.clear();
    m_chunks.clear();
}

// Sets or clears the mask bits in one read-modify-write step and tells whether any of them was set
// before. With flags 0x5, setting mask 0x6 leaves 0x7 and returns true, because 0x4 was already
// there.
bool GenTLBuffer::SetFlags(bool set, uint32_t mask)
{
    const uint32_t before = set ? m_flags.fetch_or(mask) : m_flags.fetch_and(~mask);
    return (before & mask) != 0;
}

void GenTLBuffer::SetSizeFilled(size_t sizeFilled)
{
    // Keeps m_sizeFilled within the buffer: 1200 reported for a 1000-byte buffer is logged and
    // stored as 1000.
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
    // Refusing at the 32-bit maximum keeps the count from wrapping to 0, which would make a queued
    // buffer look unqueued.
    if (m_queueCount == 0xFFFFFFFF)
        return false;
    ++m_queueCount;
    return true;
}

bool GenTLBuffer::DecrementQueueCount()
{
    std::scoped_lock lock(m_queueCountLock);
    // An unmatched decrement is refused, as 0 - 1 would wrap to 4294967295.
    if (m_queueCount == 0)
        return false;
    --m_queueCount;
    return true;
}

// The value is a snapshot and may be out of date once the lock is released. Increment and
// decrement test and change the count under a single lock, so their return values are the ones to
// act on.
uint32_t GenTLBuffer::GetQueueCount() const
{
    std::scoped_lock lock(m_queueCountLock);
    return m_queueCount;
}

namespace {

// A chunk tag is two 32-bit words, the chunk ID and the data length, and stands behind the data it
// describes.
constexpr size_t kChunkTagBytes = 8;
// Bits 16 to 23 of a 32-bit PFNC pixel format hold the bits per pixel: 0x01080001 shifted right by
// 16 and masked with 0xFF gives 8.
constexpr uint64_t kPixelSizeShift = 16;
constexpr uint64_t kPixelSizeMask = 0xFF;
constexpr double kNanosecondsPerSecond = 1000000000.0;

// A fixed-size answer: "%zu" in the too-small text for INFO_DATATYPE_SIZET answers, "%u" for all others.
template <typename T> void answerFixed(T value, bool sizeTyped, void* pBuffer, size_t* piSize)
{
    // A null buffer is a size query. Otherwise a size that is too small throws before anything is
    // written, and *piSize keeps the caller's value.
    if (pBuffer == nullptr) {
        *piSize = sizeof(T);
        return;
    }
    if (*piSize < sizeof(T)) {
        if (sizeTyped)
            throw ETLBufferTooSmall(sprintf("Buffer too small. Got %zu while %zu where needed", *piSize, sizeof(T)));
        throw ETLBufferTooSmall(sprintf("Buffer too small. Got %u while %u where needed",
                                        static_cast<unsigned>(*piSize), static_cast<unsigned>(sizeof(T))));
    }
    // Copied bytewise because the caller's buffer need not be aligned for T.
    std::memcpy(pBuffer, &value, sizeof(T));
    *piSize = sizeof(T);
}

void answerFixedBool(bool value, void* pBuffer, size_t* piSize)
{
    answerFixed<uint8_t>(value ? 1 : 0, false, pBuffer, piSize);
}

// A whole record of recordBytes: at least that much is written straight, less gets the first *piSize bytes of
// it; *piSize = recordBytes in every case.
template <typename F> void answerRecord(size_t recordBytes, void* pBuffer, size_t* piSize, F&& fill)
{
    if (pBuffer != nullptr && *piSize >= recordBytes) {
        fill(static_cast<uint8_t*>(pBuffer));
    } else if (pBuffer != nullptr && *piSize != 0) {
        // fill writes at fixed offsets across the whole record, so it cannot be given a short
        // buffer. The record is built in zeroed scratch memory and then cut: with *piSize 10 the
        // caller gets the first 10 bytes and still learns the full size.
        std::vector<uint8_t> record(recordBytes, 0);
        fill(record.data());
        std::memcpy(pBuffer, record.data(), *piSize);
    }
    *piSize = recordBytes;
}

// offset + sizeof(T) must lie inside the record. The call sites name T explicitly because it fixes
// how many bytes are written, whatever type the argument has.
template <typename T> void put(uint8_t* pRecord, size_t offset, T value)
{
    std::memcpy(pRecord + offset, &value, sizeof(T));
}

// Selects the commands that have no answer while no status flag is set, which is the state Reset
// leaves behind.
bool isUnavailableWhileNeverQueued(BUFFER_INFO_CMD iInfoCmd)
{
    // The range comparison relies on the numeric order of the enumerators: whatever lies from
    // WIDTH to TIMESTAMP_NS is covered, including a command added in between later.
    return iInfoCmd == BUFFER_INFO_TIMESTAMP || iInfoCmd == BUFFER_INFO_NEW_DATA ||
           iInfoCmd == BUFFER_INFO_IS_INCOMPLETE ||
           (iInfoCmd >= BUFFER_INFO_WIDTH && iInfoCmd <= BUFFER_INFO_TIMESTAMP_NS) ||
           iInfoCmd == BUFFER_INFO_CONTAINS_CHUNKDATA;
}

bool isChunkPayloadType(uint32_t payloadType)
{
    return payloadType == PAYLOAD_TYPE_CHUNK_DATA || payloadType == PAYLOAD_TYPE_CHUNK_ONLY;
}

// ticks / (frequency / 1e9), truncated toward zero and clamped to int64; frequency 0 gives the largest value for
// non-zero ticks.
int64_t timestampNs(uint64_t ticks, uint64_t frequency)
{
    // Leaving early for 0 ticks also avoids 0 / 0 when the frequency is 0. For 250 ticks at a
    // frequency of 125000000 the divisor is 0.125 and the result 2000 ns.
    if (ticks == 0)
        return 0;
    const double ns = static_cast<double>(ticks) / (static_cast<double>(frequency) / kNanosecondsPerSecond);
    // 2^63 as a double: anything at or above it (infinity included) is clamped.
    constexpr double kInt64Limit = 9223372036854775808.0;
    // The infinity that frequency 0 produces ends here, and the negated comparison would catch NaN
    // too. Converting such values to int64_t is undefined behaviour.
    if (!(ns < kInt64Limit))
        return INT64_MAX;
    return static_cast<int64_t>(ns);
}

// Clamped because the unsigned difference would wrap: 10 expected and 12 received gives 0.
uint64_t packetsMissing(uint64_t expected, uint64_t received)
{
    return expected > received ? expected - received : 0;
}

} // namespace

// Tells the type of an answer without looking at the buffer's state. A command listed here can
// still fail in GetInfoValue: BUFFER_INFO_FILENAME has a type but is answered there with
// ETLNotImplemented. A new command needs an entry in both switches.
INFO_DATATYPE GenTLBuffer::GetInfoDataType(BUFFER_INFO_CMD iInfoCmd) const
{
    switch (iInfoCmd) {
    case BUFFER_INFO_BASE:
    case BUFFER_INFO_USER_PTR:
        return INFO_DATATYPE_PTR;
    // GetInfoValue writes these answers as 8-byte integers, so a command moved to another group
    // here needs its answerFixed type checked as well.
    case BUFFER_INFO_SIZE:
    case BUFFER_INFO_SIZE_FILLED:
    case BUFFER_INFO_WIDTH:
    case BUFFER_INFO_HEIGHT:
    case BUFFER_INFO_XOFFSET:
    case BUFFER_INFO_YOFFSET:
    case BUFFER_INFO_XPADDING:
    case BUFFER_INFO_YPADDING:
    case BUFFER_INFO_IMAGEOFFSET:
    case BUFFER_INFO_PAYLOADTYPE:
    case BUFFER_INFO_DELIVERED_IMAGEHEIGHT:
    case BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE:
    case BUFFER_INFO_DATA_SIZE:
        return INFO_DATATYPE_SIZET;
    case BUFFER_INFO_TIMESTAMP:
    case BUFFER_INFO_FRAMEID:
    case BUFFER_INFO_PIXELFORMAT:
    case BUFFER_INFO_PIXELFORMAT_NAMESPACE:
    case BUFFER_INFO_CHUNKLAYOUTID:
    case BUFFER_INFO_TIMESTAMP_NS:
    case BUFFER_INFO_NUM_PACKETS_MISSING:
    case BUFFER_INFO_NUM_PACKETS_RECOVERED:
    case BUFFER_INFO_NUM_RETRANSMITS_ISSUED:
        return INFO_DATATYPE_UINT64;
    case BUFFER_INFO_NEW_DATA:
    case BUFFER_INFO_IS_QUEUED:
    case BUFFER_INFO_IS_ACQUIRING:
    case BUFFER_INFO_IS_INCOMPLETE:
    case BUFFER_INFO_IMAGEPRESENT:
    case BUFFER_INFO_DATA_LARGER_THAN_BUFFER:
    case BUFFER_INFO_CONTAINS_CHUNKDATA:
    case BUFFER_INFO_IS_COMPOSITE:
    case BUFFER_INFO_IS_CORRUPT:
        return INFO_DATATYPE_BOOL8;
    case BUFFER_INFO_TLTYPE:
    case BUFFER_INFO_FILENAME:
        return INFO_DATATYPE_STRING;
    case BUFFER_INFO_PIXEL_ENDIANNESS:
        return INFO_DATATYPE_INT32;
    case BUFFER_INFO_FULL:
        return INFO_DATATYPE_BUFFER;
    default:
        throw ETLInvalidParameter(
            sprintf("Invalid or unsupported iInfoCmd parameter(%d) in data type section", iInfoCmd));
    }
}

// Works in two stages: the first switch decides whether payload type and flags allow the query,
// the second writes the value. A refusal therefore comes even when pBuffer is null and the caller
// only asks for the size.
void GenTLBuffer::GetInfoValue(BUFFER_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize)
{
    // The flags are read once, so the availability checks and the reported bits belong to the same
    // moment even if SetFlags runs meanwhile.
    const uint32_t flags = GetFlags();
    if (flags == 0 && isUnavailableWhileNeverQueued(iInfoCmd))
        throw ETLResourceOrDataNotAvailable(
            sprintf("Information '%s' is currently not available for this buffer", BufferInfoCmdToString(iInfoCmd)));
    const bool imagePresent = (flags & bsImagePresent) != 0;
    bool available = true;
    switch (iInfoCmd) {
    // Geometry and pixel format depend on the image flag and not on the payload type, so an image
    // payload without that flag is refused as well.
    case BUFFER_INFO_WIDTH:
    case BUFFER_INFO_HEIGHT:
    case BUFFER_INFO_XOFFSET:
    case BUFFER_INFO_YOFFSET:
    case BUFFER_INFO_XPADDING:
    case BUFFER_INFO_YPADDING:
    case BUFFER_INFO_PIXELFORMAT:
    case BUFFER_INFO_DELIVERED_IMAGEHEIGHT:
        available = imagePresent;
        break;
    case BUFFER_INFO_IMAGEOFFSET:
        if (!imagePresent)
            throw ETLResourceOrDataNotAvailable(
                sprintf("BUFFER_INFO_IMAGEOFFSET not available for this buffer(payload type: %s)",
                        PayloadTypeToString(static_cast<int32_t>(m_payloadType))));
        break;
    case BUFFER_INFO_IMAGEPRESENT:
        // Other payload types, multi-part among them, get an exception here rather than the answer
        // false.
        available = m_payloadType == PAYLOAD_TYPE_IMAGE || isChunkPayloadType(m_payloadType);
        break;
    case BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE:
    case BUFFER_INFO_CHUNKLAYOUTID:
        available = isChunkPayloadType(m_payloadType);
        break;
    default:
        break;
    }
    if (!available)
        throw ETLResourceOrDataNotAvailable(sprintf("'%s' is not available for this buffer(payload type: %s)",
                                                    BufferInfoCmdToString(iInfoCmd),
                                                    PayloadTypeToString(static_cast<int32_t>(m_payloadType))));

    switch (iInfoCmd) {
    case BUFFER_INFO_BASE:
        answerFixed<uint64_t>(reinterpret_cast<uintptr_t>(m_pPayload), false, pBuffer, piSize);
        return;
    case BUFFER_INFO_SIZE:
        answerFixed<uint64_t>(m_bufferSize, true, pBuffer, piSize);
        return;
    case BUFFER_INFO_USER_PTR:
        answerFixed<uint64_t>(reinterpret_cast<uintptr_t>(m_pUserPointer), false, pBuffer, piSize);
        return;
    case BUFFER_INFO_TIMESTAMP:
        answerFixed<uint64_t>(m_delivery.timestamp, false, pBuffer, piSize);
        return;
    case BUFFER_INFO_NEW_DATA:
        answerFixedBool((flags & bsNewData) != 0, pBuffer, piSize);
        return;
    case BUFFER_INFO_IS_QUEUED:
        answerFixedBool((flags & bsQueued) != 0, pBuffer, piSize);
        return;
    case BUFFER_INFO_IS_ACQUIRING:
        answerFixedBool((flags & bsAcquiring) != 0, pBuffer, piSize);
        return;
    case BUFFER_INFO_IS_INCOMPLETE:
        answerFixedBool((flags & bsIncomplete) != 0, pBuffer, piSize);
        return;
    case BUFFER_INFO_TLTYPE:
        CopyStringToUserBuffer(GetTLType(), static_cast<char*>(pBuffer), piSize);
        return;
    case BUFFER_INFO_SIZE_FILLED:
        answerFixed<uint64_t>(m_sizeFilled, true, pBuffer, piSize);
        return;
    case BUFFER_INFO_WIDTH:
        answerFixed<uint64_t>(m_delivery.width, true, pBuffer, piSize);
        return;
    case BUFFER_INFO_HEIGHT:
    // No separate delivered height is kept, so both commands read the same field.
    case BUFFER_INFO_DELIVERED_IMAGEHEIGHT:
        answerFixed<uint64_t>(m_delivery.height, true, pBuffer, piSize);
        return;
    case BUFFER_INFO_XOFFSET:
        answerFixed<uint64_t>(m_delivery.xOffset, true, pBuffer, piSize);
        return;
    case BUFFER_INFO_YOFFSET:
        answerFixed<uint64_t>(m_delivery.yOffset, true, pBuffer, piSize);
        return;
    case BUFFER_INFO_XPADDING:
        answerFixed<uint64_t>(m_delivery.xPadding, true, pBuffer, piSize);
        return;
    case BUFFER_INFO_YPADDING:
        answerFixed<uint64_t>(m_delivery.yPadding, true, pBuffer, piSize);
        return;
    case BUFFER_INFO_FRAMEID:
        answerFixed<uint64_t>(m_delivery.frameID, false, pBuffer, piSize);
        return;
    case BUFFER_INFO_IMAGEPRESENT:
        answerFixedBool(imagePresent, pBuffer, piSize);
        return;
    case BUFFER_INFO_IMAGEOFFSET:
        // The offset is a constant 0, and GetFullInfo writes the same value into its record.
        answerFixed<uint64_t>(0, true, pBuffer, piSize);
        return;
    case BUFFER_INFO_PAYLOADTYPE:
        // The cast to a signed 32-bit value comes first, so a payload type of 0xFFFFFFFF is
        // widened to -1 and not to 4294967295.
        answerFixed<int64_t>(static_cast<int32_t>(m_payloadType), true, pBuffer, piSize);
        return;
    case BUFFER_INFO_PIXELFORMAT:
        answerFixed<uint64_t>(m_pixelFormat, false, pBuffer, piSize);
        return;
    case BUFFER_INFO_PIXELFORMAT_NAMESPACE:
        answerFixed<uint64_t>(GetPixelFormatNamespace(), false, pBuffer, piSize);
        return;
    case BUFFER_INFO_DELIVERED_CHUNKPAYLOADSIZE:
        answerFixed<uint64_t>(m_delivery.chunkPayloadSize, true, pBuffer, piSize);
        return;
    case BUFFER_INFO_CHUNKLAYOUTID:
        answerFixed<uint64_t>(m_delivery.chunkLayoutID, false, pBuffer, piSize);
        return;
    case BUFFER_INFO_FILENAME:
    case BUFFER_INFO_IS_COMPOSITE:
        throw ETLNotImplemented(sprintf("'%s' not implemented", BufferInfoCmdToString(iInfoCmd)));
    case BUFFER_INFO_PIXEL_ENDIANNESS:
        answerFixed<int32_t>(static_cast<int32_t>(m_pixelEndianness), false, pBuffer, piSize);
        return;
    case BUFFER_INFO_DATA_SIZE:
        answerFixed<uint64_t>(m_delivery.dataSize, true, pBuffer, piSize);
        return;
    case BUFFER_INFO_TIMESTAMP_NS:
        answerFixed<int64_t>(timestampNs(m_delivery.timestamp, m_timestampFrequency), false, pBuffer, piSize);
        return;
    case BUFFER_INFO_DATA_LARGER_THAN_BUFFER:
        answerFixedBool((flags & bsDataLargerThanBuffer) != 0, pBuffer, piSize);
        return;
    case BUFFER_INFO_CONTAINS_CHUNKDATA:
        // Derived from the chunk payload size and not from a flag, which is the same test
        // GetChunkData makes before parsing.
        answerFixedBool(m_delivery.chunkPayloadSize != 0, pBuffer, piSize);
        return;
    case BUFFER_INFO_FULL:
        // A buffer shorter than the record is accepted and partly filled here, while the
        // fixed-size answers throw.
        answerRecord(kBufferInfoFullBytes, pBuffer, piSize, [this](uint8_t* pRecord) { GetFullInfo(pRecord); });
        return;
    case BUFFER_INFO_NUM_PACKETS_MISSING:
        answerFixed<uint64_t>(packetsMissing(m_packetsExpected, m_delivery.packetsReceived), false, pBuffer, piSize);
        return;
    case BUFFER_INFO_NUM_PACKETS_RECOVERED:
        answerFixed<uint64_t>(m_delivery.packetsRecovered, false, pBuffer, piSize);
        return;
    case BUFFER_INFO_NUM_RETRANSMITS_ISSUED:
        answerFixed<uint64_t>(m_delivery.resendsIssued, false, pBuffer, piSize);
        return;
    case BUFFER_INFO_IS_CORRUPT:
        answerFixedBool((flags & bsCorrupt) != 0, pBuffer, piSize);
        return;
    // Unknown commands pass the first switch through its default branch and are rejected here.
    default:
        throw ETLInvalidParameter(sprintf("Invalid or unsupported iInfoCmd parameter(%d) in value section", iInfoCmd));
    }
}

void GenTLBuffer::GetInfo(BUFFER_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer, size_t* piSize)
{
    // Either pointer may be null to skip that half. The type is stored before the value is looked
    // up, so *piType is set even when GetInfoValue throws.
    if (piType != nullptr)
        *piType = GetInfoDataType(iInfoCmd);
    if (piSize != nullptr)
        GetInfoValue(iInfoCmd, pBuffer, piSize);
}

// Writes the fields at their offsetof positions; pRecord must have room for kBufferInfoFullBytes,
// which answerRecord ensures. Nothing is refused for missing data, unlike in the single queries: a
// width without an image is written as it is stored.
void GenTLBuffer::GetFullInfo(uint8_t* pRecord) const
{
    const uint32_t flags = GetFlags();
    const uint64_t pixelFormatNamespace = GetPixelFormatNamespace();
    const auto flag = [flags](uint32_t bit) { return static_cast<uint8_t>((flags & bit) != 0 ? 1 : 0); };
    put<uint8_t>(pRecord, offsetof(BufferInfoFullRecord, isIncomplete), flag(bsIncomplete));
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, sizeFilled), m_sizeFilled);
    put<uint8_t>(pRecord, offsetof(BufferInfoFullRecord, noNewData), flag(bsNoNewData));
    put<uint8_t>(pRecord, offsetof(BufferInfoFullRecord, timedOut), flag(bsGivenUpAfterTimeout));
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, frameID), m_delivery.frameID);
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, packetsMissing),
                  packetsMissing(m_packetsExpected, m_delivery.packetsReceived));
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, packetsRecovered), m_delivery.packetsRecovered);
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, retransmitsIssued), m_delivery.resendsIssued);
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, packetPayloadSize), m_delivery.payloadBytesPerPacket);
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, pixelFormatNamespace), pixelFormatNamespace);
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, pixelFormat), m_pixelFormat);
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, timestamp), m_delivery.timestamp);
    put<int64_t>(pRecord, offsetof(BufferInfoFullRecord, payloadType), static_cast<int32_t>(m_payloadType));
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, xOffset), m_delivery.xOffset);
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, yOffset), m_delivery.yOffset);
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, width), m_delivery.width);
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, height), m_delivery.height);
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, xPadding), m_delivery.xPadding);
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, yPadding), m_delivery.yPadding);
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, userPointer), reinterpret_cast<uintptr_t>(m_pUserPointer));
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, base), reinterpret_cast<uintptr_t>(m_pPayload));
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, imageOffset), 0);
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, deliveredChunkPayloadSize), m_delivery.chunkPayloadSize);
    put<uint8_t>(pRecord, offsetof(BufferInfoFullRecord, unprocessable), flag(bsTransferQueueFailed));
    put<uint8_t>(pRecord, offsetof(BufferInfoFullRecord, containsChunkData), m_delivery.chunkPayloadSize != 0 ? 1 : 0);
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, dataSize), GetTransferredByteCount());
    put<uint8_t>(pRecord, offsetof(BufferInfoFullRecord, imagePresent), flag(bsImagePresent));
    put<uint64_t>(pRecord, offsetof(BufferInfoFullRecord, chunkLayoutID), m_delivery.chunkLayoutID);
    put<uint8_t>(pRecord, offsetof(BufferInfoFullRecord, producerFlag), flag(bsReserved));
    // 1 only when one tick is exactly one nanosecond, so that the raw timestamp can be read as
    // nanoseconds.
    put<uint8_t>(pRecord, offsetof(BufferInfoFullRecord, timestampIsNs), m_timestampFrequency == 1000000000 ? 1 : 0);
    // The size check below applies to image payloads, and to others when the image flag is set.
    if (m_payloadType != PAYLOAD_TYPE_IMAGE && (flags & bsImagePresent) == 0)
        return;
    // Starts at 1 so that a buffer flagged as corrupt is reported without any calculation; the
    // geometry decides only when that flag is clear.
    uint8_t exceeds = 1;
    if ((flags & bsCorrupt) == 0) {
        const uint64_t width = m_delivery.width;
        uint64_t line = width;
        // A geometry whose size does not fit 64 bits exceeds every buffer.
        bool overflow = false;
        // Without a usable bit count, one byte per pixel is assumed. Otherwise a width of 640 at
        // 12 bits gives 640 * 12 / 8 = 960 bytes per line, rounded down when the bits do not fill
        // the last byte.
        if (pixelFormatNamespace == PIXELFORMAT_NAMESPACE_PFNC_32BIT && m_pixelFormat != 0) {
            const uint64_t bits = (m_pixelFormat >> kPixelSizeShift) & kPixelSizeMask;
            overflow = __builtin_mul_overflow(width, bits, &line);
            line /= 8;
        }
        // Computes (line + xPadding) * height + yPadding and stops at the first overflow, after
        // which needed is no longer consulted. Lines of 960 bytes, 480 of them and no padding need
        // 460800 bytes, so a buffer of 460799 bytes gives 1.
        uint64_t needed = 0;
        overflow = overflow || __builtin_add_overflow(line, m_delivery.xPadding, &needed) ||
                   __builtin_mul_overflow(needed, m_delivery.height, &needed) ||
                   __builtin_add_overflow(needed, m_delivery.yPadding, &needed);
        exceeds = overflow || needed > m_bufferSize ? 1 : 0;
    }
    put<uint8_t>(pRecord, offsetof(BufferInfoFullRecord, frameCorrupt), exceeds);
}

uint32_t GenTLBuffer::GetNumParts() const
{
    if (m_payloadType != PAYLOAD_TYPE_MULTI_PART)
        return 0;
    // The chunk data's record is not counted; without any record the count stays 0 rather than wrapping.
    size_t count = m_parts.size();
    // Three records with chunk data present count as 2 parts. Valid indexes run from 0 to count -
    // 1, so the record left out is the last one in m_parts.
    if (m_delivery.chunkPayloadSize != 0 && count != 0)
        --count;
    return static_cast<uint32_t>(std::min<size_t>(count, UINT32_MAX));
}

void GenTLBuffer::GetPartInfo(uint32_t partIndex, BUFFER_PART_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                              size_t* piSize)
{
    // The limit is GetNumParts and not m_parts.size(), which keeps the chunk data's record out of
    // reach. Testing for 0 first keeps count - 1 in the index error from wrapping.
    const uint32_t count = GetNumParts();
    if (count == 0)
        throw ETLNoData("This buffer does not contain any parts!");
    if (partIndex >= count)
        throw ETLInvalidIndex(sprintf("Part index(%u) is greater than the maximum allowed(%u)!", partIndex, count - 1));
    if (piType != nullptr)
        *piType = GetPartInfoDataType(iInfoCmd);
    if (piSize != nullptr)
        GetPartInfoValue(partIndex, iInfoCmd, pBuffer, piSize);
}

INFO_DATATYPE GenTLBuffer::GetPartInfoDataType(BUFFER_PART_INFO_CMD iInfoCmd) const
{
    switch (iInfoCmd) {
    case BUFFER_PART_INFO_BASE:
        return INFO_DATATYPE_PTR;
    case BUFFER_PART_INFO_DATA_SIZE:
    case BUFFER_PART_INFO_DATA_TYPE:
    case BUFFER_PART_INFO_WIDTH:
    case BUFFER_PART_INFO_HEIGHT:
    case BUFFER_PART_INFO_XOFFSET:
    case BUFFER_PART_INFO_YOFFSET:
    case BUFFER_PART_INFO_XPADDING:
    case BUFFER_PART_INFO_DELIVERED_IMAGEHEIGHT:
        return INFO_DATATYPE_SIZET;
    case BUFFER_PART_INFO_DATA_FORMAT:
    case BUFFER_PART_INFO_DATA_FORMAT_NAMESPACE:
    case BUFFER_PART_INFO_SOURCE_ID:
    case BUFFER_PART_INFO_REGION_ID:
    case BUFFER_PART_INFO_DATA_PURPOSE_ID:
        return INFO_DATATYPE_UINT64;
    case BUFFER_PART_INFO_FULL:
        return INFO_DATATYPE_BUFFER;
    default:
        throw ETLInvalidParameter(
            sprintf("Invalid or unsupported iInfoCmd parameter(%d) in data type section", iInfoCmd));
    }
}

void GenTLBuffer::GetPartInfoValue(uint32_t partIndex, BUFFER_PART_INFO_CMD iInfoCmd, void* pBuffer, size_t* piSize)
{
    // Compares with the full number of records, so a direct call can also read the chunk data's
    // record that GetPartInfo hides.
    if (partIndex >= m_parts.size())
        throw ETLInvalidIndex(sprintf("Part index(%u) is greater than the maximum allowed(%u)!", partIndex,
                                      static_cast<unsigned>(m_parts.empty() ? 0 : m_parts.size() - 1)));
    const BufferPartRecord& part = m_parts[partIndex];
    // Handled ahead of the range check because the whole record has no single field position.
    if (iInfoCmd == BUFFER_PART_INFO_FULL) {
        answerRecord(sizeof(BufferPartRecord), pBuffer, piSize,
                     [&part](uint8_t* pRecord) { std::memcpy(pRecord, &part, sizeof(part)); });
        return;
    }
    // The command number becomes a byte offset further down, so a value outside this range must
    // not get that far.
    if (iInfoCmd < BUFFER_PART_INFO_BASE || iInfoCmd > BUFFER_PART_INFO_DATA_PURPOSE_ID)
        throw ETLInvalidParameter(sprintf("Invalid or unsupported iInfoCmd parameter(%d) in value section", iInfoCmd));
    // The kNo constants mark an ID that was not given. Throwing keeps the marker from being taken
    // for a real ID; BUFFER_PART_INFO_FULL copies the record as it stands, markers included.
    if (iInfoCmd == BUFFER_PART_INFO_SOURCE_ID && part.sourceID == BufferPartRecord::kNoSourceID)
        throw ETLResourceOrDataNotAvailable(sprintf("Buffer part %u does not specify a source ID", partIndex));
    if (iInfoCmd == BUFFER_PART_INFO_REGION_ID && part.regionID == BufferPartRecord::kNoRegionID)
        throw ETLResourceOrDataNotAvailable(sprintf("Buffer part %u does not specify a region ID", partIndex));
    if (iInfoCmd == BUFFER_PART_INFO_DATA_PURPOSE_ID && part.dataPurposeID == BufferPartRecord::kNoDataPurposeID)
        throw ETLResourceOrDataNotAvailable(sprintf("Buffer part %u does not specify a purpose ID", partIndex));
    // Relies on BufferPartRecord starting with 8-byte fields in the order of the command numbers:
    // command 3 reads bytes 24 to 31. Reordering either the fields or the enumerators alone would
    // silently change the answers.
    uint64_t value = 0;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(&part) + sizeof(uint64_t) * static_cast<size_t>(iInfoCmd),
                sizeof(value));
    answerFixed<uint64_t>(value, GetPartInfoDataType(iInfoCmd) == INFO_DATATYPE_SIZET, pBuffer, piSize);
}

uint32_t GenTLBuffer::GetNumSegments() const
{
    throw ETLNotImplemented("The number of segments currently cannot be queried");
}

void GenTLBuffer::GetSegmentInfo(uint32_t segmentIndex, SEGMENT_INFO_CMD iInfoCmd, INFO_DATATYPE* piType, void* pBuffer,
                                 size_t* piSize)
{
    // piType is written without a further test, so this check has to stay first. The type is
    // stored before GetSegmentInfoValue throws, so a caller still receives it for a known command.
    CheckInfoQueryPointers(piType, piSize);
    *piType = GetSegmentInfoDataType(iInfoCmd);
    GetSegmentInfoValue(segmentIndex, iInfoCmd, pBuffer, piSize);
}

INFO_DATATYPE GenTLBuffer::GetSegmentInfoDataType(SEGMENT_INFO_CMD iInfoCmd) const
{
    switch (iInfoCmd) {
    case SEGMENT_INFO_BASE:
        return INFO_DATATYPE_PTR;
    case SEGMENT_INFO_SIZE:
    case SEGMENT_INFO_SIZE_FILLED:
    case SEGMENT_INFO_DATA_SIZE:
        return INFO_DATATYPE_SIZET;
    case SEGMENT_INFO_IS_INCOMPLETE:
        return INFO_DATATYPE_BOOL8;
    default:
        throw ETLInvalidParameter(sprintf("Unsupported value for iInfoCmd(%d(%s)) in type section", iInfoCmd,
                                          SegmentInfoCmdToString(iInfoCmd)));
    }
}

// No branch returns: known commands throw ETLNotImplemented and others ETLInvalidParameter. The
// segment index is therefore not examined.
void GenTLBuffer::GetSegmentInfoValue(uint32_t, SEGMENT_INFO_CMD iInfoCmd, void*, size_t*)
{
    switch (iInfoCmd) {
    case SEGMENT_INFO_BASE:
        throw ETLNotImplemented("GetSegmentMemory currently is not supported");
    case SEGMENT_INFO_SIZE:
        throw ETLNotImplemented("GetSegmentSize currently is not supported");
    case SEGMENT_INFO_IS_INCOMPLETE:
        throw ETLNotImplemented("GetSegmentFlags currently is not supported");
    case SEGMENT_INFO_SIZE_FILLED:
        throw ETLNotImplemented("GetSegmentSizeFilled currently is not supported");
    case SEGMENT_INFO_DATA_SIZE:
        throw ETLNotImplemented("GetSegmentDataSize currently is not supported");
    default:
        throw ETLInvalidParameter(sprintf("Unsupported value for iInfoCmd(%d(%s)) in value section", iInfoCmd,
                                          SegmentInfoCmdToString(iInfoCmd)));
    }
}

// Walks the chunk payload from its end to its start, since a tag follows its data, and stores the
// chunks in that order, last one first. In a payload of 40 bytes, the tag at 32 with length 16
// gives a step of 24 and offset 16; the tag at 8 with length 8 gives a step of 16 and offset 0,
// which ends the loop.
void GenTLBuffer::ParseChunks()
{
    // Cleared up front and refilled only after the loop, so a failed parse leaves the list empty
    // and GetChunkData tries again on its next call.
    m_chunks.clear();
    const uint64_t chunkPayloadSize = m_delivery.chunkPayloadSize;
    if (chunkPayloadSize == 0)
        throw ETLParsingChunkData("Parsing of the chunks in the buffer failed(chunk payload size == 0)");
    if (m_bufferSize < kChunkTagBytes)
        throw ETLParsingChunkData(sprintf("Parsing of the chunks in the buffer failed(buffer to small to hold even a "
                                          "single chunk tag(%ld bytes))",
                                          static_cast<long>(m_bufferSize)));
    // Once the payload is known to fit the buffer, the tag positions computed below lie inside it.
    if (m_bufferSize < chunkPayloadSize)
        throw ETLParsingChunkData(sprintf("Parsing of the chunks in the buffer failed(buffer to small(%ld bytes) to "
                                          "hold the reported chunk payload size(%zu bytes)",
                                          static_cast<long>(m_bufferSize), static_cast<size_t>(chunkPayloadSize)));
    std::vector<SINGLE_CHUNK_DATA> chunks;
    // Bytes of the chunk payload before the cursor; every tag is read from below it.
    uint64_t remaining = chunkPayloadSize;
    while (remaining != 0) {
        // With 1 to 8 bytes left there is no room for data and its tag, so the parse fails; it
        // succeeds only when the steps land exactly on 0.
        if (remaining <= kChunkTagBytes)
            throw ETLParsingChunkData(sprintf(
                "Parsing of the chunks in the buffer failed(would need to jump before the start of the payload buffer "
                "for chunk (chunks processed: %u)). Next chunk tag would be before the payload buffer",
                static_cast<unsigned>(chunks.size())));
        uint32_t words[2] = {0, 0};
        // A tag may start at any byte, as data lengths need not be multiples of 4. Decoding works
        // on this copy, so the payload itself is not changed.
        std::memcpy(words, m_pPayload + (remaining - kChunkTagBytes), sizeof(words));
        DecodeChunkTag(words);
        // In 64 bits, so that a length near 2^32 cannot wrap into a small step; printed whole in the text.
        const uint64_t step = static_cast<uint64_t>(words[1]) + kChunkTagBytes;
        // Keeps the subtraction below from wrapping. A step is at least 8, so remaining shrinks in
        // each pass and the loop ends.
        if (step > remaining)
            throw ETLParsingChunkData(sprintf(
                "Parsing of the chunks in the buffer failed(would need to jump before the start of the payload buffer "
                "for the next chunk (chunks processed: %u)). Jump of %lu(0x%08lx) bytes requested, %lu bytes left in "
                "buffer",
                static_cast<unsigned>(chunks.size()), static_cast<unsigned long>(step),
                static_cast<unsigned long>(step), static_cast<unsigned long>(remaining)));
        SINGLE_CHUNK_DATA chunk;
        chunk.ChunkID = words[0];
        // The tag sits at the end of the step, so remaining - step is the position of the first
        // data byte, counted from the payload start.
        chunk.ChunkOffset = static_cast<ptrdiff_t>(remaining - step);
        chunk.ChunkLength = words[1];
        chunks.push_back(chunk);
        remaining -= step;
    }
    m_chunks = std::move(chunks);
}

void GenTLBuffer::GetChunkData(SINGLE_CHUNK_DATA* pChunkData, size_t* piNumChunks)
{
    if (piNumChunks == nullptr)
        throw ETLInvalidParameter("Invalid piNumChunks parameter(NULL)");
    // Tested before parsing so that absent chunk data gives ETLNoData and not the parsing error
    // ParseChunks would throw.
    if (m_delivery.chunkPayloadSize == 0)
        throw ETLNoData("This buffer does not contain chunk data");
    // An empty list means not parsed yet, because a successful parse of a non-zero payload yields
    // at least one chunk.
    if (m_chunks.empty())
        ParseChunks();
    const size_t count = m_chunks.size();
    // The capacity is saved before *piNumChunks is overwritten. The count is stored ahead of the
    // null test and the size error, so in both cases the caller learns how many entries to
    // provide.
    const size_t capacity = *piNumChunks;
    *piNumChunks = count;
    if (pChunkData == nullptr)
        return;
    if (count > capacity)
        throw ETLBufferTooSmall(sprintf("Not enough memory(%d chunk entries in this buffer, but only %d chunk "
                                        "structures to copy data into)",
                                        static_cast<int>(count), static_cast<int>(capacity)));
    std::copy(m_chunks.begin(), m_chunks.end(), pChunkData);
}

} // namespace zv
