/*
 * Checks the list of pseudo features in the virtual camera: its order, flags, limits and defaults,
 * and the two methods it holds. The fixture builds a driver for each test and keeps the handle of
 * the list, and the tests then address entries by their position in it. Values are read and
 * written through the treecalls helpers, CComponentAccessor or the plain zv functions, whose
 * return code is 0 on success. The methods are called both through the property tree and directly
 * through their static stubs. Entry 13 leaves its result as text in entry 14, so the method tests
 * read that entry after the call.
 */
#include "virelo/CVirtualDeviceFunc.h"

#include "driverframework/propertyTreeCalls.h"
#include "osAbstraction/dataDirectories.h"

#include "vireloTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace zv::test {
namespace {

namespace tc = treecalls;

// Expected of the vectors at 6, 7, 8, 9 and 12. The string vector at 11 is compared with read,
// write and list display alone, without what kFlags7 adds to them.
constexpr uint32_t kFlags71 = kFlags7 | cfShouldBeDisplayedAsList;

class PseudoFeaturesTest : public VirtualCameraTest
{
protected:
    // The base fixture has to be set up before the driver is built, and the handles can only be
    // looked up in a driver that exists.
    void SetUp() override
    {
        VirtualCameraTest::SetUp();
        buildDriver();
        m_hEntry = entryIn(baseCamera(), CVirtualDeviceFunc::cePseudoFeatures);
        // The entry and the list behind it have separate handles: the doc string and the element
        // count are asked of the entry, the features are found in the list.
        m_hList = tc::listOf(m_hEntry);
    }

    // The index is the zero-based position in the list, so inserting or moving a feature shifts
    // the numbers used in all tests below.
    HOBJ entry(uint32_t index) const { return entryIn(m_hList, index); }
    uint32_t flagsOf(uint32_t index) const { return tc::getParam(entry(index), pidFlags).value.uintRep; }
    uint32_t valueCountOf(uint32_t index) const { return tc::getParam(entry(index), pidValueCount).value.uintRep; }

    HOBJ m_hEntry = INVALID_ID;
    HOBJ m_hList = INVALID_ID;
};

TEST_F(PseudoFeaturesTest, HoldsSixteenEntriesInOrder)
{
    EXPECT_EQ(CComponentAccessor(m_hEntry).getStringParam(pidDocString),
              "This list contains a lot of pretty useless features that are meant to check GUI behaviour etc.");
    EXPECT_EQ(elementCount(m_hEntry), 16u);
    // This order is what the literal indices elsewhere rely on, for example 13 for the method, 14
    // for its string buffer and 15 for the sleep method.
    const char* const names[] = {
        "PseudoCombinableProperty", "PseudoFileNameProperty", "Pseudo64BitIntProp",       "Pseudo64BitIntHexProp",
        "Pseudo64BitIPProp",        "PseudoBinaryProp",       "PseudoIntVectorProp",      "PseudoIntEnumVectorProp",
        "PseudoInt64VectorProp",    "PseudoFloatVectorProp",  "PseudoFloatEnumProp",      "PseudoStringVectorProp",
        "PseudoPointerVectorProp",  "PseudoMethod@iiIfs",     "PseudoMethodStringBuffer", "PseudoSleepMethod@i"};
    for (uint32_t i = 0; i < 16; ++i) {
        EXPECT_EQ(CComponentAccessor(entry(i)).getStringParam(pidName), names[i]) << i;
    }
    EXPECT_EQ(flagsOf(0), kFlags7 | cfAllowValueCombinations | cfAlwaysForceClone);
    EXPECT_EQ(flagsOf(5), cfReadAccess | cfWriteAccess | cfContainsBinaryData);
    EXPECT_EQ(flagsOf(11), cfReadAccess | cfWriteAccess | cfShouldBeDisplayedAsList);
    // Read access only: the text is filled by the method at 13, not by a property write.
    EXPECT_EQ(flagsOf(14), static_cast<uint32_t>(cfReadAccess));
    for (const uint32_t vector : {6u, 7u, 8u, 9u, 12u}) {
        EXPECT_EQ(flagsOf(vector), kFlags71) << vector;
    }
}

TEST_F(PseudoFeaturesTest, ValuesAndLimits)
{
    EXPECT_EQ(tc::readInt32(entry(0)), 8);
    char logDirectory[256] = {};
    getLogDirectory(logDirectory, sizeof(logDirectory));
    EXPECT_EQ(CComponentAccessor(entry(1)).readString(), logDirectory);
    // The same index argument selects a value when it is zero or more and a limit when it is one
    // of the kLimit constants.
    EXPECT_EQ(tc::readInt64(entry(2), tc::kLimitMinimum), -10000);
    EXPECT_EQ(tc::readInt64(entry(2), tc::kLimitMaximum), int64_t{1} << 51);
    // The maximum is 2^51 = 2251799813685248; one more is refused with an exception and not
    // clamped.
    EXPECT_THROW(tc::writeInt64(entry(2), (int64_t{1} << 51) + 1), Ezv);
    EXPECT_EQ(tc::readInt64(entry(3), tc::kLimitMinimum), 0);
    EXPECT_EQ(CComponentAccessor(entry(4)).readValueAsString(), "0xc0a80000");
    EXPECT_EQ(valueCountOf(6), 5u);
    const std::vector<int32_t> ints{0, 1, 512, 1000000000, 666};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tc::readInt32(entry(6), i), ints[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(dictionaryOf(entry(7)),
              (std::vector<std::pair<std::string, int32_t>>{{"First", 0}, {"Second", 2}, {"Third", 77}}));
    // The fourth value is 77, which the dictionary above names "Third".
    EXPECT_EQ(tc::readInt32(entry(7), 3), 77);
    EXPECT_EQ(tc::readInt64(entry(8), 0), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(tc::readInt64(entry(8), 2), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(CComponentAccessor(entry(9)).readValueAsString("", 2), "1000.00000");
    EXPECT_EQ(CComponentAccessor(entry(11)).readString(0), "Hello\nBrave New");
    EXPECT_EQ(CComponentAccessor(entry(11)).readString(2), "!");
    // The vector holds raw addresses of this fixture's own head and driver, so the check is for
    // identity and the values mean nothing once the fixture is gone.
    EXPECT_EQ(tc::readPointer(entry(12), 0), static_cast<void*>(&head()));
    EXPECT_EQ(tc::readPointer(entry(12), 1), static_cast<void*>(m_pDriver.get()));
    // Empty because no method has been called yet in this test's fresh driver.
    EXPECT_EQ(CComponentAccessor(entry(14)).readString(), "");
}

TEST_F(PseudoFeaturesTest, CombinablePropertyTakesSeveralFruitsAndDefaultsToKiwi)
{
    // 1 | 2 gives 3, which is accepted as one value because the entry carries
    // cfAllowValueCombinations.
    tc::writeInt32(entry(0), 1 | 2);
    EXPECT_EQ(tc::readInt32(entry(0)), 3);
    // Index -4 reads the default, which is still 8 although the current value is now 3.
    EXPECT_EQ(tc::readInt32(entry(0), -4), 8);
}

TEST_F(PseudoFeaturesTest, BinaryPropertyHoldsEightBytesAndTakesUpTo512)
{
    const HOBJ hBinary = entry(5);
    // The data size belongs to a single value of the property, so the query takes the value's
    // index, here 0, as an input record.
    ParamRecord index{};
    index.type = prtInt;
    index.value.intRep = 0;
    ParamRecord size{};
    ASSERT_EQ(zvCompGetParam(hBinary, pidBinaryDataSize, &index, 1, &size, 1, 1), 0);
    EXPECT_EQ(size.value.uintRep, 8u);
    EXPECT_EQ(tc::getParam(hBinary, pidMaxBinaryDataSize).value.uintRep, 512u);
    char content[16] = {};
    // Goes in as the capacity, 16, and comes back as the number of bytes delivered, 8. The string
    // below is built from that count and needs no terminator.
    uint32_t contentSize = sizeof(content);
    ASSERT_EQ(zvPropGetValAsBinaryDataEx(hBinary, content, &contentSize, 0, 1), 0);
    EXPECT_EQ(std::string(content, contentSize), "DEADBEEF");

    // The slot carries only a pointer, and the vector's bytes have no terminating zero, so the
    // length has to travel in a record of its own.
    const auto writeBinary = [hBinary](const std::vector<char>& bytes) {
        ZvValSlot slot{};
        slot.textVal = bytes.data();
        const ZvValBufferView view{tc::kTypeString, 1, &slot};
        ParamRecord bytesSize{};
        bytesSize.type = prtUInt;
        bytesSize.value.uintRep = static_cast<uint32_t>(bytes.size());
        return zvPropSetVal(hBinary, &view, 0, 2, &bytesSize, 1, 1);
    };
    EXPECT_EQ(writeBinary(std::vector<char>(512, '\x5a')), 0);
    ASSERT_EQ(zvCompGetParam(hBinary, pidBinaryDataSize, &index, 1, &size, 1, 1), 0);
    EXPECT_EQ(size.value.uintRep, 512u);
    // One byte above the maximum of 512 is refused through the return code.
    EXPECT_NE(writeBinary(std::vector<char>(513, '\x5a')), 0);
}

// With the rights of an application, as the device manager passes them on.
int setValueCountAsApplication(HOBJ hProp, uint32_t count)
{
    ParamRecord record{};
    record.type = prtUInt;
    record.value.uintRep = count;
    // The last argument is 0 here, while the other zv calls in this file end with 1.
    return zvCompSetParam(hProp, pidValueCount, &record, 1, 0);
}

TEST_F(PseudoFeaturesTest, StringVectorResizesNumericVectorsDoNot)
{
    EXPECT_EQ(setValueCountAsApplication(entry(11), 5), 0);
    EXPECT_EQ(valueCountOf(11), 5u);
    EXPECT_EQ(setValueCountAsApplication(entry(11), 1), 0);
    EXPECT_EQ(valueCountOf(11), 1u);
    for (const uint32_t vector : {6u, 7u, 8u, 9u, 12u}) {
        // With five values, as at entry 6, both 6 and 1 are tried: neither growing nor shrinking
        // is allowed, and the refused calls must leave the count alone.
        const uint32_t count = valueCountOf(vector);
        EXPECT_NE(setValueCountAsApplication(entry(vector), count + 1), 0) << vector;
        EXPECT_NE(setValueCountAsApplication(entry(vector), 1), 0) << vector;
        EXPECT_EQ(valueCountOf(vector), count) << vector;
    }
}

TEST_F(PseudoFeaturesTest, FloatEnumOffersThreeValuesWithFourDecimals)
{
    const HOBJ hFloatEnum = entry(10);
    const uint32_t size = tc::getParam(hFloatEnum, pidDictSize).value.uintRep;
    // Stops the test on a wrong size, since three elements are accessed by index below.
    ASSERT_EQ(size, 3u);
    std::vector<ZvValSlot> names(size);
    std::vector<ZvValSlot> values(size);
    ZvValBufferView nameView{tc::kTypeString, size, names.data()};
    ZvValBufferView valueView{tc::kTypeDouble, size, values.data()};
    ASSERT_EQ(zvPropGetTranslationTable(hFloatEnum, &nameView, &valueView, 1), 0);
    EXPECT_STREQ(names[0].textVal, "Pi");
    EXPECT_STREQ(names[1].textVal, "SquareRootOfTwo");
    EXPECT_STREQ(names[2].textVal, "SquareRootOfThree");
    // Comparing doubles exactly works because the entry holds the four-decimal literal and not the
    // computed root.
    EXPECT_EQ(values[1].doubleVal, 1.4142);
    EXPECT_EQ(CComponentAccessor(hFloatEnum).getStringParam(pidFormatString), "%.4f");
    tc::writeDouble(hFloatEnum, 1.7321);
    EXPECT_EQ(tc::readDouble(hFloatEnum), 1.7321);
}

TEST_F(PseudoFeaturesTest, MethodEchoesItsTypedParameters)
{
    ParamRecord parameters[4]{};
    parameters[0].type = prtInt;
    parameters[0].value.intRep = 1;
    parameters[1].type = prtInt64;
    parameters[1].value.int64Rep = 2;
    parameters[2].type = prtDouble;
    parameters[2].value.doubleRep = 0.5;
    char text[] = "x";
    parameters[3].type = prtString;
    parameters[3].value.pcRep = text;
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int64_t result = -1;
    ASSERT_EQ(zvMethCall(entry(13), parameters, 4, &result, 1), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(CComponentAccessor(entry(14)).readString(), "1 2 0.500000 x");

    // The same call with its parameters as text, split at the blank. 9000000000 does not fit into
    // 32 bits, which shows that the second parameter keeps its full width.
    ASSERT_EQ(zvMethCallS(entry(13), "-7 9000000000 1.25 word", " ", &result, 1), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(CComponentAccessor(entry(14)).readString(), "-7 9000000000 1.250000 word");
}

TEST_F(PseudoFeaturesTest, MethodsWithoutDeviceHeadAreInvalidHandle)
{
    // The stubs get the device head as a pointer in the user parameter. Three ways of lacking it
    // are tried: a null pointer, a record of another type and no record at all, and each has to
    // yield -2111.
    ParamRecord nullSelf = tc::pointerRecord(nullptr);
    ParamRecord notAPointer{};
    notAPointer.type = prtInt;
    for (ParamRecord* pUser : {&nullSelf, &notAPointer}) {
        EXPECT_EQ(CVirtualDeviceFunc::PseudoMethodStub(entry(13), INVALID_ID, pUser, 1, nullptr, 0), -2111);
        EXPECT_EQ(CVirtualDeviceFunc::PseudoSleepMethodStub(entry(15), INVALID_ID, pUser, 1, nullptr, 0), -2111);
    }
    EXPECT_EQ(CVirtualDeviceFunc::PseudoMethodStub(entry(13), INVALID_ID, nullptr, 0, nullptr, 0), -2111);
    EXPECT_EQ(CVirtualDeviceFunc::PseudoSleepMethodStub(entry(15), INVALID_ID, nullptr, 0, nullptr, 0), -2111);
}

// A method handle whose list has no "PseudoMethodStringBuffer": logged, and the internal error returned.
TEST_F(PseudoFeaturesTest, MethodWithoutStringBufferIsInternalError)
{
    ParamRecord self = tc::pointerRecord(&head());
    ParamRecord parameters[4]{};
    // The types match what the method takes, so the first call below fails because of the handle
    // and not because of its parameters.
    parameters[0].type = prtInt;
    parameters[1].type = prtInt64;
    parameters[2].type = prtDouble;
    parameters[3].type = prtString;
    const HOBJ hElsewhere = entryIn(baseCamera(), CVirtualDeviceFunc::ceGain_dB);
    EXPECT_EQ(CVirtualDeviceFunc::PseudoMethodStub(hElsewhere, INVALID_ID, &self, 1, parameters, 4), -2124);
    const std::vector<std::string> errors = m_log.messagesOfLevel('E');
    ASSERT_FALSE(errors.empty());
    // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(errors.back().rfind("PseudoMethodStub: Exception: ", 0), 0u) << errors.back();
    // With the proper handle but three parameters instead of four, the call ends with a different
    // code.
    EXPECT_EQ(CVirtualDeviceFunc::PseudoMethodStub(entry(13), INVALID_ID, &self, 1, parameters, 3), -2108);
}

TEST_F(PseudoFeaturesTest, SleepMethodBlocksForTwoSeconds)
{
    const auto start = std::chrono::steady_clock::now();
    int64_t result = -1;
    ASSERT_EQ(zvMethCall(entry(15), nullptr, 0, &result, 1), 0);
    EXPECT_EQ(result, 0);
    // Only the lower bound is checked, so a slow machine cannot fail the test; the steady clock is
    // not affected by changes of the system time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
}

} // namespace
} // namespace zv::test
