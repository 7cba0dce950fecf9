#include "driverframework/chainStages.h"

#include <string>

#include "base/Exceptions.h"
#include "driverframework/CBufferFunc.h"
#include "driverframework/CDecouplerFunc.h"
#include "driverframework/CDriver.h"
// ---- polarised data extraction ----
#include "driverframework/CImageProcFuncPolarizedDataExtraction.h"
// ---- end of polarised data extraction ----
#include "driverframework/CProcHead.h"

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

std::unique_ptr<CFuncObj> CreateChainStage(int32_t key, CDriver* pDriver, int /*bayerArgument*/, CFuncObj* pBufferStage)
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
    // ---- polarised data extraction ----
    if (key == ckPolarizedDataExtraction) {
        return std::make_unique<CImageProcFuncPolarizedDataExtraction>(pDriver);
    }
    // ---- end of polarised data extraction ----
    return std::make_unique<CPassThroughStage>(pDriver, pName);
}

} // namespace zv
