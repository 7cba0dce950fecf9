#pragma once

#include "driverframework/CFltFormatReinterpreter.h"
#include "driverframework/CImageProcFunc.h"
#include "proptree/kelvaneTypes.h"

#include <cstdint>
#include <memory>

namespace zv {

// The stage "FormatReinterpreter": lets the application declare that a buffer holds another layout than the device
// reported (feature list "FormatReinterpreter" at entry 1 of "ImageProcessing"). Its filter only rewrites the
// buffer's description.
class CFormatReinterpreterFunc : public CImageProcFunc
{
public:
    using CData = CImageProcFunc::CData<CFltFormatReinterpreter>;

    // Entries of the feature list.
    enum TFeatureIndex : uint32_t
    {
        fiEnable = 0,
        fiMode = 1,
        fiBayerMosaicParity = 2
    };
    static constexpr uint32_t kListIndex = 1;

    // Creates the feature list and attaches the change handler (neither without a driver); property-tree errors
    // throw.
    explicit CFormatReinterpreterFunc(CDriver* pDriver);
    ~CFormatReinterpreterFunc() override;

    // While enabled narrows the acceptable input formats, takes mode and parity of the request's setting and makes
    // the mode's destination the current format when the source arrives. 0 or the predecessor's non-zero result.
    int Prepare(CProcHead& head) override;
    int Execute(CProcHead& head) override;
    std::unique_ptr<CFuncObjData> CreateData() override;

    CFltFormatReinterpreter& GetFilter(const CProcHead& head);
    // Shows the mode while enabled, the parity while enabled with a mode of equal source and destination. Logs a
    // tree error and returns 0 all the same.
    int PropertyChanged(int hChangedFeature);
    HOBJ GetFeatureList() const { return m_hList; }

private:
    HOBJ m_hList = INVALID_ID;
};

} // namespace zv
