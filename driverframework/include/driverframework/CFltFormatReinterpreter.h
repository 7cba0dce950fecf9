#pragma once

#include "driverframework/CFltBase.h"
#include "driverframework/pixelFormats.h"

#include <cstdint>

namespace zv {

// Relabels a buffer without touching a pixel. The mode holds the source format in its upper and the destination
// format in its lower 16 bits. A buffer of the source format is described as the three-channel destination (a
// third of the width, the same line pitch and offset in bytes, no Bayer attribute), or, for equal source and
// destination, gets the Bayer parity attached (0 to 3) or removed (-1). Other buffers, and widths that are no
// multiple of 3, are declined and pass unchanged. Works in place; used by one thread at a time, the one running the
// request.
class CFltFormatReinterpreter : public CFltBase
{
public:
    CFltFormatReinterpreter();

    bool IsNotApplicable(const CProcHead* pRequest, const CImageLayout2D& input) const override;

    void SetMode(uint32_t mode) { m_mode = mode; }
    uint32_t GetMode() const { return m_mode; }
    // A TBayerMosaicParity, or -1 for none.
    void SetBayerParity(int32_t parity) { m_bayerParity = parity; }
    int32_t GetBayerParity() const { return m_bayerParity; }

    static TImageBufferPixelFormat SourceOf(uint32_t mode) { return static_cast<TImageBufferPixelFormat>(mode >> 16); }
    static TImageBufferPixelFormat DestinationOf(uint32_t mode)
    {
        return static_cast<TImageBufferPixelFormat>(mode & 0xFFFFu);
    }

protected:
    CImageLayout2D* DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput) override;

private:
    // Mono8_To_RGB888Packed.
    uint32_t m_mode = 0x10009;
    int32_t m_bayerParity = 0;
};

} // namespace zv
