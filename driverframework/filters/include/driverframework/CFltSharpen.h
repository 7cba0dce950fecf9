#pragma once

#include "driverframework/CFltBase.h"
#include "driverframework/CImageLayout2D.h"

#include <cstdint>
#include <vector>

namespace zv {

// The sharpen filter ("Sharpen"), constructed disabled. Mode 0: per channel of Mono8 or RGBx888Packed (the fourth
// byte kept) the kernel 0 -1 0 / -1 5 -1 / 0 -1 0 with replicated borders, clamped to 0..255. Works in place; the
// input is first copied into the stage's first work layout.
class CFltSharpen : public CFltBase
{
public:
    // Not owned; outlives the filter and holds at least one layout.
    explicit CFltSharpen(std::vector<CImageLayout2D*>* pWorkLayouts);

    void SetMode(int32_t mode) { m_mode = mode; }
    int32_t GetMode() const { return m_mode; }

protected:
    CImageLayout2D* DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput) override;

private:
    std::vector<CImageLayout2D*>* m_pWorkLayouts;
    int32_t m_mode = 0;
};

} // namespace zv
