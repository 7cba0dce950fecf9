/*
 * Loads a description with one integer node backed by one register, connects a memory port that
 * already holds 64 at the register's address 0x10, and expects the node to return that value,
 * which lies within its limits of 1 to 100.
 */
#include <genapi/GenApi.h>

#include <genapitest/CDescriptionBuilder.h>
#include <genapitest/CMemoryPort.h>

#include <gtest/gtest.h>

using namespace zv::GenApi;
using zv::GenApi::test::CDescriptionBuilder;
using zv::GenApi::test::CMemoryPort;

namespace {

TEST(CNodeMapRef, LoadsAndReadsAnInteger)
{
    CDescriptionBuilder builder;
    builder.intReg("WidthRegister", 0x10, 4, "RW", false, true)
        .integer("Width", "WidthRegister", "<Min>1</Min><Max>100</Max>");
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(builder.xml());
    CMemoryPort port(0x100);
    port.poke(0x10, 64, 4, true);
    nodeMap._Connect(&port);
    CIntegerPtr width = nodeMap._GetNode("Width");
    EXPECT_EQ(width->GetValue(), 64);
}

} // namespace
