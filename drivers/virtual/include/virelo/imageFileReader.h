#pragma once

#include "driverframework/pixelFormats.h"

#include <cstdint>
#include <string>

class ILogMsgWriter;

// The image file reader apart from the driver: what it needs of its device comes through IImageFileTarget, so that
// the reader also runs on a plain buffer (the fuzz target).
namespace zv {

class CImageLayout2D;

// The device end the reader fills a layout for.
class IImageFileTarget
{
public:
    virtual ~IImageFileTarget() = default;
    // Gives layout a buffer for a width x height image of format (both at least 0). Errors throw.
    virtual void InstallBuffer(CImageLayout2D& layout, TImageBufferPixelFormat format, int32_t width,
                               int32_t height) = 0;
    // The reader's failures go here at error level.
    virtual const ILogMsgWriter& GetLogWriter() const = 0;
};

// PrepareFileImageBuffer on target.
int PrepareFileImageLayout(IImageFileTarget& target, CImageLayout2D& layout, TImageBufferPixelFormat format,
                           int fileWidth, int fileHeight, int offsetX, int offsetY, int& width, int& height,
                           int isUserSize);

// ReadImageFromFile on target.
bool ReadImageFile(IImageFileTarget& target, const std::string& path, CImageLayout2D& layout, int32_t offsetX,
                   int32_t offsetY, int32_t width, int32_t height, int32_t aoiMode);

} // namespace zv
