#pragma once

#include "driverframework/CFltBase.h"
#include "driverframework/CImageLayout2D.h"

#include <cstdint>
#include <vector>

namespace zv {

// Bayer demosaicing algorithms (TBayerConversionMode without "Auto").
enum TBayerConversionAlgorithm : int32_t
{
    bcaLinearInterpolation = 0,
    bcaAdaptiveEdgeSensing = 1,
    bcaPackedInterpolation = 3,
    bcaLinearPacked = 4,
    bcaAdaptiveEdgeSensingPlus = 5
};

// The per-colour gain tables of the demosaicing: each sample of a mosaic is first mapped through the table of its
// colour, t[v] = clamp(floor(v * gain + offset_pc * M / 100 + 0.5), 0, M) with M = 2^bits - 1. The tables are built
// in double on first use after a change. Owned by the colour processing stage and shared by its Bayer filters,
// which use it only from Execute, one request at a time, so it has no lock.
class BayerMosaicConversion
{
public:
    enum TColour
    {
        cRed = 0,
        cGreen = 1,
        cBlue = 2
    };

    // The YUV output capability; never present in this converter.
    bool HasOptionFlags(uint32_t /*flags*/) const { return false; }
    // Marks the tables stale only when one value differs.
    void SetGains(double red, double green, double blue, double offset_pc);
    double GetGain(TColour colour) const { return m_gains[colour]; }
    double GetOffset() const { return m_offset_pc; }
    // Gains 1.0 and offset 0.0: every table is the identity.
    bool IsNeutral() const;
    // The 2^bits entries of colour's table (bits 1 to 16), built when stale or for another depth.
    const uint16_t* GetTable(TColour colour, int bits);

private:
    double m_gains[3] = {1.0, 1.0, 1.0};
    double m_offset_pc = 0.0;
    bool m_isStale = true;
    int m_tableBits = 0;
    std::vector<uint16_t> m_tables[3];
};

// The Bayer filter ("BayerConversion"): demosaics Mono8 ... Mono16 images that carry a Bayer parity attribute into
// packed BGR, planar RGB or grey of the output format, or sorts the four mosaic components into quadrants (Bayer
// planes). Other mono buffers are skipped and counted; images narrower or lower than 2 pixels, and odd sizes for the
// planes, are declined. Integer arithmetic only: the result does not depend on the thread count. Writes a new
// buffer, installed through the driver; intermediate images go into the stage's work layouts.
class CFltBayer : public CFltBase
{
public:
    // Both not owned; they outlive the filter (the colour processing stage owns them). pWorkLayouts holds at least
    // two layouts.
    CFltBayer(BayerMosaicConversion* pConverter, std::vector<CImageLayout2D*>* pWorkLayouts);

    bool RequiresOutputBuffer() const override { return true; }
    bool IsFormatSupported(TImageBufferPixelFormat format) const override;
    bool IsNotApplicable(const CProcHead* pRequest, const CImageLayout2D& input) const override;

    void SetAlgorithm(int32_t algorithm) { m_algorithm = algorithm; }
    int32_t GetAlgorithm() const { return m_algorithm; }
    void SetBayerPlanes(bool isBayerPlanes) { m_isBayerPlanes = isBayerPlanes; }
    bool IsBayerPlanes() const { return m_isBayerPlanes; }
    void SetSharpenThreshold(int32_t threshold) { m_sharpenThreshold = threshold; }
    int32_t GetSharpenThreshold() const { return m_sharpenThreshold; }
    // In per cent; 4 x gain, truncated, is the weight of the detail in 1/400.
    void SetSharpenGain(double gain) { m_sharpenGain = gain; }
    double GetSharpenGain() const { return m_sharpenGain; }
    void SetSharpenParametersChanged(bool isChanged) { m_isSharpenChanged = isChanged; }
    bool IsSharpenParametersChanged() const { return m_isSharpenChanged; }
    // Kept for a YUV output, which this filter does not produce.
    void SetSaturationFactors(double saturation, double uvSaturation)
    {
        m_saturation = saturation;
        m_uvSaturation = uvSaturation;
    }
    double GetSaturation() const { return m_saturation; }
    double GetUVSaturation() const { return m_uvSaturation; }
    void SetSharpenInside(bool isInside) { m_isSharpenInside = isInside; }
    bool IsSharpenInside() const { return m_isSharpenInside; }

    // ---- White balance ----
    // Stores the six values; marks the white balance changed only when one differs. Mode 1 measures the next image
    // (unit gains, this offset) and makes each gain the largest mean over its own (a mean of 0 counts as 1); then
    // mode 0 again and the calibration-result flag raised. Every image is demosaiced with gain x total gain.
    void SetWhiteBalanceParameters(int32_t mode, double red, double green, double blue, double offset_pc,
                                   double totalGain);
    // The gains the converter's tables were last built with by this filter (white balance gain x total gain).
    void GetWhiteBalanceGains(double& red, double& green, double& blue) const;
    int32_t GetWhiteBalanceMode() const { return m_wbMode; }
    double GetWhiteBalanceGain(int colour) const { return m_wbGains[colour]; }
    double GetWhiteBalanceOffset() const { return m_wbOffset_pc; }
    double GetWhiteBalanceTotalGain() const { return m_wbTotalGain; }
    // 0 centred quarter, 1 whole image, 2 the AOI clamped into the image.
    void SetWhiteBalanceAoiMode(int32_t mode) { m_wbAoiMode = mode; }
    int32_t GetWhiteBalanceAoiMode() const { return m_wbAoiMode; }
    void SetWhiteBalanceAoi(int32_t x, int32_t y, int32_t width, int32_t height)
    {
        m_wbAoi[0] = x;
        m_wbAoi[1] = y;
        m_wbAoi[2] = width;
        m_wbAoi[3] = height;
    }
    const int32_t* GetWhiteBalanceAoi() const { return m_wbAoi; }
    // Whether a calibration finished since the last call; clears the flag.
    bool ConsumeCalibrationResult()
    {
        const bool isRaised = m_isCalibrationResult;
        m_isCalibrationResult = false;
        return isRaised;
    }

protected:
    CImageLayout2D* DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput) override;

private:
    void calibrate(CDriver& driver, const CImageLayout2D& input);

    BayerMosaicConversion* m_pConverter;
    std::vector<CImageLayout2D*>* m_pWorkLayouts;
    int32_t m_algorithm = bcaLinearInterpolation;
    bool m_isBayerPlanes = false;
    int32_t m_sharpenThreshold = 10;
    double m_sharpenGain = 10.0;
    bool m_isSharpenChanged = true;
    double m_saturation = 1.0;
    double m_uvSaturation = 1.0;
    bool m_isSharpenInside = false;
    int32_t m_wbMode = 0;
    double m_wbGains[3] = {1.0, 1.0, 1.0};
    double m_wbOffset_pc = 0.0;
    double m_wbTotalGain = 1.0;
    bool m_isWhiteBalanceChanged = true;
    double m_appliedGains[3] = {1.0, 1.0, 1.0};
    int32_t m_wbAoiMode = 0;
    int32_t m_wbAoi[4] = {0, 0, 0, 0};
    bool m_isCalibrationResult = false;
    // Set by IsNotApplicable for an input without parity, read by IsFormatSupported right after it in Execute.
    mutable bool m_isInputWithoutParity = false;
};

} // namespace zv
