/*
 * Runs the enumerator with the real own producer file against a fake camera on the loopback
 * interface. SetUp needs a private network and starts the camera; each test then writes the
 * producer's ignored-interfaces file, loads the producer and runs passes. The file's content
 * decides whether the camera is found. The last test reads the lists built from the producer's
 * real module descriptions.
 */
#include "fakeCamera.h"
#include "pelkanEnumeratorFixture.h"
#include "privateNetwork.h"

#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenTLProducerAdapter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The enumerator over the own producer file of this build, in this program's own network with only `lo` up, where
// aravis's fake camera answers on 127.0.0.1:3956 (serial GV01, model Fake).
namespace zv::test {
namespace {

class OwnProducerNetworkTest : public PelkanEnumeratorTest
{
protected:
    void SetUp() override
    {
        PelkanEnumeratorTest::SetUp();
        // A skip or fatal failure in the base returns from the base method alone, so it has to be
        // asked for here before going on.
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure())
            return;
        // Checked before the camera is started, so that it does not answer on a network shared
        // with other programs.
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own";
        m_pCamera = std::make_unique<zvtest::CFakeCamera>();
        if (!m_pCamera->isStarted())
            GTEST_SKIP() << zvtest::kFakeCamera << " is not installed";
        // Waiting for an answer keeps the first pass from running before the camera listens.
        GigEVision::GigEVisionClient probe(nullptr);
        ASSERT_TRUE(m_pCamera->waitUntilAnswering(probe));
    }

    void TearDown() override
    {
        // The base is torn down first, while the camera is still running.
        PelkanEnumeratorTest::TearDown();
        m_pCamera.reset();
    }

    // The producer's ignored-interfaces file holds lines; the enumerator loads only the own producer file.
    void enumerateWith(const std::string& lines)
    {
        // The temporary stream closes at the end of the statement, so the lines are in the file
        // before the producer is loaded.
        std::ofstream(logPath("ignoredInterfaces.txt"), std::ios::trunc) << lines;
        makeEnumerator(ZV_OWN_PRODUCER_FILE);
        ASSERT_EQ(producerPaths(), std::vector<std::string>{ZV_OWN_PRODUCER_FILE});
    }

    static std::string entryText(const DevicePelkan& device, uint32_t index)
    {
        return CComponentAccessor(device.GetEntryHandle(index)).readValueAsString();
    }

    std::unique_ptr<zvtest::CFakeCamera> m_pCamera;
};

TEST_F(OwnProducerNetworkTest, ListsTheCameraOfTheLoopbackUnicastDestination)
{
    enumerateWith("00:00:00:00:00:00_lo_127.0.0.1=;127.0.0.1@3956\n");
    EXPECT_EQ(m_pEnumerator->Enumerate(), 1);
    const auto* pCamera = dynamic_cast<const DevicePelkan*>(m_pEnumerator->FindDevice("GV01"));
    ASSERT_NE(pCamera, nullptr);
    EXPECT_EQ(entryText(*pCamera, DeviceBase::eiSerial), "GV01");
    EXPECT_EQ(entryText(*pCamera, DeviceBase::eiDeviceModelName), "Fake");
    EXPECT_EQ(entryText(*pCamera, DeviceBase::eiDeviceClass), "Camera");
    EXPECT_EQ(entryText(*pCamera, DeviceBase::eiDriverLib), "trevant");
    EXPECT_EQ(m_pEnumerator->Enumerate(), 1);
    // Same pointer, so the second pass updated the device object and did not create a new one.
    EXPECT_EQ(m_pEnumerator->FindDevice("GV01"), pCamera);
}

TEST_F(OwnProducerNetworkTest, SubnetBroadcastOnLoopbackListsNothing)
{
    // Without the unicast destination the running camera is not found, although it would answer.
    enumerateWith("");
    EXPECT_EQ(m_pEnumerator->Enumerate(), 0);
    EXPECT_EQ(m_pEnumerator->FindDevice("GV01"), nullptr);
}

// The producer's System module description becomes GenTL/System, with the interface update command bound.
TEST_F(OwnProducerNetworkTest, FillsGenTLSystemFromItsModuleDescription)
{
    enumerateWith("00:00:00:00:00:00_lo_127.0.0.1=;127.0.0.1@3956\n");
    const HOBJ hGenTL = CComponentAccessor(m_hLibWide).findComponent("GenTL", 0, 1);
    ASSERT_NE(hGenTL, INVALID_ID);
    const HOBJ hSystem = CComponentAccessor(hGenTL).findComponent("System", 0, 1);
    ASSERT_NE(hSystem, INVALID_ID);
    EXPECT_NE(CComponentAccessor(hSystem).findComponent("TLVendorName", smIgnoreLists | smIgnoreMethods), INVALID_ID);
    EXPECT_NE(CComponentAccessor(hSystem).findComponent("InterfaceUpdateList@i", smIgnoreLists | smIgnoreProperties),
              INVALID_ID);
    const auto& producerData = *m_pEnumerator->GetProducers().front();
    EXPECT_TRUE(PelkanEnumerator::IsGenTLLevelProducer(producerData));
    // Set when the InterfaceUpdateList command was found in the producer's real description.
    EXPECT_NE(producerData.interfaceUpdateListNode, nullptr);
    EXPECT_EQ(countWith('E', "Failed to create 'System' list"), 0u);

    EXPECT_EQ(m_pEnumerator->Enumerate(), 1);
    const HOBJ hInterfaces = CComponentAccessor(hGenTL).findComponent("Interfaces", 0, 1);
    ASSERT_NE(hInterfaces, INVALID_ID);
    for (const auto& [interfaceID, pPortData] : producerData.interfaces) {
        SCOPED_TRACE(interfaceID);
        EXPECT_NE(pPortData->pGenICamAdapter, nullptr);
        EXPECT_EQ(CComponentAccessor(pPortData->hList).getStringParam(pidName),
                  "Interface" + std::to_string(pPortData->index));
    }
    // Guards the loop above, which would check nothing and still pass if there were no interface
    // records.
    EXPECT_FALSE(producerData.interfaces.empty());
}

} // namespace
} // namespace zv::test
