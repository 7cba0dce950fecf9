/*
 * Checks the GenCP packet helpers: the error thrown for each status, the sequence of request ids,
 * and the fuzz target run over its seed files as an ordinary test.
 */
#include "u3v/genCPPackets.h"

#include "genCPExchangeFuzzEntry.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "base/Exceptions.h"

namespace {

struct StatusCase
{
    const char* name;
    uint16_t status;
    int32_t code;
};

class GenCPStatus : public ::testing::TestWithParam<StatusCase>
{
};

TEST_P(GenCPStatus, ThrowsItsTransportLayerError)
{
    try {
        genCP::throwForStatus(GetParam().status, "text");
        // Reached only when nothing was thrown. An exception of another type leaves the test body
        // and gtest reports it as a failure.
        FAIL() << "nothing thrown";
    } catch (const zv::ETransportLayer& e) {
        EXPECT_EQ(e.getErrorCode(), GetParam().code);
        EXPECT_EQ(e.getErrorString(), "text");
    }
}

// Even status 0x0000 must throw, with -1010, the same code as for the unassigned 0x8008 and for
// 0xA001.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenCPStatus,
    ::testing::Values(StatusCase{"Success", 0x0000, -1010}, StatusCase{"NotImplemented", 0x8001, -1003},
                      StatusCase{"InvalidParameter", 0x8002, -1009}, StatusCase{"InvalidAddress", 0x8003, -1015},
                      StatusCase{"WriteProtect", 0x8004, -1005}, StatusCase{"BadAlignment", 0x8005, -1015},
                      StatusCase{"AccessDenied", 0x8006, -1005}, StatusCase{"Busy", 0x8007, -1022},
                      StatusCase{"Unassigned", 0x8008, -1010}, StatusCase{"MessageTimeout", 0x800B, -1011},
                      StatusCase{"InvalidHeader", 0x800E, -1009}, StatusCase{"WrongConfig", 0x800F, -1009},
                      StatusCase{"GenCPError", 0x8FFF, -1010}, StatusCase{"U3VStatus", 0xA001, -1010}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GenCPRequestId, SkipsZeroWhenItWraps)
{
    EXPECT_EQ(genCP::nextRequestId(0), 1);
    EXPECT_EQ(genCP::nextRequestId(0x1234), 0x1235);
    // Ids have 16 bits; adding one to 0xFFFF would give 0, so the sequence goes on at 1.
    EXPECT_EQ(genCP::nextRequestId(0xFFFF), 1);
}

TEST(GenCPExchangeCorpus, SeedsPassTheFuzzTarget)
{
    size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_GENCP_EXCHANGE_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(genCPExchangeFuzzEntry(data.data(), data.size()), 0) << entry.path();
        ++count;
    }
    // An empty corpus directory would otherwise pass without checking anything.
    EXPECT_GT(count, 0u);
}

} // namespace
