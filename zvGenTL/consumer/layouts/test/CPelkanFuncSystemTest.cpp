#include "pelkanFuncFixture.h"

#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::test {
namespace {

using namespace treecalls;
using treecalls::entryOf;

constexpr uint64_t kTLBase = 0x300;

std::string componentName(HOBJ hComponent)
{
    return CComponentAccessor(hComponent).getStringParam(pidName);
}

uint32_t visibilityOf(HOBJ hComponent)
{
    return getParam(hComponent, pidVisibility).value.uintRep;
}

// A data stream module's description: one category with one integer.
const char kStreamDescription[] =
    "<RegisterDescription ModelName=\"ScriptedStream\" VendorName=\"Scripted\">"
    "<Category Name=\"Root\"><pFeature>StreamInformation</pFeature></Category>"
    "<Category Name=\"StreamInformation\"><pFeature>StreamBufferCount</pFeature></Category>"
    "<IntReg Name=\"StreamBufferCount\"><Address>0x20</Address><Length>4</Length><AccessMode>RO</AccessMode>"
    "<pPort>Device</pPort><Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>"
    "<Port Name=\"Device\"/></RegisterDescription>";

// Transport-layer features with "GevSCBW" only, and the two further categories.
std::string systemCategories(bool withTransportLayer)
{
    std::string xml = intXml("GevSCPSPacketSize", kTLBase) + intXml("GevSCBW", kTLBase + 4) +
                      intXml("DspValue", kTLBase + 8) + intXml("AdvValue", kTLBase + 12);
    if (withTransportLayer)
        xml += "<Category Name=\"TransportLayerControl\"><pFeature>GevSCPSPacketSize</pFeature>"
               "<pFeature>GevSCBW</pFeature></Category>";
    xml += "<Category Name=\"DeviceSpecificParameters\"><pFeature>DspValue</pFeature></Category>"
           "<Category Name=\"AdvancedSettings\"><pFeature>AdvValue</pFeature></Category>";
    return xml;
}

class PelkanFuncSystemTest : public PelkanFuncTest
{
protected:
    TestPelkanFunc& buildWithSystem(bool withTransportLayer)
    {
        // Two data streams, each with a description of its own module.
        client().setStreamCount(kPelkanDeviceID, 2);
        for (uint32_t stream = 0; stream < 2; ++stream)
            client().setDescription(SCRIPTED_MODULE_STREAM,
                                    CScriptedProducerClient::streamModuleID(kPelkanDeviceID, stream),
                                    "StreamModule.xml", kStreamDescription);
        TestPelkanFunc& func =
            build(systemCategories(withTransportLayer), {}, {"Width", "DeviceSpecificParameters", "AdvancedSettings"});
        func.CreateStreams(false);
        try {
            m_pDriver->createSystemLists();
        } catch (const Ezv& e) {
            ADD_FAILURE() << "system lists: " << e.getErrorString() << "(" << e.getErrorCode() << ")";
            throw;
        }
        return func;
    }

    void registerSystemSettings(TestPelkanFunc& func)
    {
        try {
            func.RegisterSystemSettings();
        } catch (const Ezv& e) {
            ADD_FAILURE() << "system settings: " << e.getErrorString() << "(" << e.getErrorCode() << ")";
            throw;
        }
    }

    HOBJ systemEntry(uint32_t index) const { return entryOf(firstEntryOf(m_pDriver->GetSystemList()), index); }
    HOBJ baseEntry(uint32_t index) const { return entryOf(firstEntryOf(m_pDriver->GetSystemTemplate()), index); }
};

TEST_F(PelkanFuncSystemTest, ListsAtTheirEntriesWithoutSerialisation)
{
    TestPelkanFunc& func = buildWithSystem(true);
    registerSystemSettings(func);

    const std::vector<std::pair<uint32_t, std::string>> systemLists = {
        {14, "TransportLayer"}, {15, "GenTL"}, {18, "DeviceSpecificParameters"}, {19, "AdvancedSettings"}};
    for (const auto& [index, name] : systemLists) {
        ASSERT_TRUE(hasComponentAt(systemEntry(index))) << name;
        EXPECT_EQ(componentName(systemEntry(index)), name);
        EXPECT_TRUE(hasFlag(systemEntry(index), cfDisallowSerialize)) << name;
    }
    EXPECT_EQ(componentName(baseEntry(16)), "AcquisitionMode");
    EXPECT_EQ(componentName(baseEntry(17)), "FileExchange");
    EXPECT_EQ(componentName(systemEntry(16)), "AcquisitionMode");

    const HOBJ hGenTLFirst = firstEntryOf(systemEntry(15));
    EXPECT_EQ(componentName(entryOf(hGenTLFirst, 0)), "Stream0");
    EXPECT_EQ(componentName(entryOf(hGenTLFirst, 1)), "Stream1");

    const HOBJ hTransportLayer = systemEntry(14);
    const HOBJ hBandwidth = CComponentAccessor(hTransportLayer).findComponent("GevSCBW", 0, 0);
    const HOBJ hPacketSize = CComponentAccessor(hTransportLayer).findComponent("GevSCPSPacketSize", 0, 0);
    EXPECT_EQ(func.m_tlParamIndex[8], hBandwidth & 0xFFFF);
    EXPECT_EQ(func.m_tlParamIndex[5], hPacketSize & 0xFFFF);
    for (size_t i : {0, 1, 2, 3, 4, 6, 7, 9})
        EXPECT_EQ(func.m_tlParamIndex[i], 0xFFFF) << i;

    func.SetDeviceControlList(INVALID_ID);
    CodeGenerationData data;
    func.WriteInfoListCode(data);
    std::vector<std::string> classes;
    for (const GeneratedFeatureInfo& info : data.classes) {
        classes.push_back(info.className);
        EXPECT_NE(info.locatorCode.find("locator(pDev, dltSystemSettings);\n"), std::string::npos) << info.locatorCode;
        EXPECT_FALSE(info.hasSettingName);
        EXPECT_TRUE(info.indexPrefix.empty());
    }
    EXPECT_EQ(classes, (std::vector<std::string>{componentName(systemEntry(14)), componentName(systemEntry(15)),
                                                 componentName(systemEntry(18))}));
}

TEST_F(PelkanFuncSystemTest, WithoutTransportLayerControlTheListsGoAgain)
{
    TestPelkanFunc& func = buildWithSystem(false);
    EXPECT_THROW(func.RegisterSystemSettings(), Ezv);
    EXPECT_FALSE(hasComponentAt(systemEntry(15)));
    EXPECT_FALSE(hasComponentAt(systemEntry(14)));
    EXPECT_FALSE(hasComponentAt(baseEntry(17)));
    const std::vector<std::string> lines = messagesFrom("CreateCustomSystemElements");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.front().rfind("CreateCustomSystemElements: ERROR!!! An exception occurred: ", 0), 0u);
}

TEST_F(PelkanFuncSystemTest, FileExchangeEntriesAndItsMethodsNeverReachTheDevice)
{
    TestPelkanFunc& func = buildWithSystem(true);
    registerSystemSettings(func);
    const HOBJ hList = baseEntry(17);
    EXPECT_EQ(visibilityOf(hList), static_cast<uint32_t>(cvExpert));
    const HOBJ hFirst = firstEntryOf(hList);
    const std::vector<std::string> names = {"SourceFileName",     "DestinationFileName", "TransferMode",
                                            "TransferBuffer",     "DoFileUpload@i",      "DoFileDownload@i",
                                            "DoInstallFile@i",    "ExecutionCommand",    "DoExecuteFile@i",
                                            "DoFirmwareUpdate@i", "LastResult"};
    for (uint32_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(hasComponentAt(entryOf(hFirst, i))) << i;
        EXPECT_NE(componentName(entryOf(hFirst, i)).find(names[i].substr(0, names[i].find('@'))), std::string::npos)
            << i;
        EXPECT_EQ(visibilityOf(entryOf(hFirst, i)), static_cast<uint32_t>(cvExpert)) << names[i];
    }
    EXPECT_EQ(readInt32(entryOf(hFirst, 2)), 1);
    EXPECT_EQ(CComponentAccessor(entryOf(hFirst, 2)).readValueAsString(), "Binary");
    EXPECT_EQ(CComponentAccessor(entryOf(hFirst, 10)).readString(), "No error");
    EXPECT_EQ(CComponentAccessor(entryOf(hFirst, 0)).readString(), "");
    EXPECT_TRUE(hasFlag(entryOf(hFirst, 3), cfContainsBinaryData));

    writeString(entryOf(hFirst, 7), "reboot; rm -rf /");
    const size_t writesBefore = registerWrites().size();
    for (uint32_t index : {4u, 5u, 6u, 8u, 9u}) {
        int64_t result = 0;
        ASSERT_EQ(zvMethCall(entryOf(hFirst, index), nullptr, 0, &result, 1), 0) << index;
        EXPECT_EQ(result, -2127) << index;
    }
    EXPECT_EQ(registerWrites().size(), writesBefore);
}

struct UpdateCase
{
    const char* name;
    const char* access;
    bool removeDictionary;
    int32_t value;
    int expected;
    std::vector<uint32_t> writes;
};

class PelkanFuncUpdateTest : public PelkanFuncSystemTest, public ::testing::WithParamInterface<UpdateCase>
{
};

TEST_P(PelkanFuncUpdateTest, WritesTheAcquisitionModeWhenTheCameraTakesIt)
{
    const std::string mode = intRegXml("ModeReg", kAcquisitionModeAddress, GetParam().access) +
                             "<Enumeration Name=\"AcquisitionMode\"><EnumEntry Name=\"Continuous\"><Value>0</Value>"
                             "</EnumEntry><EnumEntry Name=\"SingleFrame\"><Value>1</Value></EnumEntry><EnumEntry "
                             "Name=\"MultiFrame\"><Value>2</Value></EnumEntry><pValue>ModeReg</pValue></Enumeration>";
    TestPelkanFunc& func = build(systemCategories(true) + mode, {"AcquisitionMode"});
    m_pDriver->createSystemLists();
    func.RegisterSystemSettings();
    const HOBJ hMode = entryOf(firstEntryOf(m_pDriver->GetSystemList()), 16);
    if (GetParam().removeDictionary) {
        const HOBJ hBaseMode = entryOf(firstEntryOf(m_pDriver->GetSystemTemplate()), 16);
        check(hBaseMode, zvPropRemoveTranslationTable(hBaseMode, kCallerFlag));
    }
    if (GetParam().value >= 0) {
        std::ignore = hasFlag(hMode, cfWriteAccess) ? (writeInt32(hMode, GetParam().value), 0) : 0;
    }
    const size_t before = writesAt(kAcquisitionModeAddress).size();
    EXPECT_EQ(func.UpdateSystemSettings(m_pDriver->GetSystemList()), GetParam().expected);
    const std::vector<uint32_t> all = writesAt(kAcquisitionModeAddress);
    EXPECT_EQ(std::vector<uint32_t>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), GetParam().writes);
    if (GetParam().expected == -2122) {
        EXPECT_EQ(threadLastError().first, -2122);
        EXPECT_FALSE(threadLastError().second.empty());
        EXPECT_EQ(messagesFrom("UpdateSystemSettings").size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PelkanFuncUpdateTest,
                         ::testing::Values(UpdateCase{"Writable", "RW", false, 2, 0, {2}},
                                           UpdateCase{"ReadOnly", "RO", false, -1, 0, {}},
                                           UpdateCase{"Rejected", "RW", true, 7, -2122, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test
