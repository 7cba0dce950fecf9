#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>

#include "falcrum/falcrum.h"

// The row loops that the image filters share. They run on the worker team of the image primitives (libfalcrum's
// falcrumRunChunks: as many threads as the application's OpenMP settings allow, a thread that another process keeps
// preempting sitting out) and return after every part has run; nothing they do throws from a worker.
namespace zv {

// Processors available to the parallel loops; asked once per process.
int GetOpenMPProcessorCount();

// A split of an image into partCount parts of whole rows: parts 0 .. partCount - 2 hold rowsPerPart rows, the last
// lastPartRows, with 1 <= lastPartRows <= rowsPerPart and (partCount - 1) * rowsPerPart + lastPartRows == height.
// An empty image has no part (all three 0).
struct ParallelChunking
{
    int32_t partCount = 0;
    int32_t rowsPerPart = 0;
    int32_t lastPartRows = 0;

    int32_t GetFirstRow(int32_t part) const { return part * rowsPerPart; }
    int32_t GetRowCount(int32_t part) const { return part == partCount - 1 ? lastPartRows : rowsPerPart; }
};

// Parts of about 32768 pixels each: one part for one processor or fewer than 32768 pixels, otherwise 2 to 32,
// a multiple of processorCount where one is at most 32, and never more parts than rows. A width or height
// of 0 or below is an empty image.
ParallelChunking ComputeParallelChunking(int processorCount, int32_t width, int32_t height);

// Calls partFunction(part) once for every part 0 .. partCount - 1, shared among the primitives' worker team, and
// returns after the last. An exception leaving a part is raised on the calling thread once every part has run; of
// several, the one of the lowest part. Parts must be independent.
template <typename F> void RunParallelParts(int32_t partCount, F&& partFunction);

// Calls rowsFunction(firstRow, rowCount) for every part of the plan, shared as RunParallelParts does.
template <typename F> void ForEachPlanPart(const ParallelChunking& plan, F&& rowsFunction)
{
    RunParallelParts(plan.partCount, [&](int32_t part) { rowsFunction(plan.GetFirstRow(part), plan.GetRowCount(part)); });
}

// Calls iterationFunction(i) for every i in 0 .. count - 1: where isParallel holds, shared as RunParallelParts does
// in runs of consecutive iterations, a few per processor; otherwise on the calling thread.
template <typename TIndex, typename F> void ForEachParallelIteration(TIndex count, bool isParallel, F&& iterationFunction)
{
    if (count <= 0) {
        return;
    }
    constexpr int kRunsPerProcessor = 4;
    const auto most = static_cast<TIndex>(isParallel ? kRunsPerProcessor * GetOpenMPProcessorCount() : 1);
    const auto runs = static_cast<int32_t>(count < most ? count : most);
    RunParallelParts(runs, [&](int32_t run) {
        const auto edge = [&](int32_t r) { return static_cast<TIndex>(static_cast<int64_t>(count) * r / runs); };
        for (TIndex i = edge(run), end = edge(run + 1); i < end; ++i) {
            iterationFunction(i);
        }
    });
}

// Calls rowFunction(y) for every row 0 .. height - 1 in the parts of ComputeParallelChunking for width x height.
template <typename F> void ForEachParallelRow(int32_t width, int32_t height, F&& rowFunction);

// Rotates every 32-bit word of width words per row by 16 bits in place, exchanging the two 16-bit samples of each
// pair; the bytes behind the words of a row stay untouched. pData needs no alignment. A null pData or a line pitch
// below 4 * width throws EImageProcessing; a width or height of 0 or below changes nothing.
void ParallelSwapWordHalves(uint8_t* pData, int32_t linePitch, int32_t width, int32_t height);

// Unpack a continuous stream of 12-bit pixels, two in three bytes, into 16-bit samples: row r of the destination
// receives the width pixels starting at stream index r * packedWidth, so a pair may straddle two rows. Only the
// bytes of the pixels read are touched: a stream ending on a single pixel needs just its two bytes, so an image of
// n pixels fits into (3 * n + 1) / 2 bytes. The destination rows are dstLinePitch bytes apart; the bytes behind a
// row's samples stay untouched. A null pointer, a width above packedWidth or a line pitch below 2 * width throws
// EImageProcessing; a width or height of 0 or below writes nothing.
//
// _V2 reads the byte layout of ibpfMono12Packed_V1: p0 = b0 | (b1 & 15) << 8, p1 = (b1 >> 4) | b2 << 4.
void ParallelUnpack12BitPacked_V2(const uint8_t* pPacked, int32_t packedWidth, uint8_t* pDst, int32_t dstLinePitch,
                                  int32_t width, int32_t height);
// _V1 reads the byte layout of ibpfMono12Packed_V2: p0 = b0 << 4 | (b1 & 15), p1 = (b1 >> 4) | b2 << 4.
void ParallelUnpack12BitPacked_V1(const uint8_t* pPacked, int32_t packedWidth, uint8_t* pDst, int32_t dstLinePitch,
                                  int32_t width, int32_t height);

// Carries the failure of a parallel loop to the thread that started it: the workers hand in what went wrong in
// their iteration, the starting thread raises it after the join. Of several failures the one of the lowest
// iteration is kept, so the outcome does not depend on the thread count. Any thread may call the recording
// functions at the same time.
class ParallelLoopFailure
{
public:
    ParallelLoopFailure() = default;
    ParallelLoopFailure(const ParallelLoopFailure&) = delete;
    ParallelLoopFailure& operator=(const ParallelLoopFailure&) = delete;

    // Runs body() for the iteration; any exception leaving it is kept instead of escaping.
    template <typename F> void Run(int64_t iteration, F&& body) noexcept
    {
        try {
            body();
        } catch (...) {
            keep(iteration, std::current_exception(), 0, nullptr, nullptr);
        }
    }

    // A status other than 0 of a primitive: raised as ThrowImageProcessingExceptionWithCode(pSource, status,
    // pAdditionalInfo). Both texts must outlive the object (string literals).
    void CheckStatus(int64_t iteration, int status, const char* pSource, const char* pAdditionalInfo) noexcept
    {
        if (status != 0) {
            keep(iteration, nullptr, status, pSource, pAdditionalInfo);
        }
    }

    // Lets later iterations of a failed loop skip their work.
    bool HasFailed() const { return m_hasFailed.load(std::memory_order_relaxed); }

    // On the starting thread after the loop: throws the kept failure, if any.
    void RethrowIfFailed() const;

private:
    void keep(int64_t iteration, std::exception_ptr pException, int status, const char* pSource,
              const char* pAdditionalInfo) noexcept;

    std::atomic<bool> m_hasFailed{false};
    // Guards the kept failure below.
    mutable std::mutex m_mutex;
    int64_t m_iteration = std::numeric_limits<int64_t>::max();
    std::exception_ptr m_pException;
    int m_status = 0;
    const char* m_pSource = nullptr;
    const char* m_pAdditionalInfo = nullptr;
};

template <typename F> void RunParallelParts(int32_t partCount, F&& partFunction)
{
    struct Context
    {
        F* pFunction;
        ParallelLoopFailure failure;
    } context{&partFunction, {}};
    const auto run = [](void* pContext, int part) {
        Context& c = *static_cast<Context*>(pContext);
        if (!c.failure.HasFailed()) {
            c.failure.Run(part, [&] { (*c.pFunction)(static_cast<int32_t>(part)); });
        }
    };
    if (partCount > 0) {
        falcrumRunChunks(partCount, run, &context);
    }
    context.failure.RethrowIfFailed();
}

template <typename F> void ForEachParallelRow(int32_t width, int32_t height, F&& rowFunction)
{
    ForEachPlanPart(ComputeParallelChunking(GetOpenMPProcessorCount(), width, height), [&](int32_t first, int32_t count) {
        for (int32_t y = first; y < first + count; ++y) {
            rowFunction(y);
        }
    });
}

} // namespace zv
