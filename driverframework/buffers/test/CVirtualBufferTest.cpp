/*
 * Checks a buffer that keeps account of the size it would need but holds no memory. The tests
 * follow the described size through growing, smaller and overflowing requests, and make sure that
 * locking and releasing does not delete the buffer. The last one lets an image layout size itself
 * on such a buffer.
 */
#include "driverframework/CVirtualBuffer.h"

#include "base/Exceptions.h"
#include "driverframework/CImageLayout2D.h"

#include <cstdint>
#include <limits>
#include <memory>

#include <gtest/gtest.h>

namespace {

TEST(CVirtualBuffer, DescribesSizesWithoutMemory)
{
    // The byte total is shared by all buffers, so allocations of earlier tests would spoil the
    // zero check below.
    zv::CBuffer::ResetCounters();
    zv::CVirtualBuffer buffer(4096);
    buffer.SetDataOffset(16);
    EXPECT_TRUE(buffer.SizeBuffer(1000));
    // Offset, size and alignment - 1 bytes of reserve add up: 16 + 1000 + 4095 = 5111.
    EXPECT_EQ(buffer.GetDescribedSize(), 16u + 1000u + 4095u);
    EXPECT_EQ(buffer.GetRawPointer(), nullptr);
    EXPECT_EQ(buffer.GetAllocatedSize(), 0u);
    EXPECT_EQ(zv::CBuffer::GetTotalAllocatedBytes(), 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.GetBufferPointer()) % 4096, 0u);
    // It grows only.
    EXPECT_FALSE(buffer.SizeBuffer(500));
    EXPECT_EQ(buffer.GetDescribedSize(), 16u + 1000u + 4095u);
    EXPECT_TRUE(buffer.SizeBuffer(2000));
    EXPECT_EQ(buffer.GetDescribedSize(), 16u + 2000u + 4095u);
}

TEST(CVirtualBuffer, NeverDeletesItself)
{
    auto pBuffer = std::make_unique<zv::CVirtualBuffer>(0);
    EXPECT_FALSE(pBuffer->CanAutoDelete());
    pBuffer->SetAutoDelete(true);
    EXPECT_FALSE(pBuffer->IsAutoDelete());
    pBuffer->Lock();
    // The last lock is gone, yet false reports that nothing was deleted; the unique_ptr still owns
    // the buffer.
    EXPECT_FALSE(pBuffer->Release());
    EXPECT_EQ(pBuffer->GetLockCount(), 0);
}

TEST(CVirtualBuffer, SizeBeyond64BitsThrowsAndKeepsTheDescription)
{
    zv::CVirtualBuffer buffer(64);
    buffer.SizeBuffer(100);
    // The size plus the reserve of 63 would pass 2^64. The refused call must leave the earlier 163
    // bytes standing.
    EXPECT_THROW(buffer.SizeBuffer(std::numeric_limits<uint64_t>::max()), zv::EMaxBufferSizeExceeded);
    EXPECT_EQ(buffer.GetDescribedSize(), 100u + 63u);
}

TEST(CVirtualBuffer, LayoutSizedOnItHoldsNoPixels)
{
    zv::CImageLayout2D layout(zv::ibpfRGB888Packed);
    layout.AttachBuffer(std::make_unique<zv::CVirtualBuffer>(0));
    layout.Allocate(zv::ibpfRGB888Packed, 1920, 1080);
    const auto& buffer = static_cast<const zv::CVirtualBuffer&>(*layout.GetBuffer());
    EXPECT_EQ(buffer.GetDescribedSize(), 1920u * 1080u * 3u);
    EXPECT_EQ(buffer.GetRawPointer(), nullptr);
}

} // namespace
