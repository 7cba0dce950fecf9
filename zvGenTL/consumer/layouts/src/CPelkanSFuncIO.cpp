// The S model's digital I/O lists.
#include "gentlconsumer/CPelkanSFunc.h"

#include "base/Exceptions.h"
#include "base/propertyTreeValues.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/componentFlagSets.h"
#include "gentlconsumer/pelkanListIndices.h"
#include "gentlconsumer/pelkanOutputTrampoline.h"
#include "kelvane/kelvane.h"
#include "pelkanIOLists.h"

#include <memory>
#include <string>

namespace zv {

using namespace pelkanio;

namespace {

using namespace treecalls;

// The two inputs of the 12-pin connector: camera line, its selector value, property name and pin text.
struct InputPin
{
    const char* pLine;
    int64_t selectorValue;
    const char* pName;
    const char* pDoc;
};
constexpr InputPin kInputPins[] = {{"Line1", 0, "GP-IN0", "This is pin 7 of the 12 pin connector"},
                                   {"Line3", 2, "GP-IN1", "This is pin 9 of the 12 pin connector"}};
constexpr const char* kOutputLine = "Line2";
constexpr int64_t kOutputSelectorValue = 1;

} // namespace

void CPelkanSFunc::CreateIOSubSystem()
{
    if (m_ioFeatures.LineSelectorEntries.empty())
        return;
    if (!m_ioFeatures.LineSource)
        throw EInternalError("The camera's digital lines have no LineSource feature");
    CDriver* pDriver = GetDriver();
    if (pDriver == nullptr)
        throw EInternalError("CreateIOSubSystem needs a driver");

    const HOBJ hDriverData = pDriver->GetDriverData();
    m_hIOSubSystem = childEntry(hDriverData, kDriverDataIOSubSystemIndex);
    if (m_hIOSubSystem == INVALID_ID || CComponentAccessor(m_hIOSubSystem).getStringParam(pidName) != "IOSubSystem")
        m_hIOSubSystem = pDriver->CreateIOSubSystemList(hDriverData);

    m_hDigitalOutputs = createIOList(m_hIOSubSystem, "DigitalOutputs", kIODigitalOutputsIndex);
    setVisibility(m_hDigitalOutputs, cvExpert);
    m_hDigitalInputs = createIOList(m_hIOSubSystem, "DigitalInputs", kIODigitalInputsIndex);

    const uint64_t hReadCallback = CreateCallback(TCallbackSlot::DigitalInputs, &CPelkanSFunc::DigitalInputReadCall);
    for (const InputPin& pin : kInputPins) {
        auto pRecord = std::make_unique<LineRecord>();
        pRecord->lineName = pin.pLine;
        pRecord->selectorValue = pin.selectorValue;
        LineRecord* pLine = pRecord.get();
        m_lineRecords.insert(std::move(pRecord));
        const HOBJ hInput =
            registerProp(listOf(m_hDigitalInputs), pin.pName, kTypeInt32, kFlagsReadOnly, kFirstFreeIndex, "");
        addOffOn(hInput);
        setDocString(hInput, pin.pDoc);
        setPointerParam(hInput, pLine);
        setBoolean(hInput);
        // Reading an input asks the camera for the line's state.
        check(hInput, zvCompAttachCallback(hInput, hReadCallback, kCallerFlag));
    }

    const HOBJ hOutput = CComponentAccessor(m_hDigitalOutputs).createList("GP-OUT0", 0, kListFlags, kFirstFreeIndex);
    auto pRecord = std::make_unique<LineRecord>();
    pRecord->lineName = kOutputLine;
    pRecord->selectorValue = kOutputSelectorValue;
    // A camera without one of the two sources keeps -1 there: that mode then leaves the line's source alone.
    pRecord->sourceOff = entryValueOr(m_ioFeatures.LineSource, "Off");
    pRecord->sourceExposureActive = entryValueOr(m_ioFeatures.LineSource, "ExposureActive");
    LineRecord* pLine = pRecord.get();
    m_lineRecords.insert(std::move(pRecord));
    setPointerParam(hOutput, pLine);

    const HOBJ hOwn = listOf(hOutput);
    const HOBJ hMode = registerProp(hOwn, "Mode", kTypeInt32, kFlagsWritable, kOutputModeIndex, "");
    addTranslation(hMode, "Manual", 0);
    addTranslation(hMode, "ExposureActive", 3);
    addTranslation(hMode, "InternalVD", 6);
    writeInt32(hMode, 0);
    const HOBJ hState = registerProp(hOwn, "State", kTypeInt32, kFlagsReadOnly, kOutputStateIndex, "");
    addOffOn(hState);
    writeInt32(hState, 0);
    setBoolean(hState);
    const HOBJ hInverter = registerProp(hOwn, "Inverter", kTypeInt32, kFlagsWritable, kOutputInverterIndex, "");
    addOffOn(hInverter);
    writeInt32(hInverter, 0);
    setBoolean(hInverter);

    setVisibility(hOutput, cvExpert);
    SetListVisibilityToExpertRecursively(firstEntryOf(hOutput));

    m_hOutputsChangedMethod = registerMethod(listOf(pDriver->GetMethodsList()), "PelkanSDigitalOutputsChangedStub@i",
                                             &ObjectHandlerCall, static_cast<CPelkanFunc*>(this), 0, kAppendIndex);
    check(hOutput, zvCompRegisterCallback(hOutput, m_hOutputsChangedMethod, ctChanged, kCallerFlag));
}

int CPelkanSFunc::DigitalInputReadCall(HOBJ hProperty, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                       ParamRecord*, size_t)
{
    auto* pFunc = static_cast<CDeviceFuncObj*>(ObjectFromUserRecords(pUserRecords, userRecordCount));
    if (pFunc == nullptr)
        return kObjectHandlerInvalidHandle;
    return pFunc->OnDigitalInputsRead(hProperty);
}

} // namespace zv
