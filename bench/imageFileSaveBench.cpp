// DMR_SaveImageBuffer of a 1920x1080 image to a BMP file, RGB888Packed, Mono12 (8 bits a sample in the file) and
// YUV422Packed (converted to RGB), beside FreeImage_Save of a bitmap of what the file holds, filled before. Goal: at
// most 1.2 times FreeImage's time, 1.5 times for YUV422Packed.
#include "quandor/quandor.h"

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include "ratioReporter.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Format
{
    const char* name;
    TImageBufferPixelFormat format;
    // Bits per pixel of the bitmap the file holds.
    int bitsPerPixel;
};

constexpr Format kFormats[] = {
    {"RGB888Packed", ibpfRGB888Packed, 24},
    {"Mono12", ibpfMono12, 8},
    {"YUV422Packed", ibpfYUV422Packed, 24},
};

// The process id keeps runs side by side apart. Both savers write to this one path, so they work
// on the same file system; each deletes the file after its loop.
std::string outputFile()
{
    return (std::filesystem::temp_directory_path() / ("zvImageFileSaveBench." + std::to_string(getpid()) + ".bmp"))
        .string();
}

void BM_SaveQuandor(benchmark::State& state, const Format& format)
{
    ImageBuffer* pImage = nullptr;
    if (DMR_AllocImageBuffer(&pImage, format.format, kWidth, kHeight) != 0) {
        state.SkipWithError("DMR_AllocImageBuffer failed");
        return;
    }
    auto* pData = static_cast<uint8_t*>(pImage->vpData);
    // A pattern that changes along the buffer: the cast keeps the low 8 bits, and i / 4096 shifts
    // the pattern by one every 4096 bytes.
    for (int32_t i = 0; i < pImage->iSize; ++i)
        pData[i] = static_cast<uint8_t>(i * 13 + i / 4096);
    // Mono12 keeps a sample in two bytes, the low one first, so the odd bytes hold its upper 4
    // bits. The mask keeps samples at 4095 or below: 0x34, 0xF2 becomes 0x34, 0x02, the value
    // 0x0234.
    if (format.format == ibpfMono12)
        for (int32_t i = 1; i < pImage->iSize; i += 2)
            pData[i] &= 0x0F;
    const std::string file = outputFile();
    // The buffer is filled outside the loop; conversion and write both fall into the one timed
    // call.
    for (auto _ : state) {
        if (DMR_SaveImageBuffer(pImage, file.c_str(), iffBMP) != 0) {
            state.SkipWithError("DMR_SaveImageBuffer failed");
            break;
        }
    }
    DMR_ReleaseImageBuffer(&pImage);
    std::filesystem::remove(file);
}

void BM_SaveFreeImage(benchmark::State& state, const Format& format)
{
    FIBITMAP* pBitmap = FreeImage_Allocate(kWidth, kHeight, format.bitsPerPixel);
    for (int y = 0; y < kHeight; ++y) {
        BYTE* pLine = FreeImage_GetScanLine(pBitmap, y);
        // Bytes in a line: 1920 * 24 / 8 = 5760, or 1920 at 8 bits. Both are multiples of 4, so a
        // line has no padding to fill.
        for (int x = 0; x < kWidth * format.bitsPerPixel / 8; ++x)
            pLine[x] = static_cast<BYTE>(x * 13 + y);
    }
    const std::string file = outputFile();
    for (auto _ : state) {
        if (!FreeImage_Save(FIF_BMP, pBitmap, file.c_str(), BMP_DEFAULT)) {
            state.SkipWithError("FreeImage_Save failed");
            break;
        }
    }
    FreeImage_Unload(pBitmap);
    std::filesystem::remove(file);
}

void registerBenchmarks()
{
    // The last part of a name tells the two savers apart and has to match the quandor and
    // freeimage given to the reporter in main.
    for (const Format& format : kFormats) {
        const std::string base = std::string(format.name) + "/1920x1080/1/";
        benchmark::RegisterBenchmark((base + "quandor").c_str(), BM_SaveQuandor, format)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((base + "freeimage").c_str(), BM_SaveFreeImage, format)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter("BMP files: DMR_SaveImageBuffer time / FreeImage_Save time (goal: 1.2, YUV422Packed 1.5)",
                            "format", "quandor", {{"freeimage", "FreeImage_Save"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
