#pragma once

#include "driverframework/CImageLayout2D.h"

#include <cstdint>

class ILogMsgWriter;

// The moving-picture test modes: the built-in picture of the device head bounces across the image. Generator
// thread; no state of its own.
namespace zv {

// One step of the picture along one axis: 3 pixels towards the edge it moves to, turning at the edges; 0 where
// the picture (pictureSize) does not fit into the image (imageSize).
void MovePicturePosition(int32_t imageSize, int32_t pictureSize, int32_t& position, bool& isMovingForward);

// Fills the image at pImage (the buffer of layout, whose width and height are used) with the background of its
// format and draws the picture (pPicture: pictureWidth x pictureHeight pixels of blue, green, red, bottom-up,
// picturePitch bytes per line) with its top left pixel at (x, y), clipped to the image; every sample is
// trunc(gain x value) limited to 0..255 (shifted to the format's bit depth). x and y must keep the clipped picture
// inside the image (MovePicturePosition does). A format that is neither RGB nor BGR is logged at critical level
// and throws EInternalError after the background was written.
void DrawMovingPicture(const CImageLayout2D& layout, uint8_t* pImage, const uint8_t* pPicture, int32_t pictureWidth,
                       int32_t pictureHeight, int32_t picturePitch, int32_t x, int32_t y, double gain,
                       const ILogMsgWriter& log);

} // namespace zv
