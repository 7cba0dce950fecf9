/*
 * Checks how CreateDefaultRequest fills a request template and the matching "RequestInfo" switches
 * of a setting template. The fixture supplies both lists and a numbered chain of the standard
 * stages, and create() runs the function under test with optional driver hooks. The tests then
 * read back names, flags, dictionaries and start values through property handles, partly on a list
 * derived from the template. The remaining tests vary the chain or the hooks, and the failure
 * cases check that a throw leaves none of the new lists behind.
 */
#include "driverframework/requestTemplate.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DriverTestDoubles.h"
#include "base/Exceptions.h"
#include "driverframework/CFuncObjChain.h"
#include "driverframework/chainStages.h"

namespace zv::test {
namespace {

// A stage that does nothing and has no request data. It serves as the device head and, under other
// names, as an ordinary stage in hand-linked chains.
class CHeadStage : public CFuncObj
{
public:
    explicit CHeadStage(std::string name = "Device") : CFuncObj(nullptr, std::move(name)) {}
    int Execute(CProcHead& /*head*/) override { return 0; }
    std::unique_ptr<CFuncObjData> CreateData() override { return nullptr; }
};

std::string textOf(HOBJ hObj, int32_t paramID)
{
    return CComponentAccessor(hObj).getStringParam(paramID);
}

// A "Setting" template with "BasedOn" and an empty "Request" template in a list of the test's own, and a chain of
// the standard stages, numbered.
class CRequestTemplateTest : public CAccessorTreeTest
{
protected:
    void SetUp() override
    {
        CAccessorTreeTest::SetUp();
        m_hSetting = CComponentAccessor(m_hTest).createList("Setting", 0, kReadWrite);
        addProp(m_hSetting, "BasedOn", 4, 0);
        m_hRequest = CComponentAccessor(m_hTest).createList("Request", 0, cfReadAccess);
        m_chain.Build(std::make_unique<CHeadStage>(), nullptr, 0, false, CreateChainStage);
        // Numbering has to come before create(), because each stage's result is registered at its
        // chain index.
        m_chain.NumberStages();
    }

    // With the default hooks no optional information value is supported and no additional one is
    // registered.
    void create(const RequestTemplateHooks& hooks = {})
    {
        m_hInfo = CreateDefaultRequest(m_hSetting, m_hRequest, m_chain.GetDeviceHead(), hooks);
    }

    HOBJ request(uint32_t index) const { return entryAt(m_hRequest, index); }
    HOBJ info(uint32_t index) const { return entryAt(request(kRequestInfoIndex), index); }
    // A switch has the same index in "RequestInfo" as its value has in "Info", so one key
    // addresses both.
    HOBJ switchAt(uint32_t index) const { return entryAt(entryAt(m_hSetting, kSettingRequestInfoIndex), index); }

    // A list derived from the request template, as every request is.
    HOBJ deriveRequest()
    {
        // Deriving yields a list that is not yet part of the tree. Registering it below the test
        // list gives the entry handle that entryAt works with; hEntry goes in as the append
        // request and comes back as that handle.
        HOBJ hDerived = INVALID_ID;
        EXPECT_EQ(zvPropListDerive(&hDerived, listOf(m_hRequest), "Entry 0", 1), 0);
        HOBJ hEntry = kAppend;
        EXPECT_EQ(zvPropListRegisterList(listOf(m_hTest), hDerived, &hEntry, 1), 0);
        return hEntry;
    }

    HOBJ m_hSetting = INVALID_ID;
    HOBJ m_hRequest = INVALID_ID;
    HOBJ m_hInfo = INVALID_ID;
    CFuncObjChain m_chain{nullptr};
};

TEST_F(CRequestTemplateTest, RegistersTheRequestEntriesReadOnly)
{
    create();
    const struct
    {
        uint32_t index;
        const char* name;
        uint32_t type;
        const char* docString;
    } expected[] = {
        {0, "State", ctPropInt, "The current state of this request"},
        {1, "Result", ctPropInt, "The result of the last capture operation this request has been used for"},
        {2, "BufferSizeFilled", ctPropInt64,
         "The total amount of data (in bytes) that has been captured into this buffer during the last capture "
         "operation"},
        {3, "PayloadType", ctPropInt,
         "The payload type captured during the last successful capture operation this request has been used for"},
        {4, "BufferParts", ctList,
         "This list contains information about the individual parts of the full buffer of captured data"},
        {6, "Info", ctList, "This list contains additional information about the captured data"},
    };
    for (const auto& entry : expected) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(nameOf(request(entry.index)), entry.name);
        EXPECT_EQ(queryParam(request(entry.index), pidType).value.uintRep, entry.type);
        EXPECT_EQ(textOf(request(entry.index), pidDocString), entry.docString);
        // The two lists have flags of their own, which later tests check, and no single value to
        // count.
        if (entry.type != ctList) {
            EXPECT_EQ(flagsOf(request(entry.index)), static_cast<uint32_t>(cfReadAccess | cfFixedSize));
            EXPECT_EQ(queryParam(request(entry.index), pidValueCount).value.uintRep, 1U);
        }
    }
    // Entry 5 stays free, which is why "Info" is at 6 and not directly behind "BufferParts".
    EXPECT_FALSE(exists(request(5)));
    EXPECT_EQ(m_hInfo, request(kRequestInfoIndex));
}

TEST_F(CRequestTemplateTest, DictionariesEnumerateInRegistrationOrder)
{
    create();
    EXPECT_EQ(dictionaryOf(request(kRequestStateIndex)),
              (std::vector<std::pair<std::string, int32_t>>{
                  {"Idle", 0}, {"Waiting", 1}, {"Capturing", 2}, {"Ready", 3}, {"BeingConfigured", 4}}));
    const auto results = dictionaryOf(request(kRequestResultIndex));
    // The order is that of registration, not of the numbers: after the codes from 0 to 7 come the
    // negative ones from INT32_MIN + 1 upwards, and INT32_MIN itself is last at index 12.
    ASSERT_EQ(results.size(), 13U);
    EXPECT_EQ(results[0], std::make_pair(std::string("OK"), 0));
    EXPECT_EQ(results[7], std::make_pair(std::string("Frame corrupt"), 7));
    EXPECT_EQ(results[8], std::make_pair(std::string("No buffer available"), INT32_MIN + 1));
    EXPECT_EQ(results[11], std::make_pair(std::string("Data acquisition is not supported in the current "
                                                      "configuration"),
                                          INT32_MIN + 7));
    EXPECT_EQ(results[12],
              std::make_pair(std::string("The request couldn't be processed (internal error)"), INT32_MIN));
    EXPECT_EQ(dictionaryOf(request(kRequestPayloadTypeIndex)),
              (std::vector<std::pair<std::string, int32_t>>{{"Unknown", 0},
                                                            {"2DImage", 1},
                                                            {"JPEG", 5},
                                                            {"JPEG2000", 6},
                                                            {"H.264", 7},
                                                            {"ChunkOnly", 8},
                                                            {"MultiPart", 10},
                                                            {"GenDC", 11}}));
}

TEST_F(CRequestTemplateTest, BufferSizeFilledHasAMinimumOfZeroAndNoMaximum)
{
    create();
    const HOBJ hSize = request(kRequestBufferSizeFilledIndex);
    // The integer key selects which limit is asked about: -2 is the minimum and -1 the maximum.
    // The answer is 1 when that limit is defined.
    ParamRecord key{};
    key.type = prtInt;
    ParamRecord out{};
    key.value.intRep = -2;
    ASSERT_EQ(zvCompGetParam(hSize, pidLimitDefined, &key, 1, &out, 1, 1), 0);
    EXPECT_EQ(out.value.uintRep, 1U);
    // The same index -2 reads the minimum itself, which is 0.
    EXPECT_EQ(readSlot(hSize, 5, -2).int64Val, 0);
    key.value.intRep = -1;
    ASSERT_EQ(zvCompGetParam(hSize, pidLimitDefined, &key, 1, &out, 1, 1), 0);
    EXPECT_EQ(out.value.uintRep, 0U);
}

TEST_F(CRequestTemplateTest, BufferPartsIsEmptyHiddenAndForExperts)
{
    create();
    const HOBJ hParts = request(kRequestBufferPartsIndex);
    EXPECT_EQ(elementCount(hParts), 0U);
    EXPECT_EQ(flagsOf(hParts), static_cast<uint32_t>(cfReadAccess | cfInvisible));
    EXPECT_EQ(queryParam(hParts, pidVisibility).value.uintRep, static_cast<uint32_t>(cvExpert));
}

TEST_F(CRequestTemplateTest, ADerivedRequestStartsIdleOkEmptyAndUnknown)
{
    create();
    // The start values are read through a derived list because that is how real requests receive
    // them: by inheritance from the template.
    const HOBJ hDerived = deriveRequest();
    EXPECT_EQ(readAsText(entryAt(hDerived, kRequestStateIndex)), "Idle");
    EXPECT_EQ(readAsText(entryAt(hDerived, kRequestResultIndex)), "OK");
    EXPECT_EQ(readSlot(entryAt(hDerived, kRequestBufferSizeFilledIndex), 5).int64Val, 0);
    EXPECT_EQ(readAsText(entryAt(hDerived, kRequestPayloadTypeIndex)), "Unknown");

    const HOBJ hPayload = entryAt(hDerived, kRequestPayloadTypeIndex);
    writeInt(hPayload, ptMultiPart);
    EXPECT_EQ(readAsText(hPayload), "MultiPart");
    // The GenTL codes 2, 3, 4 and 9 have no text.
    ZvValSlot slot{};
    slot.intVal = 4;
    ZvValBufferView view{1, 1, &slot};
    // Only validates the value and does not store it; 4 is missing from the dictionary, so the
    // answer must be an error.
    EXPECT_NE(zvPropValidateVal(hPayload, &view, 0, 1, nullptr, 0, 1), 0);
}

TEST_F(CRequestTemplateTest, InfoHoldsTheHiddenInformationValuesWithTheirStartValues)
{
    create();
    EXPECT_EQ(flagsOf(request(kRequestInfoIndex)), static_cast<uint32_t>(cfReadAccess));
    const struct
    {
        const char* name;
        uint32_t type;
        const char* startText;
    } expected[] = {
        {"FrameNr", ctPropInt64, "-1"}, {"TimeStamp_us", ctPropInt64, "-1"}, {"SettingUsed", ctPropInt, "0xffffffff"},
        {"FrameID", ctPropInt64, "-1"}, {"ExposeStart_us", ctPropInt, "-1"}, {"ExposeTime_us", ctPropInt, "-1"},
        {"Gain_dB", ctPropFloat, ""},   {"VideoChannel", ctPropInt, "0"},    {"MissingData_pc", ctPropFloat, ""},
    };
    for (uint32_t index = 0; index < std::size(expected); ++index) {
        SCOPED_TRACE(expected[index].name);
        const HOBJ hValue = info(index);
        EXPECT_EQ(nameOf(hValue), expected[index].name);
        EXPECT_EQ(queryParam(hValue, pidType).value.uintRep, expected[index].type);
        EXPECT_EQ(flagsOf(hValue), static_cast<uint32_t>(cfReadAccess | cfFixedSize | cfInvisible));
        EXPECT_FALSE(textOf(hValue, pidDocString).empty());
        // The float entries have no expected text in the table; their start values are compared as
        // numbers below.
        if (expected[index].type != ctPropFloat) {
            EXPECT_EQ(readAsText(hValue), expected[index].startText);
        }
    }
    // This format is why the start text of "SettingUsed" is 0xffffffff: all 32 bits are set,
    // printed as eight hex digits.
    EXPECT_EQ(textOf(info(2), pidFormatString), "0x%08x");
    EXPECT_EQ(textOf(info(0), pidFormatString), textOf(info(1), pidFormatString));
    // The two floats start differently: the gain at -1.0, the missing data at 0.0.
    EXPECT_EQ(readSlot(info(6), 2).doubleVal, -1.0);
    EXPECT_EQ(readSlot(info(8), 2).doubleVal, 0.0);
    EXPECT_EQ(nameOf(info(kInfoImageProcessingResultsIndex)), "ImageProcessingResults");
}

TEST_F(CRequestTemplateTest, BaseSwitchesAreFixedOnOrHidden)
{
    create();
    const HOBJ hSwitches = entryAt(m_hSetting, kSettingRequestInfoIndex);
    EXPECT_EQ(nameOf(hSwitches), "RequestInfo");
    EXPECT_EQ(flagsOf(hSwitches), static_cast<uint32_t>(cfReadAccess | cfWriteAccess));
    const char* const names[] = {"FrameNr",       "TimeStamp_us", "SettingUsed",  "FrameID",       "ExposeStart_us",
                                 "ExposeTime_us", "Gain_dB",      "VideoChannel", "MissingData_pc"};
    for (uint32_t key = 0; key < std::size(names); ++key) {
        SCOPED_TRACE(names[key]);
        const HOBJ hSwitch = switchAt(key);
        EXPECT_EQ(nameOf(hSwitch), names[key]);
        // The flags change at key 3 but the values at key 4. "FrameID" therefore has the flags of
        // the unsupported values and still reads 1, while keys 4 to 8 read 0.
        EXPECT_EQ(flagsOf(hSwitch), key < 3 ? 0x5U : 0x17U);
        EXPECT_EQ(readInt(hSwitch), key < 4 ? 1 : 0);
        EXPECT_EQ(dictionaryOf(hSwitch), (std::vector<std::pair<std::string, int32_t>>{{"Off", 0}, {"On", 1}}));
        EXPECT_EQ(queryParam(hSwitch, pidRepresentation).value.uintRep, static_cast<uint32_t>(crBoolean));
        EXPECT_EQ(queryParam(hSwitch, pidSharedUserData).value.ptrRep, nullptr);
        EXPECT_EQ(textOf(hSwitch, pidDocString),
                  std::string("Enables/Disables the generation of '") + names[key] + "' info with each request");
    }
    // The results list has no switch, unlike the nine values before it.
    EXPECT_FALSE(exists(switchAt(kInfoImageProcessingResultsIndex)));
}

TEST_F(CRequestTemplateTest, SupportedValuesGetWritableSwitches)
{
    std::vector<int32_t> asked;
    RequestTemplateHooks hooks;
    // The hook is asked once for each key from 3 to 8, in ascending order. Keys 0 to 2 are not
    // asked about, as their switches do not depend on the driver.
    hooks.isRequestInfoSupported = [&asked](int32_t key) {
        asked.push_back(key);
        return key == 6;
    };
    create(hooks);
    EXPECT_EQ(asked, (std::vector<int32_t>{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(nameOf(switchAt(6)), "Gain_dB");
    EXPECT_EQ(flagsOf(switchAt(6)), static_cast<uint32_t>(cfReadAccess | cfWriteAccess | cfFixedSize));
    // Support makes the switch writable but does not turn it on.
    EXPECT_EQ(readAsText(switchAt(6)), "Off");
    // Key 3 was asked about and refused, so it keeps the flags it has without a hook.
    EXPECT_EQ(flagsOf(switchAt(3)), 0x17U);
}

TEST_F(CRequestTemplateTest, AdditionalValuesGetTheirSwitchAndKeepTheBuiltInItems)
{
    HOBJ hSeenRequest = INVALID_ID;
    RequestTemplateHooks hooks;
    // The hook runs when "Info" already exists but before the switches are made, so it can add a
    // value there and have a switch created from the item it adds. It looks the list up through
    // request(), because m_hInfo is not assigned until create() returns.
    hooks.registerAdditionalRequestProperties = [&](HOBJ hRequestEntry, RequestInfoItems& items) {
        hSeenRequest = hRequestEntry;
        // Goes in as the wanted entry index, so that the value lands at the same key as its item
        // and switch.
        HOBJ cell = kFirstAdditionalRequestInfoKey;
        ASSERT_EQ(zvPropListRegisterProp(listOf(request(kRequestInfoIndex)), "UserData", 1, 1, 0x15, nullptr, &cell, 1),
                  0);
        items.emplace(kFirstAdditionalRequestInfoKey, RequestInfoItem{"UserData", 7, 1, 0});
        // A key that is present keeps its item.
        items.emplace(0, RequestInfoItem{"Replaced", 7, 0, 0});
    };
    create(hooks);
    EXPECT_EQ(hSeenRequest, m_hRequest);
    EXPECT_EQ(nameOf(switchAt(kFirstAdditionalRequestInfoKey)), "UserData");
    EXPECT_EQ(flagsOf(switchAt(kFirstAdditionalRequestInfoKey)), 7U);
    EXPECT_EQ(readInt(switchAt(kFirstAdditionalRequestInfoKey)), 1);
    EXPECT_EQ(nameOf(switchAt(0)), "FrameNr");
    EXPECT_FALSE(exists(switchAt(kInfoImageProcessingResultsIndex)));
}

TEST_F(CRequestTemplateTest, ImageProcessingResultsMirrorTheNumberedChain)
{
    create();
    const HOBJ hResults = info(kInfoImageProcessingResultsIndex);
    EXPECT_EQ(flagsOf(hResults), static_cast<uint32_t>(cfReadAccess));
    // One entry for each stage behind the device head, at indices 0 to 13. The head itself has no
    // result, so the loop starts at its successor.
    ASSERT_EQ(elementCount(hResults), 14U);
    uint32_t index = 0;
    for (const CFuncObj* pStage = m_chain.GetDeviceHead()->GetSuccessor(); pStage;
         pStage = pStage->GetSuccessor(), ++index) {
        SCOPED_TRACE(pStage->GetName());
        const HOBJ hResult = entryAt(hResults, pStage->GetChainIndex());
        EXPECT_EQ(pStage->GetChainIndex(), index);
        EXPECT_EQ(nameOf(hResult), pStage->GetName());
        EXPECT_EQ(flagsOf(hResult), static_cast<uint32_t>(cfReadAccess | cfFixedSize));
        EXPECT_EQ(readInt(hResult), 0);
        EXPECT_EQ(readAsText(hResult), "NotActive");
        EXPECT_EQ(dictionaryOf(hResult),
                  (std::vector<std::pair<std::string, int32_t>>{
                      {"NotActive", 0}, {"Applied", 1}, {"Failed", 2}, {"Skipped", 3}, {"NotApplicable", 4}}));
    }
    EXPECT_EQ(nameOf(entryAt(hResults, 13)), "Buffer");
}

TEST_F(CRequestTemplateTest, AChainOfOnlyTheHeadGivesNoResults)
{
    CHeadStage head;
    CreateDefaultRequest(m_hSetting, m_hRequest, &head, {});
    // The list is still created when there is no stage to report on; it is just empty.
    EXPECT_EQ(elementCount(info(kInfoImageProcessingResultsIndex)), 0U);
}

TEST_F(CRequestTemplateTest, AnUnnumberedStageIsAppended)
{
    CHeadStage head;
    CHeadStage numbered("Numbered");
    CHeadStage unnumbered("Unnumbered");
    head.SetSuccessor(&numbered);
    numbered.SetSuccessor(&unnumbered);
    // Leaves indices 0 and 1 unused. The numbered stage goes to entry 2 and the one without a
    // number is appended at 3, so the list counts two elements although its highest index is 3.
    numbered.SetChainIndex(2);
    CreateDefaultRequest(m_hSetting, m_hRequest, &head, {});
    const HOBJ hResults = info(kInfoImageProcessingResultsIndex);
    EXPECT_EQ(elementCount(hResults), 2U);
    EXPECT_EQ(nameOf(entryAt(hResults, 2)), "Numbered");
    EXPECT_EQ(nameOf(entryAt(hResults, 3)), "Unnumbered");
}

// One way to make the template creation fail: a taken entry in the setting or a hook that throws.
struct TemplateFailureCase
{
    const char* name;
    // Occupies the entry of the setting template where the switch list goes.
    bool isSwitchEntryTaken;
    // The driver's hook throws this code when not 0.
    int32_t hookCode;
};

class CRequestTemplateFailure : public CRequestTemplateTest, public ::testing::WithParamInterface<TemplateFailureCase>
{
};

TEST_P(CRequestTemplateFailure, RemovesTheListsAndRethrows)
{
    if (GetParam().isSwitchEntryTaken) {
        // The switch list needs exactly this entry, so its creation fails after entries of the
        // request template have been registered.
        addProp(m_hSetting, "Occupant", 1, kSettingRequestInfoIndex);
    }
    RequestTemplateHooks hooks;
    if (GetParam().hookCode != 0) {
        hooks.registerAdditionalRequestProperties = [](HOBJ, RequestInfoItems&) {
            throw EInternalError("the driver's own values failed");
        };
    }
    // The handle the next new list will receive. It has to be taken directly before create(), so
    // that it belongs to the first list created there and shows at the end whether that list was
    // removed.
    const HOBJ hFree = nextListHandle();

    // Starts at 0, so the check below also fails if nothing was thrown or the exception carried no
    // code.
    int32_t thrownCode = 0;
    try {
        create(hooks);
        ADD_FAILURE() << "no exception";
    } catch (const Ezv& error) {
        thrownCode = error.getErrorCode();
    }

    EXPECT_NE(thrownCode, 0);
    if (GetParam().hookCode != 0) {
        // The hook's own code has to come through the clean-up unchanged. For the taken entry any
        // code other than 0 will do.
        EXPECT_EQ(thrownCode, GetParam().hookCode);
    }
    EXPECT_FALSE(exists(request(kRequestBufferPartsIndex)));
    EXPECT_FALSE(exists(request(kRequestInfoIndex)));
    if (GetParam().isSwitchEntryTaken) {
        // The clean-up may remove only what was created by the call, so the property that was
        // there before must survive.
        EXPECT_EQ(nameOf(entryAt(m_hSetting, kSettingRequestInfoIndex)), "Occupant");
    } else {
        EXPECT_FALSE(exists(entryAt(m_hSetting, kSettingRequestInfoIndex)));
    }
    // Nothing of the template's lists is left anywhere.
    EXPECT_FALSE(isListValid(hFree));
    // Only the lists are taken back; the plain properties registered earlier, such as "Result",
    // stay in the template.
    EXPECT_EQ(nameOf(request(kRequestResultIndex)), "Result");
}

// The hook case expects -2124, the code carried by the EInternalError thrown in the test body, so
// the two must be changed together.
INSTANTIATE_TEST_SUITE_P(Cases, CRequestTemplateFailure,
                         ::testing::Values(TemplateFailureCase{"SwitchEntryTaken", true, 0},
                                           TemplateFailureCase{"DriverValuesThrow", false, -2124}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test
