// What the driver information dialog reads and writes through the object API: the ignore table of the GenTL
// driver's own producer (its "GEV" flag set by the scripted camera's fixture) and the devices by exact serial.
#include "driverInformationAccess.h"

#include "ScriptedGenICamCamera.h"
#include "privateNetwork.h"
#include "vexlorTestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace driverInformationAccessTest {
namespace {

namespace va = Vexlor::acquire;
using va::GenICam::SystemModule;

class DriverInformationAccess : public vexlortest::VexlorTest
{
protected:
    void SetUp() override
    {
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own: the GenTL driver would look for cameras outside";
        VexlorTest::SetUp();
        m_scripted.emplace();
        // The own producer joins the scripted one on the producer search path.
        const std::string ownProducer = quandortest::sandbox() + "/scriptedGenICamProducer/zvGenTLProducer.cti";
        std::filesystem::remove(ownProducer);
        std::filesystem::create_symlink(ZV_OWN_PRODUCER_FILE, ownProducer);
        manager().updateDeviceList();
        for (long long index = 0; index < SystemModule::getSystemModuleCount(); ++index)
            m_modules.push_back(std::make_unique<SystemModule>(index));
        for (const auto& pModule : m_modules)
            m_pointers.push_back(pModule.get());
    }
    void TearDown() override
    {
        m_pointers.clear();
        m_modules.clear();
        VexlorTest::TearDown();
        m_scripted.reset();
    }

    SystemModule* ownProducer()
    {
        for (SystemModule* pModule : m_pointers)
            if (keepsIgnoreTable(*pModule))
                return pModule;
        return nullptr;
    }
    static std::string ignoreFlag(const SystemModule& module, const std::string& technology)
    {
        module.zvInterfaceTechnologyToIgnoreSelector.writeS(technology);
        return module.zvInterfaceTechnologyToIgnoreEnable.read() == 1 ? "1" : "0";
    }
    static std::vector<std::string> behaviours(const SystemModule& module)
    {
        std::vector<std::string> all;
        for (long long index = 0; index < module.getInterfaceModuleCount(); ++index) {
            module.interfaceSelector.write(index);
            all.push_back(module.zvDeviceUpdateListBehaviour.readS());
        }
        return all;
    }

    std::optional<ScriptedGenICamCamera> m_scripted;
    std::vector<std::unique_ptr<SystemModule>> m_modules;
    std::vector<SystemModule*> m_pointers;
};

TEST_F(DriverInformationAccess, OnlyTheOwnProducerKeepsAnIgnoreTable)
{
    ASSERT_GE(m_pointers.size(), 2u);
    ASSERT_NE(ownProducer(), nullptr);
    int withTable = 0;
    for (SystemModule* pModule : m_pointers)
        withTable += keepsIgnoreTable(*pModule) ? 1 : 0;
    EXPECT_EQ(withTable, 1);
    EXPECT_FALSE(producerFileNameOf(*ownProducer()).empty());
}

// "GEV" is ignored at opening: it is recorded as such, enabled while the dialog is open and ignored again once the
// backup is written; the interfaces keep the behaviour they had.
TEST_F(DriverInformationAccess, EnablesEverythingAndRestoresTheBackup)
{
    SystemModule* pOwn = ownProducer();
    ASSERT_NE(pOwn, nullptr);
    ASSERT_EQ(ignoreFlag(*pOwn, "GEV"), "1");
    const std::vector<std::string> before = behaviours(*pOwn);

    EnumerationSettings settings;
    EnumerationSettings backup;
    readIgnoredInterfacesAndEnableAll(m_pointers, settings, backup);
    EXPECT_EQ(settings, backup);
    EXPECT_EQ(settings["GEV"], "1");
    EXPECT_EQ(ignoreFlag(*pOwn, "GEV"), "0");
    for (const std::string& behaviour : behaviours(*pOwn))
        EXPECT_EQ(behaviour, "NotConfigured");
    std::size_t technologies = 0;
    for (const std::string& technology : knownInterfaceTechnologies())
        technologies += settings.count(technology);
    EXPECT_EQ(settings.size(), technologies + before.size()) << "one entry per interface";

    writeIgnoredInterfacesSettings(m_pointers, backup);
    EXPECT_EQ(ignoreFlag(*pOwn, "GEV"), "1");
    EXPECT_EQ(behaviours(*pOwn), before);
}

TEST_F(DriverInformationAccess, WritesTheEditedFlagsAndBehaviours)
{
    SystemModule* pOwn = ownProducer();
    ASSERT_NE(pOwn, nullptr);
    EnumerationSettings settings;
    EnumerationSettings backup;
    readIgnoredInterfacesAndEnableAll(m_pointers, settings, backup);
    ASSERT_GE(pOwn->getInterfaceModuleCount(), 1);
    pOwn->interfaceSelector.write(0);
    const std::string label =
        interfaceLabelOf(*pOwn, va::GenICam::InterfaceModule(*pOwn, 0), pOwn->interfaceID.readS());
    const std::string type = pOwn->interfaceType.readS();
    ASSERT_EQ(settings.count(label), 1u) << label;
    // The interface's technology scanned, the interface itself ignored.
    settings[type] = "0";
    settings["U3V"] = "1";
    settings[label] = "ForceIgnore";
    writeIgnoredInterfacesSettings(m_pointers, settings);
    EXPECT_EQ(ignoreFlag(*pOwn, "U3V"), "1");
    pOwn->interfaceSelector.write(0);
    EXPECT_EQ(pOwn->zvDeviceUpdateListBehaviour.readS(),
              type == "GEV" || type == "U3V" || type == "PCI" ? "ForceIgnore" : "NotConfigured");
    writeIgnoredInterfacesSettings(m_pointers, backup);
}

// What a dialog whose construction fails after opening puts back: flags, behaviours and the master behaviour.
TEST_F(DriverInformationAccess, RestoresTheScanConfigurationAfterAFailure)
{
    SystemModule* pOwn = ownProducer();
    ASSERT_NE(pOwn, nullptr);
    const std::vector<std::string> before = behaviours(*pOwn);
    va::GenICam::GenTLDriverConfigurator configurator;
    configurator.masterEnumerationBehaviour.write(va::iebForceIgnore);
    EnumerationSettings settings;
    EnumerationSettings backup;
    readIgnoredInterfacesAndEnableAll(m_pointers, settings, backup);
    EXPECT_EQ(forceEnumerationOfAllProducers(configurator), va::iebForceIgnore);
    EXPECT_EQ(configurator.masterEnumerationBehaviour.read(), va::iebForceEnumerate);
    ASSERT_EQ(ignoreFlag(*pOwn, "GEV"), "0");

    restoreScanConfiguration(m_pointers, backup, &configurator, va::iebForceIgnore);
    EXPECT_EQ(ignoreFlag(*pOwn, "GEV"), "1");
    EXPECT_EQ(behaviours(*pOwn), before);
    EXPECT_EQ(configurator.masterEnumerationBehaviour.read(), va::iebForceIgnore);
    // Without a saved value the master behaviour stays.
    configurator.masterEnumerationBehaviour.write(va::iebNotConfigured);
    restoreScanConfiguration(m_pointers, backup, &configurator, std::nullopt);
    EXPECT_EQ(configurator.masterEnumerationBehaviour.read(), va::iebNotConfigured);
}

class DeviceLookup : public vexlortest::VexlorTest
{
};

// "VD*" matches both simulated cameras with the wildcard; the lookup takes only a serial that equals the searched.
TEST_F(DeviceLookup, FindsOnlyTheExactSerial)
{
    manager().updateDeviceList();
    const DeviceBySerialLookup lookup(manager());
    EXPECT_EQ(lookup.find("VD*"), nullptr);
    EXPECT_EQ(lookup.find("VD00000"), nullptr);
    va::Device* pSecond = lookup.find(vexlortest::kSecondCameraSerial);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->serial.readS(), vexlortest::kSecondCameraSerial);
    EXPECT_FALSE(DeviceBySerialLookup::isInUse(pSecond));
    pSecond->open();
    EXPECT_TRUE(DeviceBySerialLookup::isInUse(pSecond));
    EXPECT_FALSE(DeviceBySerialLookup::isInUse(lookup.find(vexlortest::kCameraSerial)));
    EXPECT_FALSE(DeviceBySerialLookup::isInUse(nullptr));
}

} // namespace
} // namespace driverInformationAccessTest
