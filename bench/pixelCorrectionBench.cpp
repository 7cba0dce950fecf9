// Dark-current correction of Mono8 and Mono16 images beside OpenCV's saturating subtract, and flat-field correction
// beside OpenCV's multiply by a CV_32F factor image saturated to the image type; full-HD and 12-megapixel images,
// one thread and all cores. Ends with ours over OpenCV (goal: at most 1.0).
#include "driverframework/CBuffer.h"
#include "driverframework/CFltPixelCorrection.h"
#include "driverframework/CImageLayout2D.h"

#include <benchmark/benchmark.h>
#include <omp.h>
#include <opencv2/core.hpp>

#include "ratioReporter.h"
#include "benchOpenMP.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class CBenchBuffer : public zv::CBuffer
{
public:
    CBenchBuffer() : CBuffer(64, 0) {}
    ~CBenchBuffer() override { FreeMemory(); }
    bool CanAutoDelete() const override { return false; }
    bool IsRingPoolBlock() const override { return false; }

protected:
    void* Allocate(uint64_t size, uint64_t& allocatedSize) override
    {
        m_bytes.assign(size, 0);
        allocatedSize = size;
        return m_bytes.data();
    }
    void Free() override { m_bytes.clear(); }

private:
    std::vector<uint8_t> m_bytes;
};

class CBenchDarkCurrent : public zv::CFltDarkCurrent
{
public:
    using CFltDarkCurrent::CFltDarkCurrent;
    using CFltDarkCurrent::DoExecute;
};

class CBenchFlatField : public zv::CFltFlatField
{
public:
    using CFltFlatField::CFltFlatField;
    using CFltFlatField::DoExecute;
};

// The correction value of a pixel, the same for ours and the peer.
uint32_t correctionValue(bool isFlat, int x, int y)
{
    return isFlat ? 100u + static_cast<uint32_t>((x * 7 + y * 13) % 101) : static_cast<uint32_t>((x + y) % 9);
}

void prepareThreads(int threads)
{
    omp_set_num_threads(threads);
    cv::setNumThreads(threads);
}

void makeImage(zv::CImageLayout2D& image, zv::TImageBufferPixelFormat format, int width, int height)
{
    image.AttachBuffer(std::make_unique<CBenchBuffer>());
    image.Allocate(format, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    uint8_t* const pData = image.GetBuffer()->GetBufferPointer();
    for (uint64_t i = 0; i < image.GetImageSize(); ++i) {
        pData[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    }
}

void runOurs(benchmark::State& state, bool isFlat, zv::TImageBufferPixelFormat format, int width, int height,
             int threads)
{
    prepareThreads(threads);
    std::shared_mutex lock;
    zv::CImageLayout2D correction(zv::ibpfMono32);
    correction.AttachBuffer(std::make_unique<CBenchBuffer>());
    correction.Allocate(zv::ibpfMono32, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    for (int y = 0; y < height; ++y) {
        auto* const pRow =
            reinterpret_cast<uint32_t*>(correction.GetBuffer()->GetBufferPointer() + y * correction.GetLinePitch(0));
        for (int x = 0; x < width; ++x) {
            pRow[x] = correctionValue(isFlat, x, y);
        }
    }
    uint32_t smallest = 100;
    CBenchDarkCurrent dark(&correction, &lock);
    CBenchFlatField flat(&correction, &lock, &smallest);
    dark.SetCode(zv::CFltPixelCorrectionBase::pccCorrect);
    flat.SetCode(zv::CFltPixelCorrectionBase::pccCorrect);
    zv::CImageLayout2D image(format);
    makeImage(image, format, width, height);
    const auto once = [&] {
        return isFlat ? flat.DoExecute(nullptr, nullptr, &image) : dark.DoExecute(nullptr, nullptr, &image);
    };
    once();
    for (auto _ : state) {
        benchmark::DoNotOptimize(once());
        benchmark::ClobberMemory();
    }
}

void runOpenCV(benchmark::State& state, bool isFlat, zv::TImageBufferPixelFormat format, int width, int height,
               int threads)
{
    prepareThreads(threads);
    const int type = format == zv::ibpfMono16 ? CV_16UC1 : CV_8UC1;
    cv::Mat image(height, width, type);
    cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(type == CV_16UC1 ? 65535 : 255));
    cv::Mat correction(height, width, isFlat ? CV_32FC1 : type);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t value = correctionValue(isFlat, x, y);
            if (isFlat) {
                correction.at<float>(y, x) = 100.0f / static_cast<float>(value);
            } else if (type == CV_16UC1) {
                correction.at<uint16_t>(y, x) = static_cast<uint16_t>(value);
            } else {
                correction.at<uint8_t>(y, x) = static_cast<uint8_t>(value);
            }
        }
    }
    cv::Mat result;
    const auto once = [&] {
        if (isFlat) {
            cv::multiply(image, correction, result, 1.0, type);
        } else {
            cv::subtract(image, correction, result);
        }
    };
    once();
    for (auto _ : state) {
        once();
        benchmark::ClobberMemory();
    }
}

} // namespace

int main(int argc, char** argv)
{
    zvbench::RestartWithPassiveWaitPolicy(argv);
    struct Size
    {
        int width;
        int height;
    };
    const Size sizes[] = {{1920, 1080}, {4096, 3000}};
    const int all = omp_get_num_procs();
    for (const bool isFlat : {false, true}) {
        for (const auto& [name, format] : {std::pair{"Mono8", zv::ibpfMono8}, std::pair{"Mono16", zv::ibpfMono16}}) {
            for (const Size size : sizes) {
                for (const int threads : {1, all}) {
                    const std::string base = std::string(isFlat ? "FlatField" : "DarkCurrent") + name + "/" +
                                             std::to_string(size.width) + "x" + std::to_string(size.height) + "/" +
                                             (threads == 1 ? "t1" : "all");
                    benchmark::RegisterBenchmark((base + "/ours").c_str(), runOurs, isFlat, format, size.width,
                                                 size.height, threads)
                        ->UseRealTime()
                        ->Unit(benchmark::kMicrosecond);
                    benchmark::RegisterBenchmark((base + "/opencv").c_str(), runOpenCV, isFlat, format, size.width,
                                                 size.height, threads)
                        ->UseRealTime()
                        ->Unit(benchmark::kMicrosecond);
                }
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("Dark current and flat field over OpenCV (goal: at most 1.0)", "case", "ours",
                            {{"opencv", "ours/OpenCV"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
