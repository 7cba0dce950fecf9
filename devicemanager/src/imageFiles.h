#pragma once

#include "quandor/quandor.h"

#include "mediaAdapters/FreeImageAdapter.h"

#include <cstdint>
#include <memory>
#include <string>

// Image buffers written to and read from image files through FreeImage. Each function runs on the calling thread;
// a failure returns its code with the last error set.
namespace zv {

// The process's FreeImage adapter, loaded on first use; throws the load error (-2125, -2109), and the next call
// tries again.
const FreeImageAdapter& loadedFreeImage();
// Frees the bitmap kept between saves and releases the adapter (the device manager's close). No save or load may
// run.
void releaseFreeImage();

// A bitmap with the image as a file holds it (the one of the last save when it fits, else a new one): 8-bit grey or
// 24-bit colour with isLimitedTo8Bits, otherwise 16-bit grey or 48-bit colour for the deeper formats; the top image
// line in the top scan line. The image's layout must have passed checkImageBufferLayout. Results: 0 with pBitmap set,
// DEV_INPUT_PARAM_INVALID for a format that cannot be written, DMR_INTERNAL_ERROR when FreeImage cannot allocate.
int renderImageBuffer(const FreeImageAdapter& adapter, const ImageBuffer& buffer, bool isLimitedTo8Bits,
                      const std::string& fileName, std::unique_ptr<FreeImageBitmapPtr>& pBitmap);
// Keeps a bitmap of renderImageBuffer for the next save, freeing the one kept before.
void keepRenderedBitmap(std::unique_ptr<FreeImageBitmapPtr> pBitmap);
// One 8-bit YUV pixel as the B, G, R bytes of a bitmap: as the conversions compute it, and by the formula
// R = Y + 1.14 (V - 128), G = Y - 0.394 (U - 128) - 0.581 (V - 128), B = Y + 2.032 (U - 128) in double precision, cut
// towards zero and clamped to [0, 255]. The two are equal for every pixel.
void yuv8ToBGR(uint32_t y, uint32_t u, uint32_t v, uint8_t* pOut);
void yuv8ToBGRByFormula(uint32_t y, uint32_t u, uint32_t v, uint8_t* pOut);
// DMR_SaveImageBuffer after its argument checks.
int saveImageBuffer(const ImageBuffer& buffer, const std::string& fileName, TImageFileFormat format);
// DMR_LoadImageBuffer after its argument checks: a buffer of DMR_AllocImageBuffer into pBuffer on success.
int loadImageBuffer(ImageBuffer*& pBuffer, const std::string& fileName);

} // namespace zv
