/*
 * Checks the numeric type codes and the memory layout of ParamRecord, and that records pass
 * through a method call bit for bit. A parameterized test binds the record of its case to a
 * CMethod as user record and passes a copy of it as caller record. The receive callback collects
 * both in g_received, where the test compares them with the original. A separate test probes the
 * validity check at the edges of the code range.
 */
#include "paramRecords.h"

#include "CMethod.h"
#include "proptree/kelvaneTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zv::test {
namespace {

static_assert(sizeof(ParamRecord) == 16, "type code and 8-byte value");
static_assert(sizeof(TParamRecordType) == 4, "signed 32-bit type code");

struct RecordCase
{
    const char* name;
    int32_t code;
    ParamRecord record;
};

// Stores the value as one 64-bit pattern, so unsigned, enum and flag types can share this builder.
// For prtUInt, 0xFFFFFFFF goes in as the positive 4294967295 and the upper four bytes stay zero.
ParamRecord recordOf(TParamRecordType type, int64_t bits)
{
    ParamRecord record{};
    record.type = type;
    record.value.int64Rep = bits;
    return record;
}

class ParamRecordType : public ::testing::TestWithParam<RecordCase>
{
};

// Filled by receive, which has no parameter for handing results back to the test. The test clears
// it before the call, so records of an earlier case cannot be counted.
std::vector<ParamRecord> g_received;

int receive(HOBJ, HOBJ, ParamRecord* pUser, size_t userCount, ParamRecord* pCaller, size_t callerCount)
{
    // User records come first, so with one of each kind index 0 is the bound record and index 1
    // the caller's.
    g_received.assign(pUser, pUser + userCount);
    g_received.insert(g_received.end(), pCaller, pCaller + callerCount);
    return 0;
}

TEST_P(ParamRecordType, TravelsThroughAMethodCallUnchanged)
{
    const RecordCase& c = GetParam();
    EXPECT_EQ(static_cast<int32_t>(c.record.type), c.code);
    EXPECT_TRUE(isValidParamRecordType(c.code));
    ParamRecord caller = c.record;
    CMethod method("Take@v", nullptr, receive, &c.record, 1, cfReadAccess);
    g_received.clear();
    method.call(0, &caller, 1);
    // Without this check an empty g_received would let the loop below pass without comparing
    // anything.
    ASSERT_EQ(g_received.size(), 2u);
    for (const ParamRecord& received : g_received) {
        EXPECT_EQ(received.type, c.record.type);
        // Comparing the raw bytes works for each member of the value, whichever one the type uses.
        EXPECT_EQ(std::memcmp(&received.value, &c.record.value, sizeof(c.record.value)), 0);
    }
}

double g_someDouble = 0;
char g_someText[] = "text";

ParamRecord doubleRecord()
{
    ParamRecord record{};
    record.type = prtDouble;
    record.value.doubleRep = -1.5e300;
    return record;
}

ParamRecord pointerRecord(TParamRecordType type, void* p)
{
    ParamRecord record{};
    record.type = type;
    record.value.ptrRep = p;
    return record;
}

// The codes are spelled as literals instead of enumerators, so renumbering an enumerator makes its
// case fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamRecordType,
    ::testing::Values(RecordCase{"Int", 1, makeIntRecord(-7)}, RecordCase{"Double", 2, doubleRecord()},
                      RecordCase{"Pointer", 3, pointerRecord(prtPointer, &g_someDouble)},
                      RecordCase{"String", 4, pointerRecord(prtString, g_someText)},
                      RecordCase{"UInt", 5, recordOf(prtUInt, 0xFFFFFFFFll)},
                      RecordCase{"Handle", 6, makeHandleRecord(INVALID_ID)},
                      RecordCase{"ComponentType", 7, recordOf(prtComponentType, ctPropString)},
                      RecordCase{"Flags", 8, recordOf(prtFlags, cfReadAccess | cfAlwaysForceUpdate)},
                      RecordCase{"UserData", 9, recordOf(prtUserData, static_cast<int64_t>(0x8000000000000001ull))},
                      RecordCase{"Int64", 10, recordOf(prtInt64, -0x123456789abll)},
                      RecordCase{"Visibility", 11, recordOf(prtVisibility, cvGuru)},
                      RecordCase{"Representation", 12, recordOf(prtRepresentation, crDirectoryName)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParamRecordTypeRange, CodesOutsideOneToTwelveAreInvalid)
{
    // Both ends of the range are probed from inside and outside; -1 is there because the code is
    // signed.
    EXPECT_FALSE(isValidParamRecordType(0));
    EXPECT_FALSE(isValidParamRecordType(13));
    EXPECT_FALSE(isValidParamRecordType(-1));
    EXPECT_TRUE(isValidParamRecordType(1));
    EXPECT_TRUE(isValidParamRecordType(12));
}

} // namespace
} // namespace zv::test
