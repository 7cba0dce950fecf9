// The library-wide feature lists of the producers and their interfaces.
#include "gentlconsumer/PelkanEnumerator.h"

#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/DriverConfiguratorWithCustomFeatureListSupport.h"
#include "driverframework/propertyTreeCalls.h"
#include "genapi/GCException.h"
#include "gentlconsumer/GenICamAdapterTLI.h"
#include "gentlconsumer/GenTLPort.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/componentFlagSets.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/nodeMapLookups.h"

#include <mutex>

namespace zv {

namespace {

using namespace treecalls;

constexpr const char* kRegisterName = "RegisterLibWideFeatures";
constexpr uint32_t kInterfacesIndex = 1;
constexpr uint32_t kProducersIndex = 2;
constexpr size_t kGenTLLevelSuffixLength = 19;

constexpr const char* kInterfaceFeaturesDoc =
    "This list contains one or multiple lists with features to control the different "
    "interfaces reported by the GenICam GenTL producer";
constexpr const char* kProducersDoc =
    "For all third party GenTL producers detected on this system this list contains a sublist containing all "
    "'System' and 'Interface' module specific GenICam GenTL related features that have been extracted from the "
    "GenTL producers GenICam description files";

// The component of that name among the direct entries of the list behind hListEntry; INVALID_ID for none.
HOBJ entryByName(HOBJ hListEntry, const char* pName)
{
    if (!hasComponentAt(hListEntry))
        return INVALID_ID;
    ParamRecord in{};
    in.type = prtString;
    in.value.pcRep = const_cast<char*>(pName);
    ParamRecord out{};
    // Asked first: a look-up of a missing name fails and would leave its error as the caller's last error.
    if (zvCompGetParam(firstEntryOf(hListEntry), pidHasEntry, &in, 1, &out, 1, kCallerFlag) != 0 ||
        out.value.uintRep == 0)
        return INVALID_ID;
    if (zvCompGetParam(firstEntryOf(hListEntry), pidEntryByName, &in, 1, &out, 1, kCallerFlag) != 0)
        return INVALID_ID;
    return hasComponentAt(out.value.hObj) ? out.value.hObj : INVALID_ID;
}

// The entry at index of the list behind hListEntry; INVALID_ID when there is none.
HOBJ entryAt(HOBJ hListEntry, uint32_t index)
{
    if (!hasComponentAt(hListEntry))
        return INVALID_ID;
    const HOBJ hEntry = entryOf(listOf(hListEntry), index);
    return hasComponentAt(hEntry) ? hEntry : INVALID_ID;
}

HOBJ findGenTLList()
{
    const HOBJ hLibWide = DriverConfiguratorWithCustomFeatureListSupport::GetLibWideFeatureListHandle();
    if (!hasComponentAt(hLibWide))
        return INVALID_ID;
    const HOBJ hGenTL = CComponentAccessor(hLibWide).findComponent("GenTL", smIgnoreProperties | smIgnoreMethods);
    return hGenTL != INVALID_ID && hasComponentAt(hGenTL) ? hGenTL : INVALID_ID;
}

// Deletes a module list and the change handler its adapter registered, then the adapter and its port: the
// components that point at the adapter go before it does.
void releaseModuleFeatures(HOBJ& hList, std::unique_ptr<GenICamAdapterTLI>& pAdapter, std::unique_ptr<GenTLPort>& pPort,
                           const ILogMsgWriter* pLog) noexcept
{
    try {
        if (hasComponentAt(hList))
            CComponentAccessor(hList).deleteList();
        if (pAdapter != nullptr) {
            const HOBJ hLibWide = DriverConfiguratorWithCustomFeatureListSupport::GetLibWideFeatureListHandle();
            const std::string name =
                zv::sprintf("GenICamAdapter_%p_PropertyChangedStub@ii", static_cast<void*>(pAdapter.get()));
            if (hasComponentAt(hLibWide)) {
                CComponentAccessor method(CComponentAccessor(hLibWide).findComponent(name, 0, -1));
                method.unregister();
            }
        }
    } catch (const Ezv& e) {
        if (pLog != nullptr)
            pLog->writeError("%s: Exception while removing module features: %s(%d)\n", "ReleaseFeatures",
                             e.getErrorString().c_str(), e.getErrorCode());
    }
    hList = INVALID_ID;
    pAdapter.reset();
    pPort.reset();
}

} // namespace

PelkanEnumerator::PortData::PortData() = default;

PelkanEnumerator::PortData::~PortData()
{
    ReleaseFeatures();
}

void PelkanEnumerator::PortData::ReleaseFeatures() noexcept
{
    releaseModuleFeatures(hList, pGenICamAdapter, pPort, pLogWriter);
}

bool PelkanEnumerator::IsGenTLLevelProducer(const ProducerData& producerData)
{
    const GenTLProducerAdapter& producer = *producerData.pProducer;
    if (producer.m_producerKind != GenTLProducerAdapter::kProducerKindOwn)
        return false;
    const std::string path = producer.GetLibraryPath();
    const std::string& fileName = GetOwnProducerFileName();
    return path.size() >= kGenTLLevelSuffixLength &&
           compareNoCase(path.substr(path.size() - kGenTLLevelSuffixLength), fileName) == 0;
}

void PelkanEnumerator::CreateProducerFeatureLists(HOBJ hGenTL)
{
    HOBJ hProducers = entryByName(hGenTL, "Producers");
    for (const auto& pProducerData : m_producers) {
        if (pProducerData->pSystemModuleAdapter != nullptr)
            continue;
        try {
            CreateProducerFeatureList(*pProducerData, hGenTL, hProducers);
        } catch (const GenICam::GenericException& e) {
            LogGenICamException(e, kRegisterName, __LINE__, *m_pLogWriter);
        }
    }
}

void PelkanEnumerator::CreateProducerFeatureList(ProducerData& producerData, HOBJ hGenTL, HOBJ& hProducers)
{
    GenTLProducerAdapter& producer = *producerData.pProducer;
    const bool isGenTLLevel = IsGenTLLevelProducer(producerData);
    HOBJ hTarget = hGenTL;
    if (!isGenTLLevel) {
        if (!hasComponentAt(hProducers)) {
            hProducers = CComponentAccessor(hGenTL).createList("Producers", 0, kListReadWrite, kProducersIndex);
            setDocString(hProducers, kProducersDoc);
        }
        const uint32_t count = getParam(hProducers, pidEntryCount).value.uintRep;
        hTarget = CComponentAccessor(hProducers).createList(zv::sprintf("Producer%u", count), 0, kListReadWrite);
        producerData.producerListIndex = static_cast<uint16_t>(hTarget & kIndexMask);
        producerData.hOwnedList = hTarget;
    }
    const std::string fileName = GetProducerFileName(producer);
    CComponentAccessor(hTarget)
        .setDocString(zv::sprintf("This list contains features that have been extracted from the GenICam description "
                                  "files of the '%s' GenTL producer library",
                                  fileName.c_str()))
        .setContentDescriptor(zv::sprintf("Features extracted from the '%s' GenTL producer library", fileName.c_str()));

    std::unique_ptr<GenTLPort> pPort;
    std::unique_ptr<GenICamAdapterTLI> pAdapter;
    const HOBJ hSystem = GenICamAdapter::CreateFeaturesFromXML(
        const_cast<ILogMsgWriter*>(m_pLogWriter), &producer, producer.TLHandle_, pPort, pAdapter, m_hCallbacks,
        "System", "System", kFirstFreeIndex, hTarget, kFirstFreeIndex);
    if (hSystem == INVALID_ID || !hasComponentAt(hSystem)) {
        // Without its list the node map is of no use here; the next call tries again.
        HOBJ hNone = INVALID_ID;
        releaseModuleFeatures(hNone, pAdapter, pPort, m_pLogWriter);
        m_pLogWriter->writeError("%s: Failed to create 'System' list for GenTL Producer '%s'. There might be a "
                                 "problem with loading the GenICam runtime..\n",
                                 kRegisterName, producer.GetLibraryPath());
        return;
    }
    producerData.pSystemModulePort = std::move(pPort);
    producerData.pSystemModuleAdapter = std::move(pAdapter);
    producerData.hSystemList = hSystem;

    // A GenTL-level list left by an earlier enumerator is used again.
    HOBJ hInterfaces = entryAt(hTarget, kInterfacesIndex);
    if (hInterfaces == INVALID_ID) {
        hInterfaces = CComponentAccessor(hTarget).createList("Interfaces", 0, kListReadWrite, kInterfacesIndex);
        setDocString(hInterfaces, kInterfaceFeaturesDoc);
    }
    if (isGenTLLevel)
        producerData.hOwnedList = hInterfaces;
    // Interfaces opened before (a System that failed at first) get their lists now, not at the producer's next
    // change.
    if (!producerData.interfaces.empty() && producerData.createInterfaceLists) {
        zvLockCompAccess();
        try {
            UpdateInterfaceFeatureLists(producerData);
        } catch (...) {
            zvUnlockCompAccess();
            throw;
        }
        zvUnlockCompAccess();
    }

    GenApi::INode* pNode =
        GetImplementedNode(producerData.pSystemModuleAdapter->GetNodeMap(), "InterfaceUpdateList");
    producerData.interfaceUpdateListNode = pNode;
    if (pNode != nullptr) {
        // The callback reaches the enumerator only through the pass lock, which outlives it.
        const std::shared_ptr<PassLock> pLock = m_pPassLock;
        producerData.interfaceUpdateListCallback = GenApi::Register(
            pNode,
            [pLock](GenApi::INode* pFired) {
                const std::scoped_lock lock(pLock->mutex);
                if (pLock->pEnumerator != nullptr)
                    pLock->pEnumerator->OnInterfaceUpdateList(pFired);
            },
            GenApi::cbPostOutsideLock);
    }
}

void PelkanEnumerator::UpdateInterfaceFeatureLists(ProducerData& producerData)
{
    const HOBJ hGenTL = findGenTLList();
    HOBJ hInterfaces = INVALID_ID;
    if (hGenTL != INVALID_ID) {
        if (IsGenTLLevelProducer(producerData)) {
            hInterfaces = entryAt(hGenTL, kInterfacesIndex);
        } else if (producerData.producerListIndex != kNoProducerListIndex) {
            const HOBJ hProducers = entryByName(hGenTL, "Producers");
            hInterfaces = entryAt(entryAt(hProducers, producerData.producerListIndex), kInterfacesIndex);
        }
    }
    // The records' lists go with their node maps first, so that no record keeps the handle of a list that is gone.
    for (auto& [interfaceID, pPortData] : producerData.interfaces)
        pPortData->ReleaseFeatures();
    if (hInterfaces != INVALID_ID) {
        for (;;) {
            const HOBJ hFirst = CComponentAccessor(hInterfaces).getParam34();
            if ((hFirst & kIndexMask) == kIndexMask || !hasComponentAt(hFirst) || !CComponentAccessor(hFirst).deleteList())
                break;
        }
    }
    GenTLProducerAdapter& producer = *producerData.pProducer;
    for (auto& [interfaceID, pPortData] : producerData.interfaces) {
        PortData& portData = *pPortData;
        const std::string listName = zv::sprintf("Interface%d", static_cast<int>(portData.index));
        portData.hList = GenICamAdapter::CreateFeaturesFromXML(
            const_cast<ILogMsgWriter*>(m_pLogWriter), &producer, portData.m_handle, portData.pPort,
            portData.pGenICamAdapter, m_hCallbacks, "Interface", listName, kFirstFreeIndex, hInterfaces,
            kFirstFreeIndex);
    }
}

void PelkanEnumerator::OnInterfaceUpdateList(GenApi::INode* pNode)
{
    const std::scoped_lock lock(m_pPassLock->mutex);
    for (const auto& pProducerData : m_producers) {
        if (pProducerData->interfaceUpdateListNode == nullptr || pProducerData->interfaceUpdateListNode != pNode)
            continue;
        try {
            UpdateInterfaceList(*pProducerData);
        } catch (const Ezv& e) {
            m_pLogWriter->writeError("%s: Exception while updating interface lists of producer '%s': %s(%d)\n",
                                     "OnInterfaceUpdateList", pProducerData->pProducer->GetLibraryPath(),
                                     e.getErrorString().c_str(), e.getErrorCode());
        }
        return;
    }
}

void PelkanEnumerator::ReleaseProducerFeatures(ProducerData& producerData) noexcept
{
    try {
        if (producerData.interfaceUpdateListNode != nullptr && producerData.pSystemModuleAdapter != nullptr)
            DeregisterNodeCallback(producerData.interfaceUpdateListNode, producerData.interfaceUpdateListCallback);
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, "~PelkanEnumerator", __LINE__, *m_pLogWriter);
    }
    producerData.interfaceUpdateListNode = nullptr;
    for (auto& [interfaceID, pPortData] : producerData.interfaces)
        pPortData->ReleaseFeatures();
    releaseModuleFeatures(producerData.hSystemList, producerData.pSystemModuleAdapter, producerData.pSystemModulePort,
                          m_pLogWriter);
    try {
        if (hasComponentAt(producerData.hOwnedList))
            CComponentAccessor(producerData.hOwnedList).deleteList();
    } catch (const Ezv& e) {
        m_pLogWriter->writeError("%s: Exception while removing the lists of producer '%s': %s(%d)\n",
                                 "~PelkanEnumerator", producerData.pProducer->GetLibraryPath(),
                                 e.getErrorString().c_str(), e.getErrorCode());
    }
    producerData.hOwnedList = INVALID_ID;
}

} // namespace zv
