// ParallelUnpack12BitPacked_V1/_V2 against a memcpy of their 16-bit result, and ParallelSwapWordHalves against
// libyuv's ARGBShuffle with the order {2, 3, 0, 1} (the same result), on 1920 x 1080 and 4096 x 3000 images, on one
// thread and on all cores. The references are split over the same team in the same parts. Ends with our time over
// the reference's.
#include "driverframework/parallelLoops.h"

#include <benchmark/benchmark.h>
#include <libyuv/planar_functions.h>
#include <omp.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "ratioReporter.h"
#include "benchOpenMP.h"

namespace {

struct Size
{
    const char* name;
    int32_t width;
    int32_t height;
};

constexpr Size kSizes[] = {{"1920x1080", 1920, 1080}, {"4096x3000", 4096, 3000}};
// ARGBShuffle's order {2, 3, 0, 1} for the four pixels of 16 bytes.
constexpr uint8_t kSwapOrder[16] = {2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13};

// Fills the buffer from a linear congruential generator with a fixed seed, so a given size yields
// the same bytes on every call and every run. Taking the top byte of the state matters, because
// the low bits of a generator modulo 2^32 repeat after very short periods.
std::vector<uint8_t> noise(size_t size)
{
    std::vector<uint8_t> bytes(size);
    uint32_t state = 12345;
    for (uint8_t& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// Calls part(firstRow, rowCount) for the parts of the plan that the loops under test use, spread over the team.
template <typename F> void forEachPart(int32_t width, int32_t height, F&& part)
{
    // Callers set the thread count before they get here. Parts run concurrently and in no fixed
    // order, so part may write only to the rows it is handed. With a single part the loop stays on
    // the calling thread.
    const zv::ParallelChunking plan = zv::ComputeParallelChunking(zv::GetOpenMPProcessorCount(), width, height);
#pragma omp parallel for schedule(static) if (plan.partCount > 1)
    for (int32_t k = 0; k < plan.partCount; ++k) {
        part(plan.GetFirstRow(k), plan.GetRowCount(k));
    }
}

void unpack(benchmark::State& state, const Size& size, int threads, bool isV1)
{
    omp_set_num_threads(threads);
    // Two pixels share three bytes, and the + 1 rounds an odd pixel count up: 9 pixels need (27 +
    // 1) / 2 = 14 bytes, and 1920 x 1080 needs 3110400.
    const std::vector<uint8_t> packed = noise((3 * static_cast<size_t>(size.width) * size.height + 1) / 2);
    // The vector zero-fills itself, so its memory pages are already touched when the timed loop
    // starts.
    std::vector<uint8_t> dst(2 * static_cast<size_t>(size.width) * size.height);
    for (auto _ : state) {
        (isV1 ? zv::ParallelUnpack12BitPacked_V1 : zv::ParallelUnpack12BitPacked_V2)(
            packed.data(), size.width, dst.data(), 2 * size.width, size.width, size.height);
        benchmark::ClobberMemory();
    }
    // Counts the 16-bit output rather than the packed input, as copyResult does, so the two rates
    // can be compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(dst.size()));
}

void copyResult(benchmark::State& state, const Size& size, int threads)
{
    omp_set_num_threads(threads);
    const size_t pitch = 2 * static_cast<size_t>(size.width);
    const std::vector<uint8_t> src = noise(pitch * size.height);
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        // Capturing by reference works because forEachPart returns only after the parallel loop
        // has joined. In the 1920-pixel image a part starting at row 540 begins at byte 3840 * 540
        // = 2073600.
        forEachPart(size.width, size.height, [&](int32_t first, int32_t rows) {
            std::memcpy(dst.data() + pitch * first, src.data() + pitch * first, pitch * rows);
        });
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(dst.size()));
}

// Works in place, so each iteration swaps back what the one before swapped. The amount of work is
// the same either way, and the image needs no reset inside the timed loop.
void swapWordHalves(benchmark::State& state, const Size& size, int threads)
{
    omp_set_num_threads(threads);
    std::vector<uint8_t> data = noise(4 * static_cast<size_t>(size.width) * size.height);
    for (auto _ : state) {
        zv::ParallelSwapWordHalves(data.data(), 4 * size.width, size.width, size.height);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

void argbShuffle(benchmark::State& state, const Size& size, int threads)
{
    omp_set_num_threads(threads);
    const int pitch = 4 * size.width;
    std::vector<uint8_t> data = noise(static_cast<size_t>(pitch) * size.height);
    for (auto _ : state) {
        forEachPart(size.width, size.height, [&](int32_t first, int32_t rows) {
            // Source and destination are the same rows, to match the in-place work of
            // swapWordHalves. The offset is computed in size_t, from the first row of this part.
            uint8_t* pRows = data.data() + static_cast<size_t>(pitch) * first;
            libyuv::ARGBShuffle(pRows, pitch, pRows, pitch, kSwapOrder, size.width, rows);
        });
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

// One image of each kind checked against the reference before timing: the comparison is only fair for equal
// results.
bool hasSameResults()
{
    const Size size = kSizes[0];
    std::vector<uint8_t> ours = noise(4 * static_cast<size_t>(size.width) * size.height);
    std::vector<uint8_t> theirs = ours;
    // Both buffers start as the same noise. Bytes {a, b, c, d} of a pixel must come out as {c, d,
    // a, b} from either call; the reference does the whole image in one call, without forEachPart.
    zv::ParallelSwapWordHalves(ours.data(), 4 * size.width, size.width, size.height);
    libyuv::ARGBShuffle(theirs.data(), 4 * size.width, theirs.data(), 4 * size.width, kSwapOrder, size.width,
                        size.height);
    return ours == theirs;
}

} // namespace

int main(int argc, char** argv)
{
    // Comes first, while argv is still complete: benchmark::Initialize further down removes the
    // flags it recognises.
    zvbench::RestartWithPassiveWaitPolicy(argv);
    if (!hasSameResults()) {
        std::fprintf(stderr, "ParallelSwapWordHalves and ARGBShuffle differ\n");
        return 1;
    }
    for (const Size& size : kSizes) {
        for (const int threads : {1, omp_get_num_procs()}) {
            // Gives names such as "Unpack12BitPacked_V1/1920x1080/all/ours". A loop and its
            // reference share everything up to the last part.
            const std::string suffix = std::string("/") + size.name + "/" + (threads == 1 ? "1" : "all");
            // The arguments are taken by value because the rows run only in
            // RunSpecifiedBenchmarks, when the loop variables they came from are gone.
            const auto add = [](const std::string& name, auto function, auto... args) {
                // Wall time is needed for the rows with several threads: the default CPU time
                // covers the main thread and would leave out the work of the others.
                benchmark::RegisterBenchmark(name.c_str(), function, args...)
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime();
            };
            add("Unpack12BitPacked_V1" + suffix + "/ours", unpack, size, threads, true);
            add("Unpack12BitPacked_V1" + suffix + "/memcpy", copyResult, size, threads);
            add("Unpack12BitPacked_V2" + suffix + "/ours", unpack, size, threads, false);
            add("Unpack12BitPacked_V2" + suffix + "/memcpy", copyResult, size, threads);
            add("SwapWordHalves" + suffix + "/ours", swapWordHalves, size, threads);
            add("SwapWordHalves" + suffix + "/ARGBShuffle", argbShuffle, size, threads);
        }
    }
    benchmark::Initialize(&argc, argv);
    // "ours", "memcpy" and "ARGBShuffle" repeat the last name parts registered above; rename them
    // together.
    CRatioReporter reporter("Time of ours over the reference's (goal: unpack <= 1.5 x memcpy, swap <= 1.0 x "
                            "ARGBShuffle)",
                            "loop", "ours", {{"memcpy", "memcpy"}, {"ARGBShuffle", "ARGBShuffle"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
