#include "CPropListRegistry.h"

#include "CPropList.h"
#include "base/Exceptions.h"
#include "kelvaneLog.h"

namespace zv {

namespace {

constexpr uint16_t kSlotInUse = 0xFFFF;
constexpr uint32_t kRootListFlags = cfReadAccess | cfWriteAccess;

// The process-wide registry; changed only with the component access lock held.
CPropListRegistry* g_pRegistry = nullptr;

} // namespace

CPropListRegistry& CPropListRegistry::instance()
{
    if (!g_pRegistry)
        create();
    return *g_pRegistry;
}

CPropListRegistry* CPropListRegistry::existing()
{
    return g_pRegistry;
}

void CPropListRegistry::create()
{
    if (g_pRegistry)
        return;
    // Published before the first lists are built: their constructors take their IDs from it.
    g_pRegistry = new CPropListRegistry();
    auto* pGlobalRoot = new CPropList("globalRoot", nullptr, 0, kRootListFlags);
    auto* pRoot = new CPropList("root", nullptr, 0, kRootListFlags);
    pGlobalRoot->registerComponent(pRoot, CPropList::kAppendIndex);
}

void CPropListRegistry::destroy()
{
    delete g_pRegistry;
}

CPropListRegistry::~CPropListRegistry()
{
    for (size_t id = 0; id < m_slots.size(); ++id) {
        if (CPropList* pList = m_slots[id].pList)
            delete pList;
    }
    m_slots.clear();
    m_index.clear();
    if (g_pRegistry == this)
        g_pRegistry = nullptr;
}

uint16_t CPropListRegistry::addList(CPropList* pList)
{
    uint16_t id = 0;
    if (m_freeHead < kMaxListCount) {
        id = static_cast<uint16_t>(m_freeHead);
        Slot& slot = m_slots[id];
        m_freeHead = slot.nextFree; // kSlotInUse (0xFFFF) ends the chain
        slot.nextFree = kSlotInUse;
        slot.pList = pList;
    } else {
        if (m_slots.size() >= kMaxListCount)
            throw ECantAllocateNewList();
        id = static_cast<uint16_t>(m_slots.size());
        m_slots.push_back(Slot{kSlotInUse, pList});
    }
    m_index.emplace(pList, id);
    return id;
}

uint16_t CPropListRegistry::propListID(const CPropList* pList)
{
    const auto it = m_index.find(pList);
    if (it != m_index.end() && it->second < m_slots.size() && m_slots[it->second].pList == pList)
        return it->second;
    kelvaneLogWriter()->writeError("%s: Inconsistent property list hash table detected. Using fallback "
                                   "method(slower).\n",
                                   "propListID");
    for (size_t id = 0; id < m_slots.size(); ++id) {
        if (m_slots[id].pList == pList)
            return static_cast<uint16_t>(id);
    }
    kelvaneLogWriter()->writeError("%s: ERROR!!! Can't find list %p.\n", "propListID", static_cast<const void*>(pList));
    throw EInvalidListID();
}

void CPropListRegistry::removeList(CPropList* pList)
{
    const uint16_t id = propListID(pList);
    Slot& slot = m_slots[id];
    slot.pList = nullptr;
    slot.nextFree = m_freeHead < kMaxListCount ? static_cast<uint16_t>(m_freeHead) : kSlotInUse;
    m_freeHead = id;
    if (m_index.erase(pList) == 0)
        kelvaneLogWriter()->writeError("%s: Inconsistent property list hash table detected.\n", "removeList");
}

} // namespace zv
