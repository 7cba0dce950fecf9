// The tap sort filter beside cv::remap (nearest neighbour, precomputed CV_16SC2 maps of the same permutation) for
// "2XE", "4X2" and "2X" with "2YE", and the polarised data extraction filter's "ExtractSingle" and "MeanValue"
// (limits 0 to the format's maximum) beside cv::resize to half size with INTER_NEAREST and INTER_AREA, timed through
// DoExecute with the output buffers installed before timing, on Mono8 and Mono16 images of full-HD and 12 megapixels,
// on one thread and on all cores. Ends with ours over OpenCV per case, size and thread count; the goal is at most 1.0.
#include "driverframework/CFltPolarizedDataExtraction.h"
#include "driverframework/CFltTapSort.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CProcHead.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "benchOpenMP.h"
#include "benchRows.h"
#include "benchThreads.h"
#include "filterBenchSupport.h"
#include "ratioReporter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using CBenchSetup = zvbench::CReusingBenchSetup;

// The instance is built on the first call, and only runFilter calls this, so no device is set up
// before main has passed its restart. All filter rows then share the one driver and its request 0.
CBenchSetup& setup()
{
    static CBenchSetup instance("TapSortPolarizedBenchDevices", "TAPPOL1", 1);
    return instance;
}

using CBenchTapSort = zvbench::CExposedFilter<zv::CFltTapSort>;

using CBenchPolarized = zvbench::CExposedFilter<zv::CFltPolarizedDataExtraction>;

enum TKind
{
    kTapSort,
    kExtractSingle,
    kMeanValue
};

// One row of the comparison. format drives our filter and cvType the OpenCV matrices, so the two
// must name the same pixel width, for example ibpfMono16 with CV_16UC1. x and y matter only to
// kTapSort rows; the others leave them at 0.
struct Case
{
    const char* name;
    TKind kind;
    int32_t x;
    int32_t y;
    zv::TImageBufferPixelFormat format;
    int cvType;
};

// The table is static and const, so pointers to its elements, as the run functions take them, stay
// valid until the program ends.
const std::vector<Case>& cases()
{
    static const std::vector<Case> table = {
        {"TapSort2XE_Mono8", kTapSort, zv::CFltTapSort::tx2XE, zv::CFltTapSort::ty1Y, zv::ibpfMono8, CV_8UC1},
        {"TapSort2XE_Mono16", kTapSort, zv::CFltTapSort::tx2XE, zv::CFltTapSort::ty1Y, zv::ibpfMono16, CV_16UC1},
        {"TapSort4X2_Mono8", kTapSort, zv::CFltTapSort::tx4X2, zv::CFltTapSort::ty1Y, zv::ibpfMono8, CV_8UC1},
        {"TapSort4X2_Mono16", kTapSort, zv::CFltTapSort::tx4X2, zv::CFltTapSort::ty1Y, zv::ibpfMono16, CV_16UC1},
        {"TapSort2X2YE_Mono8", kTapSort, zv::CFltTapSort::tx2X, zv::CFltTapSort::ty2YE, zv::ibpfMono8, CV_8UC1},
        {"TapSort2X2YE_Mono16", kTapSort, zv::CFltTapSort::tx2X, zv::CFltTapSort::ty2YE, zv::ibpfMono16, CV_16UC1},
        {"ExtractSingle_Mono8", kExtractSingle, 0, 0, zv::ibpfMono8, CV_8UC1},
        {"ExtractSingle_Mono16", kExtractSingle, 0, 0, zv::ibpfMono16, CV_16UC1},
        {"MeanValue_Mono8", kMeanValue, 0, 0, zv::ibpfMono8, CV_8UC1},
        {"MeanValue_Mono16", kMeanValue, 0, 0, zv::ibpfMono16, CV_16UC1},
    };
    return table;
}

void runFilter(benchmark::State& state, const Case* pCase, int width, int height, int threads)
{
    zvbench::PrepareBenchThreads(threads);
    zvbench::CReusingBenchDriver& driver = setup().driver;
    zv::CProcHead& request = *driver.GetRequest(0);
    zv::CImageLayout2D stageLayout(zv::ibpfMono8);
    CBenchTapSort tapSort;
    CBenchPolarized polarized(stageLayout);
    // Both filters are configured whatever the case, and the lambda below executes just the one
    // that kind selects.
    tapSort.SetEnable(true);
    tapSort.SetX(pCase->x);
    tapSort.SetY(pCase->y);
    // Out of place, like cv::remap, which also writes to a separate destination.
    tapSort.SetInPlace(false);
    polarized.SetEnable(true);
    zv::CFltPolarizedDataExtraction::Parameters parameters;
    parameters.inputFormat = pCase->format;
    parameters.mode = pCase->kind == kMeanValue ? zv::CFltPolarizedDataExtraction::pmMeanValue
                                                : zv::CFltPolarizedDataExtraction::pmExtractSingle;
    parameters.lowerLimit = 0;
    parameters.upperLimit = pCase->format == zv::ibpfMono8 ? 255 : 65535;
    polarized.SetParameters(parameters);

    zv::CImageLayout2D input(pCase->format);
    zvbench::InstallNoiseImage(driver, input, pCase->format, width, height);
    const auto once = [&] {
        zv::CImageLayout2D* const pOutput = pCase->kind == kTapSort ? tapSort.DoExecute(&driver, &request, &input)
                                                                    : polarized.DoExecute(&driver, &request, &input);
        pOutput->ReleaseBuffer();
        benchmark::DoNotOptimize(pOutput);
    };
    zvbench::TimeRuns(state, 2, once);
    // The timed lambda holds input by reference, so its buffer may be released only after the last
    // run.
    input.ReleaseBuffer();
}

void runOpenCV(benchmark::State& state, const Case* pCase, int width, int height, int threads)
{
    zvbench::PrepareBenchThreads(threads);
    cv::Mat source(height, width, pCase->cvType);
    cv::randu(source, cv::Scalar::all(0), cv::Scalar::all(pCase->cvType == CV_8UC1 ? 255 : 65535));
    // Left empty here: the first OpenCV call allocates it, and later calls reuse the memory
    // because size and type stay the same.
    cv::Mat destination;
    // Each entry holds the source x and y for one output pixel. Only tap sort cases fill and read
    // the map.
    cv::Mat map(height, width, CV_16SC2);
    if (pCase->kind == kTapSort) {
        // The same permutation: output (c, y) comes from the input pixel the tap geometry put there.
        const std::vector<int32_t> columns = zv::CFltTapSort::ComputeColumns(pCase->x, width);
        // ComputeColumns gives the output column of each input column, while cv::remap asks for
        // the source of each output pixel, so the table is inverted: if columns[3] is 7,
        // sourceColumn[7] becomes 3. Column and row numbers must fit int16_t, the element type of
        // the map.
        std::vector<int16_t> sourceColumn(static_cast<size_t>(width));
        for (int i = 0; i < width; ++i) {
            sourceColumn[static_cast<size_t>(columns[static_cast<size_t>(i)])] = static_cast<int16_t>(i);
        }
        for (int y = 0; y < height; ++y) {
            int sourceRow = y;
            if (pCase->y == zv::CFltTapSort::ty2YE) {
                // The upper half takes the even rows downwards, the lower half the odd rows from
                // the bottom up. With height 1080, output rows 0 to 539 read 0, 2 to 1078, row 540
                // reads 1079 and row 1079 reads 1. This needs an even height.
                sourceRow = y < height / 2 ? 2 * y : 2 * (height - 1 - y) + 1;
            }
            auto* const pRow = map.ptr<cv::Vec2s>(y);
            for (int c = 0; c < width; ++c) {
                pRow[c] = cv::Vec2s(sourceColumn[static_cast<size_t>(c)], static_cast<int16_t>(sourceRow));
            }
        }
    }
    const auto once = [&] {
        switch (pCase->kind) {
        case kTapSort:
            cv::remap(source, destination, map, cv::noArray(), cv::INTER_NEAREST);
            break;
        case kExtractSingle:
            // At exactly half size, nearest neighbour keeps the top left pixel of each 2 x 2
            // block, whereas INTER_AREA below averages all four.
            cv::resize(source, destination, cv::Size(width / 2, height / 2), 0, 0, cv::INTER_NEAREST);
            break;
        case kMeanValue:
            cv::resize(source, destination, cv::Size(width / 2, height / 2), 0, 0, cv::INTER_AREA);
            break;
        }
    };
    zvbench::TimeRuns(state, 2, once);
}

} // namespace

int main(int argc, char** argv)
{
    // Comes first because an OpenMP runtime reads its wait policy from the environment when it
    // starts.
    zvbench::RestartWithPassiveWaitPolicy(argv);
    // The label "opencv" must match the key given to the reporter below, which pairs these rows
    // with ours for the ratio.
    zvbench::AddCaseRows(cases(), runFilter, "opencv", runOpenCV);
    CRatioReporter reporter("Tap sort and polarised extraction over OpenCV (goal: at most 1.0)", "case", "ours",
                            {{"opencv", "ours/OpenCV"}});
    zvbench::RunRows(argc, argv, reporter);
    return 0;
}
