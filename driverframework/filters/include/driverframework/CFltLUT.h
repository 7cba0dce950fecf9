#pragma once

#include "driverframework/CFltBase.h"

#include <cstdint>
#include <vector>

namespace zv {

// The look-up table filter ("LUT"): maps the samples of an image in place through the request's tables, table n for
// channel n as the LUT stage numbers them (mono 0; Bayer sites G of red lines 0, R 1, G of blue lines 2, B 3; RGB
// R 1, G 2, B 3; YUV Y 1, U 2, V 3). A sample v becomes table[min(v, length - 1)], at most the format's maximum; an
// empty table leaves its channel. In Interpolated mode the request's sampling points n and table n give the full
// table by the Threshold rule at the image's bit depth, computed again only when they change. Formats: Mono8 to
// Mono16, the 8- and 16-bit RGB packed and planar formats, YUV422Packed, YUV422_UYVYPacked and YUV444Packed.
class CFltLUT : public CFltBase
{
public:
    // LUT modes of SetLUTMode.
    enum TLUTMode : int32_t
    {
        lmInterpolated = 0,
        lmGamma = 1,
        lmDirect = 2
    };
    // The only interpolation mode; other values act as it.
    static constexpr int32_t kInterpolationThreshold = 0;

    CFltLUT();

    void SetLUTMode(int32_t mode) { m_parameters.lutMode = mode; }
    int32_t GetLUTMode() const { return m_parameters.lutMode; }
    void SetInterpolationMode(int32_t mode) { m_parameters.interpolationMode = mode; }
    int32_t GetInterpolationMode() const { return m_parameters.interpolationMode; }

protected:
    // Without a request there are no tables and the image stays as it is. A layout without data throws
    // EImageProcessing.
    CImageLayout2D* DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput) override;

private:
    struct Parameters
    {
        int32_t lutMode = lmInterpolated;
        int32_t interpolationMode = 1;
    };
    // A Threshold table made from one LUT's sampling points and outputs at one bit depth.
    struct InterpolatedTable
    {
        std::vector<int32_t> inputs;
        std::vector<int32_t> outputs;
        uint32_t bits = 0;
        bool isValid = false;
        std::vector<int32_t> table;
    };

    // The per-sample lookup of one table for one sample depth, built again only when either changes.
    struct Lookup
    {
        std::vector<int32_t> source;
        int32_t maxValue = -1;
        bool isIdentity = false;
        std::vector<uint8_t> values8;
        std::vector<uint16_t> values16;
    };
    // LUTs 0 to 3 and the identity.
    static constexpr int kLookupCount = 5;

    // The table that applies to LUT n for an image of bits per sample.
    const std::vector<int32_t>& tableFor(const CProcHead& request, int n, uint32_t bits);
    // Brings lookup n up to date for table (n = 4: the identity) and samples of bits.
    void updateLookup(int n, const std::vector<int32_t>& table, uint32_t bits);

    Parameters m_parameters;
    InterpolatedTable m_interpolated[4];
    Lookup m_lookups[kLookupCount];
};

} // namespace zv
