// Descriptions built to make an evaluation loop, recurse without end or take exponential time: each query ends
// with a value or a GenericException naming a node, on a thread with the 256 KiB stack of the polling and event
// threads.
#include <genapi/GenApi.h>

#include <genapitest/CDescriptionBuilder.h>
#include <genapitest/CMemoryPort.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <string>

#include <pthread.h>

using namespace zv::GenApi;
using zv::GenApi::test::CDescriptionBuilder;
using zv::GenApi::test::CMemoryPort;

namespace {

// AddressSanitizer puts red zones around every local: its frames take several times the stack of the build that
// ships.
#if defined(__SANITIZE_ADDRESS__)
constexpr size_t kSanitizerStackFactor = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t kSanitizerStackFactor = 4;
#else
constexpr size_t kSanitizerStackFactor = 1;
#endif
#else
constexpr size_t kSanitizerStackFactor = 1;
#endif
constexpr size_t kSmallStackBytes = 256 * 1024 * kSanitizerStackFactor;
// Far above any answer: only a hang or an exponential evaluation reaches it.
constexpr std::chrono::seconds kHangDeadline{60};

// Runs work on a thread with a 256 KiB stack. A hang aborts the test program: the thread cannot be joined.
std::string onSmallStack(const std::function<std::string()>& work)
{
    struct Job
    {
        const std::function<std::string()>* pWork;
        std::promise<std::string> result;
    } job{&work, {}};
    std::future<std::string> answer = job.result.get_future();
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kSmallStackBytes);
    pthread_t thread;
    const int created = pthread_create(
        &thread, &attributes,
        [](void* pJob) -> void* {
            auto* pThis = static_cast<Job*>(pJob);
            pThis->result.set_value((*pThis->pWork)());
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attributes);
    if (created != 0)
        return "no thread";
    if (answer.wait_for(kHangDeadline) != std::future_status::ready) {
        std::fprintf(stderr, "onSmallStack: no answer within %lld s\n", static_cast<long long>(kHangDeadline.count()));
        std::abort();
    }
    pthread_join(thread, nullptr);
    return answer.get();
}

enum class HostileQuery
{
    Value,
    Min,
    Max,
    Access,
    SetValue
};

// The answer as text: the value, or "throws" when a GenericException names a node.
std::string answer(INode* pNode, HostileQuery query)
{
    try {
        if (query == HostileQuery::Access)
            return AccessModeName(pNode->GetAccessMode());
        if (CFloatPtr floatNode = pNode; floatNode.IsValid()) {
            if (query == HostileQuery::SetValue) {
                floatNode->SetValue(1.0);
                return "set";
            }
            char text[64];
            std::snprintf(text, sizeof(text), "%g",
                          query == HostileQuery::Min ? floatNode->GetMin()
                                              : (query == HostileQuery::Max ? floatNode->GetMax() : floatNode->GetValue()));
            return text;
        }
        CIntegerPtr integer = pNode;
        switch (query) {
        case HostileQuery::Min:
            return std::to_string(integer->GetMin());
        case HostileQuery::Max:
            return std::to_string(integer->GetMax());
        case HostileQuery::SetValue:
            integer->SetValue(1);
            return "set";
        default:
            return std::to_string(integer->GetValue());
        }
    } catch (const zv::GenICam::GenericException& exception) {
        const std::string description = exception.GetDescription();
        return description.find("Node '") != std::string::npos ? "throws" : "unnamed: " + description;
    }
}

// Integers N0 .. N<links>, each N<i> with the element <role>N<i+1></role>; the last holds the value 1.
std::string chain(const char* role, int links, const std::string& extra = "<Value>1</Value>")
{
    CDescriptionBuilder builder;
    for (int index = 0; index < links; ++index)
        builder.add("<Integer Name=\"N" + std::to_string(index) + "\"><" + role + ">N" + std::to_string(index + 1) +
                    "</" + role + ">" + (std::string(role) == "pValue" ? "" : extra) + "</Integer>");
    builder.add("<Integer Name=\"N" + std::to_string(links) + "\"><Value>1</Value></Integer>");
    return builder.xml();
}

// Converters or IntConverters C0 .. C<links>, each over the next; the last over an integer.
std::string converterChain(const char* kind, int links)
{
    CDescriptionBuilder builder;
    for (int index = 0; index <= links; ++index)
        builder.add(std::string("<") + kind + " Name=\"C" + std::to_string(index) +
                    "\"><FormulaTo>FROM</FormulaTo><FormulaFrom>TO</FormulaFrom><pValue>" +
                    (index == links ? std::string("V") : "C" + std::to_string(index + 1)) + "</pValue></" + kind + ">");
    builder.add("<Integer Name=\"V\"><Value>3</Value><Min>-5</Min><Max>5</Max></Integer>");
    return builder.xml();
}

// IntSwissKnifes K0 .. K<links>, each adding the next to itself: 2^links reads of the last without a bound.
std::string doublingFormulas(int links)
{
    CDescriptionBuilder builder;
    for (int index = 0; index < links; ++index)
        builder.add("<IntSwissKnife Name=\"K" + std::to_string(index) + "\"><pVariable Name=\"A\">K" +
                    std::to_string(index + 1) + "</pVariable><Formula>A+A</Formula></IntSwissKnife>");
    builder.add("<Integer Name=\"K" + std::to_string(links) + "\"><Value>1</Value></Integer>");
    return builder.xml();
}

std::string selfConverter(const char* kind)
{
    return CDescriptionBuilder()
        .add(std::string("<") + kind +
             " Name=\"C\"><FormulaTo>FROM</FormulaTo><FormulaFrom>TO</FormulaFrom><pValue>C</pValue></" + kind + ">")
        .xml();
}

// Cycles through pMin and pMax (A's minimum is B's maximum, which is A's minimum), through pIsLocked and
// pIsAvailable (C is locked by D, which is available when C is), and through pIsLocked and pMin (E is locked by
// its own value, and its minimum is its minimum).
std::string mixedCycles()
{
    return CDescriptionBuilder()
        .add("<Integer Name=\"A\"><Value>1</Value><pMin>KA</pMin></Integer>")
        .add("<IntSwissKnife Name=\"KA\"><pVariable Name=\"B\">B</pVariable><Formula>B.Max</Formula></IntSwissKnife>")
        .add("<Integer Name=\"B\"><Value>0</Value><pMax>KB</pMax></Integer>")
        .add("<IntSwissKnife Name=\"KB\"><pVariable Name=\"A\">A</pVariable><Formula>A.Min</Formula></IntSwissKnife>")
        .add("<Integer Name=\"C\"><Value>1</Value><pIsLocked>D</pIsLocked></Integer>")
        .add("<Integer Name=\"D\"><Value>0</Value><pIsAvailable>C</pIsAvailable></Integer>")
        .add("<Integer Name=\"E\"><Value>1</Value><pIsLocked>F</pIsLocked><pMin>KE</pMin></Integer>")
        .add("<IntSwissKnife Name=\"F\"><pVariable Name=\"E\">E</pVariable><Formula>E</Formula></IntSwissKnife>")
        .add("<IntSwissKnife Name=\"KE\"><pVariable Name=\"E\">E</pVariable><Formula>E.Min</Formula>"
             "</IntSwissKnife>")
        .xml();
}

struct HostileCase
{
    const char* name;
    std::function<std::string()> description;
    const char* feature;
    HostileQuery query;
    // The value, or "throws".
    const char* expected;
};

class HostileDescription : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(HostileDescription, AnswersOnASmallStack)
{
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(GetParam().description());
    INode* pNode = nodeMap._GetNode(GetParam().feature);
    ASSERT_NE(pNode, nullptr);
    EXPECT_EQ(onSmallStack([&] { return answer(pNode, GetParam().query); }), GetParam().expected);
    // A second query finds no state left behind by the first.
    EXPECT_EQ(onSmallStack([&] { return answer(pNode, GetParam().query); }), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileDescription,
    ::testing::Values(
        HostileCase{"SelfConverterMinimum", [] { return selfConverter("Converter"); }, "C", HostileQuery::Min, "throws"},
        HostileCase{"SelfConverterValue", [] { return selfConverter("Converter"); }, "C", HostileQuery::Value, "throws"},
        HostileCase{"SelfIntConverterMinimum", [] { return selfConverter("IntConverter"); }, "C", HostileQuery::Min, "throws"},
        HostileCase{"SelfIntConverterWrite", [] { return selfConverter("IntConverter"); }, "C", HostileQuery::SetValue,
                    "throws"},
        HostileCase{"AvailabilityChainOf24", [] { return chain("pIsAvailable", 24); }, "N0", HostileQuery::Access, "RW"},
        HostileCase{"AvailabilityChainOf10000", [] { return chain("pIsAvailable", 10000); }, "N0", HostileQuery::Access,
                    "throws"},
        HostileCase{"LockChainOf10000", [] { return chain("pIsLocked", 10000); }, "N0", HostileQuery::Access, "throws"},
        HostileCase{"ValueChainOf200000", [] { return chain("pValue", 200000); }, "N0", HostileQuery::Value, "throws"},
        HostileCase{"ValueChainOf200000Access", [] { return chain("pValue", 200000); }, "N0", HostileQuery::Access, "throws"},
        HostileCase{"ValueChainOf200000Minimum", [] { return chain("pValue", 200000); }, "N0", HostileQuery::Min, "throws"},
        HostileCase{"ConverterChainOf40Minimum", [] { return converterChain("Converter", 40); }, "C0", HostileQuery::Min,
                    "-5"},
        HostileCase{"IntConverterChainOf40Maximum", [] { return converterChain("IntConverter", 40); }, "C0", HostileQuery::Max,
                    "5"},
        HostileCase{"DoublingFormulasOf40", [] { return doublingFormulas(40); }, "K0", HostileQuery::Value, "throws"},
        HostileCase{"DoublingFormulasOf10", [] { return doublingFormulas(10); }, "K0", HostileQuery::Value, "1024"},
        HostileCase{"MinimumMaximumCycle", mixedCycles, "A", HostileQuery::Min, "throws"},
        HostileCase{"MaximumMinimumCycle", mixedCycles, "B", HostileQuery::Max, "throws"},
        HostileCase{"MinimumCycleWrite", mixedCycles, "A", HostileQuery::SetValue, "throws"},
        HostileCase{"LockAvailabilityCycle", mixedCycles, "C", HostileQuery::Access, "(undefined)"},
        HostileCase{"LockAvailabilityCycleValue", mixedCycles, "C", HostileQuery::Value, "throws"},
        HostileCase{"LockedByItsOwnValue", mixedCycles, "E", HostileQuery::Access, "RO"},
        HostileCase{"LockedWithMinimumCycle", mixedCycles, "E", HostileQuery::Min, "throws"}),
    [](const auto& info) { return std::string(info.param.name); });

// Integers N0 .. N15, each available when the next is, each over its own NoCache register holding 1: every
// GetAccessMode reads the registers, so the reads count the evaluations of the switches.
std::string uncachedAvailabilityChain(int links)
{
    CDescriptionBuilder builder;
    for (int index = 0; index <= links; ++index) {
        const std::string n = std::to_string(index);
        builder.intReg("R" + n, 4 * static_cast<uint64_t>(index), 4, "RW", false, false,
                       "<Cachable>NoCache</Cachable>");
        builder.add("<Integer Name=\"N" + n + "\">" +
                    (index < links ? "<pIsAvailable>N" + std::to_string(index + 1) + "</pIsAvailable>" : "") +
                    "<pValue>R" + n + "</pValue></Integer>");
    }
    return builder.xml();
}

TEST(AccessModeCache, EvaluatesEachSwitchOnce)
{
    constexpr int kLinks = 16;
    CMemoryPort port(0x100);
    for (int index = 0; index <= kLinks; ++index)
        port.poke(4 * index, 1, 4, false);
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(uncachedAvailabilityChain(kLinks));
    nodeMap._Connect(&port);
    port.resetCounts();
    EXPECT_EQ(nodeMap._GetNode("N0")->GetAccessMode(), RW);
    EXPECT_EQ(port.readCount(), static_cast<uint64_t>(kLinks));
    // NoCache switches are read again by the next call: the device may have changed them.
    port.poke(4 * kLinks, 0, 4, false);
    EXPECT_EQ(nodeMap._GetNode("N0")->GetAccessMode(), NA);
}

// Width is available while Enable (a cached register) is 1.
std::string switchedDescription()
{
    return CDescriptionBuilder()
        .intReg("EnableRegister", 0x10, 4)
        .add("<Boolean Name=\"Enable\"><pValue>EnableRegister</pValue></Boolean>")
        .intReg("WidthRegister", 0x20, 4)
        .integer("Width", "WidthRegister", "<pIsAvailable>Enable</pIsAvailable>")
        .xml();
}

TEST(AccessModeCache, KeepsTheModeUntilASwitchChanges)
{
    CMemoryPort port(0x100);
    port.poke(0x10, 1, 4, false);
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(switchedDescription());
    nodeMap._Connect(&port);
    INode* pWidth = nodeMap._GetNode("Width");
    EXPECT_EQ(pWidth->GetAccessMode(), RW);
    port.resetCounts();
    EXPECT_EQ(pWidth->GetAccessMode(), RW);
    EXPECT_EQ(port.readCount(), 0u);

    // A write through the node map reaches the cached mode at once.
    CBooleanPtr(nodeMap._GetNode("Enable"))->SetValue(false);
    EXPECT_EQ(pWidth->GetAccessMode(), NA);
    EXPECT_THROW(CIntegerPtr(pWidth)->GetValue(), zv::GenICam::AccessException);

    // A change on the device is seen after the caches are dropped.
    port.poke(0x10, 1, 4, false);
    EXPECT_EQ(pWidth->GetAccessMode(), NA);
    nodeMap._InvalidateNodes();
    EXPECT_EQ(pWidth->GetAccessMode(), RW);

    // So is a change of the port's own access mode.
    port.setAccessMode(RO);
    EXPECT_EQ(pWidth->GetAccessMode(), RO);
}

} // namespace
