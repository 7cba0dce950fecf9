#include "driverframework/CFltFormatConvert.h"

#include <array>
#include <cstdint>
#include <limits>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/BufferInstallationScope.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/imageProcessingErrors.h"
#include "formatConvertHelpers.h"

namespace zv {

using formatconvert::kNeutralChroma;

namespace {

// In the order of preference within each format class.
constexpr std::array kRegisteredInputFormats = {ibpfMono8,
                                                ibpfMono10,
                                                ibpfMono12,
                                                ibpfMono12Packed_V1,
                                                ibpfMono12Packed_V2,
                                                ibpfMono14,
                                                ibpfMono16,
                                                ibpfBGR888Packed,
                                                ibpfBGR101010Packed_V2,
                                                ibpfRGB888Packed,
                                                ibpfRGBx888Packed,
                                                ibpfRGB888Planar,
                                                ibpfRGBx888Planar,
                                                ibpfYUV411_UYYVYY_Packed,
                                                ibpfYUV422Packed,
                                                ibpfYUV422_UYVYPacked,
                                                ibpfYUV422_10Packed,
                                                ibpfYUV422_UYVY_10Packed,
                                                ibpfYUV422Planar,
                                                ibpfYUV444_UYVPacked,
                                                ibpfYUV444_UYV_10Packed,
                                                ibpfYUV444Packed,
                                                ibpfYUV444_10Packed,
                                                ibpfRGB101010Packed,
                                                ibpfRGB121212Packed,
                                                ibpfRGB141414Packed,
                                                ibpfRGB161616Packed};

constexpr uint64_t kMaxNeutralChromaBytes = std::numeric_limits<int32_t>::max();

bool isPair(TImageBufferPixelFormat a, TImageBufferPixelFormat b, TImageBufferPixelFormat x, TImageBufferPixelFormat y)
{
    return (a == x || a == y) && (b == x || b == y);
}

bool isMono12Packed(TImageBufferPixelFormat format)
{
    return format == ibpfMono12Packed_V1 || format == ibpfMono12Packed_V2;
}

} // namespace

CFltFormatConvert::CFltFormatConvert(std::vector<CImageLayout2D*>* pIntermediateLayouts)
    : CFltBase("FormatConvert", true), m_pIntermediateLayouts(pIntermediateLayouts)
{
    for (const TImageBufferPixelFormat format : kRegisteredInputFormats) {
        AddSupportedInputFormat(format);
    }
    SetOutputFormat(ibpfRGBx888Packed);
}

CFltFormatConvert::~CFltFormatConvert() = default;

bool CFltFormatConvert::NeedsOutputBuffer(TImageBufferPixelFormat source) const
{
    const TImageBufferPixelFormat d = GetDestinationFormat();
    if (!IsActive()) {
        return false;
    }
    if (isPair(source, d, ibpfYUV422Packed, ibpfYUV422_UYVYPacked) ||
        isPair(source, d, ibpfYUV422_10Packed, ibpfYUV422_UYVY_10Packed) ||
        isPair(source, d, ibpfYUV444_UYVPacked, ibpfYUV444Packed)) {
        return false;
    }
    if ((source == ibpfRGBx888Planar && d == ibpfRGB888Planar) ||
        isPair(source, d, ibpfRGB888Packed, ibpfBGR888Packed) || (source == ibpfYUV422Planar && d == ibpfMono8)) {
        return false;
    }
    if (IsSingleChannel16BitFormat(source) && IsSingleChannel16BitFormat(d) && !isMono12Packed(source) &&
        !isMono12Packed(d)) {
        return false;
    }
    if (IsHighBitDepthRGBFormat(source)) {
        if (IsHighBitDepthRGBFormat(d) && source != ibpfBGR101010Packed_V2 && d != ibpfBGR101010Packed_V2) {
            return false;
        }
        return d != source;
    }
    return d != source;
}

void CFltFormatConvert::SetRegionSize(int32_t width, int32_t height)
{
    if (width < 0 || height < 0) {
        ThrowImageProcessingException("SetRegionSize", sprintf("Invalid region size %dx%d", width, height));
    }
    m_regionSize = RegionSize{width, height};
}

void CFltFormatConvert::ThrowCannotConvert(const char* functionName, int line, TImageBufferPixelFormat source,
                                           TImageBufferPixelFormat destination)
{
    ThrowImageProcessingException(functionName,
                                  sprintf("Cannot convert '%s' to '%s' in line %d", GetPixelFormatAsString(source),
                                          GetPixelFormatAsString(destination), line));
}

void CFltFormatConvert::PrepareUVMonoBuffer(uint64_t size, bool fill, const CImageLayout2D& layout)
{
    if (size > kMaxNeutralChromaBytes) {
        ThrowImageProcessingException(
            "PrepareUVMonoBuffer", sprintf("Invalid neutral chroma size %llu", static_cast<unsigned long long>(size)));
    }
    if (m_neutralChromaCapacity < size) {
        m_pNeutralChroma.reset(new uint8_t[size]);
        m_neutralChromaCapacity = static_cast<uint32_t>(size);
        m_neutralChromaFilledBytes = 0;
    }
    if (!fill) {
        return;
    }
    // The layout's channel-0 pitch x height, never more than the buffer holds.
    uint64_t needed = 0;
    if (__builtin_mul_overflow(static_cast<uint64_t>(layout.GetLinePitch(0)), layout.GetHeight(), &needed) ||
        needed > m_neutralChromaCapacity) {
        needed = m_neutralChromaCapacity;
    }
    if (m_neutralChromaFilledBytes < needed) {
        const IppiSize roi{static_cast<int>(needed - m_neutralChromaFilledBytes), 1};
        formatconvert::checkStatus(
            ippiSet_8u_C1R(kNeutralChroma, m_pNeutralChroma.get() + m_neutralChromaFilledBytes, roi.width, roi),
            "PrepareUVMonoBuffer", "ippiSet_8u_C1R");
        m_neutralChromaFilledBytes = static_cast<uint32_t>(needed);
    }
}

CImageLayout2D* CFltFormatConvert::DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput)
{
    const TImageBufferPixelFormat source = pInput->GetPixelFormat();
    if (source == ibpfRaw || source == GetDestinationFormat()) {
        SetCurrentOutputLayout(pInput);
        return pInput;
    }
    try {
        return convert(pDriver, pRequest, *pInput);
    } catch (const EFilter& e) {
        if (pDriver != nullptr) {
            pDriver->GetLogWriter().writeError("%s: ERROR!!! internal error: %d(%s).\n", "DoExecute", e.getErrorCode(),
                                               e.getErrorString().c_str());
        }
        // The input keeps its buffer, also when an in-place conversion made it the output.
        if (GetCurrentOutputLayout() != pInput) {
            GetCurrentOutputLayout()->ReleaseBuffer();
        }
        throw;
    }
}

CImageLayout2D* CFltFormatConvert::convert(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D& input)
{
    const TImageBufferPixelFormat d = GetDestinationFormat();
    if (input.GetWidth() > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
        input.GetHeight() > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        ThrowImageProcessingException("DoExecute",
                                      sprintf("Invalid image size %ux%u", input.GetWidth(), input.GetHeight()));
    }
    SetRegionSize(static_cast<int32_t>(input.GetWidth()), static_cast<int32_t>(input.GetHeight()));
    const bool isSeparate = NeedsOutputBuffer(input.GetPixelFormat());
    if (isSeparate) {
        if (pDriver == nullptr || pRequest == nullptr) {
            ThrowImageProcessingException("DoExecute", "A conversion into a new buffer needs a driver and a request");
        }
        // An earlier in-place conversion left the input as the output; installing there would overwrite it.
        if (GetCurrentOutputLayout() == &input) {
            SetCurrentOutputLayout(&GetOwnOutputLayout());
        }
        CImageLayout2D* pOutput = GetCurrentOutputLayout();
        pOutput = InstallOutputBuffer(*pDriver, *pRequest, pOutput, d, m_regionSize.width, m_regionSize.height);
        if (pOutput != &input) {
            pOutput->SetAttributes(input.GetAttributes());
        }
    }
    CImageLayout2D& output = isSeparate ? *GetCurrentOutputLayout() : input;
    dispatch(Conversion{pDriver, input, output, d});
    if (isSeparate) {
        input.ReleaseBuffer();
    } else {
        input.SetPixelFormat(d);
        input.UpdateDefaultChannelLayout();
        SetCurrentOutputLayout(&input);
    }
    CImageLayout2D* const pResult = GetCurrentOutputLayout();
    if (pResult->GetChannelCount() > 1) {
        pResult->RemoveAttribute(ilaBayerMosaicParity);
    }
    return pResult;
}

CImageLayout2D& CFltFormatConvert::installIntermediate(const Conversion& c, size_t index,
                                                       TImageBufferPixelFormat format, Scope& scope)
{
    if (m_pIntermediateLayouts == nullptr || m_pIntermediateLayouts->size() <= index ||
        (*m_pIntermediateLayouts)[index] == nullptr) {
        ThrowImageProcessingException("DoExecute", sprintf("No intermediate layout %zu", index + 1));
    }
    if (c.pDriver == nullptr) {
        ThrowImageProcessingException("DoExecute", "A conversion in several steps needs a driver");
    }
    CImageLayout2D& layout = *(*m_pIntermediateLayouts)[index];
    scope.emplace(*c.pDriver, &layout, format, m_regionSize.width, m_regionSize.height, false, 0, 0, 0);
    return layout;
}

int32_t CFltFormatConvert::regionSamples(int32_t factor) const
{
    int32_t samples = 0;
    if (__builtin_mul_overflow(m_regionSize.width, factor, &samples)) {
        ThrowImageProcessingException("DoExecute",
                                      sprintf("Invalid line of %d x %d samples", m_regionSize.width, factor));
    }
    return samples;
}

void CFltFormatConvert::widen(const Conversion& c, const CImageLayout2D& from, int32_t samplesPerPixel)
{
    Mono8ToMono16(from, c.output, regionSamples(samplesPerPixel), m_regionSize.height,
                  GetChannelBitDepth(c.destination) - 8);
}

void CFltFormatConvert::widenThrough(const Conversion& c, TImageBufferPixelFormat format, int32_t samplesPerPixel,
                                     const std::function<void(CImageLayout2D&)>& write)
{
    Scope scope;
    CImageLayout2D& i1 = installIntermediate(c, 0, format, scope);
    write(i1);
    widen(c, i1, samplesPerPixel);
}

} // namespace zv
