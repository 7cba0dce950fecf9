// A driver plug-in for the device manager's request tests: the driver core's TestDriver with a device end that
// captures a Mono8 640x480 ramp ((x + y) mod 256), built under the driver table's base name "virelo".
//
// DriverEnum adds one device, serial "TestDriver0" followed by ZV_FAKE_DEVICE_TAG, with 4 requests. The knob
// ZV_TESTDRIVER_IMAGE, read by DriverInit, replaces the picture:
// "<pixel format>,<width>,<height>[,<line padding>[,<size shortfall>[,<Bayer parity>]]]" (the format as a
// TImageBufferPixelFormat value; the padding in bytes after every line of every channel, for formats whose planes are
// alike; the bytes by which the published "Size" falls short of the picture, as a faulty driver's would; the
// TBayerMosaicParity of a mosaic, none when absent or -1). Line l of other pictures than the
// unpadded Mono8 ramp holds (7 * o + l) mod 256 at byte o (Mono8: (o + l) mod 256), and every padding byte is
// kPaddingByte.
#include "TestDeviceHead.h"
#include "TestDriver.h"

#include "DriverTestDoubles.h"
#include "base/Exceptions.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/DriverInstanceMap.h"
#include "driverframework/pixelFormats.h"
#include "kelvane/kelvane.h"
#include "quandor/quandorDriverPlugin.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#define TESTDRIVER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kFullAccess = 1;
constexpr int kDefaultRequestCount = 4;
constexpr uint8_t kPaddingByte = 0xEE;

struct ImageShape
{
    zv::TImageBufferPixelFormat format = zv::ibpfMono8;
    int32_t width = zv::test::DeliveringTestHead::kWidth;
    int32_t height = zv::test::DeliveringTestHead::kHeight;
    uint32_t linePadding = 0;
    uint32_t sizeShortfall = 0;
    int32_t bayerParity = -1;

    bool isDefault() const
    {
        return format == zv::ibpfMono8 && width == zv::test::DeliveringTestHead::kWidth &&
               height == zv::test::DeliveringTestHead::kHeight && linePadding == 0 && sizeShortfall == 0 &&
               bayerParity == -1;
    }
};

ImageShape shapeFromKnob()
{
    ImageShape shape;
    const char* knob = std::getenv("ZV_TESTDRIVER_IMAGE");
    if (knob == nullptr || *knob == '\0')
        return shape;
    int format = 0;
    int width = 0;
    int height = 0;
    unsigned padding = 0;
    unsigned shortfall = 0;
    int parity = -1;
    if (std::sscanf(knob, "%d,%d,%d,%u,%u,%d", &format, &width, &height, &padding, &shortfall, &parity) >= 3 &&
        width > 0 && height > 0) {
        shape.format = static_cast<zv::TImageBufferPixelFormat>(format);
        shape.width = width;
        shape.height = height;
        shape.linePadding = padding;
        shape.sizeShortfall = shortfall;
        shape.bayerParity = parity;
    }
    return shape;
}

// The device end: the Mono8 ramp of DeliveringTestHead, or the picture of the knob.
class PluginHead : public zv::test::DeliveringTestHead
{
public:
    // Starts and stops acquisition without a device.
    PluginHead(zv::CDriver* pDriver, const ImageShape& shape) : DeliveringTestHead(pDriver), m_shape(shape)
    {
        m_acquisitionResult = 0;
    }

    int Execute(zv::CProcHead& head) override
    {
        ++m_executeCount;
        return m_shape.isDefault() ? deliver(head) : deliverShape(head);
    }

private:
    int deliverShape(zv::CProcHead& head)
    {
        zv::CImageLayout2D* pLayout = &static_cast<CDeviceFuncData*>(GetData(head.GetRequestNr()))->m_layout;
        const int planes = zv::IsPlanarFormat(m_shape.format) ? zv::GetChannelCount(m_shape.format) : 1;
        const int32_t paddingBytes = static_cast<int32_t>(m_shape.linePadding) * m_shape.height * planes;
        GetDriver()->InstallBuffer(head, pLayout, m_shape.format, m_shape.width, m_shape.height, false, 0, 0,
                                   paddingBytes);
        if (m_shape.linePadding != 0)
            addPadding(*pLayout, planes);
        fill(*pLayout, planes);
        if (m_shape.bayerParity != -1)
            pLayout->SetAttribute(zv::ilaBayerMosaicParity, m_shape.bayerParity);
        if (m_shape.sizeShortfall != 0)
            pLayout->SetImageSize(pLayout->GetImageSize() -
                                  std::min<uint64_t>(m_shape.sizeShortfall, pLayout->GetImageSize()));
        const int64_t frameNr = m_frameNr.fetch_add(1);
        head.SetFrameNr(frameNr);
        head.SetFrameID(frameNr);
        head.SetTimeStamp_us(1000 * (frameNr + 1));
        head.SetResult(m_result);
        head.SetCurrentLayout(pLayout);
        return GetSuccessor() ? GetSuccessor()->Execute(head) : 0;
    }

    // Widens every line of every channel by the padding; planes move apart by the padding of the lines before.
    void addPadding(zv::CImageLayout2D& layout, int planes) const
    {
        const int entries = layout.GetChannelEntryCount();
        for (int c = 0; c < entries; ++c) {
            const uint32_t pitch = layout.GetLinePitch(c);
            layout.SetLinePitch(pitch + m_shape.linePadding, c);
            if (planes > 1)
                layout.SetChannelOffset(static_cast<uint32_t>(c) * (pitch + m_shape.linePadding) *
                                            static_cast<uint32_t>(m_shape.height),
                                        c);
        }
        layout.SetImageSize(layout.GetImageSize() + layout.GetFooterSize());
        layout.SetFooterSize(0);
    }

    void fill(const zv::CImageLayout2D& layout, int planes) const
    {
        uint8_t* const pPixels = layout.GetBuffer()->GetBufferPointer();
        const size_t pitch = layout.GetLinePitch(0);
        const size_t lineBytes = pitch - m_shape.linePadding;
        // Without padding the bytes run through the whole image, also through planes of another pitch.
        const size_t lines = m_shape.linePadding != 0
                                 ? static_cast<size_t>(m_shape.height) * static_cast<size_t>(planes)
                                 : (layout.GetImageSize() + pitch - 1) / pitch;
        const size_t imageBytes = layout.GetImageSize();
        const bool isRamp = m_shape.format == zv::ibpfMono8;
        for (size_t line = 0; line < lines; ++line) {
            uint8_t* const pLine = pPixels + line * pitch;
            for (size_t o = 0; o < lineBytes && line * pitch + o < imageBytes; ++o)
                pLine[o] = static_cast<uint8_t>(isRamp ? o + line : 7 * o + line);
            if (m_shape.linePadding != 0)
                std::memset(pLine + lineBytes, kPaddingByte, m_shape.linePadding);
        }
    }

    ImageShape m_shape;
};

class PluginDriver : public zv::test::TestDriver
{
public:
    PluginDriver(zv::DeviceBase& device, const ImageShape& shape) : TestDriver(device, configFor(shape))
    {
        RegisterAcquisitionMethods();
        const int result = StartWorkerThread();
        if (result != 0)
            throw zv::EInternalError("DriverInit: the request worker did not start");
    }
    ~PluginDriver() override { ShutDownRequestWorker(); }

private:
    static zv::test::TestDriverConfig configFor(const ImageShape& shape)
    {
        zv::test::TestDriverConfig config;
        config.defaultRequestCount = kDefaultRequestCount;
        config.makeDeviceHead = [shape](zv::CDriver* pDriver) { return std::make_unique<PluginHead>(pDriver, shape); };
        return config;
    }
};

// DriverEnum and DriverEnumClose come one at a time, never beside DriverInit or DriverClose.
std::map<std::string, std::unique_ptr<zv::DeviceBase>> s_devices;
zv::DriverInstanceMap<PluginDriver> s_drivers;

std::string componentNameOf(HOBJ hObj)
{
    ParamRecord out{};
    if (zvCompGetParam(hObj, pidName, nullptr, 0, &out, 1, kFullAccess) != 0 || out.value.pcRep == nullptr)
        return std::string();
    return out.value.pcRep;
}

} // namespace

TESTDRIVER_EXPORT const char* GetVersion(void);
TESTDRIVER_EXPORT int DriverEnum(HOBJ hDevList);
TESTDRIVER_EXPORT int DriverEnumClose(void);
TESTDRIVER_EXPORT int DriverInit(HOBJ hDev, int32_t* pHDrv);
TESTDRIVER_EXPORT int DriverClose(HOBJ hDrv);
TESTDRIVER_EXPORT int DriverGetParam(HOBJ handle, int32_t paramID, const ParamRecord* pIn, size_t inCount,
                                     ParamRecord* pOut, size_t outCount);
TESTDRIVER_EXPORT int DriverSetParam(HOBJ handle, int32_t paramID, const ParamRecord* pRecords, size_t recordCount);

TESTDRIVER_EXPORT const char* GetVersion(void)
{
    return "1.0.0.0";
}

TESTDRIVER_EXPORT int DriverEnum(HOBJ hDevList)
{
    try {
        const char* tag = std::getenv("ZV_FAKE_DEVICE_TAG");
        const std::string serial = std::string("TestDriver0") + (tag != nullptr ? tag : "");
        if (s_devices.find(serial) == s_devices.end()) {
            zv::test::TestDeviceConfig config;
            config.serial = serial;
            config.driverLibName = "virelo";
            config.defaultRequestCount = kDefaultRequestCount;
            s_devices.emplace(serial, std::make_unique<zv::test::TestDevice>(hDevList, config));
        }
        return static_cast<int>(s_devices.size());
    } catch (const zv::Ezv& e) {
        return e.getErrorCode();
    }
}

TESTDRIVER_EXPORT int DriverEnumClose(void)
{
    s_devices.clear();
    return 0;
}

TESTDRIVER_EXPORT int DriverInit(HOBJ hDev, int32_t* pHDrv)
{
    if (pHDrv == nullptr)
        return -2108;
    const auto it = s_devices.find(componentNameOf(hDev));
    if (it == s_devices.end())
        return -2100;
    try {
        auto pDriver = std::make_unique<PluginDriver>(*it->second, shapeFromKnob());
        const HOBJ hDrv = pDriver->GetDriverData();
        s_drivers.add(hDrv, std::move(pDriver));
        *pHDrv = static_cast<int32_t>(hDrv);
        return 0;
    } catch (const zv::Ezv& e) {
        return e.getErrorCode();
    }
}

TESTDRIVER_EXPORT int DriverClose(HOBJ hDrv)
{
    return s_drivers.close(hDrv) ? 0 : -2100;
}

// Every question gets result 0 and value 0: the plug-in takes part in updates and lets the device manager guard
// its devices.
TESTDRIVER_EXPORT int DriverGetParam(HOBJ /*handle*/, int32_t /*paramID*/, const ParamRecord* /*pIn*/,
                                     size_t /*inCount*/, ParamRecord* pOut, size_t outCount)
{
    if (pOut != nullptr && outCount > 0) {
        pOut[0] = ParamRecord{};
        pOut[0].type = prtInt;
    }
    return 0;
}

TESTDRIVER_EXPORT int DriverSetParam(HOBJ /*handle*/, int32_t /*paramID*/, const ParamRecord* /*pRecords*/,
                                     size_t /*recordCount*/)
{
    return 0;
}
