#include "pelkanEnumeratorFixture.h"

#include "driverframework/driverResultCodes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace zv::test {
namespace {

constexpr const char* kOwnCopy = "zvGenTLProducer.cti";

class ConfigurationTest : public PelkanEnumeratorTest
{
protected:
    // A producer whose system reports tlType, with interfaces of the given types.
    CScriptedProducerClient& producer(const std::string& name, const std::string& flavour, const std::string& tlType,
                                      const std::vector<std::pair<std::string, std::string>>& interfaces)
    {
        CScriptedProducerClient& client = addProducer(m_dirA, name, flavour);
        client.setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_SYSTEM, "", TL_INFO_TLTYPE,
                       ScriptedValue::text(tlType));
        for (const auto& [interfaceID, interfaceType] : interfaces) {
            client.addInterface(interfaceID);
            client.setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_INTERFACE, interfaceID, INTERFACE_INFO_TLTYPE,
                           ScriptedValue::text(interfaceType));
        }
        return client;
    }

    // The interfaces of client refreshed by the next pass.
    std::set<std::string> refreshedByNextPass(CScriptedProducerClient& client)
    {
        const size_t before = client.accesses("IFUpdateDeviceList").size();
        m_pEnumerator->Enumerate();
        const std::vector<AccessRecord> updates = client.accesses("IFUpdateDeviceList");
        std::set<std::string> refreshed;
        for (size_t i = before; i < updates.size(); ++i)
            refreshed.insert(updates[i].moduleID);
        return refreshed;
    }

    HOBJ configurationData() const { return m_pEnumerator->GetConfigurationData(); }

    // The producer entry's list entry, INVALID_ID when missing.
    HOBJ producerEntry(const std::string& name) const
    {
        return CComponentAccessor(configurationData()).findComponent(name, smIgnoreProperties | smIgnoreMethods, 1);
    }

    HOBJ enumerationEnable(const std::string& name) const { return entryAt(producerEntry(name), 0); }

    HOBJ interfaceEntry(const std::string& producerName, const std::string& interfaceID) const
    {
        return CComponentAccessor(entryAt(producerEntry(producerName), 1)).findComponent(interfaceID, 0, 1);
    }

    int64_t callMethod(const std::string& name, const std::string& parameters)
    {
        const HOBJ hMethod = CComponentAccessor(m_hLibWide).findComponent(name, smIgnoreProperties | smIgnoreLists);
        EXPECT_NE(hMethod, INVALID_ID) << name;
        int64_t result = 0;
        EXPECT_EQ(zvMethCallS(hMethod, parameters.c_str(), ";", &result, 1), 0) << name;
        return result;
    }

    void setMaster(int32_t value) { writeInt(m_pEnumerator->GetMasterEnumerationBehaviour(), value); }

    std::string configurationFile() const { return dataDirectory() + "/GenTLProducerConfigurationData.xml"; }

    // What a new process finds: a new library-wide list, and this one's configuration file.
    void startNewProcess()
    {
        m_pEnumerator.reset();
        CComponentAccessor(m_hLibWide).deleteList();
        m_hLibWide = CComponentAccessor(0).createList(
            std::string("LibWide2") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), 0, kReadWrite);
        setLibWideFeatureList(m_hLibWide);
    }
};

TEST_F(ConfigurationTest, StartsEmptyWithoutAFileAndWritesNoneWithoutChanges)
{
    CScriptedProducerClient& own = producer(kOwnCopy, "own", "Mixed", {{"I1", "GEV"}});
    makeEnumerator();
    ASSERT_NE(configurationData(), INVALID_ID);
    EXPECT_EQ(nameOf(configurationData()), "ConfigurationData");
    EXPECT_EQ(configurationData() & 0xFFFF, 1u);
    EXPECT_EQ(elementCount(configurationData()), 0u);
    const HOBJ hGenTL = CComponentAccessor(m_hLibWide).findComponent("GenTL", smIgnoreProperties);
    const HOBJ hConfiguration = CComponentAccessor(hGenTL).findComponent("ProducersConfiguration", smIgnoreProperties);
    EXPECT_EQ(hConfiguration & 0xFFFF, 3u);
    EXPECT_EQ(visibilityOf(hConfiguration), static_cast<uint32_t>(cvGuru));
    EXPECT_EQ(nameOf(entryAt(hConfiguration, 0)), "MasterEnumerationBehaviour");
    EXPECT_EQ(readInt(entryAt(hConfiguration, 0)), PelkanEnumerator::kNotConfigured);
    EXPECT_EQ(refreshedByNextPass(own), (std::set<std::string>{"I1"}));
    m_pEnumerator.reset();
    EXPECT_FALSE(std::filesystem::exists(configurationFile()));
}

TEST_F(ConfigurationTest, LeavesOutAnotherMakersGigEVisionProducerWithAnOffEntry)
{
    CScriptedProducerClient& other = producer("o.cti", "full", "GEV", {{"I1", "GEV"}});
    makeEnumerator();
    EXPECT_TRUE(refreshedByNextPass(other).empty());
    ASSERT_NE(producerEntry("o.cti"), INVALID_ID);
    EXPECT_EQ(readInt(enumerationEnable("o.cti")), 0);
    EXPECT_TRUE(refreshedByNextPass(other).empty());
}

TEST_F(ConfigurationTest, IgnoresTheVisionInterfacesOfAnotherMakersMixedProducer)
{
    CScriptedProducerClient& other = producer("m.cti", "full", "Mixed", {{"I1", "GEV"}, {"I2", "U3V"}, {"I3", "CL"}});
    makeEnumerator();
    EXPECT_EQ(refreshedByNextPass(other), (std::set<std::string>{"I3"}));
    EXPECT_EQ(readInt(enumerationEnable("m.cti")), 1);
    EXPECT_EQ(readInt(interfaceEntry("m.cti", "I1")), PelkanEnumerator::kForceIgnore);
    EXPECT_EQ(readInt(interfaceEntry("m.cti", "I2")), PelkanEnumerator::kForceIgnore);
    EXPECT_EQ(interfaceEntry("m.cti", "I3"), INVALID_ID);
}

TEST_F(ConfigurationTest, EnumeratesTheOwnProducerWithoutEntry)
{
    CScriptedProducerClient& own = producer(kOwnCopy, "own", "GEV", {{"I1", "GEV"}, {"I2", "U3V"}});
    makeEnumerator();
    EXPECT_EQ(refreshedByNextPass(own), (std::set<std::string>{"I1", "I2"}));
    EXPECT_EQ(elementCount(configurationData()), 0u);
}

TEST_F(ConfigurationTest, AProducerEntryOfTheMethodStartsOff)
{
    CScriptedProducerClient& own = producer(kOwnCopy, "own", "Mixed", {{"I1", "GEV"}});
    makeEnumerator();
    EXPECT_EQ(callMethod("CreateProducerConfigurationEntry@is", kOwnCopy), 0);
    EXPECT_EQ(readInt(enumerationEnable(kOwnCopy)), 0);
    EXPECT_TRUE(refreshedByNextPass(own).empty());
}

TEST_F(ConfigurationTest, AnInterfaceEntryLeavesOutOnlyThatInterface)
{
    CScriptedProducerClient& own = producer(kOwnCopy, "own", "Mixed", {{"I1", "GEV"}, {"I2", "GEV"}});
    makeEnumerator();
    EXPECT_EQ(callMethod("CreateProducerInterfaceConfigurationEntry@iss", std::string(kOwnCopy) + ";I1"), 0);
    EXPECT_EQ(readInt(enumerationEnable(kOwnCopy)), 1);
    EXPECT_EQ(readInt(interfaceEntry(kOwnCopy, "I1")), PelkanEnumerator::kForceIgnore);
    EXPECT_EQ(refreshedByNextPass(own), (std::set<std::string>{"I2"}));

    // NotConfigured follows the producer's switch.
    writeInt(interfaceEntry(kOwnCopy, "I1"), PelkanEnumerator::kNotConfigured);
    EXPECT_EQ(refreshedByNextPass(own), (std::set<std::string>{"I1", "I2"}));
    writeInt(enumerationEnable(kOwnCopy), 0);
    EXPECT_TRUE(refreshedByNextPass(own).empty());

    // ForceEnumerate holds against the switch.
    writeInt(interfaceEntry(kOwnCopy, "I1"), PelkanEnumerator::kForceEnumerate);
    EXPECT_EQ(refreshedByNextPass(own), (std::set<std::string>{"I1"}));

    EXPECT_EQ(callMethod("DeleteProducerInterfaceConfigurationEntry@iss", std::string(kOwnCopy) + ";I1"), 0);
    EXPECT_EQ(interfaceEntry(kOwnCopy, "I1"), INVALID_ID);
    EXPECT_EQ(callMethod("DeleteProducerConfigurationEntry@is", kOwnCopy), 0);
    EXPECT_EQ(producerEntry(kOwnCopy), INVALID_ID);
    EXPECT_EQ(refreshedByNextPass(own), (std::set<std::string>{"I1", "I2"}));
}

TEST_F(ConfigurationTest, TheMasterBehaviourOverridesTheEntries)
{
    CScriptedProducerClient& other = producer("o.cti", "full", "GEV", {{"I1", "GEV"}});
    CScriptedProducerClient& own = producer(kOwnCopy, "own", "Mixed", {{"I2", "GEV"}});
    makeEnumerator();
    EXPECT_TRUE(refreshedByNextPass(other).empty());
    setMaster(PelkanEnumerator::kForceEnumerate);
    EXPECT_EQ(refreshedByNextPass(other), (std::set<std::string>{"I1"}));
    setMaster(PelkanEnumerator::kForceIgnore);
    EXPECT_TRUE(refreshedByNextPass(other).empty());
    EXPECT_TRUE(refreshedByNextPass(own).empty());
}

TEST_F(ConfigurationTest, ANewProcessReadsTheEntriesBackWithTheirAttributes)
{
    producer(kOwnCopy, "own", "Mixed", {{"I1", "GEV"}});
    makeEnumerator();
    ASSERT_EQ(callMethod("CreateProducerInterfaceConfigurationEntry@iss", std::string(kOwnCopy) + ";I1"), 0);
    startNewProcess();
    ASSERT_TRUE(std::filesystem::exists(configurationFile()));
    makeEnumerator();
    const HOBJ hEnable = enumerationEnable(kOwnCopy);
    ASSERT_NE(producerEntry(kOwnCopy), INVALID_ID);
    EXPECT_EQ(readInt(hEnable), 1);
    EXPECT_EQ(readInt(hEnable, -4), 0);
    EXPECT_EQ(queryParam(hEnable, pidRepresentation).value.uintRep, static_cast<uint32_t>(crBoolean));
    EXPECT_EQ(visibilityOf(hEnable), static_cast<uint32_t>(cvGuru));
    const HOBJ hInterface = interfaceEntry(kOwnCopy, "I1");
    ASSERT_NE(hInterface, INVALID_ID);
    EXPECT_EQ(readInt(hInterface), PelkanEnumerator::kForceIgnore);
    EXPECT_EQ(readInt(hInterface, -4), PelkanEnumerator::kForceIgnore);
    EXPECT_EQ(visibilityOf(hInterface), static_cast<uint32_t>(cvGuru));
    EXPECT_EQ(visibilityOf(configurationData()), static_cast<uint32_t>(cvGuru));
}

TEST_F(ConfigurationTest, AMalformedFileIsReportedAndTheRulesStillWork)
{
    std::ofstream(configurationFile()) << "<?xml version=\"1.0\"?><broken";
    CScriptedProducerClient& other = producer("o.cti", "full", "GEV", {{"I1", "GEV"}});
    makeEnumerator();
    EXPECT_EQ(countWith('E', "RegisterLibWideFeatures: Failed to load producer configuration data("), 1u);
    ASSERT_NE(configurationData(), INVALID_ID);
    EXPECT_TRUE(refreshedByNextPass(other).empty());
    EXPECT_NE(producerEntry("o.cti"), INVALID_ID);
}

// The list outlives its enumerator; its methods pointed at the deleted one and the next one had no configuration.
TEST_F(ConfigurationTest, ALaterEnumeratorTakesTheListOver)
{
    CScriptedProducerClient& own = producer(kOwnCopy, "own", "Mixed", {{"I1", "GEV"}, {"I2", "GEV"}});
    makeEnumerator();
    ASSERT_EQ(callMethod("CreateProducerInterfaceConfigurationEntry@iss", std::string(kOwnCopy) + ";I1"), 0);
    m_pEnumerator.reset();
    // The base makes its "Callbacks" list anew.
    CComponentAccessor(CComponentAccessor(m_hLibWide).findComponent("Callbacks", smIgnoreProperties)).deleteList();
    makeEnumerator();
    EXPECT_EQ(refreshedByNextPass(own), (std::set<std::string>{"I2"}));
    EXPECT_EQ(callMethod("CreateProducerInterfaceConfigurationEntry@iss", std::string(kOwnCopy) + ";I2"), 0);
    EXPECT_TRUE(refreshedByNextPass(own).empty());
}

// A file that could not be imported is left alone while nothing changes.
TEST_F(ConfigurationTest, KeepsAMalformedFileWhileNothingChanges)
{
    const std::string broken = "<?xml version=\"1.0\"?><broken";
    std::ofstream(configurationFile()) << broken;
    producer(kOwnCopy, "own", "Mixed", {{"I1", "GEV"}});
    makeEnumerator();
    m_pEnumerator->Enumerate();
    m_pEnumerator.reset();
    std::ifstream in(configurationFile());
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, broken);
}

// The stubs check their user record and the number of call parameters.
TEST_F(ConfigurationTest, StubsRefuseMissingObjectsAndTooFewParameters)
{
    producer(kOwnCopy, "own", "Mixed", {});
    makeEnumerator();
    ParamRecord self{};
    self.type = prtPointer;
    self.value.ptrRep = m_pEnumerator.get();
    ParamRecord one{};
    one.type = prtString;
    one.value.pcRep = const_cast<char*>(kOwnCopy);
    EXPECT_EQ(PelkanEnumerator::CreateProducerInterfaceConfigurationEntryStub(0, 0, &self, 1, &one, 1),
              kDevWrongInputParamCount);
    EXPECT_EQ(countWith('E', "CreateProducerInterfaceConfigurationEntryStub: ERROR!!! Too few parameters(got 1, need "
                             "2).\n"),
              1u);
    EXPECT_EQ(PelkanEnumerator::CreateProducerConfigurationEntryStub(0, 0, nullptr, 0, &one, 1), kDevHandleInvalid);
    EXPECT_EQ(PelkanEnumerator::CreateProducerConfigurationEntryStub(0, 0, &self, 1, nullptr, 1),
              kDevInputParamInvalid);
    EXPECT_EQ(m_pEnumerator->DeleteProducerConfigurationEntry("missing.cti"), -2019);
}

} // namespace
} // namespace zv::test
