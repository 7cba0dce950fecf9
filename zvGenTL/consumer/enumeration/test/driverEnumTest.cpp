/*
 * Tests the shared enumerator behind DriverEnum: the first call creates it, later calls reuse it
 * and DriverEnumClose destroys it. It would outlive a test that leaves it open, so the fixture
 * closes it after each one.
 */
#include "pelkanEnumeratorFixture.h"

#include "gentlconsumer/driverEnum.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::test {
namespace {

class DriverEnumTest : public PelkanEnumeratorTest
{
protected:
    void TearDown() override
    {
        // Comes before the base's TearDown, because the enumerator was given this fixture's device
        // list and logger.
        DriverEnumClose();
        PelkanEnumeratorTest::TearDown();
    }
};

// The own producer stands in the search path, so that the loader is never asked for it.
TEST_F(DriverEnumTest, InitialisesOnceAndClosesEverythingAtTheEnd)
{
    CScriptedProducerClient& own = addProducer(m_dirA, "zvGenTLProducer.cti", "own");
    own.addInterface("00:0c:8d:00:00:01");
    own.addDevice("00:0c:8d:00:00:01", "D1");
    EXPECT_EQ(DriverEnum(m_hDeviceList, &m_log), 1);
    EXPECT_EQ(DriverEnum(m_hDeviceList, &m_log), 1);
    EXPECT_EQ(own.callCount("GCInitLib"), 1u);
    EXPECT_EQ(own.callCount("TLUpdateInterfaceList"), 2u);
    ASSERT_NE(GetPelkanEnumerator(), nullptr);
    // Marks the end of the log so far, so that only the calls made by closing are compared, in
    // their order.
    const size_t mark = own.callLog().size();
    EXPECT_EQ(DriverEnumClose(), 0);
    EXPECT_EQ(GetPelkanEnumerator(), nullptr);
    const std::vector<std::string> log = own.callLog();
    EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<ptrdiff_t>(mark), log.end()),
              (std::vector<std::string>{"IFClose", "TLClose", "GCCloseLib"}));
}

TEST_F(DriverEnumTest, AnUnimportableFeaturesFileLeavesAnEnumeratorWithoutProducers)
{
    writeBrokenFeaturesFile();
    addProducer(m_dirA, "zvGenTLProducer.cti", "own");
    EXPECT_EQ(DriverEnum(m_hDeviceList, &m_log), 0);
    EXPECT_EQ(matching('E', "DriverEnum\\([0-9]+\\): .+\\.\n").size(), 1u);
    EXPECT_NE(threadLastError().first, 0);
    EXPECT_EQ(DriverEnum(m_hDeviceList, &m_log), 0);
    EXPECT_EQ(DriverEnum(m_hDeviceList, &m_log), 0);
    // Two messages for three calls: the first call reports the failed import instead, and only the
    // later ones reach the enumeration.
    EXPECT_EQ(countWith('E', "Enumerate: No valid GenTL producers attached.\n"), 2u);
    EXPECT_EQ(clientAt(m_dirA + "/zvGenTLProducer.cti").callCount("GCInitLib"), 0u);
}

} // namespace
} // namespace zv::test
