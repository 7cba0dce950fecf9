// One frame of each of the simulated camera's test patterns at VGA, full HD and 12 megapixels on one thread, next
// to what the same bytes cost without a pattern: memcpy from another frame for the patterns that compute a line
// and copy it, memset for the fills. Ends with a table of the pattern's time over the plain time (goal: at most
// 1.25 at full HD and 12 megapixels).
#include "virelo/hotAndColdPixels.h"
#include "virelo/testPatterns.h"
#include "virelo/yuvRamps.h"

#include <benchmark/benchmark.h>

#include "ratioReporter.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// A frame of the pattern's format, packed lines without padding.
struct Frame
{
    // Allocates both buffers at full frame size, lineBytes times the height. For 1920 x 1080 at 2
    // bytes per pixel that is 3840 bytes a line and 4,147,200 bytes in each buffer.
    Frame(int32_t frameWidth, int32_t frameHeight, size_t lineBytes)
        : width(frameWidth), height(frameHeight), linePitch(static_cast<int32_t>(lineBytes)),
          bytes(lineBytes * static_cast<size_t>(frameHeight), 0), source(bytes.size(), 0x3C)
    {
    }
    uint8_t* data() { return bytes.data(); }

    int32_t width;
    int32_t height;
    int32_t linePitch;
    // What the patterns and the plain work write to. It has to stay declared before source, since
    // members are initialised in this order and source takes its size from it.
    std::vector<uint8_t> bytes;
    // What memcpy copies from.
    std::vector<uint8_t> source;
};

using Work = std::function<void(Frame&)>;

// The plain work a pattern is measured against: a memcpy from source or a memset.
enum class TPlain
{
    Copy,
    Fill
};

// One row of the result table: how large a line is, how the pattern is drawn and which plain work
// it is compared with.
struct Pattern
{
    const char* name;
    // Bytes per line for a width.
    std::function<size_t(int32_t)> lineBytes;
    TPlain plain;
    // Draws one full frame. It may carry state of its own from frame to frame, as the mono ramps
    // do with their phase.
    Work draw;
};

constexpr double kGain = 1.0;
constexpr int32_t kBarWidth = 32;

// A band description that differs from a default one only in its sample offsets.
zv::RampBandSpec bandWithOffsets(std::array<int32_t, 6> offsets)
{
    zv::RampBandSpec band;
    band.sampleOffsets = offsets;
    return band;
}

std::vector<Pattern> patterns()
{
    // Makes a function from width to line size: with n = 3, a width of 640 gives 1920 bytes.
    const auto bytesPerPixel = [](size_t n) { return [n](int32_t width) { return n * static_cast<size_t>(width); }; };
    // Two 12-bit pixels share three bytes, so 640 pixels take 960 bytes. Multiplying before
    // dividing keeps the result exact for even widths, which all sizes in main are.
    const auto packed12 = [](int32_t width) { return 3 * static_cast<size_t>(width) / 2; };
    return {
        {"MonoRamp8", bytesPerPixel(1), TPlain::Copy,
         [phase = int32_t{0}](Frame& f) mutable {
             // The phase lives in the lambda, which is why that is mutable. runWork takes its work
             // by value, so each run begins with a phase of 0 again.
             zv::DrawHorizontalMonoRamp<uint8_t>(f.data(), f.width, f.height, f.linePitch, 8, kBarWidth, phase, true,
                                                 kGain);
         }},
        {"MonoRamp16", bytesPerPixel(2), TPlain::Copy,
         [phase = int32_t{0}](Frame& f) mutable {
             // Samples of 12 significant bits stored in 16-bit words, hence two bytes per pixel.
             zv::DrawHorizontalMonoRamp<uint16_t>(f.data(), f.width, f.height, f.linePitch, 12, kBarWidth, phase, true,
                                                  kGain);
         }},
        {"BayerBands8", bytesPerPixel(1), TPlain::Copy,
         [](Frame& f) {
             zv::DrawBayerFourBands<uint8_t>(f.data(), f.width, f.height, f.linePitch, 8, 0, kBarWidth, kGain, 2);
         }},
        {"BayerBands16", bytesPerPixel(2), TPlain::Copy,
         [](Frame& f) {
             zv::DrawBayerFourBands<uint16_t>(f.data(), f.width, f.height, f.linePitch, 12, 0, kBarWidth, kGain, 2);
         }},
        {"YUV422Bands8", bytesPerPixel(2), TPlain::Copy,
         [band = bandWithOffsets({0, 2, 1, 3, 0, 0})](Frame& f) {
             zv::DrawYUV422FourBands<uint8_t>(f.data(), f.width, f.height, f.linePitch, 8, kBarWidth, band, 2, kGain);
         }},
        {"YUV444Bands8", bytesPerPixel(3), TPlain::Copy,
         [band = bandWithOffsets({0, 1, 2, 0, 0, 0})](Frame& f) {
             zv::DrawYUV444FourBands<uint8_t>(f.data(), f.width, f.height, f.linePitch, 8, kBarWidth, band, 2, kGain);
         }},
        {"YUV444Bands16", bytesPerPixel(6), TPlain::Copy,
         [band = bandWithOffsets({0, 1, 2, 0, 0, 0})](Frame& f) {
             zv::DrawYUV444FourBands<uint16_t>(f.data(), f.width, f.height, f.linePitch, 10, kBarWidth, band, 2, kGain);
         }},
        {"Mono12PackedRamp", packed12, TPlain::Copy,
         [](Frame& f) {
             // Unlike in the mono ramps above, the phase is a local here, so each frame starts at
             // 0.
             int32_t phase = 0;
             // The packed functions are given no line pitch; the frame suits them because its
             // lines follow each other without padding.
             zv::DrawMono12PackedRamp(f.data(), f.width, f.height, 12, kBarWidth, phase, zv::SetMono12PackedV2Sample,
                                      kGain);
         }},
        {"Bayer12PackedBands", packed12, TPlain::Copy,
         [](Frame& f) {
             zv::DrawBayer12PackedFourBands(f.data(), f.width, f.height, 12, 0, kBarWidth, kGain, 2,
                                            zv::SetMono12PackedV1Sample);
         }},
        {"WhiteBalance8", bytesPerPixel(1), TPlain::Fill,
         [](Frame& f) {
             zv::DrawBayerWhiteBalanceImage<uint8_t>(f.data(), f.width, f.height, f.linePitch, 128, 128, 64, 0);
         }},
        {"HotAndColdBayer16", bytesPerPixel(2), TPlain::Fill,
         [](Frame& f) {
             // Both steps count as pattern time, while the plain side is a single memset of the
             // same number of bytes.
             zv::DrawBayerWhiteBalanceImage<uint16_t>(f.data(), f.width, f.height, f.linePitch, 2048, 2048, 1024, 0);
             zv::AddHotAndColdPixels<uint16_t>(f.data(), f.width, f.height, f.linePitch, 1, 2);
         }},
        {"HotAndColdRGB888", bytesPerPixel(3), TPlain::Fill,
         [](Frame& f) {
             // The same memset as the plain work, so the ratio shows what the hot and cold pixels
             // add: 1.25 would mean a quarter of the fill's time. It has to come first, as it
             // would wipe out the pixels.
             std::memset(f.data(), 128, f.bytes.size());
             zv::AddHotAndColdPixels<uint8_t>(f.data(), f.width, f.height, f.linePitch, 3, 3);
         }},
    };
}

// Runs a pattern or its plain counterpart in the same way, each on a frame of its own that is
// allocated before timing starts.
void runWork(benchmark::State& state, Work work, int32_t width, int32_t height, size_t lineBytes)
{
    Frame frame(width, height, lineBytes);
    work(frame); // touches the pages and warms the caches
    for (auto _ : state) {
        work(frame);
        benchmark::DoNotOptimize(frame.bytes.data());
        benchmark::ClobberMemory();
    }
    // Counts only the bytes of the frame written; what memcpy reads from source is not added.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frame.bytes.size()));
}

} // namespace

int main(int argc, char** argv)
{
    struct Size
    {
        int32_t width;
        int32_t height;
    };
    const Size sizes[] = {{640, 480}, {1920, 1080}, {4096, 3000}};
    const Work copy = [](Frame& f) { std::memcpy(f.data(), f.source.data(), f.bytes.size()); };
    const Work fill = [](Frame& f) { std::memset(f.data(), 128, f.bytes.size()); };
    // The vector from patterns() is gone after this loop. The benchmarks outlive it because
    // registering copies the work and the name, and the line size is worked out here.
    for (const Pattern& p : patterns()) {
        for (const Size size : sizes) {
            const std::string base =
                std::string(p.name) + "/" + std::to_string(size.width) + "x" + std::to_string(size.height) + "/t1";
            // Gives names such as "MonoRamp8/640x480/t1/ours". The last part, "ours" or "plain",
            // is what the reporter's arguments below name.
            const auto add = [&](const char* impl, const Work& work) {
                benchmark::RegisterBenchmark((base + "/" + impl).c_str(), runWork, work, size.width, size.height,
                                             p.lineBytes(size.width))
                    ->UseRealTime()
                    ->Unit(benchmark::kMicrosecond);
            };
            add("ours", p.draw);
            // Registered right after the pattern with the same size and line bytes, so that the
            // two times can be divided.
            add("plain", p.plain == TPlain::Copy ? copy : fill);
        }
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("pattern time / plain time (below 1: the pattern is faster)", "pattern", "ours",
                            {{"plain", "/memcpy,memset"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
