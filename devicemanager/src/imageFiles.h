#pragma once

#include "quandor/quandor.h"

#include "mediaAdapters/FreeImageAdapter.h"

#include <memory>
#include <string>

// Image buffers written to and read from image files through FreeImage. Each function runs on the calling thread;
// a failure returns its code with the last error set.
namespace zv {

// The process's FreeImage adapter, loaded on first use; throws the load error (-2125, -2109), and the next call
// tries again.
const FreeImageAdapter& loadedFreeImage();

// A new bitmap with the image as a file holds it: 8-bit grey or 24-bit colour with isLimitedTo8Bits, otherwise
// 16-bit grey or 48-bit colour for the deeper formats; the top image line in the top scan line. The image's layout
// must have passed checkImageBufferLayout. Results: 0 with pBitmap set, DEV_INPUT_PARAM_INVALID for a format that
// cannot be written, DMR_INTERNAL_ERROR when FreeImage cannot allocate.
int renderImageBuffer(const FreeImageAdapter& adapter, const ImageBuffer& buffer, bool isLimitedTo8Bits,
                      const std::string& fileName, std::unique_ptr<FreeImageBitmapPtr>& pBitmap);
// DMR_SaveImageBuffer after its argument checks.
int saveImageBuffer(const ImageBuffer& buffer, const std::string& fileName, TImageFileFormat format);
// DMR_LoadImageBuffer after its argument checks: a buffer of DMR_AllocImageBuffer into pBuffer on success.
int loadImageBuffer(ImageBuffer*& pBuffer, const std::string& fileName);

} // namespace zv
