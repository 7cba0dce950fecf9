/*
 * Decides whether image buffers take their memory from the heap or from a given memory area, and
 * mirrors that choice in the property tree. SetMemory() stores the area, CreateBase() builds the
 * lists and RegisterUpdateMethod() ties UpdateMM() to them. UpdateMM() reads "Mode" and calls
 * ConfigurePool(), which sets up the ring pool or the block pool in the area and makes it the
 * active one. CreateBuffer() and the queries then work on the active pool. UpdateStatistics()
 * writes the usage back; a change of "UsedBlocks" runs UpdateMM() again, so a switch refused while
 * blocks were out can be made later.
 */
#include "driverframework/CMemMGR.h"

#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CMemBlockBuffer.h"
#include "driverframework/CPoolBuffer.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/accessorHelpers.h"
#include "driverframework/propertyTreeCalls.h"
#include "kelvane/kelvaneObjects.h"

namespace zv {

using namespace treecalls;

namespace {

constexpr uint32_t kImageMemoryManagerIndex = 3;

constexpr uint32_t kFlagsReadWrite = cfReadAccess | cfWriteAccess;
constexpr uint32_t kFlagsReadFixed = cfReadAccess | cfFixedSize;
constexpr uint32_t kFlagsReadWriteFixed = cfReadAccess | cfWriteAccess | cfFixedSize;
constexpr uint32_t kFlagsReadFixedInvisible = cfReadAccess | cfFixedSize | cfInvisible;

// Entries of the settings list "Pool" and so of the derived "Pool" sub-list.
constexpr uint16_t kPoolModeIndex = 0;
constexpr uint16_t kPoolBlockSizeIndex = 1;
constexpr uint16_t kPoolBlockCountIndex = 2;
// Entries of "ImageMemoryManager".
constexpr uint16_t kModeIndex = 0;
constexpr uint16_t kStateIndex = 1;
constexpr uint16_t kAllocatedMemoryIndex = 2;
constexpr uint16_t kUsedMemoryIndex = 3;
constexpr uint16_t kUsedBlocksIndex = 4;

constexpr const char* kModeDocString = "only writeable when all images are unlocked. (UsedBlocks == 0)";

// The list that the derived list behind hEntry is linked to.
HOBJ baseListOf(HOBJ hEntry)
{
    // The tree answers with the base list's entry in its owner.
    return listOf(getHandleParam(hEntry, pidBaseList));
}

// The counter is compared for equality only, so it does no harm if it turns negative as a signed
// value.
int32_t changeCounterOf(HOBJ hObj)
{
    return static_cast<int32_t>(getParam(hObj, pidChangeCounter).value.uintRep);
}

void addTranslations(HOBJ hProp, std::initializer_list<std::pair<const char*, int>> entries)
{
    for (const auto& [pText, value] : entries)
        addTranslation(hProp, pText, value);
}

// Guru visibility for the list component hEntry and its whole subtree, but not for the entries behind it.
void setGuruWithSubtree(HOBJ hEntry)
{
    SetListVisibilityToGuruRecursively(firstEntryOf(hEntry));
    setVisibility(hEntry, cvGuru);
}

// Body of "MemMGRUpdate@ii"; the changed component in the caller's record is not used.
int memMGRUpdate(HOBJ /*hCall*/, HOBJ /*hOwner*/, ParamRecord* pUserRecords, size_t userRecordCount,
                 ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    const int argument = (pCallerRecords && callerRecordCount > 0) ? pCallerRecords[0].value.intRep : 0;
    return ObjectHandlerCall(&CMemMGR::UpdateMM, argument, pUserRecords, userRecordCount);
}

} // namespace

CMemMGR::CMemMGR(const ILogMsgWriter& logWriter)
    : m_pHeapBlocks(std::make_shared<CHeapBlockCache>()), m_logWriter(logWriter)
{
}

CMemMGR::~CMemMGR()
{
    // Heap buffers from CreateBuffer() share ownership of the cache and can keep it alive beyond
    // the manager; the capacity of 0 reaches it even then.
    m_pHeapBlocks->setCapacity(0);
}

// Builds the "Pool" settings list first, then "ImageMemoryManager" with a "Pool" sub-list derived
// from it. An Ezv error is logged, not passed on: the result is 0 if "Pool" itself could not be
// created, otherwise its handle. The members stay unset in both cases, so UpdateMM() and
// UpdateStatistics() return early and the methods that call requireLists() throw.
HOBJ CMemMGR::CreateBase(const CComponentAccessor& parent, const CComponentAccessor& settingsParent)
{
    HOBJ hPoolSettings = 0;
    try {
        CComponentAccessor settingsOwner(settingsParent);
        hPoolSettings = settingsOwner.createList("Pool", 0, kFlagsReadWrite, kAppendIndex);
        const HOBJ hPoolList = listOf(hPoolSettings);
        const HOBJ hPoolMode =
            registerProp(hPoolList, "PoolMode", kTypeInt32, kFlagsReadWriteFixed, kPoolModeIndex, "");
        addTranslations(hPoolMode, {{"Fixed", 1}});
        writeInt32(hPoolMode, 1);
        const HOBJ hBlockSize =
            registerProp(hPoolList, "PoolBlockSize_bytes", kTypeInt32, kFlagsReadWriteFixed, kPoolBlockSizeIndex, "%d");
        // Sets the step width of the entry's limits, not its value.
        writeInt32(hBlockSize, 1, kLimitStepWidth);
        const HOBJ hBlockCount =
            registerProp(hPoolList, "PoolBlockCount", kTypeInt32, kFlagsReadFixed, kPoolBlockCountIndex, "");
        writeInt32(hBlockCount, 1, kLimitStepWidth);
        setGuruWithSubtree(hPoolSettings);

        CComponentAccessor owner(parent);
        const HOBJ hImageMemoryManager =
            owner.createList("ImageMemoryManager", 0, kFlagsReadWrite, kImageMemoryManagerIndex);
        setTextParam(hImageMemoryManager, pidDisplayName, "Image Memory Manager");
        CComponentAccessor(hImageMemoryManager)
            .setDocString("This list contains features to control the memory manager of this device");
        const HOBJ hList = listOf(hImageMemoryManager);
        const HOBJ hMode = registerProp(hList, "Mode", kTypeInt32, kFlagsReadWriteFixed, kModeIndex, "");
        addTranslations(hMode, {{"Automatic", kMemoryModeHeap}, {"UsePool", kMemoryModePool}});
        writeInt32(hMode, kMemoryModeHeap);
        const HOBJ hState = registerProp(hList, "State", kTypeInt32, kFlagsReadFixedInvisible, kStateIndex, "");
        addTranslations(hState, {{"Automatic", kMemoryModeHeap}, {"UsePool", kMemoryModePool}});
        // "State" starts as a copy of "Mode"; from then on UpdateMM() keeps it in step.
        writeInt32(hState, readInt32(hMode));
        CComponentAccessor(hMode).setDocString(kModeDocString);
        CComponentAccessor(hState).setDocString(kModeDocString);
        const HOBJ hAllocated =
            registerProp(hList, "AllocatedDMAMemory_bytes", kTypeInt32, kFlagsReadFixed, kAllocatedMemoryIndex, "");
        // SetMemory() may have run before the lists existed; the size it stored is published here.
        writeInt32(hAllocated, m_memorySize);
        const HOBJ hUsedMemory =
            registerProp(hList, "UsedDMAMemory_bytes", kTypeInt32, kFlagsReadFixed, kUsedMemoryIndex, "");
        writeInt32(hUsedMemory, 0);
        const HOBJ hUsedBlocks = registerProp(hList, "UsedBlocks", kTypeInt32, kFlagsReadFixed, kUsedBlocksIndex, "");
        writeInt32(hUsedBlocks, 0);
        setGuruWithSubtree(hImageMemoryManager);

        // baseListOf(m_hPool) later leads from this derived list back to the settings list built
        // above.
        const HOBJ hPool = RegisterSubList(CComponentAccessor(hImageMemoryManager), CComponentAccessor(hPoolSettings),
                                           std::string(), kAppendIndex);
        // Published only now: the other operations take a set handle for complete lists.
        m_hImageMemoryManager = hImageMemoryManager;
        m_hMode = hMode;
        m_hState = hState;
        m_hUsedBlocks = hUsedBlocks;
        m_hPool = hPool;
    } catch (const Ezv& error) {
        m_logWriter.writeError("%s: ERROR!!! %s(%d)\n", "CreateBase", error.getErrorString().c_str(),
                               error.getErrorCode());
    }
    return hPoolSettings;
}

// Needs CreateBase() to have run. The method is called on a change of any of the three watched
// components: a new mode, a new number of used blocks, or a change in the derived "Pool" list such
// as another block size.
void CMemMGR::RegisterUpdateMethod(HOBJ hList)
{
    requireLists("RegisterUpdateMethod");
    const HOBJ hMethod =
        treecalls::registerMethod(listOf(hList), "MemMGRUpdate@ii", &memMGRUpdate, this, cfReadAccess, kAppendIndex);
    for (const HOBJ hWatched : {m_hMode, m_hUsedBlocks, m_hPool})
        check(hWatched, zvCompRegisterCallback(hWatched, hMethod, ctChanged, kCallerFlag));
}

// Brings the active pool and the visibility of the entries in line with the tree. Returns 0 on
// success or when there are no lists yet, and the error code of an Ezv error, which is logged
// here.
int CMemMGR::UpdateMM()
{
    if (m_hImageMemoryManager == 0)
        return 0;
    try {
        const int32_t modeChangeCount = changeCounterOf(m_hMode);
        // An unchanged counter means that something other than "Mode" set off this call. With no
        // block in use the block pool is then cut again, which also applies a new
        // PoolBlockSize_bytes.
        if (modeChangeCount == m_lastModeChangeCount) {
            // A pending "UsePool" is applied once every block is back.
            if (readInt32(m_hUsedBlocks) == 0 && readInt32(m_hState) == kMemoryModePool)
                ConfigurePool(kMemoryModePool, configuredBlockSize());
        } else {
            const int32_t mode = readInt32(m_hMode);
            // The ring pool is taken under the same conditions as ConfigurePool's, whose -1 means nothing here.
            if (mode == kMemoryModeHeap)
                ConfigurePool(kMemoryModeHeap, 0);
            else if (mode == kMemoryModePool)
                ConfigurePool(kMemoryModePool, configuredBlockSize());
            // "State" takes the new mode even if ConfigurePool() refused because blocks were out.
            // That is what the branch above looks for later: "State" says "UsePool" and
            // "UsedBlocks" has come down to 0.
            writeInt32(m_hState, mode);
            m_lastModeChangeCount = modeChangeCount;
        }
        const int32_t usedBlocks = readInt32(m_hUsedBlocks);
        // The tree counts a change of the entry's flags as a change of "Mode"; hiding or showing it must not
        // read as a new mode next time.
        const bool isModeInSync = changeCounterOf(m_hMode) == m_lastModeChangeCount;
        // "Mode" and "State" take turns: the writeable "Mode" shows while no block is in use, the
        // read-only "State" while at least one is.
        setFlag(m_hMode, cfInvisible, usedBlocks != 0);
        if (isModeInSync)
            m_lastModeChangeCount = changeCounterOf(m_hMode);
        setFlag(m_hState, cfInvisible, usedBlocks == 0);
        // The pool entries have a meaning for "UsePool" only, and they too are hidden while blocks
        // are in use.
        setFlag(m_hPool, cfInvisible, usedBlocks != 0 || readInt32(m_hMode) != kMemoryModePool);
        return 0;
    } catch (const Ezv& error) {
        m_logWriter.writeError("%s: exception %d(%s)\n", "UpdateMM", error.getErrorCode(),
                               error.getErrorString().c_str());
        return error.getErrorCode();
    }
}

// Writes the block size of the settings list, not that of the derived list which
// configuredBlockSize() reads.
void CMemMGR::SetPropertyValue(int value)
{
    requireLists("SetPropertyValue");
    writeInt32(entryOf(baseListOf(m_hPool), kPoolBlockSizeIndex), value);
}

// Stores the memory area for the next switchPool() and fits the block size entries to it. The
// members are set before the tree is written, so an update set off by one of these writes already
// works with the new area. Without lists only the members are set.
void CMemMGR::SetMemory(void* pBase, int size, int alignmentSeed, int blockDivisor)
{
    m_pMemoryBase = pBase;
    m_memorySize = size;
    const auto lowBase = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pBase));
    // Computed unsigned, so a seed below 66 wraps instead of overflowing. The result is made of
    // the address bits that the mask selects: seed 130 gives the mask 64, and a base address
    // ending in 0x1C0 then gives 64.
    m_blockAlignmentOffset = static_cast<int32_t>((static_cast<uint32_t>(alignmentSeed) - 66u) & lowBase);
    if (m_hImageMemoryManager == 0)
        return;
    writeInt32(entryOf(m_hMode, kAllocatedMemoryIndex), size);
    // With 1048576 bytes and a divisor of 4 the block size may range from 1024 (lower) to 262144
    // (upper), and the settings entry is set to 262144. A divisor of 0 gives an upper bound of 0
    // instead of a division by zero.
    const int32_t upper = blockDivisor != 0 ? size / blockDivisor : 0;
    const int32_t lower = size / 1024;
    const HOBJ hSettingsBlockSize = entryOf(baseListOf(m_hPool), kPoolBlockSizeIndex);
    writeInt32(hSettingsBlockSize, upper, kLimitMaximum);
    writeInt32(hSettingsBlockSize, lower, kLimitMinimum);
    writeInt32(hSettingsBlockSize, upper);
    const HOBJ hBlockSize = entryOf(listOf(m_hPool), kPoolBlockSizeIndex);
    // The derived entry keeps its own value if that fits the new range. With the bounds 1024 and
    // 262144, a value of 300000 becomes 262144 and a value of 500 becomes 1024.
    if (readInt32(hBlockSize) > upper)
        writeInt32(hBlockSize, upper);
    if (readInt32(hBlockSize) < lower)
        writeInt32(hBlockSize, lower);
}

int CMemMGR::ConfigurePool(int memoryMode, int blockSize)
{
    const int result = switchPool(memoryMode, blockSize);
    // Written with no lock held: the change runs "MemMGRUpdate@ii", which may configure the pool again.
    if (result == 0 && m_hPool != 0)
        writeInt32(entryOf(listOf(m_hPool), kPoolBlockCountIndex), static_cast<int32_t>(m_blockPool.GetBlockCount()));
    return result;
}

// Replaces the active pool by the one for memoryMode. On a refusal or an exception the previous
// pool stays active and is open again. The first switch has no pool to close and so skips the test
// for blocks in use.
int CMemMGR::switchPool(int memoryMode, int blockSize)
{
    if (memoryMode != kMemoryModePool && memoryMode != kMemoryModeHeap)
        return -1;
    // The block pool's own refusal, made before the active pool is closed.
    if (memoryMode == kMemoryModePool && blockSize < 1)
        return -1;
    // Held for the whole switch, so that two callers cannot set up pools in the same memory at
    // once.
    std::scoped_lock configureLock(m_configureLock);
    CMemPool* const pActive = m_pActivePool.load();
    // Tested and closed in one step under the active pool's lock: no block can leave it in between, and buffers
    // made for it before the switch take nothing from the memory the next pool cuts up.
    if (pActive != nullptr && (m_memorySize < 1 || !pActive->closeIfIdle()))
        return -1;
    CMemPool* pNext = nullptr;
    // Only the block pool's Init() changes this. A switch to the ring pool therefore ends with -1
    // as well, and ConfigurePool() then leaves "PoolBlockCount" as it is.
    int result = -1;
    try {
        if (memoryMode == kMemoryModePool) {
            result = m_blockPool.Init(m_pMemoryBase, m_memorySize, blockSize);
            pNext = &m_blockPool;
        } else {
            // A negative size is taken as 0, since the cast would turn it into a huge unsigned
            // one.
            m_ringPool.Init(m_pMemoryBase, static_cast<uint64_t>(m_memorySize < 0 ? 0 : m_memorySize));
            pNext = &m_ringPool;
        }
    } catch (...) {
        // The pool was closed above but remains the active one; left closed, it would hand out no
        // more blocks.
        if (pActive != nullptr)
            pActive->reopen();
        throw;
    }
    if (memoryMode == kMemoryModePool && result != 0) {
        if (pActive != nullptr)
            pActive->reopen();
        return result;
    }
    // Stored last, because the other methods load this pointer without m_configureLock and must
    // find a pool that is fully set up.
    m_pActivePool.store(pNext);
    return result;
}

// Returns null for an unknown mode, and for pool mode as long as no pool is active. A heap buffer
// shares the block cache. A pool buffer gets a plain pointer to a pool that is a member of this
// manager, so it must not be used once the manager is gone; it also stays with that pool after a
// later switch.
std::unique_ptr<CBuffer> CMemMGR::CreateBuffer(int memoryMode) const
{
    switch (memoryMode) {
    case kMemoryModeHeap:
        return std::make_unique<CPoolBuffer>(m_alignments[kAlignmentHeap], m_pHeapBlocks);
    case kMemoryModePool: {
        CMemPool* const pActive = m_pActivePool.load();
        if (pActive == nullptr)
            return nullptr;
        return std::make_unique<CMemBlockBuffer>(pActive, m_alignments[kAlignmentPool], m_blockAlignmentOffset,
                                                 pActive->IsRingPool());
    }
    default:
        return nullptr;
    }
}

bool CMemMGR::IsMaxSizeExceeded(int memoryMode, uint64_t size) const
{
    const CMemPool* const pActive = m_pActivePool.load();
    if (pActive == nullptr || memoryMode == kMemoryModeHeap)
        return false;
    if (memoryMode == kMemoryModePool) {
        uint64_t total = 0;
        // The alignment needs room in the block too: 1000 bytes with an alignment of 64 are tested
        // as 1064. A sum that overflows counts as exceeded, as its wrapped value could look small
        // enough.
        return __builtin_add_overflow(size, static_cast<uint64_t>(m_alignments[kAlignmentPool]), &total) ||
               pActive->IsMaxSizeExceeded(total);
    }
    m_logWriter.writeError("%s: Invalid memory mode: %d.\n", "IsMaxSizeExceeded", memoryMode);
    return false;
}

bool CMemMGR::IsBufferAvailable(int memoryMode) const
{
    const CMemPool* const pActive = m_pActivePool.load();
    if (memoryMode == kMemoryModePool && pActive != nullptr)
        return pActive->IsBufferAvailable();
    // Heap mode has no fixed number of buffers to run out of, and without an active pool there is
    // nothing to ask.
    return true;
}

void CMemMGR::UpdateStatistics()
{
    const CMemPool* const pActive = m_pActivePool.load();
    if (m_hImageMemoryManager == 0 || pActive == nullptr)
        return;
    // The used bytes never exceed the memory size, which is a 32-bit count.
    writeInt32(entryOf(m_hMode, kUsedMemoryIndex), static_cast<int32_t>(pActive->GetUsedBytes()));
    // Written after the used bytes, because a change of this entry runs UpdateMM(), and both
    // numbers should be current by then.
    writeInt32(m_hUsedBlocks, pActive->GetUsedBlocks());
}

// A new pool alignment counts at once in IsMaxSizeExceeded() and CreateBuffer(), but it enters the
// size of the blocks only when the pool is next configured.
void CMemMGR::SetAlignment(int index, int alignment)
{
    checkAlignmentIndex(index);
    m_alignments[static_cast<size_t>(index)] = alignment;
}

int CMemMGR::GetAlignment(int index) const
{
    checkAlignmentIndex(index);
    return m_alignments[static_cast<size_t>(index)];
}

void CMemMGR::requireLists(const char* pFunctionName) const
{
    if (m_hImageMemoryManager == 0)
        throw EInternalError(
            zv::sprintf("%s: the lists of the image memory manager have not been created", pFunctionName));
}

// The size entered by the user plus room for both pool alignments: 4096 with 64 and 32 gives
// blocks of 4192 bytes. Thus an image of the full entered size still fits after
// IsMaxSizeExceeded() has added its alignment.
int CMemMGR::configuredBlockSize() const
{
    return readInt32(entryOf(listOf(m_hPool), kPoolBlockSizeIndex)) + m_alignments[kAlignmentPool] +
           m_alignments[kAlignmentPoolExtra];
}

// Has to come before the casts to size_t, after which a negative index would be a huge one.
void CMemMGR::checkAlignmentIndex(int index)
{
    if (index < kAlignmentHeap || index > kAlignmentPoolExtra)
        throw EInternalError(zv::sprintf("checkAlignmentIndex: invalid alignment index %d", index));
}

} // namespace zv
