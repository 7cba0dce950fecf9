#include "praxen/SystemModule.h"

#include "praxenTestHelpers.h"
#include "producerTestEnvironment.h"


#include "base/textHelpers.h"
#include "gentlcommon/GenTLExtensions.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zv::test {
namespace {

using namespace systemRegisters;

class SystemModuleTest : public InitialisedProducerTest
{
protected:
    static std::string infoText(TL_INFO_CMD command)
    {
        INFO_DATATYPE type = 0;
        size_t size = 0;
        systemModule()->GetInfo(command, &type, nullptr, &size);
        EXPECT_EQ(type, INFO_DATATYPE_STRING);
        std::string text(size, '\0');
        systemModule()->GetInfo(command, &type, text.data(), &size);
        return text.substr(0, size - 1);
    }
};

TEST_F(SystemModuleTest, RegistersDescribeTheProducer)
{
    createSystemModule();
    EXPECT_EQ(readSystemText(kTLVendorName, kTLVendorNameBytes), "Kestrow");
    EXPECT_EQ(readSystemText(kTLDisplayName, kTLDisplayNameBytes), "Kestrow GenTL Producer");
    EXPECT_EQ(readSystemText(kTLModelName, kTLModelNameBytes),
              "Kestrow GenTL Producer supporting the GigE Vision(Filter driver and Socket) 2.1 protocol and the USB3 "
              "Vision 1.0.1 protocol");
    EXPECT_EQ(readSystemText(kTLFileName, kTLFileNameBytes), "praxen.cti");
    EXPECT_EQ(readSystemText(kTLVersion, kTLVersionBytes), "3.7.1.4476");
    EXPECT_EQ(readSystemText(kTLID, kTLIDBytes).size(), 38u);
    EXPECT_EQ(readSystemRegister(kTLType), 0u);
    EXPECT_EQ(readSystemRegister(kInterfaceType), 2u);
    EXPECT_EQ(readSystemRegister(kGenTLVersionMajor), 1u);
    EXPECT_EQ(readSystemRegister(kGenTLVersionMinor), 6u);
    EXPECT_EQ(readSystemRegister(kGenTLSFNCVersionMajor), 1u);
    EXPECT_EQ(readSystemRegister(kGenTLSFNCVersionMinor), 1u);
    EXPECT_EQ(readSystemRegister(kGenTLSFNCVersionSubMinor), 1u);
    EXPECT_EQ(readSystemRegister(kInterfaceUpdateList), 0xFFFFFFFFu);
    EXPECT_EQ(infoText(TL_INFO_TLTYPE), "Mixed");
    EXPECT_EQ(infoText(TL_INFO_MODEL), readSystemText(kTLModelName, kTLModelNameBytes));
    EXPECT_EQ(m_log.messagesOfLevel('I').front(),
              "SystemModule: Using version 3.7.1.4476 of this GenICam GenTL Producer that has been built with the "
              "official 1.6.0 compliant 'GenTL.h' header file.\n");
}

// The names of both transports' enumerators are checked with the transports' tests (InterfaceEnumeratorGEVTest,
// InterfaceEnumeratorU3VTest).

struct TechnologyCase
{
    const char* name;
    std::vector<FakeTechnology> technologies;
    uint32_t tlType;
    uint32_t interfaceType;
    const char* supported;
};

class SystemModuleTechnologies : public InitialisedProducerTest, public ::testing::WithParamInterface<TechnologyCase>
{
};

TEST_P(SystemModuleTechnologies, NameTheModelAndTheTLType)
{
    setFakeTechnologies(GetParam().technologies);
    createSystemModule();
    EXPECT_EQ(readSystemRegister(kTLType), GetParam().tlType);
    EXPECT_EQ(readSystemRegister(kInterfaceType), GetParam().interfaceType);
    EXPECT_EQ(readSystemText(kTLModelName, kTLModelNameBytes),
              std::string("Kestrow GenTL Producer supporting") + GetParam().supported);
}

INSTANTIATE_TEST_SUITE_P(
    Enumerators, SystemModuleTechnologies,
    ::testing::Values(TechnologyCase{"None", {}, 1, 1, ""}, TechnologyCase{"OneU3V", {{"U3V", "U", {}}}, 8, 8, " U"},
                      TechnologyCase{"Two", {{"GEV", "A", {}}, {"U3V", "B", {}}}, 0, 2, " A and B"},
                      TechnologyCase{
                          "Three", {{"GEV", "A", {}}, {"U3V", "B", {}}, {"PCI", "C", {}}}, 0, 2, " A, B and C"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemModuleTest, SetsUpEachEnumeratorOnceAndCleansUpAtDestruction)
{
    createSystemModule();
    EXPECT_EQ(fakeTechnologyEvents(), (std::vector<std::string>{"GEV:SetUp", "U3V:SetUp"}));
    EXPECT_FALSE(systemModule()->UpdateInterfaceList());
    clearFakeTechnologyEvents();
    std::scoped_lock lock(producerLibrary().globalLock);
    destroySystemModule();
    EXPECT_EQ(fakeTechnologyEvents(),
              (std::vector<std::string>{"GEV:CleanUp", "GEV:deleted", "U3V:CleanUp", "U3V:deleted"}));
}

TEST_F(SystemModuleTest, IsCreatedOnce)
{
    SystemModule& system = createSystemModule();
    std::scoped_lock lock(producerLibrary().globalLock);
    EXPECT_FAILURE([] { SystemModule::Create(CreateInterfaceEnumerators()); }, GC_ERR_RESOURCE_IN_USE,
                   "The System Module can only be created once!");
    EXPECT_EQ(systemModule(), &system);
}

TEST_F(SystemModuleTest, InterfaceUpdateListRunsOneUpdateAndReadsIdleAgain)
{
    createSystemModule();
    clearFakeTechnologyEvents();
    EXPECT_EQ(writeSystemRegister(kInterfaceUpdateList, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(fakeTechnologyEvents(), (std::vector<std::string>{"GEV:UpdateInterfaceList", "U3V:UpdateInterfaceList"}));
    EXPECT_EQ(readSystemRegister(kInterfaceUpdateList), 0xFFFFFFFFu);
    EXPECT_EQ(m_log.messagesOfLevel('I').back(), "UpdateInterfaceList: Detected interfaces: \n");
}

TEST_F(SystemModuleTest, OtherWritesReachEveryEnumerator)
{
    createSystemModule();
    clearFakeTechnologyEvents();
    EXPECT_EQ(writeSystemRegister(kGevChannelDummyPacketSendIntervalMs, 250), GC_ERR_SUCCESS);
    EXPECT_EQ(fakeTechnologyEvents(), (std::vector<std::string>{"GEV:OnSystemModuleWrite", "U3V:OnSystemModuleWrite"}));
    EXPECT_EQ(readSystemRegister(kGevChannelDummyPacketSendIntervalMs), 250u);
}

TEST_F(SystemModuleTest, ListsTheInterfacesOfAllEnumeratorsInOrder)
{
    setFakeTechnologies({{"GEV", "A", {{"gev0", "GigE 0"}, {"gev1", "GigE 1"}}}, {"U3V", "B", {{"usb0", "USB 0"}}}});
    createSystemModule();
    std::scoped_lock lock(producerLibrary().globalLock);
    EXPECT_TRUE(systemModule()->UpdateInterfaceList());
    ASSERT_EQ(systemModule()->GetInterfaces().size(), 3u);
    EXPECT_EQ(systemModule()->GetInterfaces()[2]->GetInterfaceID(), "usb0");
    EXPECT_EQ(systemModule()->GetInterfaces()[0]->GetParent(), systemModule());
    EXPECT_EQ(readSystemRegister(kInterfaceSelectorMaximum), 2u);
    EXPECT_EQ(readSystemText(systemRegisters::kInterfaceID, 256), "gev0");
    EXPECT_EQ(readSystemText(kInterfaceDisplayName, 256), "GigE 0");
    EXPECT_EQ(m_log.messagesOfLevel('I').back(),
              "UpdateInterfaceList: Detected interfaces: [0]gev0(Type: GEV), [1]gev1(Type: GEV), [2]usb0(Type: U3V)\n");
    EXPECT_FALSE(systemModule()->UpdateInterfaceList());
}

TEST_F(SystemModuleTest, SelectorFollowsAnInterfaceListThatShrinks)
{
    setFakeTechnologies({{"GEV", "A", {{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}}}, {"U3V", "B", {{"u", "USB"}}}});
    createSystemModule();
    {
        std::scoped_lock lock(producerLibrary().globalLock);
        systemModule()->UpdateInterfaceList();
    }
    ASSERT_EQ(writeSystemRegister(kInterfaceSelector, 4), GC_ERR_SUCCESS);
    EXPECT_EQ(readSystemText(systemRegisters::kInterfaceID, 256), "u");
    EXPECT_EQ(readSystemRegister(kInterfaceType), 8u);
    setFakeInterfaces("GEV", {{"a", ""}});
    ASSERT_EQ(writeSystemRegister(kInterfaceUpdateList, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(readSystemRegister(kInterfaceSelector), 1u);
    EXPECT_EQ(readSystemRegister(kInterfaceSelectorMaximum), 1u);
    EXPECT_EQ(readSystemText(systemRegisters::kInterfaceID, 256), "u");
}

TEST_F(SystemModuleTest, BehaviourOfTheSelectedInterfaceIsStoredByItsID)
{
    setFakeTechnologies({{"GEV", "A", {{"gev0", "GigE 0"}}}});
    createSystemModule();
    {
        std::scoped_lock lock(producerLibrary().globalLock);
        systemModule()->UpdateInterfaceList();
    }
    ASSERT_EQ(writeSystemRegister(kDeviceUpdateListBehaviour, 2), GC_ERR_SUCCESS);
    EXPECT_EQ(systemModule()->GetIgnoreTable(), (IgnoreTable{{"gev0", "U"}}));
    EXPECT_EQ(systemModule()->GetInterfaces()[0]->GetDeviceUpdateListBehaviour(), 2u);
    const std::string file = zvtest::readFile(logPath(kIgnoredInterfacesFileName));
    EXPECT_NE(file.find("\ngev0=U\n"), std::string::npos) << file;
    ASSERT_EQ(writeSystemRegister(kDeviceUpdateListBehaviour, 0), GC_ERR_SUCCESS);
    EXPECT_EQ(systemModule()->GetIgnoreTable(), IgnoreTable{});
    EXPECT_EQ(systemModule()->GetInterfaces()[0]->GetDeviceUpdateListBehaviour(), 0u);
    // A value out of range stays in the register but reaches neither the interface nor the table.
    ASSERT_EQ(writeSystemRegister(kDeviceUpdateListBehaviour, 7), GC_ERR_SUCCESS);
    EXPECT_EQ(systemModule()->GetInterfaces()[0]->GetDeviceUpdateListBehaviour(), 0u);
    EXPECT_EQ(systemModule()->GetIgnoreTable(), IgnoreTable{});
}

TEST_F(SystemModuleTest, BehaviourWithoutAnInterfaceStoresNothing)
{
    createSystemModule();
    ASSERT_EQ(writeSystemRegister(kDeviceUpdateListBehaviour, 1), GC_ERR_SUCCESS);
    EXPECT_EQ(systemModule()->GetIgnoreTable(), IgnoreTable{});
    // Only the missing ignore file of the construction.
    EXPECT_EQ(errors().size(), 1u);
}

// A selector above 10 used to put its enable word outside the 68 bytes of the writable section (11 hit
// InterfaceUpdateList, 0xFFFFFFFF far beyond the registers).
TEST_F(SystemModuleTest, SelectorWithoutEnableWordTouchesNothingOutsideTheRegisters)
{
    createSystemModule();
    systemModule()->SetIgnoredInterfaceInfo("Custom", "I");
    for (uint32_t selector : {11u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(selector);
        ASSERT_EQ(writeSystemRegister(kInterfaceTechnologyToIgnoreSelector, selector), GC_ERR_SUCCESS);
        EXPECT_EQ(readSystemRegister(kInterfaceUpdateList), 0xFFFFFFFFu);
        std::vector<uint8_t> enableWords(kInterfaceUpdateList - kInterfaceTechnologyToIgnoreEnable, 0);
        size_t size = enableWords.size();
        ASSERT_EQ(writeSystemPort(kInterfaceTechnologyToIgnoreEnable, enableWords.data(), &size), GC_ERR_SUCCESS);
        EXPECT_EQ(readSystemRegister(kInterfaceTechnologyToIgnoreSelector), selector);
        EXPECT_EQ(readSystemRegister(kInterfaceUpdateList), 0xFFFFFFFFu);
        EXPECT_EQ(systemModule()->GetIgnoreTable(), (IgnoreTable{{"Custom", "I"}}));
    }
}

struct VersionCase
{
    const char* name;
    uint32_t major;
    uint32_t minor;
    bool atLeast;
};

class SystemModuleGenTLVersion : public InitialisedProducerTest, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(SystemModuleGenTLVersion, ComparesMajorFirst)
{
    createSystemModule();
    EXPECT_EQ(systemModule()->IsGenTLVersionAtLeast(GetParam().major, GetParam().minor), GetParam().atLeast);
}

INSTANTIATE_TEST_SUITE_P(Versions, SystemModuleGenTLVersion,
                         ::testing::Values(VersionCase{"OlderMinor", 1, 5, true}, VersionCase{"Same", 1, 6, true},
                                           VersionCase{"NewerMinor", 1, 7, false},
                                           VersionCase{"NewerMajor", 2, 0, false},
                                           VersionCase{"OlderMajor", 0, 9, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct InfoCase
{
    const char* name;
    TL_INFO_CMD command;
    INFO_DATATYPE type;
    size_t size;
    uint64_t value;
};

class SystemModuleNumberInfo : public InitialisedProducerTest, public ::testing::WithParamInterface<InfoCase>
{
};

TEST_P(SystemModuleNumberInfo, AnswersTypeSizeAndValue)
{
    createSystemModule();
    INFO_DATATYPE type = 0;
    size_t size = 0;
    systemModule()->GetInfo(GetParam().command, &type, nullptr, &size);
    EXPECT_EQ(type, GetParam().type);
    EXPECT_EQ(size, GetParam().size);
    uint64_t value = 0;
    size = sizeof(value);
    systemModule()->GetInfo(GetParam().command, &type, &value, &size);
    EXPECT_EQ(size, GetParam().size);
    EXPECT_EQ(value, GetParam().value);
    size = GetParam().size - 1;
    EXPECT_FAILURE(
        [&] { systemModule()->GetInfo(GetParam().command, &type, &value, &size); }, GC_ERR_BUFFER_TOO_SMALL,
        zv::sprintf("Buffer too small. Got %zu while %zu where needed", GetParam().size - 1, GetParam().size));
}

INSTANTIATE_TEST_SUITE_P(Commands, SystemModuleNumberInfo,
                         ::testing::Values(InfoCase{"CharEncoding", TL_INFO_CHAR_ENCODING, INFO_DATATYPE_INT32, 4, 0},
                                           InfoCase{"GenTLMajor", TL_INFO_GENTL_VER_MAJOR, INFO_DATATYPE_UINT32, 4, 1},
                                           InfoCase{"GenTLMinor", TL_INFO_GENTL_VER_MINOR, INFO_DATATYPE_UINT32, 4, 6},
                                           InfoCase{"LegacyMode", TL_INFO_LEGACY_MODE, INFO_DATATYPE_BOOL8, 1, 0},
                                           InfoCase{"ProductionFeatures", TL_INFO_PRODUCTION_FEATURES_UNLOCKED,
                                                    INFO_DATATYPE_BOOL8, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SystemModuleTest, RefusesUnknownInfoCommandsAndNullPointers)
{
    createSystemModule();
    INFO_DATATYPE type = 0;
    size_t size = 0;
    EXPECT_FAILURE([&] { systemModule()->GetInfo(11, &type, nullptr, &size); }, GC_ERR_INVALID_PARAMETER,
                   "Unsupported value for iInfoCmd(11(UNKNOWN OR CUSTOM TL_INFO_CMD(11))) in value type section");
    EXPECT_FAILURE([&] { systemModule()->GetInfo(TL_INFO_ID, nullptr, nullptr, &size); }, GC_ERR_INVALID_PARAMETER,
                   "The data type pointer(piType) is invalid");
    EXPECT_FAILURE([&] { systemModule()->GetInfo(TL_INFO_ID, &type, nullptr, nullptr); }, GC_ERR_INVALID_PARAMETER,
                   "The pointer to receive the size(piSize) is invalid");
}

TEST_F(SystemModuleTest, SwitchesAreSetFromTheFirstByte)
{
    createSystemModule();
    INFO_DATATYPE type = INFO_DATATYPE_BOOL8;
    size_t size = 1;
    const uint8_t on[4] = {1, 0, 0, 0};
    systemModule()->SetParam(TL_INFO_PRODUCTION_FEATURES_UNLOCKED, &type, on, &size);
    EXPECT_TRUE(systemModule()->AreProductionFeaturesUnlocked());
    EXPECT_FALSE(systemModule()->IsLegacyMode());
    systemModule()->SetParam(TL_INFO_LEGACY_MODE, &type, on, &size);
    EXPECT_TRUE(systemModule()->IsLegacyMode());
    const uint8_t off = 0;
    systemModule()->SetParam(TL_INFO_LEGACY_MODE, &type, &off, &size);
    EXPECT_FALSE(systemModule()->IsLegacyMode());
    EXPECT_FAILURE([&] { systemModule()->SetParam(TL_INFO_LEGACY_MODE, &type, nullptr, &size); },
                   GC_ERR_INVALID_PARAMETER, "Invalid pBuf parameter(NULL)");
}

} // namespace
} // namespace zv::test
