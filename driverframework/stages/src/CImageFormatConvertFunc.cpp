/*
 * Converts images to another pixel format at two kinds of places in the processing chain, with a
 * common base that runs the filter, installs buffers and owns the intermediate layouts. The final
 * converter takes its target from the PixelFormat feature and publishes the input formats it
 * prefers before the preceding stages prepare. The internal converter compares the arriving format
 * with the acceptable ones and unpacks it if that helps. Both decide in Prepare whether the filter
 * is enabled, and PrepareBuffer and Execute then work with that per-request filter.
 */
#include "driverframework/CImageFormatConvertFunc.h"

#include <algorithm>
#include <array>

#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/imageProcessingLists.h"
#include "driverframework/propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {

constexpr size_t kIntermediateLayoutCount = 2;
// Used both to register the feature and to find it again in Prepare, so the two cannot drift
// apart.
constexpr uint32_t kPixelFormatIndex = 0;
constexpr uint32_t kPixelFormatFlags = cfReadAccess | cfWriteAccess | cfFixedSize;
constexpr const char* kPixelFormatDocumentation =
    "Defines the pixel format of the buffer as it will be delivered to the user application. This can differ from "
    "the format the capturing device uses to transfer the image data into the host systems memory if needed but "
    "requires to effectively modify and maybe even copy the original pixel data.";

bool contains(const std::vector<TImageBufferPixelFormat>& formats, TImageBufferPixelFormat format)
{
    return std::find(formats.begin(), formats.end(), format) != formats.end();
}

// The unpacked formats a packed arriving format may become, in the order in which they are tried.
std::vector<TImageBufferPixelFormat> unpackedCandidatesOf(TImageBufferPixelFormat format)
{
    switch (format) {
    // Targets have at least the 12 bits of the source, and the smallest comes first so that data
    // grows no more than the next stage demands.
    case ibpfMono12Packed_V1:
    case ibpfMono12Packed_V2:
        return {ibpfMono12, ibpfMono14, ibpfMono16};
    // The same rule for three channels: 10 bits are tried first, then 12, 14 and 16.
    case ibpfBGR101010Packed_V2:
        return {ibpfRGB101010Packed, ibpfRGB121212Packed, ibpfRGB141414Packed, ibpfRGB161616Packed};
    // An empty list means that no unpacking is offered, which leaves the internal converter
    // disabled for this format.
    default:
        return {};
    }
}

} // namespace

CImageFormatConvertFunc::CImageFormatConvertFunc(CDriver* pDriver, std::string name)
    : CImageProcFunc(pDriver, std::move(name))
{
    // With the capacity reserved, push_back need not reallocate, so it cannot throw while a new
    // layout is held by nothing but the temporary pointer.
    m_intermediateLayouts.reserve(kIntermediateLayoutCount);
    for (size_t i = 0; i < kIntermediateLayoutCount; ++i) {
        m_intermediateLayouts.push_back(new CImageLayout2D(ibpfMono8));
    }
}

// The stage owns these raw pointers; filters only receive the address of the vector.
CImageFormatConvertFunc::~CImageFormatConvertFunc()
{
    for (CImageLayout2D* pLayout : m_intermediateLayouts) {
        delete pLayout;
    }
}

// Each request number leads to its own filter, so the settings made in Prepare apply to the
// request being executed. The cast depends on CreateData storing a CFltFormatConvert.
CFltFormatConvert& CImageFormatConvertFunc::GetFilter(const CProcHead& head)
{
    return static_cast<CData*>(GetData(head.GetRequestNr()))->GetFilter();
}

// Does the same as CImageProcFunc::ExecuteFilter but adds timing, which is why it does not simply
// call it.
int CImageFormatConvertFunc::Execute(CProcHead& head)
{
    head.GetFormatConversionStopWatch().restart();
    CFltFormatConvert& filter = GetFilter(head);
    // Passed by reference to the filter; srSkipped is what gets recorded if the filter does not
    // write a result.
    int32_t result = CProcHead::srSkipped;
    head.SetCurrentLayout(filter.Execute(GetDriver(), &head, head.GetCurrentLayout(), result));
    head.SetStageResult(GetChainIndex(), static_cast<uint32_t>(result));
    // Must be read before the successor is called, otherwise the time of all later stages would
    // count as format conversion.
    head.GetDurations().formatConversion_s = head.GetFormatConversionStopWatch().elapsed();
    // This stopwatch is not restarted here, so the value spans everything since it was started
    // elsewhere. A converter further down the chain overwrites it with its own later reading.
    head.GetDurations().imageProcessing_s = head.GetImageProcessingStopWatch().elapsed();
    return GetSuccessor() ? GetSuccessor()->Execute(head) : 0;
}

// Installs the destination format on the current layout at unchanged width and height. An inactive
// filter, a missing layout or a missing driver skips only this step; the successor is still
// called.
int CImageFormatConvertFunc::PrepareBuffer(CProcHead& head)
{
    CFltFormatConvert& filter = GetFilter(head);
    CImageLayout2D* const pLayout = head.GetCurrentLayout();
    if (filter.IsActive() && pLayout && GetDriver()) {
        GetDriver()->InstallBuffer_Prologue(pLayout, filter.GetDestinationFormat(),
                                            static_cast<int32_t>(pLayout->GetWidth()),
                                            static_cast<int32_t>(pLayout->GetHeight()), false, 0, 0, 0, false, nullptr);
    }
    return GetSuccessor() ? GetSuccessor()->PrepareBuffer(head) : 0;
}

// Frees the buffers but keeps the layout objects, because the filters go on referring to them
// through the shared vector.
void CImageFormatConvertFunc::ReleaseInternalBuffers()
{
    for (CImageLayout2D* pLayout : m_intermediateLayouts) {
        pLayout->ReleaseBuffer();
    }
}

std::unique_ptr<CFuncObj::CFuncObjData> CImageFormatConvertFunc::CreateData()
{
    // Every filter created here gets the address of the same vector, so all requests of this stage
    // share the two intermediate layouts. The vector must stay in place for as long as a filter
    // may use it.
    return MakeData(std::make_unique<CFltFormatConvert>(&m_intermediateLayouts));
}

// ---- final converter ----

const std::vector<CImageFormatConvertFuncWithProperties::DestinationEntry>&
CImageFormatConvertFuncWithProperties::GetDestinationEntries()
{
    // The number is the value stored in the feature and is independent of the position in this
    // list: Mono12Packed_V1 stands sixth but has the value 28. A new format needs an unused
    // number, and changing an existing one would alter the meaning of stored settings. The table
    // is built on the first call and the returned reference stays valid afterwards.
    static const std::vector<DestinationEntry> entries = {{0, ibpfAuto},
                                                          {1, ibpfRaw},
                                                          {2, ibpfMono8},
                                                          {6, ibpfMono10},
                                                          {7, ibpfMono12},
                                                          {28, ibpfMono12Packed_V1},
                                                          {19, ibpfMono12Packed_V2},
                                                          {8, ibpfMono14},
                                                          {9, ibpfMono16},
                                                          {22, ibpfBGR888Packed},
                                                          {23, ibpfBGR101010Packed_V2},
                                                          {10, ibpfRGB888Packed},
                                                          {14, ibpfRGB101010Packed},
                                                          {15, ibpfRGB121212Packed},
                                                          {16, ibpfRGB141414Packed},
                                                          {17, ibpfRGB161616Packed},
                                                          {3, ibpfRGBx888Packed},
                                                          {30, ibpfRGB888Planar},
                                                          {5, ibpfRGBx888Planar},
                                                          {29, ibpfYUV411_UYYVYY_Packed},
                                                          {4, ibpfYUV422Packed},
                                                          {18, ibpfYUV422_UYVYPacked},
                                                          {20, ibpfYUV422_10Packed},
                                                          {21, ibpfYUV422_UYVY_10Packed},
                                                          {24, ibpfYUV444_UYVPacked},
                                                          {25, ibpfYUV444_UYV_10Packed},
                                                          {26, ibpfYUV444Packed},
                                                          {27, ibpfYUV444_10Packed},
                                                          {13, ibpfYUV422Planar}};
    return entries;
}

CImageFormatConvertFuncWithProperties::CImageFormatConvertFuncWithProperties(CDriver* pDriver)
    : CImageFormatConvertFunc(pDriver, "FormatConvert")
{
    // Without a driver (chain tests) there is no setting to publish the feature in.
    if (!pDriver) {
        return;
    }
    const HOBJ hList = GetImageDestinationList();
    const HOBJ hPixelFormat = registerProp(hList, "PixelFormat", kTypeInt32, kPixelFormatFlags, kPixelFormatIndex, "");
    for (const DestinationEntry& entry : GetDestinationEntries()) {
        addTranslation(hPixelFormat, GetPixelFormatAsString_Stripped(entry.format), entry.value);
    }
    // Value 0 is the ibpfAuto entry of the table, so no conversion is requested by default.
    writeInt32(hPixelFormat, 0);
    setDocString(hPixelFormat, kPixelFormatDocumentation);
}

// Returns the list itself rather than its entry, unlike GetImageProcessingList. INVALID_ID is the
// answer without a driver, without a setting template or without the destination entry.
HOBJ CImageFormatConvertFuncWithProperties::GetImageDestinationList() const
{
    const CDriver* const pDriver = GetDriver();
    if (!pDriver || !hasComponentAt(pDriver->GetSettingTemplate())) {
        return INVALID_ID;
    }
    const HOBJ hEntry = entryOf(firstEntryOf(pDriver->GetSettingTemplate()), kSettingImageDestinationIndex);
    return hasComponentAt(hEntry) ? listOf(hEntry) : INVALID_ID;
}

// The destination is read first because the preceding stages need it, while the decision to
// convert has to wait until they have settled the arriving format.
int CImageFormatConvertFuncWithProperties::Prepare(CProcHead& head)
{
    CFltFormatConvert& filter = GetFilter(head);
    const HOBJ hDestination = head.GetImageDestination();
    HOBJ hPixelFormat = INVALID_ID;
    if (hDestination != INVALID_ID) {
        const HOBJ hEntry = entryOf(firstEntryOf(hDestination), kPixelFormatIndex);
        hPixelFormat = existsAt(hEntry) ? hEntry : INVALID_ID;
    }
    // Without the feature the read fails with the tree's error.
    const TImageBufferPixelFormat destination = ToBufferFormat(readInt32(hPixelFormat));
    ProcessingParameters& parameters = head.GetProcessingParameters();
    parameters.destinationPixelFormat = destination;
    // Published before CFuncObj::Prepare so that preceding stages, such as the internal converter,
    // can aim for a format this filter prefers. Auto names no concrete target and is therefore
    // queried as Raw.
    parameters.candidateInputFormats = filter.GetPreferredFormats(destination == ibpfAuto ? ibpfRaw : destination);

    const int predecessorResult = CFuncObj::Prepare(head);
    if (predecessorResult != 0) {
        return predecessorResult;
    }
    const TImageBufferPixelFormat arriving = parameters.currentPixelFormat;
    bool isEnabled = false;
    // Auto and Raw leave the filter disabled. For a destination of RGB888Packed, an arriving Mono8
    // enables it, whereas an arriving RGB888Packed needs no conversion.
    if (destination != ibpfAuto && destination != ibpfRaw) {
        filter.SetOutputFormat(destination);
        filter.SetPreparedInputFormat(arriving);
        isEnabled = arriving != destination;
    }
    // Called with false as well, since the filter persists between preparations and could still be
    // enabled from an earlier one. The returned number is added to the intermediate buffers the
    // request needs.
    head.AddIntermediateBuffers(static_cast<uint32_t>(filter.SetEnable(isEnabled)));
    return 0;
}

// ---- internal converter ----

CImageFormatConvertFuncInternal::CImageFormatConvertFuncInternal(CDriver* pDriver)
    : CImageFormatConvertFunc(pDriver, "FormatConvertInternal")
{
}

// Has no feature of its own: the input comes entirely from the processing parameters, and the
// outcome goes back into them for the following stages.
int CImageFormatConvertFuncInternal::Prepare(CProcHead& head)
{
    CFltFormatConvert& filter = GetFilter(head);
    const int predecessorResult = CFuncObj::Prepare(head);
    if (predecessorResult != 0) {
        return predecessorResult;
    }
    ProcessingParameters& parameters = head.GetProcessingParameters();
    const TImageBufferPixelFormat arriving = parameters.currentPixelFormat;
    const std::vector<TImageBufferPixelFormat>& acceptable = parameters.candidateInputFormats;
    bool isEnabled = false;
    // An empty list is taken as no restriction. A format that is already acceptable passes through
    // unconverted.
    if (!acceptable.empty() && !contains(acceptable, arriving)) {
        for (const TImageBufferPixelFormat target : unpackedCandidatesOf(arriving)) {
            // The first match wins. For an arriving BGR101010Packed_V2 with only RGB121212Packed
            // and RGB161616Packed acceptable, the 10-bit candidate fails and RGB121212Packed is
            // chosen. If nothing matches, the format stays as it arrived and the filter is
            // disabled.
            if (contains(acceptable, target)) {
                filter.SetOutputFormat(target);
                filter.SetPreparedInputFormat(arriving);
                // Following stages prepare after this one and must see the unpacked format; the
                // arriving one was saved in a copy beforehand for the filter.
                parameters.currentPixelFormat = target;
                isEnabled = true;
                break;
            }
        }
    }
    head.AddIntermediateBuffers(static_cast<uint32_t>(filter.SetEnable(isEnabled)));
    return 0;
}

} // namespace zv
