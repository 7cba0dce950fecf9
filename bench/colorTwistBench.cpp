// The colour twist filter, timed through Execute in place on an installed buffer, beside cv::transform with the
// same 3x4 matrix (CV_32F) into a second image, on full-HD and 12-megapixel images, on one thread and on all cores,
// for a mixing matrix near the identity and for two of the built-in correction matrices. Ends with ours over OpenCV
// per format and matrix, size and thread count; the goal is at most 1.0.
#include "driverframework/CFltColorTwist.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CProcHead.h"
#include "driverframework/colorCorrectionMatrices.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include "benchOpenMP.h"
#include "benchRows.h"
#include "benchThreads.h"
#include "filterBenchSupport.h"
#include "ratioReporter.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using CBenchSetup = zvbench::CReusingBenchSetup;

CBenchSetup& setup()
{
    static CBenchSetup instance("ColorTwistBenchDevices", "CTWIST1", 1);
    return instance;
}

struct Matrix
{
    double rows[3][4];
};

// A mixing matrix with rows summing to 1.0 and small offsets, in the filter's row order.
constexpr Matrix kMixing = {{{0.8, 0.15, 0.05, 2.0}, {0.1, 0.7, 0.2, -1.0}, {0.05, 0.25, 0.7, 0.5}}};

// A built-in correction matrix without offsets.
Matrix correctionOf(size_t index)
{
    Matrix matrix{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            matrix.rows[r][c] = zv::kCorrectionMatrices[index].rows[r][c];
        }
    }
    return matrix;
}

// A white-preserving correction with diagonals up to 1.74 and negative off-diagonals.
const Matrix kWhite = correctionOf(31);
// A conversion to XYZ with off-diagonals up to 0.67 and a diagonal of 0.23.
const Matrix kToXYZ = correctionOf(15);

struct FormatEntry
{
    const char* name;
    zv::TImageBufferPixelFormat format;
    int openCvType;
    double offsetScale;
    const Matrix* pMatrix;
};

// The rows of the mixing matrix keep the format's name alone.
const FormatEntry kFormats[] = {{"RGB888Packed", zv::ibpfRGB888Packed, CV_8UC3, 1.0, &kMixing},
                                {"RGB161616Packed", zv::ibpfRGB161616Packed, CV_16UC3, 256.0, &kMixing},
                                {"RGB888Packed.white", zv::ibpfRGB888Packed, CV_8UC3, 1.0, &kWhite},
                                {"RGB161616Packed.white", zv::ibpfRGB161616Packed, CV_16UC3, 256.0, &kWhite},
                                {"RGB888Packed.toXYZ", zv::ibpfRGB888Packed, CV_8UC3, 1.0, &kToXYZ},
                                {"RGB161616Packed.toXYZ", zv::ibpfRGB161616Packed, CV_16UC3, 256.0, &kToXYZ}};

void runFilter(benchmark::State& state, const FormatEntry* pFormat, int width, int height, int threads)
{
    zvbench::PrepareBenchThreads(threads);
    zvbench::CReusingBenchDriver& driver = setup().driver;
    zv::CFltColorTwist filter;
    zv::CFltColorTwist::Matrix matrix{};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            matrix[static_cast<size_t>(4 * r + c)] = pFormat->pMatrix->rows[r][c];
        }
    }
    filter.SetMatrix(matrix);
    filter.SetEnable(true);
    zvbench::TimeInPlaceExecute(state, driver, filter, pFormat->format, width, height);
}

void runOpenCV(benchmark::State& state, const FormatEntry* pFormat, int width, int height, int threads)
{
    zvbench::PrepareBenchThreads(threads);
    cv::Mat source(height, width, pFormat->openCvType);
    cv::randu(source, cv::Scalar::all(0), cv::Scalar::all(pFormat->openCvType == CV_8UC3 ? 255 : 65535));
    cv::Mat destination(height, width, pFormat->openCvType);
    cv::Mat matrix(3, 4, CV_32F);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            matrix.at<float>(r, c) =
                static_cast<float>(pFormat->pMatrix->rows[r][c] * (c == 3 ? pFormat->offsetScale : 1.0));
        }
    }
    zvbench::TimeRuns(state, 1, [&] { cv::transform(source, destination, matrix); });
}

} // namespace

int main(int argc, char** argv)
{
    zvbench::RestartWithPassiveWaitPolicy(argv);
    zvbench::AddCaseRows(kFormats, runFilter, "opencv", runOpenCV);
    CRatioReporter reporter("The colour twist filter over cv::transform (goal: at most 1.0)", "format.matrix", "ours",
                            {{"opencv", "ours/OpenCV"}});
    zvbench::RunRows(argc, argv, reporter);
    return 0;
}
