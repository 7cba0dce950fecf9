/*
 * Gives a single-channel picture another pixel format without converting a sample. IsNotApplicable
 * admits an input in the mode's source format and, if the formats differ, of a width divisible by
 * 3; DoExecute relies on both. It then either adjusts just the Bayer parity attribute or describes
 * the same buffer anew, and returns the input layout.
 */
#include "driverframework/CFltFormatReinterpreter.h"

#include <array>
#include <memory>

#include "driverframework/imageProcessingErrors.h"

namespace zv {

namespace {

constexpr std::array kReinterpretedFormats = {ibpfMono8, ibpfMono10, ibpfMono12, ibpfMono14, ibpfMono16};
constexpr uint32_t kRelabelledWidthDivisor = 3;

bool isValidTarget(TImageBufferPixelFormat format)
{
    return isValidPixelFormat(format) && format != ibpfRaw;
}

} // namespace

CFltFormatReinterpreter::CFltFormatReinterpreter() : CFltBase("FormatReinterpreter", false)
{
    for (const TImageBufferPixelFormat format : kReinterpretedFormats) {
        AddSupportedInputFormat(format);
    }
}

bool CFltFormatReinterpreter::IsNotApplicable(const CProcHead* /*pRequest*/, const CImageLayout2D& input) const
{
    const TImageBufferPixelFormat source = SourceOf(m_mode);
    const TImageBufferPixelFormat destination = DestinationOf(m_mode);
    if (input.GetPixelFormat() != source || !isValidTarget(destination)) {
        return true;
    }
    // A row of 1920 samples becomes 640 pixels; 1921 would leave one over.
    return source != destination && input.GetWidth() % kRelabelledWidthDivisor != 0;
}

CImageLayout2D* CFltFormatReinterpreter::DoExecute(CDriver* /*pDriver*/, CProcHead* /*pRequest*/,
                                                   CImageLayout2D* pInput)
{
    CImageLayout2D& layout = *pInput;
    SetCurrentOutputLayout(pInput);
    const TImageBufferPixelFormat destination = DestinationOf(m_mode);
    if (destination == layout.GetPixelFormat()) {
        // A parity outside this range means no mosaic, so the attribute is removed.
        if (m_bayerParity >= bmpGR && m_bayerParity <= bmpGB) {
            layout.SetAttribute(ilaBayerMosaicParity, m_bayerParity);
        } else {
            layout.RemoveAttribute(ilaBayerMosaicParity);
        }
        return pInput;
    }
    const uint32_t linePitch = layout.GetLinePitch(0);
    const uint32_t offset = layout.GetChannelOffset(0);
    const uint64_t imageSize = layout.GetImageSize();
    // Without its buffer the layout only computes the new description; the memory stays as it is.
    std::unique_ptr<CBuffer> pBuffer = layout.DetachBuffer();
    // Should Allocate throw, the layout gets its buffer back before the exception goes on.
    try {
        layout.Allocate(destination, layout.GetWidth() / kRelabelledWidthDivisor, layout.GetHeight());
    } catch (...) {
        layout.AttachBuffer(std::move(pBuffer));
        throw;
    }
    layout.AttachBuffer(std::move(pBuffer));
    // Size, pitch and offset must describe the existing memory, row padding included, not the
    // values Allocate worked out.
    layout.SetImageSize(imageSize);
    // The pixels stay where they are.
    for (int channel = 0; channel < layout.GetChannelEntryCount(); ++channel) {
        layout.SetLinePitch(linePitch, channel);
        layout.SetChannelOffset(offset, channel);
    }
    layout.RemoveAttribute(ilaBayerMosaicParity);
    return pInput;
}

} // namespace zv
