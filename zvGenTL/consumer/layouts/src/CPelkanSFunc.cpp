// The S model's layout: its base properties and trigger source.
#include "gentlconsumer/CPelkanSFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GenICamAdapter.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/componentFlagSets.h"
#include "gentlconsumer/nodeMapLookups.h"
#include "gentlconsumer/pelkanListIndices.h"
#include "kelvane/kelvane.h"
#include "pelkanFeatureHelpers.h"

#include <algorithm>
#include <limits>
#include <string>

namespace zv {
namespace {

using namespace treecalls;

constexpr int32_t kAutoControlModeDeviceSpecific = 1;

// The legacy trigger modes the S models add, in this order.
struct LegacyTriggerMode
{
    const char* pName;
    int32_t value;
};
constexpr LegacyTriggerMode kExposureTriggerModes[] = {
    {"OnRisingEdge", 5}, {"OnFallingEdge", 4}, {"OnHighExpose", 6}, {"OnLowExpose", 7}};

} // namespace

CPelkanSFunc::CPelkanSFunc(CDriver* pDriver) : CPelkanStandardFunc(pDriver)
{
    Construct();
}

CPelkanSFunc::~CPelkanSFunc()
{
    // The lists go first: a component keeps its change method by address.
    try {
        for (const HOBJ hList : {m_hDigitalOutputs, m_hDigitalInputs})
            if (hList != INVALID_ID)
                CComponentAccessor(hList).deleteList();
        if (m_hOutputsChangedMethod != INVALID_ID && existsAt(m_hOutputsChangedMethod))
            CComponentAccessor(m_hOutputsChangedMethod).unregister();
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: ERROR: %s(%d)\n", "~CPelkanSFunc", e.getErrorString().c_str(),
                                  e.getErrorCode());
    }
    m_hDigitalOutputs = INVALID_ID;
    m_hDigitalInputs = INVALID_ID;
    m_hOutputsChangedMethod = INVALID_ID;
}

void CPelkanSFunc::CreateBaseCustom(HOBJ hList)
{
    RegisterOffset_pcProperty(hList);

    const HOBJ hMode = listEntryAt(hList, kCameraAutoControlModeIndex);
    if (hMode != INVALID_ID) {
        addTranslation(hMode, "DeviceSpecific", kAutoControlModeDeviceSpecific);
        writeInt32(hMode, kAutoControlModeDeviceSpecific);
    }

    RegisterPartialScanModeProperty(hList);
    RegisterSharpnessProperty(hList);

    GenApi::CIntegerPtr pClock = GetImplementedNode(GetGenICamAdapter()->GetNodeMap(), "AcquisitionPixelClock");
    if (!IsNodeReadable(pClock)) {
        GetLogWriter().writeWarning("%s: WARNING: The PixelClock_KHz feature is currently unsupported by this device. "
                                    "A firmware update will fix this.\n",
                                    "CreateBaseCustom");
    } else {
        const int32_t clock = clampInt32(pClock->GetValue());
        const HOBJ hClock =
            registerProp(listOf(hList), "PixelClock_KHz", kTypeInt32,
                         IsNodeWritable(pClock) ? kFlagsWritable : kFlagsReadOnly, kCameraPixelClockIndex, "");
        setDocString(hClock, "");
        addTranslation(hClock, std::to_string(clock).c_str(), clock);
        writeInt32(hClock, clock);
        setVisibility(hClock, cvExpert);
        ApplyNodeInfoToComponent(hClock, pClock->GetNode());
    }

    const HOBJ hTriggerMode = RegisterTriggerFeatures(hList, false);
    if (hTriggerMode != INVALID_ID) {
        for (const LegacyTriggerMode& mode : kExposureTriggerModes)
            addTranslation(hTriggerMode, mode.pName, mode.value);
    }

    RegisterAcquisitionFrameRateProperty(hList);
}

int CPelkanSFunc::OnCameraPropertyChangedCustom(HOBJ hComponent)
{
    const HOBJ hFrameRate = sibling(hComponent, kCameraFrameRateIndex);
    if (hFrameRate == INVALID_ID)
        return 0;
    const bool hidden = readOr(sibling(hComponent, kCameraTriggerModeIndex), 0) != 0 ||
                        readOr(sibling(hComponent, kCameraBinningModeIndex), 0) != 0 ||
                        readOr(sibling(hComponent, kCameraPartialScanModeIndex), 0) != 0;
    setFlag(hFrameRate, cfInvisible, hidden);
    return 0;
}

void CPelkanSFunc::WriteTriggerSource(HOBJ hProperty, const LineRecord& line)
{
    writeInt64(hProperty, line.selectorValue);
}

} // namespace zv
