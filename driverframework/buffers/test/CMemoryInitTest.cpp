/*
 * Checks the memory fills at three levels: the bare fill functions on raw memory, CMemoryInit
 * applying its current mode to an image layout, and the reading of pattern files. The expected
 * bytes come from expectedFill, a plain loop that the parameterized, layout and threading tests
 * share. Memory is preset to a marker byte beforehand, so both skipped bytes and writes past the
 * target show up. One test replaces the pattern while other threads fill, and the file tests
 * compare complete error texts.
 */
#include "driverframework/CMemoryInit.h"

#include "driverframework/CImageLayout2D.h"
#include "driverframework/CPoolBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zv {
namespace {

// Memory is preset to this byte, and a position still holding it counts as not written.
constexpr uint8_t kUntouchedMemoryByte = 0xA5;

// What the fills must write, computed byte by byte and word by word.
std::vector<uint8_t> expectedFill(int32_t mode, uint16_t value, const std::vector<uint8_t>& pattern, uint64_t size)
{
    // Starting from the marker byte leaves it wherever a fill must not write, such as an odd last
    // byte or the whole target when the pattern is empty.
    std::vector<uint8_t> out(size, kUntouchedMemoryByte);
    if (mode == mimPattern) {
        // The empty check comes first because the modulo below would otherwise divide by zero.
        for (uint64_t i = 0; !pattern.empty() && i < size; ++i) {
            out[i] = pattern[i % pattern.size()];
        }
        return out;
    }
    // Values above 255 need 16-bit words. size / 2 drops an odd last byte: 5 bytes hold words 0
    // and 1, and byte 4 keeps the marker.
    for (uint64_t i = 0; value > 255 && i < size / 2; ++i) {
        // A ramp counts from 0 up to and including value, so its period is value + 1: 300 repeats
        // after 301 words, and 65535 is back at 0 at word 65536. Value 0 gives modulo 1, hence
        // zeros.
        const auto word = static_cast<uint16_t>(mode == mimRamp ? i % (uint64_t{value} + 1) : value);
        // Copied as bytes in the machine's own order, which needs no aligned or uint16_t-typed
        // target.
        std::memcpy(&out[2 * i], &word, sizeof(word));
    }
    // Values up to 255 are written as single bytes, so an odd size is filled to its end. The two
    // conditions exclude each other, so one loop at most writes.
    for (uint64_t i = 0; value <= 255 && i < size; ++i) {
        out[i] = static_cast<uint8_t>(mode == mimRamp ? i % (uint64_t{value} + 1) : value);
    }
    return out;
}

// One fill and its target. The pattern mode ignores value, and the other modes ignore pattern.
struct FillCase
{
    const char* name;
    int32_t mode;
    uint16_t value;
    std::vector<uint8_t> pattern;
    uint64_t size;
    // Bytes from an aligned address to the target.
    uint64_t offset;
};

class MemoryInitFill : public ::testing::TestWithParam<FillCase>
{
};

TEST_P(MemoryInitFill, WritesTheImageBytesOnly)
{
    const FillCase& c = GetParam();
    // Untouched guard bytes before and behind the target catch a fill that runs over.
    constexpr uint64_t kGuard = 16;
    // The extra 8 bytes pay for the up to 7 bytes lost to the rounding below. With offset 1 and
    // size 2000 the vector has 2025 bytes, and the rear guard ends at 7 + 1 + 2000 + 16 = 2024 at
    // the latest.
    std::vector<uint8_t> memory(c.offset + c.size + kGuard + 8, kUntouchedMemoryByte);
    // Rounds up to a multiple of 8 (an address ending in 5 becomes 8), so that offset alone
    // decides how the target is aligned, wherever the vector was allocated.
    auto* const pAligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(memory.data()) + 7) & ~uintptr_t{7});
    uint8_t* const pTarget = pAligned + c.offset;
    switch (c.mode) {
    case mimRamp:
        memoryInitRamp(pTarget, c.size, c.value);
        break;
    case mimPattern:
        memoryInitPattern(pTarget, c.size, c.pattern.data(), c.pattern.size());
        break;
    default:
        memoryInitFixedValue(pTarget, c.size, c.value);
        break;
    }
    const std::vector<uint8_t> written(pTarget, pTarget + c.size);
    EXPECT_EQ(written, expectedFill(c.mode, c.value, c.pattern, c.size));
    // Starts at the vector's first byte, so the bytes skipped by the rounding are checked as well.
    for (uint8_t* p = memory.data(); p < pTarget; ++p) {
        ASSERT_EQ(*p, kUntouchedMemoryByte) << "before the target";
    }
    for (uint64_t i = 0; i < kGuard; ++i) {
        ASSERT_EQ(pTarget[c.size + i], kUntouchedMemoryByte) << "behind the target at " << i;
    }
}

// The large sizes make the fills cross many periods and stop inside one: 140000 words of the 65535
// ramp pass its period of 65536 twice, 200003 bytes end 3 bytes into a period of 8, and 300001
// bytes end 2 bytes into the 7-byte pattern.
INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryInitFill,
    ::testing::Values(FillCase{"Ramp255CountsBytesAndWraps", mimRamp, 255, {}, 1000, 0},
                      FillCase{"Ramp0WritesZeros", mimRamp, 0, {}, 100, 0},
                      FillCase{"Ramp7ShortPeriod", mimRamp, 7, {}, 200003, 0},
                      FillCase{"Ramp256CountsWords", mimRamp, 256, {}, 2 * 1000, 0},
                      FillCase{"Ramp65535WrapsAt65536", mimRamp, 65535, {}, 2 * 140000, 0},
                      FillCase{"Ramp300OddSizeLeavesLastByte", mimRamp, 300, {}, 2001, 0},
                      FillCase{"Ramp300OddAddress", mimRamp, 300, {}, 2000, 1},
                      FillCase{"Ramp255SizeBelowPeriod", mimRamp, 255, {}, 10, 0},
                      FillCase{"FixedValue300On5BytesLeavesFifth", mimFixedValue, 300, {}, 5, 0},
                      FillCase{"FixedValue7WritesBytes", mimFixedValue, 7, {}, 33, 0},
                      FillCase{"FixedValue300OddAddress", mimFixedValue, 300, {}, 1001, 3},
                      FillCase{"FixedValue65535ManyRows", mimFixedValue, 65535, {}, 2 * (3 * 65536 + 5), 0},
                      FillCase{"FixedValue256OneByte", mimFixedValue, 256, {}, 1, 0},
                      FillCase{"Pattern3On8WritesItTwiceAndTwoBytes", mimPattern, 0, {1, 2, 3}, 8, 0},
                      FillCase{"PatternLongerThanImageIsCut", mimPattern, 0, {9, 8, 7, 6, 5}, 3, 0},
                      FillCase{"PatternOddAddressManyChunks", mimPattern, 0, {1, 2, 3, 4, 5, 6, 7}, 300001, 5},
                      FillCase{"EmptyPatternWritesNothing", mimPattern, 0, {}, 64, 0},
                      FillCase{"ZeroSizeWritesNothing", mimRamp, 300, {}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected bytes are spelled out here, so this test does not depend on expectedFill being
// right.
TEST(MemoryInitFill, LiteralBytesOfTheDocumentedCases)
{
    std::vector<uint8_t> bytes(8, kUntouchedMemoryByte);
    const uint8_t pattern[] = {1, 2, 3};
    memoryInitPattern(bytes.data(), bytes.size(), pattern, sizeof(pattern));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 1, 2}));

    // Aligned for words, so this case shows the odd size alone, without an odd address.
    alignas(2) uint8_t five[6] = {kUntouchedMemoryByte, kUntouchedMemoryByte, kUntouchedMemoryByte,
                                  kUntouchedMemoryByte, kUntouchedMemoryByte, kUntouchedMemoryByte};
    // 300 does not fit a byte, so two words take bytes 0 to 3 and the fifth byte is left over.
    memoryInitFixedValue(five, 5, 300);
    // Reading the words back through memcpy keeps the check independent of the byte order.
    uint16_t words[2] = {};
    std::memcpy(words, five, sizeof(words));
    EXPECT_EQ(words[0], 300);
    EXPECT_EQ(words[1], 300);
    EXPECT_EQ(five[4], kUntouchedMemoryByte);
}

// A layout over a heap buffer; the footer holds guard bytes.
class MemoryInitApply : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The footer size is set before Allocate and the memset, since the guard bytes behind the
        // image have to be part of the buffer by then.
        m_layout.SetFooterSize(kFooter);
        m_layout.AttachBuffer(std::make_unique<CPoolBuffer>(64));
        // 7 x 3 pixels of one byte make the 21 image bytes that the tests expect.
        m_layout.Allocate(ibpfMono8, 7, 3);
        std::memset(data(), kUntouchedMemoryByte, m_layout.GetSizeWithFooter());
    }
    uint8_t* data() { return m_layout.GetBuffer()->GetBufferPointer(); }
    std::vector<uint8_t> image() { return {data(), data() + m_layout.GetImageSize()}; }
    // Looks at the kFooter bytes directly behind the image, where a fill that took the footer for
    // image data would write.
    bool isFooterUntouched()
    {
        for (uint64_t i = 0; i < kFooter; ++i) {
            if (data()[m_layout.GetImageSize() + i] != kUntouchedMemoryByte) {
                return false;
            }
        }
        return true;
    }

    static constexpr uint64_t kFooter = 9;
    CImageLayout2D m_layout{ibpfMono8};
    CMemoryInit m_init;
};

TEST_F(MemoryInitApply, FillsTheImageWithTheCurrentModeAndLeavesTheFooter)
{
    // Value 4 gives 0 to 4 over and over: 21 bytes are four full periods and a final 0.
    m_init.SetMode(mimRamp);
    m_init.SetValue(4);
    m_init.Apply(m_layout);
    EXPECT_EQ(image(), expectedFill(mimRamp, 4, {}, 21));
    EXPECT_TRUE(isFooterUntouched());

    // The memory is not preset again between the fills; this works because each of them must
    // overwrite all 21 image bytes.
    m_init.SetMode(mimPattern);
    m_init.SetPattern({7, 8});
    m_init.Apply(m_layout);
    EXPECT_EQ(image(), expectedFill(mimPattern, 0, {7, 8}, 21));
    EXPECT_TRUE(isFooterUntouched());

    // Unknown modes fill like FixedValue.
    m_init.SetMode(42);
    m_init.SetValue(3);
    m_init.Apply(m_layout);
    EXPECT_EQ(image(), expectedFill(mimFixedValue, 3, {}, 21));
    EXPECT_TRUE(isFooterUntouched());
}

TEST_F(MemoryInitApply, PatternModeWithoutPatternWritesNothing)
{
    m_init.SetMode(mimPattern);
    m_init.Apply(m_layout);
    EXPECT_EQ(image(), std::vector<uint8_t>(21, kUntouchedMemoryByte));
    // Setting an empty pattern must discard the earlier one. If it were ignored, the next Apply
    // would fill the image with ones.
    m_init.SetPattern({1});
    m_init.SetPattern({});
    EXPECT_EQ(m_init.GetPatternSize(), 0u);
    m_init.Apply(m_layout);
    EXPECT_EQ(image(), std::vector<uint8_t>(21, kUntouchedMemoryByte));
}

TEST_F(MemoryInitApply, LayoutWithoutBufferOrMemoryIsLeftAlone)
{
    // Two stages are covered: first a layout with a size but no buffer, then one whose attached
    // buffer has no memory yet.
    CImageLayout2D empty(ibpfMono8);
    empty.Allocate(ibpfMono8, 4, 4);
    m_init.Apply(empty);
    empty.AttachBuffer(std::make_unique<CPoolBuffer>(0));
    m_init.Apply(empty);
    // Apply must not have allocated memory on its own either.
    EXPECT_EQ(empty.GetBuffer()->GetRawPointer(), nullptr);
}

// A pattern replaced while another thread fills must be seen whole: every fill is all old or all new pattern, and a
// freed pattern would be read after its release (the sanitizer build reports that).
TEST(CMemoryInit, PatternReplacedDuringFillsIsSeenWhole)
{
    CMemoryInit init;
    init.SetMode(mimPattern);
    // The patterns differ in length and have no byte in common, so mixed bytes, or the bytes of
    // one with the length of the other, match neither expected image.
    const std::vector<uint8_t> patternA(3, 0x11);
    const std::vector<uint8_t> patternB{0x21, 0x22, 0x23, 0x24, 0x25};
    init.SetPattern(patternA);
    constexpr int kFillers = 3;
    constexpr int kRounds = 400;
    // Counts the fillers and this thread, so the replacing starts together with the filling.
    std::barrier start(kFillers + 1);
    std::atomic<int> mixed{0};
    std::vector<std::thread> fillers;
    for (int t = 0; t < kFillers; ++t) {
        fillers.emplace_back([&] {
            // Every filler has its own layout; the CMemoryInit is what the threads share.
            CImageLayout2D layout(ibpfMono8);
            layout.AttachBuffer(std::make_unique<CPoolBuffer>(0));
            layout.Allocate(ibpfMono8, 61, 3);
            // Both expected images are computed before the barrier, so this work does not eat into
            // the time in which fills and replacements overlap.
            const std::vector<uint8_t> fullA = expectedFill(mimPattern, 0, patternA, layout.GetImageSize());
            const std::vector<uint8_t> fullB = expectedFill(mimPattern, 0, patternB, layout.GetImageSize());
            start.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i) {
                init.Apply(layout);
                const uint8_t* p = layout.GetBuffer()->GetBufferPointer();
                const std::vector<uint8_t> got(p, p + layout.GetImageSize());
                if (got != fullA && got != fullB) {
                    ++mixed;
                }
            }
        });
    }
    start.arrive_and_wait();
    for (int i = 0; i < kRounds; ++i) {
        // Even rounds set patternB. As patternA is already in place, the very first round is a
        // real change.
        init.SetPattern(i % 2 ? patternA : patternB);
    }
    for (auto& filler : fillers) {
        filler.join();
    }
    EXPECT_EQ(mixed.load(), 0);
}

// A temporary directory of the test's own.
class MemoryInitPatternFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so it needs a writable string, which holds the real
        // name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "zvMemoryInitXXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }
    std::string path(const char* pName) const { return m_dir + "/" + pName; }
    std::string write(const char* pName, const std::string& content) const
    {
        // The temporary stream is closed at the end of this statement, so the content is in the
        // file before the path is returned.
        std::ofstream(path(pName), std::ios::binary) << content;
        return path(pName);
    }
    // The reason follows the closing quote directly, so callers pass its separator along, as in ",
    // fread failed", or nothing at all.
    static std::string text(const std::string& name, const std::string& reason)
    {
        return "Failed to load memory init pattern(file name: '" + name + "'" + reason + ")";
    }

    std::string m_dir;
};

TEST_F(MemoryInitPatternFileTest, ReadsTheWholeFile)
{
    // The length is given because the content starts with a zero byte, at which a plain C string
    // would end: 3 bytes and the 7 letters make 10.
    const std::string content("\x00\x01\xFFpattern", 10);
    const MemoryInitPatternFile file = readMemoryInitPatternFile(write("p.bin", content));
    EXPECT_EQ(file.errorText, "");
    EXPECT_EQ(file.bytes, std::vector<uint8_t>(content.begin(), content.end()));
}

TEST_F(MemoryInitPatternFileTest, RefusesWhatIsNoUsablePatternNamingTheFile)
{
    EXPECT_EQ(readMemoryInitPatternFile("").errorText, text("", "(empty)"));
    // A missing file is reported with its name and no further reason.
    EXPECT_EQ(readMemoryInitPatternFile(path("missing")).errorText, text(path("missing"), ""));
    // An empty file can be opened but gives no pattern, and is reported as a failed read.
    const std::string empty = write("empty", "");
    const MemoryInitPatternFile emptyFile = readMemoryInitPatternFile(empty);
    EXPECT_EQ(emptyFile.errorText, text(empty, ", fread failed"));
    EXPECT_TRUE(emptyFile.bytes.empty());
    EXPECT_EQ(readMemoryInitPatternFile(m_dir).errorText, text(m_dir, ", not a regular file"));
}

// A FIFO gives no length (and opening it would wait for a writer): it must be refused at once.
TEST_F(MemoryInitPatternFileTest, RefusesAFifoWithoutWaitingForAWriter)
{
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    EXPECT_EQ(readMemoryInitPatternFile(path("fifo")).errorText, text(path("fifo"), ", not a regular file"));
}

// A file above the ceiling is refused before anything is allocated (sparse, so the test writes nothing).
TEST_F(MemoryInitPatternFileTest, RefusesAFileAboveTheCeiling)
{
    const std::string large = write("large", "");
    // One byte above the maximum, so the limit itself is tested: 67108864 + 1 = 67108865, as in
    // the expected text.
    ASSERT_EQ(truncate(large.c_str(), static_cast<off_t>(kMaxMemoryInitPatternFileBytes + 1)), 0);
    EXPECT_EQ(readMemoryInitPatternFile(large).errorText,
              text(large, ", 67108865 bytes exceed the maximum of 67108864 bytes"));
}

} // namespace
} // namespace zv
