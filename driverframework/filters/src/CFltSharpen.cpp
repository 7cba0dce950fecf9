/*
 * Sharpens an 8-bit image in place with a five-point kernel: five times a sample minus its upper,
 * lower, left and right neighbours, clamped to 0 .. 255. DoExecute first copies the image, tightly
 * packed, into a work layout, because neighbours have to be read unsharpened while the image's own
 * rows are overwritten. sharpenImage then shares the rows out among parallel parts, using
 * sharpenInterior for the middle of a row and sharpenRow for its border pixels. A non-zero m_mode
 * passes the image through untouched.
 */
#include "driverframework/CFltSharpen.h"

#include <algorithm>
#include <cstring>

#include "driverframework/BufferInstallationScope.h"
#include "driverframework/CBuffer.h"
#include "driverframework/CDriver.h"
#include "driverframework/imageProcessingErrors.h"
#include "driverframework/parallelLoops.h"
#include "imageSamples.h"

namespace zv {

namespace {

constexpr const char* kSharpenSource = "CFltSharpen::DoExecute";

// Pixels first .. end - 1 of a row of the sharpened image from the copy's rows above, at and below, with replicated
// borders; N samples per pixel, the fourth of four copied.
template <int N>
void sharpenRow(const uint8_t* pUp, const uint8_t* pMid, const uint8_t* pDown, uint8_t* pOut, int32_t width,
                int32_t first, int32_t end)
{
    constexpr int kColours = N == 4 ? 3 : N;
    for (int32_t x = first; x < end; ++x) {
        const int32_t left = (x > 0 ? x - 1 : x) * N;
        const int32_t right = (x + 1 < width ? x + 1 : x) * N;
        const int32_t at = x * N;
        for (int c = 0; c < kColours; ++c) {
            // The sum is formed in int and spans -1020 .. 1275, hence the clamp. A flat area keeps
            // its value (500 - 400 = 100), while a 100 among four 90s becomes 500 - 360 = 140.
            const int32_t v = 5 * pMid[at + c] - pUp[at + c] - pDown[at + c] - pMid[left + c] - pMid[right + c];
            pOut[at + c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
        }
        if constexpr (N == 4) {
            pOut[at + 3] = pMid[at + 3];
        }
    }
}

// The interior of a row, where no border is near: a straight loop the compiler vectorises.
template <int N>
void sharpenInterior(const uint8_t* pUp, const uint8_t* pMid, const uint8_t* pDown, uint8_t* pOut, int32_t width)
{
    // Indices count samples, not pixels: width 5 with N = 4 runs over samples 4 .. 15, which are
    // pixels 1 to 3.
    const int32_t end = (width - 1) * N;
    for (int32_t i = N; i < end; ++i) {
        const int32_t v = 5 * pMid[i] - pUp[i] - pDown[i] - pMid[i - N] - pMid[i + N];
        pOut[i] = static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
    // The loop above has filtered the fourth samples as well, so this copy has to come after it to
    // put the original values back.
    if constexpr (N == 4) {
        for (int32_t x = 1; x + 1 < width; ++x) {
            pOut[4 * x + 3] = pMid[4 * x + 3];
        }
    }
}

template <int N>
void sharpenImage(const uint8_t* pCopy, size_t copyPitch, uint8_t* pData, size_t pitch, int32_t width, int32_t height)
{
    const ParallelChunking plan = ComputeParallelChunking(GetOpenMPProcessorCount(), width, height);
    // Each part writes its own rows and takes neighbours from the copy alone, so the rows at the
    // seam of two parts do not depend on which part runs first.
    RunParallelParts(plan.partCount, [&](int32_t part) {
        const int32_t first = plan.GetFirstRow(part);
        const int32_t end = first + plan.GetRowCount(part);
        for (int32_t y = first; y < end; ++y) {
            const uint8_t* const pUp = pCopy + static_cast<size_t>(y > 0 ? y - 1 : y) * copyPitch;
            const uint8_t* const pMid = pCopy + static_cast<size_t>(y) * copyPitch;
            const uint8_t* const pDown = pCopy + static_cast<size_t>(y + 1 < height ? y + 1 : y) * copyPitch;
            uint8_t* const pOut = pData + static_cast<size_t>(y) * pitch;
            // With one or two columns every pixel touches a border, so the routine with the border
            // tests does the whole row.
            if (width >= 3) {
                sharpenInterior<N>(pUp, pMid, pDown, pOut, width);
                sharpenRow<N>(pUp, pMid, pDown, pOut, width, 0, 1);
                sharpenRow<N>(pUp, pMid, pDown, pOut, width, width - 1, width);
            } else {
                sharpenRow<N>(pUp, pMid, pDown, pOut, width, 0, width);
            }
        }
    });
}

} // namespace

// The vector is held by pointer and looked at on execution, so it may be filled after construction
// but has to stay alive while the filter is used.
CFltSharpen::CFltSharpen(std::vector<CImageLayout2D*>* pWorkLayouts)
    : CFltBase("Sharpen", false), m_pWorkLayouts(pWorkLayouts)
{
    AddSupportedInputFormat(ibpfMono8);
    AddSupportedInputFormat(ibpfRGBx888Packed);
}

CImageLayout2D* CFltSharpen::DoExecute(CDriver* pDriver, CProcHead* /*pRequest*/, CImageLayout2D* pInput)
{
    SetCurrentOutputLayout(pInput);
    // The output layout is already set here, so a pass-through also reports the input as its
    // output; it needs neither driver nor work layout.
    if (m_mode != 0) {
        return pInput;
    }
    if (pDriver == nullptr || m_pWorkLayouts == nullptr || m_pWorkLayouts->empty()) {
        ThrowImageProcessingException(kSharpenSource, "The sharpen filter needs a driver and a work layout");
    }
    uint8_t* const pData = requireImageData(kSharpenSource, *pInput) + pInput->GetChannelOffset(0);
    const int32_t width = static_cast<int32_t>(pInput->GetWidth());
    const int32_t height = static_cast<int32_t>(pInput->GetHeight());
    const int bytesPerPixel = pInput->GetBytesPerPixel();
    const size_t rowBytes = static_cast<size_t>(width) * static_cast<size_t>(bytesPerPixel);
    const size_t pitch = pInput->GetLinePitch(0);
    CImageLayout2D& work = *(*m_pWorkLayouts)[0];
    // The scope object lives until the function returns, which covers every use of pCopy below.
    // The size is multiplied in 64 bits so that a large image does not wrap.
    const BufferInstallationScope scope(
        *pDriver, &work, static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(height), false, 0, 0, 0);
    uint8_t* const pCopy = work.GetBuffer()->GetBufferPointer();
    for (int32_t y = 0; y < height; ++y) {
        // Row padding is dropped: at 5 pixels of 4 bytes, row 2 of the copy starts at byte 40
        // whatever the pitch of the image.
        std::memcpy(pCopy + static_cast<size_t>(y) * rowBytes, pData + static_cast<size_t>(y) * pitch, rowBytes);
    }
    if (bytesPerPixel == 4) {
        sharpenImage<4>(pCopy, rowBytes, pData, pitch, width, height);
    } else {
        sharpenImage<1>(pCopy, rowBytes, pData, pitch, width, height);
    }
    return pInput;
}

} // namespace zv
