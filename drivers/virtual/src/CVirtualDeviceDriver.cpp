#include "virelo/CVirtualDeviceDriver.h"

#include <string>
#include <utility>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/chainStages.h"
#include "driverframework/propertyTreeCalls.h"
#include "virelo/CVirtualDeviceFunc.h"
#include "virelo/DeviceVirtual.h"
#include "virelo/ProcHeadVirtualDevice.h"

namespace zv {

using namespace treecalls;

namespace {

constexpr uint32_t kRequestInfoListIndex = 6;
constexpr uint32_t kDriverStateIndex = 3;
constexpr uint32_t kCaptureBufferAlignmentIndex = 6;
constexpr int32_t kDriverStatePresent = 1;
constexpr int kImagingSubsystemIndex = 4;
constexpr int kBayerArgument = 0;
constexpr uint16_t kUserDataItemKey = 10;
constexpr uint32_t kUserDataSwitchFlags = cfReadAccess | cfWriteAccess | cfFixedSize;
constexpr int32_t kSwitchOn = 1;

} // namespace

CVirtualDeviceDriver::CVirtualDeviceDriver(DeviceVirtual& device) : CDriver(device)
{
    try {
        SetUp();
    } catch (const Ezv& error) {
        m_pLogWriter->writeError("%s: Exception while setting up the driver instance: %s(%d).\n",
                                 "CVirtualDeviceDriver", error.getErrorString().c_str(), error.getErrorCode());
        StopThreads();
        throw;
    } catch (...) {
        StopThreads();
        throw;
    }
}

CVirtualDeviceDriver::~CVirtualDeviceDriver()
{
    StopThreads();
}

void CVirtualDeviceDriver::SetUp()
{
    CreateImageProcessingLists(std::make_unique<CVirtualDeviceFunc>(this), kBayerArgument, CreateChainStage);
    RegisterAcquisitionMethods();
    CreateRecommendedListsForUIs();
    CreateDefRequest(m_hSettingTemplate, m_hRequestTemplate);
    CreateImagingSubsystemLists(kImagingSubsystemIndex, INVALID_ID);
    m_hBaseSetting = CreateSetting("Base", "");
    UpdateRequestArray();
    LoadSystem(CComponentAccessor(DeviceEntry(DeviceBase::eiFamily)).readString());
    if (const int result = StartWorkerThread(); result != 0)
        throw EInternalError("CVirtualDeviceDriver: the request worker did not start(" + std::to_string(result) + ")");
    AutoLoadSettings();
    UpdateFuncObjs();
    writeInt32(entryOf(firstEntryOf(m_hInfo), kDriverStateIndex), kDriverStatePresent);
    writeInt32(entryOf(firstEntryOf(m_hInfo), kCaptureBufferAlignmentIndex), kCaptureBufferAlignment);
    BindSystemSettingsCallback();
}

void CVirtualDeviceDriver::StopThreads() noexcept
{
    AbandonWaiters();
    ReleaseFuncObjBuffers();
    WaitForWorkerThread();
}

bool CVirtualDeviceDriver::IsRequestInfoPropertySupported(int code) const
{
    return code == kRequestInfoFrameID || code == kRequestInfoGain_dB;
}

std::unique_ptr<CProcHead> CVirtualDeviceDriver::CreateProcHead(HOBJ hRequestList)
{
    return std::make_unique<ProcHeadVirtualDevice>(hRequestList, *this);
}

void CVirtualDeviceDriver::RegisterAdditionalRequestProperties(HOBJ hRequestTemplate, RequestInfoItems& items)
{
    try {
        const HOBJ hInfo = boundEntry(firstEntryOf(hRequestTemplate), kRequestInfoListIndex);
        const HOBJ hUserData = registerProp(hInfo == INVALID_ID ? INVALID_ID : listOf(hInfo), "UserData", kTypeString,
                                            cfReadAccess, ProcHeadVirtualDevice::kUserDataInfoIndex, "");
        setDocString(hUserData, "A property containing arbitrary user data bound to this request");
        items.try_emplace(kUserDataItemKey, RequestInfoItem{"UserData", kUserDataSwitchFlags, kSwitchOn, 0});
    } catch (const Ezv& error) {
        m_pLogWriter->writeError("%s: Failed to register additional request properties(%s(%d)).\n",
                                 "RegisterAdditionalRequestProperties", error.getErrorString().c_str(),
                                 error.getErrorCode());
    }
}

size_t CVirtualDeviceDriver::CreateCustomFuncObjs(std::vector<CustomFuncObjRecord>& records)
{
    records.push_back(CustomFuncObjRecord{std::make_unique<CTapSortFunc>(this), ckFlatField, kTapSortChainKey});
    return records.size();
}

} // namespace zv
