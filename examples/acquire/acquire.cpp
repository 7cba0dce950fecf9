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

constexpr int kWaitTimeout_ms = 10000;
constexpr int kNoFreeRequest = -2118;
constexpr const char* kVirtualProduct = "VirtualDevice";

struct Options
{
    int frames = 100;
    std::string format = "RGB888Packed";
    int width = 640;
    int height = 480;
    std::optional<int> frameDelay_us;
    std::string output = "acquire.png";
};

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

int parseInt(const char* text, const char* option)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 0 || value > 1000000000)
        throw std::invalid_argument(std::string("invalid value for ") + option + ": " + text);
    return static_cast<int>(value);
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            throw std::invalid_argument("missing value for " + option);
        const char* value = argv[++i];
        if (option == "--frames")
            options.frames = parseInt(value, "--frames");
        else if (option == "--format")
            options.format = value;
        else if (option == "--width")
            options.width = parseInt(value, "--width");
        else if (option == "--height")
            options.height = parseInt(value, "--height");
        else if (option == "--frame-delay-us")
            options.frameDelay_us = parseInt(value, "--frame-delay-us");
        else if (option == "--output")
            options.output = value;
        else
            throw std::invalid_argument("unknown option " + option);
    }
    if (options.frames < 1)
        throw std::invalid_argument("--frames must be at least 1");
    return options;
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

// How the samples of an interleaved format lie in memory: one group of pixelsPerGroup pixels holds the channel
// letters of order, each sample sampleBytes wide with bitDepth significant bits. The channel descriptions give
// every channel of a packed format the offset 0; where a channel lies in the pixel is the format's memory order.
struct InterleavedLayout
{
    const char* order;
    int pixelsPerGroup;
    int sampleBytes;
    int bitDepth;
};

std::optional<InterleavedLayout> interleavedLayoutOf(TImageBufferPixelFormat format)
{
    switch (format) {
    case ibpfRaw:
    case ibpfMono8:
        return InterleavedLayout{"M", 1, 1, 8};
    case ibpfMono10:
        return InterleavedLayout{"M", 1, 2, 10};
    case ibpfMono12:
        return InterleavedLayout{"M", 1, 2, 12};
    case ibpfMono14:
        return InterleavedLayout{"M", 1, 2, 14};
    case ibpfMono16:
        return InterleavedLayout{"M", 1, 2, 16};
    case ibpfMono32:
        return InterleavedLayout{"M", 1, 4, 32};
    case ibpfRGBx888Packed:
        return InterleavedLayout{"BGRx", 1, 1, 8};
    case ibpfRGB888Packed:
        return InterleavedLayout{"BGR", 1, 1, 8};
    case ibpfBGR888Packed:
        return InterleavedLayout{"RGB", 1, 1, 8};
    case ibpfRGB101010Packed:
        return InterleavedLayout{"BGR", 1, 2, 10};
    case ibpfRGB121212Packed:
        return InterleavedLayout{"BGR", 1, 2, 12};
    case ibpfRGB141414Packed:
        return InterleavedLayout{"BGR", 1, 2, 14};
    case ibpfRGB161616Packed:
        return InterleavedLayout{"BGR", 1, 2, 16};
    case ibpfYUV422Packed:
        return InterleavedLayout{"YUYV", 2, 1, 8};
    case ibpfYUV422_UYVYPacked:
        return InterleavedLayout{"UYVY", 2, 1, 8};
    case ibpfYUV422_10Packed:
        return InterleavedLayout{"YUYV", 2, 2, 10};
    case ibpfYUV422_UYVY_10Packed:
        return InterleavedLayout{"UYVY", 2, 2, 10};
    case ibpfYUV444Packed:
        return InterleavedLayout{"YUV", 1, 1, 8};
    case ibpfYUV444_UYVPacked:
        return InterleavedLayout{"UYV", 1, 1, 8};
    case ibpfYUV444_10Packed:
        return InterleavedLayout{"YUV", 1, 2, 10};
    case ibpfYUV444_UYV_10Packed:
        return InterleavedLayout{"UYV", 1, 2, 10};
    case ibpfYUV411_UYYVYY_Packed:
        return InterleavedLayout{"UYYVYY", 4, 1, 8};
    default:
        return std::nullopt;
    }
}

uint32_t readSample(const uint8_t* pSample, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | pSample[i];
    return value;
}

// Reads one channel of an image, each sample reduced to 8 bits.
class ChannelReader
{
public:
    ChannelReader(const ImageBuffer& image, int c)
        : m_image(image), m_channel(image.pChannels[c]), m_pData(static_cast<const uint8_t*>(image.vpData)),
          m_letter(image.iChannelCount == 1 ? 'M' : image.pChannels[c].szChannelDesc[0]), m_isChroma(c > 0)
    {
        m_layout = interleavedLayoutOf(image.pixelFormat);
        if (!m_layout)
            return;
        for (int i = 0; m_layout->order[i] != '\0'; ++i) {
            if (m_layout->order[i] == m_letter)
                m_positions.push_back(i);
        }
        m_groupBytes = static_cast<ptrdiff_t>(std::strlen(m_layout->order)) * m_layout->sampleBytes;
    }

    // The sample of the pixel at (x, y); 0 for a format or channel it does not know.
    uint8_t at(int x, int y) const
    {
        const ptrdiff_t line = static_cast<ptrdiff_t>(y) * m_channel.iLinePitch;
        switch (m_image.pixelFormat) {
        case ibpfMono12Packed_V1:
        case ibpfMono12Packed_V2:
            return static_cast<uint8_t>(mono12PackedSample(x, y) >> 4);
        case ibpfBGR101010Packed_V2: {
            // One 32-bit word: red in bits 0..9, green in 10..19, blue in 20..29.
            const uint32_t word = readSample(m_pData + line + 4 * static_cast<ptrdiff_t>(x), 4);
            const int field = m_letter == 'R' ? 0 : m_letter == 'G' ? 1 : 2;
            return static_cast<uint8_t>(word >> (10 * field + 2));
        }
        case ibpfRGBx888Planar:
        case ibpfRGB888Planar:
        case ibpfYUV444Planar:
        case ibpfYUV422Planar: {
            // Planes at their offsets; the chroma planes of 4:2:2 hold one sample for two pixels.
            const int column = m_image.pixelFormat == ibpfYUV422Planar && m_isChroma ? x / 2 : x;
            return m_pData[m_channel.iChannelOffset + line + column];
        }
        default:
            break;
        }
        if (!m_layout || m_positions.empty())
            return 0;
        // Pixel j of a group takes the j-th of its channel's samples where the group holds one per pixel, else the
        // one they share.
        const int pixels = m_layout->pixelsPerGroup;
        const int position = static_cast<int>(m_positions.size()) == pixels
                                 ? m_positions[static_cast<size_t>(x % pixels)]
                                 : m_positions[0];
        const uint8_t* const pSample =
            m_pData + line + (x / pixels) * m_groupBytes + static_cast<ptrdiff_t>(position) * m_layout->sampleBytes;
        return static_cast<uint8_t>(readSample(pSample, m_layout->sampleBytes) >> (m_layout->bitDepth - 8));
    }

private:
    // The 12-bit sample x of line y: the pixels of the whole image form one stream, two pixels in three bytes.
    uint32_t mono12PackedSample(int x, int y) const
    {
        const int64_t index = static_cast<int64_t>(y) * m_image.iWidth + x;
        const uint8_t* const pPair = m_pData + 3 * (index / 2);
        const bool isFirst = index % 2 == 0;
        if (m_image.pixelFormat == ibpfMono12Packed_V1)
            return isFirst ? (pPair[0] | (pPair[1] & 0x0Fu) << 8)
                           : (pPair[1] >> 4 | static_cast<uint32_t>(pPair[2]) << 4);
        return isFirst ? (static_cast<uint32_t>(pPair[0]) << 4 | (pPair[1] & 0x0Fu))
                       : (static_cast<uint32_t>(pPair[2]) << 4 | pPair[1] >> 4);
    }

    const ImageBuffer& m_image;
    const ChannelData& m_channel;
    const uint8_t* m_pData;
    char m_letter; // R, G, B, Y, U, V, or M for the one channel of a grey format
    bool m_isChroma;
    std::optional<InterleavedLayout> m_layout;
    std::vector<int> m_positions;
    ptrdiff_t m_groupBytes = 0;
};

void printChannelMeans(const ImageBuffer& image)
{
    for (int c = 0; c < image.iChannelCount; ++c) {
        const ChannelReader channel(image, c);
        double sum = 0.0;
        for (int y = 0; y < image.iHeight; ++y)
            for (int x = 0; x < image.iWidth; ++x)
                sum += channel.at(x, y);
        const double count = static_cast<double>(image.iWidth) * static_cast<double>(image.iHeight);
        std::printf("mean of channel %s: %.4f\n", image.pChannels[c].szChannelDesc, count > 0 ? sum / count : 0.0);
    }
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
