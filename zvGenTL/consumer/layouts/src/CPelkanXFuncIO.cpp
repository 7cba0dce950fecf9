// The X model's digital I/O lists and output methods.
#include "gentlconsumer/CPelkanXFunc.h"

#include "base/Exceptions.h"
#include "base/propertyTreeValues.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/componentFlagSets.h"
#include "gentlconsumer/nodeMapLookups.h"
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

// Entries of the driver's "IOSubSystem" list.
constexpr uint32_t kDigitalOutputsIndex = 0;
constexpr uint32_t kDigitalInputsIndex = 1;

uint32_t entryCountOf(HOBJ hList)
{
    return static_cast<uint32_t>(getParam(hList, pidEntryCount).value.uintRep);
}

} // namespace

bool CPelkanXFunc::GetLineInfo(const DigitalIOFeatures& block, size_t i, int64_t blockIndex, LineRecord& record,
                               int64_t userOutput)
{
    if (i >= block.LineSelectorEntries.size())
        return false;
    if (!block.LineMode)
        throw EFeatureNotAvailable("The device selects its digital lines with 'LineSelector' but has no 'LineMode', "
                                   "which the 'DeviceSpecific' interface layout needs to tell inputs from outputs");
    block.LineSelector->FromString(block.LineSelectorEntries[i].c_str(), true);
    const std::string mode = block.LineMode->ToString().c_str();
    const bool isInput = mode == "Input";
    const bool isOutput = mode == "Output";
    if (!isInput && !isOutput)
        return true;
    record.lineName = block.LineSelector->ToString().c_str();
    record.selectorValue = block.LineSelector->GetIntValue();
    record.ioBlockIndex = blockIndex;
    record.kind = isInput ? LineRecord::kKindInput : LineRecord::kKindOutput;
    if (isInput)
        return true;
    // A source the line lacks stays -1: its mode is not offered or leaves the line alone.
    record.sourceExposureActive = entryValueOr(block.LineSource, "ExposureActive");
    if (GenApi::IEnumEntry* pEntry = GetWritableEnumEntryByName(block.LineSource, "zvExposureAndAcquisitionActive",
                                                                "ExposureAndAcquisitionActive"))
        record.sourceExposureAndAcquisitionActive = pEntry->GetValue();
    if (GenApi::IEnumEntry* pEntry =
            GetWritableEnumEntryByName(block.LineSource, "zvTemperatureOutOfRange", "TemperatureOutOfRange"))
        record.sourceTemperatureOutOfRange = pEntry->GetValue();
    record.sourceOff = entryValueOr(block.LineSource, "Off");
    const std::string userOutputName = "UserOutput" + std::to_string(userOutput);
    const int64_t userSource = entryValueOr(block.LineSource, userOutputName);
    if (userSource != -1) {
        record.sourceUserOutput = userSource;
        record.userOutputSelectorValue = entryValueOr(block.UserOutputSelector, userOutputName);
    }
    return true;
}

int CPelkanXFunc::DigitalInputReadCall(HOBJ hProperty, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                       ParamRecord*, size_t)
{
    auto* pFunc = static_cast<CDeviceFuncObj*>(ObjectFromUserRecords(pUserRecords, userRecordCount));
    if (pFunc == nullptr)
        return kObjectHandlerInvalidHandle;
    return pFunc->OnDigitalInputsRead(hProperty);
}

void CPelkanXFunc::CreateIOSubSystem()
{
    CDriver* pDriver = GetDriver();
    if (pDriver == nullptr)
        throw EInternalError("CreateIOSubSystem needs a driver");
    const HOBJ hDriverData = pDriver->GetDriverData();
    m_hIOSubSystem = childEntry(hDriverData, kDriverDataIOSubSystemIndex);
    if (m_hIOSubSystem == INVALID_ID || CComponentAccessor(m_hIOSubSystem).getStringParam(pidName) != "IOSubSystem")
        m_hIOSubSystem = pDriver->CreateIOSubSystemList(hDriverData);
    m_hDigitalOutputs = createIOList(m_hIOSubSystem, "DigitalOutputs", kDigitalOutputsIndex);
    m_hDigitalInputs = createIOList(m_hIOSubSystem, "DigitalInputs", kDigitalInputsIndex);

    const bool hasInverter = m_ioFeatures.LineInverter && m_ioFeatures.LineInverter->GetAccessMode() != GenApi::NI;
    int64_t userOutput = 0;
    for (size_t i = 0; i < m_ioFeatures.LineSelectorEntries.size(); ++i) {
        auto pRecord = std::make_unique<LineRecord>();
        GetLineInfo(m_ioFeatures, i, 0, *pRecord, userOutput);
        LineRecord* pLine = pRecord.get();
        if (pRecord->kind == LineRecord::kKindOutput) {
            const std::string name = "GP-OUT" + std::to_string(entryCountOf(m_hDigitalOutputs));
            const HOBJ hOutput = CComponentAccessor(m_hDigitalOutputs).createList(name, 0, kListFlags, kFirstFreeIndex);
            m_lineRecords.insert(std::move(pRecord));
            setPointerParam(hOutput, pLine);
            const HOBJ hOwn = listOf(hOutput);
            const HOBJ hMode = registerProp(hOwn, "Mode", kTypeInt32, kFlagsWritable, kOutputModeIndex, "");
            addTranslation(hMode, "Manual", kModeManual);
            addTranslation(hMode, "ExposureActive", kModeExposureActive);
            if (pLine->sourceExposureAndAcquisitionActive != -1)
                addTranslation(hMode, "ExposureAndAcquisitionActive", kModeExposureAndAcquisitionActive);
            if (pLine->sourceTemperatureOutOfRange != -1)
                addTranslation(hMode, "TemperatureOutOfRange", kModeTemperatureOutOfRange);
            writeInt32(hMode, kModeManual);
            const HOBJ hState = registerProp(hOwn, "State", kTypeInt32, kFlagsWritable, kOutputStateIndex, "");
            addOffOn(hState);
            setBoolean(hState);
            if (hasInverter) {
                const HOBJ hInverter =
                    registerProp(hOwn, "Inverter", kTypeInt32, kFlagsWritable, kOutputInverterIndex, "");
                addOffOn(hInverter);
                writeInt32(hInverter, 0);
                setBoolean(hInverter);
            }
            setVisibility(hOutput, cvExpert);
            SetListVisibilityToExpertRecursively(firstEntryOf(hOutput));
            ++userOutput;
        } else if (pRecord->kind == LineRecord::kKindInput) {
            m_lineRecords.insert(std::move(pRecord));
            const std::string name = "GP-IN" + std::to_string(entryCountOf(m_hDigitalInputs));
            const HOBJ hInput =
                registerProp(listOf(m_hDigitalInputs), name.c_str(), kTypeInt32, kFlagsReadOnly, kFirstFreeIndex, "");
            addOffOn(hInput);
            setPointerParam(hInput, pLine);
            setBoolean(hInput);
            // Reading an input asks the camera for the line's state first.
            const uint64_t hReadCallback =
                CreateCallback(TCallbackSlot::DigitalInputs, &CPelkanXFunc::DigitalInputReadCall);
            check(hInput, zvCompAttachCallback(hInput, hReadCallback, kCallerFlag));
        }
    }
    RegisterOutputMethod();
}

void CPelkanXFunc::RegisterOutputMethod()
{
    const HOBJ hMethod = registerMethod(listOf(GetDriver()->GetMethodsList()), "PelkanXDigitalOutputsChangedStub@i",
                                        &ObjectHandlerCall, static_cast<CPelkanFunc*>(this), 0, kAppendIndex);
    // A change of an output list or of a property in it calls the method with the changed component.
    for (HOBJ hOutput = firstEntryOf(m_hDigitalOutputs); hOutput != INVALID_ID && hasComponentAt(hOutput);
         hOutput = getHandleParam(hOutput, pidNextSibling))
        check(hOutput, zvCompRegisterCallback(hOutput, hMethod, ctChanged, kCallerFlag));
}

} // namespace zv
