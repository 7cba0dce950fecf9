// The object functions on a list tree built directly in the property tree.
#include "quandorTestEnvironment.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// Calls the OBJ_ functions on a small property tree that the fixture builds directly with zvProp
// calls, so these tests need no device. SetUp creates a root list with properties of several value
// types and a nested list and keeps their handles. The tests pass those handles to the function
// under test and check the return code, the output arguments and the last error text. Two
// parameterized suites run one body over a table of text getters or of handles. The last test
// stands apart: it installs a plug-in and runs a separate program, which gets this process's
// environment through environ.
extern char** environ;

namespace quandortest {
namespace {

// The fixture's lists and properties get both flags because the tests write values and read them
// back; the method registered in the Execute test gets cfReadAccess alone.
constexpr uint32_t kWritable = cfReadAccess | cfWriteAccess;
// Passed as the type of "Big", where the other properties take a prt constant. ValuesRoundTrip
// stores 1 << 40 in it, which 32 bits can't hold.
constexpr int kValueTypeInt64 = 5;

// "ObjTest" with "Width" (int), "Values" (int, 4 values), "Gain" (double, dictionary Low 1.5 / High 2.5),
// "Mode" (int, dictionary Off 0 / Continuous 1 / SingleFrame 2), "Big" (int64), "Text" (string), "Blob" (string
// with binary data) and the list "Sub" holding "Entry" (int).
class ObjExports : public QuandorTest
{
protected:
    // Runs anew before each test. A failing ASSERT ends it at once and gtest then skips the test
    // body, so no test works on a tree whose lists or dictionaries are incomplete.
    void SetUp() override
    {
        // The base goes up first here and down last in TearDown, so the tree exists only while the
        // base environment does.
        QuandorTest::SetUp();
        ASSERT_EQ(zvPropListCreate(&m_hList, "ObjTest", 0, kWritable, kFullAccess), 0);
        // Searches start at a list's entry in its owner.
        m_hListEntry = 0xFFFE;
        // Hangs the list into owner 0. m_hList names the list itself and m_hListEntry its place in
        // the owner; the path searches need the second, and TearDown removes it.
        ASSERT_EQ(zvPropListRegisterList(0, m_hList, &m_hListEntry, kFullAccess), 0);
        m_hWidth = prop("Width", prtInt, 1);
        m_hValues = prop("Values", prtInt, 4);
        m_hGain = prop("Gain", prtDouble, 1);
        m_hMode = prop("Mode", prtInt, 1);
        m_hBig = prop("Big", kValueTypeInt64, 1);
        m_hText = prop("Text", prtString, 1);
        // Same value type as "Text"; the extra flag sets it apart for the OBJ_SetBinary test.
        m_hBlob = prop("Blob", prtString, 1, cfContainsBinaryData);
        double low = 1.5;
        double high = 2.5;
        int64_t bits = 0;
        // Dictionary values are registered as 64-bit integers, so the double's bit pattern is
        // copied unchanged. A plain conversion would turn 1.5 into 1.
        std::memcpy(&bits, &low, sizeof(bits));
        ASSERT_EQ(zvPropRegisterTranslationEntry(m_hGain, "Low", bits, kFullAccess), 0);
        std::memcpy(&bits, &high, sizeof(bits));
        ASSERT_EQ(zvPropRegisterTranslationEntry(m_hGain, "High", bits, kFullAccess), 0);
        // The order of registration gives the index used in DictionaryEntries: index 2 is
        // "SingleFrame". Each value here equals its index.
        for (const auto& [name, value] : {std::pair{"Off", 0}, std::pair{"Continuous", 1}, std::pair{"SingleFrame", 2}})
            ASSERT_EQ(zvPropRegisterTranslationEntry(m_hMode, name, value, kFullAccess), 0);
        HOBJ hSub = INVALID_ID;
        ASSERT_EQ(zvPropListCreate(&hSub, "Sub", 0, kWritable, kFullAccess), 0);
        m_hSub = 0xFFFF;
        // As with the root, hSub names the list and m_hSub its entry in the owner. The tests keep
        // the entry, which is also what OBJ_GetParent returns for "Entry".
        ASSERT_EQ(zvPropListRegisterList(m_hList, hSub, &m_hSub, kFullAccess), 0);
        m_hEntry = 0xFFFF;
        // Registration takes the list's own handle hSub, not the entry m_hSub.
        ASSERT_EQ(zvPropListRegisterProp(hSub, "Entry", prtInt, 1, kWritable, nullptr, &m_hEntry, kFullAccess), 0);
    }
    void TearDown() override
    {
        // The result is not checked: gtest runs TearDown even after a failed SetUp, when there may
        // be no entry to remove.
        zvPropListRemoveComp(m_hListEntry, kFullAccess);
        QuandorTest::TearDown();
    }
    // Uses EXPECT because gtest's ASSERT macros return without a value and so don't compile in a
    // function with a result. A failed registration is reported, but SetUp carries on with
    // whatever h holds.
    HOBJ prop(const char* name, int type, unsigned count, uint32_t extraFlags = 0)
    {
        HOBJ h = 0xFFFF;
        EXPECT_EQ(zvPropListRegisterProp(m_hList, name, type, count, kWritable | extraFlags, nullptr, &h, kFullAccess),
                  0);
        return h;
    }
    // The OBJ_ functions take handles as int32_t while the tree calls use HOBJ. Results are cast
    // back to HOBJ before they are compared.
    static int32_t id(HOBJ h) { return static_cast<int32_t>(h); }

    HOBJ m_hList = INVALID_ID;
    HOBJ m_hListEntry = INVALID_ID;
    HOBJ m_hWidth = INVALID_ID;
    HOBJ m_hValues = INVALID_ID;
    HOBJ m_hGain = INVALID_ID;
    HOBJ m_hMode = INVALID_ID;
    HOBJ m_hBig = INVALID_ID;
    HOBJ m_hText = INVALID_ID;
    HOBJ m_hBlob = INVALID_ID;
    HOBJ m_hSub = INVALID_ID;
    HOBJ m_hEntry = INVALID_ID;
};

TEST_F(ObjExports, GetNameTruncatesIntoShortBuffer)
{
    // Filled without a terminator, so "Wid" can match only if the call wrote the zero byte at
    // index 3 itself.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(OBJ_GetName(id(m_hWidth), buffer, sizeof(buffer)), KELVANE_INPUT_BUFFER_TOO_SMALL);
    EXPECT_STREQ(buffer, "Wid");
    EXPECT_EQ(lastErrorText(), "Input buffer too small");
    // The exact fit: five letters and the terminator.
    char fits[6] = {};
    EXPECT_EQ(OBJ_GetName(id(m_hWidth), fits, sizeof(fits)), 0);
    EXPECT_STREQ(fits, "Width");
    // Two errors apply here, a null pointer and a size too small for "Width"; the null pointer is
    // the one reported.
    EXPECT_EQ(OBJ_GetName(id(m_hWidth), nullptr, 2), KELVANE_INVALID_INPUT_PARAMETER) << "even when it would not fit";
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pBuf'(NULL)");
}

// One getter and its label. The label becomes part of the test name and also decides which
// component the test asks.
struct TextGetterCase
{
    const char* name;
    // The OBJ_ getters share this parameter list, so they can be stored directly and called by one
    // test body.
    std::function<int(int32_t hObj, char* pBuf, size_t bufSize)> get;
};

class ObjTextGetter : public ObjExports, public ::testing::WithParamInterface<TextGetterCase>
{
};

// Calls the getter twice on the same component. The second call must return text, which shows that
// the first was refused for its size and not for want of a text.
TEST_P(ObjTextGetter, ZeroBufferSizeWritesNothing)
{
    ParamRecord text{};
    text.type = prtString;
    // The record holds a non-const pointer, hence the cast of the literal.
    text.value.pcRep = const_cast<char*>("Some text");
    for (const TComponentParamID param : {pidDocString, pidDisplayName})
        ASSERT_EQ(zvCompSetParam(m_hSub, param, &text, 1, kFullAccess), 0);
    ASSERT_EQ(zvCompSetParam(m_hSub, pidContentDescriptor, &text, 1, kFullAccess), 0);
    // The guard byte lies right before the buffer handed over.
    char memory[3] = {'g', 'b', 'b'};
    // The texts above are set on "Sub", which serves four of the getters. The format string is
    // asked of "Width", a property.
    const HOBJ hObj = std::string(GetParam().name) == "FormatString" ? m_hWidth : m_hSub;
    // The buffer starts at memory + 1. A terminator put at index bufSize - 1 would land on the
    // guard byte when bufSize is 0, and one put at index 0 would replace the first b.
    EXPECT_EQ(GetParam().get(id(hObj), memory + 1, 0), KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(lastErrorText(), "'bufSize' must not be 0");
    // The length is given because memory has no terminator.
    EXPECT_EQ(std::string(memory, sizeof(memory)), "gbb");
    char buffer[64] = {};
    EXPECT_EQ(GetParam().get(id(hObj), buffer, sizeof(buffer)), 0);
    EXPECT_NE(buffer[0], '\0');
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjTextGetter,
                         ::testing::Values(TextGetterCase{"Name", OBJ_GetName},
                                           TextGetterCase{"DisplayName", OBJ_GetDisplayName},
                                           TextGetterCase{"DocString", OBJ_GetDocString},
                                           TextGetterCase{"ContentDesc", OBJ_GetContentDesc},
                                           TextGetterCase{"FormatString", OBJ_GetFormatString}),
                         [](const ::testing::TestParamInfo<TextGetterCase>& info) {
                             // gtest builds the test name from this, so labels must be unique and
                             // consist of letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST_F(ObjExports, AttributeGettersWriteWhateverTheResult)
{
    // Starts at 77 so that the 0 after the call with handle -1 proves a write: the output is set
    // even though the call fails.
    uint32_t valCount = 77;
    EXPECT_EQ(OBJ_GetValCount(-1, &valCount), KELVANE_LIST_ID_INVALID);
    EXPECT_EQ(valCount, 0u);
    EXPECT_EQ(OBJ_GetValCount(id(m_hValues), &valCount), 0);
    EXPECT_EQ(valCount, 4u);
    EXPECT_EQ(OBJ_GetValCount(id(m_hValues), nullptr), KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pValCount'(NULL)");
    int32_t type = 0;
    EXPECT_EQ(OBJ_GetType(id(m_hGain), &type), 0);
    EXPECT_EQ(type, ctPropFloat);
    int32_t dictSize = 0;
    EXPECT_EQ(OBJ_GetDictSize(id(m_hMode), &dictSize), 0);
    EXPECT_EQ(dictSize, 3);
    int32_t hChild = -1;
    EXPECT_EQ(OBJ_GetFirstChild(id(m_hSub), &hChild), 0);
    EXPECT_EQ(static_cast<HOBJ>(hChild), m_hEntry);
    int32_t hParent = -1;
    EXPECT_EQ(OBJ_GetParent(id(m_hEntry), &hParent), 0);
    EXPECT_EQ(static_cast<HOBJ>(hParent), m_hSub);
    // The opposite of the value count: asking a property for its first child fails and leaves the
    // output as it was.
    hChild = 1234;
    EXPECT_NE(OBJ_GetFirstChild(id(m_hWidth), &hChild), 0) << "no list";
    EXPECT_EQ(hChild, 1234);
}

// One call of OBJ_CheckHandle. The handle is a function because the table is built before any
// SetUp has run, when the tree's handles don't exist yet.
struct CheckHandleCase
{
    const char* name;
    // Chooses the check and the error code: in the table an unusable handle gives
    // KELVANE_LIST_ID_INVALID in mode 1 and KELVANE_COMPONENT_ID_INVALID in mode 2. Mode 3 is
    // refused whatever the handle.
    int32_t mode;
    // From the handles of "Width" and of the list.
    std::function<int32_t(HOBJ hWidth, HOBJ hList)> handle;
    int expected;
    // Last error text after the call. It is "before" in the rows that succeed, since a passed
    // check leaves the last error alone.
    const char* text;
};

class ObjCheckHandle : public ObjExports, public ::testing::WithParamInterface<CheckHandleCase>
{
};

TEST_P(ObjCheckHandle, ReportsByMode)
{
    const CheckHandleCase& c = GetParam();
    // A known text put in beforehand tells a call that set no error from one that did.
    kelvaneSetLastError(-1, "before");
    EXPECT_EQ(OBJ_CheckHandle(c.handle(m_hWidth, m_hList), c.mode), c.expected);
    EXPECT_EQ(lastErrorText(), c.text);
}

// ComponentEmptySlot keeps the upper 16 bits of the list's handle and puts 0x50, which is 80, in
// the lower ones. The fixture registers eight components in that list, so the slot is expected to
// be empty although the list exists. 0x7FFE0000 stands for a list that isn't registered, and it
// fails in both modes with the same text but different codes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjCheckHandle,
    ::testing::Values(
        CheckHandleCase{"ListValid", 1, [](HOBJ hWidth, HOBJ) { return static_cast<int32_t>(hWidth); }, 0, "before"},
        CheckHandleCase{"ListUnregistered", 1, [](HOBJ, HOBJ) { return 0x7FFE0000; }, KELVANE_LIST_ID_INVALID,
                        "'hObj' does not refer to a valid component"},
        CheckHandleCase{"ComponentValid", 2, [](HOBJ hWidth, HOBJ) { return static_cast<int32_t>(hWidth); }, 0,
                        "before"},
        CheckHandleCase{"ComponentInvalidID", 2, [](HOBJ, HOBJ) { return -1; }, KELVANE_COMPONENT_ID_INVALID,
                        "'hObj' is set to 'INVALID_ID'"},
        CheckHandleCase{"ComponentEmptySlot", 2,
                        [](HOBJ, HOBJ hList) { return static_cast<int32_t>((hList & 0xFFFF0000u) | 0x50u); },
                        KELVANE_COMPONENT_ID_INVALID, "'hObj' does not refer to a valid component"},
        CheckHandleCase{"ComponentUnregisteredList", 2, [](HOBJ, HOBJ) { return 0x7FFE0000; },
                        KELVANE_COMPONENT_ID_INVALID, "'hObj' does not refer to a valid component"},
        CheckHandleCase{"Mode3", 3, [](HOBJ, HOBJ) { return 0; }, KELVANE_INVALID_INPUT_PARAMETER,
                        "Unsupported mode parameter for 'OBJ_CheckHandle': 3"}),
    [](const ::testing::TestParamInfo<CheckHandleCase>& info) { return std::string(info.param.name); });

TEST_F(ObjExports, GetHandleExFindsListEntryThroughPath)
{
    const int32_t hList = id(m_hListEntry);
    int32_t hFound = 0;
    // Depth 0 searches the list itself only, so the plain search misses "Sub/Entry".
    EXPECT_EQ(OBJ_GetHandleEx(hList, "Sub/Entry", &hFound, 0, 0), 0) << lastErrorText();
    EXPECT_EQ(static_cast<HOBJ>(hFound), m_hEntry);
    // Cleared before the next search so that a handle left from the last one can't satisfy the
    // check.
    hFound = 0;
    // Both bits: the name is a path of lists.
    EXPECT_EQ(OBJ_GetHandleEx(hList, "Sub", &hFound, 0x4 | 0x8, 0), 0) << lastErrorText();
    EXPECT_EQ(static_cast<HOBJ>(hFound), m_hSub);
    // With both bits the last part must be a list too. "Sub" is one, but "Entry" is an int
    // property, so the path fails at its end.
    EXPECT_EQ(OBJ_GetHandleEx(hList, "Sub/Entry", &hFound, 0x4 | 0x8, -1), KELVANE_NOT_A_LIST);
    // Depth -1 lets the plain search go down into "Sub", so the bare name is enough; at depth 0
    // the path was needed.
    EXPECT_EQ(OBJ_GetHandleEx(hList, "Entry", &hFound, 0, -1), 0);
    EXPECT_EQ(static_cast<HOBJ>(hFound), m_hEntry) << "found at depth";
    EXPECT_EQ(OBJ_GetHandleEx(hList, "Nope/Entry", &hFound, 0, 0), KELVANE_COMPONENT_NOT_FOUND);
    // A failed search writes -1 over the earlier handle; the null name below does the same.
    EXPECT_EQ(hFound, -1);
    hFound = 0;
    EXPECT_EQ(OBJ_GetHandleEx(hList, nullptr, &hFound, 0, 0), KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(hFound, -1);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pObjName'(NULL)");
    EXPECT_EQ(OBJ_GetHandleEx(hList, "Width", nullptr, 0, 0), KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'phObj'(NULL)");
}

// Filled by countChange through the user pointer. It must outlive the callback, so the test
// deletes the callback before its local variable goes away.
struct CallbackCount
{
    int calls = 0;
    HOBJ last = INVALID_ID;
};

void countChange(uint32_t hObj, void* pUserData)
{
    auto* pCount = static_cast<CallbackCount*>(pUserData);
    ++pCount->calls;
    pCount->last = hObj;
}

TEST_F(ObjExports, CallbacksOfChangedTypeOnly)
{
    uint64_t hCallback = 77;
    CallbackCount count;
    // Takes out what was logged so far, so the search below looks at text from the refused call.
    newLog();
    EXPECT_EQ(OBJ_CreateCallback(1, countChange, &count, &hCallback), KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Only 'ctChanged' callbacks can be registered by the user at the moment");
    EXPECT_EQ(hCallback, 77u) << "nothing created";
    EXPECT_NE(newLog().find("OBJ_CreateCallback("), std::string::npos);
    // Type 0 is the accepted one; the same arguments with type 1 were refused above.
    ASSERT_EQ(OBJ_CreateCallback(0, countChange, &count, &hCallback), 0) << lastErrorText();
    ASSERT_EQ(OBJ_AttachCallback(hCallback, id(m_hWidth)), 0);
    EXPECT_EQ(OBJ_SetI(id(m_hWidth), 640, 0), 0);
    EXPECT_EQ(count.calls, 1);
    EXPECT_EQ(count.last, m_hWidth);
    ASSERT_EQ(OBJ_DetachCallback(hCallback, id(m_hWidth)), 0);
    // 320 differs from the stored 640, so a count that stays at 1 is due to the detach and not to
    // an unchanged value.
    EXPECT_EQ(OBJ_SetI(id(m_hWidth), 320, 0), 0);
    EXPECT_EQ(count.calls, 1);
    EXPECT_EQ(OBJ_DeleteCallback(hCallback), 0);
}

TEST_F(ObjExports, ValuesRoundTrip)
{
    EXPECT_EQ(OBJ_SetI(id(m_hWidth), 640, 0), 0);
    int32_t width = 0;
    EXPECT_EQ(OBJ_GetI(id(m_hWidth), &width, 0), 0);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(OBJ_SetI64(id(m_hBig), int64_t{1} << 40, 0), 0);
    int64_t big = 0;
    EXPECT_EQ(OBJ_GetI64(id(m_hBig), &big, 0), 0);
    EXPECT_EQ(big, int64_t{1} << 40);
    // "Gain" has a dictionary, and 2.5 is its "High" entry. The number is exact in binary, so the
    // plain comparison below holds.
    EXPECT_EQ(OBJ_SetF(id(m_hGain), 2.5, 0), 0);
    double gain = 0;
    EXPECT_EQ(OBJ_GetF(id(m_hGain), &gain, 0), 0);
    EXPECT_EQ(gain, 2.5);
    EXPECT_EQ(OBJ_SetS(id(m_hText), "hello world", 0), 0);
    char text[6] = {};
    // Six bytes take five characters and the terminator. Unlike OBJ_GetName, this call returns 0
    // when it cuts the text.
    EXPECT_EQ(OBJ_GetS(id(m_hText), text, sizeof(text), 0), 0) << "truncated silently";
    EXPECT_STREQ(text, "hello");
    EXPECT_EQ(OBJ_GetS(id(m_hText), text, 0, 0), KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(lastErrorText(), "'bufSize' must not be 0");
    const int32_t values[] = {1, 2, 3};
    // Three values from index 1 on fill elements 1 to 3. Element 0 keeps its initial 0, so the
    // read below gives 0, 1, 2, 3.
    EXPECT_EQ(OBJ_SetIArray(id(m_hValues), values, 3, 1), 0);
    int32_t read[4] = {};
    EXPECT_EQ(OBJ_GetIArray(id(m_hValues), read, 4, 0), 0);
    EXPECT_EQ(std::vector<int32_t>(read, read + 4), (std::vector<int32_t>{0, 1, 2, 3}));
    char formatted[32] = {};
    // A null format gives plain decimal text; 640 is the value stored at the top of this test.
    EXPECT_EQ(OBJ_GetSFormatted(id(m_hWidth), formatted, sizeof(formatted), nullptr, 0), 0);
    EXPECT_STREQ(formatted, "640");
}

TEST_F(ObjExports, ArrayFunctionsRefuseZeroCountAndNull)
{
    const int32_t values[] = {9, 9};
    EXPECT_EQ(OBJ_SetIArray(id(m_hValues), values, 0, 0), KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(lastErrorText(), "'valCount' must not be 0");
    EXPECT_EQ(OBJ_SetIArray(id(m_hValues), nullptr, 2, 0), KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pVal'(NULL)");
    // Starts at -1 so that the zeros must come from the property. A 9 would mean that one of the
    // refused calls had stored something.
    int32_t read[4] = {-1, -1, -1, -1};
    ASSERT_EQ(OBJ_GetIArray(id(m_hValues), read, 4, 0), 0);
    EXPECT_EQ(std::vector<int32_t>(read, read + 4), (std::vector<int32_t>{0, 0, 0, 0})) << "nothing written";
    EXPECT_EQ(OBJ_GetIArray(id(m_hValues), read, 0, 0), KELVANE_INVALID_INPUT_PARAMETER);
}

TEST_F(ObjExports, BinaryRoundTrip)
{
    // Zero bytes at the start and in the middle: code that treated the block as a C string would
    // see length 0.
    const unsigned char block[] = {0x00, 0xFF, 0x10, 0x00, 0x7F};
    ASSERT_EQ(OBJ_SetBinary(id(m_hBlob), block, sizeof(block), 0), 0) << lastErrorText();
    uint32_t size = 0;
    EXPECT_EQ(OBJ_GetBinaryBufferSize(id(m_hBlob), &size, 0), 0);
    EXPECT_EQ(size, sizeof(block));
    unsigned char read[8] = {};
    // Goes in as the capacity, 8, and comes back as the number of bytes stored, 5.
    unsigned int readSize = sizeof(read);
    ASSERT_EQ(OBJ_GetBinaryEx(id(m_hBlob), read, &readSize, 0), 0) << lastErrorText();
    EXPECT_EQ(readSize, sizeof(block));
    EXPECT_EQ(std::memcmp(read, block, sizeof(block)), 0);
    // The refused call must leave the stored block alone, so the size asked for next is still 5.
    EXPECT_EQ(OBJ_SetBinary(id(m_hBlob), block, -1, 0), KELVANE_INVALID_INPUT_PARAMETER) << "a negative size";
    EXPECT_EQ(OBJ_GetBinaryBufferSize(id(m_hBlob), &size, 0), 0);
    EXPECT_EQ(size, sizeof(block));
}

TEST_F(ObjExports, DictionaryEntries)
{
    char text[16] = {};
    int32_t value = -1;
    EXPECT_EQ(OBJ_GetIDictEntry(id(m_hMode), text, sizeof(text), &value, 2), 0);
    EXPECT_STREQ(text, "SingleFrame");
    EXPECT_EQ(value, 2);
    char shortText[4] = {'x', 'x', 'x', 'x'};
    value = -1;
    // Text and value are handled apart: "Continuous" needs 11 bytes and 4 are offered, so the text
    // is left untouched while the value is written.
    EXPECT_EQ(OBJ_GetIDictEntry(id(m_hMode), shortText, sizeof(shortText), &value, 1), KELVANE_INPUT_BUFFER_TOO_SMALL);
    EXPECT_EQ(std::string(shortText, 4), "xxxx") << "nothing copied";
    EXPECT_EQ(value, 1) << "the value still";
    EXPECT_EQ(OBJ_GetIDictEntry(id(m_hMode), shortText, 0, &value, 1), KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(lastErrorText(), "'bufSize' must not be 0");
    double gain = 0;
    EXPECT_EQ(OBJ_GetFDictEntry(id(m_hGain), text, sizeof(text), &gain, 1), 0);
    EXPECT_STREQ(text, "High");
    EXPECT_EQ(gain, 2.5);

    // Slot 1 is too short for "Continuous"; the values are all stored.
    char slot0[8] = {};
    char slot1[4] = {};
    char slot2[16] = {};
    char* slots[] = {slot0, slot1, slot2};
    int32_t values[3] = {-1, -1, -1};
    // The one size of 8 counts for each slot. "Off" needs 4 bytes and is copied; "Continuous"
    // needs 11 and "SingleFrame" 12, so both slots read as empty and the call reports the short
    // buffer.
    EXPECT_EQ(OBJ_GetIDictEntries(id(m_hMode), slots, 8, values, 3), KELVANE_INPUT_BUFFER_TOO_SMALL);
    EXPECT_STREQ(slot0, "Off");
    EXPECT_STREQ(slot1, "");
    EXPECT_STREQ(slot2, "") << "'SingleFrame' does not fit 8 bytes";
    EXPECT_EQ(std::vector<int32_t>(values, values + 3), (std::vector<int32_t>{0, 1, 2}));
    int32_t firstTwo[3] = {-1, -1, -1};
    // Without a text array a size of 0 is accepted. The count of 2 limits the values written, so
    // the third stays -1.
    EXPECT_EQ(OBJ_GetIDictEntries(id(m_hMode), nullptr, 0, firstTwo, 2), 0);
    EXPECT_EQ(std::vector<int32_t>(firstTwo, firstTwo + 3), (std::vector<int32_t>{0, 1, -1}));
    char* withNull[] = {nullptr, slot2, nullptr};
    // Null slots are skipped and a null value array is allowed, so one text can be fetched alone:
    // slot 1 of the array receives entry 1.
    EXPECT_EQ(OBJ_GetIDictEntries(id(m_hMode), withNull, sizeof(slot2), nullptr, 3), 0);
    EXPECT_STREQ(slot2, "Continuous");
}

// Static storage, so the text is still there after the allocator returns. The next call overwrites
// it.
char g_allocated[64];

// Copies exactly size bytes and adds no terminator. More than 64 bytes give null instead of a cut
// text.
char* callerAllocator(const char* pText, size_t size)
{
    if (size > sizeof(g_allocated))
        return nullptr;
    std::memcpy(g_allocated, pText, size);
    return g_allocated;
}

TEST_F(ObjExports, StringCopiesForTheCaller)
{
    char* pResult = nullptr;
    // With an allocator the result is the very pointer it returned. That memory belongs to the
    // caller and is not passed to OBJ_FreeSMemory.
    ASSERT_EQ(OBJ_GetSWithInplaceConstruction(id(m_hWidth), sqObjName, &pResult, callerAllocator, 0, 0), 0);
    EXPECT_EQ(pResult, g_allocated);
    EXPECT_STREQ(pResult, "Width");
    ASSERT_EQ(OBJ_SetS(id(m_hText), "value text", 0), 0);
    pResult = nullptr;
    // Without an allocator the call makes the copy itself, and the caller releases it with
    // OBJ_FreeSMemory.
    ASSERT_EQ(OBJ_GetSWithInplaceConstruction(id(m_hText), sqPropVal, &pResult, nullptr, 0, 0), 0);
    ASSERT_NE(pResult, nullptr);
    EXPECT_STREQ(pResult, "value text");
    EXPECT_EQ(OBJ_FreeSMemory(pResult), 0);
    EXPECT_EQ(OBJ_FreeSMemory(nullptr), 0);
    // Set to a non-null pointer first, so the null afterwards shows that the failed call cleared
    // it.
    pResult = g_allocated;
    EXPECT_EQ(OBJ_GetSWithInplaceConstruction(id(m_hText), static_cast<TOBJ_StringQuery>(7), &pResult, nullptr, 0, 0),
              KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Unsupported value(7) for calling 'OBJ_GetSWithInplaceConstruction'");
    EXPECT_EQ(pResult, nullptr);
    pResult = nullptr;
    // No doc string was set on "Sub" in this test. The result is an empty string rather than null,
    // and it too has to be freed.
    EXPECT_EQ(OBJ_GetSWithInplaceConstruction(id(m_hSub), sqObjDocString, &pResult, nullptr, 0, 0), 0);
    ASSERT_NE(pResult, nullptr);
    EXPECT_STREQ(pResult, "");
    OBJ_FreeSMemory(pResult);
}

TEST_F(ObjExports, ExecuteCallsMethodWithTextParameters)
{
    HOBJ hMethod = 0xFFFF;
    // Without captures the lambda converts to the plain function pointer that the registration
    // expects. It returns -1 unless exactly two parameters arrive.
    const auto add = [](HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord* pCaller, size_t count) -> int {
        return count == 2 ? pCaller[0].value.intRep + pCaller[1].value.intRep : -1;
    };
    ASSERT_EQ(zvPropListRegisterMethod(m_hList, "Add@iii", add, nullptr, 0, cfReadAccess, &hMethod, kFullAccess), 0);
    int32_t result = 0;
    // The text is split at the delimiter and handed over as two integers, 2 and 40. Their sum
    // arrives in result, while the return value only says whether the call worked.
    EXPECT_EQ(OBJ_Execute(id(hMethod), "2 40", " ", &result), 0) << lastErrorText();
    EXPECT_EQ(result, 42);
    char params[32] = {};
    EXPECT_EQ(OBJ_GetSParamList(id(hMethod), params, 3), 0);
    EXPECT_EQ(std::strlen(params), 2u) << "truncated silently";
}

// Runs program with this process's environment; its standard output and exit status.
std::pair<std::string, int> runProgram(const char* program)
{
    int pipeEnds[2] = {-1, -1};
    // Close-on-exec keeps the child from inheriting the original pipe ends. The copy that dup2
    // makes on standard output doesn't carry the flag and stays open.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return {"", -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    char* argv[] = {const_cast<char*>(program), nullptr};
    pid_t pid = -1;
    // posix_spawn returns its error number directly, and 0 means success.
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // This process must give up its write end before it reads; otherwise read would never report
    // the end of the output and the loop would hang.
    close(pipeEnds[1]);
    std::string output;
    char chunk[256];
    for (ssize_t count; spawned == 0 && (count = read(pipeEnds[0], chunk, sizeof(chunk))) > 0;)
        output.append(chunk, static_cast<size_t>(count));
    close(pipeEnds[0]);
    int status = -1;
    // Waits only after the output is drained: a child blocked on a full pipe would never exit. A
    // child ended by a signal gives -1 as its status.
    if (spawned != 0 || waitpid(pid, &status, 0) != pid)
        return {output, -1};
    return {output, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Uses the plain base fixture, as no hand-built tree is needed. This process doesn't call init
// itself; the program started here does the walking.
TEST_F(QuandorTest, CProgramWalksDevicesWithObjectFunctions)
{
    installPlugin("ardex_1_4_2");
    setKnob("zvArdex", "DEVICES", "SN-A,Fam,Prod,1;SN-B,Fam,Prod,2");
    const auto [output, status] = runProgram(ZV_LIST_DEVICES);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(lines(output), (std::vector<std::string>{deviceEntryName("zvArdex", 0) + " SN-A",
                                                       deviceEntryName("zvArdex", 1) + " SN-B"}));
}

} // namespace
} // namespace quandortest
