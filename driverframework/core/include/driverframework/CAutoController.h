#pragma once

#include "driverframework/CPIDController.h"

#include <cstdint>

namespace zv {

class CImageLayout2D;

// Measures the mean grey value of an area of interest (AOI) of an image and turns its distance to the set point,
// through the PID controller (sample time 0.05), into a multiplicative brightness correction: 1 keeps the
// brightness, 2 doubles it. No property-tree access; its owner calls it from one thread at a time.
class CAutoController : public CPIDController
{
public:
    struct Aoi
    {
        int32_t startX;
        int32_t startY;
        int32_t width;
        int32_t height;
    };

    CAutoController();

    // Stored unchanged; Calculate fits the AOI into the image and keeps the fitted values.
    void SetAoi(int32_t startX, int32_t startY, int32_t width, int32_t height);
    Aoi GetAoi() const { return {m_aoiStartX, m_aoiStartY, m_aoiWidth, m_aoiHeight}; }

    // Fits the AOI into the image, measures its mean, runs one controller step and returns
    // set point / (set point - output). 8- and 16-bit mono data go through libfalcrum, the 12-bit packed formats
    // through their pixel readers on OpenMP threads. Formats with more than 2 bytes per pixel return 1.0 without a
    // step. A failed measurement (no layout or pixel memory, an empty image, a bad line pitch) throws
    // EImageProcessing and leaves the controller history untouched. The layout is remembered, never owned.
    double Calculate(CImageLayout2D* pLayout);

    // The owner reads the counter and advances it once per image it considers (unsigned, wrapping).
    uint32_t GetImageCounter() const { return m_imageCounter; }
    void IncrementImageCounter() { ++m_imageCounter; }
    const CImageLayout2D* GetLayout() const { return m_pLayout; }

private:
    // The AOI inside width x height: start >= 0, size 1..width (1..height); an AOI too wide or too high covers the
    // whole dimension, one that ends past the edge is moved back to end at it.
    void fitAoi(uint32_t width, uint32_t height);
    double measureMean(const CImageLayout2D& layout) const;

    int32_t m_aoiStartX = 0;
    int32_t m_aoiStartY = 0;
    int32_t m_aoiWidth = 0;
    int32_t m_aoiHeight = 0;
    uint32_t m_imageCounter = 0;
    CImageLayout2D* m_pLayout = nullptr;
};

} // namespace zv
