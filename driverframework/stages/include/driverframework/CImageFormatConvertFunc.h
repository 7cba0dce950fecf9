#pragma once

#include "driverframework/CFltFormatConvert.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CImageProcFunc.h"
#include "proptree/kelvaneTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace zv {

// What the two format conversion stages share: a CFltFormatConvert per request, run on the request's current
// layout, and the two intermediate layouts that every filter of the stage uses for conversions in several steps.
// Execute runs for one request at a time on the thread that runs the chain, which keeps that sharing safe.
class CImageFormatConvertFunc : public CImageProcFunc
{
public:
    using CData = CImageProcFunc::CData<CFltFormatConvert>;

    CImageFormatConvertFunc(CDriver* pDriver, std::string name);
    ~CImageFormatConvertFunc() override;

    // Converts the current layout, records the result and stores the format-conversion and the image-processing
    // time of the request; the successor's result (0 for none).
    int Execute(CProcHead& head) override;
    // Sizes the current layout for the filter's destination while the filter is active; the successor's result.
    int PrepareBuffer(CProcHead& head) override;
    // Gives back the buffers of the intermediate layouts.
    void ReleaseInternalBuffers() override;
    std::unique_ptr<CFuncObjData> CreateData() override;

    CFltFormatConvert& GetFilter(const CProcHead& head);
    const std::vector<CImageLayout2D*>& GetIntermediateLayouts() const { return m_intermediateLayouts; }

private:
    // Owned; the filters hold the vector, not copies.
    std::vector<CImageLayout2D*> m_intermediateLayouts;
};

// The last processing stage ("FormatConvert"): delivers the image in the format the application chose with
// "PixelFormat" of "ImageDestination".
class CImageFormatConvertFuncWithProperties : public CImageFormatConvertFunc
{
public:
    // Registers "PixelFormat" at entry 0 of "ImageDestination" of the driver's setting template (nothing without a
    // driver). A missing list or a failing tree call throws.
    explicit CImageFormatConvertFuncWithProperties(CDriver* pDriver);

    // Stores the requested destination and the acceptable input formats before the predecessors prepare, then
    // switches the filter on when the arriving format differs from a requested one. 0 or the predecessor's
    // non-zero result.
    int Prepare(CProcHead& head) override;

    // The "ImageDestination" list of the driver's setting template (its own list handle), INVALID_ID for none.
    HOBJ GetImageDestinationList() const;
    // Value and buffer format of every "PixelFormat" entry, in registration order; the text of an entry is the
    // format's name without its prefix.
    struct DestinationEntry
    {
        int32_t value;
        TImageBufferPixelFormat format;
    };
    static const std::vector<DestinationEntry>& GetDestinationEntries();
};

// The stage behind the device end ("FormatConvertInternal"): unpacks Mono12Packed_V1, Mono12Packed_V2 and
// BGR101010Packed_V2 when the stages behind it do not take them. No features.
class CImageFormatConvertFuncInternal : public CImageFormatConvertFunc
{
public:
    explicit CImageFormatConvertFuncInternal(CDriver* pDriver);

    // After the predecessors: a packed arriving format that no later stage accepts becomes the first of its
    // unpacked candidates that one does. 0 or the predecessor's non-zero result.
    int Prepare(CProcHead& head) override;
};

} // namespace zv
