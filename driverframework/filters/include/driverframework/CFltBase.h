#pragma once

#include "driverframework/CImageLayout2D.h"
#include "driverframework/pixelFormats.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace zv {

class CDriver;
class CProcHead;
class SkippedBufferCounter;

// Base of the image filters that do the pixel work of the processing stages. A stage owns one filter per request;
// a filter is used by one thread at a time, the one that prepares or processes its request.
class CFltBase
{
public:
    CFltBase(std::string name, bool isEnabled);
    virtual ~CFltBase() = default;
    CFltBase(const CFltBase&) = delete;
    CFltBase& operator=(const CFltBase&) = delete;

    // Runs the filter on pInput and returns the layout that holds the result; result receives a
    // CProcHead::TStageResult. Checked in this order: inactive gives srNotActive; a null pInput srFailed; a request
    // the filter is not applicable to srNotApplicable; an input format the filter does not support srFailed (counted
    // by the skipped-buffer counter, when one is set); a width or height of 0 srFailed. Each of these returns pInput
    // without DoExecute. Otherwise DoExecute's layout and srApplied; a zv::Ezv leaving DoExecute is logged through
    // pDriver (when given) and gives srFailed and pInput. pDriver and pRequest may be null.
    CImageLayout2D* Execute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput, int32_t& result);

    // Stores the flag; 1 when the filter then needs an output buffer of its own, else 0.
    int SetEnable(bool isEnabled);
    // Makes the own output layout a 0 x 0 image of format and the current output. An invalid format throws
    // EImageLayout and changes nothing.
    void SetOutputFormat(TImageBufferPixelFormat format);
    // Adds the format to the supported set and, once, to its class list. An invalid format throws EImageLayout.
    void AddSupportedInputFormat(TImageBufferPixelFormat format);
    // The supported formats in the order of preference for the destination format (ibpfRaw, 0, for none). The
    // answer is kept and given again for the same destination, also when formats were added since. A destination
    // that names no format throws EImageLayout.
    const std::vector<TImageBufferPixelFormat>& GetPreferredFormats(TImageBufferPixelFormat destinationFormat);

    // Not owned; null for none. Set by the owning stage.
    void SetSkippedBufferCounter(SkippedBufferCounter* pCounter) { m_pSkippedBufferCounter = pCounter; }
    SkippedBufferCounter* GetSkippedBufferCounter() const { return m_pSkippedBufferCounter; }

    const std::string& GetName() const { return m_name; }
    TImageBufferPixelFormat GetDestinationFormat() const { return m_destinationFormat; }
    CImageLayout2D& GetOwnOutputLayout() { return m_ownOutputLayout; }
    CImageLayout2D* GetCurrentOutputLayout() const { return m_pCurrentOutputLayout; }
    const std::set<TImageBufferPixelFormat>& GetSupportedInputFormats() const { return m_supportedInputFormats; }
    bool IsEnabled() const { return m_isEnabled; }

    // Whether the filter handles images of this format; the default asks the supported set.
    virtual bool IsFormatSupported(TImageBufferPixelFormat format) const;
    // Whether the filter writes into a buffer of its own rather than in place; the default works in place.
    virtual bool RequiresOutputBuffer() const { return false; }
    virtual bool IsActive() const { return m_isEnabled; }
    // A condition of the request under which the filter does not apply; the default never declines.
    virtual bool IsNotApplicable(const CProcHead* /*pRequest*/, const CImageLayout2D& /*input*/) const { return false; }

protected:
    // The pixel work on a non-empty input of a supported format; returns the layout holding the result. Failures
    // throw.
    virtual CImageLayout2D* DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput) = 0;
    // For filters that work in place or install a buffer of someone else.
    void SetCurrentOutputLayout(CImageLayout2D* pLayout) { m_pCurrentOutputLayout = pLayout; }
    // Installs a buffer of format and size for request into pOutput (the driver may redirect it) and makes the
    // layout it ends with the current output, also when installing throws. That layout.
    CImageLayout2D* InstallOutputBuffer(CDriver& driver, CProcHead& request, CImageLayout2D* pOutput,
                                        TImageBufferPixelFormat format, int32_t width, int32_t height);

private:
    // The classes of the supported formats, by channel count, planarity and channel bit depth.
    enum TFormatClass
    {
        fcMonoUpTo8,
        fcMonoAbove8,
        fcPackedUpTo8,
        fcPackedAbove8,
        fcPlanar,
        fcCount
    };
    static TFormatClass classOf(TImageBufferPixelFormat format);
    void buildPreferredFormats(TImageBufferPixelFormat destinationFormat);

    std::string m_name;
    TImageBufferPixelFormat m_destinationFormat = ibpfRaw;
    CImageLayout2D m_ownOutputLayout;
    // The own layout or a layout of someone else; not owned.
    CImageLayout2D* m_pCurrentOutputLayout;
    std::set<TImageBufferPixelFormat> m_supportedInputFormats;
    // Per class, in the order of registration.
    std::vector<TImageBufferPixelFormat> m_formatClasses[fcCount];
    bool m_isEnabled;
    SkippedBufferCounter* m_pSkippedBufferCounter = nullptr;
    std::vector<TImageBufferPixelFormat> m_preferredFormats;
    TImageBufferPixelFormat m_preferredFormatsDestination = ibpfAuto;
};

} // namespace zv
