#pragma once

#include "driverframework/pixelFormats.h"
#include "proptree/kelvaneTypes.h"

#include <cstdint>
#include <string>

// The image directory source of the simulated camera: the directory and file order that request preparation uses,
// and the reader that fills a request's layout from a PGM, BMP or FreeImage file. Image files are outside input:
// a damaged file is reported, never read beyond the file or written beyond the buffer.
namespace zv {

class CImageLayout2D;
class CVirtualDeviceFunc;

// AoiMode values.
constexpr int32_t kImageFileAoiModeFull = 0;
constexpr int32_t kImageFileAoiModeUser = 1;

// "ImageDirectory" of the "Camera" list of hSetting (the setting's entry or list handle), with "/" appended unless
// it is empty or ends in "/" or "\". Property-tree failures throw.
std::string GetImageDirectoryPath(HOBJ hSetting);

// Order of the directory listing: with an empty string the shorter is less; otherwise the toupper forms compare
// character by character, a proper prefix being less.
bool LessNoCase(const std::string& a, const std::string& b);

// Bits per pixel of the image file at path: 8 for a ".pgm" name (any case), which is not opened; the header's bit
// count of a ".bmp" file whose headers are sound, else 0; for other names those of the FreeImage bitmap's header
// (its pixels are not decoded), or 0 while FreeImage is not loaded, when the file does not load or holds an image
// the reader does not take. 0 for anything but a regular file, which is never waited for. Never throws for a bad
// file. Runs on the thread that prepares a request.
uint16_t GetImageFileBitsPerPixel(const std::string& path);

// Reads the image file at path into layout, which gets the file's format and is sized through
// PrepareFileImageBuffer: in aoiMode kImageFileAoiModeFull the file's size less the offsets, otherwise width x
// height, the file's lines from offsetY and columns from offsetX on copied into it. True when the image was read
// or nothing of it falls into the buffer; false after a failure logged to the device's log writer at error level
// ("ReadImageFromFile: ..."), the layout then possibly sized but never written beyond its buffer. Anything but a
// regular file (a FIFO, a device, a directory) is refused without being waited for. A binary greymap's header is a
// stream of tokens with comments; its raster follows the single whitespace behind maxval. FreeImage bitmaps are
// taken by image type and depth: 8-, 24- and 32-bit standard bitmaps, 16-bit grey and 48-bit RGB. Errors of the
// buffer installation throw. Runs on the device's image generator thread.
bool ReadImageFromFile(CVirtualDeviceFunc& device, const std::string& path, CImageLayout2D& layout, int32_t offsetX,
                       int32_t offsetY, int32_t width, int32_t height, int32_t aoiMode);

// Installs a buffer for a fileWidth x fileHeight file image on layout through the driver's InstallBuffer_Prologue.
// With isUserSize 0, width and height become the file's size less offsetX and offsetY (at least 0); otherwise they
// stay. A colour format drops the layout's Bayer parity attribute. 0 when the buffer has no pixels; else 1, the
// buffer cleared unless the file, without offsets, covers it whole. Errors of the installation throw.
int PrepareFileImageBuffer(CVirtualDeviceFunc& device, CImageLayout2D& layout, TImageBufferPixelFormat format,
                           int fileWidth, int fileHeight, int offsetX, int offsetY, int& width, int& height,
                           int isUserSize);

} // namespace zv
