/*
 * Checks how exported method calls turn their arguments into records and compare them with the
 * method's signature. Tests register recordCall under a name such as "Reset@iii", where the first
 * letter after the @ is the return type and the others are one parameter each. They call it with
 * text through zvMethCallS or with records through zvMethCall, then read what arrived from
 * g_recorded. A refused call must not reach the method.
 */
#include "capiTestHelpers.h"

#include <string>
#include <vector>

namespace zv::test {
namespace {

// What the recording method received in its last call.
struct RecordedCall
{
    int calls{0};
    std::vector<ParamRecord> records;
    std::vector<std::string> texts; // text of each string record, "" for others
};

// Global because recordCall is a plain function that gets no test object to write to.
RecordedCall g_recorded;

int recordCall(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord* pRecords, size_t count)
{
    ++g_recorded.calls;
    g_recorded.records.assign(pRecords, pRecords + count);
    // A copied record shares the caller's string pointer, so the text itself is saved here while
    // the call is still running. A null pointer is stored as "", which makes null and empty texts
    // look alike to the tests.
    g_recorded.texts.clear();
    for (size_t i = 0; i < count; ++i)
        g_recorded.texts.push_back(pRecords[i].type == prtString && pRecords[i].value.pcRep ? pRecords[i].value.pcRep
                                                                                            : "");
    // Differs from the 0 and -1 that tests preset in result, so a passed-on return value can be
    // recognised.
    return 7;
}

class ZvMethCallTest : public CCApiTest
{
protected:
    void SetUp() override
    {
        CCApiTest::SetUp();
        // The global outlives a test; without this reset the calls of one test would count in the
        // next.
        g_recorded = RecordedCall{};
        m_hList = createList("functions");
    }

    HOBJ method(const char* fullName) { return registerMethod(m_hList, fullName, recordCall); }

    HOBJ m_hList{0};
};

struct TextCallCase
{
    const char* name;
    const char* signature;
    const char* params;
    const char* delimiters;
    int expectedCode;
    std::vector<ParamRecord> expected; // compared by type and value; texts in expectedTexts
    // Indexed like expected, so a row with a string needs fillers before it, as in {"", ""} for a
    // double and a string. Rows without strings leave it empty.
    std::vector<std::string> expectedTexts;
};

ParamRecord intRec(int32_t value)
{
    ParamRecord r{};
    r.type = prtInt;
    r.value.intRep = value;
    return r;
}

ParamRecord int64Rec(int64_t value)
{
    ParamRecord r{};
    r.type = prtInt64;
    r.value.int64Rep = value;
    return r;
}

ParamRecord doubleRec(double value)
{
    ParamRecord r{};
    r.type = prtDouble;
    r.value.doubleRep = value;
    return r;
}

// Stored through int64Rep, the member that the comparison of pointer records reads.
ParamRecord ptrRec(uint64_t value)
{
    ParamRecord r{};
    r.type = prtPointer;
    r.value.int64Rep = static_cast<int64_t>(value);
    return r;
}

// Leaves pcRep null: table rows give the text in expectedTexts, other tests set the pointer
// themselves.
ParamRecord strRec()
{
    ParamRecord r{};
    r.type = prtString;
    return r;
}

class ZvMethCallS : public ZvMethCallTest, public ::testing::WithParamInterface<TextCallCase>
{
};

TEST_P(ZvMethCallS, ConvertsTokensBySignature)
{
    const TextCallCase& c = GetParam();
    const HOBJ hMethod = method(c.signature);
    // Preset so that a failed call can be seen to leave it alone.
    int64_t result = -1;
    ASSERT_EQ(zvMethCallS(hMethod, c.params, c.delimiters, &result, 0), c.expectedCode) << lastErrorText();
    if (c.expectedCode != 0) {
        EXPECT_EQ(g_recorded.calls, 0);
        EXPECT_EQ(result, -1);
        return;
    }
    EXPECT_EQ(g_recorded.calls, 1);
    EXPECT_EQ(result, 7);
    // Must stop the test on a mismatch, because the loop indexes both vectors by the expected
    // size.
    ASSERT_EQ(g_recorded.records.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_EQ(g_recorded.records[i].type, c.expected[i].type) << i;
        if (c.expected[i].type == prtString)
            EXPECT_EQ(g_recorded.texts[i], c.expectedTexts.at(i)) << i;
        else if (c.expected[i].type == prtInt)
            EXPECT_EQ(g_recorded.records[i].value.intRep, c.expected[i].value.intRep) << i;
        else if (c.expected[i].type == prtDouble)
            EXPECT_DOUBLE_EQ(g_recorded.records[i].value.doubleRep, c.expected[i].value.doubleRep) << i;
        else
            EXPECT_EQ(g_recorded.records[i].value.int64Rep, c.expected[i].value.int64Rep) << i;
    }
}

// Runs of blanks count as one delimiter, so "  0   0 " yields two tokens. Comma and underscore are
// refused as delimiters because tokens use them: "1,5" is the double 1.5 and a lone "_" an empty
// text. Integers follow their prefix, 0x10 giving 16 and 010 giving 8, and "12ab" passes as 12
// while "abc" fails. In "1 x s" the first token is good, but the bad second one must prevent the
// call. "M@v" still delivers 7 in result.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZvMethCallS,
    ::testing::Values(
        TextCallCase{"TwoZeros", "Reset@iii", "0 0", " ", 0, {intRec(0), intRec(0)}, {}},
        TextCallCase{"RunsOfBlanks", "Reset@iii", "  0   0 ", " ", 0, {intRec(0), intRec(0)}, {}},
        TextCallCase{"TooFewTokens", "Reset@iii", "0", " ", KELVANE_WRONG_PARAM_COUNT, {}, {}},
        TextCallCase{"CommaDelimiter", "Reset@iii", "0,0", ",", KELVANE_INVALID_INPUT_PARAMETER, {}, {}},
        TextCallCase{"UnderscoreDelimiter", "Reset@iii", "0;0", ";_", KELVANE_INVALID_INPUT_PARAMETER, {}, {}},
        TextCallCase{"NoDelimiters", "Reset@iii", "0 0", nullptr, KELVANE_INVALID_INPUT_PARAMETER, {}, {}},
        TextCallCase{"DecimalCommaAndEmptyText", "M@ifs", "1,5;_", ";", 0, {doubleRec(1.5), strRec()}, {"", ""}},
        TextCallCase{"TextToken", "M@is", "abc", " ", 0, {strRec()}, {"abc"}},
        TextCallCase{"PointerHex", "M@ip", "0x1A2B", " ", 0, {ptrRec(0x1a2b)}, {}},
        TextCallCase{"PointerDoublePrefix", "M@ip", "0X0x10", " ", 0, {ptrRec(0x10)}, {}},
        TextCallCase{"PointerLetters", "M@ip", "zz", " ", KELVANE_INVALID_INPUT_PARAMETER, {}, {}},
        TextCallCase{"IntHex", "M@ii", "0x10", " ", 0, {intRec(16)}, {}},
        TextCallCase{"IntOctal", "M@ii", "010", " ", 0, {intRec(8)}, {}},
        TextCallCase{"IntLetters", "M@ii", "abc", " ", KELVANE_INVALID_INPUT_PARAMETER, {}, {}},
        TextCallCase{"IntTrailingLetters", "M@ii", "12ab", " ", 0, {intRec(12)}, {}},
        TextCallCase{"Int64Decimal", "M@iI", "-5000000000", " ", 0, {int64Rec(-5000000000)}, {}},
        TextCallCase{"Int64Letters", "M@iI", "x1", " ", KELVANE_INVALID_INPUT_PARAMETER, {}, {}},
        TextCallCase{"LaterBadTokenCallsNothing", "M@iiis", "1 x s", " ", KELVANE_INVALID_INPUT_PARAMETER, {}, {}},
        TextCallCase{"NoParameters", "M@v", "", " ", 0, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZvMethCallTest, WrongCountTextNamesMethodAndStrings)
{
    // Three letters less the return type make two expected parameters.
    const HOBJ hMethod = method("ImageRequestReset@iii");
    EXPECT_EQ(zvMethCallS(hMethod, "0", " ", nullptr, 0), KELVANE_WRONG_PARAM_COUNT);
    EXPECT_EQ(lastErrorText(), "Wrong parameter count for calling method 'ImageRequestReset@iii'. Expected: 2, got: "
                               "1. Passed parameter string: '0', passed delimiter string: ' '");
    // One token is still too few here, but the delimiter check comes first and decides the code.
    EXPECT_EQ(zvMethCallS(hMethod, "0", ",", nullptr, 0), KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(lastErrorText(), "At least one character of the passed delimiter string for calling function "
                               "'ImageRequestReset@iii' is invalid. Invalid characters are: ',._', got: ','");
}

TEST_F(ZvMethCallTest, NullTextCallsOnlyAMethodWithoutParameters)
{
    // Null text counts as zero tokens, and the null delimiters beside it are then no error: the
    // refusal is about the count.
    EXPECT_EQ(zvMethCallS(method("Reset@ii"), nullptr, nullptr, nullptr, 0), KELVANE_WRONG_PARAM_COUNT);
    EXPECT_EQ(g_recorded.calls, 0);
    int64_t result = 0;
    ASSERT_EQ(zvMethCallS(method("Run@i"), nullptr, nullptr, &result, 0), 0);
    EXPECT_EQ(g_recorded.calls, 1);
    EXPECT_TRUE(g_recorded.records.empty());
    EXPECT_EQ(result, 7);
}

TEST_F(ZvMethCallTest, RecordsAreCheckedAgainstTheSignatureBeforeTheCall)
{
    const HOBJ hMethod = method("Open@iips");
    ParamRecord records[3] = {intRec(1), ptrRec(0x10), strRec()};
    records[2].value.pcRep = const_cast<char*>("name");
    EXPECT_EQ(zvMethCall(hMethod, records, 2, nullptr, 0), KELVANE_WRONG_PARAM_COUNT);
    EXPECT_EQ(lastErrorText(), "Wrong parameter count for calling method 'Open@iips'. Expected: 3, got: 2.");
    // The error text numbers parameters from 0, so "Parameter 1" is the second record, an integer
    // where the signature has 'p'.
    ParamRecord mistyped[3] = {intRec(1), intRec(0x10), records[2]};
    EXPECT_EQ(zvMethCall(hMethod, mistyped, 3, nullptr, 0), KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(lastErrorText(),
              "Parameter 1 of method 'Open@iips' has the wrong type. Expected: 'p', got record type 1.");
    EXPECT_EQ(zvMethCall(hMethod, nullptr, 3, nullptr, 0), KELVANE_INVALID_INPUT_PARAMETER);
    // The counter adds up over the test, so this one check covers the three refused calls above.
    EXPECT_EQ(g_recorded.calls, 0);

    int64_t result = 0;
    ASSERT_EQ(zvMethCall(hMethod, records, 3, &result, 0), 0) << lastErrorText();
    EXPECT_EQ(g_recorded.calls, 1);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(g_recorded.texts[2], "name");
}

TEST_F(ZvMethCallTest, RecordsBehindTheSignatureReachTheMethodUnchecked)
{
    // "CreateSetting@iss" style: a third record receives the new handle.
    const HOBJ hMethod = method("Open@iips");
    ParamRecord records[4] = {intRec(1), ptrRec(0x10), strRec(), intRec(-1)};
    records[2].value.pcRep = const_cast<char*>("name");
    records[3].type = prtPointer;
    // Three parameters are declared and four records passed. Too few records are refused, but
    // surplus ones are handed on with the full count, so a method that uses them has to check
    // count and type itself.
    ASSERT_EQ(zvMethCall(hMethod, records, 4, nullptr, 0), 0) << lastErrorText();
    EXPECT_EQ(g_recorded.calls, 1);
    EXPECT_EQ(g_recorded.records.size(), 4u);
}

TEST_F(ZvMethCallTest, PropertyHandleIsNotAMethod)
{
    // No records and null text would suit a method without parameters, which leaves the kind of
    // the handle as the only reason to refuse.
    const HOBJ hProp = registerProp(m_hList, "p");
    EXPECT_EQ(zvMethCall(hProp, nullptr, 0, nullptr, 0), KELVANE_NOT_A_METHOD);
    EXPECT_EQ(zvMethCallS(hProp, nullptr, nullptr, nullptr, 0), KELVANE_NOT_A_METHOD);
}

} // namespace
} // namespace zv::test
