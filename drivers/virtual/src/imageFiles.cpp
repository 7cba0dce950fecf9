/*
 * Connects the image file reader to a simulated camera and finds the directory its images come
 * from. Reading and buffer preparation both wrap the device in an adapter that lives for one call,
 * and pass the other arguments through unchanged. The reader calls back through that adapter,
 * which has the device's driver install buffers and supply the log writer.
 */
#include "virelo/imageFiles.h"

#include "base/propertyTreeValues.h"
#include "driverframework/CDriver.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/propertyTreeCalls.h"
#include "virelo/CVirtualDeviceFunc.h"
#include "virelo/imageFileReader.h"

namespace zv {

namespace {

// The reader's view of a simulated camera: its driver installs the buffers and takes the messages.
class CVirtualDeviceFileTarget : public IImageFileTarget
{
public:
    // The driver pointer is dereferenced here, so the device must already have its driver; the
    // target only borrows it.
    explicit CVirtualDeviceFileTarget(CVirtualDeviceFunc& device) : m_driver(*device.GetDriver()) {}

    void InstallBuffer(CImageLayout2D& layout, TImageBufferPixelFormat format, int32_t width, int32_t height) override
    {
        m_driver.InstallBuffer_Prologue(&layout, format, width, height, m_driver.IsBufferAutoDeleteRequested(), 0, 0, 0,
                                        true, nullptr);
    }

    const ILogMsgWriter& GetLogWriter() const override { return m_driver.GetLogWriter(); }

private:
    CDriver& m_driver;
};

} // namespace

std::string GetImageDirectoryPath(HOBJ hSetting)
{
    using namespace treecalls;
    const HOBJ hCamera = listOf(entryOf(listOf(hSetting), CVirtualDeviceFunc::kCameraListIndex));
    std::string path = readPropertyText(entryOf(hCamera, CVirtualDeviceFunc::ceImageDirectory), 0);
    // A file name can then be appended directly: "/data/img" becomes "/data/img/". An empty path
    // stays empty, because a lone slash would name the root directory.
    if (!path.empty() && path.back() != '/' && path.back() != '\\')
        path += '/';
    return path;
}

bool ReadImageFromFile(CVirtualDeviceFunc& device, const std::string& path, CImageLayout2D& layout, int32_t offsetX,
                       int32_t offsetY, int32_t width, int32_t height, int32_t aoiMode)
{
    CVirtualDeviceFileTarget target(device);
    return ReadImageFile(target, path, layout, offsetX, offsetY, width, height, aoiMode);
}

int PrepareFileImageBuffer(CVirtualDeviceFunc& device, CImageLayout2D& layout, TImageBufferPixelFormat format,
                           int fileWidth, int fileHeight, int offsetX, int offsetY, int& width, int& height,
                           int isUserSize)
{
    CVirtualDeviceFileTarget target(device);
    return PrepareFileImageLayout(target, layout, format, fileWidth, fileHeight, offsetX, offsetY, width, height,
                                  isUserSize);
}

} // namespace zv
