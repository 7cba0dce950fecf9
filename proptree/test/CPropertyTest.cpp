/*
 * Pins down how a property keeps its values: resizing, change notification, refused reads and
 * writes, callbacks, cloning and limits. Each parameterised suite pairs a struct of inputs and
 * expected results with one TEST_P body, and caseName() derives the test name from the case. The
 * bodies create a property with addProperty() and use helpers such as writeInts() and readInts(),
 * or a ValBuffer where type or size must be unusual. countChanges() ties a property to m_changes,
 * so it follows the setup writes that must not be counted. codeOf() yields the code of a thrown
 * error, or 0 when nothing is thrown.
 */
#include "CProperty.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CAccessToken.h"
#include "CPropertyS.h"
#include "base/Exceptions.h"
#include "propertyTestHelpers.h"

namespace zv::test {
namespace {

// Adds nothing to the fixture. It names the suite of the TEST_F cases and is the common base of
// the parameterised suites.
class CPropertyTest : public CPropertyFixture
{
};

// ---- counts ----

struct CountCase
{
    // Becomes part of the test name, so it has to be unique within its suite.
    const char* name;
    uint64_t initialCount;
    // Index of the first value written. It may lie beyond the current count, which makes the
    // property grow.
    int64_t writeIndex;
    // Empty means that nothing is written and the case checks creation alone.
    std::vector<int32_t> written;
    std::vector<int32_t> expected;
};

class CPropertyCount : public CPropertyTest, public ::testing::WithParamInterface<CountCase>
{
};

// The new count is the larger of the old count and writeIndex plus the number of values written.
// With 2 values and 3 written at index 5 it becomes 8, and the gap at indexes 2 to 4 is filled
// with 0.
TEST_P(CPropertyCount, GrowsToCoverEveryWrite)
{
    const auto& c = GetParam();
    CProperty& property = addProperty(zv::vtInt, "p", c.initialCount);
    if (!c.written.empty())
        writeInts(property, c.written, c.writeIndex);
    EXPECT_EQ(readInts(property), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CPropertyCount,
                         ::testing::Values(CountCase{"CountZeroBecomesOne", 0, 0, {}, {0}},
                                           CountCase{
                                               "ThreeAtIndexFiveOfTwo", 2, 5, {7, 8, 9}, {0, 0, 0, 0, 0, 7, 8, 9}},
                                           CountCase{"AppendAtEnd", 2, 2, {4}, {0, 0, 4}},
                                           CountCase{"InsideKeepsCount", 3, 1, {5}, {0, 5, 0}}),
                         [](const auto& info) { return caseName(info.param.name); });

// Without a dictionary the gap would be filled with 0. Here 0 is also a permitted value, but
// "Auto" = 3 was registered first, so 3 fills the gap. The two values that existed before the
// dictionary read as 3 as well.
TEST_F(CPropertyTest, GrowthUsesFirstDictionaryValue)
{
    CProperty& property = addProperty(zv::vtInt, "mode", 2);
    property.registerTranslationEntry("Auto", zv::slotFromInt(3));
    property.registerTranslationEntry("Off", zv::slotFromInt(0));
    writeInts(property, {0}, 4);
    EXPECT_EQ(readInts(property), (std::vector<int32_t>{3, 3, 3, 3, 0}));
}

// A property never becomes empty. Asking for 0 values while it has 1 is no change and notifies
// nobody, whereas removing the last value keeps the count at 1 and still notifies once.
TEST_F(CPropertyTest, ResizeAndRemoveKeepAtLeastOneValue)
{
    CProperty& property = addProperty(zv::vtInt, "p", 1);
    countChanges(property);
    property.setValCount(0, CAccessToken::fullAccess());
    EXPECT_EQ(property.valCount(), 1u);
    EXPECT_EQ(m_changes, 0);
    property.removeVal(0, CAccessToken::fullAccess());
    EXPECT_EQ(property.valCount(), 1u);
    EXPECT_EQ(m_changes, 1);
}

// Removing index 1 drops the 2, so 3 and 4 move from indexes 2 and 3 to 1 and 2.
TEST_F(CPropertyTest, RemovingAValueMovesTheLaterOnesDown)
{
    CProperty& property = addProperty(zv::vtInt, "p", 1);
    writeInts(property, {1, 2, 3, 4});
    property.removeVal(1, CAccessToken::fullAccess());
    EXPECT_EQ(readInts(property), (std::vector<int32_t>{1, 3, 4}));
}

// ---- change notification ----

struct NotifyCase
{
    const char* name;
    uint32_t flags;
    // Calls invalidate() between the two equal writes, after which the same value counts as a
    // change again.
    bool invalidateBetween;
    int expectedOnSecondWrite;
};

class CPropertyNotify : public CPropertyTest, public ::testing::WithParamInterface<NotifyCase>
{
};

// Writes 5 twice. The first write turns the initial 0 into 5 and must notify once whatever the
// flags are; the case decides what the second, equal write does.
TEST_P(CPropertyNotify, NotifiesOnlyRealChanges)
{
    CProperty& property = addProperty(zv::vtInt, "p", 1, GetParam().flags);
    countChanges(property);
    writeInts(property, {5});
    EXPECT_EQ(m_changes, 1);
    if (GetParam().invalidateBetween)
        property.invalidate();
    // Reset after invalidate(), so that a notification raised by that call itself would not be
    // mistaken for one of the second write.
    m_changes = 0;
    writeInts(property, {5});
    EXPECT_EQ(m_changes, GetParam().expectedOnSecondWrite);
}

INSTANTIATE_TEST_SUITE_P(Cases, CPropertyNotify,
                         ::testing::Values(NotifyCase{"SameValueOnce", kRW, false, 0},
                                           NotifyCase{"ForceUpdateAlways", kRW | cfAlwaysForceUpdate, false, 1},
                                           NotifyCase{"AgainAfterInvalidate", kRW, true, 1}),
                         [](const auto& info) { return caseName(info.param.name); });

// ---- failures of reads and writes ----

struct FailureCase
{
    const char* name;
    int32_t type;
    uint32_t flags;
    // Has to throw, and is run on a property that holds two values.
    std::function<void(CProperty&)> action;
    int32_t code;
};

class CPropertyFailure : public CPropertyTest, public ::testing::WithParamInterface<FailureCase>
{
};

// Every rejected operation must also leave the values and the count as they were.
TEST_P(CPropertyFailure, FailsWithCodeAndChangesNothing)
{
    // The property starts with two values in each case, which is what the indexes and counts in
    // the actions refer to.
    const auto& c = GetParam();
    CProperty& property = addProperty(c.type, "p", 2, c.flags);
    // The int helpers fit this type only, so a property of another type keeps its initial values
    // and is checked by count alone.
    if (c.type == zv::vtInt)
        writeInts(property, {11, 12});
    countChanges(property);
    EXPECT_EQ(codeOf([&] { c.action(property); }), c.code);
    EXPECT_EQ(property.valCount(), 2u);
    if (c.type == zv::vtInt) {
        // With the read callback gone, the check sees the stored values and cannot be ended by a
        // callback that reports a failure.
        property.configureCallback(ctPropRead, nullptr);
        EXPECT_EQ(readInts(property), (std::vector<int32_t>{11, 12}));
    }
    EXPECT_EQ(m_changes, 0);
}

CResultCallback* newCallback(uint32_t type, int result)
{
    // Owned by the property test's list: deleted by the test body below.
    return new CResultCallback(type, result);
}

// Runs action while a callback of the given type returns result, and unregisters the callback on
// both ways out.
void withCallback(CProperty& property, uint32_t type, int result, const std::function<void()>& action)
{
    // Owns the callback. It is destroyed after either of the nullptr calls below has run, so the
    // property is not left with a dangling pointer.
    std::unique_ptr<CResultCallback> pCallback(newCallback(type, result));
    property.configureCallback(type, pCallback.get());
    try {
        action();
    } catch (...) {
        // Unregister first, then rethrow: codeOf() in the test body still has to see the error.
        property.configureCallback(type, nullptr);
        throw;
    }
    property.configureCallback(type, nullptr);
}

// The two callback cases differ on purpose: the result 5 of a read callback is reported unchanged,
// while a nonzero result of a write callback becomes -2038.
INSTANTIATE_TEST_SUITE_P(
    Cases, CPropertyFailure,
    ::testing::Values(
        FailureCase{"Int32IntoInt64", zv::vtInt64, kRW,
                    [](CProperty& p) {
                        // A 32 bit source is refused for a 64 bit property. The opposite
                        // direction, reading 64 bits into 32, is permitted with a warning and has
                        // its own test below.
                        ValBuffer b(zv::vtInt, 1);
                        p.setVal(CAccessToken::fullAccess(), b.view(), 0);
                    },
                    -2016},
        FailureCase{"DoubleReadOfInt", zv::vtInt, kRW,
                    [](CProperty& p) {
                        ValBuffer b(zv::vtFloat, 1);
                        p.getVal(b.view(), 0);
                    },
                    -2016},
        FailureCase{"ReadCallbackResultIsTheCode", zv::vtInt, kRW,
                    [](CProperty& p) { withCallback(p, ctPropRead, 5, [&] { readInts(p); }); }, 5},
        FailureCase{"WriteCallbackRejects", zv::vtInt, kRW,
                    [](CProperty& p) { withCallback(p, ctPropWrite, 1, [&] {
                                           // Three values would raise the count from 2 to 3, so
                                           // the count check in the test body shows that the
                                           // rejection comes before the growth.
                                           writeInts(p, {1, 2, 3});
                                       }); }, -2038},
        FailureCase{"ConstantWithoutLimits", zv::vtInt, kRW, [](CProperty& p) { readInt(p, -1); }, -2014},
        FailureCase{"RangeBeyondEnd", zv::vtInt, kRW,
                    [](CProperty& p) {
                        // Two values from index 1 would need index 2, but the last one is index 1.
                        ValBuffer b(zv::vtInt, 2);
                        p.getVal(b.view(), 1);
                    },
                    -2014},
        FailureCase{"RestoreDefaultWithoutForceClone", zv::vtInt, kRW,
                    [](CProperty& p) { p.restoreDefault(CAccessToken::fullAccess()); }, -2033},
        FailureCase{"DefaultCountAboveMaximum", zv::vtInt, kRW | cfFixedSize,
                    [](CProperty& p) { p.setDefaultValCount(3); }, -2029},
        FailureCase{"FixedSizeGrowthForUser", zv::vtInt, kRW | cfFixedSize,
                    [](CProperty& p) { writeInts(p, {1}, 2, CAccessToken::user()); }, -2005},
        FailureCase{"CombinationsOnDouble", zv::vtInt, kRW,
                    [](CProperty&) { zv::createProperty(zv::vtFloat, "d", nullptr, 1, cfAllowValueCombinations, ""); },
                    -2016}),
    [](const auto& info) { return caseName(info.param.name); });

// The same write fails with -2005 for a user token in the cases above. Full access may extend a
// fixed size property, here from 2 to 3 values.
TEST_F(CPropertyTest, FixedSizeGrowsWithFullAccess)
{
    CProperty& property = addProperty(zv::vtInt, "p", 2, kRW | cfFixedSize);
    writeInts(property, {1}, 2, CAccessToken::fullAccess());
    EXPECT_EQ(property.valCount(), 3u);
}

TEST_F(CPropertyTest, ReadingInt64IntoInt32WarnsAndKeepsLowBytes)
{
    CProperty& property = addProperty(zv::vtInt64, "wide");
    ValBuffer in(zv::vtInt64, 1);
    // Needs 33 bits: the low 32 bits are 7 and the bit above them is lost in the 32 bit read.
    in[0] = zv::slotFromInt64((int64_t{1} << 32) + 7);
    property.setVal(CAccessToken::fullAccess(), in.view(), 0);
    EXPECT_EQ(readInt(property), 7);
    const auto warnings = m_log.messages(2);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, "getVal: Reading wide(64 bit integer) into a 32 bit storage location. This should be "
                                "avoided as it might result in a loss of data.\n");
}

// A callback receives one record for each value of the access, not for each value of the property:
// two for reading both, one for writing index 1.
TEST_F(CPropertyTest, CallbacksSeeTheValuesAsRecords)
{
    CProperty& property = addProperty(zv::vtInt, "p", 2);
    writeInts(property, {4, 5});
    CResultCallback reader(ctPropRead, 0);
    CResultCallback writer(ctPropWrite, 0);
    property.configureCallback(ctPropRead, &reader);
    property.configureCallback(ctPropWrite, &writer);
    readInts(property);
    writeInts(property, {9}, 1);
    ASSERT_EQ(reader.lastRecords.size(), 2u);
    EXPECT_EQ(reader.lastRecords[1].type, prtInt);
    EXPECT_EQ(reader.lastRecords[1].value.intRep, 5);
    ASSERT_EQ(writer.lastRecords.size(), 1u);
    EXPECT_EQ(writer.lastRecords[0].value.intRep, 9);
    EXPECT_EQ(readInts(property), (std::vector<int32_t>{4, 9}));
    // Both callbacks are locals of this test, so they are taken out before the body returns and
    // destroys them.
    property.configureCallback(ctPropRead, nullptr);
    property.configureCallback(ctPropWrite, nullptr);
}

TEST_F(CPropertyTest, CopySharingDataHoldsOwnValues)
{
    CProperty& property = addProperty(zv::vtInt, "p", 1);
    setIntLimit(property, zv::limitMax, 50);
    writeInts(property, {20});
    // The last argument selects sharing. The copy has its own values but the same limits, so 30
    // leaves the 20 alone while 60 breaks the common maximum of 50.
    auto pCopy = property.clone(nullptr, nullptr, true);
    auto& copy = static_cast<CProperty&>(*pCopy);
    EXPECT_EQ(copy.sharedData(), property.sharedData());
    writeInts(copy, {30});
    EXPECT_EQ(readInt(property), 20);
    EXPECT_EQ(codeOf([&] { writeInts(copy, {60}); }), -2017);
    // Only the creator of the shared data may change the limits.
    EXPECT_EQ(codeOf([&] { setIntLimit(copy, zv::limitMax, 70); }), -2004);
    // A clone that does not share gets limits of its own. Raising them to 70 works and leaves the
    // source at 50.
    auto pDeep = property.clone(nullptr, nullptr, false);
    setIntLimit(static_cast<CProperty&>(*pDeep), zv::limitMax, 70);
    EXPECT_EQ(property.propertyData().limit(zv::limitMax)->intVal, 50);
}

// Restoring brings back the count as well as the values: the write at index 2 made three values,
// and afterwards there are two again, each 1.5. The property needs cfAlwaysForceClone, since the
// call fails with -2033 without it.
TEST_F(CPropertyTest, RestoreDefaultWritesTheDefaultConstant)
{
    CProperty& property = addProperty(zv::vtFloat, "p", 2, kRW | cfAlwaysForceClone);
    setDoubleLimit(property, zv::limitDefault, 1.5);
    writeDouble(property, 4.0, 1);
    writeDouble(property, 0.0, 2);
    EXPECT_FALSE(property.isDefault());
    property.restoreDefault(CAccessToken::fullAccess());
    EXPECT_EQ(property.valCount(), 2u);
    EXPECT_TRUE(property.isDefault());
    EXPECT_DOUBLE_EQ(property.values()[1].doubleVal, 1.5);
}

// ---- limits ----

struct IntLimitCase
{
    const char* name;
    int32_t min;
    int32_t inc;
    // When false, no maximum is set and max is ignored.
    bool hasMax;
    int32_t max;
    int32_t written;
    int32_t stored; // when code is 0
    int32_t code;
};

class CPropertyIntLimits : public CPropertyTest, public ::testing::WithParamInterface<IntLimitCase>
{
};

// Steps are counted from the minimum. With minimum 3 and step 10, 17 lies 14 above the minimum,
// which is nearest to one step, so 13 is stored. The range is checked after the rounding.
TEST_P(CPropertyIntLimits, RoundsToStepAndChecksRange)
{
    const auto& c = GetParam();
    CProperty& property = addProperty(zv::vtInt, "Gain");
    setIntLimit(property, zv::limitMin, c.min);
    if (c.hasMax)
        setIntLimit(property, zv::limitMax, c.max);
    setIntLimit(property, zv::limitInc, c.inc);
    EXPECT_EQ(codeOf([&] { writeInts(property, {c.written}); }), c.code);
    if (c.code == 0) {
        EXPECT_EQ(readInt(property), c.stored);
    }
}

// Maximum 100 and step 10 show the edge: 106 would round up to 110, which is too large, so it
// falls back to 100. 111 rounds down to 110, still too large, and fails.
INSTANTIATE_TEST_SUITE_P(Cases, CPropertyIntLimits,
                         ::testing::Values(IntLimitCase{"DownBelowHalfStep", 0, 10, true, 100, 14, 10, 0},
                                           IntLimitCase{"UpAtHalfStep", 0, 10, true, 100, 15, 20, 0},
                                           IntLimitCase{"UpStopsAtMax", 0, 10, true, 100, 96, 100, 0},
                                           IntLimitCase{"DownToMax", 0, 10, true, 100, 101, 100, 0},
                                           IntLimitCase{"AboveMaxFallsBackDown", 0, 10, true, 100, 106, 100, 0},
                                           IntLimitCase{"RoundedAboveMaxFails", 0, 10, true, 100, 111, 0, -2017},
                                           IntLimitCase{"GridCountsFromMin", 3, 10, false, 0, 17, 13, 0},
                                           IntLimitCase{"JustAboveMinGoesToMin", 3, 10, false, 0, 4, 3, 0},
                                           IntLimitCase{"OnGridUnchanged", 3, 10, false, 0, 23, 23, 0}),
                         [](const auto& info) { return caseName(info.param.name); });

// The message names 110, the value after rounding, and not the 111 that was passed in.
TEST_F(CPropertyTest, RangeErrorReportsRoundedValue)
{
    CProperty& property = addProperty(zv::vtInt, "Gain");
    setIntLimit(property, zv::limitMin, 0);
    setIntLimit(property, zv::limitMax, 100);
    setIntLimit(property, zv::limitInc, 10);
    try {
        writeInts(property, {111});
        FAIL();
    } catch (const zv::EValTooLarge& e) {
        EXPECT_EQ(e.getErrorString(),
                  "The assigned value at index 0(110) is higher than the max. value(100) for property Gain");
    }
}

struct DoubleLimitCase
{
    const char* name;
    double min;
    double inc;
    double written;
    double stored;
};

class CPropertyDoubleLimits : public CPropertyTest, public ::testing::WithParamInterface<DoubleLimitCase>
{
};

// With minimum 0.5 and step 1, 2.2 lies 1.7 above the minimum and becomes 0.5 + 2 = 2.5. With a
// minimum of -1e12 the steps count from zero instead, so 2.2 becomes 2.
TEST_P(CPropertyDoubleLimits, RoundsToStep)
{
    const auto& c = GetParam();
    CProperty& property = addProperty(zv::vtFloat, "Exposure");
    setDoubleLimit(property, zv::limitMin, c.min);
    setDoubleLimit(property, zv::limitInc, c.inc);
    writeDouble(property, c.written);
    EXPECT_DOUBLE_EQ(property.values()[0].doubleVal, c.stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, CPropertyDoubleLimits,
                         ::testing::Values(DoubleLimitCase{"UpFromOffsetMin", 0.5, 1.0, 2.2, 2.5},
                                           DoubleLimitCase{"HugeNegativeMinCountsFromZero", -1e12, 1.0, 2.2, 2.0},
                                           DoubleLimitCase{"DownFromOffsetMin", 0.5, 1.0, 1.7, 1.5}),
                         [](const auto& info) { return caseName(info.param.name); });

struct LimitWriteCase
{
    const char* name;
    int32_t type;
    uint32_t flags;
    std::function<void(CProperty&)> action;
    int32_t code;
    std::string text; // checked when not empty
};

class CPropertyLimitWrite : public CPropertyTest, public ::testing::WithParamInterface<LimitWriteCase>
{
};

TEST_P(CPropertyLimitWrite, IsRejected)
{
    const auto& c = GetParam();
    CProperty& property = addProperty(c.type, "Gain", 1, c.flags);
    try {
        c.action(property);
        FAIL() << "nothing thrown";
    } catch (const zv::Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), c.code);
        if (!c.text.empty()) {
            EXPECT_EQ(e.getErrorString(), c.text);
        }
    }
}

// A step of zero is refused for both number types, and negative zero counts as zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, CPropertyLimitWrite,
    ::testing::Values(LimitWriteCase{"ZeroStep", zv::vtInt, kRW, [](CProperty& p) { setIntLimit(p, zv::limitInc, 0); },
                                     -2012, "Invalid step width (0) for property Gain"},
                      LimitWriteCase{"ZeroDoubleStep", zv::vtFloat, kRW,
                                     [](CProperty& p) { setDoubleLimit(p, zv::limitInc, -0.0); }, -2012, ""},
                      LimitWriteCase{"MaxOfCombinations", zv::vtInt, kRW | cfAllowValueCombinations,
                                     [](CProperty& p) { setIntLimit(p, zv::limitMax, 3); }, -2004,
                                     "No write rights for component 'Gain'"},
                      LimitWriteCase{"StepOfText", zv::vtString, kRW,
                                     [](CProperty& p) { writeText(p, "4", zv::limitInc); }, -2033, ""},
                      LimitWriteCase{"DefaultOutsideDictionary", zv::vtInt, kRW,
                                     [](CProperty& p) {
                                         // Once a dictionary exists, a default has to be one of
                                         // its values. 4 is not, as only 1 is registered.
                                         p.registerTranslationEntry("On", zv::slotFromInt(1));
                                         setIntLimit(p, zv::limitDefault, 4);
                                     },
                                     -2012, "Invalid value for property 'Gain'(4)"},
                      LimitWriteCase{"EmptyBuffer", zv::vtInt, kRW,
                                     [](CProperty& p) {
                                         // The constants are addressed by negative indexes, so the
                                         // message for limitMax speaks of index -1.
                                         ValBuffer b(zv::vtInt, 0);
                                         p.setVal(CAccessToken::fullAccess(), b.view(), zv::limitMax);
                                     },
                                     -2014, "The source buffer to receive the value at index -1 has a size of 0"}),
    [](const auto& info) { return caseName(info.param.name); });

// Setting a maximum of 40 rewrites the stored 50 and 500 at once. Two values change, but there is
// a single notification.
TEST_F(CPropertyTest, NewMaximumClipsStoredValuesAndNotifiesOnce)
{
    CProperty& property = addProperty(zv::vtInt, "p", 1);
    writeInts(property, {5, 50, 500});
    countChanges(property);
    setIntLimit(property, zv::limitMax, 40);
    EXPECT_EQ(readInts(property), (std::vector<int32_t>{5, 40, 40}));
    EXPECT_EQ(m_changes, 1);
}

// Validation answers in two ways: a number out of range throws, while a text missing from the
// dictionary gives false. Neither touches the stored value.
TEST_F(CPropertyTest, ValidateChecksWithoutWriting)
{
    CProperty& property = addProperty(zv::vtInt, "p");
    setIntLimit(property, zv::limitMax, 10);
    ValBuffer big(zv::vtInt, 1);
    big[0] = zv::slotFromInt(11);
    EXPECT_EQ(codeOf([&] { property.validateVal(big.view()); }), -2017);
    big[0] = zv::slotFromInt(9);
    EXPECT_TRUE(property.validateVal(big.view()));
    EXPECT_EQ(readInt(property), 0);
    CProperty& mode = addProperty(zv::vtInt, "mode");
    mode.registerTranslationEntry("On", zv::slotFromInt(1));
    ValBuffer text(zv::vtString, 1);
    text[0] = zv::slotFromText("Blue");
    EXPECT_FALSE(mode.validateVal(text.view()));
    text[0] = zv::slotFromText("On");
    EXPECT_TRUE(mode.validateVal(text.view()));
}

} // namespace
} // namespace zv::test
