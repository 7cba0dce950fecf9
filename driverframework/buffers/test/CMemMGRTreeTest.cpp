#include "driverframework/CMemMGR.h"

#include "base/Exceptions.h"
#include "driverframework/CComponentAccessor.h"
#include "memMGRTestLog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using zv::test::CRecordingLogWriter;

constexpr uint32_t kAppend = 0xFFFF;
constexpr uint32_t kReadWrite = cfReadAccess | cfWriteAccess;
// Writes as an application does, with the user rights.
constexpr int kUserAccess = 0;

ParamRecord queryParam(HOBJ hObj, int32_t paramID, const ParamRecord* pIn = nullptr, size_t inCount = 0)
{
    ParamRecord out{};
    EXPECT_EQ(zvCompGetParam(hObj, paramID, pIn, inCount, &out, 1, 1), 0) << "parameter " << paramID;
    return out;
}

HOBJ listOf(HOBJ hListEntry)
{
    return queryParam(hListEntry, pidListHandle).value.hObj;
}

HOBJ entryAt(HOBJ hListEntry, uint16_t index)
{
    return (listOf(hListEntry) & 0xFFFF0000u) | index;
}

std::string nameOf(HOBJ hObj)
{
    return zv::CComponentAccessor(hObj).getStringParam(pidName);
}

std::string textParam(HOBJ hObj, int32_t paramID)
{
    return zv::CComponentAccessor(hObj).getStringParam(paramID);
}

uint32_t flagsOf(HOBJ hObj)
{
    return queryParam(hObj, pidFlags).value.uintRep;
}

bool isInvisible(HOBJ hObj)
{
    return (flagsOf(hObj) & cfInvisible) != 0;
}

uint32_t visibilityOf(HOBJ hObj)
{
    return queryParam(hObj, pidVisibility).value.uintRep;
}

int32_t readInt(HOBJ hProp, int index = 0)
{
    ZvValSlot slot{};
    ZvValBufferView view{1, 1, &slot};
    EXPECT_EQ(zvPropGetVal(hProp, &view, index, 1), 0) << nameOf(hProp);
    return slot.intVal;
}

int writeInt(HOBJ hProp, int32_t value, int accessSelector = kUserAccess)
{
    ZvValSlot slot{};
    slot.intVal = value;
    ZvValBufferView view{1, 1, &slot};
    return zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, accessSelector);
}

bool hasLimit(HOBJ hProp, int32_t limitIndex)
{
    ParamRecord in{};
    in.type = prtInt;
    in.value.intRep = limitIndex;
    return queryParam(hProp, pidLimitDefined, &in, 1).value.uintRep != 0;
}

// "Text=value" pairs in registration order, joined with ','.
std::string translationsOf(HOBJ hProp)
{
    const uint32_t count = queryParam(hProp, pidDictSize).value.uintRep;
    if (count == 0)
        return std::string();
    std::vector<ZvValSlot> names(count);
    std::vector<ZvValSlot> values(count);
    ZvValBufferView nameView{4, count, names.data()};
    ZvValBufferView valueView{1, count, values.data()};
    EXPECT_EQ(zvPropGetTranslationTable(hProp, &nameView, &valueView, 1), 0);
    std::string text;
    for (uint32_t i = 0; i < count; ++i)
        text += (i ? "," : "") + std::string(names[i].textVal) + "=" + std::to_string(values[i].intVal);
    return text;
}

HOBJ addProp(HOBJ hListEntry, const char* pName, uint32_t index = kAppend)
{
    HOBJ cell = index;
    EXPECT_EQ(zvPropListRegisterProp(listOf(hListEntry), pName, 1, 1, kReadWrite, nullptr, &cell, 1), 0) << pName;
    return cell;
}

// A driver-like tree of its own per test: "ImagingSubsystem" with entries 0 to 2 and one behind the memory
// manager's index 3, a settings list and a list for the update method.
class CMemMGRTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_hTest = zv::CComponentAccessor(0).createList(::testing::UnitTest::GetInstance()->current_test_info()->name(),
                                                       0, kReadWrite);
        zv::CComponentAccessor test(m_hTest);
        m_hImaging = test.createList("ImagingSubsystem", 0, kReadWrite);
        for (const char* pName : {"A", "B", "C"})
            addProp(m_hImaging, pName);
        m_hBehind = addProp(m_hImaging, "Behind", 4);
        m_hSettings = test.createList("Settings", 0, kReadWrite);
        m_hMethods = test.createList("Methods", 0, kReadWrite);
        // The memory is known before the lists, so that "AllocatedDMAMemory_bytes" starts with its size.
        m_manager.SetMemory(m_memory.data(), kMemorySize, 66, 4);
    }

    void TearDown() override
    {
        zv::CComponentAccessor test(m_hTest);
        test.deleteList();
    }

    // Builds the lists; the tests that need the update method register it themselves.
    void createBase()
    {
        m_hPoolSettings = m_manager.CreateBase(zv::CComponentAccessor(m_hImaging), zv::CComponentAccessor(m_hSettings));
        ASSERT_NE(m_manager.GetImageMemoryManagerHandle(), 0u) << (m_log.errors.empty() ? "" : m_log.errors[0]);
        m_hManager = m_manager.GetImageMemoryManagerHandle();
        m_hPool = entryAt(m_hManager, 5);
    }

    void createBaseWithUpdates()
    {
        createBase();
        m_manager.RegisterUpdateMethod(m_hMethods);
    }

    HOBJ mode() const { return entryAt(m_hManager, 0); }
    HOBJ state() const { return entryAt(m_hManager, 1); }
    HOBJ usedBlocks() const { return entryAt(m_hManager, 4); }
    HOBJ poolEntry(uint16_t index) const { return entryAt(m_hPool, index); }
    HOBJ settingsEntry(uint16_t index) const { return entryAt(m_hPoolSettings, index); }

    // A pool buffer holding bytes of the active pool.
    std::unique_ptr<zv::CBuffer> takeBlock(uint64_t bytes = 100)
    {
        std::unique_ptr<zv::CBuffer> pBuffer = m_manager.CreateBuffer(zv::CMemMGR::kMemoryModePool);
        EXPECT_NE(pBuffer, nullptr);
        if (pBuffer) {
            EXPECT_TRUE(pBuffer->SizeBuffer(bytes));
        }
        m_manager.UpdateStatistics();
        return pBuffer;
    }

    static constexpr int kMemorySize = 10000;

    CRecordingLogWriter m_log;
    std::vector<uint8_t> m_memory = std::vector<uint8_t>(kMemorySize);
    zv::CMemMGR m_manager{m_log};
    HOBJ m_hTest = INVALID_ID;
    HOBJ m_hImaging = INVALID_ID;
    HOBJ m_hBehind = INVALID_ID;
    HOBJ m_hSettings = INVALID_ID;
    HOBJ m_hMethods = INVALID_ID;
    HOBJ m_hPoolSettings = INVALID_ID;
    HOBJ m_hManager = INVALID_ID;
    HOBJ m_hPool = INVALID_ID;
};

enum class EList
{
    Settings,
    Manager,
    PoolView
};

struct EntryCase
{
    const char* name;
    EList list;
    uint16_t index;
    const char* entryName;
    uint32_t flags;
    const char* format;
    const char* translations;
    bool hasStepWidth;
    int32_t value;
    const char* docString;
};

class CMemMGRTreeEntries : public CMemMGRTree, public ::testing::WithParamInterface<EntryCase>
{
};

TEST_P(CMemMGRTreeEntries, PublishesTheEntry)
{
    createBase();
    const EntryCase& entry = GetParam();
    const HOBJ hEntry = entry.list == EList::Settings  ? settingsEntry(entry.index)
                        : entry.list == EList::Manager ? entryAt(m_hManager, entry.index)
                                                       : poolEntry(entry.index);
    EXPECT_EQ(nameOf(hEntry), entry.entryName);
    EXPECT_EQ(queryParam(hEntry, pidType).value.uintRep, static_cast<uint32_t>(ctPropInt));
    EXPECT_EQ(flagsOf(hEntry), entry.flags);
    EXPECT_EQ(textParam(hEntry, pidFormatString), entry.format);
    EXPECT_EQ(translationsOf(hEntry), entry.translations);
    EXPECT_EQ(hasLimit(hEntry, -3), entry.hasStepWidth);
    if (entry.hasStepWidth) {
        EXPECT_EQ(readInt(hEntry, -3), 1);
    }
    EXPECT_EQ(readInt(hEntry), entry.value);
    EXPECT_EQ(textParam(hEntry, pidDocString), entry.docString);
    EXPECT_EQ(visibilityOf(hEntry), static_cast<uint32_t>(cvGuru));
}

constexpr const char* kModeDoc = "only writeable when all images are unlocked. (UsedBlocks == 0)";

INSTANTIATE_TEST_SUITE_P(
    Lists, CMemMGRTreeEntries,
    ::testing::Values(
        EntryCase{"SettingsPoolMode", EList::Settings, 0, "PoolMode", 7, "%d", "Fixed=1", false, 1, ""},
        EntryCase{"SettingsBlockSize", EList::Settings, 1, "PoolBlockSize_bytes", 7, "%d", "", true, 0, ""},
        EntryCase{"SettingsBlockCount", EList::Settings, 2, "PoolBlockCount", 5, "%d", "", true, 0, ""},
        EntryCase{"Mode", EList::Manager, 0, "Mode", 7, "%d", "Automatic=0,UsePool=1", false, 0, kModeDoc},
        EntryCase{"State", EList::Manager, 1, "State", 21, "%d", "Automatic=0,UsePool=1", false, 0, kModeDoc},
        EntryCase{"AllocatedMemory", EList::Manager, 2, "AllocatedDMAMemory_bytes", 5, "%d", "", false, 10000, ""},
        EntryCase{"UsedMemory", EList::Manager, 3, "UsedDMAMemory_bytes", 5, "%d", "", false, 0, ""},
        EntryCase{"UsedBlocks", EList::Manager, 4, "UsedBlocks", 5, "%d", "", false, 0, ""},
        EntryCase{"ViewPoolMode", EList::PoolView, 0, "PoolMode", 7, "%d", "Fixed=1", false, 1, ""},
        EntryCase{"ViewBlockSize", EList::PoolView, 1, "PoolBlockSize_bytes", 7, "%d", "", true, 0, ""},
        EntryCase{"ViewBlockCount", EList::PoolView, 2, "PoolBlockCount", 5, "%d", "", true, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CMemMGRTree, PlacesTheListsWhereTheDeviceManagerLooks)
{
    createBase();
    EXPECT_EQ(m_hManager, entryAt(m_hImaging, 3));
    EXPECT_EQ(nameOf(m_hManager), "ImageMemoryManager");
    EXPECT_EQ(textParam(m_hManager, pidDisplayName), "Image Memory Manager");
    EXPECT_EQ(textParam(m_hManager, pidDocString),
              "This list contains features to control the memory manager of this device");
    EXPECT_EQ(flagsOf(m_hManager), kReadWrite);
    EXPECT_EQ(visibilityOf(m_hManager), static_cast<uint32_t>(cvGuru));
    EXPECT_EQ(queryParam(m_hManager, pidElementCount).value.uintRep, 6u);

    // The settings list is appended to its parent and returned.
    EXPECT_EQ(m_hPoolSettings, entryAt(m_hSettings, 0));
    EXPECT_EQ(nameOf(m_hPoolSettings), "Pool");
    EXPECT_EQ(flagsOf(m_hPoolSettings), kReadWrite);
    EXPECT_EQ(visibilityOf(m_hPoolSettings), static_cast<uint32_t>(cvGuru));

    // The view in "ImageMemoryManager" is derived from the settings list.
    EXPECT_EQ(nameOf(m_hPool), "Pool");
    EXPECT_EQ(queryParam(m_hPool, pidType).value.uintRep, static_cast<uint32_t>(ctList));
    EXPECT_EQ(queryParam(m_hPool, pidBaseList).value.hObj, m_hPoolSettings);
}

// The Guru walk over siblings must stop at the manager's own list: an entry of the parent behind it keeps its
// visibility.
TEST_F(CMemMGRTree, LeavesTheVisibilityOfLaterSiblingsAlone)
{
    const uint32_t before = visibilityOf(m_hBehind);
    ASSERT_NE(before, static_cast<uint32_t>(cvGuru));
    createBase();
    EXPECT_EQ(visibilityOf(m_hBehind), before);
    EXPECT_EQ(visibilityOf(entryAt(m_hImaging, 2)), before);
}

TEST_F(CMemMGRTree, FailedCreationIsLoggedAndLeavesTheManagerWithoutLists)
{
    addProp(m_hImaging, "Occupant", 3);
    const HOBJ hPoolSettings =
        m_manager.CreateBase(zv::CComponentAccessor(m_hImaging), zv::CComponentAccessor(m_hSettings));
    EXPECT_EQ(hPoolSettings, entryAt(m_hSettings, 0));
    EXPECT_EQ(nameOf(hPoolSettings), "Pool");
    ASSERT_EQ(m_log.errors.size(), 1u);
    EXPECT_EQ(m_log.errors[0].rfind("CreateBase: ERROR!!! ", 0), 0u) << m_log.errors[0];
    EXPECT_NE(m_log.errors[0].find("(-2022)\n"), std::string::npos) << m_log.errors[0];
    EXPECT_EQ(m_manager.GetImageMemoryManagerHandle(), 0u);
    EXPECT_EQ(nameOf(entryAt(m_hImaging, 3)), "Occupant");

    // Without lists nothing is published and nothing is registered.
    ASSERT_EQ(m_manager.ConfigurePool(1, 1000), 0);
    m_manager.UpdateStatistics();
    EXPECT_EQ(m_manager.UpdateMM(), 0);
    EXPECT_THROW(m_manager.RegisterUpdateMethod(m_hMethods), zv::EInternalError);
    EXPECT_THROW(m_manager.SetPropertyValue(1000), zv::EInternalError);
}

TEST_F(CMemMGRTree, MissingSettingsParentReturnsZero)
{
    const HOBJ hPoolSettings =
        m_manager.CreateBase(zv::CComponentAccessor(m_hImaging), zv::CComponentAccessor(INVALID_ID));
    EXPECT_EQ(hPoolSettings, 0u);
    ASSERT_EQ(m_log.errors.size(), 1u);
    EXPECT_EQ(m_log.errors[0].rfind("CreateBase: ERROR!!! ", 0), 0u) << m_log.errors[0];
    EXPECT_EQ(m_manager.GetImageMemoryManagerHandle(), 0u);
    EXPECT_FALSE(queryParam(entryAt(m_hImaging, 3), pidExists).value.uintRep);
}

TEST_F(CMemMGRTree, SetMemoryPublishesTheSizeAndBoundsTheBlockSize)
{
    createBase();
    m_manager.SetMemory(m_memory.data(), 8000, 66, 4);
    EXPECT_EQ(readInt(entryAt(m_hManager, 2)), 8000);
    const HOBJ hBlockSize = settingsEntry(1);
    EXPECT_EQ(readInt(hBlockSize, -1), 2000);
    EXPECT_EQ(readInt(hBlockSize, -2), 7);
    EXPECT_EQ(readInt(hBlockSize), 2000);
    EXPECT_EQ(readInt(poolEntry(1)), 2000);
    // The bounds hold for writes through the view.
    EXPECT_NE(writeInt(poolEntry(1), 2001), 0);
    EXPECT_NE(writeInt(poolEntry(1), 6), 0);
}

TEST_F(CMemMGRTree, SetMemoryClampsABlockSizeWrittenThroughTheView)
{
    createBase();
    m_manager.SetMemory(m_memory.data(), 10000, 66, 1);
    ASSERT_EQ(writeInt(poolEntry(1), 9000), 0);
    m_manager.SetMemory(m_memory.data(), 8000, 66, 2);
    EXPECT_EQ(readInt(poolEntry(1)), 4000);
}

TEST_F(CMemMGRTree, SetPropertyValueWritesTheSettingsBlockSize)
{
    createBase();
    m_manager.SetMemory(m_memory.data(), 10000, 66, 1);
    m_manager.SetPropertyValue(1234);
    EXPECT_EQ(readInt(settingsEntry(1)), 1234);
    EXPECT_EQ(readInt(poolEntry(1)), 1234);
}

TEST_F(CMemMGRTree, RegistersTheUpdateMethodAndAppliesTheModeAtOnce)
{
    createBaseWithUpdates();
    const HOBJ hMethod = entryAt(m_hMethods, 0);
    EXPECT_EQ(nameOf(hMethod), "MemMGRUpdate@ii");
    EXPECT_EQ(queryParam(hMethod, pidType).value.uintRep, static_cast<uint32_t>(ctMeth));
    // "Automatic" took the ring over the whole memory.
    EXPECT_EQ(m_manager.GetActivePool(), &m_manager.GetRingPool());
    EXPECT_EQ(m_manager.GetRingPool().GetTotalSize(), static_cast<uint64_t>(kMemorySize));
    EXPECT_FALSE(isInvisible(mode()));
    EXPECT_TRUE(isInvisible(state()));
    EXPECT_TRUE(isInvisible(m_hPool));

    ParamRecord argument{};
    argument.type = prtInt;
    int64_t result = -1;
    ASSERT_EQ(zvMethCall(hMethod, &argument, 1, &result, kUserAccess), 0);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(m_log.errors.empty()) << m_log.errors[0];
}

TEST_F(CMemMGRTree, UsePoolWithoutUsedBlocksSetsTheBlockCount)
{
    createBaseWithUpdates();
    m_manager.SetAlignment(zv::CMemMGR::kAlignmentPool, 64);
    m_manager.SetAlignment(zv::CMemMGR::kAlignmentPoolExtra, 36);
    m_manager.SetMemory(m_memory.data(), kMemorySize, 66, 1);
    ASSERT_EQ(writeInt(poolEntry(1), 2400), 0);
    ASSERT_EQ(writeInt(mode(), zv::CMemMGR::kMemoryModePool), 0);

    EXPECT_EQ(m_manager.GetActivePool(), &m_manager.GetBlockPool());
    EXPECT_EQ(readInt(poolEntry(2)), 4);
    EXPECT_EQ(readInt(state()), zv::CMemMGR::kMemoryModePool);
    EXPECT_FALSE(isInvisible(m_hPool));
    EXPECT_TRUE(m_log.errors.empty()) << m_log.errors[0];
}

TEST_F(CMemMGRTree, NewBlockSizeInPoolModeReconfiguresThePool)
{
    createBaseWithUpdates();
    m_manager.SetMemory(m_memory.data(), kMemorySize, 66, 1);
    ASSERT_EQ(writeInt(poolEntry(1), 5000), 0);
    ASSERT_EQ(writeInt(mode(), zv::CMemMGR::kMemoryModePool), 0);
    ASSERT_EQ(readInt(poolEntry(2)), 2);

    ASSERT_EQ(writeInt(poolEntry(1), 1000), 0);
    EXPECT_EQ(m_manager.GetBlockPool().GetBlockSize(), 1000u);
    EXPECT_EQ(readInt(poolEntry(2)), 10);
}

TEST_F(CMemMGRTree, StatisticsFollowTheActivePool)
{
    createBaseWithUpdates();
    std::unique_ptr<zv::CBuffer> pFirst = takeBlock(1000);
    std::unique_ptr<zv::CBuffer> pSecond = takeBlock(300);
    EXPECT_EQ(readInt(entryAt(m_hManager, 3)), 1300);
    EXPECT_EQ(readInt(usedBlocks()), 2);
    // The ring takes blocks back oldest first.
    pFirst.reset();
    pSecond.reset();
    m_manager.UpdateStatistics();
    EXPECT_EQ(readInt(entryAt(m_hManager, 3)), 0);
    EXPECT_EQ(readInt(usedBlocks()), 0);
}

struct VisibilityCase
{
    const char* name;
    int32_t mode;
    bool isBlockOut;
    bool isModeHidden;
    bool isStateHidden;
    bool isPoolHidden;
};

class CMemMGRTreeVisibility : public CMemMGRTree, public ::testing::WithParamInterface<VisibilityCase>
{
};

TEST_P(CMemMGRTreeVisibility, ShowsModeOrStateAndThePoolSettings)
{
    createBaseWithUpdates();
    m_manager.SetMemory(m_memory.data(), kMemorySize, 66, 1);
    ASSERT_EQ(writeInt(poolEntry(1), 2000), 0);
    ASSERT_EQ(writeInt(mode(), GetParam().mode), 0);
    std::unique_ptr<zv::CBuffer> pBuffer;
    if (GetParam().isBlockOut)
        pBuffer = takeBlock();
    EXPECT_EQ(isInvisible(mode()), GetParam().isModeHidden);
    EXPECT_EQ(isInvisible(state()), GetParam().isStateHidden);
    EXPECT_EQ(isInvisible(m_hPool), GetParam().isPoolHidden);
}

INSTANTIATE_TEST_SUITE_P(States, CMemMGRTreeVisibility,
                         ::testing::Values(VisibilityCase{"AutomaticIdle", 0, false, false, true, true},
                                           VisibilityCase{"AutomaticBusy", 0, true, true, false, true},
                                           VisibilityCase{"UsePoolIdle", 1, false, false, true, false},
                                           VisibilityCase{"UsePoolBusy", 1, true, true, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CMemMGRTree, PendingUsePoolIsAppliedOnceEveryBlockIsBack)
{
    createBaseWithUpdates();
    m_manager.SetMemory(m_memory.data(), kMemorySize, 66, 1);
    ASSERT_EQ(writeInt(poolEntry(1), 2000), 0);
    std::unique_ptr<zv::CBuffer> pBuffer = takeBlock();
    ASSERT_TRUE(pBuffer->IsRingPoolBlock());

    ASSERT_EQ(writeInt(mode(), zv::CMemMGR::kMemoryModePool), 0);
    EXPECT_EQ(readInt(state()), zv::CMemMGR::kMemoryModePool);
    EXPECT_EQ(m_manager.GetActivePool(), &m_manager.GetRingPool());

    pBuffer.reset();
    m_manager.UpdateStatistics();
    EXPECT_EQ(m_manager.GetActivePool(), &m_manager.GetBlockPool());
    EXPECT_EQ(readInt(poolEntry(2)), 5);
}

// Hiding "Mode" while a block is out changes the entry's flags, which the tree counts as a change of "Mode";
// the pending "Automatic" must nevertheless wait for the next real change of "Mode".
TEST_F(CMemMGRTree, PendingAutomaticWaitsForTheNextModeChange)
{
    createBaseWithUpdates();
    m_manager.SetMemory(m_memory.data(), kMemorySize, 66, 1);
    ASSERT_EQ(writeInt(poolEntry(1), 2000), 0);
    ASSERT_EQ(writeInt(mode(), zv::CMemMGR::kMemoryModePool), 0);
    std::unique_ptr<zv::CBuffer> pBuffer = takeBlock();
    ASSERT_TRUE(isInvisible(mode()));

    ASSERT_EQ(writeInt(mode(), zv::CMemMGR::kMemoryModeHeap), 0);
    EXPECT_EQ(readInt(state()), zv::CMemMGR::kMemoryModeHeap);
    pBuffer.reset();
    m_manager.UpdateStatistics();
    EXPECT_EQ(m_manager.GetActivePool(), &m_manager.GetBlockPool());
    // Showing "Mode" again was the last flag change; an update for another reason keeps the pool.
    ASSERT_FALSE(isInvisible(mode()));
    ASSERT_EQ(writeInt(poolEntry(1), 2500), 0);
    EXPECT_EQ(m_manager.GetActivePool(), &m_manager.GetBlockPool());

    ASSERT_EQ(writeInt(mode(), zv::CMemMGR::kMemoryModePool), 0);
    ASSERT_EQ(writeInt(mode(), zv::CMemMGR::kMemoryModeHeap), 0);
    EXPECT_EQ(m_manager.GetActivePool(), &m_manager.GetRingPool());
}

TEST_F(CMemMGRTree, UpdateFailureIsLoggedAndReturned)
{
    createBase();
    zv::CComponentAccessor manager(m_hManager);
    ASSERT_TRUE(manager.deleteList());
    const int result = m_manager.UpdateMM();
    EXPECT_LT(result, 0);
    ASSERT_EQ(m_log.errors.size(), 1u);
    EXPECT_EQ(m_log.errors[0].rfind("UpdateMM: exception " + std::to_string(result) + "(", 0), 0u) << m_log.errors[0];
}

} // namespace
