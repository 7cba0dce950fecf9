// The bit-depth shifts and the packed 10-bit RGB and 12-bit mono routines of the format conversion filter, called
// on layouts whose buffers are installed before timing, on full-HD and 12-megapixel images, on one thread and on
// all cores (libyuv has no threads: one thread only). The shifts run beside libyuv and OpenCV (goal: at most 1.0
// against the best peer), the packers beside a memcpy of their 16-bit side split over the same team (goal: at most
// 1.5).
#include "driverframework/CFltFormatConvert.h"
#include "driverframework/CImageLayout2D.h"

#include <benchmark/benchmark.h>
#include <libyuv.h>
#include <opencv2/core.hpp>

#include "benchOpenMP.h"
#include "formatConvertBenchSupport.h"
#include "ratioReporter.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using CBenchSetup = zvbench::CReusingBenchSetup;

CBenchSetup& setup()
{
    static CBenchSetup instance("FormatConvertDepthBenchDevices", "FCDEP1", 1);
    return instance;
}

constexpr int kBGROrder[3] = {2, 1, 0};

// A source and a destination layout of one size with installed buffers, the source filled with noise that fits
// mask.
struct Images
{
    Images(zv::TImageBufferPixelFormat sourceFormat, zv::TImageBufferPixelFormat destinationFormat, int width,
           int height, uint32_t mask)
        : source(sourceFormat), destination(destinationFormat)
    {
        zvbench::CReusingBenchDriver& driver = setup().driver;
        driver.InstallBuffer_Prologue(&source, sourceFormat, width, height, false, 0, 0, 0, false, nullptr);
        driver.InstallBuffer_Prologue(&destination, destinationFormat, width, height, false, 0, 0, 0, false, nullptr);
        uint8_t* const pData = source.GetBuffer()->GetBufferPointer();
        const size_t words = source.GetImageSize() / 4;
        for (size_t i = 0; i < words; ++i) {
            const uint32_t value = static_cast<uint32_t>(i * 2654435761u >> 7) & mask;
            std::memcpy(pData + 4 * i, &value, 4);
        }
        std::memset(destination.GetBuffer()->GetBufferPointer(), 0, destination.GetImageSize());
    }
    ~Images()
    {
        source.ReleaseBuffer();
        destination.ReleaseBuffer();
    }
    uint8_t* sourceData() const { return source.GetBuffer()->GetBufferPointer(); }
    uint8_t* destinationData() const { return destination.GetBuffer()->GetBufferPointer(); }

    zv::CImageLayout2D source;
    zv::CImageLayout2D destination;
};

using Work = std::function<void(Images&, int width, int height)>;

struct Case
{
    const char* name;
    zv::TImageBufferPixelFormat source;
    zv::TImageBufferPixelFormat destination;
    // Noise of each 16-bit sample pair of the source.
    uint32_t mask;
    Work ours;
    Work libyuv;
    Work opencv;
    // The 16-bit side that memcpy copies instead; ibpfRaw for no memcpy peer.
    zv::TImageBufferPixelFormat memcpyFormat;
};

// bytes of the source's buffer into the destination's, in one block per thread of the team.
void splitMemcpy(Images& images, size_t bytes)
{
    zvbench::SplitMemcpy(images.destinationData(), images.sourceData(), bytes);
}

cv::Mat matOf(const zv::CImageLayout2D& layout, int height, int width, int type)
{
    return cv::Mat(height, width, type, layout.GetBuffer()->GetBufferPointer(), layout.GetLinePitch(0));
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> table = {
        {"Mono16ToMono8Shift8", zv::ibpfMono16, zv::ibpfMono8, 0xFFFFFFFF,
         [](Images& i, int w, int h) { zv::CFltFormatConvert::Mono16ToMono8(i.source, i.destination, w, h, 8); },
         [](Images& i, int w, int h) {
             libyuv::Convert16To8Plane(reinterpret_cast<const uint16_t*>(i.sourceData()),
                                       static_cast<int>(i.source.GetLinePitch(0) / 2), i.destinationData(),
                                       static_cast<int>(i.destination.GetLinePitch(0)), 256, w, h);
         },
         [](Images& i, int w, int h) {
             cv::Mat out = matOf(i.destination, h, w, CV_8UC1);
             matOf(i.source, h, w, CV_16UC1).convertTo(out, CV_8U, 1.0 / 256);
         },
         zv::ibpfRaw},
        {"Mono16ToMono16Shift4", zv::ibpfMono12, zv::ibpfMono16, 0x0FFF0FFF,
         // In place: the samples grow out of 12 bits after the first run, which changes nothing of the work.
         [](Images& i, int w, int h) { zv::CFltFormatConvert::Mono16ToMono16(i.source, w, h, 4, zv::ibpfMono16); },
         nullptr,
         [](Images& i, int w, int h) {
             cv::Mat out = matOf(i.destination, h, w, CV_16UC1);
             matOf(i.source, h, w, CV_16UC1).convertTo(out, CV_16U, 16.0);
         },
         zv::ibpfRaw},
        {"PackToMono12Packed_V1", zv::ibpfMono12, zv::ibpfMono12Packed_V1, 0x0FFF0FFF,
         [](Images& i, int w, int h) { zv::CFltFormatConvert::PackToMono12Packed_V1(i.source, i.destination, w, h); },
         nullptr, nullptr, zv::ibpfMono12},
        {"PackToMono12Packed_V2", zv::ibpfMono12, zv::ibpfMono12Packed_V2, 0x0FFF0FFF,
         [](Images& i, int w, int h) { zv::CFltFormatConvert::PackToMono12Packed_V2(i.source, i.destination, w, h); },
         nullptr, nullptr, zv::ibpfMono12},
        {"UnpackBGR101010Packed_V2", zv::ibpfBGR101010Packed_V2, zv::ibpfRGB101010Packed, 0x3FFFFFFF,
         [](Images& i, int w, int h) {
             zv::CFltFormatConvert::UnpackBGR101010Packed_V2(i.source, i.destination, w, h, kBGROrder);
         },
         nullptr, nullptr, zv::ibpfRGB101010Packed},
        {"PackToBGR101010Packed_V2", zv::ibpfRGB101010Packed, zv::ibpfBGR101010Packed_V2, 0x03FF03FF,
         [](Images& i, int w, int h) {
             zv::CFltFormatConvert::PackToBGR101010Packed_V2(i.source, i.destination, w, h, kBGROrder, 3);
         },
         nullptr, nullptr, zv::ibpfRGB101010Packed},
    };
    return table;
}

void run(benchmark::State& state, const Case* pCase, Work work, bool isMemcpy, int width, int height, int threads)
{
    zvbench::PrepareBenchThreads(threads);
    Images images(isMemcpy ? pCase->memcpyFormat : pCase->source, isMemcpy ? pCase->memcpyFormat : pCase->destination,
                  width, height, pCase->mask);
    zvbench::TimeRuns(state, 1, [&] { work(images, width, height); });
}

} // namespace

int main(int argc, char** argv)
{
    zvbench::RestartWithPassiveWaitPolicy(argv);
    for (const Case& c : cases()) {
        zvbench::ForEachSizeAndThreads(c.name, [&](const std::string& base, int width, int height, int threads) {
            const auto add = [&](const char* suffix, Work work) {
                zvbench::AddRow(base + "/" + suffix, run, &c, work, std::string(suffix) == "memcpy", width, height,
                                threads);
            };
            add("ours", c.ours);
            if (c.opencv) {
                add("opencv", c.opencv);
            }
            if (c.libyuv && threads == 1) {
                add("libyuv", c.libyuv);
            }
            if (c.memcpyFormat != zv::ibpfRaw) {
                add("memcpy", [](Images& i, int, int) { splitMemcpy(i, i.source.GetImageSize()); });
            }
        });
    }
    CRatioReporter reporter("Bit depths and packed formats over their peers (goal: shifts at most 1.0 against the "
                            "best peer, packers at most 1.5 against memcpy)",
                            "routine", "ours",
                            {{"libyuv", "ours/libyuv"}, {"opencv", "ours/OpenCV"}, {"memcpy", "ours/memcpy"}});
    zvbench::RunRows(argc, argv, reporter);
    return 0;
}
