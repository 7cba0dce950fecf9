// The gain/offset/knee and mirror filters, timed through Execute in place on an installed buffer, beside
// cv::convertScaleAbs (8-bit) and cv::Mat::convertTo with CV_16U (16-bit) with the same gain and offset, and beside
// cv::flip, each into a second image, on full-HD and 12-megapixel images, on one thread and on all cores. Ends with
// ours over OpenCV; the goal is at most 1.0.
#include "driverframework/CFltGainOffsetKnee.h"
#include "driverframework/CFltMirror.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CProcHead.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include "benchOpenMP.h"
#include "benchRows.h"
#include "benchThreads.h"
#include "filterBenchSupport.h"
#include "ratioReporter.h"

#include <cstdint>
#include <string>

namespace {

using CBenchSetup = zvbench::CReusingBenchSetup;

// The instance is built on the first call, from runFilter and so after main has finished its
// restart step and registered the rows. Each later filter row uses the same driver.
CBenchSetup& setup()
{
    static CBenchSetup instance("GainMirrorBenchDevices", "GAINMIR1", 1);
    return instance;
}

constexpr double kGain = 1.25;
// In percent of the format's full range, which is why runOpenCV has to convert it into pixel
// values.
constexpr double kOffset_pc = 2.0;

struct FormatEntry
{
    const char* name;
    zv::TImageBufferPixelFormat format;
    int openCvType;
    // The full-scale pixel value. It bounds the random source of the peer and is the base from
    // which the offset in percent is converted.
    double maximum;
    // 0 for the gain/offset filter, else the mirror mode.
    int32_t mirrorMode;
};

// The rows get pointers to these entries, so the table has to exist until the last row has run; at
// namespace scope it does.
const FormatEntry kFormats[] = {{"GainMono8", zv::ibpfMono8, CV_8UC1, 255.0, 0},
                                {"GainRGB888Packed", zv::ibpfRGB888Packed, CV_8UC3, 255.0, 0},
                                {"GainMono16", zv::ibpfMono16, CV_16UC1, 65535.0, 0},
                                {"MirrorTopDownMono8", zv::ibpfMono8, CV_8UC1, 255.0, 1},
                                {"MirrorLeftRightMono8", zv::ibpfMono8, CV_8UC1, 255.0, 2},
                                {"MirrorBothMono8", zv::ibpfMono8, CV_8UC1, 255.0, 3},
                                {"MirrorTopDownRGB888", zv::ibpfRGB888Packed, CV_8UC3, 255.0, 1},
                                {"MirrorLeftRightRGB888", zv::ibpfRGB888Packed, CV_8UC3, 255.0, 2},
                                {"MirrorBothRGB888", zv::ibpfRGB888Packed, CV_8UC3, 255.0, 3},
                                {"MirrorTopDownMono16", zv::ibpfMono16, CV_16UC1, 65535.0, 1},
                                {"MirrorLeftRightMono16", zv::ibpfMono16, CV_16UC1, 65535.0, 2},
                                {"MirrorBothMono16", zv::ibpfMono16, CV_16UC1, 65535.0, 3}};

// The flip code of cv::flip for a mirror mode.
int flipCodeOf(int32_t mode)
{
    // Code 0 exchanges the rows, 1 the columns and -1 both, so mode 1 gives 0, mode 2 gives 1 and
    // mode 3 gives -1. Mode 0 would also end at -1, so the caller must rule it out first.
    return mode == 1 ? 0 : (mode == 2 ? 1 : -1);
}

void runFilter(benchmark::State& state, const FormatEntry* pFormat, int width, int height, int threads)
{
    zvbench::PrepareBenchThreads(threads);
    zvbench::CReusingBenchDriver& driver = setup().driver;
    zv::CFltGainOffsetKnee gainFilter;
    // All gains are equal, and so are the last four offsets, because OpenCV's calls take one gain
    // and one offset for all channels.
    gainFilter.SetGains(kGain, kGain, kGain, kGain);
    gainFilter.SetOffsets(0.0, kOffset_pc, kOffset_pc, kOffset_pc, kOffset_pc);
    // The mirror filter gets a pointer to this layout, so the layout is declared first and
    // destroyed last.
    zv::CImageLayout2D stageLayout(zv::ibpfMono8);
    zv::CFltMirror mirrorFilter(&stageLayout);
    const int32_t mode = pFormat->mirrorMode;
    mirrorFilter.SetChannelModes(mode, mode, mode);
    // The cast gives both branches the common base type. The result is a reference to one of the
    // two local filters, not a copy, and only that one is enabled.
    zv::CFltBase& filter = mode == 0 ? static_cast<zv::CFltBase&>(gainFilter) : mirrorFilter;
    filter.SetEnable(true);
    zvbench::TimeInPlaceExecute(state, driver, filter, pFormat->format, width, height);
}

void runOpenCV(benchmark::State& state, const FormatEntry* pFormat, int width, int height, int threads)
{
    zvbench::PrepareBenchThreads(threads);
    cv::Mat source(height, width, pFormat->openCvType);
    // The upper bound of cv::randu is exclusive for integers: 8-bit noise runs from 0 to 254.
    cv::randu(source, cv::Scalar::all(0), cv::Scalar::all(pFormat->maximum));
    // Allocated here with the size and type the calls produce, so that OpenCV allocates no result
    // inside the timed work.
    cv::Mat destination(height, width, pFormat->openCvType);
    // 2 percent is 2.0 * 255 / 100 = 5.1 for 8 bits and 2.0 * 65535 / 100 = 1310.7 for 16 bits.
    const double beta = kOffset_pc * pFormat->maximum / 100.0;
    const auto once = [&] {
        // The mirror test comes first, since the 16-bit mirror entries share their OpenCV type
        // with the 16-bit gain entry.
        if (pFormat->mirrorMode != 0) {
            cv::flip(source, destination, flipCodeOf(pFormat->mirrorMode));
        } else if (pFormat->openCvType == CV_16UC1) {
            source.convertTo(destination, CV_16U, kGain, beta);
        } else {
            // The result is 8-bit whatever the source, hence the other call for 16 bits. Gain and
            // offset are positive, so taking the absolute value changes nothing; a pixel of 200
            // gives 255.1 and becomes 255.
            cv::convertScaleAbs(source, destination, kGain, beta);
        }
    };
    zvbench::TimeRuns(state, 1, once);
}

} // namespace

int main(int argc, char** argv)
{
    zvbench::RestartWithPassiveWaitPolicy(argv);
    zvbench::AddCaseRows(kFormats, runFilter, "opencv", runOpenCV);
    CRatioReporter reporter("The gain/offset/knee and mirror filters over OpenCV (goal: at most 1.0)", "case", "ours",
                            {{"opencv", "ours/OpenCV"}});
    zvbench::RunRows(argc, argv, reporter);
    return 0;
}
