#pragma once

#include "driverframework/CFltBase.h"

#include <array>
#include <cstdint>

namespace zv {

// Mirror modes of a channel; 3 flips both ways.
enum TMirrorMode : int32_t
{
    mmOff = 0,
    mmTopDown = 1,
    mmLeftRight = 2
};

// Flips each of the first three channels of an image in place by its own mode. A channel is the 2-D array of its
// own samples (mono 0; RGB red 0, green 1, blue 2; YUV Y 0, U 1, V 2; the chroma of 4:2:2 and 4:1:1 formats at their
// reduced width); a fourth byte or plane moves with channel 0. A flip that moves another mosaic colour to pixel (0, 0)
// updates the Bayer parity of the layout. Shared-chroma formats whose width is no multiple of their pixel group
// decline.
class CFltMirror : public CFltBase
{
public:
    // pStageLayout: the stage's layout, not owned. The filter mirrors in place: its output layout is its input's.
    explicit CFltMirror(CImageLayout2D* pStageLayout);

    void SetChannelModes(int32_t mode0, int32_t mode1, int32_t mode2);
    const std::array<int32_t, 3>& GetChannelModes() const { return m_modes; }

    bool IsNotApplicable(const CProcHead* pRequest, const CImageLayout2D& input) const override;

protected:
    CImageLayout2D* DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput) override;

private:
    std::array<int32_t, 3> m_modes{};
};

} // namespace zv
