// The raw format class of the device's pixel format and the Bayer parity attribute of request layouts.
#include "gentlconsumer/CGenTLFunc.h"
#include "gentlconsumer/nodeMapLookups.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "gentlcommon/pixelFormatHelpers.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/genICamExceptionLog.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace zv {
namespace {

constexpr const char* kRawFormatFunction = "GetRawFormatFromGenICamPixelFormat";
constexpr const char* kBayerFunction = "SetBufferBayerAttribute";
// Zero means not recognised. The overload with preferName relies on this: a zero result from the
// name makes it go on to the numeric code.
constexpr uint32_t kRawUnknown = 0;
constexpr uint32_t kRawMono = 1;
constexpr uint32_t kRawBayer = 2;
constexpr uint32_t kRawRGB = 4;
constexpr uint32_t kRawYUV = 5;

// Case-sensitive, so callers either lower the text first or search for the exact spelling.
bool contains(const std::string& text, const char* pPart)
{
    return text.find(pPart) != std::string::npos;
}

} // namespace

// The families are asked in the order Bayer, YUV, RGB, mono and the first match decides, so a code
// that two helpers accept takes the earlier one. A code that none accepts is logged and gives
// kRawUnknown.
uint32_t CGenTLFunc::RawFormatFromPixelFormatCode(int64_t pixelFormatNamespace, uint64_t code,
                                                  const ILogMsgWriter& log)
{
    // The helpers take the namespace as 32 bits, while the device reports it as 64.
    const auto ns = static_cast<int32_t>(pixelFormatNamespace);
    if (IsBayerPixelFormat(ns, code))
        return kRawBayer;
    if (IsYUVPixelFormat(ns, code))
        return kRawYUV;
    if (IsRGBPixelFormat(ns, code))
        return kRawRGB;
    if (IsMonoPixelFormat(ns, code))
        return kRawMono;
    log.writeError("%s: Unhandled pixel format detected: 0x%x.\n", kRawFormatFunction, static_cast<unsigned>(code));
    return kRawUnknown;
}

uint32_t CGenTLFunc::GetRawFormatFromGenICamPixelFormat(uint64_t code, const ILogMsgWriter& log) const
{
    return RawFormatFromPixelFormatCode(m_pDevicePelkan->GetPixelFormatNamespace(), code, log);
}

// Classifies by substrings of the name and lowers the caller's string in place, so pass a copy if
// the spelling still matters. The order of the tests decides: "BayerRG8" becomes "bayerrg8", holds
// no mono word and gives kRawBayer (2), while "Coord3D_ABC32f" matches "coord" and counts as mono.
uint32_t CGenTLFunc::GetRawFormatFromGenICamPixelFormat(std::string& name, const ILogMsgWriter& log)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char above 127 can be.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (contains(name, "mono") || contains(name, "coord") || contains(name, "confidence"))
        return kRawMono;
    if (contains(name, "bayer") || contains(name, "scf"))
        return kRawBayer;
    if (contains(name, "rgb") || contains(name, "bgr"))
        return kRawRGB;
    if (contains(name, "yuv") || contains(name, "uyv") || contains(name, "ycbcr"))
        return kRawYUV;
    log.writeError("%s: Unhandled pixel format detected: '%s'.\n", kRawFormatFunction, name.c_str());
    return kRawUnknown;
}

// Three sources are tried in turn: the pixel format's name if preferName is set, its integer code,
// and the colour filter node if no pixel format can be read. Neither exception type caught here
// leaves the method; both are logged and end in kRawUnknown.
uint32_t CGenTLFunc::GetRawFormatFromGenICamPixelFormat(bool preferName)
{
    try {
        const GenApi::CEnumerationPtr& pPixelFormat = m_mandatoryFeatures.m_pPixelFormat;
        if (pPixelFormat && IsNodeReadable(pPixelFormat)) {
            if (preferName) {
                std::string name = pPixelFormat->ToString(false, false).c_str();
                const uint32_t byName = GetRawFormatFromGenICamPixelFormat(name, GetLogWriter());
                // An unknown name is not final. It has been logged by now, and the numeric code
                // below still gets its chance.
                if (byName != kRawUnknown)
                    return byName;
            }
            const int64_t code = pPixelFormat->GetIntValue(false, false);
            return GetRawFormatFromGenICamPixelFormat(static_cast<uint64_t>(code), GetLogWriter());
        }
        // Reached only when the pixel format node is missing or unreadable. A filter text with
        // "Bayer" in it gives Bayer, and any other text counts as mono.
        if (!m_pPixelColorFilter || !IsNodeReadable(m_pPixelColorFilter))
            return kRawUnknown;
        const std::string filter = m_pPixelColorFilter->ToString(false, false).c_str();
        return contains(filter, "Bayer") ? kRawBayer : kRawMono;
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: %s(%d).\n", kRawFormatFunction, e.getErrorString().c_str(), e.getErrorCode());
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, kRawFormatFunction, __LINE__, GetLogWriter());
    }
    return kRawUnknown;
}

void CGenTLFunc::OnPixelFormatChanged(GenApi::INode* /*pNode*/)
{
    try {
        // The new format is stored before the driver updates its component flags, so the update
        // cannot run against the previous value.
        m_rawFormat = GetRawFormatFromGenICamPixelFormat(true);
        GetDriver()->UpdateComponentFlags();
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: ERROR: %s(%d)\n", "OnPixelFormatChanged", e.getErrorString().c_str(),
                                  e.getErrorCode());
    }
}

// Works on the head's current layout, so SetCurrentLayout must have run for this request. A Bayer
// format sets the parity attribute and any other format removes it.
void CGenTLFunc::SetBufferBayerAttribute(CProcHead& head, uint64_t pixelFormat)
{
    CImageLayout2D* const pLayout = head.GetCurrentLayout();
    if (pLayout == nullptr) {
        GetLogWriter().writeError("%s: ERROR! Invalid image layout pointer.\n", kBayerFunction);
        return;
    }
    const auto ns = static_cast<int32_t>(m_pDevicePelkan->GetPixelFormatNamespace());
    if (IsBayerPixelFormat(ns, pixelFormat)) {
        const int32_t parity = GetBayerParity(ns, pixelFormat);
        // Accepts bmpGR to bmpGB, both included. Outside that range the layout keeps whatever
        // attribute it had.
        if (parity < bmpGR || parity > bmpGB) {
            GetLogWriter().writeError("%s: ERROR! Unhandled Bayer parity(%d).\n", kBayerFunction, parity);
            return;
        }
        pLayout->SetAttribute(ilaBayerMosaicParity, parity);
        return;
    }
    // Layouts are used again for later requests, so a parity left from an earlier Bayer image has
    // to go when the format is no longer Bayer.
    pLayout->RemoveAttribute(ilaBayerMosaicParity);
}

} // namespace zv
