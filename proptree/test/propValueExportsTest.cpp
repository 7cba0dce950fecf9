/*
 * Exercises the C functions that write, validate, remove and read property values, including
 * binary blocks, dictionaries and text. Values travel in slot arrays described by a view of type,
 * count and slots. The tests look at the returned code, the last error text and the state of the
 * property afterwards, because a call that reports an error may still have changed something.
 */
#include "capiTestHelpers.h"

#include <cstring>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using ZvPropSetVal = CCApiTest;
using ZvPropValidateVal = CCApiTest;
using ZvPropGetValAsBinaryDataEx = CCApiTest;
using ZvPropGetTranslationTable = CCApiTest;
using ZvPropGetValAsStringEx = CCApiTest;

// Any nonzero result would do; 5 is easy to recognise when it comes back from the write.
int returnFive(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    return 5;
}

TEST_F(ZvPropSetVal, UnknownModeIsUnsupportedAfterTheDerivedCopyWasMade)
{
    const HOBJ hBase = createList("base");
    const HOBJ hProp = registerProp(hBase, "p", 1, 1, cfReadAccess | cfWriteAccess);
    HOBJ hDerived = 0;
    ASSERT_EQ(zvPropListDerive(&hDerived, hBase, nullptr, 1), 0);
    // The derived list uses the indices of its base, so the handle joins the derived list's ID
    // with the index of the base property.
    const HOBJ hInDerived = (hDerived & 0xFFFF0000u) | (hProp & 0xFFFFu);
    ZvValSlot slot{};
    ZvValBufferView view{1, 1, &slot};
    EXPECT_EQ(zvPropSetVal(hInDerived, &view, 0, 3, nullptr, 0, 1), KELVANE_UNSUPPORTED_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Unsupported parameter");
    // The mode is rejected late: the property has already become the derived list's own, although
    // the call failed.
    EXPECT_EQ(uintParam(hInDerived, pidIsInherited), 0u);
    EXPECT_EQ(zvPropSetVal(hInDerived, nullptr, 0, 1, nullptr, 0, 1), KELVANE_INVALID_INPUT_PARAMETER);
}

TEST_F(ZvPropSetVal, ChangeHandlerResultIsReturnedWithAnEmptyText)
{
    const HOBJ hList = createList("a");
    const HOBJ hProp = registerProp(hList, "p");
    const HOBJ hHandler = registerMethod(hList, "apply@i", returnFive);
    ASSERT_EQ(zvCompRegisterCallback(hProp, hHandler, ctChanged, 1), 0);
    // The handler's result becomes the result of the write, yet the value is stored: the property
    // reads 12 afterwards. A nonzero code from a write is therefore no proof that the old value is
    // still there.
    EXPECT_EQ(writeInt(hProp, 12), 5);
    EXPECT_EQ(lastErrorCode(), 5);
    EXPECT_EQ(lastErrorText(), "");
    EXPECT_EQ(readInt(hProp), 12);
}

TEST_F(ZvPropSetVal, UserSelectorCannotWriteAReadOnlyProperty)
{
    const HOBJ hList = createList("a");
    const HOBJ hProp = registerProp(hList, "p", 1, 1, cfReadAccess);
    // The last argument selects on whose behalf the write runs. With 0 the missing write flag
    // blocks it, with 1 the same write succeeds. Dictionary entries follow the same rule.
    EXPECT_EQ(writeInt(hProp, 4, 0, 0), KELVANE_NO_WRITE_RIGHTS);
    EXPECT_EQ(readInt(hProp), 0);
    EXPECT_EQ(writeInt(hProp, 4, 0, 1), 0);
    EXPECT_EQ(zvPropRegisterTranslationEntry(hProp, "x", 1, 0), KELVANE_NO_WRITE_RIGHTS);
}

TEST_F(ZvPropValidateVal, ReportsDictionaryAndLimitFailuresWithoutStoring)
{
    const HOBJ hList = createList("a");
    const HOBJ hDict = registerProp(hList, "mode");
    ASSERT_EQ(zvPropRegisterTranslationEntry(hDict, "Off", 0, 1), 0);
    ASSERT_EQ(zvPropRegisterTranslationEntry(hDict, "On", 1, 1), 0);
    ZvValSlot slot{};
    // The dictionary knows 0 and 1, so 2 is no permitted value. This failure leaves the error text
    // empty, unlike the limit failure below.
    slot.intVal = 2;
    ZvValBufferView view{1, 1, &slot};
    EXPECT_EQ(zvPropValidateVal(hDict, &view, 0, 1, nullptr, 0, 0), KELVANE_INVALID_PROP_VALUE);
    EXPECT_EQ(lastErrorText(), "");

    const HOBJ hLimited = registerProp(hList, "gain");
    // Index -1 addresses the upper limit and not a value, so the property itself still reads 0
    // later. With the limit at 10, 11 is too large and 9 passes.
    ASSERT_EQ(writeInt(hLimited, 10, -1), 0);
    slot.intVal = 11;
    EXPECT_EQ(zvPropValidateVal(hLimited, &view, 0, 1, nullptr, 0, 0), KELVANE_PROP_VAL_TOO_LARGE);
    EXPECT_FALSE(lastErrorText().empty());
    EXPECT_EQ(readInt(hLimited), 0);
    slot.intVal = 9;
    EXPECT_EQ(zvPropValidateVal(hLimited, &view, 0, 1, nullptr, 0, 0), 0);
    EXPECT_EQ(zvPropValidateVal(hLimited, nullptr, 0, 1, nullptr, 0, 0), KELVANE_INVALID_INPUT_PARAMETER);
}

TEST_F(ZvPropGetValAsBinaryDataEx, WritesTheBlockSizeOrKeepsTheCallersSize)
{
    const HOBJ hList = createList("a");
    const HOBJ hProp = registerProp(hList, "blob", 4, 1, cfReadAccess | cfContainsBinaryData);
    std::vector<unsigned char> block(40);
    // Multiplying by the odd number 7 gives 40 different bytes even after wrapping at 256, so a
    // shifted or shortened copy would be noticed.
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<unsigned char>(i * 7);
    ZvValSlot slot{};
    slot.ptrVal = block.data();
    ZvValBufferView view{4, 1, &slot};
    // The slot holds just a pointer to the block. Its length has to come along in a separate
    // record.
    ParamRecord size{};
    size.type = prtUInt;
    size.value.uintRep = 40;
    ASSERT_EQ(zvPropSetVal(hProp, &view, 0, 2, &size, 1, 1), 0) << lastErrorText();

    std::vector<unsigned char> buffer(100);
    // Goes in as the capacity and comes back as the block size, here 100 and then 40.
    uint32_t bufferSize = 100;
    ASSERT_EQ(zvPropGetValAsBinaryDataEx(hProp, buffer.data(), &bufferSize, 0, 0), 0) << lastErrorText();
    EXPECT_EQ(bufferSize, 40u);
    EXPECT_EQ(std::memcmp(buffer.data(), block.data(), 40), 0);
    bufferSize = 10;
    EXPECT_EQ(zvPropGetValAsBinaryDataEx(hProp, buffer.data(), &bufferSize, 0, 0), KELVANE_INPUT_BUFFER_TOO_SMALL);
    // Unlike the text export, this call does not report the size it needs when the buffer is too
    // small. The caller can ask for pidBinaryDataSize instead, as done below.
    EXPECT_EQ(bufferSize, 10u);
    EXPECT_EQ(zvPropGetValAsBinaryDataEx(hProp, buffer.data(), nullptr, 0, 0), KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid destination buffer size pointer");
    // This variant takes the size by value; 40 bytes are an exact fit and 39 are one too few.
    EXPECT_EQ(zvPropGetValAsBinaryData(hProp, buffer.data(), 40, 0, 0), 0);
    EXPECT_EQ(zvPropGetValAsBinaryData(hProp, buffer.data(), 39, 0, 0), KELVANE_INPUT_BUFFER_TOO_SMALL);
    ParamRecord valueIndex = intRecord(0);
    ParamRecord blockSize{};
    ASSERT_EQ(zvCompGetParam(hProp, pidBinaryDataSize, &valueIndex, 1, &blockSize, 1, 0), 0);
    EXPECT_EQ(blockSize.value.uintRep, 40u);
}

TEST_F(ZvPropGetTranslationTable, CopiesEntriesOrRefusesMismatchedViews)
{
    const HOBJ hList = createList("a");
    const HOBJ hProp = registerProp(hList, "mode");
    ZvValSlot names[4] = {};
    ZvValSlot values[4] = {};
    ZvValBufferView nameView{4, 3, names};
    ZvValBufferView valueView{1, 3, values};
    // A marker: with an empty dictionary the call succeeds and leaves the slots untouched.
    names[0].raw = 0x55;
    EXPECT_EQ(zvPropGetTranslationTable(hProp, &nameView, &valueView, 0), 0);
    EXPECT_EQ(names[0].raw, 0x55u);

    const char* entries[] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(zvPropRegisterTranslationEntry(hProp, entries[i], 10 + i, 1), 0);
    ASSERT_EQ(uintParam(hProp, pidDictSize), 4u);
    EXPECT_EQ(zvPropGetTranslationTable(hProp, &nameView, &valueView, 0), KELVANE_SIZE_MISMATCH);
    EXPECT_EQ(lastErrorText(), "Size mismatch! string rep size: 3, val rep size: 3, dictionary size: 4");
    // The arrays have had four slots from the start, so raising the counts to the dictionary size
    // is enough. The entries then arrive in the order of registration, with values 10 to 13.
    nameView.count = 4;
    valueView.count = 4;
    ASSERT_EQ(zvPropGetTranslationTable(hProp, &nameView, &valueView, 0), 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(names[i].textVal, entries[i]);
        EXPECT_EQ(values[i].intVal, 10 + i);
    }
}

TEST_F(ZvPropGetValAsStringEx, SizeQueryAndTooSmallBuffer)
{
    const HOBJ hList = createList("a");
    const HOBJ hProp = registerProp(hList, "p");
    ASSERT_EQ(writeInt(hProp, 1234), 0);
    size_t size = 0;
    // Without a buffer the call is a size query. The size includes the terminating zero: "1234"
    // needs 5.
    ASSERT_EQ(zvPropGetValAsStringEx(hProp, nullptr, nullptr, &size, 0, 0), 0);
    EXPECT_EQ(size, 5u);
    char buffer[8] = {};
    // Room for the digits but not for the terminating zero. The call fails and raises size to the
    // required 5.
    size = 4;
    EXPECT_EQ(zvPropGetValAsStringEx(hProp, "", buffer, &size, 0, 0), KELVANE_INPUT_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(zvPropGetValAsString(hProp, nullptr, buffer, sizeof(buffer), 0, 0), 0);
    EXPECT_STREQ(buffer, "1234");
    EXPECT_EQ(zvPropGetValAsStringEx(hProp, nullptr, buffer, nullptr, 0, 0), KELVANE_INVALID_INPUT_PARAMETER);
}

TEST_F(ZvPropSetVal, RemoveValShiftsTheLaterValues)
{
    const HOBJ hList = createList("a");
    const HOBJ hProp = registerProp(hList, "p", 1, 5, cfReadAccess | cfWriteAccess);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(writeInt(hProp, 10 * i, i), 0);
    // Of 0, 10, 20, 30, 40 the value at index 2 goes. The later ones move down, so index 2 reads
    // 30 and index 3 reads 40.
    ASSERT_EQ(zvPropRemoveVal(hProp, 2, 1), 0) << lastErrorText();
    EXPECT_EQ(uintParam(hProp, pidValueCount), 4u);
    EXPECT_EQ(readInt(hProp, 2), 30);
    EXPECT_EQ(readInt(hProp, 3), 40);
}

} // namespace
} // namespace zv::test
