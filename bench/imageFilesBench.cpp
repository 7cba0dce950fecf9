// One frame read from a Mono8 PGM and a 24-bit BMP file at full HD and 12 megapixels into a layout, next to
// cv::imread of the same file. Ends with a table of the reader's time over imread's (goal: at most 1.0).
#include "base/LogMsgWriter.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CUserSuppliedBuffer.h"
#include "virelo/imageFileReader.h"
#include "virelo/imageFiles.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>

#include "ratioReporter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Installs one buffer of the largest frame's size into every layout and drops the messages.
class CBenchTarget : public zv::IImageFileTarget
{
public:
    // Reserves the pixel memory once, so that the reader's time holds no allocation of a frame
    // here.
    explicit CBenchTarget(size_t bytes) : m_memory(bytes) {}
    void InstallBuffer(zv::CImageLayout2D& layout, zv::TImageBufferPixelFormat format, int32_t width,
                       int32_t height) override
    {
        // The attached buffer lies over m_memory, which stays with the target; when a layout
        // already has a buffer, just format and size are set.
        if (layout.GetBuffer() == nullptr)
            layout.AttachBuffer(std::make_unique<zv::CUserSuppliedBuffer>(m_memory.data(), m_memory.size()));
        layout.Allocate(format, static_cast<uint32_t>(width), static_cast<uint32_t>(height));
    }
    const ILogMsgWriter& GetLogWriter() const override { return m_log; }

private:
    std::vector<uint8_t> m_memory;
    CDropAllLogWriter m_log;
};

void writeFile(const std::string& path, const std::string& header, size_t rasterBytes)
{
    FILE* pFile = std::fopen(path.c_str(), "wb");
    if (pFile == nullptr)
        std::abort();
    std::vector<uint8_t> raster(rasterBytes);
    for (size_t i = 0; i < raster.size(); ++i)
        raster[i] = static_cast<uint8_t>(i * 7 + i / 4096);
    std::fwrite(header.data(), 1, header.size(), pFile);
    std::fwrite(raster.data(), 1, raster.size(), pFile);
    std::fclose(pFile);
}

void putLE(std::string& bytes, uint32_t value, int count)
{
    // Lowest byte first, as BMP wants it: 54 with a count of 4 becomes 36 00 00 00 in hex, 24 with
    // a count of 2 becomes 18 00.
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<char>(value >> (8 * i)));
}

std::string pgmHeader(int width, int height)
{
    // The maximum of 255 means one byte a sample; the raster starts right after the last newline.
    return "P5\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
}

// A bottom-up 24-bit bitmap's headers; width a multiple of 4, so that lines carry no padding.
std::string bmpHeader(int width, int height)
{
    // 1920 * 1080 * 3 = 6220800, so the file size written below is 6220854.
    const uint32_t pixelBytes = static_cast<uint32_t>(width) * height * 3;
    std::string bytes = "BM";
    putLE(bytes, 54 + pixelBytes, 4);
    putLE(bytes, 0, 4);
    // Pixels start after the 14-byte file header and the 40-byte info header.
    putLE(bytes, 54, 4);
    putLE(bytes, 40, 4);
    putLE(bytes, static_cast<uint32_t>(width), 4);
    putLE(bytes, static_cast<uint32_t>(height), 4);
    putLE(bytes, 1, 2);
    putLE(bytes, 24, 2);
    putLE(bytes, 0, 4);
    putLE(bytes, pixelBytes, 4);
    // The fields so far take 38 bytes; 16 zero bytes fill up to the 54 given as the pixel offset.
    bytes.append(16, '\0');
    return bytes;
}

void readOurs(benchmark::State& state, std::string path, size_t frameBytes)
{
    // Target and layout live through the whole loop, so the buffer attached by the first read
    // serves the later ones; the target comes first because it must be destroyed last.
    CBenchTarget target(frameBytes);
    zv::CImageLayout2D layout;
    for (auto _ : state) {
        if (!zv::ReadImageFile(target, path, layout, 0, 0, 0, 0, zv::kImageFileAoiModeFull)) {
            state.SkipWithError("ReadImageFile failed");
            break;
        }
        benchmark::DoNotOptimize(layout.GetBuffer()->GetBufferPointer());
        // Makes the compiler treat the pixels as read, so it cannot drop the stores.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frameBytes));
}

void readOpenCV(benchmark::State& state, std::string path, size_t frameBytes)
{
    for (auto _ : state) {
        // IMREAD_UNCHANGED keeps the PGM at one channel; the default would expand it to three. The
        // image is new in each iteration, so its allocation is part of the time.
        cv::Mat image = cv::imread(path, cv::IMREAD_UNCHANGED);
        if (image.empty()) {
            state.SkipWithError("cv::imread failed");
            break;
        }
        benchmark::DoNotOptimize(image.data);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * frameBytes));
}

} // namespace

int main(int argc, char** argv)
{
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char pattern[] = "/tmp/zvImageFilesBench.XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return 1;
    const std::string directory = pattern;
    struct Size
    {
        int width;
        int height;
    };
    // Remembers the files for the end: rmdir removes a directory only when it is empty.
    std::vector<std::string> files;
    for (const Size size : {Size{1920, 1080}, Size{4096, 3000}}) {
        const std::string dims = std::to_string(size.width) + "x" + std::to_string(size.height);
        const size_t pixels = static_cast<size_t>(size.width) * size.height;
        struct Kind
        {
            const char* name;
            std::string header;
            size_t frameBytes;
        };
        for (const Kind& kind : {Kind{"PgmMono8", pgmHeader(size.width, size.height), pixels},
                                 Kind{"Bmp24", bmpHeader(size.width, size.height), pixels * 3}}) {
            const std::string path =
                directory + "/" + kind.name + dims + (kind.name[0] == 'P' ? ".pgm" : ".bmp");
            writeFile(path, kind.header, kind.frameBytes);
            files.push_back(path);
            const std::string base = std::string(kind.name) + "/" + dims + "/t1";
            // Path and size are copied into the registration, which runs after the variables of
            // this loop are gone.
            benchmark::RegisterBenchmark((base + "/ours").c_str(), readOurs, path, kind.frameBytes)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
            benchmark::RegisterBenchmark((base + "/imread").c_str(), readOpenCV, path, kind.frameBytes)
                ->UseRealTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    // The words ours and imread are the last parts of the names registered above.
    CRatioReporter reporter("reader time / cv::imread time (below 1: the reader is faster)", "file", "ours",
                            {{"imread", "/cv::imread"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const std::string& file : files)
        std::remove(file.c_str());
    rmdir(directory.c_str());
    return 0;
}
