/*
 * Creates the stage object that belongs to a key of the image processing chain. The key is first
 * looked up in a name table, which rejects unknown keys, and then matched to a class. Four of the
 * stages are built only with a driver; without one, a stage that just hands the request on takes
 * their place and name.
 */
#include "driverframework/chainStages.h"

#include <string>

#include "base/Exceptions.h"
#include "driverframework/CBayerConversionFunc.h"
#include "driverframework/CBufferFunc.h"
#include "driverframework/CColorTwistFunc.h"
#include "driverframework/CDecouplerFunc.h"
#include "driverframework/CDefectivePixelsFunc.h"
#include "driverframework/CDriver.h"
#include "driverframework/CFormatReinterpreterFunc.h"
#include "driverframework/CImageFormatConvertFunc.h"
#include "driverframework/CImageProcFuncChannelSplit.h"
#include "driverframework/CImageProcFuncGainOffsetKnee.h"
#include "driverframework/CImageProcFuncLUT.h"
#include "driverframework/CImageProcFuncMirror.h"
#include "driverframework/CImageProcFuncPolarizedDataExtraction.h"
#include "driverframework/CPixelCorrectionFunc.h"
#include "driverframework/CProcHead.h"

namespace zv {

namespace {

// Stands in for an image processing stage that does not exist yet: touches neither the image nor the request.
class CPassThroughStage : public CFuncObj
{
public:
    // Accepts a null driver, which is the case it is used for: with a driver, each key in
    // stageName has a class of its own below.
    CPassThroughStage(CDriver* pDriver, std::string name) : CFuncObj(pDriver, std::move(name)) {}

    // The request goes on unchanged, and the end of the chain reports 0.
    int Execute(CProcHead& head) override { return GetSuccessor() ? GetSuccessor()->Execute(head) : 0; }
    // There is no filter and so no data to keep for a request; callers get null.
    std::unique_ptr<CFuncObjData> CreateData() override { return nullptr; }
};

const char* stageName(int32_t key)
{
    switch (key) {
    case ckDecoupler:
        return "Decoupler";
    case ckFormatConvertInternal:
        return "FormatConvertInternal";
    case ckFormatReinterpreter:
        return "FormatReinterpreter";
    case ckDefectivePixels:
        return "DefectivePixelsFilter";
    case ckDarkCurrent:
        return "DarkCurrentFilter";
    case ckFlatField:
        return "FlatFieldFilter";
    case ckLUT:
        return "LUTOperations";
    case ckMirror:
        return "Mirror";
    case ckGainOffsetKnee:
        return "GainOffsetKnee";
    case ckColorProcessing:
        return "ColorProcessing";
    case ckColorTwist:
        return "ColorTwist";
    case ckFormatConvert:
        return "FormatConvert";
    case ckChannelSplit:
        return "ChannelSplit";
    case ckPolarizedDataExtraction:
        return "PolarizedDataExtraction";
    case ckBuffer:
        return "Buffer";
    default:
        return nullptr;
    }
}

} // namespace

// Returns a new stage that the caller owns. bayerArgument matters only for ckColorProcessing and
// pBufferStage only for ckDecoupler; for other keys both are ignored. An unknown key throws
// EInternalError, with or without a driver.
std::unique_ptr<CFuncObj> CreateChainStage(int32_t key, CDriver* pDriver, int bayerArgument, CFuncObj* pBufferStage)
{
    const char* pName = stageName(key);
    if (!pName) {
        throw EInternalError("CreateChainStage: no standard stage has the chain key " + std::to_string(key));
    }
    if (key == ckBuffer) {
        return std::make_unique<CBufferFunc>(pDriver);
    }
    // The decoupler is handed the buffer stage, so the caller has to create that one first if the
    // decoupler is to know it.
    if (key == ckDecoupler) {
        return std::make_unique<CDecouplerFunc>(pDriver, pBufferStage);
    }
    switch (key) {
    case ckFormatConvertInternal:
        return std::make_unique<CImageFormatConvertFuncInternal>(pDriver);
    case ckFormatReinterpreter:
        return std::make_unique<CFormatReinterpreterFunc>(pDriver);
    case ckMirror:
        return std::make_unique<CImageProcFuncMirror>(pDriver);
    case ckGainOffsetKnee:
        return std::make_unique<CImageProcFuncGainOffsetKnee>(pDriver);
    case ckColorProcessing:
        return std::make_unique<CBayerConversionFunc>(pDriver, bayerArgument);
    case ckColorTwist:
        return std::make_unique<CColorTwistFunc>(pDriver);
    case ckFormatConvert:
        return std::make_unique<CImageFormatConvertFuncWithProperties>(pDriver);
    case ckChannelSplit:
        return std::make_unique<CImageProcFuncChannelSplit>(pDriver);
    case ckPolarizedDataExtraction:
        return std::make_unique<CImageProcFuncPolarizedDataExtraction>(pDriver);
    // Not an error: the key is valid, but its stage depends on the driver and is handled below.
    default:
        break;
    }
    // These stages need the driver's tree for their features: chains built without a driver (tests of the chain's
    // shape) get stand-ins.
    if (pDriver) {
        switch (key) {
        case ckDefectivePixels:
            return std::make_unique<CDefectivePixelsFunc>(pDriver);
        case ckDarkCurrent:
            return std::make_unique<CDarkCurrentFunc>(pDriver);
        case ckFlatField:
            return std::make_unique<CFlatFieldFunc>(pDriver);
        case ckLUT:
            return std::make_unique<CImageProcFuncLUT>(pDriver);
        default:
            break;
        }
    }
    // Reached without a driver by the four keys above. A key that has a name but no case in either
    // switch would also end here, and its stage would silently do nothing.
    return std::make_unique<CPassThroughStage>(pDriver, pName);
}

} // namespace zv
