/*
 * Wraps a filter's work in a fixed chain of checks and ranks the input formats the filter accepts.
 * Execute tests for an inactive filter, a null input, an inapplicable request, an unsupported
 * format and an empty image, in that order, and calls DoExecute when none applies; otherwise the
 * caller gets its own input back with a result code. Supported formats are sorted into classes as
 * they are registered, and GetPreferredFormats joins those classes into one list, cached for the
 * last destination asked for. Output goes to the current layout, which is the filter's own until
 * another is set.
 */
#include "driverframework/CFltBase.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/SkippedBufferCounter.h"

namespace zv {

namespace {

constexpr int kMaxLowBitDepth = 8;

// The index in formats that takes the place of the first entry of the above-8-bit class of the destination: the
// first of the destination's bit depth, or else the candidate that the scan for (destination depth - depth of
// entry) < depth of candidate ends with.
size_t exchangeIndexFor(const std::vector<TImageBufferPixelFormat>& formats, int destinationBitDepth)
{
    for (size_t i = 0; i < formats.size(); ++i) {
        if (GetChannelBitDepth(formats[i]) == destinationBitDepth) {
            return i;
        }
    }
    // The scan does not stop at a match, so the last qualifying entry wins. With entries of 10 and
    // 16 bits and a destination of 12, 12 - 10 = 2 < 10 keeps index 0, then 12 - 16 = -4 < 10
    // moves to index 1.
    size_t candidate = 0;
    for (size_t j = 0; j < formats.size(); ++j) {
        if (destinationBitDepth - GetChannelBitDepth(formats[j]) < GetChannelBitDepth(formats[candidate])) {
            candidate = j;
        }
    }
    return candidate;
}

} // namespace

CFltBase::CFltBase(std::string name, bool isEnabled)
    : m_name(std::move(name)), m_pCurrentOutputLayout(&m_ownOutputLayout), m_isEnabled(isEnabled)
{
}

CImageLayout2D* CFltBase::Execute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput, int32_t& result)
{
    if (!IsActive()) {
        result = CProcHead::srNotActive;
        return pInput;
    }
    if (pInput == nullptr) {
        result = CProcHead::srFailed;
        return pInput;
    }
    // This has to run before IsFormatSupported: an override may leave a finding here that the
    // format check then uses, as CFltBayer does with the mosaic parity.
    if (IsNotApplicable(pRequest, *pInput)) {
        result = CProcHead::srNotApplicable;
        return pInput;
    }
    if (!IsFormatSupported(pInput->GetPixelFormat())) {
        if (m_pSkippedBufferCounter != nullptr) {
            m_pSkippedBufferCounter->CountSkippedBuffer(pInput->GetPixelFormat());
        }
        result = CProcHead::srFailed;
        return pInput;
    }
    if (pInput->GetWidth() == 0 || pInput->GetHeight() == 0) {
        result = CProcHead::srFailed;
        return pInput;
    }
    try {
        CImageLayout2D* pOutput = DoExecute(pDriver, pRequest, pInput);
        result = CProcHead::srApplied;
        return pOutput;
    } catch (const Ezv& e) {
        // The caller gets the input with srFailed; exceptions of types other than Ezv pass
        // through. Without a driver there is no log to write to.
        if (pDriver != nullptr) {
            pDriver->GetLogWriter().writeError("%s: ERROR! An exception was raised while applying filter %s(Message: "
                                               "%s, internal error code: %d). Image content may no longer be "
                                               "consistent.\n",
                                               __func__, m_name.c_str(), e.getErrorString().c_str(), e.getErrorCode());
        }
        result = CProcHead::srFailed;
        return pInput;
    }
}

int CFltBase::SetEnable(bool isEnabled)
{
    m_isEnabled = isEnabled;
    return isEnabled && RequiresOutputBuffer() ? 1 : 0;
}

void CFltBase::SetOutputFormat(TImageBufferPixelFormat format)
{
    // Allocated at 0 x 0, as the image size is known only when a buffer is installed.
    m_ownOutputLayout.Allocate(format, 0, 0);
    m_destinationFormat = format;
    m_pCurrentOutputLayout = &m_ownOutputLayout;
}

CFltBase::TFormatClass CFltBase::classOf(TImageBufferPixelFormat format)
{
    const bool isLowBitDepth = GetChannelBitDepth(format) <= kMaxLowBitDepth;
    // Single-channel formats count as planar too, so the channel count decides first.
    if (GetChannelCount(format) == 1) {
        return isLowBitDepth ? fcMonoUpTo8 : fcMonoAbove8;
    }
    if (IsPlanarFormat(format)) {
        return fcPlanar;
    }
    return isLowBitDepth ? fcPackedUpTo8 : fcPackedAbove8;
}

void CFltBase::AddSupportedInputFormat(TImageBufferPixelFormat format)
{
    const TFormatClass formatClass = classOf(format);
    // A duplicate leaves the class lists alone, so a format appears once in the preferred list;
    // within a class, registration order is kept.
    if (m_supportedInputFormats.insert(format).second) {
        m_formatClasses[formatClass].push_back(format);
    }
}

bool CFltBase::IsFormatSupported(TImageBufferPixelFormat format) const
{
    return m_supportedInputFormats.count(format) != 0;
}

const std::vector<TImageBufferPixelFormat>& CFltBase::GetPreferredFormats(TImageBufferPixelFormat destinationFormat)
{
    // The returned reference is to the cached member, so a call with another destination changes
    // the list an earlier caller still holds.
    if (m_preferredFormats.empty() || m_preferredFormatsDestination != destinationFormat) {
        buildPreferredFormats(destinationFormat);
    }
    return m_preferredFormats;
}

void CFltBase::buildPreferredFormats(TImageBufferPixelFormat destinationFormat)
{
    const TFormatClass destinationClass = classOf(destinationFormat);
    // Raw stands for no destination: it takes the up-to-8-bit mono order and gets no exchange
    // below.
    const bool isNone = destinationFormat == ibpfRaw;
    std::array<TFormatClass, fcCount> order{};
    switch (isNone ? fcMonoUpTo8 : destinationClass) {
    case fcMonoUpTo8:
        order = {fcMonoUpTo8, fcMonoAbove8, fcPlanar, fcPackedUpTo8, fcPackedAbove8};
        break;
    case fcMonoAbove8:
        order = {fcMonoAbove8, fcMonoUpTo8, fcPlanar, fcPackedAbove8, fcPackedUpTo8};
        break;
    case fcPlanar:
        order = {fcPlanar, fcPackedUpTo8, fcPackedAbove8, fcMonoUpTo8, fcMonoAbove8};
        break;
    case fcPackedUpTo8:
        order = {fcPackedUpTo8, fcPackedAbove8, fcPlanar, fcMonoUpTo8, fcMonoAbove8};
        break;
    // classOf does not return fcCount; its label makes the switch cover the whole enumeration.
    case fcPackedAbove8:
    case fcCount:
        order = {fcPackedAbove8, fcPackedUpTo8, fcPlanar, fcMonoAbove8, fcMonoUpTo8};
        break;
    }
    // The above-8-bit class of the destination's kind; none for no destination and for planar ones.
    TFormatClass exchangeClass = fcCount;
    if (!isNone && destinationClass != fcPlanar) {
        exchangeClass =
            destinationClass == fcMonoUpTo8 || destinationClass == fcMonoAbove8 ? fcMonoAbove8 : fcPackedAbove8;
    }

    std::vector<TImageBufferPixelFormat> formats;
    formats.reserve(m_supportedInputFormats.size());
    for (const TFormatClass formatClass : order) {
        // A copy, since the swap depends on the destination and must not disturb the registered
        // order.
        std::vector<TImageBufferPixelFormat> classFormats = m_formatClasses[formatClass];
        if (formatClass == exchangeClass && !classFormats.empty()) {
            std::swap(classFormats[0],
                      classFormats[exchangeIndexFor(classFormats, GetChannelBitDepth(destinationFormat))]);
        }
        formats.insert(formats.end(), classFormats.begin(), classFormats.end());
    }
    // A supported destination goes first by trading places with the entry there: A, B, C, D with
    // destination C becomes C, B, A, D.
    const auto it = std::find(formats.begin(), formats.end(), destinationFormat);
    if (it != formats.end()) {
        std::iter_swap(formats.begin(), it);
    }
    m_preferredFormats = std::move(formats);
    m_preferredFormatsDestination = destinationFormat;
}

CImageLayout2D* CFltBase::InstallOutputBuffer(CDriver& driver, CProcHead& request, CImageLayout2D* pOutput,
                                              TImageBufferPixelFormat format, int32_t width, int32_t height)
{
    try {
        driver.InstallBuffer(request, pOutput, format, width, height, driver.GetImageProcessingOptimization() == 1, 0,
                             0, 0);
    } catch (...) {
        // The layout becomes current even when the installation fails, so both ways out leave the
        // same layout selected.
        SetCurrentOutputLayout(pOutput);
        throw;
    }
    SetCurrentOutputLayout(pOutput);
    return pOutput;
}

} // namespace zv
