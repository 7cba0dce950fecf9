// The driver object of a GenTL device: the layout's function object, its lists, system settings and statistics.
#include "gentlconsumer/CPelkan.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/chainStages.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/CGenICamFunc.h"
#include "gentlconsumer/CGenTLFunc.h"
#include "gentlconsumer/CPelkanFunc.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/ProcHeadGenTLConsumer.h"
#include "gentlconsumer/StreamChannelData.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/pelkanListIndices.h"

#include <genapi/GCException.h>

#include <algorithm>
#include <string>
#include <utility>

namespace zv {

using namespace treecalls;

namespace {

// Brings up, runs and tears down the driver object of one device. The constructor registers the
// object with its device and lets SetUp create the function object of the chosen interface layout,
// move it into the image processing lists, create the base setting, start the worker thread and
// then load stored settings. Cleanup takes this back and serves both a failed construction and the
// destructor. The later methods mostly fetch the function object through GetGenTLFunc and branch
// on IsDeviceSpecificLayout, since the classic and the GenICam layout offer different settings,
// lists and request properties.
constexpr const char* kPelkanClassName = "CPelkan";
constexpr int kImagingSubsystemIndex = 4;
constexpr int kBayerArgument = 0;
constexpr uint32_t kDriverStateIndex = 3;
constexpr int32_t kBehaviourUser = 1;
constexpr uint32_t kFamilyWithLegacyFirmware = 0x20000;
// "Statistics" entries the driver writes per request.
constexpr uint32_t kStatisticsLostImagesCount = 7;
constexpr uint32_t kStatisticsRetransmitCount = 10;
constexpr uint32_t kMissingPacketsRecoveredFlags = cfReadAccess | cfFixedSize;
constexpr const char* kMissingPacketsRecoveredDoc =
    "The number of missing packets which have been recovered by the driver by sending appropriate 'resend' commands "
    "to the device.";
constexpr const char* kNoMultipleSettings =
    "The current interface layout does not support the creation of multiple settings";

// A missing entry reads as empty text, so callers need no check of their own before passing the
// handle on.
std::string entryText(HOBJ hEntry)
{
    return hEntry == INVALID_ID ? std::string() : CComponentAccessor(hEntry).readValueAsString();
}

// 64-bit sum that stops at the largest value instead of wrapping.
int64_t saturatingAdd(int64_t value, uint64_t increment)
{
    // For a negative value INT64_MAX - value would overflow, so the room is held at INT64_MAX,
    // which also keeps the cast of the increment below in range. With value = INT64_MAX - 3 the
    // room is 3: an increment of 3 is added, one of 4 gives INT64_MAX.
    const uint64_t room = value < 0 ? static_cast<uint64_t>(INT64_MAX) : static_cast<uint64_t>(INT64_MAX - value);
    if (increment > room)
        return INT64_MAX;
    return value + static_cast<int64_t>(increment);
}

} // namespace

// Only one family is restricted, and there only versions that begin with "0.": "0.9" is refused,
// while "10.2" passes because its "0." sits at position 1. An empty version passes too.
bool IsSettingsAutoLoadAllowed(uint32_t familyCode, const std::string& firmwareVersion)
{
    return familyCode != kFamilyWithLegacyFirmware || firmwareVersion.find("0.") != 0;
}

CPelkan::CPelkan(DevicePelkan* pDevice) : CPelkan(pDevice, Setup{}) {}

CPelkan::CPelkan(DevicePelkan* pDevice, const Setup& setup)
    : CDriver(*pDevice, Options{setup.pLogWriter, 0}), m_pDevicePelkan(pDevice)
{
    m_pDevicePelkan->SetDriver(this);
    try {
        SetUp(setup);
    } catch (const GenICam::GenericException& exception) {
        // A GenICam exception leaves the constructor as EInternalError carrying the same
        // description; other exceptions are passed on unchanged.
        LogGenICamException(exception, kPelkanClassName, __LINE__, *m_pLogWriter);
        // The destructor does not run for an object whose constructor throws, so the cleanup has
        // to be called here.
        Cleanup();
        throw EInternalError(exception.GetDescription());
    } catch (...) {
        Cleanup();
        throw;
    }
}

CPelkan::~CPelkan()
{
    Cleanup();
}

// Picks the function object from the device's interface layout entry. An unrecognized family in
// the device specific layout falls back to the GenICam object, while an unknown layout value
// throws and so ends the construction.
std::unique_ptr<CGenTLFunc> CPelkan::CreateFunc(const Setup& setup)
{
    const int32_t layout = readInt32(DeviceEntry(DeviceBase::eiInterfaceLayout));
    const uint32_t family = m_pDevicePelkan->GetFamilyCode();
    if (layout == kLayoutDeviceSpecific) {
        m_pLogWriter->writeInformation("%s: The 'DeviceSpecific' interface layout has been declared deprecated for "
                                       "GenICam compliant devices. Please use the 'GenICam' layout instead.\n",
                                       kPelkanClassName);
        // A factory given in the setup replaces the default one. From either, null means that the
        // family is not recognized.
        std::unique_ptr<CGenTLFunc> pFunc = setup.makeDeviceSpecificFunc
                                                ? setup.makeDeviceSpecificFunc(this, family)
                                                : CreateDefaultDeviceSpecificFunc(this, family);
        if (pFunc)
            return pFunc;
        m_pLogWriter->writeError("%s: Unrecognized device type(%d) detected while device specific interface has been "
                                 "selected. Using GenICam interface\n",
                                 kPelkanClassName, static_cast<int>(family));
        return std::make_unique<CGenICamFunc>(this);
    }
    if (layout == kLayoutGenICam)
        return std::make_unique<CGenICamFunc>(this);
    throw EInternalError("Unsupported interface layout");
}

void CPelkan::SetUp(const Setup& setup)
{
    const HOBJ hLocations = DeviceEntry(DevicePelkan::eiDescriptionFileLocations);
    // Locations already present are kept; the update runs only for an existing list without
    // entries.
    if (hLocations != INVALID_ID && getParam(hLocations, pidEntryCount).value.uintRep == 0)
        m_pDevicePelkan->UpdateDescriptionFileLocations();

    std::unique_ptr<CGenTLFunc> pOwnedFunc = CreateFunc(setup);
    // Ownership moves into the processing lists below, but the rest of the setup still needs the
    // object, hence the plain pointer taken before the move.
    CGenTLFunc* const pFunc = pOwnedFunc.get();
    const bool isGenICamLayout = dynamic_cast<CPelkanFunc*>(pFunc) == nullptr &&
                                 readInt32(DeviceEntry(DeviceBase::eiInterfaceLayout)) == kLayoutGenICam;
    CreateImageProcessingLists(std::move(pOwnedFunc), kBayerArgument, CreateChainStage);

    const bool isUserControlled =
        readInt32(DeviceEntry(DeviceBase::eiAcquisitionStartStopBehaviour)) == kBehaviourUser;
    if (isUserControlled) {
        pFunc->GetAcquisitionRun().SetUserControlled(true);
        RegisterAcquisitionMethods();
    }

    CreateRecommendedListsForUIs();
    CreateDefRequest(m_hSettingTemplate, m_hRequestTemplate);
    CreateImagingSubsystemLists(kImagingSubsystemIndex, INVALID_ID);
    // The device-specific data list exists only from here on.
    if (isGenICamLayout)
        CreateDeviceSpecificDataListForLayout();
    // The qualified call is needed: this class's own CreateSetting throws outside the device
    // specific layout, yet the base setting must exist in both.
    m_hBaseSetting = CDriver::CreateSetting("Base", "");
    // In the classic layout this call copies the camera's present values into the new base
    // setting.
    pFunc->OnDigitalOutputsWrite(m_hBaseSetting);
    RegisterMissingPacketsRecovered();
    pFunc->InitExternalListAccess(CComponentAccessor(m_hBaseSetting).findComponent("Camera", 0, 1));

    UpdateComponentFlags();
    UpdateRequestArray();
    LoadSystem(entryText(DeviceEntry(DeviceBase::eiFamily)));

    // A result other than 0 becomes an exception, so that the constructor runs Cleanup instead of
    // leaving a driver without its worker.
    if (const int result = StartWorkerThread(); result != 0)
        throw EInternalError("CPelkan: the request worker did not start(" + std::to_string(result) + ")");
    pFunc->SetErrorListenerThreadActive(true);

    if (ShouldAutoLoadSettings())
        AutoLoadSettings();
    UpdateFuncObjs();
    writeInt32(entryOf(firstEntryOf(m_hInfo), kDriverStateIndex), kStatePresent);
    ConfigureSystemSettings(isUserControlled);
}

// A device without a firmware version entry yields empty text and may therefore load its settings.
bool CPelkan::ShouldAutoLoadSettings()
{
    return IsSettingsAutoLoadAllowed(m_pDevicePelkan->GetFamilyCode(),
                                     entryText(DeviceEntry(DeviceBase::eiFirmwareVersion)));
}

void CPelkan::RegisterMissingPacketsRecovered()
{
    m_hMissingPacketsRecovered = registerProp(listOf(m_hStatistics), "MissingPacketsRecovered", kTypeInt64,
                                              kMissingPacketsRecoveredFlags, kStatisticsMissingPacketsRecovered);
    // Starts at 0 because UpdateDeviceSpecificStatistics reads the stored number and adds to it.
    writeInt64(m_hMissingPacketsRecovered, 0);
    setVisibility(m_hMissingPacketsRecovered, cvExpert);
    setDocString(m_hMissingPacketsRecovered, kMissingPacketsRecoveredDoc);
}

// The two entries are shown in turn: with user controlled acquisition the idle time is hidden and
// the wait on stop is visible, otherwise the reverse. Entries that are not bound or hold no
// component are skipped.
void CPelkan::ConfigureSystemSettings(bool isUserControlled)
{
    BindSystemSettingsCallback();
    const HOBJ hFirst = firstEntryOf(m_hSystem);
    const HOBJ hIdleTime = boundEntry(hFirst, CGenTLFunc::kSettingAcquisitionIdleTimeMax);
    if (hIdleTime != INVALID_ID && hasComponentAt(hIdleTime))
        setFlag(hIdleTime, cfInvisible, isUserControlled);
    const HOBJ hWaitOnStop = boundEntry(hFirst, CGenTLFunc::kSettingWaitForPendingRequestsOnStopEnable);
    if (hWaitOnStop != INVALID_ID && hasComponentAt(hWaitOnStop))
        setFlag(hWaitOnStop, cfInvisible, !isUserControlled);
}

void CPelkan::Cleanup() noexcept
{
    if (m_boCleanedUp)
        return;
    // Set before the work starts, so a further call returns at once.
    m_boCleanedUp = true;
    // Waiters are given up first, then the worker is waited for, and only then are the buffers
    // released, as the worker may use them until it ends.
    AbandonWaiters();
    WaitForWorkerThread();
    try {
        ReleaseFuncObjBuffers();
    } catch (const Ezv& error) {
        m_pLogWriter->writeError("%s: ERROR!!! %s(%d)\n", "Cleanup", error.getErrorString().c_str(),
                                 error.getErrorCode());
    } catch (const GenICam::GenericException& exception) {
        LogGenICamException(exception, "Cleanup", __LINE__, *m_pLogWriter);
    }
    // Reached after a logged release error as well, so the device does not keep a pointer to a
    // driver that is going away.
    m_pDevicePelkan->SetDriver(nullptr);
}

// Null when there is no function object or it is of another kind; callers test for it.
CGenTLFunc* CPelkan::GetGenTLFunc() const
{
    return dynamic_cast<CGenTLFunc*>(GetDeviceFuncObj());
}

// Tests the object in use, not the configured layout entry. After a fallback to the GenICam object
// the answer is therefore false.
bool CPelkan::IsDeviceSpecificLayout() const
{
    return dynamic_cast<CPelkanFunc*>(GetDeviceFuncObj()) != nullptr;
}

HOBJ CPelkan::CreateSetting(const std::string& name, const std::string& baseName)
{
    if (!IsDeviceSpecificLayout())
        throw EFeatureNotAvailable(kNoMultipleSettings);
    return CDriver::CreateSetting(name, baseName);
}

bool CPelkan::IsRequestInfoPropertySupported(int code) const
{
    switch (code) {
    case kRequestInfoFrameID:
    case kRequestInfoExposeTime_us:
    case kRequestInfoGain_dB:
    case kRequestInfoMissingData_pc:
        return true;
    case kRequestInfoVideoChannel:
        return IsDeviceSpecificLayout();
    default:
        return false;
    }
}

std::unique_ptr<CProcHead> CPelkan::CreateProcHead(HOBJ hRequestList)
{
    // UpdateDeviceSpecificStatistics casts its head back to this type to read the packet counters.
    return std::make_unique<ProcHeadGenTLConsumer>(hRequestList, *this);
}

void CPelkan::RegisterAdditionalRequestProperties(HOBJ hRequestTemplate, RequestInfoItems& items)
{
    CGenTLFunc* const pFunc = GetGenTLFunc();
    if (pFunc == nullptr)
        return;
    // The classic layout takes the request list, the GenICam layout the request's "Info" list.
    const HOBJ hTarget =
        IsDeviceSpecificLayout() ? hRequestTemplate : CComponentAccessor(hRequestTemplate).findComponent("Info", 0, 1);
    if (hTarget != INVALID_ID)
        pFunc->RegisterAdditionalRequestProperties(hTarget, items);
}

int CPelkan::OnSystemSettingsUpdated()
{
    CGenTLFunc* const pFunc = GetGenTLFunc();
    return pFunc != nullptr ? pFunc->UpdateSystemSettings(m_hSystem) : 0;
}

void CPelkan::AddRecommendedLists(std::vector<std::string>& paths)
{
    if (!IsDeviceSpecificLayout())
        return;
    const auto info = std::find(paths.begin(), paths.end(), "Info");
    // Goes directly before "Info": {"Camera", "Info"} becomes {"Camera", "IOSubSystem", "Info"}.
    // Without "Info" the search gives the end, and the entry is appended.
    paths.insert(info, "IOSubSystem");
}

void CPelkan::UpdateDeviceSpecificStatistics(int /*requestResult*/, CProcHead* pHead, int reset)
{
    CGenTLFunc* const pFunc = GetGenTLFunc();
    if (pFunc == nullptr)
        return;
    // A reset clears the stream channels' counters under the acquisition lock and returns without
    // writing a property here.
    if (reset != 0) {
        std::lock_guard<CCriticalSection> lock(pFunc->GetAcquisitionLock());
        pFunc->GetStreamChannels().ResetStatistics();
        return;
    }
    const uint64_t lost = pFunc->GetTotalUnderrunCount();
    // The underrun count is already a total, so it replaces the old value. The property is 32 bits
    // wide, and larger totals stay at INT32_MAX.
    writeInt32(m_hStatisticsEntries[kStatisticsLostImagesCount],
               static_cast<int32_t>(std::min<uint64_t>(lost, static_cast<uint64_t>(INT32_MAX))));
    const auto* pRequest = dynamic_cast<const ProcHeadGenTLConsumer*>(pHead);
    if (pRequest == nullptr)
        return;
    // These counters belong to one request and are added to the stored sums; a count of 0 saves
    // the read and the write.
    if (pRequest->m_retransmitsIssued != 0) {
        const HOBJ hRetransmits = m_hStatisticsEntries[kStatisticsRetransmitCount];
        writeInt64(hRetransmits, saturatingAdd(readInt64(hRetransmits), pRequest->m_retransmitsIssued));
    }
    if (pRequest->m_packetsRecovered != 0 && m_hMissingPacketsRecovered != INVALID_ID)
        writeInt64(m_hMissingPacketsRecovered,
                   saturatingAdd(readInt64(m_hMissingPacketsRecovered), pRequest->m_packetsRecovered));
}

bool CPelkan::PostDeviceControl(int32_t code, uint64_t parameter, CEvent* pDoneEvent)
{
    // The base class answers with a number, of which only 1 counts as success.
    return CDriver::PostDeviceControl(static_cast<uint32_t>(code), parameter, pDoneEvent) == 1;
}

bool CPelkan::IsWorkerRunning() const
{
    return CDriver::IsWorkerRunning();
}

bool CPelkan::IsErrorListenerRunning() const
{
    const CGenTLFunc* const pFunc = GetGenTLFunc();
    return pFunc != nullptr && pFunc->GetErrorListenerThread().isRunning();
}

void CPelkan::SetDriverState(int32_t state)
{
    // The same entry that SetUp sets to kStatePresent near its end.
    writeInt32(entryOf(firstEntryOf(m_hInfo), kDriverStateIndex), state);
}

} // namespace zv
