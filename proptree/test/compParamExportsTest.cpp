#include "capiTestHelpers.h"

#include <cstring>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using ZvCompGetParam = CCApiTest;
using ZvCompSetParam = CCApiTest;

TEST_F(ZvCompGetParam, ExistsIsZeroPastTheEndAndFailsOnUnassignedListID)
{
    const HOBJ hList = createList("a", 0);
    const HOBJ hProp = registerProp(hList, "p");
    EXPECT_EQ(uintParam(hProp, pidExists), 1u);
    EXPECT_EQ(uintParam((hList & 0xFFFF0000u) | 5u, pidExists), 0u);
    ParamRecord out{};
    EXPECT_EQ(getParam(0x7F000000u, pidExists, &out), KELVANE_LIST_ID_INVALID);
    EXPECT_EQ(lastErrorText(), "Invalid list ID(0x7f000000)");
}

TEST_F(ZvCompGetParam, ListHandleThenParentListGivesTheEntryBack)
{
    HOBJ hEntry = 0;
    const HOBJ hList = createList("a", 0, &hEntry);
    EXPECT_EQ(handleParam(hEntry, pidListHandle), hList);
    EXPECT_EQ(handleParam(hList, pidParentList), hEntry);
    HOBJ hLoose = 0;
    ASSERT_EQ(zvPropListCreate(&hLoose, "loose", 0, 0, 1), 0);
    EXPECT_EQ(handleParam(hLoose, pidParentList), INVALID_ID);
}

TEST_F(ZvCompGetParam, SiblingWalksEndAtTheListsOwnHandle)
{
    const HOBJ hEmpty = createList("empty");
    EXPECT_EQ(handleParam(hEmpty, pidFirstSibling), hEmpty);
    EXPECT_EQ(handleParam(hEmpty, pidLastSibling), hEmpty);

    const HOBJ hList = createList("a", 3);
    const HOBJ hSecond = registerProp(hList, "p", 1, 1, cfReadAccess, 1);
    const HOBJ hThird = registerProp(hList, "q", 1, 1, cfReadAccess, 2);
    EXPECT_EQ(handleParam(hList, pidFirstSibling), hSecond);
    EXPECT_EQ(handleParam(hSecond, pidNextSibling), hThird);
    EXPECT_EQ(handleParam(hThird, pidNextSibling), hList);
    EXPECT_EQ(handleParam(hList, pidLastSibling), hThird);
}

struct BufferTextCase
{
    const char* name;
    int32_t id;
    uint32_t bufferSize;
    uint32_t value; // visibility or representation value of the IDs that address no component
    int expectedCode;
    const char* expectedBuffer;
};

class ZvCompGetParamBufferText : public CCApiTest, public ::testing::WithParamInterface<BufferTextCase>
{
};

TEST_P(ZvCompGetParamBufferText, WritesTheTextOrFailsWhenTooSmall)
{
    const BufferTextCase& c = GetParam();
    const HOBJ hList = createList("a");
    const HOBJ hProp = registerProp(hList, "p");
    char buffer[64];
    std::memset(buffer, 'x', sizeof(buffer));
    ParamRecord out{};
    out.value.pcRep = buffer;
    ParamRecord inputs[2] = {intRecord(0), intRecord(static_cast<int32_t>(c.value))};
    inputs[0].value.uintRep = c.bufferSize;
    const bool addressesNothing = c.id == pidVisibilityValueText || c.id == pidRepresentationValueText;
    const int code =
        zvCompGetParam(addressesNothing ? INVALID_ID : hProp, c.id, inputs, addressesNothing ? 2 : 1, &out, 1, 0);
    EXPECT_EQ(code, c.expectedCode);
    EXPECT_STREQ(buffer, c.expectedBuffer);
    if (code == 0) {
        EXPECT_EQ(out.type, prtString);
    } else {
        const std::string expected = addressesNothing
                                         ? "The user supplied input buffer was too small for the result"
                                         : "The user supplied input buffer was too small for the result while "
                                           "accessing component p";
        EXPECT_EQ(lastErrorText(), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZvCompGetParamBufferText,
    ::testing::Values(
        BufferTextCase{"VisibilityValueFits", pidVisibilityValueText, 64, 2, 0, "Guru"},
        BufferTextCase{"VisibilityValueTooSmall", pidVisibilityValueText, 4, 2, KELVANE_INPUT_BUFFER_TOO_SMALL, "Gur"},
        BufferTextCase{"RepresentationValueFits", pidRepresentationValueText, 64, 5, 0, "HexNumber"},
        BufferTextCase{"TypeTextFits", pidTypeText, 64, 0, 0, "32 bit integer property"},
        BufferTextCase{"TypeTextTooSmall", pidTypeText, 10, 0, KELVANE_INPUT_BUFFER_TOO_SMALL, "32 bit in"},
        BufferTextCase{"VisibilityTextFits", pidVisibilityText, 9, 0, 0, "Beginner"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZvCompGetParam, TextIdsWithTwoInputsRejectOtherCounts)
{
    char buffer[64] = {};
    ParamRecord out{};
    out.value.pcRep = buffer;
    ParamRecord input = intRecord(64);
    EXPECT_EQ(zvCompGetParam(INVALID_ID, pidVisibilityValueText, &input, 1, &out, 1, 0), KELVANE_WRONG_PARAM_COUNT);
    EXPECT_EQ(lastErrorText(), "Wrong parameter count. Expected: 2, got: 1.");
}

TEST_F(ZvCompGetParam, DictEntryNeedsTwoOutputRecordsAndADictionary)
{
    const HOBJ hList = createList("a");
    const HOBJ hProp = registerProp(hList, "p");
    ParamRecord outputs[2] = {};
    ParamRecord input = intRecord(0);
    EXPECT_EQ(zvCompGetParam(hProp, pidDictEntry, &input, 1, outputs, 1, 0), KELVANE_WRONG_PARAM_COUNT);
    EXPECT_EQ(lastErrorText(), "Wrong parameter count. Expected: 2, got: 1.");
    EXPECT_EQ(zvCompGetParam(hProp, pidDictEntry, &input, 1, outputs, 2, 0),
              KELVANE_PROP_TRANSLATION_TABLE_NOT_DEFINED);

    ASSERT_EQ(zvPropRegisterTranslationEntry(hProp, "On", 1, 1), 0);
    ASSERT_EQ(zvPropRegisterTranslationEntry(hProp, "Off", 0, 1), 0);
    input = intRecord(1);
    ASSERT_EQ(zvCompGetParam(hProp, pidDictEntry, &input, 1, outputs, 2, 0), 0) << lastErrorText();
    EXPECT_EQ(outputs[0].type, prtString);
    EXPECT_STREQ(outputs[0].value.pcRep, "Off");
    EXPECT_EQ(outputs[1].type, prtInt);
    EXPECT_EQ(outputs[1].value.intRep, 0);
    input = intRecord(2);
    EXPECT_EQ(zvCompGetParam(hProp, pidDictEntry, &input, 1, outputs, 2, 0), KELVANE_INVALID_INPUT_PARAMETER);
}

struct PathCase
{
    const char* name;
    const char* path;
    int expectedCode;
    const char* expectedList; // name of the list found, or null
};

class ZvCompGetParamListByPath : public CCApiTest, public ::testing::WithParamInterface<PathCase>
{
};

TEST_P(ZvCompGetParamListByPath, WalksListsAndSkipsEmptyPieces)
{
    const PathCase& c = GetParam();
    HOBJ hTopEntry = 0;
    const HOBJ hTop = createList("top", 0, &hTopEntry);
    const HOBJ hA = createList("a", 0, nullptr, hTop);
    createList("b", 0, nullptr, hA);
    registerProp(hA, "p");
    ParamRecord out{};
    const int code = getParam(hTopEntry, pidListByPath, &out, {textRecord(c.path)});
    ASSERT_EQ(code, c.expectedCode) << lastErrorText();
    if (code != 0)
        return;
    if (!c.expectedList) {
        EXPECT_EQ(out.value.hObj, INVALID_ID);
        return;
    }
    ParamRecord name{};
    ASSERT_EQ(getParam(out.value.hObj, pidName, &name), 0);
    EXPECT_STREQ(name.value.pcRep, c.expectedList);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZvCompGetParamListByPath,
                         ::testing::Values(PathCase{"DoubledAndTrailingSlash", "a//b/", 0, "b"},
                                           PathCase{"LeadingSlash", "/a", 0, "a"},
                                           PathCase{"NoPieces", "//", 0, nullptr},
                                           PathCase{"LastPieceIsAProperty", "a/p", KELVANE_NOT_A_LIST, nullptr},
                                           PathCase{"MissingPiece", "a/x", KELVANE_COMPONENT_NOT_FOUND, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

class ZvCompGetParamUnsupported : public CCApiTest, public ::testing::WithParamInterface<int32_t>
{
};

TEST_P(ZvCompGetParamUnsupported, FailsWithUnsupportedParameter)
{
    const HOBJ hList = createList("a");
    const HOBJ hProp = registerProp(hList, "p");
    ParamRecord out{};
    EXPECT_EQ(getParam(hProp, GetParam(), &out), KELVANE_UNSUPPORTED_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Unsupported parameter");
}

INSTANTIATE_TEST_SUITE_P(Ids, ZvCompGetParamUnsupported, ::testing::Values(0, 16, 35, 50, 55),
                         [](const auto& info) { return "Id" + std::to_string(info.param); });

TEST_F(ZvCompGetParam, MissingInputRecordIsRefused)
{
    const HOBJ hList = createList("a");
    ParamRecord out{};
    EXPECT_EQ(zvCompGetParam(hList, pidEntryByName, nullptr, 0, &out, 1, 0), KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(getParam(hList, pidHasEntry, &out, {textRecord(nullptr)}), KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(zvCompGetParam(hList, pidName, nullptr, 0, nullptr, 0, 0), KELVANE_INVALID_INPUT_PARAMETER);
}

TEST_F(ZvCompGetParam, IsInheritedUntilTheDerivedListHasItsOwnCopy)
{
    const HOBJ hBase = createList("base");
    const HOBJ hProp = registerProp(hBase, "p", 1, 1, cfReadAccess | cfWriteAccess);
    HOBJ hDerived = 0;
    ASSERT_EQ(zvPropListDerive(&hDerived, hBase, "derived", 1), 0);
    const HOBJ hInDerived = (hDerived & 0xFFFF0000u) | (hProp & 0xFFFFu);
    EXPECT_EQ(uintParam(hInDerived, pidIsInherited), 1u);
    EXPECT_EQ(uintParam(hProp, pidIsInherited), 0u);
    ASSERT_EQ(setParam(hInDerived, pidValueCount, intRecord(3), 1), 0) << lastErrorText();
    EXPECT_EQ(uintParam(hInDerived, pidIsInherited), 0u);
    EXPECT_EQ(uintParam(hInDerived, pidValueCount), 3u);
    EXPECT_EQ(uintParam(hProp, pidValueCount), 1u);
}

struct SetCase
{
    const char* name;
    int32_t id;
    int accessSelector;
    int expectedCode;
};

class ZvCompSetParamRights : public CCApiTest, public ::testing::WithParamInterface<SetCase>
{
};

TEST_P(ZvCompSetParamRights, ChecksTheAccessSelector)
{
    const SetCase& c = GetParam();
    const HOBJ hList = createList("a");
    const HOBJ hProp = registerProp(hList, "p", 1, 1, cfReadAccess);
    ParamRecord record{};
    switch (c.id) {
    case pidDocString:
    case pidDisplayName:
        record = textRecord("text");
        break;
    case pidUserData:
    case pidSharedUserData:
        record = wordRecord(0x1234);
        break;
    default:
        record = intRecord(1);
        record.value.uintRep = 2;
        break;
    }
    EXPECT_EQ(setParam(hProp, c.id, record, c.accessSelector), c.expectedCode) << lastErrorText();
    if (c.expectedCode == KELVANE_NO_WRITE_RIGHTS) {
        EXPECT_EQ(lastErrorText(), "No write rights for component 'p'");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZvCompSetParamRights,
    ::testing::Values(SetCase{"DocStringAsUser", pidDocString, 0, KELVANE_NO_WRITE_RIGHTS},
                      SetCase{"DocStringAsDriver", pidDocString, 1, 0},
                      SetCase{"DisplayNameAsUser", pidDisplayName, 0, KELVANE_NO_WRITE_RIGHTS},
                      SetCase{"UserDataAsUser", pidUserData, 0, KELVANE_NO_WRITE_RIGHTS},
                      SetCase{"UserDataAsDriver", pidUserData, 1, 0},
                      SetCase{"SharedUserDataAsUser", pidSharedUserData, 0, KELVANE_NO_WRITE_RIGHTS},
                      SetCase{"SharedUserDataAsDriver", pidSharedUserData, 1, 0},
                      SetCase{"VisibilityAsUser", pidVisibility, 0, KELVANE_NO_WRITE_RIGHTS},
                      SetCase{"VisibilityAsDriver", pidVisibility, 1, 0},
                      SetCase{"RepresentationAsUser", pidRepresentation, 0, KELVANE_NO_WRITE_RIGHTS},
                      SetCase{"RepresentationAsDriver", pidRepresentation, 1, 0},
                      SetCase{"TypeIsNotSettable", pidType, 1, KELVANE_UNSUPPORTED_PARAMETER}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZvCompSetParam, UserDataWordsReadBackAfterADriverSetThem)
{
    const HOBJ hList = createList("a");
    const HOBJ hProp = registerProp(hList, "p");
    ASSERT_EQ(setParam(hProp, pidUserData, wordRecord(0x1122334455667788), 1), 0);
    ASSERT_EQ(setParam(hProp, pidSharedUserData, wordRecord(0x42), 1), 0);
    ParamRecord out{};
    ASSERT_EQ(getParam(hProp, pidUserData, &out), 0);
    EXPECT_EQ(out.type, prtUserData);
    EXPECT_EQ(out.value.int64Rep, 0x1122334455667788);
    ASSERT_EQ(getParam(hProp, pidSharedUserData, &out), 0);
    EXPECT_EQ(out.type, prtPointer);
    EXPECT_EQ(out.value.int64Rep, 0x42);
    EXPECT_EQ(setParam(hProp, pidUserData, wordRecord(0), 0), KELVANE_NO_WRITE_RIGHTS);
    ASSERT_EQ(getParam(hProp, pidUserData, &out), 0);
    EXPECT_EQ(out.value.int64Rep, 0x1122334455667788);
}

TEST_F(ZvCompSetParam, WrongInputCountChangesNothing)
{
    const HOBJ hList = createList("a");
    const HOBJ hProp = registerProp(hList, "p");
    ParamRecord records[2] = {intRecord(1), intRecord(1)};
    EXPECT_EQ(zvCompSetParam(hProp, pidChangeHandlerSuppressed, records, 2, 1), KELVANE_WRONG_PARAM_COUNT);
    EXPECT_EQ(lastErrorText(), "Wrong parameter count. Expected: 1, got: 2.");
    EXPECT_EQ(uintParam(hProp, pidChangeHandlerSuppressed), 0u);
    EXPECT_EQ(zvCompSetParam(hProp, pidDocString, nullptr, 1, 1), KELVANE_INVALID_INPUT_PARAMETER);
}

TEST_F(ZvCompSetParam, DocStringOfAnInheritedComponentIsRefused)
{
    const HOBJ hBase = createList("base");
    const HOBJ hProp = registerProp(hBase, "p", 1, 1, cfReadAccess | cfWriteAccess);
    HOBJ hDerived = 0;
    ASSERT_EQ(zvPropListDerive(&hDerived, hBase, nullptr, 1), 0);
    const HOBJ hInDerived = (hDerived & 0xFFFF0000u) | (hProp & 0xFFFFu);
    EXPECT_EQ(setParam(hInDerived, pidDocString, textRecord("doc"), 1), KELVANE_NO_WRITE_RIGHTS);
    EXPECT_EQ(lastErrorText(), "No write rights for component 'p'(Derived features cannot modify this parameter)");
    ASSERT_EQ(setParam(hProp, pidDocString, textRecord("doc"), 1), 0);
    ParamRecord out{};
    ASSERT_EQ(getParam(hInDerived, pidDocString, &out), 0);
    EXPECT_STREQ(out.value.pcRep, "doc");
}

int g_updateRequests = 0;

int countUpdateRequest(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    ++g_updateRequests;
    return 0;
}

TEST_F(ZvCompSetParam, InvalidateMakesTheNextFlagsQueryRunTheUpdateRequestOnce)
{
    g_updateRequests = 0;
    const HOBJ hList = createList("a");
    const HOBJ hProp = registerProp(hList, "p");
    uint64_t hCallback = 0;
    ASSERT_EQ(zvCompCreateCallback(ctUpdateRequest, countUpdateRequest, nullptr, 0, &hCallback, 1), 0);
    ASSERT_EQ(zvCompAttachCallback(hProp, hCallback, 1), 0);
    ASSERT_EQ(zvCompSetParam(hProp, pidInvalidate, nullptr, 0, 1), 0) << lastErrorText();
    EXPECT_EQ(g_updateRequests, 0);
    uintParam(hProp, pidFlags);
    uintParam(hProp, pidFlags);
    EXPECT_EQ(g_updateRequests, 1);
    EXPECT_EQ(zvCompDeleteCallback(hCallback, 1), 0);
}

TEST_F(ZvCompSetParam, FlagsChangeOneModifiableBit)
{
    const HOBJ hList = createList("a");
    const HOBJ hProp = registerProp(hList, "p", 1, 1, cfReadAccess);
    ParamRecord records[2] = {intRecord(1), intRecord(cfInvisible)};
    ASSERT_EQ(zvCompSetParam(hProp, pidFlags, records, 2, 1), 0) << lastErrorText();
    EXPECT_EQ(uintParam(hProp, pidFlags), static_cast<uint32_t>(cfReadAccess | cfInvisible));
    EXPECT_EQ(zvCompSetParam(hProp, pidFlags, records, 2, 0), KELVANE_NO_WRITE_RIGHTS);
}

} // namespace
} // namespace zv::test
