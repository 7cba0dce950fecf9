#include "driverframework/CFuncObjChain.h"

#include <cassert>
#include <utility>

#include "base/LogMsgWriter.h"

namespace zv {

namespace {

const ILogMsgWriter& logOrDrop(const ILogMsgWriter* pLogWriter)
{
    static const CDropAllLogWriter dropAll;
    return pLogWriter ? *pLogWriter : dropAll;
}

// Linked in this order behind the device head; the last one is the Buffer stage.
constexpr int32_t kBaseChainKeys[] = {ckFormatConvertInternal, ckDefectivePixels, ckDarkCurrent, ckFlatField, ckMirror,
                                      ckColorProcessing,       ckFormatConvert,   ckBuffer};

struct StandardInsertion
{
    int32_t insertBehindKey;
    int32_t key;
};

// In insertion order: a later stage behind the same anchor runs before an earlier one.
constexpr StandardInsertion kStandardInsertions[] = {
    {ckFormatConvertInternal, ckFormatReinterpreter},
    {ckColorProcessing, ckLUT},
    {ckColorProcessing, ckColorTwist},
    {ckFlatField, ckGainOffsetKnee},
    {ckGainOffsetKnee, ckPolarizedDataExtraction},
    {ckLUT, ckChannelSplit},
};

constexpr const char* kInsertFunction = "InsertCustomFuncObject";

} // namespace

CFuncObjChain::CFuncObjChain(const ILogMsgWriter* pLogWriter) : m_log(logOrDrop(pLogWriter)) {}

CFuncObjChain::~CFuncObjChain()
{
    Clear();
}

void CFuncObjChain::Build(std::unique_ptr<CFuncObj> pDeviceHead, CDriver* pDriver, int bayerArgument,
                          bool withDecoupler, const ChainStageFactory& createStage)
{
    assert(m_stages.empty() && pDeviceHead && createStage);
    m_pDeviceHead = pDeviceHead.get();
    m_stages.emplace(ckDevice, std::move(pDeviceHead));
    CFuncObj* pPrevious = m_pDeviceHead;
    for (const int32_t key : kBaseChainKeys) {
        std::unique_ptr<CFuncObj> pStage = createStage(key, pDriver, bayerArgument, nullptr);
        pPrevious->SetSuccessor(pStage.get());
        pStage->SetPredecessor(pPrevious);
        pPrevious = pStage.get();
        m_stages.emplace(key, std::move(pStage));
    }
    m_pLastStage = pPrevious;
    for (const StandardInsertion& insertion : kStandardInsertions) {
        Insert({createStage(insertion.key, pDriver, bayerArgument, nullptr), insertion.insertBehindKey, insertion.key});
    }
    if (withDecoupler) {
        Insert({createStage(ckDecoupler, pDriver, bayerArgument, Find(ckBuffer)), ckDevice, ckDecoupler});
    }
}

bool CFuncObjChain::Insert(CustomFuncObjRecord record)
{
    if (!record.pFuncObj) {
        m_log.writeError("%s: Invalid custom filter pointer detected!\n", kInsertFunction);
        return false;
    }
    const auto anchor = m_stages.find(record.insertBehindKey);
    if (anchor == m_stages.end()) {
        m_log.writeError("%s: Invalid insertion position(%d) for custom filter detected!\n", kInsertFunction,
                         record.insertBehindKey);
        return false;
    }
    // A second stage under one key would stay linked but out of reach of every walk over the map and of the
    // clean-up.
    if (m_stages.count(record.key) != 0) {
        m_log.writeError("%s: Custom filter key %d is already in use!\n", kInsertFunction, record.key);
        return false;
    }
    CFuncObj* pAnchor = anchor->second.get();
    CFuncObj* pStage = record.pFuncObj.get();
    CFuncObj* pNext = pAnchor->GetSuccessor();
    pStage->SetSuccessor(pNext);
    if (pNext) {
        pNext->SetPredecessor(pStage);
    }
    pAnchor->SetSuccessor(pStage);
    pStage->SetPredecessor(pAnchor);
    m_stages.emplace(record.key, std::move(record.pFuncObj));
    checkLinks();
    return true;
}

void CFuncObjChain::checkLinks()
{
    if (m_pDeviceHead->GetPredecessor()) {
        m_log.writeError("%s: Internal error: A device function object should NEVER have a predecessor!\n",
                         kInsertFunction);
        return;
    }
    size_t count = 1;
    bool isConsistent = true;
    CFuncObj* pStage = m_pDeviceHead;
    // The count bound ends the walk on a ring of links.
    while (pStage->GetSuccessor() && count <= m_stages.size()) {
        if (pStage->GetSuccessor()->GetPredecessor() != pStage) {
            isConsistent = false;
            break;
        }
        pStage = pStage->GetSuccessor();
        ++count;
    }
    if (isConsistent && count == m_stages.size()) {
        m_pLastStage = pStage;
        return;
    }
    m_log.writeError("%s: List of function objects has been corrupted! Dump:\n", kInsertFunction);
    for (const auto& [key, pEntry] : m_stages) {
        m_log.writeError("%s: %d: %p %s %p\n", kInsertFunction, key, static_cast<void*>(pEntry->GetPredecessor()),
                         pEntry->GetName().c_str(), static_cast<void*>(pEntry->GetSuccessor()));
    }
}

void CFuncObjChain::NumberStages()
{
    if (!m_pDeviceHead) {
        return;
    }
    uint16_t index = 0;
    for (CFuncObj* pStage = m_pDeviceHead->GetSuccessor(); pStage; pStage = pStage->GetSuccessor()) {
        pStage->SetChainIndex(index);
        if (index < CFuncObj::kNoChainIndex) {
            ++index;
        }
    }
}

void CFuncObjChain::Clear()
{
    // The decoupler's worker runs the stages behind it: it stops, and finishes what it holds, while they are still
    // linked and alive.
    if (CFuncObj* const pDecoupler = Find(ckDecoupler)) {
        pDecoupler->ReleaseInternalBuffers();
    }
    m_pDeviceHead = nullptr;
    m_pLastStage = nullptr;
    // No destructor may reach a neighbour that is already gone.
    for (auto& [key, pStage] : m_stages) {
        pStage->SetSuccessor(nullptr);
        pStage->SetPredecessor(nullptr);
    }
    m_stages.clear();
}

CFuncObj* CFuncObjChain::Find(int32_t key) const
{
    const auto found = m_stages.find(key);
    return found == m_stages.end() ? nullptr : found->second.get();
}

void CFuncObjChain::ForEachStage(const std::function<void(CFuncObj&)>& function) const
{
    for (const auto& [key, pStage] : m_stages) {
        function(*pStage);
    }
}

} // namespace zv
