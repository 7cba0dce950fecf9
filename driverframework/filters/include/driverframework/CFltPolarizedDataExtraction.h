#pragma once

#include "driverframework/CFltPixelProcessingBase.h"

#include <cstdint>

namespace zv {

// Turns windows of multi-channel or polarisation-sensor images (Mono8 to Mono16) into one channel, in a new image
// of the same format. With a window of w x h pixels (2 x 2 in the modes 2By2, AngleOfPolarization and
// DegreeOfPolarization), sub-image k = j * w + i holds the sample at (i, j) of every whole window; partial windows
// at the right and bottom are dropped. Vertical stacks the sub-images by k, Horizontal puts them side by side,
// ExtractSingle keeps the one at the position, MinimumValue takes each window's minimum, MeanValue the mean of its
// samples within [lower, upper] rounded half up (0 when none is), 2By2 writes the four sub-images as quadrants.
// The polarisation modes read each 2 x 2 window as the polariser angles 90, 45 / 135, 0 degrees. With linear
// interpolation and a 2 x 2 window the first three modes bring every sub-image to the size of the whole windows by
// the bilinear rule of demosaicing first.
class CFltPolarizedDataExtraction : public CFltPixelProcessingBase
{
public:
    enum TMode : int32_t
    {
        pmVertical = 0,
        pmHorizontal = 1,
        pmExtractSingle = 2,
        pmMinimumValue = 3,
        pmMeanValue = 4,
        pm2By2 = 5,
        pmAngleOfPolarization = 6,
        pmDegreeOfPolarization = 7
    };
    enum TInterpolation : int32_t
    {
        piOff = 0,
        piLinear = 1
    };
    // What the stage hands over, in this order.
    struct Parameters
    {
        int32_t inputFormat = ibpfMono8;
        int32_t mode = pmVertical;
        int32_t interpolation = piOff;
        int32_t windowWidth = 2;
        int32_t windowHeight = 2;
        int32_t horizontalPosition = 0;
        int32_t verticalPosition = 0;
        int32_t lowerLimit = 0;
        int32_t upperLimit = 255;
        bool operator==(const Parameters&) const = default;
    };

    // output: the stage's layout, shared by the filters of all its requests; not owned.
    explicit CFltPolarizedDataExtraction(CImageLayout2D& output);

    void SetParameters(const Parameters& parameters) { m_parameters = parameters; }
    const Parameters& GetParameters() const { return m_parameters; }

    bool RequiresOutputBuffer() const override { return IsActive(); }
    // An image smaller than the window.
    bool IsNotApplicable(const CProcHead* pRequest, const CImageLayout2D& input) const override;

protected:
    // Needs a driver and a request (the output buffer is installed through them). An unknown mode, a window below
    // 1 x 1 or a position outside the window throws EImageProcessing.
    CImageLayout2D* DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput) override;

private:
    // The window the mode works on.
    void windowOf(int32_t& width, int32_t& height) const;

    CImageLayout2D& m_output;
    Parameters m_parameters;
};

} // namespace zv
