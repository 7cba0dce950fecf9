/*
 * Tests how a driver builds its chain of processing stages and the lists that depend on it. The
 * chain starts at the device head and ends at the Buffer stage or at a stage inserted behind it.
 * The chain's numbering decides which entry in the request information belongs to which stage. The
 * stages fill the setting template, CreateDefRequest adds the request template and the switches
 * for the request information, and requests and settings are derived from these templates. Most
 * tests therefore open a driver with a configuration and then compare names, indexes and flags in
 * the lists.
 */
#include "driverframework/CDriver.h"

#include "DriverTestDoubles.h"
#include "TestDeviceHead.h"
#include "TestDriver.h"
#include "base/Exceptions.h"
#include "capturingLogger.h"
#include "chainTestStages.h"
#include "driverframework/chainStages.h"
#include "driverframework/imageProcessingLists.h"
#include "driverframework/requestTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

class CDriverChainTest : public CDeviceListTest
{
protected:
    void TearDown() override
    {
        // The driver was built on a reference to the device, so it has to go first. Both must be
        // gone before the base class cleans up.
        m_pDriver.reset();
        m_pDevice.reset();
        CDeviceListTest::TearDown();
    }

    // The configuration is taken by value, so the fixture can add its logger without changing the
    // caller's copy. The logger belongs to the fixture and outlives the driver.
    TestDriver& open(TestDriverConfig config = {})
    {
        m_pDevice = makeTestDevice(m_hDeviceList, "S1");
        config.pLogWriter = &m_logger;
        m_pDriver = std::make_unique<TestDriver>(*m_pDevice, config);
        return *m_pDriver;
    }

    // Names along the successor links from the device head.
    std::vector<std::string> chainNames() const
    {
        std::vector<std::string> names;
        // The walk follows the links and not the key order, and it includes the device head as the
        // first name.
        for (const CFuncObj* pStage = m_pDriver->GetDeviceFuncObj(); pStage; pStage = pStage->GetSuccessor()) {
            names.push_back(pStage->GetName());
        }
        return names;
    }

    // These helpers look entries up in the templates, so they show what a newly derived request or
    // setting will start with.
    HOBJ requestTemplate(uint32_t index) const { return entry(m_pDriver->GetRequestTemplate(), index); }
    HOBJ infoTemplate(uint32_t index) const { return entry(requestTemplate(kRequestInfoIndex), index); }
    HOBJ settingSwitch(uint32_t index) const
    {
        return entry(entry(m_pDriver->GetSettingTemplate(), kSettingRequestInfoIndex), index);
    }

    // A request list derived from the template behind the driver's requests in "Requests", as the request array
    // makes them.
    HOBJ deriveRequest() const
    {
        HOBJ hRequest = INVALID_ID;
        // With N requests in the driver the existing entries are numbered 0 to N - 1, so the new
        // one takes the next free name.
        const std::string name = "Entry " + std::to_string(m_pDriver->GetRequestCount());
        EXPECT_EQ(zvPropListDerive(&hRequest, listOf(m_pDriver->GetRequestTemplate()), name.c_str(), 1), 0);
        HOBJ hEntry = 0xFFFE;
        EXPECT_EQ(zvPropListRegisterList(listOf(m_pDriver->GetRequestsList()), hRequest, &hEntry, 1), 0);
        // Returns the handle of the entry in "Requests" and not that of the derived list, since
        // the tests address the request by its entry.
        return hEntry;
    }

    CCapturingLogger m_logger;
    std::unique_ptr<DeviceBase> m_pDevice;
    std::unique_ptr<TestDriver> m_pDriver;
};

TEST_F(CDriverChainTest, SettingTemplateHoldsTheImageProcessingLists)
{
    TestDriver& driver = open();
    EXPECT_EQ(nameOf(entry(driver.GetSettingTemplate(), kSettingImageProcessingIndex)), "ImageProcessing");
    EXPECT_EQ(nameOf(entry(driver.GetSettingTemplate(), kSettingImageDestinationIndex)), "ImageDestination");
    EXPECT_EQ(nameOf(entry(driver.GetSettingTemplate(), kSettingRequestInfoIndex)), "RequestInfo");
    // Settings derived from the template carry them.
    EXPECT_EQ(nameOf(entry(driver.GetBaseSetting(), kSettingImageDestinationIndex)), "ImageDestination");
    EXPECT_EQ(nameOf(entry(driver.GetBaseSetting(), kSettingRequestInfoIndex)), "RequestInfo");
}

struct DecouplerCase
{
    const char* name;
    bool userControlledImageProcessing;
};

class CDriverChainDecoupler : public CDriverChainTest, public ::testing::WithParamInterface<DecouplerCase>
{
};

TEST_P(CDriverChainDecoupler, FollowsTheDeviceSetting)
{
    TestDriverConfig config;
    config.userControlledImageProcessing = GetParam().userControlledImageProcessing;
    TestDriver& driver = open(config);

    std::vector<std::string> expected = kStandardChainNames;
    if (GetParam().userControlledImageProcessing) {
        // The decoupler belongs at place 1, right behind the device head, so that all the other
        // stages run behind it.
        expected.insert(expected.begin() + 1, "Decoupler");
    }
    EXPECT_EQ(chainNames(), expected);
    EXPECT_EQ(driver.GetFuncObjChain().GetStageCount(), expected.size());
    EXPECT_EQ(driver.GetDeviceFuncObj(), driver.GetFuncObjChain().Find(ckDevice));
    // The device head has no chain index. Numbering begins with the stage behind it, which is why
    // there is one result entry fewer than there are stages.
    EXPECT_EQ(driver.GetDeviceFuncObj()->GetChainIndex(), CFuncObj::kNoChainIndex);
    // The decoupler takes index 0 and moves every later stage up by one, so the Buffer stage goes
    // from 13 to 14.
    const uint16_t shift = GetParam().userControlledImageProcessing ? 1 : 0;
    EXPECT_EQ(driver.GetFuncObjChain().Find(ckFormatConvertInternal)->GetChainIndex(), shift);
    EXPECT_EQ(driver.GetFuncObjChain().Find(ckBuffer)->GetChainIndex(), 13 + shift);
    EXPECT_EQ(driver.GetFuncObjChain().GetLastStage(), driver.GetFuncObjChain().Find(ckBuffer));
    // The stage results follow the numbering.
    const HOBJ hResults = infoTemplate(kInfoImageProcessingResultsIndex);
    EXPECT_EQ(elementCount(hResults), expected.size() - 1);
    EXPECT_EQ(nameOf(entry(hResults, 13 + shift)), "Buffer");
    // Entry 0 belongs to the second name of the chain, because the first one is the head without
    // an index.
    EXPECT_EQ(nameOf(entry(hResults, 0)), expected[1]);
}

INSTANTIATE_TEST_SUITE_P(Cases, CDriverChainDecoupler,
                         ::testing::Values(DecouplerCase{"Off", false}, DecouplerCase{"On", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDriverChainTest, WalksRunInKeyOrderNotChainOrder)
{
    std::vector<std::string> trace;
    TestDriverConfig config;
    // Key 17 runs first in the chain, key 16 last.
    config.customFuncObjs = [&trace](std::vector<CustomFuncObjRecord>& records) {
        // The keys run against the chain order on purpose: the stage with the smaller key stands
        // at the end of the chain, and the one with the larger key right behind the head.
        records.push_back({std::make_unique<CTraceStage>("Late", trace), ckBuffer, 16});
        records.push_back({std::make_unique<CTraceStage>("Early", trace), ckDevice, 17});
    };
    TestDriver& driver = open(config);
    EXPECT_EQ(chainNames().at(1), "Early");
    EXPECT_EQ(chainNames().back(), "Late");

    driver.UpdateFuncObjs();
    driver.ReleaseFuncObjBuffers();
    // Both walks reach key 16 before key 17. Code run by such a walk must not rely on an earlier
    // stage of the chain having been handled first.
    EXPECT_EQ(trace, (std::vector<std::string>{"Update:Late", "Update:Early", "Release:Late", "Release:Early"}));
    std::vector<const CFuncObj*> stages;
    driver.GetFuncObjChain().ForEachStage([&stages](CFuncObj& stage) { stages.push_back(&stage); });
    // LUT (7) is reached before the mirror (8), which runs first.
    const auto positionOf = [&](int32_t key) {
        return std::find(stages.begin(), stages.end(), driver.GetFuncObjChain().Find(key)) - stages.begin();
    };
    EXPECT_LT(positionOf(ckLUT), positionOf(ckMirror));
}

TEST_F(CDriverChainTest, ApplyRequestCountLogsAndSizesEveryStage)
{
    TestDriver& driver = open();
    // Drops what opening the driver has logged, so that the comparison below sees the message of
    // this call alone.
    m_logger.clear();
    driver.ApplyRequestCount(4);
    EXPECT_EQ(m_logger.messagesOfLevel('I'),
              std::vector<std::string>{"Current 'RequestCount' for device S1(P2): 4.\n"});
    size_t stageCount = 0;
    driver.GetFuncObjChain().ForEachStage([&stageCount](CFuncObj& stage) {
        EXPECT_EQ(stage.GetDataCount(), 4U) << stage.GetName();
        ++stageCount;
    });
    // The walk over the stages includes the device head, so the count equals the full list of
    // names, without the subtraction needed for the results.
    EXPECT_EQ(stageCount, kStandardChainNames.size());
    // The count can also be lowered later, and the stages then reduce their data with it.
    driver.ApplyRequestCount(1);
    EXPECT_EQ(driver.GetDeviceFuncObj()->GetDataCount(), 1U);
}

TEST_F(CDriverChainTest, UpdateComponentFlagsWithoutTheColorModeChangesNothing)
{
    TestDriver& driver = open();
    const HOBJ hImageProcessing = entry(driver.GetSettingTemplate(), kSettingImageProcessingIndex);
    // The colour processing stage of the chain registered the mode; take it away again.
    CComponentAccessor(hImageProcessing).removeListEntry(kImageProcessingColorProcessingIndex);
    // The change counter of the list also reveals a write that leaves all values as they were, or
    // an entry added and removed again.
    const uint32_t countBefore = queryParam(hImageProcessing, pidAttrChangeCounter).value.uintRep;
    EXPECT_NO_THROW(driver.UpdateComponentFlags());
    EXPECT_EQ(queryParam(hImageProcessing, pidAttrChangeCounter).value.uintRep, countBefore);
    EXPECT_FALSE(exists(entry(hImageProcessing, kImageProcessingColorProcessingIndex)));
}

// One bad insertion record. The error text is the complete log line, as the test compares it in
// full.
struct InsertionCase
{
    const char* name;
    bool hasStage;
    int32_t insertBehindKey;
    int32_t key;
    const char* error;
};

class CDriverChainInsertion : public CDriverChainTest, public ::testing::WithParamInterface<InsertionCase>
{
};

TEST_P(CDriverChainInsertion, RefusesBadRecordsAndKeepsTheChain)
{
    TestDriverConfig config;
    const InsertionCase param = GetParam();
    config.customFuncObjs = [param](std::vector<CustomFuncObjRecord>& records) {
        CustomFuncObjRecord record;
        // Without a stage the pointer in the record stays null, which is the first of the refused
        // cases.
        if (param.hasStage) {
            record.pFuncObj = std::make_unique<TestDeviceHead>();
        }
        record.insertBehindKey = param.insertBehindKey;
        record.key = param.key;
        records.push_back(std::move(record));
    };
    TestDriver& driver = open(config);

    // A refused record costs one error message and nothing else: the driver still opens, and
    // chain, stage count and result entries are those of a driver without custom stages.
    EXPECT_EQ(m_logger.messagesOfLevel('E'), std::vector<std::string>{GetParam().error});
    EXPECT_EQ(chainNames(), kStandardChainNames);
    EXPECT_EQ(driver.GetFuncObjChain().GetStageCount(), kStandardChainNames.size());
    // In the case of the taken key, the standard stage must still be found under it and not the
    // refused one.
    EXPECT_EQ(driver.GetFuncObjChain().Find(ckFormatConvert)->GetName(), "FormatConvert");
    EXPECT_EQ(elementCount(infoTemplate(kInfoImageProcessingResultsIndex)), kStandardChainNames.size() - 1);
}

// Each row breaks one condition: there is a stage, the anchor key exists, and the new key is free.
// The rest of the row is chosen so that this condition alone fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, CDriverChainInsertion,
    ::testing::Values(InsertionCase{"NullStage", false, ckFlatField, 16,
                                    "InsertCustomFuncObject: Invalid custom filter pointer detected!\n"},
                      InsertionCase{"UnknownAnchor", true, 42, 16,
                                    "InsertCustomFuncObject: Invalid insertion position(42) for custom filter "
                                    "detected!\n"},
                      InsertionCase{"TakenKey", true, ckFlatField, ckFormatConvert,
                                    "InsertCustomFuncObject: Custom filter key 12 is already in use!\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDriverChainTest, AValidRecordRunsBehindItsAnchorAndGetsItsResultEntry)
{
    TestDriverConfig config;
    std::vector<std::string> trace;
    config.customFuncObjs = [&trace](std::vector<CustomFuncObjRecord>& records) {
        records.push_back({std::make_unique<CTraceStage>("TapSort", trace), ckFlatField, 16});
    };
    TestDriver& driver = open(config);
    std::vector<std::string> expected = kStandardChainNames;
    // The new stage is at place 6 of the names, counted from the device head. Its chain index is
    // therefore 5, and its result entry has the same number.
    expected.insert(expected.begin() + 6, "TapSort");
    EXPECT_EQ(chainNames(), expected);
    EXPECT_EQ(driver.GetFuncObjChain().Find(16)->GetChainIndex(), 5);
    EXPECT_EQ(nameOf(entry(infoTemplate(kInfoImageProcessingResultsIndex), 5)), "TapSort");
    EXPECT_TRUE(m_logger.messagesOfLevel('E').empty());
}

TEST_F(CDriverChainTest, StandInStagesPassTheRequestToTheBufferStage)
{
    std::vector<std::string> trace;
    TestDriverConfig config;
    config.customFuncObjs = [&trace](std::vector<CustomFuncObjRecord>& records) {
        auto pTail = std::make_unique<CTraceStage>("Tail", trace);
        // If the pass ever reached this stage, its error code would come back from Execute. The 0
        // expected below thus also shows that the Buffer stage ended the pass.
        pTail->m_executeResult = -2124;
        records.push_back({std::move(pTail), ckBuffer, 16});
    };
    TestDriver& driver = open(config);
    std::unique_ptr<CProcHead> pHead = driver.CreateProcHead(deriveRequest());

    // From the first stage behind the head through every stand-in to the Buffer stage, which ends every pass: it
    // posts the request once and never reaches a stage behind it.
    EXPECT_EQ(driver.GetDeviceFuncObj()->GetSuccessor()->Execute(*pHead), 0);
    EXPECT_TRUE(trace.empty());
    CRQItem item;
    // The first pop gets the posting of the request, recognised by its address in p0. The empty
    // queue after it shows that there was no second one.
    EXPECT_EQ(driver.GetControlQueue().pop(0, &item), CRQItemQueue::kPopTaken);
    EXPECT_EQ(item.p0, reinterpret_cast<uintptr_t>(pHead.get()));
    EXPECT_EQ(driver.GetControlQueue().size(), 0U);
    // The stages read their features from the setting of the request.
    const HOBJ hControl = entry(driver.GetRequestControlsList(), 0);
    // The control names its setting by the handle, stored as an integer. It is written before the
    // request is bound and the binding updated, so the request finds the setting by the time
    // Prepare reads features from it.
    writeInt(entry(hControl, CDriver::kRequestCtrlSetting), static_cast<int32_t>(driver.GetBaseSetting()));
    pHead->BindRequestControl(hControl);
    pHead->UpdateRequestControlBinding();
    EXPECT_EQ(driver.GetFuncObjChain().GetLastStage()->Prepare(*pHead), 0);
}

TEST_F(CDriverChainTest, ADerivedRequestStartsIdleOkEmptyAndUnknown)
{
    open();
    const HOBJ hRequest = deriveRequest();
    EXPECT_EQ(readAsText(entry(hRequest, kRequestStateIndex)), "Idle");
    EXPECT_EQ(readAsText(entry(hRequest, kRequestResultIndex)), "OK");
    EXPECT_EQ(readAsText(entry(hRequest, kRequestBufferSizeFilledIndex)), "0");
    EXPECT_EQ(readAsText(entry(hRequest, kRequestPayloadTypeIndex)), "Unknown");
    EXPECT_EQ(dictionaryOf(entry(hRequest, kRequestResultIndex)).size(), 13U);
}

TEST_F(CDriverChainTest, BaseDriverHidesTheSwitchesOfWhatItCannotDeliver)
{
    open();
    for (uint32_t key = 0; key < 9; ++key) {
        // Keys 0 to 2 are visible and on, and keys 4 to 8 are hidden and off. Key 3 differs from
        // both: hidden, yet on.
        EXPECT_EQ(flagsOf(settingSwitch(key)), key < 3 ? 0x5U : 0x17U) << key;
        EXPECT_EQ(readInt(settingSwitch(key)), key < 4 ? 1 : 0) << key;
    }
    EXPECT_FALSE(exists(settingSwitch(kInfoImageProcessingResultsIndex)));
}

TEST_F(CDriverChainTest, SupportedAndAdditionalValuesGetWritableSwitches)
{
    TestDriverConfig config;
    config.supportedRequestInfo = {6};
    config.additionalRequestProperties = [](HOBJ hRequestTemplate, RequestInfoItems& items) {
        const HOBJ hInfo = entry(hRequestTemplate, kRequestInfoIndex);
        HOBJ cell = kFirstAdditionalRequestInfoKey;
        // The property for the value goes into the request template, and the item is added under
        // the same key. The switch in the setting then appears at that key too.
        ASSERT_EQ(zvPropListRegisterProp(listOf(hInfo), "UserData", 1, 1, 0x15, nullptr, &cell, 1), 0);
        items.emplace(kFirstAdditionalRequestInfoKey, RequestInfoItem{"UserData", 7, 1, 0});
    };
    open(config);
    EXPECT_EQ(nameOf(settingSwitch(6)), "Gain_dB");
    EXPECT_EQ(flagsOf(settingSwitch(6)), 7U);
    EXPECT_EQ(readAsText(settingSwitch(6)), "Off");
    // Key 5 was not named as supported, so it keeps the flags of a hidden switch beside the
    // writable one at key 6.
    EXPECT_EQ(flagsOf(settingSwitch(5)), 0x17U);
    EXPECT_EQ(nameOf(settingSwitch(kFirstAdditionalRequestInfoKey)), "UserData");
    EXPECT_EQ(readInt(settingSwitch(kFirstAdditionalRequestInfoKey)), 1);
    EXPECT_FALSE(exists(settingSwitch(kInfoImageProcessingResultsIndex)));
}

TEST_F(CDriverChainTest, AHeadShowsExactlyTheValuesWhoseSwitchIsVisibleAndOn)
{
    TestDriverConfig config;
    config.supportedRequestInfo = {6};
    TestDriver& driver = open(config);
    // Gain on in the setting "Base"; FrameID is on too, but its switch is hidden.
    writeInt(entry(entry(driver.GetBaseSetting(), kSettingRequestInfoIndex), 6), 1);
    const HOBJ hRequest = deriveRequest();
    std::unique_ptr<CProcHead> pHead = driver.CreateProcHead(hRequest);
    const HOBJ hControl = entry(driver.GetRequestControlsList(), 0);
    writeInt(entry(hControl, CDriver::kRequestCtrlSetting), static_cast<int32_t>(driver.GetBaseSetting()));
    pHead->BindRequestControl(hControl);
    pHead->UpdateRequestControlBinding();

    const HOBJ hInfo = entry(hRequest, kRequestInfoIndex);
    std::vector<uint32_t> visible;
    for (uint32_t index = 0; index < 9; ++index) {
        if ((flagsOf(entry(hInfo, index)) & cfInvisible) == 0) {
            visible.push_back(index);
        }
    }
    // Entries 0 to 2 are visible and on by default, and 6 was switched on above. Entry 3 is on but
    // its switch is hidden, and the rest are off, so both conditions are needed.
    EXPECT_EQ(visible, (std::vector<uint32_t>{0, 1, 2, 6}));
    // Entry 2 stores the setting as its handle. Read as a number it gives the handle, and read as
    // text it gives the name.
    EXPECT_EQ(static_cast<HOBJ>(readInt(entry(hInfo, 2))), driver.GetBaseSetting());
    // The setting's name, from the dictionary CreateSetting fills.
    EXPECT_EQ(readAsText(entry(hInfo, 2)), "Base");
}

TEST_F(CDriverChainTest, AFailingSwitchListRemovesTheListsLogsOnceAndRethrows)
{
    TestDriverConfig config;
    // The chain and the request template are left out, so that the test can make them itself and
    // block a place in between.
    config.withChainAndRequestTemplate = false;
    TestDriver& driver = open(config);
    driver.CreateImageProcessingLists(std::make_unique<TestDeviceHead>(&driver), 0, CreateChainStage);
    // This property takes the place that the switch list needs, so CreateDefRequest fails at that
    // point, after it has already begun to fill the request template.
    addProp(driver.GetSettingTemplate(), "Occupant", 1, kSettingRequestInfoIndex);
    int32_t thrownCode = 0;
    try {
        driver.CreateDefRequest(driver.GetSettingTemplate(), driver.GetRequestTemplate());
        ADD_FAILURE() << "no exception";
    } catch (const Ezv& error) {
        thrownCode = error.getErrorCode();
    }
    EXPECT_NE(thrownCode, 0);
    int32_t lastCode = 0;
    size_t textSize = 0;
    kelvaneGetLastError(&lastCode, nullptr, &textSize);
    // The error is reported twice, by the exception and by the library's last error, and both must
    // carry the same code.
    EXPECT_EQ(lastCode, thrownCode);
    // The lists made before the failure are gone again. The entry that was in the way is left
    // alone, as the clean-up may remove nothing that the call did not create.
    EXPECT_FALSE(exists(requestTemplate(kRequestBufferPartsIndex)));
    EXPECT_FALSE(exists(requestTemplate(kRequestInfoIndex)));
    EXPECT_EQ(nameOf(entry(driver.GetSettingTemplate(), kSettingRequestInfoIndex)), "Occupant");
    const std::vector<std::string> errors = m_logger.messagesOfLevel('E');
    ASSERT_EQ(errors.size(), 1U);
    // A search that may match at position 0 alone is a test for the start of the text. The rest of
    // the message is left open.
    EXPECT_EQ(errors[0].rfind("CreateDefRequest(", 0), 0U) << errors[0];
}

} // namespace
} // namespace zv::test
