#include "driverframework/CFuncObj.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "driverframework/CProcHead.h"

namespace zv {

namespace {

// Index: value of the destination pixel-format property; ibpfAuto marks the two values without a format, since
// Auto itself is the result of value 0.
constexpr int kNoFormat = -2;
constexpr std::array<int, 31> kDestinationToBufferFormat = {
    ibpfAuto,
    ibpfRaw,
    ibpfMono8,
    ibpfRGBx888Packed,
    ibpfYUV422Packed,
    ibpfRGBx888Planar,
    ibpfMono10,
    ibpfMono12,
    ibpfMono14,
    ibpfMono16,
    ibpfRGB888Packed,
    kNoFormat,
    kNoFormat,
    ibpfYUV422Planar,
    ibpfRGB101010Packed,
    ibpfRGB121212Packed,
    ibpfRGB141414Packed,
    ibpfRGB161616Packed,
    ibpfYUV422_UYVYPacked,
    ibpfMono12Packed_V2,
    ibpfYUV422_10Packed,
    ibpfYUV422_UYVY_10Packed,
    ibpfBGR888Packed,
    ibpfBGR101010Packed_V2,
    ibpfYUV444_UYVPacked,
    ibpfYUV444_UYV_10Packed,
    ibpfYUV444Packed,
    ibpfYUV444_10Packed,
    ibpfMono12Packed_V1,
    ibpfYUV411_UYYVYY_Packed,
    ibpfRGB888Planar,
};

} // namespace

CFuncObj::CFuncObj(CDriver* pDriver, std::string name) : m_pDriver(pDriver), m_name(std::move(name)) {}

CFuncObj::~CFuncObj()
{
    // Per-request data first, then the common data, as the steps' data may refer to it.
    while (!m_data.empty()) {
        m_data.pop_back();
    }
    m_pCommonData.reset();
}

int CFuncObj::Prepare(CProcHead& head)
{
    return m_pPredecessor ? m_pPredecessor->Prepare(head) : 0;
}

int CFuncObj::ProcessRequest(CProcHead& head)
{
    return Execute(head);
}

int CFuncObj::PrepareBuffer(CProcHead& head)
{
    return m_pSuccessor ? m_pSuccessor->PrepareBuffer(head) : 0;
}

CFuncObj::CFuncObjData* CFuncObj::GetData(int requestNr)
{
    if (requestNr < 0) {
        if (requestNr != kCommonDataNr) {
            return nullptr;
        }
        if (!m_isCommonDataCreated) {
            m_pCommonData = CreateData();
            m_isCommonDataCreated = true;
        }
        return m_pCommonData.get();
    }
    const auto index = static_cast<size_t>(requestNr);
    while (m_data.size() <= index) {
        m_data.push_back(CreateData());
    }
    return m_data[index].get();
}

void CFuncObj::ResizeDataArray(uint64_t count)
{
    while (m_data.size() < count) {
        GetData(static_cast<int>(m_data.size()));
    }
    while (m_data.size() > count) {
        m_data.pop_back();
    }
}

void CFuncObj::SetSupportedInputFormats(CProcHead& head, const std::set<TImageBufferPixelFormat>& formats,
                                        std::vector<TImageBufferPixelFormat>& scratch)
{
    std::vector<TImageBufferPixelFormat>& candidates = head.GetProcessingParameters().candidateInputFormats;
    if (&scratch != &candidates) {
        scratch = candidates;
    }
    // Works on a copy so that scratch may be the candidate vector itself.
    const std::vector<TImageBufferPixelFormat> previous = scratch;
    candidates.clear();
    if (previous.empty() || formats.empty()) {
        return;
    }
    for (const TImageBufferPixelFormat format : previous) {
        if (formats.count(format) != 0) {
            candidates.push_back(format);
        }
    }
}

bool CFuncObj::IsInputFormatSupported(const CProcHead& head, TImageBufferPixelFormat format)
{
    const std::vector<TImageBufferPixelFormat>& candidates = head.GetProcessingParameters().candidateInputFormats;
    return std::find(candidates.begin(), candidates.end(), format) != candidates.end();
}

TImageBufferPixelFormat CFuncObj::ToBufferFormat(int destinationFormat)
{
    if (destinationFormat < 0 || destinationFormat >= static_cast<int>(kDestinationToBufferFormat.size()) ||
        kDestinationToBufferFormat[static_cast<size_t>(destinationFormat)] == kNoFormat) {
        throw EInternalError(
            sprintf("Invalid input format detected in function %s(%d).\n", "ToBufferFormat", destinationFormat));
    }
    return static_cast<TImageBufferPixelFormat>(kDestinationToBufferFormat[static_cast<size_t>(destinationFormat)]);
}

} // namespace zv
