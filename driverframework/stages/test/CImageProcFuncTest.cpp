/*
 * Checks what the common base of the image processing stages does for a stage, using a fake one:
 * registering its list, recording a result per frame, counting skipped buffers, narrowing the
 * input formats, finding its features in a request's setting and attaching change handlers. Stages
 * are built directly on an opened test driver and, where a chain is needed, linked by hand.
 * Results of a frame are recorded in the request head by chain index and are read from the
 * request's info list after FlushRequestInfo.
 */
#include "driverframework/CImageProcFunc.h"

#include "base/Exceptions.h"
#include "driverFixture.h"
#include "driverframework/CBufferFunc.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/imageProcessingLists.h"
#include "driverframework/requestTemplate.h"
#include "stageTestDoubles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// An entry of "ImageProcessing" that no stage of the chain takes.
constexpr uint32_t kFakeListIndex = 30;

// A fake stage whose protected frame services the tests call.
class CProbeStage : public CFakeStage
{
public:
    using CFakeStage::CFakeStage;
    using CImageProcFunc::FindFeatureList;
    using CImageProcFunc::PrepareFilter;
    using CImageProcFunc::RegisterChangeHandler;

    // Keeps one record per call, so the tests can count how often the handler ran for a given
    // feature.
    int OnFeatureChanged(int hFeature)
    {
        m_changedFeatures.push_back(static_cast<HOBJ>(hFeature));
        return 0;
    }
    // The static function that gets registered. The changed feature arrives in the first caller
    // record, or 0 is used if there is none; the user records go on to ObjectHandlerCall, which
    // calls the member function.
    static int FeatureChangedStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                  ParamRecord* pCallerRecords, size_t callerRecordCount)
    {
        const int hFeature = (pCallerRecords && callerRecordCount > 0) ? pCallerRecords[0].value.intRep : 0;
        return ObjectHandlerCall(&CProbeStage::OnFeatureChanged, hFeature, pUserRecords, userRecordCount);
    }

    std::vector<HOBJ> m_changedFeatures;
};

class CImageProcFuncTest : public TestDriverFixture<>
{
protected:
    TestDriver& open() { return openDriver(); }

    HOBJ imageProcessing() const { return entry(m_pDriver->GetSettingTemplate(), kSettingImageProcessingIndex); }

    // Mono8 image of 64 x 8 pixels without memory: enough for the filters, published where it is.
    CImageLayout2D m_image{ibpfMono8};
};

TEST_F(CImageProcFuncTest, RegistersItsListAtItsEntryOfImageProcessing)
{
    TestDriver& driver = open();
    CProbeStage stage(&driver, "FakeStage", kFakeListIndex);
    EXPECT_EQ(stage.GetImageProcessingList(), imageProcessing());
    EXPECT_EQ(stage.m_hList, entry(imageProcessing(), kFakeListIndex));
    EXPECT_EQ(nameOf(stage.m_hList), "FakeStage");
    EXPECT_EQ(CComponentAccessor(stage.m_hList).getStringParam(pidDocString), "Features of a fake stage");
}

struct ListFailureCase
{
    const char* name;
    // Without a driver the stage has no "ImageProcessing" list.
    bool withDriver;
    int32_t code;
};

class CImageProcFuncListFailure : public CImageProcFuncTest, public ::testing::WithParamInterface<ListFailureCase>
{
};

TEST_P(CImageProcFuncListFailure, DeletesTheNewListAndThrows)
{
    TestDriver& driver = open();
    // Takes the entry that the stage wants. In the case with a driver this makes the registration
    // fail; in both cases the occupant must survive.
    const HOBJ hOccupant = addProp(imageProcessing(), "Occupant", 1, kFakeListIndex);
    // The handle that the next new list will get. It has to be read before the constructor runs,
    // because after the exception there is no stage left to ask for its list.
    const HOBJ hNext = nextListHandle();
    try {
        CProbeStage stage(GetParam().withDriver ? &driver : nullptr, "FakeStage", kFakeListIndex);
        ADD_FAILURE() << "no exception";
    } catch (const Ezv& error) {
        EXPECT_EQ(error.getErrorCode(), GetParam().code);
    }
    // A constructor that throws gets no destructor call, so it has to delete the list it has
    // created before the exception leaves it.
    EXPECT_FALSE(isListValid(hNext));
    EXPECT_EQ(nameOf(hOccupant), "Occupant");
}

// The expected codes are taken from the exception types themselves, so the cases name the error
// class rather than a number.
INSTANTIATE_TEST_SUITE_P(Cases, CImageProcFuncListFailure,
                         ::testing::Values(ListFailureCase{"NoParent", false, EInvalidListID().getErrorCode()},
                                           ListFailureCase{"OccupiedEntry", true, EListEntryOccupied().getErrorCode()}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FrameResultCase
{
    const char* name;
    FakeStageBehaviour behaviour;
    TImageBufferPixelFormat format;
    int32_t expected;
};

class CImageProcFuncFrameResult : public CImageProcFuncTest, public ::testing::WithParamInterface<FrameResultCase>
{
};

// Head -> fake stage (index 0) -> Buffer stage (index 1); index 2 is never reached.
TEST_P(CImageProcFuncFrameResult, ResultsShowWhatEachStageDid)
{
    TestDriver& driver = open();
    CProbeStage stage(&driver, "FakeStage");
    CBufferFunc buffer(&driver);
    // Both directions must be linked by hand, and the chain index decides in which entry of the
    // results each stage reports.
    stage.SetSuccessor(&buffer);
    buffer.SetPredecessor(&stage);
    stage.SetChainIndex(0);
    buffer.SetChainIndex(1);
    stage.m_behaviour = GetParam().behaviour;
    CProcHead& head = *driver.GetRequest(0);
    m_image.Allocate(GetParam().format, 64, 8);
    head.SetCurrentLayout(&m_image);

    // Execute returns 0 in every case, also when the filter fails: the outcome of a stage is told
    // through the results and not through the return value.
    EXPECT_EQ(stage.Execute(head), 0);
    head.FlushRequestInfo();
    const HOBJ hResults = entry(entry(head.GetRequestList(), kRequestInfoIndex), kInfoImageProcessingResultsIndex);
    EXPECT_EQ(readInt(entry(hResults, 0)), GetParam().expected);
    // The Buffer stage is applied whatever the fake stage reported, so a failed or inactive stage
    // does not stop the frame.
    EXPECT_EQ(readInt(entry(hResults, 1)), CProcHead::srApplied);
    // An entry that no stage has written reads as skipped, which differs from a stage that ran but
    // was not active.
    EXPECT_EQ(readInt(entry(hResults, 2)), CProcHead::srSkipped);
    EXPECT_EQ(head.GetCurrentLayout(), &m_image);
    // Each case ends with exactly one entry in the control queue, the failing one included.
    EXPECT_EQ(driver.GetControlQueue().size(), 1U);
}

// The fake filter takes Mono8 alone, so Mono16 fails although the stage is active.
INSTANTIATE_TEST_SUITE_P(
    Cases, CImageProcFuncFrameResult,
    ::testing::Values(FrameResultCase{"NotActive", {false, false, {}}, ibpfMono8, CProcHead::srNotActive},
                      FrameResultCase{"Applied", {true, false, {}}, ibpfMono8, CProcHead::srApplied},
                      FrameResultCase{"UnsupportedFormatFailed", {true, false, {}}, ibpfMono16, CProcHead::srFailed},
                      FrameResultCase{"NotApplicable", {true, true, {}}, ibpfMono8, CProcHead::srNotApplicable}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CImageProcFuncTest, RecordingTwiceKeepsTheLastResult)
{
    TestDriver& driver = open();
    CProcHead& head = *driver.GetRequest(0);
    // The results are kept by index and not appended, so the second call replaces the first before
    // anything is flushed.
    head.SetStageResult(4, CProcHead::srFailed);
    head.SetStageResult(4, CProcHead::srApplied);
    head.FlushRequestInfo();
    const HOBJ hResults = entry(entry(head.GetRequestList(), kRequestInfoIndex), kInfoImageProcessingResultsIndex);
    EXPECT_EQ(readInt(entry(hResults, 4)), CProcHead::srApplied);
}

// Each request has a filter of its own; all of them report to the stage's one counter.
TEST_F(CImageProcFuncTest, SkippedBuffersAreReportedOncePerStageNotPerRequest)
{
    TestDriver& driver = open();
    m_image.Allocate(ibpfMono16, 64, 8);
    {
        // The inner scope destroys the stage before the log is searched, because the summary is
        // expected once the stage is gone.
        CProbeStage stage(&driver, "FakeStage");
        for (int32_t requestNr = 0; requestNr < 3; ++requestNr) {
            CProcHead& head = *driver.GetRequest(static_cast<size_t>(requestNr));
            head.SetCurrentLayout(&m_image);
            stage.Execute(head);
        }
        // Separate filters and yet a count of 3: the three skips from three requests meet in the
        // stage's counter.
        EXPECT_NE(&stage.filterOf(*driver.GetRequest(0)), &stage.filterOf(*driver.GetRequest(1)));
        EXPECT_EQ(stage.GetSkippedBufferCounter().GetCount(), 3);
    }
    std::vector<std::string> reports;
    for (const std::string& message : m_logger.messagesOfLevel('E')) {
        if (message.find("skipped by filter") != std::string::npos) {
            reports.push_back(message);
        }
    }
    // A single message with the total is expected; one counter per filter would give three
    // messages of one buffer each.
    EXPECT_EQ(reports, std::vector<std::string>{
                           "3 buffers with pixel format 'ibpfMono16' have been skipped by filter 'FakeStage'!\n"});
}

TEST_F(CImageProcFuncTest, PrepareFilterNarrowsTheFormatsOnlyWhenEnabled)
{
    TestDriver& driver = open();
    CProbeStage stage(&driver, "FakeStage");
    CProcHead& head = *driver.GetRequest(0);
    const std::vector<TImageBufferPixelFormat> candidates = {ibpfMono16, ibpfMono8, ibpfRGB888Packed};
    head.GetProcessingParameters().candidateInputFormats = candidates;
    CTrivialFilter& filter = stage.filterOf(head);

    // The disabled call comes first, while all three candidates are still there, and must leave
    // them alone. The enabled call then reduces them to Mono8.
    CProbeStage::PrepareFilter(head, filter, false);
    EXPECT_EQ(head.GetProcessingParameters().candidateInputFormats, candidates);
    EXPECT_FALSE(filter.IsEnabled());
    CProbeStage::PrepareFilter(head, filter, true);
    EXPECT_EQ(head.GetProcessingParameters().candidateInputFormats, std::vector<TImageBufferPixelFormat>{ibpfMono8});
    EXPECT_TRUE(filter.IsEnabled());
    // The filter works in place: no output buffer of its own.
    EXPECT_EQ(head.GetIntermediateBufferCount(), 0U);
}

TEST_F(CImageProcFuncTest, FindsItsListInTheSettingOfTheRequest)
{
    TestDriver& driver = open();
    CProbeStage stage(&driver, "FakeStage", kFakeListIndex);
    const HOBJ hEnable = addProp(stage.m_hList, "Enable", 1, 0);
    // Created after the feature was added, so the new setting has an "Enable" of its own beside
    // the one in the template.
    const HOBJ hSetting = driver.CreateSetting("Other", "");
    CProcHead& head = *driver.GetRequest(0);
    // The request is not bound to a setting yet, so there is nothing to search.
    EXPECT_EQ(CProbeStage::FindFeatureList(head, kFakeListIndex), INVALID_ID);

    const HOBJ hControl = entry(driver.GetRequestControlsList(), 0);
    writeInt(entry(hControl, CDriver::kRequestCtrlSetting), static_cast<int32_t>(hSetting));
    head.BindRequestControl(hControl);
    head.UpdateRequestControlBinding();
    const HOBJ hFound = CProbeStage::FindFeatureList(head, kFakeListIndex);
    // The result is the first entry inside the list and not the list itself, as its name shows. It
    // also differs from the template's handle, so writes through it affect the request's setting
    // alone.
    EXPECT_EQ(nameOf(hFound), "Enable");
    EXPECT_NE(hFound, hEnable);
    EXPECT_EQ(CProbeStage::FindFeatureList(head, 8), INVALID_ID);
}

TEST_F(CImageProcFuncTest, AChangeHandlerRunsOnceWhenAttachedAndOnEveryChange)
{
    TestDriver& driver = open();
    CProbeStage stage(&driver, "FakeStage", kFakeListIndex);
    const HOBJ hEnable = addProp(stage.m_hList, "Enable", 1, 0);
    const HOBJ hMode = addProp(stage.m_hList, "Mode", 1, 1);
    // Attaching already runs the handler once per feature, which brings dependent state in line
    // with the current values without a first write.
    const HOBJ hHandler =
        stage.RegisterChangeHandler("FakePropHandler@ii", &CProbeStage::FeatureChangedStub, {hEnable, hMode});
    EXPECT_EQ(nameOf(hHandler), "FakePropHandler@ii");
    // Equal upper halves mean that the handler was created in the driver's list of callbacks and
    // not beside the features.
    EXPECT_EQ(hHandler & 0xFFFF0000u, entry(driver.GetCallbacksList(), 0) & 0xFFFF0000u);
    const auto callsFor = [&stage](HOBJ hFeature) {
        return std::count(stage.m_changedFeatures.begin(), stage.m_changedFeatures.end(), hFeature);
    };
    EXPECT_EQ(callsFor(hEnable), 1);
    EXPECT_EQ(callsFor(hMode), 1);
    writeInt(hMode, 1);
    // The write to "Mode" must not be reported for "Enable", although both share one handler.
    EXPECT_EQ(callsFor(hEnable), 1);
    EXPECT_EQ(callsFor(hMode), 2);
}

} // namespace
} // namespace zv::test
