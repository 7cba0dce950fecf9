#pragma once

#include "driverframework/CFltBase.h"

#include <array>
#include <cstdint>

namespace zv {

// Applies a 3x4 matrix (3x3 coefficients, then one offset per row) to every pixel of a three-channel image, in
// place. Channels are taken in the order blue (0), green (1), red (2), wherever the format holds them; a fourth byte
// or plane stays untouched. Mono formats pass unchanged. Coefficients count in 1/65536 and offsets in 8-bit units
// (scaled to the channel bit depth); results are rounded and clamped to the channel's range.
class CFltColorTwist : public CFltBase
{
public:
    // Values per matrix row: three coefficients, then the offset.
    static constexpr int kRowValueCount = 4;
    static constexpr int kValueCount = 3 * kRowValueCount;
    // The largest magnitude of a coefficient or offset the filter applies; beyond it, or for a value that is not
    // finite, DoExecute throws EImageProcessing.
    static constexpr double kMaxValueMagnitude = 1.0e7;
    using Matrix = std::array<double, kValueCount>;

    CFltColorTwist();

    // Row by row in the filter's channel order; all 0.0 after construction.
    void SetMatrix(const Matrix& matrix);
    const Matrix& GetMatrix() const { return m_matrix; }

protected:
    CImageLayout2D* DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput) override;

private:
    Matrix m_matrix{};
};

} // namespace zv
