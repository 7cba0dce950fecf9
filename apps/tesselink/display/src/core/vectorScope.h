#pragma once

// The vector scope's arithmetic: a sampled pixel's colour and chroma (Cb to the right, Cr upwards, in the units of
// the pixel format), the six colour targets, the sampling of an AOI and where a point lands in the scope.

#include "imageAnalysis.h"
#include "plotGeometry.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <array>
#include <cstdint>
#include <vector>

// One sampled pixel: its colour as three bytes (a point per pixel of a large AOI must stay small) and its chroma.
struct ScopePoint
{
    std::uint8_t red = 255;
    std::uint8_t green = 255;
    std::uint8_t blue = 255;
    double cb = 0.0;
    double cr = 0.0;

    // Colour (red >> shift, green >> shift, blue >> shift), each modulo 256; Cb and Cr of the unshifted values.
    void Set(int r, int g, int b, int shift);
    // Y = y >> shift, U = (u >> shift) - 128, V = (v >> shift) - 128 to a colour limited to 0 ... 255; Cb = U x
    // 2^shift, Cr = V x 2^shift.
    void SetYUV(int y, int u, int v, int shift);
};

// Red, yellow, green, cyan, blue and magenta at the full scale 255 << shift of the format.
std::array<ScopePoint, 6> scopeReferencePoints(int shift);

// The number of sampled pixels: ceil(AOI height / stepY) x ceil(AOI width / stepX); 0 without a step above 0.
std::int64_t scopePointCount(const AnalysisAOI& aoi, int stepX, int stepY);

// Fills points (scopePointCount entries, in row order) from every stepX-th column of every stepY-th row of the AOI
// (inside the image). False, with the points left alone, for a buffer that cannot be analysed (isAnalysableBuffer), an
// AOI outside the image or too few points.
bool sampleVectorScope(const ImageBuffer& image, const AnalysisAOI& aoi, int stepX, int stepY,
                       std::vector<ScopePoint>& points);

// The scope in a DC of width x height: extent C = min(width, height) - border, diameter D = 2 x (C / 2), scale
// D / (valueRange x 1.0554) pixels per chroma unit, centre (width / 2, height / 2).
struct ScopeGeometry
{
    int extent;
    int diameter;
    double scale;
    int centreX;
    int centreY;
};
ScopeGeometry scopeGeometry(int width, int height, int border, unsigned int valueRange);
// Where a chroma lands: (centreX + (int)(scale x cb), centreY - (int)(scale x cr)).
PlotPoint scopePlace(const ScopeGeometry& geometry, double cb, double cr);
