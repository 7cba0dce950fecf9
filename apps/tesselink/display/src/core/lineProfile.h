#pragma once

// The means of every column (horizontal profile) or every row (vertical profile) of an AOI, per channel.

#include "imageAnalysis.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <vector>

enum class ProfileDirection
{
    horizontal,
    vertical
};

// The number of profile positions: the AOI's width (horizontal) or height (vertical), halved and rounded up when a
// Bayer mosaic is split.
int profileDataCount(const AnalysisAOI& aoi, ProfileDirection direction, bool isBayerSplit);

// Fills profiles[c][p] with the mean of channel c at position p over the AOI (inside the image): the sum of the
// samples of the column (row) divided by the number of summed lines, truncated; the sums are 64-bit. Samples of the
// 10- to 16-bit monochrome and RGB formats above their value range count as its highest value. parity (0 to 3) splits
// the formats with hasBayerSplit into channels 2 x (y mod 2) + (x mod 2) of absolute image coordinates, at position
// column / 2 (row / 2), every channel divided by the same halved line count; other formats ignore it. The caller
// sizes profiles: a vector per channel (4 with a split, analysedChannelCount otherwise, more are left alone) of
// profileDataCount entries. False, with every entry 0, when the buffer cannot be analysed (isAnalysableBuffer) or
// profiles is too small; 4:2:2 and 4:1:1 images narrower than 2 pixels give zeros and true.
bool computeLineProfiles(const ImageBuffer& buffer, const AnalysisAOI& aoi, int parity, ProfileDirection direction,
                         std::vector<std::vector<int>>& profiles);
