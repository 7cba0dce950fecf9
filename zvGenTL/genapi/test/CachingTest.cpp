/*
 * Counts the port reads that node accesses cause, to check when a register value comes from the
 * cache and when from the device. The table-driven test loads a description with a chosen caching
 * mode, reads once to warm the cache, resets the port's counters, runs the case's steps and
 * compares the read count. Two further tests cover caches whose validity depends on another node:
 * a register moved by a selector, and bit fields that share one register.
 */
#include <genapi/GenApi.h>

#include <genapitest/CDescriptionBuilder.h>
#include <genapitest/CMemoryPort.h>

#include <gtest/gtest.h>

#include <functional>

using namespace zv::GenApi;
using zv::GenApi::test::CDescriptionBuilder;
using zv::GenApi::test::CMemoryPort;

namespace {

// R at 0x10 with the case's caching mode, S at 0x20 invalidated by R, and T at 0x30 that nothing invalidates.
std::string cachingDescription(const std::string& cachable)
{
    // Only R gets the caching mode of the case. Value has none of its own and is expected to
    // report R's. S and T are left at the default.
    return CDescriptionBuilder()
        .intReg("R", 0x10, 4, "RW", false, false, "<Cachable>" + cachable + "</Cachable>")
        .intReg("S", 0x20, 4, "RW", false, false, "<pInvalidator>R</pInvalidator>")
        .intReg("T", 0x30, 4)
        .integer("Value", "R", "<Min>0</Min><Max>1000</Max>")
        .xml();
}

struct CachingCase
{
    const char* name;
    const char* cachable;
    ECachingMode mode;
    // Runs after the first read of "Value"; the reads it causes are counted.
    std::function<void(INodeMap&)> steps;
    uint64_t reads;
};

class NodeCaching : public ::testing::TestWithParam<CachingCase>
{
};

int64_t valueOf(INodeMap& nodeMap, const char* name, bool ignoreCache = false)
{
    // The second argument is the one that makes the read go past the cache to the port.
    return CIntegerPtr(nodeMap.GetNode(name))->GetValue(false, ignoreCache);
}

TEST_P(NodeCaching, ReadsThePortAsTheModeSays)
{
    CMemoryPort port(0x100);
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(cachingDescription(GetParam().cachable));
    nodeMap._Connect(&port);
    EXPECT_EQ(nodeMap._GetNode("Value")->GetCachingMode(), GetParam().mode);
    // Fills the cache where the mode allows it. Only Value and the R below it are warmed, so the
    // first access to S in a case still costs a read.
    valueOf(*nodeMap._GetNodeMap(), "Value");
    // Has to follow the warming read; otherwise that read would be added to each expected count.
    port.resetCounts();
    GetParam().steps(*nodeMap._GetNodeMap());
    EXPECT_EQ(port.readCount(), GetParam().reads);
}

INSTANTIATE_TEST_SUITE_P(Cases, NodeCaching,
                         ::testing::Values(CachingCase{"WriteThroughSetThenGet", "WriteThrough", WriteThrough,
                                                       [](INodeMap& nodeMap) {
                                                           // WriteThrough puts the written 7 into the cache as
                                                           // well, so the following get needs no read.
                                                           CIntegerPtr(nodeMap.GetNode("Value"))->SetValue(7);
                                                           EXPECT_EQ(valueOf(nodeMap, "Value"), 7);
                                                       },
                                                       0},
                                           CachingCase{"WriteAroundSetThenGet", "WriteAround", WriteAround,
                                                       [](INodeMap& nodeMap) {
                                                           // WriteAround does not cache the written value. The
                                                           // first get fetches the 7 from the port and fills
                                                           // the cache, and the second is served from there,
                                                           // which makes one read.
                                                           CIntegerPtr(nodeMap.GetNode("Value"))->SetValue(7);
                                                           EXPECT_EQ(valueOf(nodeMap, "Value"), 7);
                                                           valueOf(nodeMap, "Value");
                                                       },
                                                       1},
                                           CachingCase{"NoCacheEveryGet", "NoCache", NoCache,
                                                       [](INodeMap& nodeMap) {
                                                           // With NoCache each get goes to the port, so three
                                                           // gets make three reads.
                                                           for (int index = 0; index < 3; ++index)
                                                               valueOf(nodeMap, "Value");
                                                       },
                                                       3},
                                           CachingCase{"WriteThroughRepeatedGet", "WriteThrough", WriteThrough,
                                                       [](INodeMap& nodeMap) {
                                                           valueOf(nodeMap, "Value");
                                                           valueOf(nodeMap, "Value");
                                                       },
                                                       0},
                                           CachingCase{"InvalidateNodes", "WriteThrough", WriteThrough,
                                                       [](INodeMap& nodeMap) {
                                                           // Drops the warmed value: the first get reads again
                                                           // and the second finds the cache refilled.
                                                           nodeMap.InvalidateNodes();
                                                           valueOf(nodeMap, "Value");
                                                           valueOf(nodeMap, "Value");
                                                       },
                                                       1},
                                           CachingCase{"IgnoreCache", "WriteThrough", WriteThrough,
                                                       [](INodeMap& nodeMap) { valueOf(nodeMap, "Value", true); }, 1},
                                           CachingCase{"InvalidatorSourceWritten", "WriteThrough", WriteThrough,
                                                       [](INodeMap& nodeMap) {
                                                           // First read of S, which fills its cache. Writing R,
                                                           // named as S's invalidator, drops it, so the last
                                                           // get reads a second time.
                                                           valueOf(nodeMap, "S");
                                                           CIntegerPtr(nodeMap.GetNode("R"))->SetValue(1);
                                                           valueOf(nodeMap, "S");
                                                       },
                                                       2},
                                           CachingCase{"OtherRegisterWrittenKeepsCache", "WriteThrough", WriteThrough,
                                                       [](INodeMap& nodeMap) {
                                                           valueOf(nodeMap, "S");
                                                           // T is no invalidator of S, so the cached S stays
                                                           // valid and only the first get reads the port.
                                                           CIntegerPtr(nodeMap.GetNode("T"))->SetValue(1);
                                                           valueOf(nodeMap, "S");
                                                       },
                                                       1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NodeCaching, SelectorWriteMovesTheIndexedRegister)
{
    // The index is a dependency: after the selector changes, the cached bytes of the other address are not used.
    CMemoryPort port(0x100);
    port.poke(0x40, 11, 4, false);
    port.poke(0x44, 22, 4, false);
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(CDescriptionBuilder()
                                   .add("<Integer Name=\"Selector\"><Value>0</Value><Min>0</Min><Max>1</Max></Integer>")
                                   .intReg("R", 0x40, 4, "RW", false, false, "<pIndex Offset=\"4\">Selector</pIndex>")
                                   .xml());
    nodeMap._Connect(&port);
    // Caches the bytes at 0x40. With index 1 the address becomes 0x40 + 4 = 0x44, and a cache kept
    // without regard to the address would return 11 again.
    EXPECT_EQ(valueOf(*nodeMap._GetNodeMap(), "R"), 11);
    CIntegerPtr(nodeMap._GetNode("Selector"))->SetValue(1);
    EXPECT_EQ(valueOf(*nodeMap._GetNodeMap(), "R"), 22);
}

} // namespace

namespace {

// Two bit fields of the register at 0x10, and a SwissKnife over the high one.
std::string structDescription()
{
    // The entries become nodes of their own, Low for bits 0 to 15 and High for bits 16 to 31, both
    // over the same four bytes. Twice follows High, which lets the test watch notifications
    // through a dependent node.
    return CDescriptionBuilder()
        .add("<StructReg Comment=\"S\"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode>"
             "<pPort>Device</pPort><Endianess>LittleEndian</Endianess>"
             "<StructEntry Name=\"Low\"><LSB>0</LSB><MSB>15</MSB></StructEntry>"
             "<StructEntry Name=\"High\"><LSB>16</LSB><MSB>31</MSB></StructEntry></StructReg>")
        .add("<IntSwissKnife Name=\"Twice\"><pVariable Name=\"H\">High</pVariable><Formula>H*2</Formula>"
             "</IntSwissKnife>")
        .xml();
}

TEST(NodeCaching, BitFieldsOfOneRegisterShareOneCache)
{
    CMemoryPort port(0x100);
    // Splits into 3 for the high half and 4 for the low half.
    port.poke(0x10, 0x00030004, 4, false);
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(structDescription());
    nodeMap._Connect(&port);
    CIntegerPtr low(nodeMap._GetNode("Low"));
    CIntegerPtr high(nodeMap._GetNode("High"));
    EXPECT_EQ(high->GetValue(), 3);
    EXPECT_EQ(low->GetValue(), 4);
    // The second field came from the cache the first filled.
    EXPECT_EQ(port.readCount(), 1u);

    int highChanges = 0;
    // Registered after the first reads, so the counter covers just the two writes that follow.
    Register(nodeMap._GetNode("Twice"), [&highChanges](INode*) { ++highChanges; });
    // Writing one field must keep the other bits of the register: 0x00030004 becomes 0x00030009,
    // with the 3 untouched.
    low->SetValue(9);
    EXPECT_EQ(port.peek(0x10, 4, false), 0x00030009u);
    high->SetValue(7);
    EXPECT_EQ(port.peek(0x10, 4, false), 0x00070009u);
    EXPECT_EQ(low->GetValue(), 9);
    // High is now 7, so the formula H*2 gives 14. A stale High would still give 6.
    EXPECT_EQ(CIntegerPtr(nodeMap._GetNode("Twice"))->GetValue(), 14);
    // Whatever writes the register tells the readers of every field.
    EXPECT_EQ(highChanges, 2);

    // An invalidation of one field drops the register for both.
    port.poke(0x10, 0x00050006, 4, false);
    // The poke went around the node map, so the cache still holds 7 and 9. Invalidating Low alone
    // must make High read the port again too.
    nodeMap._GetNode("Low")->InvalidateNode();
    EXPECT_EQ(high->GetValue(), 5);
    EXPECT_EQ(low->GetValue(), 6);
}

} // namespace
