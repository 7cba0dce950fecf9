// Method calls with a list of parameters: the delimiter chosen, the text handed to the C interface and what the
// method receives.
#include "vexlorTestEnvironment.h"

#include "cCallLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexlortest {
namespace {

constexpr int kMethodResult = 42;

// A method that keeps its string parameters in the vector its user record points to.
int recordParameters(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord* pCallerRecords,
                     size_t callerRecordCount)
{
    if (userRecordCount == 0)
        return -1;
    auto& received = *static_cast<std::vector<std::string>*>(pUserRecords[0].value.ptrRep);
    for (size_t i = 0; i < callerRecordCount; ++i)
        received.emplace_back(pCallerRecords[i].value.pcRep != nullptr ? pCallerRecords[i].value.pcRep : "<null>");
    return kMethodResult;
}

struct CallCase
{
    const char* name;
    const char* signature;
    std::vector<std::string> parameters;
    std::string executed; // parameter text and delimiter text as OBJ_Execute got them
    std::vector<std::string> received;
};

class MethodCall : public VexlorTest, public ::testing::WithParamInterface<CallCase>
{
};

TEST_P(MethodCall, JoinsTheParametersWithADelimiterNoneOfThemHolds)
{
    const CallCase& row = GetParam();
    std::vector<std::string> received;
    const HOBJ hMethod =
        addMethod(fixtureList(testDevice()), std::string("Record") + row.signature, recordParameters, &received);
    const va::Method method(static_cast<int>(hMethod));
    const CCallRecording recording;
    EXPECT_EQ(method.call(row.parameters), kMethodResult) << quandortest::lastErrorText();
    const std::vector<CCall> calls = recording.callsOf("OBJ_Execute");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, row.executed);
    EXPECT_EQ(received, row.received);
}

INSTANTIATE_TEST_SUITE_P(
    Parameters, MethodCall,
    ::testing::Values(CallCase{"NoParameter", "@i", {}, "<null>|<null>", {}},
                      // One parameter went with a blank as delimiter and fell apart at its own blanks.
                      CallCase{"OneParameterWithABlank", "@is", {"a b"}, "a b|$", {"a b"}},
                      CallCase{"TwoParametersTheFirstWithABlank", "@iss", {"a b", "c"}, "a b$c|$", {"a b", "c"}},
                      // An empty parameter vanished between two delimiters.
                      CallCase{"EmptyParameter", "@iss", {"", "x"}, "_ x| ", {"", "x"}},
                      CallCase{"LoneEmptyParameter", "@is", {""}, "_| ", {""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VexlorTest, MethodCallRefusesParametersThatHoldEveryDelimiter)
{
    std::vector<std::string> received;
    const va::Method method(
        static_cast<int>(addMethod(fixtureList(testDevice()), "Record@iss", recordParameters, &received)));
    const CCallRecording recording;
    const auto e = raised<va::EInvalidParameterList>([&] { method.call({" $%&!?", "=*#:;()"}); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getErrorCode(), -2027);
    EXPECT_EQ(e->getErrorString(), "The functions parameter list is invalid");
    EXPECT_EQ(e->getErrorOrigin(), "A valid parameter delimiter could not be determined from the internal list(' "
                                   "$%&!?=*#:;()'). At least one occurrence of each of these characters has been "
                                   "detected in parameter list passed to this function");
    EXPECT_TRUE(recording.callsOf("OBJ_Execute").empty());
    EXPECT_TRUE(received.empty());
}

TEST_F(VexlorTest, MethodCallWithAParameterTextPassesItUnchanged)
{
    std::vector<std::string> received;
    const va::Method method(
        static_cast<int>(addMethod(fixtureList(testDevice()), "Record@iss", recordParameters, &received)));
    EXPECT_EQ(method.call("one;two", ";"), kMethodResult);
    EXPECT_EQ(received, (std::vector<std::string>{"one", "two"}));
    const auto e = raised([&] { method.call("one", ";"); });
    ASSERT_TRUE(e);
    EXPECT_GT(originLine(e->getErrorOrigin(), "call"), 0) << e->getErrorOrigin();
}

} // namespace
} // namespace vexlortest
