/*
 * Tests CFltBase through CTestFilter, a small subclass whose switches choose whether it copies,
 * declines a request or throws. The first tests call the filter directly and check the order of
 * preferred formats, the rejection of invalid formats, the answer of SetEnable and the reset of
 * the output layout. The CFltBaseExecute fixture adds a driver, a request head and a logger, then
 * checks for each way out of Execute the returned layout, the result code, the DoExecute calls and
 * in most cases the error lines.
 */
#include "driverframework/CFltBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "driverframework/CProcHead.h"
#include "driverframework/SkippedBufferCounter.h"
#include "driverframework/imageProcessingErrors.h"
#include "requestTestTree.h"

namespace zv::test {
namespace {

using Formats = std::vector<TImageBufferPixelFormat>;

// Takes the left side by value, so the shared constants below stay unchanged when lists are
// chained.
Formats operator+(Formats a, const Formats& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A filter named "Test" that supports what it is given and records its DoExecute calls.
class CTestFilter : public CFltBase
{
public:
    // Holds the raw arguments, so a test can compare them by address with what it passed to
    // Execute.
    struct Call
    {
        CDriver* pDriver;
        CProcHead* pRequest;
        CImageLayout2D* pInput;
    };

    explicit CTestFilter(const Formats& formats = {}, bool isEnabled = true) : CFltBase("Test", isEnabled)
    {
        for (const TImageBufferPixelFormat format : formats) {
            AddSupportedInputFormat(format);
        }
    }

    // Needs a buffer of its own only while active, as a filter that can also work in place.
    bool RequiresOutputBuffer() const override { return m_isCopying && IsActive(); }
    bool IsNotApplicable(const CProcHead* pRequest, const CImageLayout2D& /*input*/) const override
    {
        // An empty optional compares unequal to any number, so no request is declined until a test
        // sets one.
        return pRequest != nullptr && m_declinedRequestNr == pRequest->GetRequestNr();
    }
    using CFltBase::SetCurrentOutputLayout;

    bool m_isCopying = false;
    std::optional<int32_t> m_declinedRequestNr;
    bool m_isThrowing = false;
    std::vector<Call> m_calls;

protected:
    CImageLayout2D* DoExecute(CDriver* pDriver, CProcHead* pRequest, CImageLayout2D* pInput) override
    {
        // Recorded before the throw, so calls that end in an exception are counted too.
        m_calls.push_back({pDriver, pRequest, pInput});
        if (m_isThrowing) {
            ThrowImageProcessingException("Src", "");
        }
        // Produces no image; it hands back whatever layout is current, which lets tests recognise
        // the result by its address.
        return GetCurrentOutputLayout();
    }
};

// The 27 formats of the format conversion filter, in its order of registration, by class.
const Formats kMonoUpTo8 = {ibpfMono8};
// Inside a class the formats keep their order from kConversionRegistration. The expected lists are
// built from these constants, so a change to the registration has to be repeated here.
const Formats kMonoAbove8 = {ibpfMono10, ibpfMono12, ibpfMono12Packed_V1, ibpfMono12Packed_V2, ibpfMono14, ibpfMono16};
const Formats kPlanar = {ibpfRGB888Planar, ibpfRGBx888Planar, ibpfYUV422Planar};
const Formats kPackedUpTo8 = {ibpfBGR888Packed, ibpfRGB888Packed,      ibpfRGBx888Packed,    ibpfYUV411_UYYVYY_Packed,
                              ibpfYUV422Packed, ibpfYUV422_UYVYPacked, ibpfYUV444_UYVPacked, ibpfYUV444Packed};
const Formats kPackedAbove8 = {ibpfBGR101010Packed_V2,  ibpfYUV422_10Packed, ibpfYUV422_UYVY_10Packed,
                               ibpfYUV444_UYV_10Packed, ibpfYUV444_10Packed, ibpfRGB101010Packed,
                               ibpfRGB121212Packed,     ibpfRGB141414Packed, ibpfRGB161616Packed};
const Formats kConversionRegistration = {ibpfMono8,
                                         ibpfMono10,
                                         ibpfMono12,
                                         ibpfMono12Packed_V1,
                                         ibpfMono12Packed_V2,
                                         ibpfMono14,
                                         ibpfMono16,
                                         ibpfBGR888Packed,
                                         ibpfBGR101010Packed_V2,
                                         ibpfRGB888Packed,
                                         ibpfRGBx888Packed,
                                         ibpfRGB888Planar,
                                         ibpfRGBx888Planar,
                                         ibpfYUV411_UYYVYY_Packed,
                                         ibpfYUV422Packed,
                                         ibpfYUV422_UYVYPacked,
                                         ibpfYUV422_10Packed,
                                         ibpfYUV422_UYVY_10Packed,
                                         ibpfYUV422Planar,
                                         ibpfYUV444_UYVPacked,
                                         ibpfYUV444_UYV_10Packed,
                                         ibpfYUV444Packed,
                                         ibpfYUV444_10Packed,
                                         ibpfRGB101010Packed,
                                         ibpfRGB121212Packed,
                                         ibpfRGB141414Packed,
                                         ibpfRGB161616Packed};

// One destination format with the complete list expected for it.
struct PreferenceCase
{
    // Becomes part of the test name, so it must be unique within the suite and free of spaces.
    const char* name;
    TImageBufferPixelFormat destination;
    Formats expected;
};

class CFltBasePreferredFormats : public ::testing::TestWithParam<PreferenceCase>
{
};

// Two things are checked at once: the order in which whole classes follow one another, and the
// exchanges inside a class. An exchange swaps two entries and shifts none, so the displaced first
// format turns up at the old place of the one that replaced it. For RGB121212Packed,
// BGR101010Packed_V2 leaves the front and lands between RGB101010Packed and RGB141414Packed.
TEST_P(CFltBasePreferredFormats, OrderClassesAndExchangeForTheDestination)
{
    CTestFilter filter(kConversionRegistration);
    EXPECT_EQ(filter.GetPreferredFormats(GetParam().destination), GetParam().expected);
}

// In these cases a destination's own class comes first. A mono destination is followed by the
// other mono class, then planar, then packed; a packed one by the other packed depth, then planar,
// then mono; a planar one by packed, then mono. The depth class of the destination leads inside
// the mono and packed groups, so Mono10 puts packed formats above 8 bits before those up to 8.
// With ibpfRaw the lists stay in plain class order without exchanges.
INSTANTIATE_TEST_SUITE_P(
    ConversionFormats, CFltBasePreferredFormats,
    ::testing::Values(
        PreferenceCase{"NoDestination", ibpfRaw, kMonoUpTo8 + kMonoAbove8 + kPlanar + kPackedUpTo8 + kPackedAbove8},
        // Without a mono class entry of 8 bits the scan ends on the last entry, which changes places with the first.
        PreferenceCase{
            "Mono8", ibpfMono8,
            kMonoUpTo8 +
                Formats{ibpfMono16, ibpfMono12, ibpfMono12Packed_V1, ibpfMono12Packed_V2, ibpfMono14, ibpfMono10} +
                kPlanar + kPackedUpTo8 + kPackedAbove8},
        // Mono12 (the first of 12 bits) moves to the front, then the destination itself.
        PreferenceCase{
            "Mono12Packed_V2", ibpfMono12Packed_V2,
            Formats{ibpfMono12Packed_V2, ibpfMono10, ibpfMono12Packed_V1, ibpfMono12, ibpfMono14, ibpfMono16} +
                kMonoUpTo8 + kPlanar + kPackedAbove8 + kPackedUpTo8},
        PreferenceCase{"Mono10", ibpfMono10, kMonoAbove8 + kMonoUpTo8 + kPlanar + kPackedAbove8 + kPackedUpTo8},
        // No depth above 8 bits makes (32 - depth) smaller than the first entry's 10: the class stays as it is.
        PreferenceCase{"Mono32", ibpfMono32, kMonoAbove8 + kMonoUpTo8 + kPlanar + kPackedAbove8 + kPackedUpTo8},
        PreferenceCase{"RGB888Packed", ibpfRGB888Packed,
                       Formats{ibpfRGB888Packed, ibpfBGR888Packed, ibpfRGBx888Packed, ibpfYUV411_UYYVYY_Packed,
                               ibpfYUV422Packed, ibpfYUV422_UYVYPacked, ibpfYUV444_UYVPacked, ibpfYUV444Packed} +
                           Formats{ibpfRGB161616Packed, ibpfYUV422_10Packed, ibpfYUV422_UYVY_10Packed,
                                   ibpfYUV444_UYV_10Packed, ibpfYUV444_10Packed, ibpfRGB101010Packed,
                                   ibpfRGB121212Packed, ibpfRGB141414Packed, ibpfBGR101010Packed_V2} +
                           kPlanar + kMonoUpTo8 + kMonoAbove8},
        PreferenceCase{"RGB121212Packed", ibpfRGB121212Packed,
                       Formats{ibpfRGB121212Packed, ibpfYUV422_10Packed, ibpfYUV422_UYVY_10Packed,
                               ibpfYUV444_UYV_10Packed, ibpfYUV444_10Packed, ibpfRGB101010Packed,
                               ibpfBGR101010Packed_V2, ibpfRGB141414Packed, ibpfRGB161616Packed} +
                           kPackedUpTo8 + kPlanar + kMonoAbove8 + kMonoUpTo8},
        PreferenceCase{"RGBx888Planar", ibpfRGBx888Planar,
                       Formats{ibpfRGBx888Planar, ibpfRGB888Planar, ibpfYUV422Planar} + kPackedUpTo8 + kPackedAbove8 +
                           kMonoUpTo8 + kMonoAbove8}),
    [](const auto& info) { return std::string(info.param.name); });

// Shows that the list is computed for a destination and reused until another destination is asked
// for.
TEST(CFltBase, PreferredFormatsAreKeptForTheSameDestination)
{
    CTestFilter filter({ibpfMono8, ibpfMono16});
    EXPECT_EQ(filter.GetPreferredFormats(ibpfMono8), (Formats{ibpfMono8, ibpfMono16}));
    // Mono10 is new, Mono16 is already registered. The lists below contain Mono16 once, so the
    // repeated registration adds no second entry.
    filter.AddSupportedInputFormat(ibpfMono10);
    filter.AddSupportedInputFormat(ibpfMono16);
    // Still the old list without Mono10, because the destination is the same as in the previous
    // call.
    EXPECT_EQ(filter.GetPreferredFormats(ibpfMono8), (Formats{ibpfMono8, ibpfMono16}));
    EXPECT_EQ(filter.GetPreferredFormats(ibpfMono16), (Formats{ibpfMono16, ibpfMono10, ibpfMono8}));
    // Going through Mono16 and back forces a new computation. The class above 8 bits is registered
    // as Mono16, Mono10; for an 8-bit destination its first and last entries change places, which
    // gives Mono10, Mono16.
    EXPECT_EQ(filter.GetPreferredFormats(ibpfMono8), (Formats{ibpfMono8, ibpfMono10, ibpfMono16}));
    EXPECT_TRUE(filter.IsFormatSupported(ibpfMono10));
}

// The checks after the throws matter as much as the throws: the supported list, the destination
// and the preference order must be what they were before.
TEST(CFltBase, InvalidFormatsThrowAndChangeNothing)
{
    CTestFilter filter({ibpfMono8});
    filter.SetOutputFormat(ibpfMono16);
    EXPECT_THROW(filter.AddSupportedInputFormat(static_cast<TImageBufferPixelFormat>(19)), EImageLayout);
    EXPECT_THROW(filter.SetOutputFormat(static_cast<TImageBufferPixelFormat>(31)), EImageLayout);
    // ibpfAuto is a named format, yet it is refused as a destination here, while ibpfRaw is
    // accepted below.
    EXPECT_THROW(filter.GetPreferredFormats(ibpfAuto), EImageLayout);
    EXPECT_EQ(filter.GetSupportedInputFormats().size(), 1u);
    EXPECT_EQ(filter.GetDestinationFormat(), ibpfMono16);
    EXPECT_EQ(filter.GetPreferredFormats(ibpfRaw), Formats{ibpfMono8});
}

// expected is the return value of SetEnable: 1 when the filter then needs an output buffer, 0 when
// it does not.
struct EnableCase
{
    const char* name;
    bool isCopying;
    bool isEnabled;
    int expected;
};

class CFltBaseSetEnable : public ::testing::TestWithParam<EnableCase>
{
};

// The answer is asked after the flag is stored: a copying filter needs its buffer only once enabled.
TEST_P(CFltBaseSetEnable, AnswersWhetherAnOutputBufferIsNeeded)
{
    // Starts in the opposite state, so that SetEnable has to change the flag. If the question were
    // asked before the flag is stored, CopyingEnabled would give 0 and CopyingDisabled 1.
    CTestFilter filter({ibpfMono8}, !GetParam().isEnabled);
    filter.m_isCopying = GetParam().isCopying;
    EXPECT_EQ(filter.SetEnable(GetParam().isEnabled), GetParam().expected);
    EXPECT_EQ(filter.IsActive(), GetParam().isEnabled);
}

INSTANTIATE_TEST_SUITE_P(Cases, CFltBaseSetEnable,
                         ::testing::Values(EnableCase{"CopyingEnabled", true, true, 1},
                                           EnableCase{"CopyingDisabled", true, false, 0},
                                           EnableCase{"InPlaceEnabled", false, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The own layout gets a size and the current layout is pointed at the input first, so that the
// test can see both being undone by SetOutputFormat.
TEST(CFltBase, SetOutputFormatMakesAnEmptyOwnLayoutCurrent)
{
    CTestFilter filter({ibpfMono8});
    CImageLayout2D input(ibpfMono8);
    filter.GetOwnOutputLayout().Allocate(ibpfMono8, 8, 4);
    filter.SetCurrentOutputLayout(&input);
    filter.SetOutputFormat(ibpfRGBx888Packed);
    EXPECT_EQ(filter.GetDestinationFormat(), ibpfRGBx888Packed);
    EXPECT_EQ(filter.GetCurrentOutputLayout(), &filter.GetOwnOutputLayout());
    EXPECT_EQ(filter.GetOwnOutputLayout().GetPixelFormat(), ibpfRGBx888Packed);
    // The 8 x 4 size is gone: a new output format leaves a layout with the format set but no
    // image.
    EXPECT_EQ(filter.GetOwnOutputLayout().GetWidth(), 0u);
    EXPECT_EQ(filter.GetOwnOutputLayout().GetHeight(), 0u);
}

// Execute on a request of a test driver whose messages the fixture records.
class CFltBaseExecute : public CRequestTreeTest
{
protected:
    void SetUp() override
    {
        // The base class has to run first, as the driver and the request used next come from it.
        CRequestTreeTest::SetUp();
        m_pHead = m_pDriver->CreateProcHead(m_hRequest);
        m_input.Allocate(ibpfMono8, 4, 2);
    }

    void TearDown() override
    {
        // The head is released while the driver that created it still exists, hence before the
        // base class cleans up.
        m_pHead.reset();
        CRequestTreeTest::TearDown();
    }

    // Without a driver, Execute gets a null pointer in its place; the request head is passed
    // either way.
    CImageLayout2D* execute(CImageLayout2D* pInput, int32_t& result, bool withDriver = true)
    {
        return m_filter.Execute(withDriver ? m_pDriver.get() : nullptr, m_pHead.get(), pInput, result);
    }

    // The error lines that name the filter, without their level.
    std::vector<std::string> filterLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : m_logger.messagesOfLevel('E')) {
            // Both spellings occur: the lines on formats put the name in quotes, the line on an
            // exception does not. Error lines that name no filter are left out, so they cannot
            // disturb the comparisons.
            if (line.find("filter 'Test'") != std::string::npos || line.find("filter Test") != std::string::npos) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // The whole text is compared, including the line break at its end, so a change of wording in
    // the filter must be made here as well.
    static std::string notSupportedLine(const char* pFormat)
    {
        return std::string("Pixel format '") + pFormat +
               "' is not supported by filter 'Test'. Processing of buffers using this format will be skipped by this "
               "particular filter and will be forwarded to the next filter in line!\n";
    }

    std::unique_ptr<CProcHead> m_pHead;
    // Supports two formats and is enabled by default. ibpfMono32 and ibpfYUV444Planar are missing
    // from its list, and the tests use them as unsupported input.
    CTestFilter m_filter{{ibpfMono8, ibpfMono16}};
    CImageLayout2D m_input{ibpfMono8};
};

TEST_F(CFltBaseExecute, InactiveFilterGivesNotActiveAndTheInput)
{
    m_filter.SetEnable(false);
    // Starts at a value that differs from the expected code, so the check shows that Execute wrote
    // the result.
    int32_t result = -1;
    EXPECT_EQ(execute(&m_input, result), &m_input);
    EXPECT_EQ(result, CProcHead::srNotActive);
    EXPECT_TRUE(m_filter.m_calls.empty());
}

TEST_F(CFltBaseExecute, MissingOrEmptyImageFailsWithoutDoExecute)
{
    CImageLayout2D noWidth(ibpfMono8);
    noWidth.Allocate(ibpfMono8, 0, 2);
    CImageLayout2D noHeight(ibpfMono8);
    noHeight.Allocate(ibpfMono8, 4, 0);
    // The input comes back unchanged in all three cases, even when it is null.
    for (CImageLayout2D* pInput : {static_cast<CImageLayout2D*>(nullptr), &noWidth, &noHeight}) {
        int32_t result = -1;
        EXPECT_EQ(execute(pInput, result), pInput);
        EXPECT_EQ(result, CProcHead::srFailed);
    }
    EXPECT_TRUE(m_filter.m_calls.empty());
    EXPECT_TRUE(filterLines().empty());
}

// A run is a series of buffers with the same unsupported format. Its first buffer gives the
// notice, and its total is logged when the format changes or the counter is destroyed. The
// sequence Mono32, Mono32, YUV444Planar therefore gives a notice, a total of 2 and another notice.
TEST_F(CFltBaseExecute, UnsupportedFormatsAreReportedOncePerRunOfAFormat)
{
    auto pCounter = std::make_unique<SkippedBufferCounter>(m_logger, "Test");
    m_filter.SetSkippedBufferCounter(pCounter.get());
    for (const TImageBufferPixelFormat format : {ibpfMono32, ibpfMono32, ibpfYUV444Planar}) {
        m_input.Allocate(format, 4, 2);
        int32_t result = -1;
        EXPECT_EQ(execute(&m_input, result), &m_input);
        EXPECT_EQ(result, CProcHead::srFailed);
    }
    EXPECT_TRUE(m_filter.m_calls.empty());
    // Counts the current run alone: the change to YUV444Planar restarted it, so the two Mono32
    // buffers are no longer included.
    EXPECT_EQ(pCounter->GetCount(), 1);
    EXPECT_EQ(filterLines(), (std::vector<std::string>{
                                 notSupportedLine("ibpfMono32"),
                                 "2 buffers with pixel format 'ibpfMono32' have been skipped by filter 'Test'!\n",
                                 notSupportedLine("ibpfYUV444Planar")}));
    // Destroying the counter closes the open run and logs its total as the fourth line. The filter
    // was given a plain pointer to it, so Execute is not called after this point.
    pCounter.reset();
    const std::vector<std::string> lines = filterLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines.back(), "1 buffer with pixel format 'ibpfYUV444Planar' have been skipped by filter 'Test'!\n");
}

// The notice depends on the counter too: without one, the failure shows in the result alone.
TEST_F(CFltBaseExecute, UnsupportedFormatWithoutCounterFailsQuietly)
{
    m_input.Allocate(ibpfMono32, 4, 2);
    int32_t result = -1;
    EXPECT_EQ(execute(&m_input, result), &m_input);
    EXPECT_EQ(result, CProcHead::srFailed);
    EXPECT_TRUE(m_filter.m_calls.empty());
    EXPECT_TRUE(filterLines().empty());
}

// The request decides before the format: a declined request counts no skipped buffer.
TEST_F(CFltBaseExecute, DeclinedRequestGivesNotApplicable)
{
    SkippedBufferCounter counter(m_logger, "Test");
    m_filter.SetSkippedBufferCounter(&counter);
    m_filter.m_declinedRequestNr = m_pHead->GetRequestNr();
    // One supported and one unsupported format: both must give srNotApplicable, which shows that
    // the format is not looked at first.
    for (const TImageBufferPixelFormat format : {ibpfMono8, ibpfMono32}) {
        m_input.Allocate(format, 4, 2);
        int32_t result = -1;
        EXPECT_EQ(execute(&m_input, result), &m_input);
        EXPECT_EQ(result, CProcHead::srNotApplicable);
    }
    EXPECT_TRUE(m_filter.m_calls.empty());
    EXPECT_EQ(counter.GetCount(), 0);
}

TEST_F(CFltBaseExecute, AppliedFilterGivesTheLayoutOfDoExecute)
{
    // Makes the filter's own layout current, and DoExecute returns the current layout. The result
    // can thus be told apart from &m_input, which the other ways out return.
    m_filter.SetOutputFormat(ibpfMono16);
    int32_t result = -1;
    EXPECT_EQ(execute(&m_input, result), &m_filter.GetOwnOutputLayout());
    EXPECT_EQ(result, CProcHead::srApplied);
    ASSERT_EQ(m_filter.m_calls.size(), 1u);
    EXPECT_EQ(m_filter.m_calls[0].pDriver, m_pDriver.get());
    EXPECT_EQ(m_filter.m_calls[0].pRequest, m_pHead.get());
    EXPECT_EQ(m_filter.m_calls[0].pInput, &m_input);
}

// An exception must not leave Execute: the caller gets the input back with srFailed, and the error
// line names the filter and carries the exception's message.
TEST_F(CFltBaseExecute, ExceptionOfDoExecuteIsLoggedAndGivesFailedAndTheInput)
{
    m_filter.m_isThrowing = true;
    int32_t result = -1;
    EXPECT_EQ(execute(&m_input, result), &m_input);
    EXPECT_EQ(result, CProcHead::srFailed);
    EXPECT_EQ(filterLines(),
              std::vector<std::string>{"Execute: ERROR! An exception was raised while applying filter Test(Message: "
                                       "'Src' raised an internal exception (additional information: none), internal "
                                       "error code: -4002). Image content may no longer be consistent.\n"});
    // Reset so that the second check cannot pass on the value left by the first call. This call
    // has no driver and must still turn the exception into srFailed.
    result = -1;
    EXPECT_EQ(execute(&m_input, result, false), &m_input);
    EXPECT_EQ(result, CProcHead::srFailed);
    // Both calls reached DoExecute, so neither the earlier failure nor the missing driver keeps
    // the filter from being applied.
    EXPECT_EQ(m_filter.m_calls.size(), 2u);
}

} // namespace
} // namespace zv::test
