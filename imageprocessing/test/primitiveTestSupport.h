#pragma once
// A generic harness for the primitives: every case names its planes, a call of the primitive and a
// scalar reference of the same contract. Both run on identical random buffers with padded rows, and
// every destination byte (padding and untouched channels too) must agree.

#include "falcrum/falcrum.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace falcrum::test {

struct PlaneSpec
{
    int bytesPerPixel;    // bytes of one pixel of the plane
    int widthDivisor = 1; // 2 for the chroma planes of 4:2:2
    int fixedBytes = 0;   // a plain result buffer of this size, without rows or step
};

// Pointers and steps handed to a primitive; steps are per plane (equal where the primitive shares one).
struct Args
{
    std::vector<void*> src;
    std::vector<int> srcStep;
    std::vector<void*> dst;
    std::vector<int> dstStep;
    IppiSize roi{0, 0};

    template <class T> const T* srcRow(int plane, int y) const
    {
        return reinterpret_cast<const T*>(static_cast<const std::uint8_t*>(src[plane]) +
                                          static_cast<std::ptrdiff_t>(srcStep[plane]) * y);
    }
    template <class T> T* dstRow(int plane, int y) const
    {
        return reinterpret_cast<T*>(static_cast<std::uint8_t*>(dst[plane]) +
                                    static_cast<std::ptrdiff_t>(dstStep[plane]) * y);
    }
    const Ipp8u* s8(int plane, int y) const { return srcRow<Ipp8u>(plane, y); }
    Ipp8u* d8(int plane, int y) const { return dstRow<Ipp8u>(plane, y); }
    const Ipp16u* s16(int plane, int y) const { return srcRow<Ipp16u>(plane, y); }
    Ipp16u* d16(int plane, int y) const { return dstRow<Ipp16u>(plane, y); }
    int w() const { return roi.width; }
    int h() const { return roi.height; }
};

using Call = std::function<IppStatus(const Args&)>;
using Reference = std::function<void(const Args&)>;

struct PrimitiveCase
{
    const char* name;
    std::vector<PlaneSpec> src;
    bool srcSharesStep; // the primitive takes one step for all source planes
    std::vector<PlaneSpec> dst;
    bool dstSharesStep;
    Call call;
    Reference reference;
};

inline void PrintTo(const PrimitiveCase& c, std::ostream* os)
{
    *os << c.name;
}

// How the rows of a run's planes lie: padded, padded to odd steps where the planes allow it, or back
// to back (every step is the row's bytes).
enum class RowLayout
{
    Padded,
    OddPads,
    Packed,
};

// The planes of one run: buffers with padded rows filled from a seed; a padBase below zero packs the rows.
class CPlaneSet
{
public:
    CPlaneSet(const std::vector<PlaneSpec>& planes, bool sharesStep, IppiSize roi, unsigned seed, int padBase)
    {
        const bool packed = padBase < 0;
        std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
        int shared = 0;
        for (std::size_t k = 0; k < planes.size(); ++k) {
            shared = std::max(shared, rowBytes(planes[k], roi.width));
        }
        for (std::size_t k = 0; k < planes.size(); ++k) {
            const PlaneSpec& plane = planes[k];
            // Distinct pads catch a step taken from the wrong plane. An odd padBase gives odd steps only to
            // planes of odd bytes per pixel (8-bit samples): the others stay even to keep 16-bit rows aligned.
            const int pad = packed ? 0 : evenUnlessOdd(padBase + 4 * static_cast<int>(k), plane.bytesPerPixel % 2 == 1);
            const int sharedPad = packed ? 0 : evenUnlessOdd(padBase, allOddPixels(planes));
            // A packed plane of no bytes a row (the chroma of a one-pixel 4:2:2 row) still steps by one.
            const int step = plane.fixedBytes > 0
                                 ? 0
                                 : std::max(packed ? 1 : 0, sharesStep ? shared + sharedPad : rowBytes(plane, roi.width) + pad);
            const std::size_t bytes =
                plane.fixedBytes > 0 ? plane.fixedBytes : static_cast<std::size_t>(step) * std::max(roi.height, 1);
            std::vector<std::uint8_t> buffer(bytes);
            // splitmix64, eight bytes per step: large planes fill quickly in unoptimised builds
            for (std::size_t i = 0; i < bytes; i += 8) {
                state += 0x9E3779B97F4A7C15ull;
                std::uint64_t z = state;
                z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
                z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
                z ^= z >> 31;
                std::memcpy(buffer.data() + i, &z, std::min<std::size_t>(8, bytes - i));
            }
            m_buffers.push_back(std::move(buffer));
            m_steps.push_back(step);
        }
    }

    static int rowBytes(const PlaneSpec& plane, int width) { return width / plane.widthDivisor * plane.bytesPerPixel; }
    static int evenUnlessOdd(int pad, bool oddAllowed) { return oddAllowed ? pad : pad + pad % 2; }
    static bool allOddPixels(const std::vector<PlaneSpec>& planes)
    {
        return std::all_of(planes.begin(), planes.end(), [](const PlaneSpec& p) { return p.bytesPerPixel % 2 == 1; });
    }

    std::vector<void*> pointers()
    {
        std::vector<void*> result;
        for (auto& b : m_buffers) {
            result.push_back(b.data());
        }
        return result;
    }
    const std::vector<int>& steps() const { return m_steps; }
    const std::vector<std::vector<std::uint8_t>>& buffers() const { return m_buffers; }

private:
    std::vector<std::vector<std::uint8_t>> m_buffers;
    std::vector<int> m_steps;
};

// Both sides of one comparison: source and destination planes made from the same seeds.
struct CPrimitiveRun
{
    CPlaneSet src;
    CPlaneSet dst;
    Args args;

    CPrimitiveRun(const PrimitiveCase& c, IppiSize roi, unsigned seed, RowLayout layout = RowLayout::Padded)
        : src(c.src, c.srcSharesStep, roi, seed, padBase(layout, 6)),
          dst(c.dst, c.dstSharesStep, roi, seed + 7919u, padBase(layout, 10))
    {
        args.src = src.pointers();
        args.srcStep = src.steps();
        args.dst = dst.pointers();
        args.dstStep = dst.steps();
        args.roi = roi;
    }
    CPrimitiveRun(const CPrimitiveRun&) = delete;
    CPrimitiveRun& operator=(const CPrimitiveRun&) = delete;

private:
    static int padBase(RowLayout layout, int even)
    {
        return layout == RowLayout::Packed ? -1 : (layout == RowLayout::OddPads ? even + 1 : even);
    }
};

// Scalar formulas of the colour conversions, written out plainly.
inline double refLuma(double c0, double c1, double c2)
{
    return std::fma(c2, 0.114, std::fma(c0, 0.299, c1 * 0.587));
}

inline Ipp8u refClamp(double v)
{
    const double t = std::trunc(v);
    return static_cast<Ipp8u>(t < 0.0 ? 0.0 : (t > 255.0 ? 255.0 : t));
}

inline void refYuvToRgb(int y, int u, int v, Ipp8u* rgb)
{
    const double uc = u - 128.0;
    const double vc = v - 128.0;
    rgb[0] = refClamp(std::fma(1.14, vc, y));
    rgb[1] = refClamp(std::fma(-0.581, vc, std::fma(-0.394, uc, y)));
    rgb[2] = refClamp(std::fma(2.032, uc, y));
}

std::vector<PrimitiveCase> copyCases();
std::vector<PrimitiveCase> setCases();
std::vector<PrimitiveCase> swapCases();
std::vector<PrimitiveCase> depthCases();
std::vector<PrimitiveCase> colourCases();

} // namespace falcrum::test
