// Dark-current correction of Mono8 and Mono16 images beside OpenCV's saturating subtract, and flat-field correction
// beside OpenCV's multiply by a CV_32F factor image saturated to the image type; full-HD and 12-megapixel images,
// one thread and all cores. Ends with ours over OpenCV (goal: at most 1.0).
#include "driverframework/CFltPixelCorrection.h"
#include "driverframework/CImageLayout2D.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include "benchOpenMP.h"
#include "benchRows.h"
#include "benchThreads.h"
#include "filterBenchSupport.h"
#include "ratioReporter.h"

#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <utility>

namespace {

using CBenchDarkCurrent = zvbench::CExposedFilter<zv::CFltDarkCurrent>;

using CBenchFlatField = zvbench::CExposedFilter<zv::CFltFlatField>;

// The correction value of a pixel, the same for ours and the peer.
uint32_t correctionValue(bool isFlat, int x, int y)
{
    // Flat-field values run from 100 to 200, dark-current values from 0 to 8. At x = 3, y = 2 the
    // flat value is 100 + 47 = 147 and the dark value is 5.
    return isFlat ? 100u + static_cast<uint32_t>((x * 7 + y * 13) % 101) : static_cast<uint32_t>((x + y) % 9);
}

// Both filters are set up on the same correction image and lock, but a run executes only the one
// chosen by isFlat.
void runOurs(benchmark::State& state, bool isFlat, zv::TImageBufferPixelFormat format, int width, int height,
             int threads)
{
    zvbench::PrepareBenchThreads(threads);
    std::shared_mutex lock;
    zv::CImageLayout2D correction(zv::ibpfMono32);
    correction.AttachBuffer(std::make_unique<zvbench::CVectorBuffer>());
    correction.Allocate(zv::ibpfMono32, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    for (int y = 0; y < height; ++y) {
        // Rows are located through the line pitch and not the width, so padding at the end of a
        // row does no harm.
        auto* const pRow =
            reinterpret_cast<uint32_t*>(correction.GetBuffer()->GetBufferPointer() + y * correction.GetLinePitch(0));
        for (int x = 0; x < width; ++x) {
            pRow[x] = correctionValue(isFlat, x, y);
        }
    }
    // The least value correctionValue gives for a flat field, reached at x = 0, y = 0; the OpenCV
    // side uses the same 100 as its numerator. The filter gets a pointer, so the variable must
    // outlive the runs.
    uint32_t smallest = 100;
    CBenchDarkCurrent dark(&correction, &lock);
    CBenchFlatField flat(&correction, &lock, &smallest);
    // As the stage hands them: tables of the correction image made at the first correction.
    zv::CCorrectionTables tables;
    dark.SetCorrectionTables(&tables);
    flat.SetCorrectionTables(&tables);
    dark.SetCode(zv::CFltPixelCorrectionBase::pccCorrect);
    flat.SetCode(zv::CFltPixelCorrectionBase::pccCorrect);
    zv::CImageLayout2D image(format);
    zvbench::AllocateNoiseImage(image, format, width, height);
    // The 1 asks for one untimed call first, which also takes the making of the correction tables
    // out of the figure.
    zvbench::TimeRuns(state, 1, [&] {
        benchmark::DoNotOptimize(isFlat ? flat.DoExecute(nullptr, nullptr, &image)
                                        : dark.DoExecute(nullptr, nullptr, &image));
    });
}

void runOpenCV(benchmark::State& state, bool isFlat, zv::TImageBufferPixelFormat format, int width, int height,
               int threads)
{
    zvbench::PrepareBenchThreads(threads);
    // Everything except Mono16 is treated as 8-bit, which suits the two formats main passes.
    const int type = format == zv::ibpfMono16 ? CV_16UC1 : CV_8UC1;
    cv::Mat image(height, width, type);
    // The upper bound is exclusive, so pixels reach 254 or 65534.
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(type == CV_16UC1 ? 65535 : 255));
    // cv::subtract without an explicit output type needs both inputs of one type, hence the image
    // type for dark current; the flat field needs fractions.
    cv::Mat correction(height, width, isFlat ? CV_32FC1 : type);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t value = correctionValue(isFlat, x, y);
            if (isFlat) {
                // Factors lie between 0.5 (value 200) and 1.0 (value 100); 147 gives about 0.68.
                correction.at<float>(y, x) = 100.0f / static_cast<float>(value);
            } else if (type == CV_16UC1) {
                correction.at<uint16_t>(y, x) = static_cast<uint16_t>(value);
            } else {
                correction.at<uint8_t>(y, x) = static_cast<uint8_t>(value);
            }
        }
    }
    // Lives outside the lambda, so OpenCV allocates it in the untimed call and reuses it in the
    // timed ones.
    cv::Mat result;
    const auto once = [&] {
        if (isFlat) {
            // The inputs differ in type, so OpenCV requires the output type to be named; it
            // converts the product back to the image type.
            cv::multiply(image, correction, result, 1.0, type);
        } else {
            // Saturates at zero: pixel 3 less 5 gives 0, not a wrapped value.
            cv::subtract(image, correction, result);
        }
    };
    zvbench::TimeRuns(state, 1, once);
}

} // namespace

int main(int argc, char** argv)
{
    // Comes first because it may start the program again, and work done before it would be
    // repeated.
    zvbench::RestartWithPassiveWaitPolicy(argv);
    // Four cases, from DarkCurrentMono8 to FlatFieldMono16, each with an ours and an opencv row
    // per size and thread count.
    for (const bool isFlat : {false, true}) {
        for (const auto& [name, format] : {std::pair{"Mono8", zv::ibpfMono8}, std::pair{"Mono16", zv::ibpfMono16}}) {
            const std::string what = std::string(isFlat ? "FlatField" : "DarkCurrent") + name;
            zvbench::ForEachSizeAndThreads(what, [&](const std::string& base, int width, int height, int threads) {
                zvbench::AddRow(base + "/ours", runOurs, isFlat, format, width, height, threads);
                zvbench::AddRow(base + "/opencv", runOpenCV, isFlat, format, width, height, threads);
            });
        }
    }
    // The names ours and opencv must match the last part of the row names added above, since they
    // tell which times are set against each other.
    CRatioReporter reporter("Dark current and flat field over OpenCV (goal: at most 1.0)", "case", "ours",
                            {{"opencv", "ours/OpenCV"}});
    zvbench::RunRows(argc, argv, reporter);
    return 0;
}
