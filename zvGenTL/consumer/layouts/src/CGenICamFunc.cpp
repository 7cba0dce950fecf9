// The "GenICam" layout: its construction, lists, request information, device controls and raw format.
#include "gentlconsumer/CGenICamFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/deviceControl.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlcodegen/classCollection.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/GenICamAdapterTLI.h"
#include "gentlconsumer/GenTLPort.h"
#include "gentlconsumer/ProcHeadGenTLConsumer.h"
#include "gentlconsumer/componentFlagSets.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/nodeMapLookups.h"

#include <string>

namespace zv {
namespace {

using namespace treecalls;

constexpr const char* kGenICamFuncClassName = "CGenICamFunc";
constexpr uint32_t kMethodIndexFirstFree = 0xFFFE;
// "The request couldn't be processed (internal error)".
constexpr int32_t kResultInternalError = static_cast<int32_t>(0x80000000u);

GenApi::CIntegerPtr integerNode(const GenApi::CNodeMapRef& nodeMap, const char* pName)
{
    return GenApi::CIntegerPtr(GetImplementedNode(nodeMap, pName));
}

} // namespace

TransportLayerParameterNodes::TransportLayerParameterNodes(const GenApi::CNodeMapRef& nodeMap)
    : m_pOffsetX(integerNode(nodeMap, "OffsetX")),
      m_pOffsetY(integerNode(nodeMap, "OffsetY")),
      m_pTLParamsLocked(integerNode(nodeMap, "TLParamsLocked"))
{
}

CGenICamFunc::CGenICamFunc(CDriver* pDriver) : CGenTLFunc(pDriver)
{
    try {
        BuildLayout();
    } catch (const Ezv&) {
        ReleaseLayoutMembers();
        throw;
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, kGenICamFuncClassName, __LINE__, GetLogWriter(), kGenICamFuncClassName);
        ReleaseLayoutMembers();
        throw EInternalError(e.GetDescription());
    }
}

void CGenICamFunc::BuildLayout()
{
    m_pTLParamNodes = std::make_unique<TransportLayerParameterNodes>(GetGenICamAdapter()->GetNodeMap());
    for (const HookedFeature& feature : kHookedFeatures) {
        ParamRecord records[2]{};
        records[0].type = prtPointer;
        records[0].value.ptrRep = this;
        records[1].type = prtInt64;
        records[1].value.int64Rep = feature.waitMode;
        GetGenICamAdapter()->RegisterFeatureWriteHook(feature.pName, &CGenICamFunc::AcquisitionSyncHook, records, 2);
    }
    GenApi::INode* pPayloadSize =
        GetMandatoryFeatures().m_pPayloadSize ? GetMandatoryFeatures().m_pPayloadSize->GetNode() : nullptr;
    if (pPayloadSize != nullptr && IsNodeReadable(GetMandatoryFeatures().m_pPayloadSize))
        m_hPayloadSizeCallback =
            GenApi::Register(pPayloadSize, *this, &CGenICamFunc::OnPayloadSizeChanged, GenApi::cbPostOutsideLock);
    CreateCameraList();
    StartPostProcessingThread();
}

void CGenICamFunc::ReleaseDeviceModuleMethod()
{
    // The module's change method calls into its adapter: it must not outlive it.
    try {
        if (m_hDeviceModuleMethod != INVALID_ID && existsAt(m_hDeviceModuleMethod))
            CComponentAccessor(m_hDeviceModuleMethod).unregister();
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: ERROR: %s(%d)\n", "~CGenICamFunc", e.getErrorString().c_str(),
                                  e.getErrorCode());
    }
    m_hDeviceModuleMethod = INVALID_ID;
}

void CGenICamFunc::ReleaseLayoutMembers()
{
    DeregisterPayloadSizeCallback();
    ReleaseDeviceModuleMethod();
    m_pTLParamNodes.reset();
    m_pDeviceModuleAdapter.reset();
    m_pDeviceModulePort.reset();
}

CGenICamFunc::~CGenICamFunc()
{
    // The post-processing thread calls into this layout: it ends before the layout's members go.
    StopAllAcquisitionActivity();
    try {
        DeregisterPayloadSizeCallback();
    } catch (...) {
        // A node map in trouble must not keep the rest from being released.
    }
    m_pTLParamNodes.reset();
    ReleaseDeviceModuleMethod();
    // The module adapter's lists refer to its nodes: the adapter goes before the port it reads through.
    m_pDeviceModuleAdapter.reset();
    m_pDeviceModulePort.reset();
}

void CGenICamFunc::CreateCameraList()
{
    SetTLParamsLocked(false);
    const HOBJ hSetting = GetDriver()->GetSettingTemplate();
    if (hSetting == INVALID_ID)
        throw EInvalidListID();
    m_hCameraList = CComponentAccessor(hSetting).createList("Camera", 0, kListReadWrite, kSettingCameraIndex);
    try {
        CComponentAccessor(m_hCameraList).setDocString("This list contains features to control the device");
        const HOBJ hTimeout = RegisterImageRequestTimeoutProperty(m_hCameraList, kCameraImageRequestTimeoutIndex);
        if (GetAcquisitionRun().IsUserControlled())
            writeInt32(hTimeout, 0);
        m_timeoutPropertyIndex = static_cast<uint16_t>(hTimeout & kIndexMask);
    } catch (...) {
        try {
            CComponentAccessor(m_hCameraList).deleteList();
        } catch (const Ezv&) {
            // The error being reported matters more than a list that cannot go.
        }
        m_hCameraList = INVALID_ID;
        throw;
    }
}

HOBJ CGenICamFunc::CreateRegisteredList(HOBJ hParentList, const char* pName, uint32_t flags, uint32_t index,
                                        const char* pDocString)
{
    const HOBJ hList = CComponentAccessor(hParentList).createList(pName, 0, flags, index);
    CComponentAccessor(hList).setDocString(pDocString);
    return hList;
}

void CGenICamFunc::CreateLayoutLists()
{
    if (m_hCameraList != INVALID_ID)
        CreateFeatureLists(m_hCameraList);
}

void CGenICamFunc::CreateFeatureLists(HOBJ hCameraList)
{
    const HOBJ hGenICam =
        CreateRegisteredList(hCameraList, "GenICam", kListReadWrite, kCameraGenICamIndex,
                             "This list contains all features that have been extracted from the GenICam description "
                             "file of the device");
    CComponentAccessor(hGenICam).setContentDescriptor(
        "Features extracted from the GenICam description file of the device");
    GetGenICamAdapter()->CreateFeatureListsFromRootCategories(hGenICam, GetPropertyChangedStub(), false,
                                                              GetGenICamAdapter()->GetChunkInfoFeatureNames());

    const HOBJ hGenTL = CreateRegisteredList(
        hCameraList, "GenTL", kListReadWriteNoSerialize, kCameraGenTLIndex,
        "This list contains all 'Device' and 'DataStream' module specific GenICam GenTL related features that have "
        "been extracted from the GenTL producers GenICam description files");
    GenICamAdapter::CreateFeaturesFromXML(const_cast<ILogMsgWriter*>(&GetLogWriter()), GetProducer(),
                                          GetDevicePelkan()->GetDeviceHandle(), m_pDeviceModulePort,
                                          m_pDeviceModuleAdapter, GetDriver()->GetMethodsList(), "Device", "Device",
                                          kMethodIndexFirstFree, hGenTL, kGenTLDeviceIndex, &m_hDeviceModuleMethod);
    const HOBJ hDataStreams = CreateRegisteredList(
        hGenTL, "DataStreams", kListReadWriteNoSerialize, kGenTLDataStreamsIndex,
        "This list contains one or multiple lists with features to control the different data streams of this "
        "driver instance");
    GetStreamChannels().ForEach(
        [hDataStreams](StreamChannelData& channel, uint32_t) { channel.CreateFeatureTree(0, hDataStreams); });
}

void CGenICamFunc::WriteSettingListCode(CodeGenerationData& output)
{
    const HOBJ hSetting = GetDriver()->GetSettingTemplate();
    if (hSetting != INVALID_ID)
        AddGenICamLayoutClasses(*this, hSetting, output);
}

int CGenICamFunc::Execute(CProcHead& head)
{
    auto* pData = dynamic_cast<CGenICamDeviceData*>(GetData(head.GetRequestNr()));
    auto* pHead = dynamic_cast<ProcHeadGenTLConsumer*>(&head);
    if (pData == nullptr || pHead == nullptr) {
        // Not a request of this device end: it goes back at once instead of waiting for a buffer that never comes.
        GetLogWriter().writeError("%s: request %d has no data object of the layout; not processed.\n", "Execute",
                                  static_cast<int>(head.GetRequestNr()));
        UncountPendingRequest(head);
        GetDriver()->QueueRequestResult(kResultInternalError, &head, 1);
        return 0;
    }
    ProcessRequest(*pData, *pHead);
    return 0;
}

void CGenICamFunc::ReleaseInternalBuffers()
{
    DeregisterPayloadSizeCallback();
    CGenTLFunc::ReleaseInternalBuffers();
}

std::unique_ptr<CFuncObj::CFuncObjData> CGenICamFunc::CreateData()
{
    return std::make_unique<CDataGenICam>();
}

TImageBufferPixelFormat CGenICamFunc::GetTransferFormat(HOBJ /*hSetting*/)
{
    // The Bayer conversion stage asks for the colour class (2 for a mosaic), not for the pixel format.
    return static_cast<TImageBufferPixelFormat>(GetRawFormat());
}

int CGenICamFunc::DeviceControl(int32_t code, const int64_t* pArguments, int32_t argumentCount)
{
    if (code == dcAbort)
        ReleasePendingCommandWaiters();
    else if (code == dcArrival)
        InvalidateDeviceModuleNodes();
    return CGenTLFunc::DeviceControl(code, pArguments, argumentCount);
}

uint32_t CGenICamFunc::GetRawFormat()
{
    if (GetCachedRawFormat() == 0)
        SetCachedRawFormat(GetRawFormatFromGenICamPixelFormat(true));
    return GetCachedRawFormat();
}

void CGenICamFunc::RegisterAdditionalRequestProperties(HOBJ hInfoList, RequestInfoItems& /*items*/)
{
    GetGenICamAdapter()->CreateChunkInfoFeatures(hInfoList, kChunkDataInfoIndex);
}

void CGenICamFunc::InvalidateDeviceModuleNodes()
{
    if (m_pDeviceModuleAdapter)
        m_pDeviceModuleAdapter->InvalidateNodes();
}

} // namespace zv
