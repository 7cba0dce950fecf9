// The GenICam adapter's construction, write statistics, category texts, component flags and polling switch.
#include "gentlconsumer/GenICamAdapter.h"

#include "base/CCompAccessLockScope.h"
#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/threadNames.h"

#include <algorithm>
#include <mutex>

namespace zv {

namespace {

constexpr const char* kPollingThreadName = "C_PT";

// Serialises node-map creation across every adapter of the process.
CCriticalSection& nodeMapCreationLock()
{
    static CCriticalSection s_lock;
    return s_lock;
}

constexpr const char* kCategoryDisplayTexts[] = {
    "Image Format Control", "Acquisition Control", "Counter And Timer Control", "Event Control",
    "Analog Control",       "LUT Control",         "GenICam Control",           "Transport Layer Control",
    "User Set Control",     "Chunk Data Control",  "File Access Control",       "Color Transformation Control",
    "Action Control",       "Device Control",      "Digital I/O Control",
};

std::string pollingThreadName(const std::string& prefix)
{
    const size_t room = kMaxThreadNameBytes - std::char_traits<char>::length(kPollingThreadName);
    return prefix.substr(0, room) + kPollingThreadName;
}

} // namespace

GenICamAdapter::GenICamAdapter(const std::string& description, bool boZipped, ILogMsgWriter* pLogWriter)
    : m_pLogWriter(pLogWriter)
{
    {
        std::scoped_lock lock(nodeMapCreationLock());
        GenApi::CNodeMapFactory factory(boZipped ? GenApi::ContentType_ZippedXml : GenApi::ContentType_Xml,
                                        description.data(), description.size());
        m_nodeMap._Create(factory);
    }
    GenApi::CCategoryPtr pRoot(m_nodeMap._GetNode("Root"));
    if (!pRoot.IsValid()) {
        m_pLogWriter->writeError("%s: Cannot locate root category in the description data.\n", "GenICamAdapter");
        throw GenICam::PropertyException("Cannot locate the root category in the description data");
    }
    std::set<GenApi::INode*> visited;
    CollectFeaturesWithAllNode(pRoot->GetNode(), visited, 0);
    pRoot->GetFeatures(m_rootFeatures);
    if (m_rootFeatures.empty()) {
        m_pLogWriter->writeError("%s: The device descriptions root category has no sub-features.\n", "GenICamAdapter");
        throw GenICam::PropertyException("The device descriptions root category has no sub-features");
    }
    for (GenApi::IValue* pFeature : m_rootFeatures)
        m_rootFeatureNames.insert(pFeature->GetNode()->GetName());

    const ParamRecord self = treecalls::pointerRecord(this);
    uint64_t hRead = 0;
    treecalls::check(INVALID_ID, zvCompCreateCallback(ctPropRead, &GenICamAdapter::PropertyReadCallback, &self, 1,
                                                      &hRead, treecalls::kCallerFlag));
    m_phOnPropertyReadCallback = std::make_unique<uint64_t>(hRead);
    uint64_t hRefresh = 0;
    const int result = zvCompCreateCallback(ctUpdateRequest, &GenICamAdapter::RefreshComponentCacheCallback, &self, 1,
                                            &hRefresh, treecalls::kCallerFlag);
    if (result != 0) {
        zvCompDeleteCallback(*m_phOnPropertyReadCallback, treecalls::kCallerFlag);
        treecalls::check(INVALID_ID, result);
    }
    m_phOnRefreshCallback = std::make_unique<uint64_t>(hRefresh);
}

GenICamAdapter::~GenICamAdapter()
{
    StopPollingThread();
    m_featureWriteHooks.clear();
    if (m_phOnPropertyReadCallback)
        zvCompDeleteCallback(*m_phOnPropertyReadCallback, treecalls::kCallerFlag);
    if (m_phOnRefreshCallback)
        zvCompDeleteCallback(*m_phOnRefreshCallback, treecalls::kCallerFlag);
}

void GenICamAdapter::CollectFeaturesWithAllNode(GenApi::INode* pNode, std::set<GenApi::INode*>& visited, size_t depth)
{
    GenApi::CCategoryPtr pCategory(pNode);
    // A description whose categories contain each other must not recurse without end.
    if (!pCategory.IsValid() || depth > kMaxCategoryDepth || !visited.insert(pNode).second)
        return;
    GenApi::FeatureList_t features;
    pCategory->GetFeatures(features);
    for (GenApi::IValue* pFeature : features) {
        GenApi::INode* pFeatureNode = pFeature->GetNode();
        const std::string name = pFeatureNode->GetName();
        if (m_nodeMap._GetNode(name + "All") != nullptr)
            m_featuresWithAllNode.insert(name);
        if (pFeatureNode->GetPrincipalInterfaceType() == GenApi::intfICategory)
            CollectFeaturesWithAllNode(pFeatureNode, visited, depth + 1);
    }
}

void GenICamAdapter::ResetPropertyWriteCount(HOBJ) {}

void GenICamAdapter::CountPropertyWrite(HOBJ) {}

void GenICamAdapter::OnFloatFeatureWritten(GenApi::INode*, double) {}

const char* GenICamAdapter::GetCategoryDisplayText(int index)
{
    constexpr int count = static_cast<int>(sizeof(kCategoryDisplayTexts) / sizeof(kCategoryDisplayTexts[0]));
    return index >= 0 && index < count ? kCategoryDisplayTexts[index] : nullptr;
}

const std::map<std::string, std::string>& GenICamAdapter::GetLegacyCategoryNames()
{
    static const std::map<std::string, std::string> s_names = {
        {"DeviceInformation", "DeviceControl"}, {"AcquisitionAndTriggerControls", "AcquisitionControl"},
        {"DigitalIO", "DigitalIOControl"},      {"CountersAndTimers", "CounterAndTimerControl"},
        {"EventGeneration", "EventControl"},    {"AnalogControls", "AnalogControl"},
        {"LUTControls", "LUTControl"},          {"GigEVisionTransportLayer", "TransportLayerControl"},
        {"UserSets", "UserSetControl"},         {"ChunkDataStreams", "ChunkDataControl"},
        {"FileAccess", "FileAccessControl"},    {"GenICamAccess", "GenICamControl"},
    };
    return s_names;
}

uint32_t GenICamAdapter::GetComponentFlagsFromNode(GenApi::INode* pNode) const
{
    uint32_t flags = 0;
    switch (pNode->GetAccessMode()) {
    case GenApi::NI:
        flags |= cfNotImplemented | cfInvisible;
        break;
    case GenApi::NA:
        flags |= cfInvisible | cfReadAccess;
        break;
    case GenApi::WO:
        flags |= cfWriteAccess;
        break;
    case GenApi::RO:
        flags |= cfReadAccess;
        break;
    case GenApi::RW:
        flags |= cfReadAccess | cfWriteAccess;
        break;
    default:
        break;
    }
    if (pNode->GetVisibility() == GenApi::Invisible)
        flags |= cfInvisible;
    switch (pNode->GetPrincipalInterfaceType()) {
    case GenApi::intfIInteger:
    case GenApi::intfIBoolean:
    case GenApi::intfIFloat:
    case GenApi::intfIString:
    case GenApi::intfIEnumeration:
        flags |= cfAlwaysForceClone | cfFixedSize;
        break;
    case GenApi::intfIRegister:
        flags |= cfAlwaysForceClone | cfFixedSize | cfContainsBinaryData;
        break;
    default:
        break;
    }
    const GenApi::ECachingMode cachingMode = pNode->GetCachingMode();
    if (cachingMode == GenApi::NoCache || cachingMode == GenApi::WriteAround)
        flags |= cfAlwaysForceUpdate;
    const std::string name = pNode->GetName();
    if (GetNonSerializableFeatureNames().count(name) != 0)
        flags |= cfDisallowSerialize;
    if (GetHiddenFeatureNames().count(name) != 0)
        flags |= cfInvisible;
    return flags;
}

HOBJ GenICamAdapter::RegisterMethod(HOBJ hList, const std::string& fullName, ZvMethodFunction pFunction,
                                    uint32_t position)
{
    const ParamRecord self = treecalls::pointerRecord(this);
    return RegisterMethod(hList, fullName, pFunction, &self, 1, 1, position);
}

HOBJ GenICamAdapter::RegisterMethod(HOBJ hList, const std::string& fullName, ZvMethodFunction pFunction,
                                    const ParamRecord* pParams, size_t paramCount, uint32_t flags, uint32_t position)
{
    const HOBJ hOwner = treecalls::listOf(hList);
    HOBJ hEntry = position;
    treecalls::check(hOwner, zvPropListRegisterMethod(hOwner, fullName.c_str(), pFunction, pParams, paramCount, flags,
                                                      &hEntry, treecalls::kCallerFlag));
    return hEntry;
}

bool GenICamAdapter::SetPollingEnabled(bool enable)
{
    return m_boPollingDisabled.exchange(!enable);
}

void GenICamAdapter::SetPollingThreadActive(bool active, const std::string& namePrefix)
{
    if (m_pollingThread.isRunning() == active)
        return;
    if (!active) {
        StopPollingThread();
        return;
    }
    m_pollingThread.begin(&GenICamAdapter::PollingThreadFunction, kPollingThreadStackSizeBytes, this, namePrefix,
                          pollingThreadName(namePrefix));
}

void GenICamAdapter::StopPollingThread()
{
    if (!m_pollingThread.isRunning())
        return;
    m_pollingThread.requestStop();
    m_pollingEvent.set();
    m_pollingThread.end();
}

void GenICamAdapter::SetPollingInterval(uint32_t interval_ms)
{
    if (m_pollingInterval_ms.exchange(interval_ms) != interval_ms)
        m_pollingEvent.set();
}

void GenICamAdapter::SetMethodPollingParameters(uint32_t interval_ms, uint32_t maxRetryCount)
{
    m_methodPollingInterval_ms = interval_ms;
    m_methodPollingMaxRetryCount = maxRetryCount;
}

void GenICamAdapter::InvalidateNodes()
{
    CCompAccessLockScope lock;
    m_nodeMap._InvalidateNodes();
}

void* GenICamAdapter::PollingThreadFunction(void* pArgument)
{
    auto* pSelf = static_cast<GenICamAdapter*>(pArgument);
    while (pSelf->m_pollingThread.isRunning()) {
        const uint32_t interval_ms = pSelf->m_pollingInterval_ms.load();
        // A signal (stop or a new interval) only restarts the wait.
        if (pSelf->m_pollingEvent.waitFor(interval_ms) != kWaitTimeout)
            continue;
        pSelf->PollOnce(interval_ms);
    }
    return nullptr;
}

void GenICamAdapter::PollOnce(uint32_t interval_ms)
{
    try {
        m_nodeMap._Poll(interval_ms);
    } catch (const Ezv& error) {
        m_pLogWriter->writeError("%s: Failed to update poll-able properties(%s(%d)).\n", "PollingThreadFunction",
                                 error.getErrorString().c_str(), error.getErrorCode());
    } catch (const GenICam::GenericException& exception) {
        LogGenICamException(exception, "PollingThreadFunction", __LINE__, *m_pLogWriter);
        m_pLogWriter->writeError("%s: Failed to update poll-able properties.\n", "PollingThreadFunction");
    }
}

int GenICamAdapter::PropertyReadCallback(HOBJ hCall, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                         ParamRecord*, size_t)
{
    return ObjectHandlerCall(&GenICamAdapter::OnPropertyRead, static_cast<int>(hCall), pUserRecords, userRecordCount);
}

int GenICamAdapter::RefreshComponentCacheCallback(HOBJ hCall, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                                  ParamRecord*, size_t)
{
    return ObjectHandlerCall(&GenICamAdapter::OnRefreshComponentCache, static_cast<int>(hCall), pUserRecords,
                             userRecordCount);
}

int GenICamAdapter::PropertyChangedStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                        ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    return ObjectHandlerCall(&GenICamAdapter::OnPropertyChanged,
                             treecalls::callerInt(pCallerRecords, callerRecordCount), pUserRecords, userRecordCount);
}

int GenICamAdapter::CommandMethod(HOBJ hCall, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                  size_t)
{
    return ObjectHandlerCall(&GenICamAdapter::ExecuteCommand, static_cast<int>(hCall), pUserRecords, userRecordCount);
}

} // namespace zv
