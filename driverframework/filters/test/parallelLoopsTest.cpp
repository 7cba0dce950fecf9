/*
 * Checks how an image is split into parts of whole rows, the parallel loops that swap word halves
 * and unpack 12-bit pixels, and the object that carries a failure out of an OpenMP loop. The pixel
 * loops run once on a single thread and once on the full team, and both runs must give the same
 * pixels and leave the row padding alone. Unpacked samples are compared with a reader that fetches
 * one pixel at a time from the same stream. The failure tests collect errors inside the parallel
 * region and raise them after it, as an exception must not leave an OpenMP loop body.
 */
#include "driverframework/parallelLoops.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "driverframework/mono12PackedPixels.h"
#include "falcrum/falcrum.h"

namespace zv::test {
namespace {

// Runs body on a team of one thread, then restores the team size.
void onOneThread(const std::function<void()>& body)
{
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    body();
    omp_set_num_threads(threads);
}

// States the rules for any plan: 1 to 32 parts, no more parts than rows, and a last part that is
// neither empty nor larger than the others. An empty image needs 0 parts, and its row counts are
// not looked at. A fatal failure leaves just this helper, so the calling test goes on.
void expectValidPlan(const ParallelChunking& plan, int processorCount, int32_t width, int32_t height)
{
    SCOPED_TRACE(std::to_string(processorCount) + " processors, " + std::to_string(width) + "x" +
                 std::to_string(height));
    if (width <= 0 || height <= 0) {
        EXPECT_EQ(plan.partCount, 0);
        return;
    }
    ASSERT_GE(plan.partCount, 1);
    EXPECT_LE(plan.partCount, 32);
    EXPECT_LE(plan.partCount, height);
    EXPECT_GE(plan.lastPartRows, 1);
    EXPECT_LE(plan.lastPartRows, plan.rowsPerPart);
    // The parts cover the height exactly: for 1080 rows in 32 parts, 31 * 34 + 26 = 1080.
    EXPECT_EQ(int64_t{plan.partCount - 1} * plan.rowsPerPart + plan.lastPartRows, height);
}

struct ChunkingCase
{
    const char* name;
    int processorCount;
    int32_t width;
    int32_t height;
    // Holds more than one value where several part counts are acceptable.
    std::set<int32_t> partCounts;
    // 0: any that the plan's rules allow.
    int32_t rowsPerPart;
    int32_t lastPartRows;
};

class ComputeParallelChunkingCases : public ::testing::TestWithParam<ChunkingCase>
{
};

TEST_P(ComputeParallelChunkingCases, SplitsIntoWholeRowsCoveringTheImage)
{
    const ChunkingCase& c = GetParam();
    const ParallelChunking plan = ComputeParallelChunking(c.processorCount, c.width, c.height);
    expectValidPlan(plan, c.processorCount, c.width, c.height);
    EXPECT_EQ(c.partCounts.count(plan.partCount), 1u) << plan.partCount;
    // A 0 in rowsPerPart switches off the check of lastPartRows as well.
    if (c.rowsPerPart != 0) {
        EXPECT_EQ(plan.rowsPerPart, c.rowsPerPart);
        EXPECT_EQ(plan.lastPartRows, c.lastPartRows);
    }
}

// 181 * 181 is 32761 pixels, just under 2^15, and stays in one part even with 8 processors. With 3
// processors the count is 30, the largest multiple of 3 up to 32, which splits 3000 rows into 100
// each.
INSTANTIATE_TEST_SUITE_P(Cases, ComputeParallelChunkingCases,
                         ::testing::Values(ChunkingCase{"OneProcessor", 1, 4096, 3000, {1}, 3000, 3000},
                                           ChunkingCase{"BelowOnePartOfPixels", 8, 181, 181, {1}, 181, 181},
                                           ChunkingCase{"Vga", 8, 640, 480, {8, 16}, 0, 0},
                                           ChunkingCase{"FullHdCappedAt32", 8, 1920, 1080, {32}, 34, 26},
                                           ChunkingCase{"MultipleOfThreeProcessors", 3, 4096, 3000, {30}, 100, 100},
                                           // 8 parts of 1 row would start parts 3 to 7 below the image.
                                           ChunkingCase{"FlatImageGetsNoPartBelowIt", 8, 40000, 3, {3}, 1, 1},
                                           // 8 parts of 2 rows would leave the last one -4 rows.
                                           ChunkingCase{"LastPartNeverNegative", 8, 10000, 10, {5}, 2, 2},
                                           ChunkingCase{
                                               "NoMultipleOfTheProcessorsUpTo32", 64, 4096, 3000, {32}, 94, 86},
                                           // 65536 * 65536 wraps to 0 in 32 bits, which would give one part.
                                           ChunkingCase{"PixelCountBeyond32Bits", 8, 65536, 65536, {32}, 2048, 2048},
                                           ChunkingCase{"EmptyImage", 8, 0, 480, {0}, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ComputeParallelChunking, EveryPlanCoversItsImage)
{
    for (const int processors : {1, 2, 3, 5, 8, 12, 31, 33, 64}) {
        // The largest pair, 2^20 x 4097, has more than 2^32 pixels, so the pixel count needs 64
        // bits here too.
        for (const int32_t width : {1, 7, 181, 640, 4096, 40000, 1 << 20}) {
            for (const int32_t height : {1, 2, 3, 5, 10, 31, 33, 100, 480, 1081, 4097}) {
                expectValidPlan(ComputeParallelChunking(processors, width, height), processors, width, height);
            }
        }
    }
}

TEST(GetOpenMPProcessorCount, IsTheProcessorCountOfTheRuntime)
{
    // This is the number of processors, not the team size, so omp_set_num_threads does not change
    // it.
    EXPECT_EQ(GetOpenMPProcessorCount(), omp_get_num_procs());
    EXPECT_GE(GetOpenMPProcessorCount(), 1);
}

// Fill for bytes that the loops must leave alone. A sample that was not written reads 0xEEEE,
// which no 12-bit pixel can give.
constexpr uint8_t kPadding = 0xEE;

struct ParallelSwapCase
{
    const char* name;
    int32_t width;
    int32_t height;
    // Of the data from a 4-byte boundary.
    int32_t byteOffset;
    // Bytes behind the words of a row.
    int32_t padding;
};

class ParallelSwapWordHalvesCases : public ::testing::TestWithParam<ParallelSwapCase>
{
};

TEST_P(ParallelSwapWordHalvesCases, RotatesEveryWordAndLeavesThePadding)
{
    const ParallelSwapCase& c = GetParam();
    // With a padding of 6 the pitch is no multiple of 4: three words give 18 bytes, so the second
    // row starts off a 4-byte boundary even when the first does not.
    const int32_t pitch = 4 * c.width + c.padding;
    for (const bool isOneThread : {false, true}) {
        // Filled anew for each run, since swapping the same words twice would restore them. The 8
        // extra bytes make room for byteOffset.
        std::vector<uint8_t> memory(static_cast<size_t>(pitch) * c.height + 8, kPadding);
        uint8_t* pData = memory.data() + c.byteOffset;
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                const uint32_t word = 0x22221111u;
                // Copied bytewise because the address need not be aligned for a 32-bit access.
                std::memcpy(pData + y * pitch + 4 * x, &word, 4);
            }
        }
        const auto swap = [&] { ParallelSwapWordHalves(pData, pitch, c.width, c.height); };
        isOneThread ? onOneThread(swap) : swap();
        for (int32_t y = 0; y < c.height; ++y) {
            for (int32_t x = 0; x < c.width; ++x) {
                uint32_t word = 0;
                std::memcpy(&word, pData + y * pitch + 4 * x, 4);
                // Exchanging the halves is a rotation by 16 bits, so the expected word is the same
                // in either byte order.
                ASSERT_EQ(word, 0x11112222u) << x << "," << y;
            }
            for (int32_t i = 4 * c.width; i < pitch; ++i) {
                ASSERT_EQ(pData[y * pitch + i], kPadding) << i << "," << y;
            }
        }
    }
}

// ManyParts and RowsWithoutGaps have the same 301 x 200 words; the latter has no padding, so each
// row starts right behind the one before.
INSTANTIATE_TEST_SUITE_P(Cases, ParallelSwapWordHalvesCases,
                         ::testing::Values(ParallelSwapCase{"OneWord", 1, 1, 0, 6},
                                           ParallelSwapCase{"OddWidth", 3, 3, 0, 6},
                                           ParallelSwapCase{"Unaligned", 5, 2, 2, 6},
                                           ParallelSwapCase{"ManyParts", 301, 200, 1, 6},
                                           ParallelSwapCase{"RowsWithoutGaps", 301, 200, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

using UnpackFunction = void (*)(const uint8_t*, int32_t, uint8_t*, int32_t, int32_t, int32_t);
using ReadFunction = uint16_t (*)(const uint8_t*, int32_t);

// Ties an unpacking loop to the serial reader and the three bytes that describe the same layout.
// If one of them is exchanged, the others must follow.
struct UnpackFormat
{
    const char* name;
    UnpackFunction unpack;
    // Reads pixel i of the stream: the reader of the byte layout that unpack takes.
    ReadFunction read;
    // b0 b1 b2 of the pixels 0xABC, 0x123.
    uint8_t pair[3];
};

// The suffixes cross on purpose of the layout: the V2 loop goes with the V1 reader and the other
// way round. In the first layout b0 holds the low 8 bits of 0xABC and the low half of b1 its top
// digit A. In the second, b0 holds the high 8 bits AB and the low half of b1 the last digit C. In
// both, 0x123 has its 3 in the high half of b1 and 0x12 in b2.
const UnpackFormat kUnpackV2 = {"V2", ParallelUnpack12BitPacked_V2, ReadMono12Packed_V1Pixel, {0xBC, 0x3A, 0x12}};
const UnpackFormat kUnpackV1 = {"V1", ParallelUnpack12BitPacked_V1, ReadMono12Packed_V2Pixel, {0xAB, 0x3C, 0x12}};

// pitch counts bytes and x counts samples of two bytes each. The sample is read in the byte order
// of the machine.
uint16_t sampleAt(const std::vector<uint8_t>& dst, int32_t pitch, int32_t x, int32_t y)
{
    uint16_t sample = 0;
    std::memcpy(&sample, dst.data() + y * pitch + 2 * x, 2);
    return sample;
}

class ParallelUnpack12BitPacked : public ::testing::TestWithParam<UnpackFormat>
{
};

TEST_P(ParallelUnpack12BitPacked, UnpacksThePairBytes)
{
    std::vector<uint8_t> dst(4, 0);
    // Arguments are source, packed width in pixels, destination, destination pitch in bytes, width
    // and height.
    GetParam().unpack(GetParam().pair, 2, dst.data(), 4, 2, 1);
    EXPECT_EQ(sampleAt(dst, 4, 0, 0), 0xABC);
    EXPECT_EQ(sampleAt(dst, 4, 1, 0), 0x123);
}

// width, height, packed width, destination pitch; the stream in exactly (3n + 1) / 2 bytes.
void expectEqualsSerialReference(const UnpackFormat& format, int32_t width, int32_t height, int32_t packedWidth,
                                 int32_t pitch)
{
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + " of " + std::to_string(packedWidth));
    const int64_t pixels = int64_t{packedWidth} * height;
    // A pair of pixels takes three bytes and a single last pixel two: 9 pixels need (27 + 1) / 2 =
    // 14 bytes. The buffer has no spare byte behind them.
    std::vector<uint8_t> packed(static_cast<size_t>((3 * pixels + 1) / 2));
    std::mt19937 random(7);
    for (uint8_t& byte : packed) {
        byte = static_cast<uint8_t>(random());
    }
    for (const bool isOneThread : {false, true}) {
        std::vector<uint8_t> dst(static_cast<size_t>(pitch) * height, kPadding);
        const auto unpack = [&] { format.unpack(packed.data(), packedWidth, dst.data(), pitch, width, height); };
        isOneThread ? onOneThread(unpack) : unpack();
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                // The packed stream has no gap between rows, so the pixel index runs on across
                // them. With a packed width of 3, row 1 starts at pixel 3, the second of its pair,
                // and thus in the middle of byte 4.
                ASSERT_EQ(sampleAt(dst, pitch, x, y), format.read(packed.data(), y * packedWidth + x))
                    << x << "," << y << (isOneThread ? " one thread" : " all threads");
            }
            for (int32_t i = 2 * width; i < pitch; ++i) {
                ASSERT_EQ(dst[static_cast<size_t>(y * pitch + i)], kPadding) << i << "," << y;
            }
        }
    }
}

TEST_P(ParallelUnpack12BitPacked, PairsStraddlingRowsEqualTheSerialReference)
{
    // Nine pixels in rows of three: row 1 starts inside a pair, and the pitch of 8 leaves two
    // padding bytes per row.
    expectEqualsSerialReference(GetParam(), 3, 3, 3, 8);
}

// Three pixels need five bytes: the last pair has only its first two.
TEST_P(ParallelUnpack12BitPacked, OddPixelCountReadsOnlyTheBytesOfTheLastPixel)
{
    expectEqualsSerialReference(GetParam(), 3, 1, 3, 6);
}

TEST_P(ParallelUnpack12BitPacked, ManyPartsEqualTheSerialReference)
{
    expectEqualsSerialReference(GetParam(), 1001, 77, 1001, 2 * 1001 + 4);
    // The image is narrower than its stream: 4 packed pixels at the end of each row are skipped,
    // and the destination rows follow each other without padding.
    expectEqualsSerialReference(GetParam(), 997, 77, 1001, 2 * 997);
}

TEST_P(ParallelUnpack12BitPacked, BadArgumentsThrowAndEmptyImagesWriteNothing)
{
    std::vector<uint8_t> packed(6, 0);
    std::vector<uint8_t> dst(8, kPadding);
    const UnpackFunction unpack = GetParam().unpack;
    EXPECT_THROW(unpack(nullptr, 2, dst.data(), 4, 2, 2), EImageProcessing);
    EXPECT_THROW(unpack(packed.data(), 2, nullptr, 4, 2, 2), EImageProcessing);
    // Two samples need 4 bytes, so a pitch of 3 is refused; in the next call a packed width of 1
    // is refused for rows of 2 pixels.
    EXPECT_THROW(unpack(packed.data(), 2, dst.data(), 3, 2, 2), EImageProcessing);
    EXPECT_THROW(unpack(packed.data(), 1, dst.data(), 4, 2, 2), EImageProcessing);
    // An empty image returns before the source pointer is examined, so null does not throw here.
    unpack(nullptr, 2, dst.data(), 4, 0, 2);
    unpack(packed.data(), 2, dst.data(), 4, 2, 0);
    // Covers the four refused calls as well: they throw before the first byte is written.
    EXPECT_EQ(dst, std::vector<uint8_t>(8, kPadding));
}

INSTANTIATE_TEST_SUITE_P(Formats, ParallelUnpack12BitPacked, ::testing::Values(kUnpackV2, kUnpackV1),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParallelSwapWordHalves, BadArgumentsThrow)
{
    std::vector<uint8_t> data(16, 0);
    EXPECT_THROW(ParallelSwapWordHalves(nullptr, 8, 2, 2), EImageProcessing);
    // Two words of 4 bytes need a pitch of at least 8.
    EXPECT_THROW(ParallelSwapWordHalves(data.data(), 7, 2, 2), EImageProcessing);
}

constexpr int kIterations = 4096;

// Iterations 999, 1999, 2999 and 3999 throw and 2500 reports a bad status. With chunks of one
// iteration handed out dynamically, a later one may fail first, yet the result has to be 999 each
// time. A failure already noted must therefore not keep lower iterations from running or from
// replacing it.
TEST(ParallelLoopFailure, RaisesTheFailureOfTheLowestIterationAfterTheLoop)
{
    ParallelLoopFailure failure;
#pragma omp parallel for schedule(dynamic, 1)
    for (int i = 0; i < kIterations; ++i) {
        failure.Run(i, [i] {
            if (i % 1000 == 999) {
                throw EImageProcessing("iteration " + std::to_string(i));
            }
        });
        // A status of 0 counts as success; -8 is recorded under the iteration number like an
        // exception.
        failure.CheckStatus(i, i == 2500 ? -8 : 0, "Src", "(ippiCopy_8u_C1R)");
    }
    EXPECT_TRUE(failure.HasFailed());
    try {
        failure.RethrowIfFailed();
        FAIL() << "no exception";
    } catch (const EImageProcessing& e) {
        EXPECT_EQ(e.getErrorString(), "iteration 999");
    }
}

// The upper half passes a null source, for which the IPP copy returns -8. Those iterations yield
// the same text, so the expected message does not depend on the number of threads. Each iteration
// touches just its own byte of row, so the threads do not interfere.
TEST(ParallelLoopFailure, StatusOfAPrimitiveBecomesItsImageProcessingError)
{
    ParallelLoopFailure failure;
    std::vector<uint8_t> row(kIterations, 0);
#pragma omp parallel for schedule(static)
    for (int i = 0; i < kIterations; ++i) {
        const bool isBroken = i >= kIterations / 2;
        failure.CheckStatus(i,
                            ippiCopy_8u_C1R(isBroken ? nullptr : row.data() + i, 1, row.data() + i, 1, IppiSize{1, 1}),
                            "Src", "(ippiCopy_8u_C1R)");
    }
    try {
        failure.RethrowIfFailed();
        FAIL() << "no exception";
    } catch (const EImageProcessing& e) {
        EXPECT_EQ(e.getErrorCode(), -4002);
        EXPECT_EQ(e.getErrorString(),
                  "'Src' raised an internal exception (errorCode: -8, additional information: (ippiCopy_8u_C1R))");
    }
}

// A static schedule gives the last iteration to the last thread of the team, so with more than one
// thread the exception has to travel to the thread that rethrows it. Its type must survive and not
// turn into EImageProcessing.
TEST(ParallelLoopFailure, CarriesExceptionsOutsideTheFamilyUnchanged)
{
    ParallelLoopFailure failure;
#pragma omp parallel for schedule(static)
    for (int i = 0; i < kIterations; ++i) {
        failure.Run(i, [i] {
            if (i == kIterations - 1) {
                throw std::runtime_error("last");
            }
        });
    }
    EXPECT_THROW(failure.RethrowIfFailed(), std::runtime_error);
}

TEST(ParallelLoopFailure, LoopWithoutFailureRaisesNothing)
{
    ParallelLoopFailure failure;
#pragma omp parallel for schedule(static)
    for (int i = 0; i < kIterations; ++i) {
        failure.Run(i, [] {});
        failure.CheckStatus(i, 0, "Src", "");
    }
    EXPECT_FALSE(failure.HasFailed());
    // Rethrowing is allowed without a check of HasFailed before it; with nothing recorded it
    // simply returns.
    EXPECT_NO_THROW(failure.RethrowIfFailed());
}

} // namespace
} // namespace zv::test
