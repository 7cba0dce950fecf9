#pragma once
// Shared helpers of the primitives: argument checks, row addressing, the parallel row loop and
// the target clones of the hot row kernels.

#include "falcrum/falcrum.h"
#include "workerTeam.h"

#include <omp.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <utility>

// Row kernels carry this: the loader picks the x86-64-v3 (AVX2 + FMA) clone where the processor has it.
// Both clones compute the same IEEE double operations, so their results are bit-identical.
// GCC says so by __SANITIZE_THREAD__, clang by __has_feature.
#if defined(__SANITIZE_THREAD__)
#define FALCRUM_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FALCRUM_THREAD_SANITIZER 1
#endif
#endif

#if defined(__x86_64__) && !defined(FALCRUM_NO_CLONES)
#if defined(FALCRUM_THREAD_SANITIZER)
// ThreadSanitizer instruments the clones' resolvers, which the loader runs before the sanitizer has started.
#define FALCRUM_KERNEL
#elif defined(__clang__)
// clang 14 clones no function templates: the row kernels are built once, for the default target.
#define FALCRUM_KERNEL
#else
#define FALCRUM_KERNEL __attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
#define FALCRUM_TARGET_V3 __attribute__((target("arch=x86-64-v3")))
#define FALCRUM_TARGET_V4 __attribute__((target("arch=x86-64-v4")))
#else
#define FALCRUM_KERNEL
#define FALCRUM_TARGET_V3
#define FALCRUM_TARGET_V4
#endif

// Kernels dispatched by the library itself (FALCRUM_DISPATCHED_KERNEL): one body compiled for the
// portable target, x86-64-v3 and x86-64-v4, the variant picked once from ippGetCpuFeatures. The
// environment variable FALCRUM_KERNEL_LEVEL (portable, v3, v4), read once, lowers the choice so
// that the tests can run every variant on one processor; it never raises it above the processor.
// Helpers called from row kernels: without forced inlining GCC keeps them out of line in the
// x86-64-v3 clone (different target), which defeats the vectoriser.
#define FALCRUM_INLINE inline __attribute__((always_inline))

namespace falcrum {

enum class KernelLevel
{
    Portable,
    V3, // AVX2, FMA, BMI2
    V4, // AVX-512 F, BW, DQ, VL
};

// The variant every dispatched kernel uses in this process.
KernelLevel kernelLevel();

template <class F> inline F pickKernel(F portable, F v3, F v4)
{
    switch (kernelLevel()) {
    case KernelLevel::V4:
        return v4;
    case KernelLevel::V3:
        return v3;
    case KernelLevel::Portable:
        break;
    }
    return portable;
}

} // namespace falcrum

// Defines the function pointer `name` (static, chosen at load) to one of three clones of `body`,
// an always-inline function or function template returning `ret`; params and args are parenthesised lists.
#define FALCRUM_DISPATCHED_KERNEL(ret, name, body, params, args)                                                       \
    FALCRUM_TARGET_V4 ret name##V4 params { return body args; }                                                        \
    FALCRUM_TARGET_V3 ret name##V3 params { return body args; }                                                        \
    ret name##Portable params { return body args; }                                                                    \
    const auto name = ::falcrum::pickKernel(&name##Portable, &name##V3, &name##V4);

// As FALCRUM_DISPATCHED_KERNEL, with a separate body for the x86-64-v3 and v4 clones, which must
// carry FALCRUM_TARGET_V3 (it may use AVX2 intrinsics). Elsewhere only the portable body exists.
// FALCRUM_DISPATCHED_AVX512_KERNEL adds a third body for the x86-64-v4 clone (FALCRUM_TARGET_V4), for
// kernels whose 512-bit form measured faster.
#if defined(__x86_64__)
#define FALCRUM_DISPATCHED_AVX512_KERNEL(ret, name, portableBody, avx2Body, avx512Body, params, args)                  \
    FALCRUM_TARGET_V4 ret name##V4 params { return avx512Body args; }                                                  \
    FALCRUM_TARGET_V3 ret name##V3 params { return avx2Body args; }                                                    \
    ret name##Portable params { return portableBody args; }                                                            \
    const auto name = ::falcrum::pickKernel(&name##Portable, &name##V3, &name##V4);
#else
#define FALCRUM_DISPATCHED_AVX512_KERNEL(ret, name, portableBody, avx2Body, avx512Body, params, args)                  \
    FALCRUM_DISPATCHED_KERNEL(ret, name, portableBody, params, args)
#endif
#define FALCRUM_DISPATCHED_SIMD_KERNEL(ret, name, portableBody, simdBody, params, args)                                \
    FALCRUM_DISPATCHED_AVX512_KERNEL(ret, name, portableBody, simdBody, simdBody, params, args)

namespace falcrum {

// Thresholds of the parallel row loop. The team's workers stay awake for a while after a region
// (workerTeam.cpp), but the first region after a pause wakes sleeping ones, which costs about 60-90 us
// on an 8-core machine, more when another process keeps a core busy. A region goes to the team when one
// thread would spend at least kWakeBudgetNs on it; the cost per pixel of each primitive is its
// one-thread time at 1920x1080. Memory-bound primitives also go to an awake team from a size that the
// caches decide (CMemoryBound).
inline constexpr long long kWakeBudgetNs = 150000;

constexpr long long parallelFromPixels(long long psPerPixel)
{
    return kWakeBudgetNs * 1000 / psPerPixel;
}

// The double-arithmetic kernels: 1 to 3 ns per pixel.
inline constexpr long long kParallelMinPixels = 64 * 1024;
// Shuffles, splits, merges, swaps and depth conversions: about 100 ps per pixel.
inline constexpr long long kMemoryBoundMinPixels = parallelFromPixels(100);
// Plain copies and fills of one channel: about 50 ps per pixel.
inline constexpr long long kCopyMinPixels = parallelFromPixels(50);

inline bool hasNull(std::initializer_list<const void*> pointers)
{
    for (const void* p : pointers) {
        if (p == nullptr) {
            return true;
        }
    }
    return false;
}

inline bool hasBadStep(std::initializer_list<int> steps)
{
    for (int s : steps) {
        if (s < 1) {
            return true;
        }
    }
    return false;
}

inline bool isBadSize(IppiSize roi)
{
    return roi.width < 1 || roi.height < 1;
}

// The common check order of every primitive: pointers, then region, then steps.
inline IppStatus checkArgs(std::initializer_list<const void*> pointers, IppiSize roi, std::initializer_list<int> steps)
{
    if (hasNull(pointers)) {
        return ippStsNullPtrErr;
    }
    if (isBadSize(roi)) {
        return ippStsSizeErr;
    }
    if (hasBadStep(steps)) {
        return ippStsStepErr;
    }
    return ippStsNoErr;
}

// Row y of an image whose rows are step bytes apart, typed like the base pointer.
template <class T> inline T* row(T* base, int step, int y)
{
    using Byte = std::conditional_t<std::is_const_v<T>, const std::uint8_t, std::uint8_t>;
    return reinterpret_cast<T*>(reinterpret_cast<Byte*>(base) + static_cast<std::ptrdiff_t>(step) * y);
}

inline bool isParallelWorthIt(IppiSize roi, long long minPixels = kParallelMinPixels)
{
    return roi.height > 1 && static_cast<long long>(roi.width) * roi.height >= minPixels;
}

// Threads of a parallel region: the application's choice (OMP_NUM_THREADS, omp_set_num_threads,
// OMP_DYNAMIC) where it asked for fewer than the processors or lets the runtime size the team;
// otherwise every processor: a worker that shares its core with another process sits regions out
// (workerTeam.cpp), so that such a core does not hold up every call at its join. Called from inside
// a parallel region of the application's that may not nest another, one thread.
inline int teamSize()
{
    if (omp_get_active_level() >= omp_get_max_active_levels()) {
        return 1;
    }
    // omp_get_num_procs asks the kernel every time; a system call costs more than it seems where it
    // flushes the TLB (a virtual machine without tagged address spaces), so ask once.
    static const int processors = omp_get_num_procs();
    const int wanted = omp_get_max_threads();
    return omp_get_dynamic() || wanted < processors ? wanted : processors;
}

// The bytes of the cache of one core: the level 2 cache the kernel reports (sysfs), else the C library's
// (sysconf), 256 KiB where neither reports a likely size (chooseCoreCacheBytes). Read once.
long long coreCacheBytes();

// The bytes of the last-level cache: the highest data or unified cache the kernel reports (sysfs), else the C
// library's level 3 (sysconf), 32 MiB where neither reports a likely size (chooseLastLevelCacheBytes). Read once.
long long lastLevelCacheBytes();

// A memory-bound primitive (copies, fills, splits, merges, swaps, depth conversions, shifts, means): the
// bytes it reads and writes a pixel, and the pixels from which one thread would spend the wake budget.
struct CMemoryBound
{
    int bytesPerPixel;
    long long asleepMinPixels = kMemoryBoundMinPixels;
};

// Whether the team shares one call of a memory-bound primitive, decided at its start. From asleepMinPixels
// a region pays for waking the team. A region whose bytes exceed the cache of one core gains from the team
// as soon as waking it costs nothing (the team is awake, isTeamAwake) or is shared by a burst of such
// regions (the last one ended within the team's spin time, isInRegionBurst: the first of the burst wakes
// the team for the others): beyond that cache one core streams from the shared cache or from memory alone,
// where the team streams with as many cores. The end of such a region is noted for the next
// (noteSharableRegionEnd). divisible: whether the region splits (more than one row for a row loop).
class CMemoryBoundRegion
{
public:
    CMemoryBoundRegion(long long pixels, const CMemoryBound& bound, bool divisible = true)
        : m_isLarge(pixels * bound.bytesPerPixel >= coreCacheBytes()),
          m_isShared(divisible && (pixels >= bound.asleepMinPixels ||
                                   (m_isLarge && teamSize() > 1 && (isTeamAwake() || isInRegionBurst()))))
    {
    }

    CMemoryBoundRegion(IppiSize roi, const CMemoryBound& bound)
        : CMemoryBoundRegion(static_cast<long long>(roi.width) * roi.height, bound, roi.height > 1)
    {
    }

    CMemoryBoundRegion(const CMemoryBoundRegion&) = delete;
    CMemoryBoundRegion& operator=(const CMemoryBoundRegion&) = delete;

    ~CMemoryBoundRegion()
    {
        if (m_isLarge) {
            noteSharableRegionEnd();
        }
    }

    bool isShared() const { return m_isShared; }

private:
    const bool m_isLarge;
    const bool m_isShared;
};

// Chunks of a region for a team: a few per thread, so that the others take over the share of a
// thread the scheduler holds back; never more than the units (rows, 64-byte blocks) to share.
inline int chunkCount(int team, long long units)
{
    constexpr long long kChunksPerThread = 4;
    constexpr long long kMostChunks = 1024;
    long long chunks = kChunksPerThread * team;
    chunks = chunks < kMostChunks ? chunks : kMostChunks;
    return static_cast<int>(chunks < units ? chunks : units);
}

// Bounds of chunk k of count equal shares of 0..total.
inline long long chunkEdge(long long total, int k, int count)
{
    return total / count * k + total % count * k / count;
}

// Calls bandFunction(k, y0, y1) for the chunks of rows 0..height-1 a team of team threads shares
// (chunk k is rows y0..y1-1) and returns their count.
template <class F> inline int forEachRowBand(int team, int height, F&& bandFunction)
{
    const int chunks = chunkCount(team, height);
    auto band = [&](int k) {
        bandFunction(k, static_cast<int>(chunkEdge(height, k, chunks)), static_cast<int>(chunkEdge(height, k + 1, chunks)));
    };
    forEachChunk(team, chunks, band);
    return chunks;
}

// Whether the rows of every image follow each other with no gap: each step (first) is the width
// times the image's bytes per pixel (second).
inline bool rowsBackToBack(IppiSize roi, std::initializer_list<std::pair<int, int>> stepsAndPixelBytes)
{
    for (const auto& [step, pixelBytes] : stepsAndPixelBytes) {
        if (static_cast<long long>(roi.width) * pixelBytes != step) {
            return false;
        }
    }
    return true;
}

// Calls runFunction(y, pixels) for runs of rows 0..height-1, spread over the team in contiguous bands
// where shared (forEachRunThen: for regions of at least minPixels), and bandEnd() on the thread of each
// band after its last run.
// Where the rows lie back to back (contiguous) a band goes in runs of whole rows from row y, up to
// kRunPixels pixels each, so that a memory-bound kernel does not leave its loop at every row end (and
// the loads in flight with it, about one memory latency a row); otherwise each row is a run of
// roi.width pixels. A run is never longer than the longer of a row and kRunPixels, so that the
// kernels' int byte offsets hold. runFunction must not throw; rows must be independent.
inline constexpr int kRunPixels = 1 << 24;

template <class F, class E>
inline void forEachRunOnTeam(IppiSize roi, bool shared, bool contiguous, F&& runFunction, E&& bandEnd)
{
    const int rowsPerRun = contiguous ? std::max(1, kRunPixels / std::max(1, roi.width)) : 1;
    const auto runs = [&](int y0, int y1) {
        for (int y = y0; y < y1;) {
            const int rows = std::min(rowsPerRun, y1 - y);
            runFunction(y, rows * roi.width);
            y += rows;
        }
        bandEnd();
    };
    const int team = shared ? teamSize() : 1;
    if (team < 2) {
        runs(0, roi.height);
        return;
    }
    forEachRowBand(team, roi.height, [&](int, int y0, int y1) { runs(y0, y1); });
}

template <class F, class E>
inline void forEachRunThen(IppiSize roi, long long minPixels, bool contiguous, F&& runFunction, E&& bandEnd)
{
    forEachRunOnTeam(roi, isParallelWorthIt(roi, minPixels), contiguous, std::forward<F>(runFunction),
                     std::forward<E>(bandEnd));
}

// Calls rowFunction(y) once for every row 0..height-1, spread over the team in contiguous bands for
// regions of at least minPixels. rowFunction must not throw; rows must be independent.
template <class F> inline void forEachRow(IppiSize roi, F&& rowFunction, long long minPixels = kParallelMinPixels)
{
    forEachRunThen(roi, minPixels, false, [&](int y, int) { rowFunction(y); }, [] {});
}

// Calls bandFunction(begin, end) for byte ranges that together cover 0..bytes once, spread over the team
// where shared; ranges start at multiples of 64 bytes. No range is longer than kBytePieceSize: the C
// library copies and fills larger blocks with stores that bypass the caches, which leaves a frame that
// would fit there in memory instead.
inline constexpr std::size_t kBytePieceSize = 256 * 1024;

template <class F> inline void forEachBytePiece(std::size_t begin, std::size_t end, F& bandFunction)
{
    for (std::size_t at = begin; at < end; at += kBytePieceSize) {
        bandFunction(at, end - at > kBytePieceSize ? at + kBytePieceSize : end);
    }
}

template <class F> inline void forEachByteBand(std::size_t bytes, bool shared, F&& bandFunction)
{
    const int team = shared ? teamSize() : 1;
    const auto blocks = static_cast<long long>(bytes / 64);
    if (team < 2 || blocks < 2) {
        forEachBytePiece(std::size_t{0}, bytes, bandFunction);
        return;
    }
    const int chunks = chunkCount(team, blocks);
    auto band = [&](int k) {
        const auto edge = [&](int e) { return e == chunks ? bytes : static_cast<std::size_t>(chunkEdge(blocks, e, chunks)) * 64; };
        forEachBytePiece(edge(k), edge(k + 1), bandFunction);
    };
    forEachChunk(team, chunks, band);
}

template <class F> inline void forEachRowMemoryBound(IppiSize roi, const CMemoryBound& bound, F&& rowFunction)
{
    const CMemoryBoundRegion region(roi, bound);
    forEachRunOnTeam(
        roi, region.isShared(), false, [&](int y, int) { rowFunction(y); }, [] {});
}

// Runs of rows (forEachRunOnTeam) of a memory-bound kernel.
template <class F> inline void forEachRunMemoryBound(IppiSize roi, bool shared, bool contiguous, F&& runFunction)
{
    forEachRunOnTeam(roi, shared, contiguous, std::forward<F>(runFunction), [] {});
}

template <class F>
inline void forEachRunMemoryBound(IppiSize roi, const CMemoryBound& bound, bool contiguous, F&& runFunction)
{
    const CMemoryBoundRegion region(roi, bound);
    forEachRunMemoryBound(roi, region.isShared(), contiguous, std::forward<F>(runFunction));
}

// Runs of rows written with streaming stores: each thread fences its band once, before the team's
// join publishes the region (a fence a row stalls every row until its stores have drained).
template <class F> inline void forEachRunStreamed(IppiSize roi, bool shared, bool contiguous, F&& runFunction)
{
    forEachRunOnTeam(roi, shared, contiguous, std::forward<F>(runFunction), [] {
#if defined(__x86_64__)
        _mm_sfence();
#endif
    });
}

FALCRUM_INLINE int clampToByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

FALCRUM_INLINE int limitTo255(int v)
{
    return v > 255 ? 255 : v;
}

} // namespace falcrum
