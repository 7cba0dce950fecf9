/*
 * Checks the functions that read, write and query a camera's defective-pixel list against a device
 * simulated in memory. A typical test shapes a DefectivePixelDevice, stores a list straight into
 * its memory, binds a DefectivePixelFeatureSet to its node map and then calls the function under
 * test. It compares the result with the device's memory, the reads recorded by the port and the
 * lines kept by the capturing logger. List access takes one of two paths, entry by entry through
 * the selector or in whole register blocks, and the case tables fix which path a shape must lead
 * to.
 */
#include "gentlconsumer/defectivePixelData.h"

#include "capturingLogger.h"
#include "defectivePixelDevice.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace zv::test::devicePixelList {
namespace {

// Expected when a list feature is missing, when the feature set is null and when the bound node
// map is gone.
constexpr int kFeatureNotAvailable = -2127;
constexpr int kInternalError = -2122;
// Expected when more pairs are passed than the device can hold, even if it can hold none.
constexpr int kNotAllStored = -2147;

// Stops at the shorter list, so surplus values in the longer one vanish here. A test that cares
// about equal lengths has to compare the sizes itself.
DefectivePixelPairs pairsOf(const std::vector<int32_t>& x, const std::vector<int32_t>& y)
{
    DefectivePixelPairs pairs;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i)
        pairs.emplace_back(x[i], y[i]);
    return pairs;
}

// Gives distinct pairs whose y needs more than 16 bits: entry 0 is (1, 70000), entry 4 is (13,
// 70004). A swapped axis, a shifted index or a truncated word therefore shows up in the
// comparison.
DefectivePixelPairs sequence(size_t count)
{
    DefectivePixelPairs pairs;
    for (size_t i = 0; i < count; ++i)
        pairs.emplace_back(static_cast<int32_t>(3 * i + 1), static_cast<int32_t>(70000 + i));
    return pairs;
}

// Entries whose words tell the byte order at once.
const DefectivePixelPairs kMixed = {{1, 2}, {300, 70000}, {1279, 1023}, {5, 6}, {65536, 17}};

struct ReadCase
{
    const char* name;
    DefectivePixelDeviceShape shape;
    DefectivePixelPairs stored;
    // Only what the read has to append. It differs from stored where entries are skipped or where
    // the byte order cannot be told.
    DefectivePixelPairs expected;
    // Whether a whole register block must have been read, as seen in the port's recorded reads.
    bool isBulk;
};

class DefectivePixelRead : public ::testing::TestWithParam<ReadCase>
{
};

// Reads append to what the caller's lists hold, and put the selector back.
TEST_P(DefectivePixelRead, AppendsTheValidEntries)
{
    DefectivePixelDevice device(GetParam().shape);
    device.store(GetParam().stored);
    // Any value other than the one a fresh device holds would do; it has to be there again after
    // the read.
    device.setSelector(3);
    DefectivePixelFeatureSet features;
    features.Bind(device.nodeMap());
    CCapturingLogger log;
    // One pair is already in the lists, so a read that cleared or overwrote them would fail the
    // comparison with expected.
    std::vector<int32_t> x{99};
    std::vector<int32_t> y{98};

    ASSERT_EQ(ReadDefectivePixelDataFromDevice(&features, x, y, log), 0);
    DefectivePixelPairs expected{{99, 98}};
    expected.insert(expected.end(), GetParam().expected.begin(), GetParam().expected.end());
    // Needed beside the next check, because pairsOf would hide a surplus value in one of the
    // lists.
    EXPECT_EQ(x.size(), y.size());
    EXPECT_EQ(pairsOf(x, y), expected);
    EXPECT_EQ(device.wasBlockRead(), GetParam().isBulk);
    EXPECT_EQ(device.selector(), 3u);
    EXPECT_TRUE(log.messages().empty());
}

// With the defaults a block has as many words as the list has entries, 1024 words or 4096 bytes.
// Passing blockWords smaller than the capacity gives a device whose blocks cannot show the whole
// list.
DefectivePixelDeviceShape shape(bool isBigEndian, bool hasBlocks, int64_t capacity = 1024, int64_t blockWords = 0)
{
    DefectivePixelDeviceShape result;
    result.isBigEndian = isBigEndian;
    result.hasBlocks = hasBlocks;
    result.capacity = capacity;
    result.blockWords = blockWords;
    return result;
}

// Blocks are expected only where they exist, cover the list and the list has more than one entry.
// With capacity 8 and 4 block words, six entries do not fit into 16 bytes, so that case goes
// through the selector. A pair is dropped if either coordinate is negative: (-1, 5) and (7, -3)
// both go. Where the order cannot be told, a big-endian 1 is stored as 00 00 00 01 and comes out
// as 0x01000000 on a little-endian host.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefectivePixelRead,
    ::testing::Values(
        ReadCase{"WithoutBlocksEveryEntryThroughTheSelector", shape(false, false), sequence(300), sequence(300), false},
        ReadCase{"OneEntryThroughTheSelector", shape(true, true), {{12, 34}}, {{12, 34}}, false},
        ReadCase{"LittleEndianBlocks", shape(false, true), kMixed, kMixed, true},
        ReadCase{"BigEndianBlocks", shape(true, true), kMixed, kMixed, true},
        ReadCase{"BigEndianLargeList", shape(true, true), sequence(300), sequence(300), true},
        // Entry 0 reads the same both ways; entry 1 tells the order.
        ReadCase{
            "BigEndianToldByEntryOne", shape(true, true), {{0, 0}, {3, 4}, {5, 6}}, {{0, 0}, {3, 4}, {5, 6}}, true},
        // Neither entry tells the order: the words are taken as they come.
        ReadCase{"EntriesEqualBothWaysAreHostOrder",
                 shape(true, true),
                 {{0, 0}, {0, 0}, {1, 2}},
                 {{0, 0}, {0, 0}, {0x01000000, 0x02000000}},
                 true},
        // An empty entry 1 leaves entry 0 to tell the order.
        ReadCase{"BigEndianWithEmptyEntryOne", shape(true, true), {{5, 6}, {-1, -1}, {7, 8}}, {{5, 6}, {7, 8}}, true},
        ReadCase{"BigEndianWithEmptyEntryZero", shape(true, true), {{-1, 9}, {5, 6}, {7, 8}}, {{5, 6}, {7, 8}}, true},
        ReadCase{"NegativeCoordinatesSkippedInBlocks",
                 shape(false, true),
                 {{1, 2}, {-1, 5}, {7, -3}, {8, 9}},
                 {{1, 2}, {8, 9}},
                 true},
        ReadCase{"NegativeCoordinatesSkippedEntryByEntry",
                 shape(true, false),
                 {{1, 2}, {-1, 5}, {7, -3}, {8, 9}},
                 {{1, 2}, {8, 9}},
                 false},
        // Blocks shorter than the list would lose entries: they are read entry by entry.
        ReadCase{"ShortBlocksEntryByEntry", shape(true, true, 8, 4), sequence(6), sequence(6), false},
        ReadCase{"EmptyList", shape(false, true), {}, {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DefectivePixelReadCount, IsLimitedToTheCountsMaximum)
{
    DefectivePixelDevice device(shape(false, true, 8));
    device.store(sequence(8));
    // Has to follow store, which sets the count to 8. The poke bypasses the node map's range for
    // the count, so the register claims 4000 entries while the maximum stays 8, and the read must
    // stop at 8.
    device.setCount(4000);
    DefectivePixelFeatureSet features;
    features.Bind(device.nodeMap());
    CCapturingLogger log;
    std::vector<int32_t> x;
    std::vector<int32_t> y;
    ASSERT_EQ(ReadDefectivePixelDataFromDevice(&features, x, y, log), 0);
    EXPECT_EQ(pairsOf(x, y), sequence(8));
}

struct WriteCase
{
    const char* name;
    DefectivePixelDeviceShape shape;
    std::vector<int32_t> x;
    std::vector<int32_t> y;
    int result;
    DefectivePixelPairs stored;
    // Judged by block reads for writes too, since the port records no writes: a bulk write is
    // expected to read a block as well.
    bool isBulk;
    // The counts of the information line of a device that did not take everything.
    std::pair<unsigned, unsigned> skipped;
};

// With ysOf the reverse of pairsOf: splits pairs into the two parallel lists the write function
// takes.
std::vector<int32_t> xsOf(const DefectivePixelPairs& pairs)
{
    std::vector<int32_t> xs;
    for (const auto& pair : pairs)
        xs.push_back(pair.first);
    return xs;
}

std::vector<int32_t> ysOf(const DefectivePixelPairs& pairs)
{
    std::vector<int32_t> ys;
    for (const auto& pair : pairs)
        ys.push_back(pair.second);
    return ys;
}

class DefectivePixelWrite : public ::testing::TestWithParam<WriteCase>
{
};

TEST_P(DefectivePixelWrite, StoresThePairsTheDeviceHasRoomFor)
{
    DefectivePixelDevice device(GetParam().shape);
    // Old entries make the outcome visible. Without them the cases that expect an empty list
    // afterwards would pass even if the write never set the count to 0.
    device.store(sequence(5));
    device.setSelector(2);
    DefectivePixelFeatureSet features;
    features.Bind(device.nodeMap());
    CCapturingLogger log;

    EXPECT_EQ(WriteDefectivePixelDataToDevice(&features, GetParam().x, GetParam().y, log), GetParam().result);
    EXPECT_EQ(device.stored(), GetParam().stored);
    EXPECT_EQ(device.wasBlockRead(), GetParam().isBulk);
    // The selector runs up to capacity - 1, so 2 is a valid position only from capacity 3 on. The
    // device without room has no valid position, and nothing is asked of its selector.
    if (GetParam().shape.capacity > 2) {
        EXPECT_EQ(device.selector(), 2u);
    }
    if (GetParam().result == 0) {
        EXPECT_TRUE(log.messages().empty());
    } else {
        // Only the information lines are counted, and exactly one is expected however many pairs
        // were skipped.
        const std::vector<std::string> lines = log.messagesOfLevel('I');
        ASSERT_EQ(lines.size(), 1u);
        // The number in parentheses varies and is matched as digits only. The first count is the
        // device's capacity and the second the number of pairs passed, so ten pairs for eight
        // places give 8 and 10. The whole line has to match, including its newline.
        const std::regex line(
            "WriteDefectivePixelDataToDevice\\(zvGenTL/Consumer/GenTLFunc, [0-9]+\\): The device supports storing " +
            std::to_string(GetParam().skipped.first) + " values in non-volatile memory only while " +
            std::to_string(GetParam().skipped.second) +
            " values have been passed to the upload function\\. Excessive values have been skipped!\n");
        EXPECT_TRUE(std::regex_match(lines[0], line)) << lines[0];
    }
}

// The count must not exceed the number of pairs, or the end iterator would run past the list.
DefectivePixelPairs firstOf(const DefectivePixelPairs& pairs, size_t count)
{
    return {pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(count)};
}

// When there are too many pairs the first ones are kept: of ten pairs for capacity 8, entries 0 to
// 7 are stored. Five x values with three y values give three pairs and count as success, because
// the device took all of them. The device without room sets blockWords to 1, since 0 would mean
// its capacity and give a register of zero bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefectivePixelWrite,
    ::testing::Values(
        WriteCase{"WithoutBlocksEntryByEntry",
                  shape(true, false),
                  xsOf(sequence(300)),
                  ysOf(sequence(300)),
                  0,
                  sequence(300),
                  false,
                  {}},
        WriteCase{"OneEntryThroughTheSelector", shape(false, true), {7}, {8}, 0, {{7, 8}}, false, {}},
        WriteCase{"LittleEndianBlocks", shape(false, true), xsOf(kMixed), ysOf(kMixed), 0, kMixed, true, {}},
        WriteCase{"BigEndianBlocks", shape(true, true), xsOf(kMixed), ysOf(kMixed), 0, kMixed, true, {}},
        WriteCase{"BigEndianLargeList",
                  shape(true, true),
                  xsOf(sequence(300)),
                  ysOf(sequence(300)),
                  0,
                  sequence(300),
                  true,
                  {}},
        WriteCase{"MoreThanTheMaximum",
                  shape(true, true, 8),
                  xsOf(sequence(10)),
                  ysOf(sequence(10)),
                  kNotAllStored,
                  sequence(8),
                  true,
                  {8, 10}},
        // The lists of unequal length give the pairs both hold; nothing is read beyond the shorter one.
        WriteCase{"UnequalLengths",
                  shape(false, true),
                  xsOf(sequence(5)),
                  ysOf(firstOf(sequence(5), 3)),
                  0,
                  sequence(3),
                  true,
                  {}},
        WriteCase{"EmptyList", shape(false, true), {}, {}, 0, {}, false, {}},
        // A device without room stored nothing: that is no success.
        WriteCase{
            "DeviceWithoutRoom", shape(false, true, 0, 1), {1, 2, 3}, {4, 5, 6}, kNotAllStored, {}, false, {0, 3}},
        WriteCase{"ShortBlocksEntryByEntry",
                  shape(false, true, 8, 4),
                  xsOf(sequence(6)),
                  ysOf(sequence(6)),
                  0,
                  sequence(6),
                  false,
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// What is written reads back the same, through the blocks, in either byte order.
TEST(DefectivePixelRoundTrip, ReadsBackWhatWasWritten)
{
    for (const bool isBigEndian : {false, true}) {
        // A new device for each byte order, so the second pass cannot find the list written by the
        // first.
        DefectivePixelDevice device(shape(isBigEndian, true));
        DefectivePixelFeatureSet features;
        features.Bind(device.nodeMap());
        CCapturingLogger log;
        ASSERT_EQ(WriteDefectivePixelDataToDevice(&features, xsOf(kMixed), ysOf(kMixed), log), 0);
        std::vector<int32_t> x;
        std::vector<int32_t> y;
        ASSERT_EQ(ReadDefectivePixelDataFromDevice(&features, x, y, log), 0);
        // The streamed flag names the byte order of the failing pass, as the loop has no case
        // names.
        EXPECT_EQ(pairsOf(x, y), kMixed) << isBigEndian;
    }
}

// A device that reads back a larger count than it was given: only the passed pairs are used.
TEST(DefectivePixelWriteCount, NeverUsesMoreThanWasPassed)
{
    DefectivePixelDevice device(shape(false, true, 16));
    // Fills all 16 places, so the entries behind the three written ones have known values to
    // compare.
    device.store(sequence(16));
    // The write sets the count to 3, and the port then turns that word into 12. The rewrite is
    // little-endian, which is why this device is little-endian too.
    device.port().rewriteAfterWrites(DefectivePixelDevice::kCountAddress, 12);
    DefectivePixelFeatureSet features;
    features.Bind(device.nodeMap());
    CCapturingLogger log;
    EXPECT_EQ(WriteDefectivePixelDataToDevice(&features, {100, 101, 102}, {200, 201, 202}, log), 0);
    // Entries 0 to 2 are the new pairs and entries 3 to 11 the old ones, twelve in all, as the
    // count register now says 12. Using the larger count for the passed lists would read beyond
    // their three values.
    DefectivePixelPairs expected = {{100, 200}, {101, 201}, {102, 202}};
    const DefectivePixelPairs rest = sequence(12);
    expected.insert(expected.end(), rest.begin() + 3, rest.end());
    EXPECT_EQ(device.stored(), expected);
}

// The device changes its list itself (its own calibration): the next read sees the new list.
TEST(DefectivePixelReadAgain, SeesTheListTheDeviceChanged)
{
    DefectivePixelDevice device(shape(true, true));
    device.store(kMixed);
    DefectivePixelFeatureSet features;
    features.Bind(device.nodeMap());
    CCapturingLogger log;
    std::vector<int32_t> x;
    std::vector<int32_t> y;
    ASSERT_EQ(ReadDefectivePixelDataFromDevice(&features, x, y, log), 0);
    // Has the same length and the same first two entries as kMixed. Looking only at the count or
    // at the leading entries would not reveal the change.
    const DefectivePixelPairs changed = {{1, 2}, {300, 70000}, {40, 41}, {42, 43}, {44, 45}};
    // Goes directly to the port's memory, so the node map gets no notice that the registers
    // changed.
    device.store(changed);
    // Reads append, so without clearing the old list would stay in front of the new one.
    x.clear();
    y.clear();
    ASSERT_EQ(ReadDefectivePixelDataFromDevice(&features, x, y, log), 0);
    EXPECT_EQ(pairsOf(x, y), changed);
}

// The two answers are independent: a device that lacks the selector but has blocks is unsupported
// and still reports bulk access.
struct SupportCase
{
    const char* name;
    DefectivePixelDeviceShape shape;
    bool isSupported;
    bool isBulk;
};

class DefectivePixelSupport : public ::testing::TestWithParam<SupportCase>
{
};

// A missing list feature: the list operations answer -2127 and write nothing to the log.
TEST_P(DefectivePixelSupport, AnswersFromTheFeaturesPresent)
{
    DefectivePixelDevice device(GetParam().shape);
    device.store(sequence(3));
    DefectivePixelFeatureSet features;
    features.Bind(device.nodeMap());
    CCapturingLogger log;
    // Starts as the opposite of the expected answer, so the check fails if the function leaves the
    // flag untouched.
    bool isBulk = !GetParam().isBulk;
    EXPECT_EQ(IsDefectivePixelDataSupported(&features, &isBulk), GetParam().isSupported);
    EXPECT_EQ(isBulk, GetParam().isBulk);
    // The bulk flag is optional; a null pointer must not change the answer.
    EXPECT_EQ(IsDefectivePixelDataSupported(&features, nullptr), GetParam().isSupported);
    if (GetParam().isSupported)
        return;
    std::vector<int32_t> x;
    std::vector<int32_t> y;
    // An arbitrary value that has to survive, which shows that the failing queries leave their
    // output alone.
    uint32_t value = 77;
    EXPECT_EQ(ReadDefectivePixelDataFromDevice(&features, x, y, log), kFeatureNotAvailable);
    EXPECT_EQ(WriteDefectivePixelDataToDevice(&features, {1}, {2}, log), kFeatureNotAvailable);
    EXPECT_EQ(GetDefectivePixelMaxCount(&features, value, log), kFeatureNotAvailable);
    EXPECT_EQ(GetDeviceSpecificDefectivePixelCount(&features, value, log), kFeatureNotAvailable);
    EXPECT_EQ(value, 77u);
    EXPECT_TRUE(x.empty());
    EXPECT_EQ(device.stored(), sequence(3));
    EXPECT_TRUE(log.messages().empty());
}

// The name must match the one used in DefectivePixelDevice::description() exactly; with any other
// text the device keeps all its features.
DefectivePixelDeviceShape missing(const std::string& feature, bool hasBlocks = true)
{
    DefectivePixelDeviceShape result = shape(false, hasBlocks);
    result.missingFeature = feature;
    return result;
}

// Each of the four features that make up entry-by-entry access is taken away in turn. Blocks alone
// do not make the list supported, and the bulk answer follows only from whether the blocks are
// there.
INSTANTIATE_TEST_SUITE_P(Cases, DefectivePixelSupport,
                         ::testing::Values(SupportCase{"ListAndBlocks", shape(false, true), true, true},
                                           SupportCase{"ListOnly", shape(false, false), true, false},
                                           SupportCase{"NoSelector", missing("zvDefectivePixelSelector"), false, true},
                                           SupportCase{"NoOffsetX", missing("zvDefectivePixelOffsetX"), false, true},
                                           SupportCase{"NoOffsetY", missing("zvDefectivePixelOffsetY", false), false,
                                                       false},
                                           SupportCase{"NoCount", missing("zvDefectivePixelCount"), false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DefectivePixelCounts, GiveTheCountAndItsMaximum)
{
    // Capacity and count differ, so mixing up the two queries would show, and neither value fits
    // into one byte, so a wrong byte order would show too.
    DefectivePixelDevice device(shape(true, true, 600));
    device.store(sequence(300));
    DefectivePixelFeatureSet features;
    features.Bind(device.nodeMap());
    CCapturingLogger log;
    uint32_t maximum = 0;
    uint32_t count = 0;
    EXPECT_EQ(GetDefectivePixelMaxCount(&features, maximum, log), 0);
    EXPECT_EQ(GetDeviceSpecificDefectivePixelCount(&features, count, log), 0);
    EXPECT_EQ(maximum, 600u);
    EXPECT_EQ(count, 300u);
}

// Without a feature set the answers are those of a device end without a list.
TEST(DefectivePixelCounts, WithoutTheSetGiveTheDefaults)
{
    CCapturingLogger log;
    // The starting values differ from the expected defaults 1024, 0 and false, so each output must
    // really be written.
    uint32_t maximum = 0;
    uint32_t count = 5;
    bool isBulk = true;
    std::vector<int32_t> x;
    std::vector<int32_t> y;
    EXPECT_FALSE(IsDefectivePixelDataSupported(nullptr, &isBulk));
    EXPECT_FALSE(isBulk);
    EXPECT_FALSE(IsDefectivePixelCorrectionStateReadable(nullptr, log));
    EXPECT_FALSE(IsDefectivePixelCorrectionEnabledOnDevice(nullptr, log));
    // The two count queries succeed without a set, while reading and writing the list fail below.
    EXPECT_EQ(GetDefectivePixelMaxCount(nullptr, maximum, log), 0);
    EXPECT_EQ(GetDeviceSpecificDefectivePixelCount(nullptr, count, log), 0);
    EXPECT_EQ(maximum, 1024u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(ReadDefectivePixelDataFromDevice(nullptr, x, y, log), kFeatureNotAvailable);
    EXPECT_EQ(WriteDefectivePixelDataToDevice(nullptr, {1}, {2}, log), kFeatureNotAvailable);
}

struct StateCase
{
    const char* name;
    // Placed into the device description as the imposed access mode; an empty string leaves the
    // feature out.
    std::string access;
    bool isOn;
    bool isReadable;
    // True only if the correction is on and its state can be read; a write-only feature that is on
    // counts as not enabled.
    bool isEnabled;
};

class DefectivePixelCorrectionState : public ::testing::TestWithParam<StateCase>
{
};

TEST_P(DefectivePixelCorrectionState, IsReadOnlyWhenReadable)
{
    DefectivePixelDeviceShape deviceShape = shape(false, true);
    deviceShape.enableAccess = GetParam().access;
    DefectivePixelDevice device(deviceShape);
    device.setEnable(GetParam().isOn);
    DefectivePixelFeatureSet features;
    features.Bind(device.nodeMap());
    CCapturingLogger log;
    // Drops whatever was read while connecting and binding, so that only the reads of the two
    // queries below are counted.
    device.port().m_reads.clear();
    EXPECT_EQ(IsDefectivePixelCorrectionStateReadable(&features, log), GetParam().isReadable);
    EXPECT_EQ(IsDefectivePixelCorrectionEnabledOnDevice(&features, log), GetParam().isEnabled);
    // An unreadable state must be recognised from the access mode alone, without any access to the
    // port.
    if (!GetParam().isReadable) {
        EXPECT_TRUE(device.port().m_reads.empty());
    }
    EXPECT_TRUE(log.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DefectivePixelCorrectionState,
                         ::testing::Values(StateCase{"On", "RW", true, true, true},
                                           StateCase{"Off", "RW", false, true, false},
                                           StateCase{"ReadOnlyOn", "RO", true, true, true},
                                           StateCase{"WriteOnly", "WO", true, false, false},
                                           StateCase{"NoEnableFeature", "", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase
{
    const char* name;
    // The function name that starts the expected error line. It goes into a regular expression
    // unescaped, so it must contain no special characters.
    const char* operation;
    // Breaks the device before the call.
    std::function<void(DefectivePixelDevice&)> breakDevice;
    // Returns int so that result codes and the yes-or-no query fit one table; the query is turned
    // into 1 or 0.
    std::function<int(const DefectivePixelFeatureSet&, const ILogMsgWriter&)> run;
    int result;
};

class DefectivePixelFailure : public ::testing::TestWithParam<FailureCase>
{
};

// A GenICam exception becomes one error line and the thread's last error with the same text; the result is -2122,
// or false for the queries.
TEST_P(DefectivePixelFailure, IsLoggedAndBecomesTheLastError)
{
    DefectivePixelDevice device(shape(false, true, 8));
    device.store(sequence(5));
    // With the correction on, a successful query would give 1, so the expected 0 can only come
    // from the failure.
    device.setEnable(true);
    DefectivePixelFeatureSet features;
    features.Bind(device.nodeMap());
    // Discards cached register values, so that the call has to go to the port and meet the
    // failure. Binding comes before the device is broken, so the error arises in the call under
    // test.
    device.nodeMap()._InvalidateNodes();
    GetParam().breakDevice(device);
    // Clears what an earlier test may have left in this thread, so the error checked below stems
    // from this call.
    kelvaneSetLastError(0, "");
    CCapturingLogger log;

    EXPECT_EQ(GetParam().run(features, log), GetParam().result);
    const std::vector<std::string> lines = log.messagesOfLevel('E');
    ASSERT_EQ(lines.size(), 1u);
    // The dot does not match a line break, so the exception's text has to stay on one line and end
    // with a full stop and a newline.
    const std::regex line(std::string(GetParam().operation) + "\\([0-9]+\\): .+\\.\n");
    EXPECT_TRUE(std::regex_match(lines[0], line)) << lines[0];
    int32_t code = 0;
    char text[1024] = {};
    size_t size = sizeof(text);
    ASSERT_EQ(kelvaneGetLastError(&code, text, &size), 0);
    EXPECT_EQ(code, kInternalError);
    // The stored text is the log line without its final newline.
    EXPECT_EQ(std::string(text) + "\n", lines[0]);
}

void failCountReads(DefectivePixelDevice& device)
{
    device.port().failReadsAt(DefectivePixelDevice::kCountAddress);
}

void failMaximumReads(DefectivePixelDevice& device)
{
    device.port().failReadsAt(DefectivePixelDevice::kMaximumAddress);
}

// Every write fails from here on. This also breaks reading the list, because the selector has to
// be written for that.
void failWrites(DefectivePixelDevice& device)
{
    device.port().setWriteHook([] { throw GenICam::AccessException("CMemoryPort: port down"); });
}

// Only the result code matters here, so the lists are dropped.
int readList(const DefectivePixelFeatureSet& features, const ILogMsgWriter& log)
{
    std::vector<int32_t> x;
    std::vector<int32_t> y;
    return ReadDefectivePixelDataFromDevice(&features, x, y, log);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefectivePixelFailure,
    ::testing::Values(
        FailureCase{"ReadCount", "ReadDefectivePixelDataFromDevice", failCountReads, readList, kInternalError},
        FailureCase{"ReadSelectorWrite", "ReadDefectivePixelDataFromDevice", failWrites, readList, kInternalError},
        FailureCase{"Write", "WriteDefectivePixelDataToDevice", failWrites,
                    [](const DefectivePixelFeatureSet& features, const ILogMsgWriter& log) {
                        return WriteDefectivePixelDataToDevice(&features, {1, 2, 3}, {4, 5, 6}, log);
                    },
                    kInternalError},
        FailureCase{"MaxCount", "GetDefectivePixelMaxCount", failMaximumReads,
                    [](const DefectivePixelFeatureSet& features, const ILogMsgWriter& log) {
                        uint32_t value = 0;
                        return GetDefectivePixelMaxCount(&features, value, log);
                    },
                    kInternalError},
        FailureCase{"Count", "GetDeviceSpecificDefectivePixelCount", failCountReads,
                    [](const DefectivePixelFeatureSet& features, const ILogMsgWriter& log) {
                        uint32_t value = 0;
                        return GetDeviceSpecificDefectivePixelCount(&features, value, log);
                    },
                    kInternalError},
        FailureCase{
            "CorrectionState", "IsDefectivePixelCorrectionEnabledOnDevice",
            [](DefectivePixelDevice& device) { device.port().failReadsAt(DefectivePixelDevice::kEnableAddress); },
            [](const DefectivePixelFeatureSet& features, const ILogMsgWriter& log) {
                return IsDefectivePixelCorrectionEnabledOnDevice(&features, log) ? 1 : 0;
            },
            0}),
    [](const auto& info) { return std::string(info.param.name); });

// Entries read before the failure stay appended.
TEST(DefectivePixelFailureRead, KeepsTheEntriesReadBefore)
{
    // Without blocks each entry needs its own selector write, which ties the number of writes to
    // the number of entries read.
    DefectivePixelDevice device(shape(false, false, 8));
    device.store(sequence(5));
    DefectivePixelFeatureSet features;
    features.Bind(device.nodeMap());
    // The third selector write fails.
    int writes = 0;
    // Throws only once: writes 1 and 2 select entries 0 and 1, write 3 fails for entry 2, and
    // later writes work again. The pairs (1, 70000) and (4, 70001) remain.
    device.port().setWriteHook([&writes] {
        if (++writes == 3)
            throw GenICam::AccessException("CMemoryPort: port down");
    });
    CCapturingLogger log;
    std::vector<int32_t> x;
    std::vector<int32_t> y;
    EXPECT_EQ(ReadDefectivePixelDataFromDevice(&features, x, y, log), kInternalError);
    EXPECT_EQ(pairsOf(x, y), firstOf(sequence(5), 2));
}

// The set keeps no pointer into a node map that is gone.
TEST(DefectivePixelFeatureSetBinding, ForgetsADestroyedNodeMap)
{
    DefectivePixelFeatureSet features;
    CCapturingLogger log;
    {
        // The inner scope destroys the device and its node map while the feature set lives on.
        DefectivePixelDevice device(shape(false, true));
        device.store(sequence(3));
        features.Bind(device.nodeMap());
        EXPECT_TRUE(IsDefectivePixelDataSupported(&features, nullptr));
    }
    EXPECT_FALSE(features.IsBound());
    EXPECT_FALSE(IsDefectivePixelDataSupported(&features, nullptr));
    std::vector<int32_t> x;
    std::vector<int32_t> y;
    EXPECT_EQ(ReadDefectivePixelDataFromDevice(&features, x, y, log), kFeatureNotAvailable);

    // The same set can be bound again. This device has no blocks and two entries instead of three,
    // so leftovers of the first binding would show in the result.
    DefectivePixelDevice other(shape(false, false));
    other.store(sequence(2));
    features.Bind(other.nodeMap());
    EXPECT_EQ(ReadDefectivePixelDataFromDevice(&features, x, y, log), 0);
    EXPECT_EQ(pairsOf(x, y), sequence(2));
}

} // namespace
} // namespace zv::test::devicePixelList
