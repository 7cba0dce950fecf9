// The X model's layout: construction, base properties, trigger source and sensor update.
#include "gentlconsumer/CPelkanXFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/CProcHead.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GenICamAdapter.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/componentFlagSets.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/nodeMapLookups.h"
#include "gentlconsumer/pelkanListIndices.h"
#include "kelvane/kelvane.h"

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>

namespace zv {
namespace {

using namespace treecalls;

constexpr const char* kPelkanXFuncClassName = "CPelkanXFunc";
// The value of the "DeviceSpecific" entry that CreateBaseCustom adds to the auto control mode and
// selects.
constexpr int32_t kAutoControlDeviceSpecific = 1;

// A device with more fixed presets or knee points than this describes nonsense; no list is built for it.
constexpr int64_t kMaxHDRListCount = 256;

// Tells whether the device has the feature at all. One that is merely locked or unavailable at the
// moment still counts.
bool isImplementedNode(GenApi::IBase* pNode)
{
    return pNode != nullptr && pNode->GetAccessMode() != GenApi::NI;
}

// Every available entry of pEnum as a dictionary entry of hProp; entries outside 32 bits are left out.
void registerInt32EntriesFromEnumeration(HOBJ hProp, const GenApi::CEnumerationPtr& pEnum)
{
    GenApi::NodeList_t entries;
    pEnum->GetEntries(entries);
    for (GenApi::INode* pNode : entries) {
        auto* pEntry = dynamic_cast<GenApi::IEnumEntry*>(pNode);
        if (pEntry == nullptr || !GenApi::IsAvailable(pEntry->GetAccessMode()))
            continue;
        const int64_t value = pEntry->GetValue();
        // The property holds 32-bit values, so an entry such as 4294967296 would be cut to 0 and
        // stand for something else.
        if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
            addTranslation(hProp, pEntry->GetSymbolic().c_str(), value);
    }
}

// Counts all entries, including those that are not available now.
int64_t entryCount(const GenApi::CEnumerationPtr& pEnum)
{
    GenApi::NodeList_t entries;
    pEnum->GetEntries(entries);
    return static_cast<int64_t>(entries.size());
}

// A count the list builder takes, or -1 when the device's value is out of range.
int32_t listCount(int64_t count)
{
    // 0 to 256 pass unchanged; 257 or a negative count gives -1, which CreateBaseCustom takes as
    // the sign to leave HDR out.
    return count >= 0 && count <= kMaxHDRListCount ? static_cast<int32_t>(count) : -1;
}

} // namespace

CPelkanXFunc::CPelkanXFunc(CDriver* pDriver)
    : CPelkanStandardFunc(pDriver),
      m_commandSleep([](uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }),
      m_hdrFeatures(GetGenICamAdapter()->GetNodeMap()), m_lutFeatures(GetGenICamAdapter()->GetNodeMap())
{
    // Called in the body because the base and the HDR and LUT feature members are complete by
    // then, and virtual calls reach the overrides of this class.
    Construct();
    LogFirmwareSource();
}

CPelkanXFunc::~CPelkanXFunc() = default;

void CPelkanXFunc::LogFirmwareSource()
{
    const GenApi::CNodeMapRef& nodeMap = GetGenICamAdapter()->GetNodeMap();
    try {
        // The names are tried in this order, and the first one the device implements ends the
        // search. A device with neither gets no log line.
        for (const char* pName : {"zvDeviceFirmwareSource", "FirmwareSource"}) {
            const GenApi::CEnumerationPtr pSource(GetImplementedNode(nodeMap, pName));
            if (pSource) {
                GetLogWriter().writeInformation("%s: Firmware has been loaded from %s.\n", kPelkanXFuncClassName,
                                                pSource->ToString().c_str());
                return;
            }
        }
    } catch (const GenICam::GenericException& e) {
        // Only a log line: the device opens anyway.
        LogGenICamException(e, kPelkanXFuncClassName, __LINE__, GetLogWriter());
    }
}

// Adds the properties this model has beyond the standard layout, each depending on the features
// the device reports.
void CPelkanXFunc::CreateBaseCustom(HOBJ hList)
{
    const HOBJ hCameraList = listOf(hList);
    const HOBJ hFirst = firstEntryOf(hList);

    // Such a device gets the additional mode and also starts in it.
    if (isImplementedNode(m_features.ExposureAutoUpperLimit)) {
        const HOBJ hMode = entryOf(hFirst, kCameraAutoControlModeIndex);
        addTranslation(hMode, "DeviceSpecific", kAutoControlDeviceSpecific);
        writeInt32(hMode, kAutoControlDeviceSpecific);
    }

    const HDRFeatures& hdr = m_hdrFeatures;
    if (hdr.HDRFeaturesComplete || hdr.DualKneeFeaturesComplete) {
        int64_t kneePoints = 2;
        int64_t fixedModes = 0;
        if (hdr.HDRFeaturesComplete) {
            const int64_t maximum = hdr.HDRParameterIndex->GetMax();
            // The index counts from 0, so a maximum of 5 means 6 knee points. The comparison comes
            // before the addition, which could otherwise overflow; a maximum of 256 or more gives
            // -1 and fails the check below.
            kneePoints = maximum < kMaxHDRListCount ? maximum + 1 : -1;
            // One entry is not counted as a fixed mode: four entries give three.
            fixedModes = entryCount(hdr.HDRMode) - 1;
        } else {
            fixedModes = entryCount(hdr.zvHDRSelector) - 1;
        }
        // An empty enumeration gives -1 above. It is raised to 0 so that it is not mistaken for a
        // count out of range.
        fixedModes = fixedModes < 0 ? 0 : fixedModes;
        if (listCount(kneePoints) < 0 || listCount(fixedModes) < 0) {
            GetLogWriter().writeWarning("%s: WARNING: The HDR features of this device report %lld knee points and "
                                        "%lld fixed modes; HDR is left out.\n",
                                        "CreateBaseCustom", static_cast<long long>(kneePoints),
                                        static_cast<long long>(fixedModes));
        } else {
            RegisterHDRFeatures(static_cast<uint16_t>(kCameraHDRControlIndex), listCount(kneePoints),
                                listCount(fixedModes), true);
        }
    }

    RegisterOffset_pcProperty(hList);

    const GenApi::CEnumerationPtr& pClock = m_features.DeviceClockFrequency;
    if (pClock && IsNodeReadable(pClock)) {
        const bool isWritable = pClock->GetAccessMode() == GenApi::RW;
        const HOBJ hClock = registerProp(hCameraList, "PixelClock_KHz", kTypeInt32,
                                         isWritable ? kFlagsWritable : kFlagsReadOnly, kCameraPixelClockIndex);
        setVisibility(hClock, cvExpert);
        ApplyNodeInfoToComponent(hClock, pClock->GetNode());
        registerInt32EntriesFromEnumeration(hClock, pClock);
        // A clock value outside 32 bits is not written, and the property keeps its initial value.
        const int64_t value = pClock->GetIntValue();
        if (value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max())
            writeInt32(hClock, static_cast<int32_t>(value));
    } else {
        GetLogWriter().writeWarning("%s: WARNING: The PixelClock_KHz feature is currently unsupported by this device. "
                                    "A firmware update will fix this.\n",
                                    "CreateBaseCustom");
    }

    RegisterTriggerFeatures(hList, true);

    // The frame rate node is usually writable only while this switch is on, so it is set before
    // the property is registered from that node.
    if (IsNodeWritable(m_features.AcquisitionFrameRateEnable))
        m_features.AcquisitionFrameRateEnable->SetIntValue(1, true);

    RegisterAcquisitionFrameRateProperty(hList);
}

int CPelkanXFunc::OnCameraPropertyChangedCustom(HOBJ hComponent)
{
    const int32_t triggerMode = readInt32(entryOf(hComponent, kCameraTriggerModeIndex));
    const HOBJ hFrameRate = entryOf(hComponent, kCameraFrameRateIndex);
    // The flag is set in both directions, so the frame rate shows up again when the trigger mode
    // returns to 0.
    if (hasComponentAt(hFrameRate))
        setFlag(hFrameRate, cfInvisible, triggerMode != 0);
    return 0;
}

void CPelkanXFunc::WriteTriggerSource(HOBJ hProperty, const LineRecord& line)
{
    writeString(hProperty, line.lineName);
}

void CPelkanXFunc::SnapshotRequestSettingX(CData& data, HOBJ hCamera)
{
    const HOBJ hFirst = firstEntryOf(hCamera);
    // Without the feature the field keeps its earlier value.
    if (m_features.AcquisitionBurstFrameCount)
        data.m_burstFrameCount = readInt64(entryOf(hFirst, kCameraBurstFrameCountIndex));
    if (m_hdrFeatures.HDRFeaturesComplete || m_hdrFeatures.DualKneeFeaturesComplete)
        SnapshotHDR(data, hCamera);
}

void CPelkanXFunc::SnapshotRequestSetting(CProcHead& head)
{
    // The base part comes first. It fills the common fields and throws if the data object has the
    // wrong type, before anything of this model is read.
    CPelkanStandardFunc::SnapshotRequestSetting(head);
    CData& data = StandardDataOf(head);
    const HOBJ hCamera = entryOf(head.GetSettingFirstEntry(), kSettingCameraIndex);
    // The reads for this model do not check each entry as existingSettingEntry does, so a missing
    // camera list has to be reported here.
    if (!hasComponentAt(hCamera))
        throwPropertyTreeError(hCamera, KELVANE_COMPONENT_NOT_FOUND);
    SnapshotRequestSettingX(data, hCamera);
    SnapshotLUT(data, head);
}

void CPelkanXFunc::UpdateSensorBurstCount(const CData& data)
{
    const CData& applied = m_appliedSetting;
    // Nothing to do for an unchanged count, or when the device has no frame burst start selector,
    // which a negative value stands for.
    if (applied.m_burstFrameCount == data.m_burstFrameCount || m_frameBurstStartSelectorValue < 0)
        return;
    // Selected before the count is written, so that the count goes to the burst trigger. The
    // selector is left there; the standard update selects its own trigger for each record it
    // writes.
    if (IsNodeWritable(m_features.TriggerSelector))
        m_features.TriggerSelector->SetIntValue(m_frameBurstStartSelectorValue, true);
    if (IsNodeWritable(m_features.AcquisitionBurstFrameCount))
        m_features.AcquisitionBurstFrameCount->SetValue(data.m_burstFrameCount, true);
}

void CPelkanXFunc::UpdateSensorCustom(CData& data, CProcHead& head)
{
    // The steps of this model run before the standard update, which overwrites the controller
    // switches, the auto control mode and the exposure mode in m_appliedSetting. Up to that call
    // these still describe the previous setting.
    UpdateSensorBurstCount(data);
    UpdateSensorHDR(data);
    UpdateSensorLUT(data, head);
    CPelkanStandardFunc::UpdateSensorCustom(data, head);
}

} // namespace zv
