#include "driverframework/CMemMGR.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CMemBlockBuffer.h"
#include "driverframework/CPoolBuffer.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/accessorHelpers.h"
#include "kelvane/kelvaneObjects.h"

namespace zv {

namespace {

constexpr int kCallerFlag = 1;
constexpr uint32_t kAppendIndex = 0xFFFF;
constexpr uint32_t kImageMemoryManagerIndex = 3;
constexpr int32_t kValueTypeInt = 1;

constexpr uint32_t kFlagsReadWrite = cfReadAccess | cfWriteAccess;
constexpr uint32_t kFlagsReadFixed = cfReadAccess | cfFixedSize;
constexpr uint32_t kFlagsReadWriteFixed = cfReadAccess | cfWriteAccess | cfFixedSize;
constexpr uint32_t kFlagsReadFixedInvisible = cfReadAccess | cfFixedSize | cfInvisible;

constexpr int kLimitMaximum = -1;
constexpr int kLimitMinimum = -2;
constexpr int kLimitStepWidth = -3;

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

// The entry at index of the list that hObj lies in.
HOBJ entryOf(HOBJ hObj, uint16_t index)
{
    return (hObj & 0xFFFF0000u) | index;
}

void check(HOBJ hContext, int code)
{
    if (code != 0)
        throwPropertyTreeError(CComponentAccessor(hContext), code);
}

ParamRecord getParam(HOBJ hObj, int32_t paramID)
{
    ParamRecord out{};
    check(hObj, zvCompGetParam(hObj, paramID, nullptr, 0, &out, 1, kCallerFlag));
    return out;
}

// The list that the list component hEntry refers to.
HOBJ listBehind(HOBJ hEntry)
{
    return getParam(hEntry, pidListHandle).value.hObj;
}

// The list that the derived list behind hEntry is linked to.
HOBJ baseListOf(HOBJ hEntry)
{
    // The tree answers with the base list's entry in its owner.
    return listBehind(getParam(hEntry, pidBaseList).value.hObj);
}

int32_t changeCounterOf(HOBJ hObj)
{
    return static_cast<int32_t>(getParam(hObj, pidChangeCounter).value.uintRep);
}

int32_t readInt(HOBJ hProp, int valueIndex = 0)
{
    ZvValSlot slot{};
    ZvValBufferView view{kValueTypeInt, 1, &slot};
    check(hProp, zvPropGetVal(hProp, &view, valueIndex, kCallerFlag));
    return slot.intVal;
}

void writeInt(HOBJ hProp, int32_t value, int valueIndex = 0)
{
    ZvValSlot slot{};
    slot.intVal = value;
    ZvValBufferView view{kValueTypeInt, 1, &slot};
    check(hProp, zvPropSetVal(hProp, &view, valueIndex, 1, nullptr, 0, kCallerFlag));
}

// A 32-bit integer property with one value at index of hList; an empty format is the tree's default.
HOBJ registerIntProp(HOBJ hList, const char* pName, uint32_t flags, const char* pFormat, uint16_t index)
{
    HOBJ cell = index;
    check(hList, zvPropListRegisterProp(hList, pName, kValueTypeInt, 1, flags, pFormat, &cell, kCallerFlag));
    return cell;
}

void addTranslations(HOBJ hProp, std::initializer_list<std::pair<const char*, int>> entries)
{
    for (const auto& [pText, value] : entries)
        check(hProp, zvPropRegisterTranslationEntry(hProp, pText, value, kCallerFlag));
}

void setFlag(HOBJ hObj, uint32_t flag, bool isOn)
{
    ParamRecord in[2]{};
    in[0].type = prtInt;
    in[0].value.intRep = isOn ? 1 : 0;
    in[1].type = prtFlags;
    in[1].value.uintRep = flag;
    check(hObj, zvCompSetParam(hObj, pidFlags, in, 2, kCallerFlag));
}

void setDisplayName(HOBJ hObj, const char* pText)
{
    ParamRecord in{};
    in.type = prtString;
    in.value.pcRep = const_cast<char*>(pText);
    check(hObj, zvCompSetParam(hObj, pidDisplayName, &in, 1, kCallerFlag));
}

// Guru visibility for the list component hEntry and its whole subtree, but not for the entries behind it.
void setGuruWithSubtree(HOBJ hEntry)
{
    SetListVisibilityToGuruRecursively(getParam(hEntry, pidFirstChild).value.hObj);
    ParamRecord visibility{};
    visibility.type = prtVisibility;
    visibility.value.uintRep = cvGuru;
    check(hEntry, zvCompSetParam(hEntry, pidVisibility, &visibility, 1, kCallerFlag));
}

// Body of "MemMGRUpdate@ii"; the changed component in the caller's record is not used.
int memMGRUpdate(HOBJ /*hCall*/, HOBJ /*hOwner*/, ParamRecord* pUserRecords, size_t userRecordCount,
                 ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    const int argument = (pCallerRecords && callerRecordCount > 0) ? pCallerRecords[0].value.intRep : 0;
    return ObjectHandlerCall(&CMemMGR::UpdateMM, argument, pUserRecords, userRecordCount);
}

} // namespace

CMemMGR::CMemMGR(const ILogMsgWriter& logWriter) : m_logWriter(logWriter) {}

HOBJ CMemMGR::CreateBase(const CComponentAccessor& parent, const CComponentAccessor& settingsParent)
{
    HOBJ hPoolSettings = 0;
    try {
        CComponentAccessor settingsOwner(settingsParent);
        hPoolSettings = settingsOwner.createList("Pool", 0, kFlagsReadWrite, kAppendIndex);
        const HOBJ hPoolList = listBehind(hPoolSettings);
        const HOBJ hPoolMode = registerIntProp(hPoolList, "PoolMode", kFlagsReadWriteFixed, "", kPoolModeIndex);
        addTranslations(hPoolMode, {{"Fixed", 1}});
        writeInt(hPoolMode, 1);
        const HOBJ hBlockSize =
            registerIntProp(hPoolList, "PoolBlockSize_bytes", kFlagsReadWriteFixed, "%d", kPoolBlockSizeIndex);
        writeInt(hBlockSize, 1, kLimitStepWidth);
        const HOBJ hBlockCount =
            registerIntProp(hPoolList, "PoolBlockCount", kFlagsReadFixed, "", kPoolBlockCountIndex);
        writeInt(hBlockCount, 1, kLimitStepWidth);
        setGuruWithSubtree(hPoolSettings);

        CComponentAccessor owner(parent);
        const HOBJ hImageMemoryManager =
            owner.createList("ImageMemoryManager", 0, kFlagsReadWrite, kImageMemoryManagerIndex);
        setDisplayName(hImageMemoryManager, "Image Memory Manager");
        CComponentAccessor(hImageMemoryManager)
            .setDocString("This list contains features to control the memory manager of this device");
        const HOBJ hList = listBehind(hImageMemoryManager);
        const HOBJ hMode = registerIntProp(hList, "Mode", kFlagsReadWriteFixed, "", kModeIndex);
        addTranslations(hMode, {{"Automatic", kMemoryModeHeap}, {"UsePool", kMemoryModePool}});
        writeInt(hMode, kMemoryModeHeap);
        const HOBJ hState = registerIntProp(hList, "State", kFlagsReadFixedInvisible, "", kStateIndex);
        addTranslations(hState, {{"Automatic", kMemoryModeHeap}, {"UsePool", kMemoryModePool}});
        writeInt(hState, readInt(hMode));
        CComponentAccessor(hMode).setDocString(kModeDocString);
        CComponentAccessor(hState).setDocString(kModeDocString);
        const HOBJ hAllocated =
            registerIntProp(hList, "AllocatedDMAMemory_bytes", kFlagsReadFixed, "", kAllocatedMemoryIndex);
        writeInt(hAllocated, m_memorySize);
        const HOBJ hUsedMemory = registerIntProp(hList, "UsedDMAMemory_bytes", kFlagsReadFixed, "", kUsedMemoryIndex);
        writeInt(hUsedMemory, 0);
        const HOBJ hUsedBlocks = registerIntProp(hList, "UsedBlocks", kFlagsReadFixed, "", kUsedBlocksIndex);
        writeInt(hUsedBlocks, 0);
        setGuruWithSubtree(hImageMemoryManager);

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

void CMemMGR::RegisterUpdateMethod(HOBJ hList)
{
    requireLists("RegisterUpdateMethod");
    ParamRecord self{};
    self.type = prtPointer;
    self.value.ptrRep = this;
    HOBJ hMethod = kAppendIndex;
    check(hList, zvPropListRegisterMethod(listBehind(hList), "MemMGRUpdate@ii", &memMGRUpdate, &self, 1, cfReadAccess,
                                          &hMethod, kCallerFlag));
    for (const HOBJ hWatched : {m_hMode, m_hUsedBlocks, m_hPool})
        check(hWatched, zvCompRegisterCallback(hWatched, hMethod, ctChanged, kCallerFlag));
}

int CMemMGR::UpdateMM()
{
    if (m_hImageMemoryManager == 0)
        return 0;
    try {
        const int32_t modeChangeCount = changeCounterOf(m_hMode);
        if (modeChangeCount == m_lastModeChangeCount) {
            // A pending "UsePool" is applied once every block is back.
            if (readInt(m_hUsedBlocks) == 0 && readInt(m_hState) == kMemoryModePool)
                ConfigurePool(kMemoryModePool, configuredBlockSize());
        } else {
            const int32_t mode = readInt(m_hMode);
            // The ring pool is taken under the same conditions as ConfigurePool's, whose -1 means nothing here.
            if (mode == kMemoryModeHeap)
                ConfigurePool(kMemoryModeHeap, 0);
            else if (mode == kMemoryModePool)
                ConfigurePool(kMemoryModePool, configuredBlockSize());
            writeInt(m_hState, mode);
            m_lastModeChangeCount = modeChangeCount;
        }
        const int32_t usedBlocks = readInt(m_hUsedBlocks);
        // The tree counts a change of the entry's flags as a change of "Mode"; hiding or showing it must not
        // read as a new mode next time.
        const bool isModeInSync = changeCounterOf(m_hMode) == m_lastModeChangeCount;
        setFlag(m_hMode, cfInvisible, usedBlocks != 0);
        if (isModeInSync)
            m_lastModeChangeCount = changeCounterOf(m_hMode);
        setFlag(m_hState, cfInvisible, usedBlocks == 0);
        setFlag(m_hPool, cfInvisible, usedBlocks != 0 || readInt(m_hMode) != kMemoryModePool);
        return 0;
    } catch (const Ezv& error) {
        m_logWriter.writeError("%s: exception %d(%s)\n", "UpdateMM", error.getErrorCode(),
                               error.getErrorString().c_str());
        return error.getErrorCode();
    }
}

void CMemMGR::SetPropertyValue(int value)
{
    requireLists("SetPropertyValue");
    writeInt(entryOf(baseListOf(m_hPool), kPoolBlockSizeIndex), value);
}

void CMemMGR::SetMemory(void* pBase, int size, int alignmentSeed, int blockDivisor)
{
    m_pMemoryBase = pBase;
    m_memorySize = size;
    const auto lowBase = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pBase));
    m_blockAlignmentOffset = static_cast<int32_t>((static_cast<uint32_t>(alignmentSeed) - 66u) & lowBase);
    if (m_hImageMemoryManager == 0)
        return;
    writeInt(entryOf(m_hMode, kAllocatedMemoryIndex), size);
    const int32_t upper = blockDivisor != 0 ? size / blockDivisor : 0;
    const int32_t lower = size / 1024;
    const HOBJ hSettingsBlockSize = entryOf(baseListOf(m_hPool), kPoolBlockSizeIndex);
    writeInt(hSettingsBlockSize, upper, kLimitMaximum);
    writeInt(hSettingsBlockSize, lower, kLimitMinimum);
    writeInt(hSettingsBlockSize, upper);
    const HOBJ hBlockSize = entryOf(listBehind(m_hPool), kPoolBlockSizeIndex);
    if (readInt(hBlockSize) > upper)
        writeInt(hBlockSize, upper);
    if (readInt(hBlockSize) < lower)
        writeInt(hBlockSize, lower);
}

int CMemMGR::ConfigurePool(int memoryMode, int blockSize)
{
    if (m_pActivePool != nullptr && (m_pActivePool->GetUsedBytes() != 0 || m_memorySize < 1))
        return -1;
    switch (memoryMode) {
    case kMemoryModePool: {
        const int result = m_blockPool.Init(m_pMemoryBase, m_memorySize, blockSize);
        if (result != 0)
            return result;
        m_pActivePool = &m_blockPool;
        if (m_hPool != 0)
            writeInt(entryOf(listBehind(m_hPool), kPoolBlockCountIndex),
                     static_cast<int32_t>(m_blockPool.GetBlockCount()));
        return 0;
    }
    case kMemoryModeHeap:
        m_ringPool.Init(m_pMemoryBase, static_cast<uint64_t>(m_memorySize < 0 ? 0 : m_memorySize));
        m_pActivePool = &m_ringPool;
        return -1;
    default:
        return -1;
    }
}

std::unique_ptr<CBuffer> CMemMGR::CreateBuffer(int memoryMode) const
{
    switch (memoryMode) {
    case kMemoryModeHeap:
        return std::make_unique<CPoolBuffer>(m_alignments[kAlignmentHeap]);
    case kMemoryModePool:
        if (m_pActivePool == nullptr)
            return nullptr;
        return std::make_unique<CMemBlockBuffer>(m_pActivePool, m_alignments[kAlignmentPool], m_blockAlignmentOffset,
                                                 m_pActivePool->IsRingPool());
    default:
        return nullptr;
    }
}

bool CMemMGR::IsMaxSizeExceeded(int memoryMode, uint64_t size) const
{
    if (m_pActivePool == nullptr || memoryMode == kMemoryModeHeap)
        return false;
    if (memoryMode == kMemoryModePool)
        return m_pActivePool->IsMaxSizeExceeded(size + static_cast<uint64_t>(m_alignments[kAlignmentPool]));
    m_logWriter.writeError("%s: Invalid memory mode: %d.\n", "IsMaxSizeExceeded", memoryMode);
    return false;
}

bool CMemMGR::IsBufferAvailable(int memoryMode) const
{
    if (memoryMode == kMemoryModePool && m_pActivePool != nullptr)
        return m_pActivePool->IsBufferAvailable();
    return true;
}

void CMemMGR::UpdateStatistics()
{
    if (m_hImageMemoryManager == 0 || m_pActivePool == nullptr)
        return;
    // The used bytes never exceed the memory size, which is a 32-bit count.
    writeInt(entryOf(m_hMode, kUsedMemoryIndex), static_cast<int32_t>(m_pActivePool->GetUsedBytes()));
    writeInt(m_hUsedBlocks, m_pActivePool->GetUsedBlocks());
}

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

int CMemMGR::configuredBlockSize() const
{
    return readInt(entryOf(listBehind(m_hPool), kPoolBlockSizeIndex)) + m_alignments[kAlignmentPool] +
           m_alignments[kAlignmentPoolExtra];
}

void CMemMGR::checkAlignmentIndex(int index)
{
    if (index < kAlignmentHeap || index > kAlignmentPoolExtra)
        throw EInternalError(zv::sprintf("checkAlignmentIndex: invalid alignment index %d", index));
}

} // namespace zv
