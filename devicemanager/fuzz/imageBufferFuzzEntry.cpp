// Input: format byte (value - 1 of 0..32), operation bits, int16 width and height, int32 iSize (at most
// kMaxImageBytes), a channel count byte (0 to 4, 0: no records) and per channel int32 offset and line pitch, all
// little-endian; the rest fills the iSize bytes of the image, repeated. Operation bits: 0x1 save with 8 bits a
// sample, 0x2 save deeper, 0x4 video stream, 0x8 legacy buffer, 0x10 legacy attach mode, 0x20 legacy Bayer parity.
#include "imageBufferFuzzEntry.h"

#include "LegacyImageAdapter.h"
#include "VideoStreamRegistry.h"
#include "imageBufferLayout.h"
#include "imageFiles.h"

#include "base/Exceptions.h"

#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace zv {

namespace {

constexpr int32_t kMaxImageBytes = 1 << 18;
constexpr int kMaxChannels = 4;
// Video streams are opened for every input that reaches them: only small ones.
constexpr int kMaxVideoSide = 32;
constexpr uint8_t kSave8Bit = 0x1;
constexpr uint8_t kSaveDeep = 0x2;
constexpr uint8_t kVideo = 0x4;
constexpr uint8_t kLegacy = 0x8;
constexpr uint8_t kLegacyAttach = 0x10;
constexpr uint8_t kLegacyParity = 0x20;

class CReader
{
public:
    CReader(const uint8_t* pData, size_t size) : m_pData(pData), m_size(size) {}

    template <typename T> T read()
    {
        T value{};
        uint8_t bytes[sizeof(T)] = {};
        for (uint8_t& byte : bytes)
            byte = m_offset < m_size ? m_pData[m_offset++] : 0;
        std::memcpy(&value, bytes, sizeof(T));
        return value;
    }
    const uint8_t* rest() const { return m_pData + m_offset; }
    size_t restSize() const { return m_size > m_offset ? m_size - m_offset : 0; }

private:
    const uint8_t* m_pData;
    size_t m_size;
    size_t m_offset = 0;
};

// What the process keeps between inputs: the stand-in's free function and a folder for the video files.
struct CFuzzSetup
{
    explicit CFuzzSetup(const char* legacyLibraryPath)
    {
        LegacyImageAdapter::setLibraryNameForTesting(legacyLibraryPath);
        pStandIn = dlopen(legacyLibraryPath, RTLD_NOW);
        if (pStandIn != nullptr)
            pFree = reinterpret_cast<DLV_BufFreeFunction>(dlsym(pStandIn, "DLV_BufFree"));
        char pattern[] = "/tmp/zvImageBufferFuzz.XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            directory = pattern;
        // FFmpeg's own messages of every stream would drown the fuzzer's.
        if (void* pAvutil = dlopen("libavutil.so.57", RTLD_NOW)) {
            if (auto setLevel = reinterpret_cast<void (*)(int)>(dlsym(pAvutil, "av_log_set_level")))
                setLevel(-8);
        }
    }
    ~CFuzzSetup()
    {
        if (!directory.empty())
            rmdir(directory.c_str());
    }

    void* pStandIn = nullptr;
    DLV_BufFreeFunction pFree = nullptr;
    std::string directory;
};

// Reads every byte of the bitmap, so that the address sanitizer sees what lies behind its lines.
bool readBitmap(const FreeImageAdapter& adapter, FIBITMAP* pBitmap, const ImageBuffer& image)
{
    const unsigned width = adapter.getWidth(pBitmap);
    const unsigned height = adapter.getHeight(pBitmap);
    const size_t lineBytes = static_cast<size_t>(width) * adapter.getBPP(pBitmap) / 8;
    unsigned sum = 0;
    for (unsigned y = 0; y < height; ++y) {
        const uint8_t* pLine = adapter.getScanLine(pBitmap, static_cast<int>(y));
        for (size_t x = 0; x < lineBytes; ++x)
            sum += pLine[x];
    }
    return width == static_cast<unsigned>(image.iWidth) && height == static_cast<unsigned>(image.iHeight) &&
           sum != 0xFFFFFFFFu;
}

bool fuzzSave(const ImageBuffer& image, bool isLimited)
{
    try {
        const FreeImageAdapter& adapter = loadedFreeImage();
        std::unique_ptr<FreeImageBitmapPtr> pBitmap;
        const int rendered = renderImageBuffer(adapter, image, isLimited, "fuzz", pBitmap);
        return rendered == DEV_INPUT_PARAM_INVALID || (rendered == 0 && readBitmap(adapter, pBitmap->get(), image));
    } catch (const Ezv&) {
        // FreeImage is not installed.
        return true;
    }
}

bool fuzzVideo(const ImageBuffer& image, const std::string& directory)
{
    if (image.iWidth > kMaxVideoSide || image.iHeight > kMaxVideoSide || directory.empty())
        return true;
    const std::string name = directory + "/video";
    try {
        VideoStreamRegistry& registry = VideoStreamRegistry::instance();
        const IVideoStream* pStream = registry.openStream(name, static_cast<uint32_t>(image.iWidth),
                                                          static_cast<uint32_t>(image.iHeight), vcMPEG2, 50, 1000);
        const int stored = registry.storeImage(pStream, image, 0);
        registry.closeStream(pStream);
        if (stored != 0 && stored != DEV_INPUT_PARAM_INVALID)
            return false;
    } catch (const Ezv&) {
        // FFmpeg is not installed, or it refuses a stream of this size.
    }
    unlink((name + ".m2v").c_str());
    return true;
}

bool fuzzLegacy(const ImageBuffer& image, uint8_t operations, const CFuzzSetup& setup)
{
    int64_t hBuffer = -1;
    const uint32_t mode = (operations & kLegacyAttach) != 0 ? LegacyImageAdapter::kModeAttach : 0;
    const int32_t parity = (operations & kLegacyParity) != 0 ? 1 : -1;
    LegacyImageAdapter::instance().buildImage(&image, parity, &hBuffer, mode);
    if (hBuffer != -1 && setup.pFree != nullptr)
        setup.pFree(hBuffer);
    return true;
}

} // namespace

bool fuzzImageBuffer(const uint8_t* pData, size_t size, const char* legacyLibraryPath)
{
    static CFuzzSetup setup(legacyLibraryPath);
    CReader reader(pData, size);
    ImageBuffer image{};
    image.pixelFormat = static_cast<TImageBufferPixelFormat>(reader.read<uint8_t>() % 33 - 1);
    const uint8_t operations = reader.read<uint8_t>();
    image.iWidth = reader.read<int16_t>();
    image.iHeight = reader.read<int16_t>();
    image.iSize = std::min(reader.read<int32_t>(), kMaxImageBytes);
    image.iChannelCount = std::min<int>(reader.read<uint8_t>(), kMaxChannels);
    std::vector<ChannelData> channels(static_cast<size_t>(image.iChannelCount));
    for (ChannelData& channel : channels) {
        channel.iChannelOffset = reader.read<int32_t>();
        channel.iLinePitch = reader.read<int32_t>();
    }
    image.pChannels = channels.empty() ? nullptr : channels.data();
    image.iBytesPerPixel = packedBytesPerPixel(image.pixelFormat);
    // Exactly iSize bytes, so that every byte behind them is the sanitizer's.
    std::unique_ptr<uint8_t[]> pPixels(new uint8_t[static_cast<size_t>(std::max(image.iSize, 1))]);
    for (int32_t i = 0; i < image.iSize; ++i)
        pPixels[static_cast<size_t>(i)] =
            reader.restSize() != 0 ? reader.rest()[static_cast<size_t>(i) % reader.restSize()] : 0;
    image.vpData = pPixels.get();

    if (!findImageBufferLayoutFault(image).empty())
        return true;
    bool isSound = true;
    if ((operations & kSave8Bit) != 0)
        isSound = fuzzSave(image, true) && isSound;
    if ((operations & kSaveDeep) != 0)
        isSound = fuzzSave(image, false) && isSound;
    if ((operations & kVideo) != 0)
        isSound = fuzzVideo(image, setup.directory) && isSound;
    if ((operations & kLegacy) != 0)
        isSound = fuzzLegacy(image, operations, setup) && isSound;
    return isSound;
}

} // namespace zv
