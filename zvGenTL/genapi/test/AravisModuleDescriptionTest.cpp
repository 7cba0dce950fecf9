// The GenTL producer's module descriptions through our node map and through aravis's, on the fake camera's memory.
#include "aravisComparison.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

using namespace zv::GenApi;
using namespace zv::GenApi::test;

namespace {

class ModuleDescription : public ::testing::TestWithParam<const char*>
{
};

// Module registers lie far beyond the fake camera's 64 KiB; both engines read them moved into its free upper half,
// where nothing else is. Only reads are compared, so registers that land on the same bytes do no harm.
std::string movedIntoFakeMemory(std::string xml)
{
    constexpr uint64_t kBase = 0x8000;
    constexpr uint64_t kSpan = 0x3FFF;
    static const std::regex kAddress("<Address>(0x[0-9A-Fa-f]+|[0-9]+)</Address>");
    std::string moved;
    auto last = xml.cbegin();
    for (std::sregex_iterator match(xml.begin(), xml.end(), kAddress), end; match != end; ++match) {
        const uint64_t address = std::stoull((*match)[1].str(), nullptr, 0);
        char text[64];
        std::snprintf(text, sizeof(text), "<Address>0x%llx</Address>",
                      static_cast<unsigned long long>(kBase + (address & kSpan)));
        moved.append(last, (*match)[0].first).append(text);
        last = (*match)[0].second;
    }
    return moved.append(last, xml.cend());
}

// Whether every register the node reads lies in the fake camera's memory: those that do not (an address read from
// memory) are compared by kind alone, since aravis's fake camera does not check addresses beyond its memory.
bool readsOnlyFakeMemory(INode* pNode, int depth = 0)
{
    if (depth > 32)
        return false;
    if (CRegisterPtr registerNode = pNode; registerNode.IsValid()) {
        try {
            if (!CAravisDevicePort::isInMemory(registerNode->GetAddress(), registerNode->GetLength()))
                return false;
        } catch (const zv::GenICam::GenericException&) {
            return false;
        }
    }
    NodeList_t children;
    pNode->GetChildren(children);
    for (INode* pChild : children) {
        if (!readsOnlyFakeMemory(pChild, depth + 1))
            return false;
    }
    return true;
}

TEST_P(ModuleDescription, LoadsAndReadsAsAravisDoes)
{
    const std::filesystem::path path = std::filesystem::path(ZV_PRODUCER_DESCRIPTION_DIR) / GetParam();
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    const std::string xml =
        movedIntoFakeMemory(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    CFakeDevice fake;
    if (fake.device() == nullptr)
        GTEST_SKIP() << "aravis cannot create its fake device";
    CAravisDevicePort port(fake.device());
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(xml);
    ArvGc* pGc = arv_gc_new(fake.device(), xml.data(), xml.size());
    ASSERT_NE(pGc, nullptr);
    NodeList_t nodes;
    nodeMap._GetNodeMap()->GetNodes(nodes);
    for (INode* pNode : nodes) {
        if (pNode->GetPrincipalInterfaceType() == intfIPort)
            nodeMap._Connect(&port, pNode->GetName());
    }
    // The producer's length registers ("..._InqLength") give the length of the value beside them; the fake
    // camera's memory holds 0 there, which is no length.
    for (INode* pNode : nodes) {
        const std::string name = pNode->GetName();
        CRegisterPtr lengthRegister(pNode);
        if (name.size() < 10 || name.compare(name.size() - 10, 10, "_InqLength") != 0 || !lengthRegister.IsValid())
            continue;
        const int64_t address = lengthRegister->GetAddress();
        const uint64_t length = 8;
        if (address >= 0 && address + 8 <= ARV_FAKE_CAMERA_MEMORY_SIZE)
            port.Write(&length, address, 8);
    }

    const std::vector<std::string> names = ourFeatures(nodeMap, "Root");
    EXPECT_EQ(names, aravisFeatures(pGc, "Root"));
    ASSERT_GT(names.size(), 3u);
    size_t compared = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        INode* pOurs = nodeMap._GetNode(name);
        ArvGcNode* pTheirs = arv_gc_get_node(pGc, name.c_str());
        ASSERT_TRUE(pTheirs != nullptr && ARV_IS_GC_FEATURE_NODE(pTheirs));
        if (!readsOnlyFakeMemory(pOurs)) {
            EXPECT_EQ(pOurs->GetPrincipalInterfaceType(), aravisKind(ARV_GC_FEATURE_NODE(pTheirs)));
            continue;
        }
        expectSameFeature(pOurs, ARV_GC_FEATURE_NODE(pTheirs));
        ++compared;
    }
    // Most features read only registers; those read through an address in memory are compared by kind.
    EXPECT_GT(compared, names.size() / 2);
    g_object_unref(pGc);
}

INSTANTIATE_TEST_SUITE_P(Modules, ModuleDescription,
                         ::testing::Values("VEXLORRIRUVUR_GenTL_System_10_1_1.xml",
                                           "VEXLORRIRUVUR_GenTL_Interface_17_0_0.xml",
                                           "VEXLORRIRUVUR_GenTL_Device_10_0_0.xml",
                                           "VEXLORRIRUVUR_GenTL_DataStream_14_0_1.xml",
                                           "VEXLORRIRUVUR_GenTL_Buffer_3_0_0.xml"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name = name.substr(name.find("GenTL_") + 6);
                             return name.substr(0, name.find('_'));
                         });

} // namespace
