// Every primitive against its scalar reference: odd sizes with padded rows, one and many threads,
// and the status of each bad argument.
#include "../src/cacheSizes.h"
#include "primitiveTestSupport.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <vector>

namespace falcrum::test {
namespace {

struct ThreadCountGuard
{
    explicit ThreadCountGuard(int n) : m_previous(omp_get_max_threads()) { omp_set_num_threads(n); }
    ~ThreadCountGuard() { omp_set_num_threads(m_previous); }
    ThreadCountGuard(const ThreadCountGuard&) = delete;
    ThreadCountGuard& operator=(const ThreadCountGuard&) = delete;
    int m_previous;
};

// The first differing byte of two plane sets, or an empty text.
std::string firstDifference(const CPlaneSet& actual, const CPlaneSet& expected)
{
    for (std::size_t p = 0; p < actual.buffers().size(); ++p) {
        const auto& a = actual.buffers()[p];
        const auto& e = expected.buffers()[p];
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (a[i] != e[i]) {
                std::ostringstream text;
                const int step = actual.steps()[p];
                text << "plane " << p << " byte " << i;
                if (step > 0) {
                    text << " (row " << i / step << ", column byte " << i % step << ")";
                }
                text << ": got " << int(a[i]) << ", expected " << int(e[i]);
                return text.str();
            }
        }
    }
    return {};
}

unsigned seedOf(const PrimitiveCase& c, IppiSize roi)
{
    return static_cast<unsigned>(std::hash<std::string>{}(c.name)) ^
           static_cast<unsigned>(roi.width * 131 + roi.height);
}

std::string caseName(const ::testing::TestParamInfo<PrimitiveCase>& info)
{
    return info.param.name;
}

class PrimitiveMatchesReference : public ::testing::TestWithParam<PrimitiveCase>
{
protected:
    // Runs the primitive and the reference on identical planes; returns the first difference.
    static std::string compare(const PrimitiveCase& c, IppiSize roi, RowLayout layout = RowLayout::Padded)
    {
        CPrimitiveRun actual(c, roi, seedOf(c, roi), layout);
        CPrimitiveRun expected(c, roi, seedOf(c, roi), layout);
        const IppStatus status = c.call(actual.args);
        if (status != ippStsNoErr) {
            return "status " + std::to_string(status);
        }
        c.reference(expected.args);
        return firstDifference(actual.dst, expected.dst);
    }
};

TEST_P(PrimitiveMatchesReference, OnOddSizesWithPaddedRows)
{
    for (int h = 1; h <= 3; ++h) {
        for (int w = 1; w <= 9; ++w) {
            EXPECT_EQ(compare(GetParam(), {w, h}), "") << w << "x" << h;
        }
    }
}

TEST_P(PrimitiveMatchesReference, OnWidthsAroundVectorSteps)
{
    // Vector kernels take 10 to 64 pixels per step and leave the rest to a scalar tail.
    for (const int w : {10, 11, 12, 31, 32, 33, 34, 35, 63, 64, 65, 66, 67, 97, 130}) {
        EXPECT_EQ(compare(GetParam(), {w, 2}), "") << w << "x2";
    }
}

TEST_P(PrimitiveMatchesReference, OnEveryWidthUpTo70WithOddSteps)
{
    // Every vector step with every tail length, on rows of odd byte length where the samples are bytes,
    // so that no row after the first starts aligned.
    for (const int h : {1, 2, 5}) {
        for (int w = 1; w <= 70; ++w) {
            EXPECT_EQ(compare(GetParam(), {w, h}, RowLayout::OddPads), "") << w << "x" << h;
        }
    }
}

// The primitive on one thread and on all, and the reference, on one region; returns the first difference.
std::string compareOnOneAndAllThreads(const PrimitiveCase& c, IppiSize roi, RowLayout layout)
{
    CPrimitiveRun single(c, roi, seedOf(c, roi), layout);
    CPrimitiveRun parallel(c, roi, seedOf(c, roi), layout);
    CPrimitiveRun expected(c, roi, seedOf(c, roi), layout);
    {
        ThreadCountGuard threads(1);
        if (const IppStatus status = c.call(single.args); status != ippStsNoErr) {
            return "status " + std::to_string(status) + " on one thread";
        }
    }
    {
        ThreadCountGuard threads(std::max(4, omp_get_num_procs()));
        if (const IppStatus status = c.call(parallel.args); status != ippStsNoErr) {
            return "status " + std::to_string(status) + " on all threads";
        }
    }
    c.reference(expected.args);
    if (std::string difference = firstDifference(parallel.dst, expected.dst); !difference.empty()) {
        return "all threads: " + difference;
    }
    return firstDifference(single.dst, expected.dst);
}

TEST_P(PrimitiveMatchesReference, OnRowsBackToBack)
{
    // Rows without padding, which some primitives run as one long row: the row ends fall inside vector
    // steps, and the large region is shared by the team in bands of such rows.
    for (const int h : {1, 2, 5}) {
        for (const int w : {1, 3, 31, 33, 64, 67}) {
            EXPECT_EQ(compare(GetParam(), {w, h}, RowLayout::Packed), "") << w << "x" << h;
        }
    }
    EXPECT_EQ(compareOnOneAndAllThreads(GetParam(), {1229, 1237}, RowLayout::Packed), "");
}

TEST_P(PrimitiveMatchesReference, OnLargeRegionWithOneAndAllThreads)
{
    // Above the parallel threshold of every primitive but the means (10 Mi pixels); the odd width
    // leaves vector tails.
    const IppiSize roi{2053, 2045};
    const PrimitiveCase& c = GetParam();
    CPrimitiveRun single(c, roi, seedOf(c, roi));
    CPrimitiveRun parallel(c, roi, seedOf(c, roi));
    CPrimitiveRun expected(c, roi, seedOf(c, roi));
    {
        ThreadCountGuard threads(1);
        ASSERT_EQ(c.call(single.args), ippStsNoErr);
    }
    {
        ThreadCountGuard threads(std::max(4, omp_get_num_procs()));
        ASSERT_EQ(c.call(parallel.args), ippStsNoErr);
    }
    c.reference(expected.args);
    EXPECT_EQ(firstDifference(single.dst, parallel.dst), "");
    EXPECT_EQ(firstDifference(single.dst, expected.dst), "");
}

TEST_P(PrimitiveMatchesReference, InABurstOfCallsOnAllThreads)
{
    // A call that follows another within the team's spin time goes to the team once its bytes exceed the cache of
    // one core, far below the size from which a lone call does: the second of two calls back to back, on planes of
    // its own.
    const IppiSize roi{1031, 611};
    const PrimitiveCase& c = GetParam();
    for (const RowLayout layout : {RowLayout::Padded, RowLayout::Packed}) {
        CPrimitiveRun first(c, roi, seedOf(c, roi) + 1, layout);
        CPrimitiveRun actual(c, roi, seedOf(c, roi), layout);
        CPrimitiveRun expected(c, roi, seedOf(c, roi), layout);
        ThreadCountGuard threads(std::max(4, omp_get_num_procs()));
        ASSERT_EQ(c.call(first.args), ippStsNoErr);
        ASSERT_EQ(c.call(actual.args), ippStsNoErr);
        c.reference(expected.args);
        EXPECT_EQ(firstDifference(actual.dst, expected.dst), "") << (layout == RowLayout::Packed ? "packed" : "padded");
    }
}

// Runs the call with a modified argument set and checks the status and that no destination byte changed.
void expectRejected(const PrimitiveCase& c, IppStatus expected, const std::function<void(Args&)>& spoil,
                    const std::string& what)
{
    const IppiSize roi{3, 2};
    CPrimitiveRun run(c, roi, 17);
    CPrimitiveRun untouched(c, roi, 17);
    spoil(run.args);
    EXPECT_EQ(c.call(run.args), expected) << what;
    EXPECT_EQ(firstDifference(run.dst, untouched.dst), "") << what;
}

TEST_P(PrimitiveMatchesReference, RejectsEachNullPointer)
{
    const PrimitiveCase& c = GetParam();
    for (std::size_t k = 0; k < c.src.size(); ++k) {
        expectRejected(
            c, ippStsNullPtrErr, [k](Args& a) { a.src[k] = nullptr; }, "source " + std::to_string(k));
    }
    for (std::size_t k = 0; k < c.dst.size(); ++k) {
        expectRejected(
            c, ippStsNullPtrErr, [k](Args& a) { a.dst[k] = nullptr; }, "destination " + std::to_string(k));
    }
}

TEST_P(PrimitiveMatchesReference, RejectsRegionBelowOnePixel)
{
    const PrimitiveCase& c = GetParam();
    const IppiSize bad[] = {{0, 2}, {3, 0}, {-1, 2}, {3, -5}, {0, 0}};
    for (const IppiSize roi : bad) {
        expectRejected(
            c, ippStsSizeErr, [roi](Args& a) { a.roi = roi; },
            std::to_string(roi.width) + "x" + std::to_string(roi.height));
    }
}

TEST_P(PrimitiveMatchesReference, RejectsEachStepBelowOne)
{
    const PrimitiveCase& c = GetParam();
    // A shared step is one argument: spoil it for all its planes.
    const auto spoilSteps = [](std::vector<int>& steps, const std::vector<PlaneSpec>& planes, bool shared, std::size_t k,
                               int value) {
        for (std::size_t i = 0; i < steps.size(); ++i) {
            if (planes[i].fixedBytes == 0 && (i == k || shared)) {
                steps[i] = value;
            }
        }
    };
    for (const int value : {0, -4}) {
        for (std::size_t k = 0; k < c.src.size(); ++k) {
            expectRejected(
                c, ippStsStepErr, [&](Args& a) { spoilSteps(a.srcStep, c.src, c.srcSharesStep, k, value); },
                "source step " + std::to_string(k) + " = " + std::to_string(value));
        }
        for (std::size_t k = 0; k < c.dst.size(); ++k) {
            if (c.dst[k].fixedBytes > 0) {
                continue;
            }
            expectRejected(
                c, ippStsStepErr, [&](Args& a) { spoilSteps(a.dstStep, c.dst, c.dstSharesStep, k, value); },
                "destination step " + std::to_string(k) + " = " + std::to_string(value));
        }
    }
}

TEST_P(PrimitiveMatchesReference, ChecksPointersBeforeRegionAndRegionBeforeSteps)
{
    const PrimitiveCase& c = GetParam();
    expectRejected(
        c, ippStsNullPtrErr,
        [](Args& a) {
            a.dst[0] = nullptr;
            a.roi = {0, 0};
            a.dstStep.assign(a.dstStep.size(), 0);
        },
        "null with empty region and zero steps");
    expectRejected(
        c, ippStsSizeErr,
        [](Args& a) {
            a.roi = {0, 1};
            a.dstStep.assign(a.dstStep.size(), 0);
            a.srcStep.assign(a.srcStep.size(), 0);
        },
        "empty region with zero steps");
}

// Rows without padding are copied and filled as one block, split among the threads: every byte of
// the region exactly, none past it.
class ContiguousRows : public ::testing::TestWithParam<int>
{
protected:
    static constexpr IppiSize kRoi{2053, 2045};
    static constexpr std::size_t kBytes = static_cast<std::size_t>(kRoi.width) * kRoi.height;
    static constexpr std::size_t kGuardBytes = 64;
};

TEST_P(ContiguousRows, CopyCoversEveryByteOnce)
{
    ThreadCountGuard threads(GetParam());
    std::vector<Ipp8u> src(kBytes);
    for (std::size_t i = 0; i < kBytes; ++i) {
        src[i] = static_cast<Ipp8u>(i * 2654435761u >> 13);
    }
    std::vector<Ipp8u> dst(kBytes + kGuardBytes, 0xA5);
    ASSERT_EQ(ippiCopy_8u_C1R(src.data(), kRoi.width, dst.data(), kRoi.width, kRoi), ippStsNoErr);
    EXPECT_TRUE(std::equal(src.begin(), src.end(), dst.begin()));
    EXPECT_TRUE(std::all_of(dst.begin() + kBytes, dst.end(), [](Ipp8u b) { return b == 0xA5; }));
}

TEST_P(ContiguousRows, SetCoversEveryByteOnce)
{
    ThreadCountGuard threads(GetParam());
    std::vector<Ipp8u> dst(kBytes + kGuardBytes, 0xA5);
    ASSERT_EQ(ippiSet_8u_C1R(7, dst.data(), kRoi.width, kRoi), ippStsNoErr);
    EXPECT_TRUE(std::all_of(dst.begin(), dst.begin() + kBytes, [](Ipp8u b) { return b == 7; }));
    EXPECT_TRUE(std::all_of(dst.begin() + kBytes, dst.end(), [](Ipp8u b) { return b == 0xA5; }));
}

TEST_P(ContiguousRows, NarrowingLongerThanOneRunCoversEveryPixelOnce)
{
    // More pixels than one run of back-to-back rows takes: on one thread the region goes in two runs.
    constexpr IppiSize roi{4099, 4097};
    constexpr std::size_t pixels = static_cast<std::size_t>(roi.width) * roi.height;
    ThreadCountGuard threads(GetParam());
    std::vector<Ipp16u> src(pixels);
    for (std::size_t i = 0; i < pixels; ++i) {
        src[i] = static_cast<Ipp16u>(i * 2654435761u >> 9);
    }
    std::vector<Ipp8u> dst(pixels + kGuardBytes, 0xA5);
    ASSERT_EQ(ippiConvert_16u8u_C1R(src.data(), 2 * roi.width, dst.data(), roi.width, roi), ippStsNoErr);
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < pixels; ++i) {
        wrong += dst[i] != static_cast<Ipp8u>(src[i] & 0xFFu);
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_TRUE(std::all_of(dst.begin() + static_cast<std::ptrdiff_t>(pixels), dst.end(), [](Ipp8u b) { return b == 0xA5; }));
}

INSTANTIATE_TEST_SUITE_P(Threads, ContiguousRows, ::testing::Values(1, 3, 8));

// The copy and the fill of one plane store whole aligned vectors between an unaligned head and a tail: one row at
// every start within two vectors, with the source at another alignment, of lengths around the vector loop's start
// and its 128-byte steps; the bytes before and after the row stay as they were.
TEST(ByteCopyAndFill, CoverEveryByteOnceAtEveryAlignment)
{
    constexpr std::size_t kGuardBytes = 64;
    for (const int width : {1000, 1023, 1024, 1025, 1055, 1151, 1152, 1153, 4099}) {
        for (std::size_t offset = 0; offset < 64; ++offset) {
            const IppiSize roi{width, 1};
            const auto bytes = static_cast<std::size_t>(width);
            std::vector<Ipp8u> src(bytes + kGuardBytes);
            for (std::size_t i = 0; i < src.size(); ++i) {
                src[i] = static_cast<Ipp8u>(i * 2654435761u >> 13);
            }
            const Ipp8u* const from = src.data() + (offset * 7) % 32;
            std::vector<Ipp8u> dst(bytes + 2 * kGuardBytes, 0xA5);
            Ipp8u* const to = dst.data() + offset;
            const auto guardsKept = [&] {
                return std::all_of(dst.begin(), dst.begin() + static_cast<std::ptrdiff_t>(offset),
                                   [](Ipp8u b) { return b == 0xA5; }) &&
                       std::all_of(dst.begin() + static_cast<std::ptrdiff_t>(offset + bytes), dst.end(),
                                   [](Ipp8u b) { return b == 0xA5; });
            };
            ASSERT_EQ(ippiCopy_8u_C1R(from, width, to, width, roi), ippStsNoErr);
            EXPECT_TRUE(std::equal(from, from + bytes, to)) << "copy " << width << " at " << offset;
            EXPECT_TRUE(guardsKept()) << "copy " << width << " at " << offset;
            ASSERT_EQ(ippiSet_8u_C1R(7, to, width, roi), ippStsNoErr);
            EXPECT_TRUE(std::all_of(to, to + bytes, [](Ipp8u b) { return b == 7; }))
                << "fill " << width << " at " << offset;
            EXPECT_TRUE(guardsKept()) << "fill " << width << " at " << offset;
        }
    }
}

// Rows of width pixels of three samples of T from which a split or merge goes past the caches on this machine
// (at least minRows).
template <class T> int streamedRows(int width, int minRows)
{
    const long long minBytes = falcrum::streamingMinBytes(falcrum::chooseLastLevelCacheBytes(
        falcrum::kernelLastLevelCacheBytes("/sys/devices/system/cpu/cpu0/cache"), sysconf(_SC_LEVEL3_CACHE_SIZE)));
    const long long rowBytes = 3LL * width * static_cast<long long>(sizeof(T));
    return std::max(minRows, static_cast<int>(minBytes / rowBytes + 1));
}

// Splits and merges of regions that write more than the caches hold go past them with aligned stores where one
// thread writes them: rows that start anywhere, planes whose rows start at different alignments (planeShift
// samples apart; 32 bytes apart the planes lie differently in their cache lines), and rows back to back, which go
// as one long row; with a team, ordinary stores.
template <class T> void expectStreamedSplitAndMergeExact(IppiSize roi, int planeShift, bool packed = false)
{
    const int srcStep = (roi.width * 3 + (packed ? 0 : 7)) * static_cast<int>(sizeof(T));
    const int planeStep = (roi.width + (packed ? 0 : 5)) * static_cast<int>(sizeof(T));
    const auto count = [&](int step) { return static_cast<std::size_t>(step) / sizeof(T) * roi.height; };
    std::vector<T> src(count(srcStep));
    for (std::size_t i = 0; i < src.size(); ++i) {
        src[i] = static_cast<T>(i * 2654435761u >> 11);
    }
    std::vector<T> planes[3];
    T* p[3];
    for (int k = 0; k < 3; ++k) {
        planes[k].assign(count(planeStep) + 2 * static_cast<std::size_t>(planeShift) + 1, T(0x5A));
        p[k] = planes[k].data() + k * planeShift;
    }
    ASSERT_EQ((sizeof(T) == 1 ? ippiCopy_8u_C3P3R(reinterpret_cast<const Ipp8u*>(src.data()), srcStep,
                                                   reinterpret_cast<Ipp8u* const*>(p), planeStep, roi)
                              : ippiCopy_16u_C3P3R(reinterpret_cast<const Ipp16u*>(src.data()), srcStep,
                                                    reinterpret_cast<Ipp16u* const*>(p), planeStep, roi)),
              ippStsNoErr);
    const std::size_t srcRow = static_cast<std::size_t>(srcStep) / sizeof(T);
    const std::size_t planeRow = static_cast<std::size_t>(planeStep) / sizeof(T);
    std::size_t wrong = 0;
    for (int y = 0; y < roi.height; ++y) {
        for (int x = 0; x < roi.width; ++x) {
            for (int k = 0; k < 3; ++k) {
                wrong += p[k][y * planeRow + x] != src[y * srcRow + 3 * x + k];
            }
        }
    }
    EXPECT_EQ(wrong, 0u) << "split";
    std::vector<T> merged(src.size(), T(0xA5));
    const T* const q[3] = {p[0], p[1], p[2]};
    ASSERT_EQ((sizeof(T) == 1 ? ippiCopy_8u_P3C3R(reinterpret_cast<const Ipp8u* const*>(q), planeStep,
                                                   reinterpret_cast<Ipp8u*>(merged.data()), srcStep, roi)
                              : ippiCopy_16u_P3C3R(reinterpret_cast<const Ipp16u* const*>(q), planeStep,
                                                    reinterpret_cast<Ipp16u*>(merged.data()), srcStep, roi)),
              ippStsNoErr);
    wrong = 0;
    for (int y = 0; y < roi.height; ++y) {
        for (std::size_t i = 0; i < srcRow; ++i) {
            const T expected = i < 3 * static_cast<std::size_t>(roi.width) ? src[y * srcRow + i] : T(0xA5);
            wrong += merged[y * srcRow + i] != expected;
        }
    }
    EXPECT_EQ(wrong, 0u) << "merge";
}

TEST(StreamedSplitAndMerge, ByteSamplesMatchOnAlignedAndShiftedPlanes)
{
    for (const int threads : {1, omp_get_num_procs()}) {
        const ThreadCountGuard guard(threads);
        const int height = streamedRows<Ipp8u>(2053, 2900);
        for (const int shift : {0, 1, 32}) {
            expectStreamedSplitAndMergeExact<Ipp8u>({2053, height}, shift);
            expectStreamedSplitAndMergeExact<Ipp8u>({2053, height}, shift, true);
        }
    }
}

TEST(StreamedSplitAndMerge, WordSamplesMatchOnAlignedAndShiftedPlanes)
{
    for (const int threads : {1, omp_get_num_procs()}) {
        const ThreadCountGuard guard(threads);
        const int height = streamedRows<Ipp16u>(2053, 1400);
        for (const int shift : {0, 1, 16}) {
            expectStreamedSplitAndMergeExact<Ipp16u>({2053, height}, shift);
            expectStreamedSplitAndMergeExact<Ipp16u>({2053, height}, shift, true);
        }
    }
}

// A part whose image has no pixels is refused before anything is written.
TEST(CopyPart, AnEmptyImageSizeIsRefusedAndNothingWritten)
{
    const Ipp8u planes8[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    const Ipp8u* const p8[3] = {planes8[0], planes8[1], planes8[2]};
    const Ipp16u planes16[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    const Ipp16u* const p16[3] = {planes16[0], planes16[1], planes16[2]};
    for (const IppiSize image : {IppiSize{0, 3000}, IppiSize{4096, 0}, IppiSize{-1, -1}}) {
        Ipp8u out8[12] = {};
        Ipp16u out16[12] = {};
        EXPECT_EQ(falcrumCopyPart_8u_P3C3R(p8, 4, out8, 12, {4, 1}, image), ippStsSizeErr);
        EXPECT_EQ(falcrumCopyPart_16u_P3C3R(p16, 8, out16, 24, {4, 1}, image), ippStsSizeErr);
        EXPECT_TRUE(std::all_of(std::begin(out8), std::end(out8), [](Ipp8u v) { return v == 0; }));
        EXPECT_TRUE(std::all_of(std::begin(out16), std::end(out16), [](Ipp16u v) { return v == 0; }));
    }
}

// In-place swaps of regions larger than the caches on one thread take the other row kernel: every order, on rows
// padded to an odd step.
TEST(StreamedSwap, EveryOrderMatchesPerPixelSwap)
{
    const IppiSize roi{2053, 2800};
    const int step = roi.width * 3 + 5;
    std::vector<Ipp8u> original(static_cast<std::size_t>(step) * roi.height);
    for (std::size_t i = 0; i < original.size(); ++i) {
        original[i] = static_cast<Ipp8u>(i * 2654435761u >> 13);
    }
    // One thread takes the row kernel past the caches, a team the ordinary one.
    const ThreadCountGuard guard(1);
    int order[3] = {0, 1, 2};
    do {
        std::vector<Ipp8u> image = original;
        ASSERT_EQ(ippiSwapChannels_8u_C3IR(image.data(), step, roi, order), ippStsNoErr);
        std::size_t wrong = 0;
        for (int y = 0; y < roi.height; ++y) {
            const std::size_t r = static_cast<std::size_t>(y) * step;
            for (int i = 0; i < step; ++i) {
                const bool pixel = i < 3 * roi.width;
                wrong += image[r + i] != original[r + (pixel ? i - i % 3 + order[i % 3] : i)];
            }
        }
        EXPECT_EQ(wrong, 0u) << order[0] << order[1] << order[2];
    } while (std::next_permutation(order, order + 3));
}

// A 16-to-8-bit narrowing whose bytes exceed the caches takes the streaming row kernel on one thread: rows padded
// to odd steps, so that the destination's rows start at every alignment; the padding stays as it was.
TEST(StreamedNarrowing, KeepsTheLowByteOfEverySampleOnPaddedRows)
{
    // Bytes read and written a row: 3 a pixel; streamed from twice the bytes a split must write.
    const int height = 2 * streamedRows<Ipp8u>(2053, 1400);
    const IppiSize roi{2053, height};
    const int srcStep = 2 * roi.width + 6;
    const int dstStep = roi.width + 5;
    std::vector<Ipp16u> src(static_cast<std::size_t>(srcStep) / 2 * height);
    for (std::size_t i = 0; i < src.size(); ++i) {
        src[i] = static_cast<Ipp16u>(i * 2654435761u >> 9);
    }
    std::vector<Ipp8u> dst(static_cast<std::size_t>(dstStep) * height + 1, 0xA5);
    const ThreadCountGuard guard(1);
    ASSERT_EQ(ippiConvert_16u8u_C1R(src.data(), srcStep, dst.data() + 1, dstStep, roi), ippStsNoErr);
    std::size_t wrong = 0;
    for (int y = 0; y < roi.height; ++y) {
        const Ipp16u* const s = src.data() + static_cast<std::size_t>(y) * (srcStep / 2);
        const Ipp8u* const d = dst.data() + 1 + static_cast<std::size_t>(y) * dstStep;
        for (int x = 0; x < dstStep; ++x) {
            wrong += d[x] != (x < roi.width ? static_cast<Ipp8u>(s[x] & 0xFFu) : Ipp8u{0xA5});
        }
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(dst[0], 0xA5);
}

INSTANTIATE_TEST_SUITE_P(Copy, PrimitiveMatchesReference, ::testing::ValuesIn(copyCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Set, PrimitiveMatchesReference, ::testing::ValuesIn(setCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Swap, PrimitiveMatchesReference, ::testing::ValuesIn(swapCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Depth, PrimitiveMatchesReference, ::testing::ValuesIn(depthCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Colour, PrimitiveMatchesReference, ::testing::ValuesIn(colourCases()), caseName);

} // namespace
} // namespace falcrum::test
