#pragma once

#include <cstdint>

namespace zv {

// Darkens (cold) and brightens (hot) a fixed set of pixel groups of an image in place, for the defective-pixel test
// images: pairs and crosses near the top left, and hot clusters (centre x 1.7, direct neighbours x 1.5, diagonal
// ones x 1.3) in the corners and the middle of the edges. Each group is drawn only on an image large enough for it;
// no pixel outside width x height is touched. Scaled samples are truncated and limited to the largest value of the
// sample type.
//
// pBase: sample 0 of pixel (0, 0); linePitch and pixelPitch in bytes; every one of the channelCount samples of a
// pixel (sample size apart) is changed. A null base or a channel count of 0 changes nothing. Templates exist for
// TSample uint8_t and uint16_t; samples need not be aligned. Runs on the image generator thread; no state.
template <typename TSample>
void AddHotAndColdPixels(void* pBase, int32_t width, int32_t height, int32_t linePitch, uint32_t channelCount,
                         int32_t pixelPitch);

} // namespace zv
