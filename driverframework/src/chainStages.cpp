#include "driverframework/chainStages.h"

#include <string>

#include "base/Exceptions.h"
#include "driverframework/CBayerConversionFunc.h"
#include "driverframework/CBufferFunc.h"
#include "driverframework/CColorTwistFunc.h"
#include "driverframework/CDecouplerFunc.h"
#include "driverframework/CDriver.h"
#include "driverframework/CImageProcFuncGainOffsetKnee.h"
#include "driverframework/CImageProcFuncMirror.h"
#include "driverframework/CImageProcFuncLUT.h"
#include "driverframework/CProcHead.h"
// Format conversion, reinterpretation and channel split stages
#include "driverframework/CFormatReinterpreterFunc.h"
#include "driverframework/CImageFormatConvertFunc.h"
#include "driverframework/CImageProcFuncChannelSplit.h"

namespace zv {

namespace {

// Stands in for an image processing stage that does not exist yet: touches neither the image nor the request.
class CPassThroughStage : public CFuncObj
{
public:
    CPassThroughStage(CDriver* pDriver, std::string name) : CFuncObj(pDriver, std::move(name)) {}

    int Execute(CProcHead& head) override { return GetSuccessor() ? GetSuccessor()->Execute(head) : 0; }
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

CTapSortFunc::CTapSortFunc(CDriver* pDriver) : CFuncObj(pDriver, "TapSort") {}

int CTapSortFunc::Execute(CProcHead& head)
{
    return GetSuccessor() ? GetSuccessor()->Execute(head) : 0;
}

std::unique_ptr<CFuncObj::CFuncObjData> CTapSortFunc::CreateData()
{
    return nullptr;
}

std::unique_ptr<CFuncObj> CreateChainStage(int32_t key, CDriver* pDriver, int bayerArgument, CFuncObj* pBufferStage)
{
    const char* pName = stageName(key);
    if (!pName) {
        throw EInternalError("CreateChainStage: no standard stage has the chain key " + std::to_string(key));
    }
    if (key == ckBuffer) {
        return std::make_unique<CBufferFunc>(pDriver);
    }
    if (key == ckDecoupler) {
        return std::make_unique<CDecouplerFunc>(pDriver, pBufferStage);
    }
    // Format conversion, reinterpretation and channel split stages
    if (key == ckFormatConvertInternal) {
        return std::make_unique<CImageFormatConvertFuncInternal>(pDriver);
    }
    if (key == ckFormatReinterpreter) {
        return std::make_unique<CFormatReinterpreterFunc>(pDriver);
    }
    if (key == ckFormatConvert) {
        return std::make_unique<CImageFormatConvertFuncWithProperties>(pDriver);
    }
    if (key == ckChannelSplit) {
        return std::make_unique<CImageProcFuncChannelSplit>(pDriver);
    }
    // ---- Colour processing ----
    if (key == ckColorProcessing) {
        return std::make_unique<CBayerConversionFunc>(pDriver, bayerArgument);
    }
    // ---- colour twist and gain/offset/knee, mirror ----
    if (key == ckMirror) {
        return std::make_unique<CImageProcFuncMirror>(pDriver);
    }
    if (key == ckGainOffsetKnee) {
        return std::make_unique<CImageProcFuncGainOffsetKnee>(pDriver);
    }
    if (key == ckColorTwist) {
        return std::make_unique<CColorTwistFunc>(pDriver);
    }
    // ---- end colour twist and gain/offset/knee, mirror ----
    // ---- look-up tables ----
    // Without a driver (chains built for tests) there is no tree to publish features in: the stand-in remains.
    if (key == ckLUT && pDriver) {
        return std::make_unique<CImageProcFuncLUT>(pDriver);
    }
    // ---- end of look-up tables ----
    return std::make_unique<CPassThroughStage>(pDriver, pName);
}

} // namespace zv
