// Acquires images from the first simulated camera through libquandor and saves the last one as a PNG file.
//
//   zvDemo [--frames N] [--format <PixelFormat>] [--width W] [--height H] [--frame-delay-us D] [--output file.png]
//
// Lists every device with serial and product, opens the first virtual camera, writes "PixelFormat", "Aoi/W",
// "Aoi/H" (and "FrameDelay_us" when given) of the setting "Base", keeps every request of the device queued and
// takes N images with DMR_ImageRequestSingle, DMR_ImageRequestWaitFor and DMR_ImageRequestUnlock. Prints frames per
// second, the failed (result not OK) and dropped (gaps in FrameNr) counts, the generator's rate from the mean
// "CaptureTime_s" of the statistics with the ratio of the two rates, and the mean of every channel of the last
// image. On an error it prints the code's name and the last error and exits with 1.
#include "quandor/quandor.h"
#include "sampleSupport.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using sample::ChannelReader;
using sample::Options;
using sample::parseOptions;
using sample::printChannelMeans;

constexpr int kWaitTimeout_ms = 10000;
constexpr int kNoFreeRequest = -2118;
constexpr const char* kVirtualProduct = "VirtualDevice";

// A failed call: its code and where it happened.
struct DemoError
{
    int code;
    std::string what;
};

void check(int code, const std::string& what)
{
    if (code != 0)
        throw DemoError{code, what};
}

std::string lastErrorText()
{
    int32_t code = 0;
    size_t size = 0;
    DMR_GetLastError(&code, nullptr, &size);
    std::string text(size + 1, '\0');
    DMR_GetLastError(&code, text.data(), &size);
    return text.c_str();
}

std::string textOf(int32_t hObj)
{
    char text[256] = "";
    return OBJ_GetS(hObj, text, sizeof(text), 0) == 0 ? std::string(text) : std::string("?");
}

// The property at path below the list hList.
int32_t property(int32_t hList, const char* path)
{
    int32_t hObj = -1;
    check(OBJ_GetHandleEx(hList, path, &hObj, 0, -1), std::string("OBJ_GetHandleEx(") + path + ")");
    return hObj;
}

// Lists every device; the handle of the first simulated camera, -1 for none.
int32_t listDevices()
{
    uint32_t count = 0;
    check(DMR_GetDeviceCount(&count), "DMR_GetDeviceCount");
    std::printf("%u device(s):\n", count);
    int32_t hVirtual = -1;
    for (uint32_t i = 0; i < count; ++i) {
        int32_t hDev = -1;
        check(DMR_GetDevice(&hDev, DMR_SEARCH_BY_SERIAL, "*", i, '*'), "DMR_GetDevice");
        const std::string serial = textOf(property(hDev, "Serial"));
        const std::string product = textOf(property(hDev, "Product"));
        std::printf("  [%u] %s (%s)\n", i, serial.c_str(), product.c_str());
        if (hVirtual == -1 && product == kVirtualProduct)
            hVirtual = hDev;
    }
    return hVirtual;
}

void configure(int32_t hDrv, const Options& options)
{
    int32_t hBase = -1;
    check(DMR_FindList(hDrv, "Base", dltSetting, 0, &hBase), "DMR_FindList(Base)");
    check(OBJ_SetS(property(hBase, "Camera/PixelFormat"), options.format.c_str(), 0), "OBJ_SetS(PixelFormat)");
    check(OBJ_SetI(property(hBase, "Camera/Aoi/W"), options.width, 0), "OBJ_SetI(W)");
    check(OBJ_SetI(property(hBase, "Camera/Aoi/H"), options.height, 0), "OBJ_SetI(H)");
    if (options.frameDelay_us)
        check(OBJ_SetI(property(hBase, "Camera/FrameDelay_us"), *options.frameDelay_us, 0), "OBJ_SetI(FrameDelay_us)");
}

struct Counts
{
    int frames = 0;
    int failed = 0;
    int64_t dropped = 0;
    double seconds = 0.0;
    // Sum of the statistic "CaptureTime_s" read after every image: the time from the start of the generator's work
    // on a request to the end of the processing chain.
    double captureSeconds = 0.0;
};

// Keeps every request queued until frames images have arrived; reads and saves the last one before it goes back.
Counts acquire(int32_t hDrv, const Options& options)
{
    Counts counts;
    int queued = 0;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const int result = DMR_ImageRequestSingle(hDrv, 0, nullptr);
        if (result == kNoFreeRequest)
            break;
        check(result, "DMR_ImageRequestSingle");
        ++queued;
    }
    std::printf("%d request(s) in flight\n", queued);
    int32_t hStatistics = -1;
    check(DMR_FindList(hDrv, nullptr, dltStatistics, 0, &hStatistics), "DMR_FindList(Statistics)");
    const int32_t hCaptureTime = property(hStatistics, "CaptureTime_s");
    int64_t lastFrameNr = -1;
    while (counts.frames < options.frames) {
        int requestNr = -1;
        check(DMR_ImageRequestWaitFor(hDrv, kWaitTimeout_ms, 0, &requestNr), "DMR_ImageRequestWaitFor");
        --queued;
        ++counts.frames;
        RequestResult result{};
        check(DMR_GetImageRequestResult(hDrv, requestNr, &result), "DMR_GetImageRequestResult");
        if (result.result != 0)
            ++counts.failed;
        RequestInfo info{};
        check(DMR_GetImageRequestInfo(hDrv, requestNr, &info), "DMR_GetImageRequestInfo");
        double capture_s = 0.0;
        check(OBJ_GetF(hCaptureTime, &capture_s, 0), "OBJ_GetF(CaptureTime_s)");
        counts.captureSeconds += capture_s;
        if (lastFrameNr >= 0 && info.frameNr > lastFrameNr + 1)
            counts.dropped += info.frameNr - lastFrameNr - 1;
        lastFrameNr = info.frameNr;
        if (counts.frames == options.frames) {
            counts.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            ImageBuffer* pImage = nullptr;
            check(DMR_GetImageRequestBuffer(hDrv, requestNr, &pImage), "DMR_GetImageRequestBuffer");
            std::printf("last image: %d x %d, %d channel(s), %d bytes\n", pImage->iWidth, pImage->iHeight,
                        pImage->iChannelCount, pImage->iSize);
            printChannelMeans(*pImage);
            DMR_ReleaseImageRequestBufferDesc(&pImage);
            check(DMR_ImageRequestSave(hDrv, requestNr, options.output.c_str(), iffPNG), "DMR_ImageRequestSave");
            std::printf("saved %s\n", options.output.c_str());
        }
        check(DMR_ImageRequestUnlock(hDrv, requestNr), "DMR_ImageRequestUnlock");
        if (counts.frames + queued < options.frames) {
            check(DMR_ImageRequestSingle(hDrv, 0, nullptr), "DMR_ImageRequestSingle");
            ++queued;
        }
    }
    // What is still queued comes back and goes back before the device closes.
    check(DMR_ImageRequestReset(hDrv, 0, 0), "DMR_ImageRequestReset");
    return counts;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    int32_t hDevList = -1;
    int32_t hDev = -1;
    int32_t hDrv = -1;
    int exitCode = 0;
    try {
        check(DMR_Init(&hDevList), "DMR_Init");
        hDev = listDevices();
        if (hDev == -1)
            throw DemoError{0, "no simulated camera found"};
        check(DMR_OpenDevice(hDev, &hDrv), "DMR_OpenDevice");
        std::printf("opened %s, %d frame(s) of %s at %d x %d\n", textOf(property(hDev, "Serial")).c_str(),
                    options.frames, options.format.c_str(), options.width, options.height);
        configure(hDrv, options);
        const Counts counts = acquire(hDrv, options);
        std::printf("%d frame(s) in %.3f s: %.1f frames per second, %d failed, %lld dropped\n", counts.frames,
                    counts.seconds, counts.seconds > 0 ? counts.frames / counts.seconds : 0.0, counts.failed,
                    static_cast<long long>(counts.dropped));
        // The generator's own rate as the device reports it: one image per mean capture time, which also holds the
        // hand-over to the processing chain, so the rate is a lower bound of the generator's.
        const double capture_s = counts.captureSeconds / counts.frames;
        const double generatorRate = capture_s > 0 ? 1.0 / capture_s : 0.0;
        std::printf("generator: %.1f frames per second (mean CaptureTime_s %.6f s), delivered / generated: %.3f\n",
                    generatorRate, capture_s,
                    generatorRate > 0 && counts.seconds > 0 ? counts.frames / counts.seconds / generatorRate : 0.0);
    } catch (const DemoError& error) {
        if (error.code != 0)
            std::fprintf(stderr, "%s failed: %s(%d): %s\n", error.what.c_str(), DMR_ErrorCodeToString(error.code),
                         error.code, lastErrorText().c_str());
        else
            std::fprintf(stderr, "%s failed\n", error.what.c_str());
        exitCode = 1;
    }
    if (hDrv != -1)
        DMR_CloseDevice(hDrv, hDev);
    DMR_Close();
    return exitCode;
}
