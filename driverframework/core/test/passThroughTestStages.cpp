/*
 * Builds placeholder stages for a driver's image processing chain. The factory returned by
 * testChainStages makes, for a standard chain key, a stage that only carries a name and hands
 * Execute on to its successor. Key and name are tied by position alone, so the name table has to
 * follow the order of the chain keys.
 */
#include "TestDriver.h"

#include "base/Exceptions.h"
#include "driverframework/CFuncObj.h"
#include "driverframework/CFuncObjChain.h"

#include <string>

namespace zv::test {

namespace {

// A stage that touches neither the image nor the request, under the name of the standard stage it stands for.
class CPassThroughTestStage : public CFuncObj
{
public:
    CPassThroughTestStage(CDriver* pDriver, std::string name) : CFuncObj(pDriver, std::move(name)) {}

    // The stage without a successor ends the chain with 0; otherwise the successor's result comes
    // back unchanged.
    int Execute(CProcHead& head) override { return GetSuccessor() ? GetSuccessor()->Execute(head) : 0; }
    std::unique_ptr<CFuncObjData> CreateData() override { return nullptr; }
};

std::unique_ptr<CFuncObj> createPassThroughStage(int32_t key, CDriver* pDriver, int, CFuncObj*)
{
    static const char* const names[] = {"Decoupler", "FormatConvertInternal", "FormatReinterpreter",
                                        "DefectivePixelsFilter", "DarkCurrentFilter", "FlatFieldFilter",
                                        "LUTOperations", "Mirror", "GainOffsetKnee", "ColorProcessing",
                                        "ColorTwist", "FormatConvert", "ChannelSplit", "PolarizedDataExtraction",
                                        "Buffer"};
    if (key < ckDecoupler || key > ckBuffer) {
        throw EInternalError("createPassThroughStage: no standard stage has the chain key " + std::to_string(key));
    }
    // The key is rebased on ckDecoupler, so ckDecoupler itself gives index 0.
    return std::make_unique<CPassThroughTestStage>(pDriver, names[key - ckDecoupler]);
}

} // namespace

ChainStageFactory testChainStages()
{
    return createPassThroughStage;
}

} // namespace zv::test
