/*
 * Checks the base class of the processing steps: the data objects a step keeps per request, the
 * walk of calls along a chain of linked steps, and the handling of input formats. CTestStep stands
 * in for a real step; it writes its calls to a shared trace and counts the data objects it makes,
 * so tests can compare exact orders and numbers. Data tests need just a lone step, while chain
 * tests build a processing head on the request tree and link steps in both directions. Prepare
 * travels from the last step to the device, Execute the other way.
 */
#include "driverframework/CFuncObj.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "driverframework/CProcHead.h"
#include "requestTestTree.h"

namespace zv::test {
namespace {

// Kept outside the step and its data, so that deletions can still be read after both are gone.
struct DataCounters
{
    int created = 0;
    int deleted = 0;
};

// Reports its own construction and destruction. It keeps a reference, so the counters must outlive
// the step that owns the data.
class CCountedData : public CFuncObj::CFuncObjData
{
public:
    explicit CCountedData(DataCounters& counters) : m_counters(counters) { ++m_counters.created; }
    ~CCountedData() override { ++m_counters.deleted; }

private:
    DataCounters& m_counters;
};

// A step that records the order of the chain calls in a shared trace and answers with fixed results.
class CTestStep : public CFuncObj
{
public:
    CTestStep(std::string name, DataCounters& counters, std::vector<std::string>& trace)
        : CFuncObj(nullptr, std::move(name)), m_counters(counters), m_trace(trace)
    {
    }

    // Records the call before deciding, so a failing step still shows in the trace. With result 0
    // it hands over to the base class, which carries the call on to the predecessor.
    int Prepare(CProcHead& head) override
    {
        m_trace.push_back("Prepare:" + GetName());
        return m_prepareResult != 0 ? m_prepareResult : CFuncObj::Prepare(head);
    }
    // Forwards to the successor by itself and does not call the base class. The last step has no
    // successor and ends the walk with 0.
    int Execute(CProcHead& head) override
    {
        m_trace.push_back("Execute:" + GetName());
        if (m_executeResult != 0) {
            return m_executeResult;
        }
        return GetSuccessor() ? GetSuccessor()->Execute(head) : 0;
    }
    // The factory that GetData and ResizeDataArray use for missing objects. The null answer lets a
    // test see whether the step asks a second time.
    std::unique_ptr<CFuncObjData> CreateData() override
    {
        if (m_isCreatingNull) {
            return nullptr;
        }
        return std::make_unique<CCountedData>(m_counters);
    }

    // 0 lets the call travel on; another value is returned at once and ends the walk at this step.
    // The same holds for m_executeResult.
    int m_prepareResult = 0;
    int m_executeResult = 0;
    bool m_isCreatingNull = false;

private:
    DataCounters& m_counters;
    std::vector<std::string>& m_trace;
};

class CFuncObjDataTest : public ::testing::Test
{
protected:
    // Declared before m_step on purpose: members are destroyed in reverse order, and the step's
    // data still counts its deletion in m_counters while the step goes away.
    DataCounters m_counters;
    std::vector<std::string> m_trace;
    CTestStep m_step{"Step", m_counters, m_trace};
};

TEST_F(CFuncObjDataTest, GetDataCreatesEveryMissingObjectUpToTheRequest)
{
    CFuncObj::CFuncObjData* pData = m_step.GetData(5);
    ASSERT_NE(pData, nullptr);
    // Asking for number 5 fills the gaps below it as well: 0 to 5 makes six objects.
    EXPECT_EQ(m_counters.created, 6);
    EXPECT_EQ(m_step.GetDataCount(), 6u);
    EXPECT_EQ(m_step.GetData(5), pData);
    EXPECT_EQ(m_step.GetData(2), m_step.GetData(2));
    // Still six: the repeated calls for 5 and 2 found existing objects.
    EXPECT_EQ(m_counters.created, 6);
}

TEST_F(CFuncObjDataTest, CommonDataIsCreatedOnceAndOtherNegativeNumbersGiveNull)
{
    CFuncObj::CFuncObjData* pCommon = m_step.GetData(CFuncObj::kCommonDataNr);
    ASSERT_NE(pCommon, nullptr);
    // kCommonDataNr is -1, so both calls mean the same object.
    EXPECT_EQ(m_step.GetData(-1), pCommon);
    EXPECT_EQ(m_counters.created, 1);
    // Other negative numbers are answered with null before the factory is asked, so the created
    // count does not move.
    EXPECT_EQ(m_step.GetData(-2), nullptr);
    EXPECT_EQ(m_counters.created, 1);
    // The common object lives apart from the numbered ones and does not add to their count.
    EXPECT_EQ(m_step.GetDataCount(), 0u);
}

TEST_F(CFuncObjDataTest, NullFromTheFactoryIsKeptAndNotAskedAgain)
{
    // GetData(1) has to fill slots 0 and 1, and both get null. The slot counts as filled from then
    // on, so switching the factory back below changes nothing and created stays 0.
    m_step.m_isCreatingNull = true;
    EXPECT_EQ(m_step.GetData(1), nullptr);
    EXPECT_EQ(m_step.GetData(-1), nullptr);
    m_step.m_isCreatingNull = false;
    EXPECT_EQ(m_step.GetData(1), nullptr);
    EXPECT_EQ(m_step.GetData(-1), nullptr);
    EXPECT_EQ(m_counters.created, 0);
}

TEST_F(CFuncObjDataTest, ResizeDataArrayCreatesAndDeletesPerRequestDataOnly)
{
    m_step.GetData(-1);
    m_step.ResizeDataArray(4);
    EXPECT_EQ(m_step.GetDataCount(), 4u);
    // One common object plus four numbered ones.
    EXPECT_EQ(m_counters.created, 5);
    CFuncObj::CFuncObjData* pFirst = m_step.GetData(0);
    m_step.ResizeDataArray(1);
    // Shrinking from 4 to 1 deletes numbers 1 to 3. Number 0 must survive as the same object,
    // because pointers to it may still be in use.
    EXPECT_EQ(m_counters.deleted, 3);
    EXPECT_EQ(m_step.GetData(0), pFirst);
    m_step.ResizeDataArray(0);
    EXPECT_EQ(m_counters.deleted, 4);
    EXPECT_EQ(m_step.GetDataCount(), 0u);
    // Resizing to 0 spares the common object. It was not silently made anew either, as created is
    // still 5 below.
    EXPECT_NE(m_step.GetData(-1), nullptr);
    EXPECT_EQ(m_counters.created, 5);
}

TEST(CFuncObj, DestructorDeletesEveryDataObject)
{
    DataCounters counters;
    std::vector<std::string> trace;
    {
        // The inner scope destroys the step while the counters live on. GetData(2) made three
        // objects and GetData(-1) one, which gives the four expected.
        CTestStep step("Step", counters, trace);
        step.GetData(2);
        step.GetData(-1);
    }
    EXPECT_EQ(counters.created, 4);
    EXPECT_EQ(counters.deleted, 4);
}

TEST(CFuncObj, StartsUnlinkedAndUnnumbered)
{
    DataCounters counters;
    std::vector<std::string> trace;
    CTestStep step("Device", counters, trace);
    EXPECT_EQ(step.GetSuccessor(), nullptr);
    EXPECT_EQ(step.GetPredecessor(), nullptr);
    // The index of a step that has not been given a place in a chain yet.
    EXPECT_EQ(step.GetChainIndex(), 0xFFFF);
    EXPECT_EQ(step.GetName(), "Device");
    EXPECT_TRUE(step.IsActive());
}

// The chain calls need a processing head; the fixture gives them one on a small request list.
class CFuncObjChainTest : public CRequestTreeTest
{
protected:
    void SetUp() override
    {
        CRequestTreeTest::SetUp();
        // Needs the request of the base fixture, so it comes after the base SetUp.
        m_pHead = std::make_unique<CProcHead>(m_hRequest, driverView());
    }

    // Sets both directions, since Prepare follows the predecessors and Execute the successors.
    // With one of them missing, half of the calls would stop early.
    void link(CTestStep& first, CTestStep& second)
    {
        first.SetSuccessor(&second);
        second.SetPredecessor(&first);
    }

    std::unique_ptr<CProcHead> m_pHead;
    DataCounters m_counters;
    std::vector<std::string> m_trace;
};

TEST_F(CFuncObjChainTest, SingleStepChainForwardsNothing)
{
    CTestStep step("Only", m_counters, m_trace);
    step.m_executeResult = -2101;
    EXPECT_EQ(step.Prepare(*m_pHead), 0);
    EXPECT_EQ(step.PrepareBuffer(*m_pHead), 0);
    // ProcessRequest returns the result of Execute unchanged. PrepareBuffer leaves no trace entry,
    // as CTestStep does not override it.
    EXPECT_EQ(step.ProcessRequest(*m_pHead), -2101);
    EXPECT_EQ(m_trace, (std::vector<std::string>{"Prepare:Only", "Execute:Only"}));
}

TEST_F(CFuncObjChainTest, PrepareRunsTowardsTheDeviceAndExecuteAwayFromIt)
{
    CTestStep device("Device", m_counters, m_trace);
    CTestStep middle("Middle", m_counters, m_trace);
    CTestStep last("Last", m_counters, m_trace);
    link(device, middle);
    link(middle, last);
    // The two walks enter at opposite ends: Prepare at the last step, ProcessRequest at the
    // device.
    EXPECT_EQ(last.Prepare(*m_pHead), 0);
    EXPECT_EQ(device.ProcessRequest(*m_pHead), 0);
    EXPECT_EQ(m_trace, (std::vector<std::string>{"Prepare:Last", "Prepare:Middle", "Prepare:Device", "Execute:Device",
                                                 "Execute:Middle", "Execute:Last"}));
}

TEST_F(CFuncObjChainTest, FirstFailureEndsTheWalk)
{
    CTestStep device("Device", m_counters, m_trace);
    CTestStep middle("Middle", m_counters, m_trace);
    CTestStep last("Last", m_counters, m_trace);
    link(device, middle);
    link(middle, last);
    middle.m_prepareResult = -2127;
    middle.m_executeResult = -2124;
    // The failing step's code comes back through the steps before it. The device is not prepared
    // and the last step is not executed, so neither call is in the trace.
    EXPECT_EQ(last.Prepare(*m_pHead), -2127);
    EXPECT_EQ(device.Execute(*m_pHead), -2124);
    EXPECT_EQ(m_trace,
              (std::vector<std::string>{"Prepare:Last", "Prepare:Middle", "Execute:Device", "Execute:Middle"}));
}

struct NarrowCase
{
    const char* name;
    std::vector<TImageBufferPixelFormat> candidates;
    // A set, so it carries no order of preference; the order of the result has to come from the
    // candidates.
    std::set<TImageBufferPixelFormat> supported;
    std::vector<TImageBufferPixelFormat> expected;
};

class CFuncObjNarrowTest : public CFuncObjChainTest, public ::testing::WithParamInterface<NarrowCase>
{
};

TEST_P(CFuncObjNarrowTest, KeepsSupportedCandidatesInTheirOrder)
{
    const NarrowCase& c = GetParam();
    m_pHead->GetProcessingParameters().candidateInputFormats = c.candidates;
    // Filled with a format that none of the cases use, to show that old content of the scratch
    // vector is dropped.
    std::vector<TImageBufferPixelFormat> scratch{ibpfMono32};
    CFuncObj::SetSupportedInputFormats(*m_pHead, c.supported, scratch);
    EXPECT_EQ(m_pHead->GetProcessingParameters().candidateInputFormats, c.expected);
    // After the call the scratch vector holds the former candidates, which a caller may rely on.
    EXPECT_EQ(scratch, c.candidates);
    for (const TImageBufferPixelFormat format : c.candidates) {
        // IsInputFormatSupported answers from the narrowed list in the head: a candidate that was
        // dropped must now be refused.
        const bool isKept = std::find(c.expected.begin(), c.expected.end(), format) != c.expected.end();
        EXPECT_EQ(CFuncObj::IsInputFormatSupported(*m_pHead, format), isKept) << format;
    }
}

// In "Subset" the candidates Mono16, Raw, Mono8, Mono12 shrink to Mono16, Mono8: Raw and Mono12
// are not supported, and RGB888Packed is not added because it was no candidate.
INSTANTIATE_TEST_SUITE_P(Cases, CFuncObjNarrowTest,
                         ::testing::Values(NarrowCase{"EmptySet", {ibpfMono8, ibpfMono16}, {}, {}},
                                           NarrowCase{"EmptyCandidates", {}, {ibpfMono8}, {}},
                                           NarrowCase{"AllSupported",
                                                      {ibpfRGB888Packed, ibpfMono8, ibpfMono16},
                                                      {ibpfMono8, ibpfMono16, ibpfRGB888Packed},
                                                      {ibpfRGB888Packed, ibpfMono8, ibpfMono16}},
                                           NarrowCase{"Subset",
                                                      {ibpfMono16, ibpfRaw, ibpfMono8, ibpfMono12},
                                                      {ibpfMono8, ibpfMono16, ibpfRGB888Packed},
                                                      {ibpfMono16, ibpfMono8}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CFuncObjChainTest, NarrowingWithTheHeadsOwnVectorAsScratch)
{
    // A reference to the head's own list, which is then passed as the scratch vector too. Clearing
    // the scratch before reading the candidates would lose them here, so the call has to cope with
    // both being one object.
    std::vector<TImageBufferPixelFormat>& candidates = m_pHead->GetProcessingParameters().candidateInputFormats;
    candidates = {ibpfMono16, ibpfMono8, ibpfMono10};
    CFuncObj::SetSupportedInputFormats(*m_pHead, {ibpfMono8, ibpfMono10}, candidates);
    EXPECT_EQ(candidates, (std::vector<TImageBufferPixelFormat>{ibpfMono8, ibpfMono10}));
}

TEST_F(CFuncObjChainTest, EmptyCandidateListSupportsNoFormat)
{
    m_pHead->GetProcessingParameters().candidateInputFormats.clear();
    // An empty list means that nothing is accepted, not that there is no restriction.
    EXPECT_FALSE(CFuncObj::IsInputFormatSupported(*m_pHead, ibpfMono8));
    EXPECT_FALSE(CFuncObj::IsInputFormatSupported(*m_pHead, ibpfRaw));
}

struct BufferFormatCase
{
    const char* name;
    // The destination format as a plain integer. Its numbering is not that of the buffer formats,
    // which is why a table is needed.
    int input;
    TImageBufferPixelFormat expected;
};

class CFuncObjToBufferFormat : public ::testing::TestWithParam<BufferFormatCase>
{
};

TEST_P(CFuncObjToBufferFormat, MapsDestinationFormat)
{
    EXPECT_EQ(CFuncObj::ToBufferFormat(GetParam().input), GetParam().expected);
}

// Every valid input of the table, so that two rows swapped in the table fail here.
INSTANTIATE_TEST_SUITE_P(
    Cases, CFuncObjToBufferFormat,
    ::testing::Values(BufferFormatCase{"AutoFromZero", 0, ibpfAuto}, BufferFormatCase{"RawFromOne", 1, ibpfRaw},
                      BufferFormatCase{"Mono8", 2, ibpfMono8}, BufferFormatCase{"RGBx888Packed", 3, ibpfRGBx888Packed},
                      BufferFormatCase{"YUV422Packed", 4, ibpfYUV422Packed},
                      BufferFormatCase{"RGBx888Planar", 5, ibpfRGBx888Planar},
                      BufferFormatCase{"Mono10", 6, ibpfMono10}, BufferFormatCase{"Mono12", 7, ibpfMono12},
                      BufferFormatCase{"Mono14", 8, ibpfMono14}, BufferFormatCase{"Mono16FromNine", 9, ibpfMono16},
                      BufferFormatCase{"RGB888PackedFromTen", 10, ibpfRGB888Packed},
                      BufferFormatCase{"YUV422PlanarFromThirteen", 13, ibpfYUV422Planar},
                      BufferFormatCase{"RGB101010Packed", 14, ibpfRGB101010Packed},
                      BufferFormatCase{"RGB121212Packed", 15, ibpfRGB121212Packed},
                      BufferFormatCase{"RGB141414Packed", 16, ibpfRGB141414Packed},
                      BufferFormatCase{"RGB161616Packed", 17, ibpfRGB161616Packed},
                      BufferFormatCase{"YUV422_UYVYPacked", 18, ibpfYUV422_UYVYPacked},
                      BufferFormatCase{"Mono12PackedV2FromNineteen", 19, ibpfMono12Packed_V2},
                      BufferFormatCase{"YUV422_10Packed", 20, ibpfYUV422_10Packed},
                      BufferFormatCase{"YUV422_UYVY_10Packed", 21, ibpfYUV422_UYVY_10Packed},
                      BufferFormatCase{"BGR888Packed", 22, ibpfBGR888Packed},
                      BufferFormatCase{"BGR101010PackedV2", 23, ibpfBGR101010Packed_V2},
                      BufferFormatCase{"YUV444_UYVPacked", 24, ibpfYUV444_UYVPacked},
                      BufferFormatCase{"YUV444_UYV_10Packed", 25, ibpfYUV444_UYV_10Packed},
                      BufferFormatCase{"YUV444Packed", 26, ibpfYUV444Packed},
                      BufferFormatCase{"YUV444_10Packed", 27, ibpfYUV444_10Packed},
                      BufferFormatCase{"Mono12PackedV1", 28, ibpfMono12Packed_V1},
                      BufferFormatCase{"YUV411_UYYVYY_Packed", 29, ibpfYUV411_UYYVYY_Packed},
                      BufferFormatCase{"RGB888Planar", 30, ibpfRGB888Planar}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CFuncObj, ToBufferFormatNeverProducesUnassignedFormats)
{
    for (int input = 0; input <= 30; ++input) {
        // These two numbers lie inside the range but have no row; they throw, as the invalid cases
        // below check.
        if (input == 11 || input == 12) {
            continue;
        }
        const TImageBufferPixelFormat format = CFuncObj::ToBufferFormat(input);
        EXPECT_NE(format, ibpfYUV444Planar) << input;
        EXPECT_NE(format, ibpfMono32) << input;
        // 19 is fine as an input, where it gives Mono12Packed_V2, but must not come out as a
        // format value.
        EXPECT_NE(static_cast<int>(format), 19) << input;
    }
}

class CFuncObjToBufferFormatInvalid : public ::testing::TestWithParam<int>
{
};

TEST_P(CFuncObjToBufferFormatInvalid, ThrowsInternalError)
{
    try {
        CFuncObj::ToBufferFormat(GetParam());
        // Reached when nothing was thrown. An exception of another type passes the handler and
        // fails the test through the framework.
        FAIL() << "no exception for " << GetParam();
    } catch (const EInternalError& e) {
        EXPECT_EQ(e.getErrorCode(), -2124);
        // The text is compared in full, with the offending number and the closing line break.
        EXPECT_EQ(e.getErrorString(),
                  "Invalid input format detected in function ToBufferFormat(" + std::to_string(GetParam()) + ").\n");
    }
}

// Covers the two holes in the table and the first value beyond either end. Test names may not
// contain a minus sign, so -1 becomes "Minus1".
INSTANTIATE_TEST_SUITE_P(Cases, CFuncObjToBufferFormatInvalid, ::testing::Values(11, 12, 31, -1), [](const auto& info) {
    return info.param < 0 ? std::string("Minus") + std::to_string(-info.param) : std::to_string(info.param);
});

} // namespace
} // namespace zv::test
