/*
 * Tests the auxiliary lists that CDriver builds for user interfaces, its thread count and its
 * indexed values. A test first calls open(), which builds the device and then the driver on it
 * with the fixture's logger; the fixture owns both until TearDown. The tests call the driver
 * directly and compare the returned handles with what stands in the component tree, or the
 * driver's values with OpenMP and the memory manager.
 */
#include "driverframework/CDriver.h"

#include "DriverTestDoubles.h"
#include "TestDeviceHead.h"
#include "TestDriver.h"
#include "base/Exceptions.h"
#include "capturingLogger.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// Adds its own list behind "Info".
class RecommendingDriver : public TestDriverWithHead<>
{
public:
    using TestDriverWithHead::TestDriverWithHead;
    void AddRecommendedLists(std::vector<std::string>& paths) override
    {
        // Needs at least three entries in paths. Of the five defaults "Info" has index 2, so an
        // insertion at index 3 lands between it and "Statistics".
        paths.insert(paths.begin() + 3, "IOSubSystem");
    }
};

class CDriverAuxiliaryTest : public CDeviceListTest
{
protected:
    void TearDown() override
    {
        // Reverse order of construction: the driver was built on *m_pDevice, and the device in the
        // list handle of the base fixture.
        m_pDriver.reset();
        m_pDevice.reset();
        CDeviceListTest::TearDown();
    }

    // Keeps the driver as a TestDriver but returns it as TDriver, so that a test reaches the
    // members of its own type. The reference is taken before the unique_ptr is moved and stays
    // valid, as the move does not relocate the object.
    template <typename TDriver = TestDriverWithHead<>> TDriver& open()
    {
        m_pDevice = makeTestDevice(m_hDeviceList, "S1");
        TestDriverConfig config;
        config.pLogWriter = &m_logger;
        auto pDriver = std::make_unique<TDriver>(*m_pDevice, config);
        TDriver& driver = *pDriver;
        m_pDriver = std::move(pDriver);
        return driver;
    }

    CCapturingLogger m_logger;
    std::unique_ptr<DeviceBase> m_pDevice;
    std::unique_ptr<TestDriver> m_pDriver;
};

TEST_F(CDriverAuxiliaryTest, IOSubSystemIsEntryOneOfTheGivenList)
{
    TestDriverWithHead<>& driver = open();
    const HOBJ hIO = driver.CreateIOSubSystemList(driver.GetDriverData());
    EXPECT_EQ(hIO, entry(driver.GetDriverData(), 1));
    EXPECT_EQ(nameOf(hIO), "IOSubSystem");
    EXPECT_EQ(CComponentAccessor(hIO).getStringParam(pidDisplayName), "Digital I/O");
    EXPECT_EQ(CComponentAccessor(hIO).getStringParam(pidDocString), "Digital I/O related features");
    // Compares the low byte of the flags; higher bits may differ without failing the test.
    EXPECT_EQ(queryParam(hIO, pidFlags).value.uintRep & 0xFFu, 0x3u);
    EXPECT_EQ(elementCount(hIO), 0u);
}

TEST_F(CDriverAuxiliaryTest, IOSubSystemAtATakenEntryLeavesNoList)
{
    TestDriverWithHead<>& driver = open();
    const HOBJ hTaken = CComponentAccessor(m_hDeviceList).createList("Taken", 0, kReadWrite);
    // Occupies entry 1, the place the "IOSubSystem" list needs, so the creation below has to fail.
    addProp(hTaken, "One", 1, 1);
    // Taken before the failing calls: if this handle is still invalid afterwards, no half-made
    // list was left behind.
    const HOBJ hNext = nextListHandle();
    EXPECT_THROW(driver.CreateIOSubSystemList(hTaken), Ezv);
    EXPECT_FALSE(isListValid(hNext));
    EXPECT_THROW(driver.CreateIOSubSystemList(INVALID_ID), Ezv);
    EXPECT_FALSE(isListValid(hNext));
}

TEST_F(CDriverAuxiliaryTest, RecommendedListsHoldTheFiveDefaults)
{
    TestDriverWithHead<>& driver = open();
    const HOBJ hProp = driver.CreateRecommendedListsForUIs();
    EXPECT_EQ(hProp, driver.GetInfoEntry(10));
    EXPECT_EQ(nameOf(hProp), "RecommendedListsForUIs");
    EXPECT_EQ(textsOf(hProp), (std::vector<std::string>{"ImagingSubsystem/Setting", "ImagingSubsystem/ImageRequestCtrl",
                                                        "Info", "Statistics", "System"}));
    EXPECT_EQ(queryParam(hProp, pidFlags).value.uintRep & 0xFFu, 0x41u);
    EXPECT_EQ(queryParam(hProp, pidVisibility).value.uintRep, static_cast<uint32_t>(cvGuru));
    EXPECT_EQ(CComponentAccessor(hProp).getStringParam(pidDisplayName), "Recommended Lists For User Interfaces");
}

TEST_F(CDriverAuxiliaryTest, RecommendedListsTakeTheDriversChanges)
{
    RecommendingDriver& driver = open<RecommendingDriver>();
    EXPECT_EQ(textsOf(driver.CreateRecommendedListsForUIs()),
              (std::vector<std::string>{"ImagingSubsystem/Setting", "ImagingSubsystem/ImageRequestCtrl", "Info",
                                        "IOSubSystem", "Statistics", "System"}));
}

TEST_F(CDriverAuxiliaryTest, ThreadCountIsAppliedOncePerChange)
{
    TestDriverWithHead<>& driver = open();
    const int before = omp_get_max_threads();
    driver.setConfiguredThreadCount(before + 1);
    EXPECT_TRUE(driver.ApplyThreadCount());
    EXPECT_EQ(omp_get_max_threads(), before + 1);
    // Changes OpenMP without telling the driver. The configured count is still before + 1, so the
    // next call has nothing to apply, returns false and must leave this value alone.
    omp_set_num_threads(before);
    EXPECT_FALSE(driver.ApplyThreadCount());
    EXPECT_EQ(omp_get_max_threads(), before);
    // Differs from the last applied count, before + 1, so it is applied although OpenMP already
    // uses it. The test also ends with the count it started with.
    driver.setConfiguredThreadCount(before);
    EXPECT_TRUE(driver.ApplyThreadCount());
    EXPECT_EQ(omp_get_max_threads(), before);
}

TEST_F(CDriverAuxiliaryTest, IndexedValuesAreTheMemoryManagersAlignments)
{
    TestDriverWithHead<>& driver = open();
    driver.SetIndexedValue(1, 64);
    EXPECT_EQ(driver.GetIndexedValue(1), 64);
    EXPECT_EQ(driver.memMGR().GetAlignment(1), 64);
    driver.SetIndexedValue(2, 8);
    EXPECT_EQ(driver.memMGR().GetAlignment(2), 8);
    // The table has three slots: other indexes are refused instead of writing past it.
    for (uint32_t index : {3u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        // As signed numbers the last two indexes are the largest int and -1, so a signed check
        // against the upper bound alone would let -1 through.
        EXPECT_THROW(driver.SetIndexedValue(index, 1), EInternalError) << index;
        EXPECT_THROW(driver.GetIndexedValue(index), EInternalError) << index;
    }
    // Slot 0 was never set here; both ways of reading must agree on it. Slot 1 still holding 64
    // shows that the refused writes changed nothing.
    EXPECT_EQ(driver.memMGR().GetAlignment(0), driver.GetIndexedValue(0));
    EXPECT_EQ(driver.GetIndexedValue(1), 64);
}

} // namespace
} // namespace zv::test
