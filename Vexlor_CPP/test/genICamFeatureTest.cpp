// GenICam feature groups, GenTL modules and the GenTL driver configuration on the test device in the GenICam layout
// and the trees the tests add for it.
#include "genICamTestEnvironment.h"

#include "Vexlor_CPP/Vexlor_riruvur_helper.h"
#include "cCallLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vexlortest {
namespace {

int doNothing(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    return 0;
}

// A member and the feature it must be bound to ("" for unbound).
using Binding = std::pair<int, std::string>;

struct GroupCase
{
    const char* name;
    std::vector<std::string> features; // below "Camera/GenICam"
    std::function<std::vector<Binding>(va::Device*)> bindings;
};

class FeatureGroup : public GenICamTest, public ::testing::WithParamInterface<GroupCase>
{
};

TEST_P(FeatureGroup, BindsTheStandardNameElseTheOlderOne)
{
    const HOBJ hGenICam = genICamList();
    for (const std::string& feature : GetParam().features)
        addProperty(hGenICam, feature, tc::kTypeInt64);
    for (const Binding& binding : GetParam().bindings(&genICamDevice())) {
        if (binding.second.empty())
            EXPECT_EQ(binding.first, -1);
        else
            EXPECT_EQ(binding.first, handleOf(hGenICam, binding.second)) << binding.second;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fallbacks, FeatureGroup,
    ::testing::Values(
        GroupCase{"OnlyTheOlderExposureTime",
                  {"ExposureTimeAbs"},
                  [](va::Device* pDev) {
                      const vg::AcquisitionControl c(pDev);
                      return std::vector<Binding>{{c.exposureTime.hObj(), "ExposureTimeAbs"}};
                  }},
        GroupCase{"BothGainsTakeTheStandardOne",
                  {"GainAbs", "Gain"},
                  [](va::Device* pDev) {
                      const vg::AnalogControl c(pDev);
                      return std::vector<Binding>{{c.gain.hObj(), "Gain"}, {c.gainSelector.hObj(), ""}};
                  }},
        GroupCase{"NoTestPatternAtAll",
                  {"Width"},
                  [](va::Device* pDev) {
                      const vg::ImageFormatControl c(pDev);
                      return std::vector<Binding>{
                          {c.testPattern.hObj(), ""}, {c.testImageSelector.hObj(), ""}, {c.width.hObj(), "Width"}};
                  }},
        GroupCase{"OnlyTheTestImageSelector",
                  {"TestImageSelector"},
                  [](va::Device* pDev) {
                      const vg::ImageFormatControl c(pDev);
                      return std::vector<Binding>{{c.testPattern.hObj(), "TestImageSelector"},
                                                  {c.testImageSelector.hObj(), "TestImageSelector"}};
                  }},
        GroupCase{
            "DeviceIDForTheSerialNumber",
            {"DeviceID"},
            [](va::Device* pDev) {
                const vg::DeviceControl c(pDev);
                return std::vector<Binding>{{c.deviceSerialNumber.hObj(), "DeviceID"}, {c.deviceID.hObj(), "DeviceID"}};
            }},
        GroupCase{"GigEVisionTimestampValue",
                  {"GevTimestampValue"},
                  [](va::Device* pDev) {
                      const vg::DeviceControl c(pDev);
                      return std::vector<Binding>{{c.timestampLatchValue.hObj(), "GevTimestampValue"}};
                  }},
        GroupCase{"BothTimestampLatchValues",
                  {"GevTimestampValue", "TimestampLatchValue"},
                  [](va::Device* pDev) {
                      const vg::DeviceControl c(pDev);
                      return std::vector<Binding>{{c.timestampLatchValue.hObj(), "TimestampLatchValue"}};
                  }},
        GroupCase{"OnlyTheDefaultSelector",
                  {"UserSetDefaultSelector"},
                  [](va::Device* pDev) {
                      const vg::UserSetControl c(pDev);
                      return std::vector<Binding>{{c.userSetDefault.hObj(), "UserSetDefaultSelector"},
                                                  {c.userSetDefaultSelector.hObj(), "UserSetDefaultSelector"}};
                  }},
        GroupCase{"LookUpTableSelector",
                  {"LUTSelector"},
                  [](va::Device* pDev) {
                      const vg::LUTControl c(pDev);
                      return std::vector<Binding>{{c.lutSelector.hObj(), "LUTSelector"}, {c.lutEnable.hObj(), ""}};
                  }},
        GroupCase{"ColourTransformationValue",
                  {"ColorTransformationValue"},
                  [](va::Device* pDev) {
                      const vg::ColorTransformationControl c(pDev);
                      return std::vector<Binding>{{c.colorTransformationValue.hObj(), "ColorTransformationValue"},
                                                  {c.colorTransformationSelector.hObj(), ""}};
                  }},
        GroupCase{
            "PayloadSize",
            {"PayloadSize"},
            [](va::Device* pDev) {
                const vg::TransportLayerControl c(pDev);
                return std::vector<Binding>{{c.payloadSize.hObj(), "PayloadSize"}, {c.genDCStreamingMode.hObj(), ""}};
            }},
        GroupCase{"ChunkModeActive",
                  {"ChunkModeActive"},
                  [](va::Device* pDev) {
                      const vg::ChunkDataControl c(pDev);
                      return std::vector<Binding>{{c.chunkModeActive.hObj(), "ChunkModeActive"},
                                                  {c.chunkXMLEnable.hObj(), ""}};
                  }},
        GroupCase{"NoSequencerFeatures",
                  {"Width"},
                  [](va::Device* pDev) {
                      const vg::SequencerControl c(pDev);
                      return std::vector<Binding>{{c.sequencerMode.hObj(), ""},
                                                  {c.sequencerSetSave.hObj(), ""},
                                                  {c.sequencerTriggerActivation.hObj(), ""}};
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

struct LayoutCase
{
    const char* name;
    std::function<void(va::Device*)> construct;
};

class DeviceSpecificLayout : public GenICamTest, public ::testing::WithParamInterface<LayoutCase>
{
};

TEST_P(DeviceSpecificLayout, RefusesTheClass)
{
    va::Device& dev = camera();
    const auto e = raised<va::EDeviceManager>([&] { GetParam().construct(&dev); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getErrorCode(), -2108);
    EXPECT_EQ(e->getErrorString(), "The current interface layout does not support the current operation or object "
                                   "instantiation. Refer to the API documentation for details about different "
                                   "interface layouts");
}

template <typename TClass> LayoutCase layoutCase(const char* name)
{
    return LayoutCase{name, [](va::Device* pDev) { TClass{pDev}; }};
}

INSTANTIATE_TEST_SUITE_P(
    Classes, DeviceSpecificLayout,
    ::testing::Values(
        layoutCase<vg::AcquisitionControl>("AcquisitionControl"), layoutCase<vg::AnalogControl>("AnalogControl"),
        layoutCase<vg::ImageFormatControl>("ImageFormatControl"), layoutCase<vg::SequencerControl>("SequencerControl"),
        layoutCase<vg::LUTControl>("LUTControl"), layoutCase<vg::zvLensControl>("zvLensControl"),
        layoutCase<vg::ColorTransformationControl>("ColorTransformationControl"),
        layoutCase<vg::FileAccessControl>("FileAccessControl"), layoutCase<vg::DeviceControl>("DeviceControl"),
        layoutCase<vg::TransportLayerControl>("TransportLayerControl"),
        layoutCase<vg::ChunkDataControl>("ChunkDataControl"), layoutCase<vg::UserSetControl>("UserSetControl"),
        layoutCase<vg::DeviceModule>("DeviceModule"),
        LayoutCase{"DataStreamModule", [](va::Device* pDev) { vg::DataStreamModule(pDev, 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GenICamTest, LensControlNeedsItsList)
{
    genICamList();
    EXPECT_TRUE(raised<va::EComponentNotFound>([&] { vg::zvLensControl{&genICamDevice()}; }));
    const HOBJ hLens = addList(genICamList(), "zvLensControl");
    addProperty(hLens, "zvIrisMode", tc::kTypeInt64);
    addMethod(hLens, "zvDriveForward@i", doNothing, nullptr);
    const vg::zvLensControl lens(&genICamDevice());
    EXPECT_EQ(lens.hObj(), static_cast<int>(hLens));
    EXPECT_TRUE(lens.zvIrisMode.isValid());
    EXPECT_EQ(lens.zvDriveForward.call(), 0);
    EXPECT_FALSE(lens.zvDriveBackward.isValid());
}

TEST_F(GenICamTest, DeviceModuleIsTheGenTLDeviceList)
{
    const HOBJ hDevice = settingPath(genICamDevice(), {"Camera", "GenTL", "Device"});
    addFeatures(hDevice, {"DeviceID", "LinkCommandTimeout"});
    const vg::DeviceModule module(&genICamDevice());
    EXPECT_EQ(module.hObj(), static_cast<int>(hDevice));
    EXPECT_EQ(module.deviceID.hObj(), handleOf(hDevice, "DeviceID"));
    EXPECT_FALSE(module.deviceSerialNumber.isValid());
}

// The GenTL driver library's "GenTL" list with its own system module and producers as the case has them.
struct ModuleCountCase
{
    const char* name;
    bool hasOwnSystem;
    int producers; // -1: no "Producers" list
    long long count;
};

class SystemModuleCount : public GenICamTest, public ::testing::WithParamInterface<ModuleCountCase>
{
};

TEST_P(SystemModuleCount, CountsTheOwnSystemAndTheProducers)
{
    const HOBJ hGenTL = addList(driverLibraryList(), "GenTL");
    if (GetParam().hasOwnSystem)
        addList(hGenTL, "System");
    if (GetParam().producers >= 0) {
        const HOBJ hProducers = addList(hGenTL, "Producers");
        for (int i = 0; i < GetParam().producers; ++i)
            addList(addList(hProducers, "Producer" + std::to_string(i)), "System");
    }
    EXPECT_EQ(vg::SystemModule::getSystemModuleCount(), GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(Trees, SystemModuleCount,
                         ::testing::Values(ModuleCountCase{"OwnSystemAndTwoProducers", true, 2, 3},
                                           ModuleCountCase{"TwoProducers", false, 2, 2},
                                           ModuleCountCase{"OwnSystemOnly", true, -1, 1},
                                           ModuleCountCase{"EmptyProducers", false, 0, 0},
                                           ModuleCountCase{"Neither", false, -1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GenICamTest, SystemModuleCountWithoutTheGenTLList)
{
    driverLibraryList();
    EXPECT_EQ(vg::SystemModule::getSystemModuleCount(), 0);
}

class GenTLModules : public GenICamTest
{
protected:
    void SetUp() override
    {
        GenICamTest::SetUp();
        m_hGenTL = addList(driverLibraryList(), "GenTL");
        m_hOwnSystem = addList(m_hGenTL, "System");
        addFeatures(m_hOwnSystem, {"TLType"});
        addProperty(m_hOwnSystem, "TLVendorName", tc::kTypeString);
        addList(m_hGenTL, "Interfaces");
        const HOBJ hProducers = addList(m_hGenTL, "Producers");
        for (int i = 0; i < 2; ++i) {
            const HOBJ hProducer = addList(hProducers, "Producer" + std::to_string(i));
            m_hProducerSystems.push_back(addList(hProducer, "System"));
            m_hProducerInterfaces.push_back(addList(hProducer, "Interfaces"));
        }
    }

    HOBJ m_hGenTL = INVALID_ID;
    HOBJ m_hOwnSystem = INVALID_ID;
    std::vector<HOBJ> m_hProducerSystems;
    std::vector<HOBJ> m_hProducerInterfaces;
};

TEST_F(GenTLModules, PositionsRunFromTheOwnSystemThroughTheProducers)
{
    ASSERT_EQ(vg::SystemModule::getSystemModuleCount(), 3);
    const vg::SystemModule own(0);
    EXPECT_EQ(own.hObj(), static_cast<int>(m_hOwnSystem));
    EXPECT_EQ(own.tlVendorName.hObj(), handleOf(m_hOwnSystem, "TLVendorName"));
    EXPECT_TRUE(own.tlType.isValid());
    EXPECT_FALSE(own.tlid.isValid());
    EXPECT_EQ(vg::SystemModule(1).hObj(), static_cast<int>(m_hProducerSystems[0]));
    EXPECT_EQ(vg::SystemModule(2).hObj(), static_cast<int>(m_hProducerSystems[1]));
    const auto e = raised<va::EComponentNotFound>([] { vg::SystemModule(3); });
    ASSERT_TRUE(e);
    EXPECT_GT(originLine(e->getErrorOrigin(), "findComponent"), 0) << e->getErrorOrigin();
}

TEST_F(GenTLModules, InterfacesAreTheEntriesBesideTheSystemList)
{
    const vg::SystemModule own(0);
    EXPECT_EQ(own.getInterfaceModuleCount(), 0);
    const HOBJ hSecond = m_hProducerInterfaces[1];
    addList(hSecond, "Interface0");
    const HOBJ hInterface = addList(hSecond, "Interface1");
    addMethod(hInterface, "zvActionSend@i", doNothing, nullptr);
    addFeatures(hInterface, {"ActionDeviceKey", "zvActionDeviceKey"});
    addProperty(hInterface, "zvGevAdvancedDeviceDiscoveryEnable", tc::kTypeInt32);
    const vg::SystemModule second(2);
    ASSERT_EQ(second.getInterfaceModuleCount(), 2);
    const vg::InterfaceModule interfaceModule(second, 1);
    EXPECT_EQ(interfaceModule.hObj(), static_cast<int>(hInterface));
    EXPECT_EQ(interfaceModule.actionCommand.hObj(), handleOf(hInterface, "zvActionSend@i"));
    EXPECT_EQ(interfaceModule.actionDeviceKey.hObj(), handleOf(hInterface, "ActionDeviceKey"));
    EXPECT_TRUE(interfaceModule.zvGevAdvancedDeviceDiscoveryEnable.isValid());
    const auto e = raised<va::EInvalidListID>([&] { vg::InterfaceModule(second, 2); });
    ASSERT_TRUE(e);
    EXPECT_GT(originLine(e->getErrorOrigin(), "ComponentAccess"), 0) << e->getErrorOrigin();
}

TEST_F(GenTLModules, SystemModuleWithoutItsOwnListStartsWithTheFirstProducer)
{
    zv::CComponentAccessor(m_hOwnSystem).deleteList();
    ASSERT_EQ(vg::SystemModule::getSystemModuleCount(), 2);
    EXPECT_EQ(vg::SystemModule(0).hObj(), static_cast<int>(m_hProducerSystems[0]));
}

TEST_F(GenICamTest, SystemModuleOfADriverWithoutGenTLListOrWithoutListRaises)
{
    const HOBJ hDriver = driverLibraryList();
    EXPECT_EQ(vg::SystemModule::getSystemModuleCount(), 0);
    EXPECT_TRUE(raised<va::EComponentNotFound>([] { vg::SystemModule(0); }));
    zv::CComponentAccessor(hDriver).deleteList();
    EXPECT_EQ(vg::SystemModule::getSystemModuleCount(), 0);
    EXPECT_TRUE(raised<va::EInvalidListID>([] { vg::SystemModule(0); }));
}

TEST_F(GenICamTest, DataStreamsByIndexWithTheOlderMultiCoreNames)
{
    const HOBJ hStreams = settingPath(genICamDevice(), {"Camera", "GenTL", "DataStreams"});
    const HOBJ hStream = addList(hStreams, "Stream0");
    addProperty(hStream, "zvMultiCPUStreamProcessingEnable", tc::kTypeInt32);
    addFeatures(hStream, {"StreamID", "zvMultiCoreAcquisitionCoreCount", "zvMultiCPUStreamProcessingCPUCount"});
    const vg::DataStreamModule stream(&genICamDevice(), 0);
    EXPECT_EQ(stream.hObj(), static_cast<int>(hStream));
    EXPECT_EQ(stream.zvMultiCoreAcquisitionEnable.hObj(), handleOf(hStream, "zvMultiCPUStreamProcessingEnable"));
    EXPECT_EQ(stream.zvMultiCoreAcquisitionCoreCount.hObj(), handleOf(hStream, "zvMultiCoreAcquisitionCoreCount"));
    EXPECT_FALSE(stream.zvMultiCoreAcquisitionBaseCore.isValid());
    const auto e = raised<va::EInvalidListID>([&] { vg::DataStreamModule(&genICamDevice(), 1); });
    ASSERT_TRUE(e);
    EXPECT_GT(originLine(e->getErrorOrigin(), "ComponentAccess"), 0) << e->getErrorOrigin();
}

// The producer configuration of a GenTL driver: "GenTL/ProducersConfiguration" with its entries and the methods
// that make them, which the tests record.
class GenTLConfiguration : public GenICamTest
{
protected:
    struct Calls
    {
        std::vector<std::vector<std::string>> producerEntry;
        std::vector<std::vector<std::string>> interfaceEntry;
        HOBJ hConfigurationData = INVALID_ID;
        int result = 0;
    };

    void SetUp() override
    {
        GenICamTest::SetUp();
        m_hGenTL = addList(driverLibraryList(), "GenTL");
    }
    // "ProducersConfiguration" with its master behaviour and methods.
    void addConfiguration()
    {
        const HOBJ hConfiguration = addList(m_hGenTL, "ProducersConfiguration");
        m_calls.hConfigurationData = addList(hConfiguration, "ConfigurationData");
        addProperty(hConfiguration, "MasterEnumerationBehaviour", tc::kTypeInt32);
        addMethod(hConfiguration, "CreateProducerConfigurationEntry@is", createProducerEntry, &m_calls);
        addMethod(hConfiguration, "DeleteProducerConfigurationEntry@is", doNothing, &m_calls);
        addMethod(hConfiguration, "CreateProducerInterfaceConfigurationEntry@iss", createInterfaceEntry, &m_calls);
        addMethod(hConfiguration, "DeleteProducerInterfaceConfigurationEntry@iss", doNothing, &m_calls);
    }
    static std::vector<std::string> texts(const ParamRecord* pRecords, size_t count)
    {
        std::vector<std::string> result;
        for (size_t i = 0; i < count; ++i)
            result.emplace_back(pRecords[i].value.pcRep != nullptr ? pRecords[i].value.pcRep : "");
        return result;
    }
    // The producer's list in "ConfigurationData", made with "EnumerationEnable" and "Interfaces" when missing.
    static HOBJ producerList(const Calls& calls, const std::string& producer)
    {
        const HOBJ hFound = zv::CComponentAccessor(calls.hConfigurationData).findComponent(producer, 0, 0);
        if (hFound != INVALID_ID)
            return hFound;
        const HOBJ hProducer = addList(calls.hConfigurationData, producer);
        addProperty(hProducer, "EnumerationEnable", tc::kTypeInt32);
        addList(hProducer, "Interfaces");
        return hProducer;
    }
    static int createProducerEntry(HOBJ, HOBJ, ParamRecord* pUser, size_t, ParamRecord* pCaller, size_t count)
    {
        Calls& calls = *static_cast<Calls*>(pUser[0].value.ptrRep);
        calls.producerEntry.push_back(texts(pCaller, count));
        if (calls.result == 0 && count == 1)
            producerList(calls, calls.producerEntry.back()[0]);
        return calls.result;
    }
    static int createInterfaceEntry(HOBJ, HOBJ, ParamRecord* pUser, size_t, ParamRecord* pCaller, size_t count)
    {
        Calls& calls = *static_cast<Calls*>(pUser[0].value.ptrRep);
        calls.interfaceEntry.push_back(texts(pCaller, count));
        if (calls.result == 0 && count == 2) {
            const HOBJ hInterfaces =
                zv::CComponentAccessor(producerList(calls, calls.interfaceEntry.back()[0])).findComponent("Interfaces");
            addProperty(hInterfaces, calls.interfaceEntry.back()[1], tc::kTypeInt32);
        }
        return calls.result;
    }

    HOBJ m_hGenTL = INVALID_ID;
    Calls m_calls;
};

TEST_F(GenTLConfiguration, DriverWithoutProducerConfigurationNeedsAnUpdate)
{
    const auto e = raised<va::EDeviceManager>([] { vg::GenTLDriverConfigurator(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getErrorCode(), DMR_NEWER_LIBRARY_REQUIRED);
    EXPECT_EQ(e->getErrorString(),
              "Couldn't find list 'ProducersConfiguration'. An update of the Vexlor Diridor package might fix this!");
}

// The device manager answers a driver library it does not know with no error and no list.
TEST_F(GenICamTest, ConfiguratorWithoutTheDriverNamesTheMissingList)
{
    zv::CComponentAccessor(driverLibraryList()).deleteList();
    const auto e = raised<va::EDeviceManager>([] { vg::GenTLDriverConfigurator(); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getErrorCode(), DMR_DEV_NOT_FOUND);
    EXPECT_EQ(e->getErrorString(), "Couldn't find list 'trevant'(type: dmltDeviceDriverLib)");
    EXPECT_GT(originLine(e->getErrorOrigin(), "bindProperties"), 0) << e->getErrorOrigin();
}

TEST_F(GenTLConfiguration, InterfaceEntryIsCreatedAloneAndTheProducersConfigurationReturned)
{
    addConfiguration();
    vg::GenTLDriverConfigurator configurator;
    EXPECT_TRUE(configurator.masterEnumerationBehaviour.isValid());
    EXPECT_FALSE(configurator.hasProducerConfiguration("P"));
    const vg::GenTLProducerConfiguration configuration = configurator.createProducerConfiguration("P", "I");
    EXPECT_TRUE(m_calls.producerEntry.empty());
    EXPECT_EQ(m_calls.interfaceEntry, (std::vector<std::vector<std::string>>{{"P", "I"}}));
    EXPECT_EQ(va::Component(configuration.hObj()).name(), "P");
    EXPECT_TRUE(configuration.enumerationEnable.isValid());
    const auto behaviours = configuration.getInterfaceEnumerationBehaviours();
    ASSERT_EQ(behaviours.size(), 1u);
    EXPECT_EQ(behaviours.begin()->first, "I");
    EXPECT_TRUE(configurator.hasProducerConfiguration("P"));
}

// The producer name went with a blank as delimiter and fell apart at its own blanks.
TEST_F(GenTLConfiguration, ProducerNameWithABlankReachesTheMethodAsOneParameter)
{
    addConfiguration();
    vg::GenTLDriverConfigurator configurator;
    const vg::GenTLProducerConfiguration configuration = configurator.createProducerConfiguration("P 1", "");
    EXPECT_EQ(m_calls.producerEntry, (std::vector<std::vector<std::string>>{{"P 1"}}));
    EXPECT_EQ(va::Component(configuration.hObj()).name(), "P 1");
    EXPECT_TRUE(configuration.getInterfaceEnumerationBehaviours().empty());
    const va::EnumPropertyI<va::TInterfaceEnumerationBehaviour> entry =
        configuration.createProducerInterfaceConfigurationEntry("eth0");
    EXPECT_EQ(entry.name(), "eth0");
    EXPECT_EQ(m_calls.interfaceEntry, (std::vector<std::vector<std::string>>{{"P 1", "eth0"}}));
}

TEST_F(GenTLConfiguration, UnknownProducerAndRefusedCreationRaise)
{
    addConfiguration();
    vg::GenTLDriverConfigurator configurator;
    const auto unknown = raised<va::EDeviceManager>([&] { configurator.getProducerConfiguration("X"); });
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->getErrorCode(), -2019);
    EXPECT_EQ(unknown->getErrorString(), "Couldn't find configuration for producer 'X'");
    m_calls.result = DMR_EXECUTION_FAILED;
    const auto refused = raised<va::EDeviceManager>([&] { configurator.createProducerConfiguration("P", "I"); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->getErrorCode(), DMR_EXECUTION_FAILED);
    EXPECT_EQ(refused->getErrorString(), "Failed to create entry 'P' with interface entry 'I'");
    const auto refusedProducer = raised<va::EDeviceManager>([&] { configurator.createProducerConfiguration("P", ""); });
    ASSERT_TRUE(refusedProducer);
    EXPECT_EQ(refusedProducer->getErrorString(), "Failed to create entry 'P'");
}

TEST_F(GenICamTest, WhiteBalanceOfAGenICamDeviceWritesTheRatiosAfterTheRestore)
{
    va::Device& dev = genICamDevice();
    const HOBJ hGenICam = genICamList();
    const HOBJ hSelector = addProperty(hGenICam, "BalanceRatioSelector", tc::kTypeInt64);
    for (const char* entry : {"Red", "Green", "Blue"})
        tc::addTranslation(hSelector, entry, entry[0]);
    const HOBJ hRatio = addProperty(hGenICam, "BalanceRatio", tc::kTypeDouble);
    const HOBJ hFormat = addProperty(hGenICam, "PixelFormat", tc::kTypeInt64);
    tc::addTranslation(hFormat, "Mono8", 1);
    const va::ImageProcessing processing(&dev);
    const va::WhiteBalanceSettings& userSet = processing.getWhiteBalanceSettings(0);
    userSet.redGain.write(2.0);
    userSet.greenGain.write(1.0);
    userSet.blueGain.write(0.5);
    const CCallRecording recording;
    va::WhiteBalancer::highQualityWhiteBalance(&dev);
    std::vector<std::string> writes;
    for (const CCall& call : recording.calls()) {
        if (call.function == "OBJ_SetS" && call.handle == static_cast<int>(hSelector))
            writes.push_back(call.text);
        else if (call.function == "OBJ_SetF" && call.handle == static_cast<int>(hRatio))
            writes.push_back(std::to_string(call.real));
        else if (call.function == "DMR_LoadSetting")
            writes.push_back("load");
    }
    EXPECT_EQ(writes, (std::vector<std::string>{"Red", std::to_string(1.0), "Blue", std::to_string(1.0), "load", "Red",
                                                std::to_string(2.0), "Blue", std::to_string(0.5)}));
    EXPECT_EQ(userSet.redGain.read(), 2.0);
    EXPECT_EQ(userSet.blueGain.read(), 0.5);
}

} // namespace
} // namespace vexlortest
