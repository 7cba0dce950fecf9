// The C++ version of the acquisition sample: the same steps, options and output lines as examples/acquire/, through
// the C++ object API.
//
//   zvDemoCpp [--frames N] [--format <PixelFormat>] [--width W] [--height H] [--frame-delay-us D] [--output f.png]
//
// Lists every device with serial and product, opens the first virtual camera, writes "PixelFormat", "Aoi/W",
// "Aoi/H" (and "FrameDelay_us" when given) of the setting "Base", keeps every request of the device queued and takes
// N images. Prints frames per second, the failed (result not OK) and dropped (gaps in FrameNr) counts, the
// generator's rate from the mean "CaptureTime_s" of the statistics with the ratio of the two rates, and the mean of
// every channel of the last image, which it saves with DMR_SaveImageBuffer. On an exception of the object API it
// prints the code's name and the error text and exits with 1.
#include "Vexlor_CPP/Vexlor_riruvur.h"
#include "sampleSupport.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

namespace va = Vexlor::acquire;

constexpr int kWaitTimeout_ms = 10000;
constexpr const char* kVirtualProduct = "VirtualDevice";

// Lists every device; the first simulated camera, null for none.
va::Device* listDevices(const va::DeviceManager& manager)
{
    const unsigned int count = manager.deviceCount();
    std::printf("%u device(s):\n", count);
    va::Device* pVirtual = nullptr;
    for (unsigned int i = 0; i < count; ++i) {
        va::Device* pDev = manager[i];
        if (pDev == nullptr)
            continue;
        const std::string product = pDev->product.read();
        std::printf("  [%u] %s (%s)\n", i, pDev->serial.read().c_str(), product.c_str());
        if (pVirtual == nullptr && product == kVirtualProduct)
            pVirtual = pDev;
    }
    return pVirtual;
}

void configure(va::Device* pDev, const sample::Options& options)
{
    const va::CameraSettingsBase settings(pDev);
    settings.pixelFormat.writeS(options.format);
    settings.aoiWidth.write(options.width);
    settings.aoiHeight.write(options.height);
    if (options.frameDelay_us) {
        va::PropertyI frameDelay;
        va::ComponentLocator(settings.hObj()).bindComponent(frameDelay, "FrameDelay_us");
        frameDelay.write(*options.frameDelay_us);
    }
}

struct Counts
{
    int frames = 0;
    int failed = 0;
    long long dropped = 0;
    double seconds = 0.0;
    // Sum of the statistic "CaptureTime_s" read after every image.
    double captureSeconds = 0.0;
};

// Keeps every request queued until frames images have arrived; reads and saves the last one before it goes back.
Counts acquire(va::Device* pDev, const sample::Options& options)
{
    const va::FunctionInterface functions(pDev);
    const va::Statistics statistics(pDev);
    Counts counts;
    int queued = 0;
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        const int result = functions.imageRequestSingle();
        if (result == DEV_NO_FREE_REQUEST_AVAILABLE)
            break;
        if (result != 0)
            va::ExceptionFactory::raiseException("imageRequestSingle", __LINE__, result, -1);
        ++queued;
    }
    std::printf("%d request(s) in flight\n", queued);
    long long lastFrameNr = -1;
    while (counts.frames < options.frames) {
        const int requestNr = functions.imageRequestWaitFor(kWaitTimeout_ms);
        if (requestNr < 0)
            va::ExceptionFactory::raiseException("imageRequestWaitFor", __LINE__, requestNr, -1);
        --queued;
        ++counts.frames;
        const va::Request* pRequest = functions.getRequest(requestNr);
        if (pRequest->result.read() != va::rrOK)
            ++counts.failed;
        const long long frameNr = pRequest->frameNr.read();
        counts.captureSeconds += statistics.captureTime_s.read();
        if (lastFrameNr >= 0 && frameNr > lastFrameNr + 1)
            counts.dropped += frameNr - lastFrameNr - 1;
        lastFrameNr = frameNr;
        if (counts.frames == options.frames) {
            counts.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            const ImageBuffer& image = *pRequest->getImageBufferDesc().getBuffer();
            std::printf("last image: %d x %d, %d channel(s), %d bytes\n", image.iWidth, image.iHeight,
                        image.iChannelCount, image.iSize);
            sample::printChannelMeans(image);
            const int saved = DMR_SaveImageBuffer(&image, options.output.c_str(), iffPNG);
            if (saved != 0)
                va::ExceptionFactory::raiseException("DMR_SaveImageBuffer", __LINE__, saved, -1);
            std::printf("saved %s\n", options.output.c_str());
        }
        const int unlocked = functions.imageRequestUnlock(requestNr);
        if (unlocked != 0)
            va::ExceptionFactory::raiseException("imageRequestUnlock", __LINE__, unlocked, -1);
        if (counts.frames + queued < options.frames) {
            const int result = functions.imageRequestSingle();
            if (result != 0)
                va::ExceptionFactory::raiseException("imageRequestSingle", __LINE__, result, -1);
            ++queued;
        }
    }
    // What is still queued comes back and goes back before the device closes.
    const int reset = functions.imageRequestReset(0, 0);
    if (reset != 0)
        va::ExceptionFactory::raiseException("imageRequestReset", __LINE__, reset, -1);
    return counts;
}

} // namespace

int main(int argc, char** argv)
{
    sample::Options options;
    try {
        options = sample::parseOptions(argc, argv);
    } catch (const std::invalid_argument& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    try {
        const va::DeviceManager manager;
        va::Device* pDev = listDevices(manager);
        if (pDev == nullptr) {
            std::fprintf(stderr, "no simulated camera found failed\n");
            return 1;
        }
        pDev->open();
        std::printf("opened %s, %d frame(s) of %s at %d x %d\n", pDev->serial.read().c_str(), options.frames,
                    options.format.c_str(), options.width, options.height);
        configure(pDev, options);
        const Counts counts = acquire(pDev, options);
        std::printf("%d frame(s) in %.3f s: %.1f frames per second, %d failed, %lld dropped\n", counts.frames,
                    counts.seconds, counts.seconds > 0 ? counts.frames / counts.seconds : 0.0, counts.failed,
                    counts.dropped);
        // The generator's own rate as the device reports it: one image per mean capture time, which also holds the
        // hand-over to the processing chain, so the rate is a lower bound of the generator's.
        const double capture_s = counts.captureSeconds / counts.frames;
        const double generatorRate = capture_s > 0 ? 1.0 / capture_s : 0.0;
        std::printf("generator: %.1f frames per second (mean CaptureTime_s %.6f s), delivered / generated: %.3f\n",
                    generatorRate, capture_s,
                    generatorRate > 0 && counts.seconds > 0 ? counts.frames / counts.seconds / generatorRate : 0.0);
    } catch (const va::VexlorRiruvurException& e) {
        std::fprintf(stderr, "%s failed: %s(%d): %s\n", e.getErrorOrigin().c_str(), e.getErrorCodeAsString().c_str(),
                     e.getErrorCode(), e.getErrorString().c_str());
        return 1;
    }
    return 0;
}
