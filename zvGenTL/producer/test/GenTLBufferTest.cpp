/*
 * Checks the producer's buffer module through a FakeBuffer laid over 64 bytes of caller memory,
 * and the heap allocator on its own. The fixture fills that memory with its own offsets, so a byte
 * that reads as n is recognised as the one at offset n. Tests reach the buffer through its setters
 * and getters, or through Read and Write on port addresses, where low addresses are registers and
 * those from kBufferPayloadWindowAddress on map to the payload. The buffer is also given the
 * capturing logger, so a test can look up the errors it reported.
 */
#include "praxen/GenTLBuffer.h"

#include "fakeDataStream.h"
#include "praxenTestHelpers.h"

#include "capturingLogger.h"

#include "base/textHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace zv::test {
namespace {

constexpr size_t kBufferBytes = 64;

class GenTLBufferTest : public ::testing::Test
{
protected:
    // The buffer is built directly on the vector's data, so m_memory must not be resized while the
    // buffer lives.
    GenTLBufferTest() : m_memory(kBufferBytes)
    {
        std::iota(m_memory.begin(), m_memory.end(), uint8_t{0});
        m_pBuffer =
            std::make_unique<FakeBuffer>(m_memory.data(), kBufferBytes, m_userPointer, 1000, &m_log, "U3V", false);
    }

    // Read takes the size by pointer and may change it; the changed size is dropped here, so a
    // caller sees the value alone.
    uint64_t readRegister(uint64_t address)
    {
        uint64_t value = 0;
        size_t size = sizeof(value);
        m_pBuffer->Read(address, &value, &size);
        return value;
    }

    // The logger and the memory stand before m_pBuffer because members are destroyed in reverse
    // order: the buffer goes first, while what it points to still exists.
    CCapturingLogger m_log;
    std::vector<uint8_t> m_memory;
    // Only the value counts: the register at 0x10 has to report it back as 0x1234.
    void* const m_userPointer = reinterpret_cast<void*>(uintptr_t{0x1234});
    std::unique_ptr<FakeBuffer> m_pBuffer;
};

TEST_F(GenTLBufferTest, NewBufferIsFilledMono8OfUnknownPayload)
{
    // A new buffer counts as completely filled, whereas after Reset the filled size is 0.
    EXPECT_EQ(m_pBuffer->GetSizeFilled(), kBufferBytes);
    EXPECT_EQ(m_pBuffer->GetPixelFormat(), 0x01080001u);
    EXPECT_EQ(m_pBuffer->GetPayloadType(), 0u);
    EXPECT_EQ(m_pBuffer->GetFlags(), 0u);
    EXPECT_FALSE(m_pBuffer->IsProducerAllocated());
    EXPECT_EQ(m_pBuffer->GetPortID(), sprintf("Buffer_%p", static_cast<void*>(m_pBuffer.get())));
    EXPECT_EQ(m_pBuffer->GetModuleName(), "TLBuffer");
    EXPECT_EQ(m_pBuffer->GetPortName(), "BufferPort");
}

TEST_F(GenTLBufferTest, ResetClearsTheDeliveryStateAndKeepsThePayloadType)
{
    // The fields get values other than their defaults first, so that a cleared one can be told
    // from one that Reset left alone. Payload type, expected packets, queue option and queue count
    // have to survive.
    m_pBuffer->SetPayloadType(PAYLOAD_TYPE_JPEG);
    m_pBuffer->SetPixelFormat(0x01100003);
    m_pBuffer->SetPacketsExpected(9);
    m_pBuffer->SetQueueOption(250);
    m_pBuffer->SetImageOffsetAndSize(1, 2, 3, 4);
    m_pBuffer->Delivery().frameID = 17;
    m_pBuffer->SetFlags(true, bsNewData | bsQueued | bsImagePresent);
    m_pBuffer->IncrementQueueCount();
    m_pBuffer->Reset();
    EXPECT_EQ(m_pBuffer->GetSizeFilled(), 0u);
    EXPECT_EQ(m_pBuffer->GetPayloadType(), uint32_t{PAYLOAD_TYPE_JPEG});
    EXPECT_EQ(m_pBuffer->GetPixelFormat(), kPixelFormatMono8);
    EXPECT_EQ(m_pBuffer->GetFlags(), 0u);
    EXPECT_EQ(m_pBuffer->Delivery().frameID, 0u);
    EXPECT_EQ(m_pBuffer->Delivery().width, 0u);
    EXPECT_EQ(m_pBuffer->GetPacketsExpected(), 9u);
    EXPECT_EQ(m_pBuffer->GetQueueOption(), 250u);
    EXPECT_EQ(m_pBuffer->GetQueueCount(), 1u);
}

TEST_F(GenTLBufferTest, RegistersAreReadOnly)
{
    EXPECT_EQ(readRegister(0x00), 8u);
    EXPECT_EQ(readRegister(0x08), kBufferBytes);
    EXPECT_EQ(readRegister(0x10), 0x1234u);
    for (uint64_t address : {0x00u, 0x08u, 0x10u}) {
        const uint64_t value = 7;
        size_t size = sizeof(value);
        EXPECT_FAILURE([&] { m_pBuffer->Write(address, &value, &size); }, GC_ERR_ACCESS_DENIED,
                       sprintf("Attempt to write to a read-only location (address: 0x%lx) while accessing module type "
                               "mtBuffer",
                               address));
    }
    // 0x10 would also be a valid payload offset, so this shows that the refused write did not land
    // in the payload instead.
    EXPECT_EQ(m_memory[0x10], 0x10);
}

TEST_F(GenTLBufferTest, ReadPastThePayloadEndDeliversWhatFits)
{
    uint8_t bytes[16] = {};
    size_t size = sizeof(bytes);
    // Offset 60 of 64, so only 4 of the 16 requested bytes exist.
    const uint64_t address = kBufferPayloadWindowAddress + kBufferBytes - 4;
    EXPECT_FAILURE([&] { m_pBuffer->Read(address, bytes, &size); }, GC_ERR_INVALID_ADDRESS,
                   sprintf("Too much data requested (wanted: 16, possible at address 0x%lx: 4)", address));
    // The read fails and still delivers: size reports the 4 bytes copied, and the fifth element
    // keeps its initial 0.
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 5), (std::vector<uint8_t>{60, 61, 62, 63, 0}));
    size = 1;
    // Directly behind the payload nothing can be delivered, so the address itself is refused and
    // size stays as passed in. 0x80000040 is the window address plus 64.
    EXPECT_FAILURE([&] { m_pBuffer->Read(kBufferPayloadWindowAddress + kBufferBytes, bytes, &size); },
                   GC_ERR_INVALID_ADDRESS, "Invalid address(0x80000040) for this port");
    EXPECT_EQ(size, 1u);
}

TEST_F(GenTLBufferTest, PayloadWriteChangesOnlyItsBytes)
{
    const uint8_t bytes[4] = {0xA0, 0xA1, 0xA2, 0xA3};
    size_t size = sizeof(bytes);
    m_pBuffer->Write(kBufferPayloadWindowAddress + 0x10, bytes, &size);
    // Comparing the whole memory also catches a byte changed outside offsets 16 to 19.
    std::vector<uint8_t> expected(kBufferBytes);
    std::iota(expected.begin(), expected.end(), uint8_t{0});
    std::memcpy(expected.data() + 16, bytes, sizeof(bytes));
    EXPECT_EQ(m_memory, expected);
    const uint8_t more[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    size = sizeof(more);
    // Offset 62 leaves room for 2 of the 8 bytes. As with the read, those two are transferred and
    // counted in size although the call fails.
    const uint64_t address = kBufferPayloadWindowAddress + kBufferBytes - 2;
    EXPECT_FAILURE([&] { m_pBuffer->Write(address, more, &size); }, GC_ERR_INVALID_ADDRESS,
                   sprintf("Attempt to write too much data (attempted: 8, possible at address 0x%lx: 2", address));
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(m_memory[62], 1);
    EXPECT_EQ(m_memory[63], 2);
}

TEST_F(GenTLBufferTest, SizeFilledBeyondTheBufferIsClippedAndLogged)
{
    m_pBuffer->SetSizeFilled(kBufferBytes + 1);
    EXPECT_EQ(m_pBuffer->GetSizeFilled(), kBufferBytes);
    const std::vector<std::string> errors = m_log.messagesOfLevel('E');
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("The buffer size filled(65) seems to be larger than the actual buffer size(64). Clipping "
                             "to the actual buffer size.\n"),
              std::string::npos)
        << errors[0];
    m_pBuffer->SetSizeFilled(3);
    EXPECT_EQ(m_pBuffer->GetSizeFilled(), 3u);
    // The count covers the whole log, so a value of still 1 means that the valid size 3 logged
    // nothing.
    EXPECT_EQ(m_log.messagesOfLevel('E').size(), 1u);
}

TEST_F(GenTLBufferTest, FlagsAndQueueCountReportWhatTheyFound)
{
    // SetFlags returns whether one of the given flags was set before the call, not whether the
    // call worked. Clearing bsQueued | bsNewData gives true although only bsQueued was set.
    EXPECT_FALSE(m_pBuffer->SetFlags(true, bsQueued));
    EXPECT_TRUE(m_pBuffer->SetFlags(true, bsQueued));
    EXPECT_TRUE(m_pBuffer->SetFlags(false, bsQueued | bsNewData));
    EXPECT_FALSE(m_pBuffer->SetFlags(false, bsQueued));
    // The count stops at 0, and false tells that there was nothing to take away.
    EXPECT_FALSE(m_pBuffer->DecrementQueueCount());
    EXPECT_EQ(m_pBuffer->GetQueueCount(), 0u);
    EXPECT_TRUE(m_pBuffer->IncrementQueueCount());
    EXPECT_TRUE(m_pBuffer->DecrementQueueCount());
}

TEST_F(GenTLBufferTest, ChunkTagsAreDecodedInTheScriptedByteOrder)
{
    uint32_t words[2] = {0x11223344, 0x55667788};
    // Decoding works in place. This buffer leaves the words unchanged, so the same array can serve
    // the second one, which reverses the bytes inside each word and keeps the order of the words.
    m_pBuffer->DecodeChunkTag(words);
    EXPECT_EQ(words[0], 0x11223344u);
    FakeBuffer bigEndian(m_memory.data(), kBufferBytes, nullptr, 1000, &m_log, "GEV", true);
    bigEndian.DecodeChunkTag(words);
    EXPECT_EQ(words[0], 0x44332211u);
    EXPECT_EQ(words[1], 0x88776655u);
    EXPECT_EQ(bigEndian.GetPixelFormatNamespace(), uint64_t{PIXELFORMAT_NAMESPACE_GEV});
}

TEST(BufferAllocator_Heap, AlignsInsideItsPaddedAllocation)
{
    BufferAllocator_Heap allocator;
    const uint8_t* pMemory = allocator.Allocate(100, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pMemory) % 64, 0u);
    // 100 bytes plus alignment minus one, 63: wherever the raw block begins, an aligned address
    // lies at most 63 bytes in, and 100 bytes still fit behind it.
    EXPECT_EQ(allocator.GetRawSize(), 163u);
    EXPECT_GE(pMemory, allocator.GetRawMemory());
    EXPECT_LE(pMemory + 100, allocator.GetRawMemory() + allocator.GetRawSize());
    EXPECT_TRUE(allocator.HasMemory());
    allocator.Free();
    EXPECT_FALSE(allocator.HasMemory());
}

TEST(BufferAllocator_Heap, RefusesAnAlignmentThatIsNoPowerOfTwo)
{
    // Zero needs a refusal of its own, as the usual bit test x & (x - 1) gives 0 for it just as
    // for a power of two.
    for (size_t alignment : {size_t{3}, size_t{0}}) {
        BufferAllocator_Heap allocator;
        try {
            allocator.Allocate(100, alignment);
            ADD_FAILURE() << alignment;
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "align: Invalid alignment");
        }
        // The leak check of the sanitizer build sees the allocation left behind otherwise.
    }
}

// A size whose padding wraps around used to allocate a few bytes for a buffer that claims to be huge.
TEST(BufferAllocator_Heap, RefusesASizeWhosePaddingOverflows)
{
    BufferAllocator_Heap allocator;
    // Adding the padding of 63 to the maximum minus 10 would wrap around to 52.
    EXPECT_THROW(allocator.Allocate(std::numeric_limits<size_t>::max() - 10, 64), std::bad_array_new_length);
    EXPECT_FALSE(allocator.HasMemory());
}

TEST(GenTLBuffer, ProducerAllocatedBufferOwnsItsMemory)
{
    CCapturingLogger log;
    // Null memory with a size of 100 makes the buffer allocate for itself. The write to byte 99
    // below touches the last byte of that allocation.
    FakeBuffer buffer(nullptr, 100, nullptr, 0, &log, "U3V", false);
    EXPECT_TRUE(buffer.IsProducerAllocated());
    EXPECT_NE(buffer.GetPayload(), nullptr);
    buffer.GetPayload()[99] = 1;
    EXPECT_EQ(buffer.GetBufferSize(), 100u);
}

} // namespace
} // namespace zv::test
