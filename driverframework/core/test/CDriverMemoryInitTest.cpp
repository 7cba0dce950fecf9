/*
 * Tests how CDriver sizes, locks and fills image buffers, and how the "MemoryInit" list steers the
 * filling. The fixture writes the list's entries like an application, which runs the driver's
 * callbacks; InstallBuffer_Prologue then attaches a buffer to a layout and the tests read its
 * bytes, lock count and flags. Pattern files are loaded through the list's method entry, whose
 * failures have to show up as result code, log line and last error of the thread. The remaining
 * tests cover failing sizes, the byte count form, BufferInstallationScope and the static entry
 * points.
 */
#include "driverframework/CDriver.h"

#include "DriverTestDoubles.h"
#include "TestDriver.h"
#include "capturingLogger.h"
#include "driverframework/BufferAllocator.h"
#include "driverframework/BufferInstallationScope.h"
#include "driverframework/CPoolBuffer.h"
#include "driverframework/CUserSuppliedBuffer.h"
#include "driverframework/driverResultCodes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

// Differs from every byte the fills below produce (0 to 3 for the ramp, 9 for the fixed value), so
// finding it again proves that the memory was not written.
constexpr uint8_t kUntouchedBufferByte = 0xA5;

// Asks for the data size of value index 0: the index record stays zero-initialised apart from its
// type. A failing call is recorded as a test failure, but the function still returns.
uint32_t binarySize(HOBJ hProp)
{
    ParamRecord valueIndex{};
    valueIndex.type = prtInt;
    ParamRecord size{};
    EXPECT_EQ(zvCompGetParam(hProp, pidBinaryDataSize, &valueIndex, 1, &size, 1, 1), 0);
    return size.value.uintRep;
}

// A test driver on device "S1" whose messages the test reads, and its derived "MemoryInit" list.
class CDriverMemoryInitTest : public CDeviceListTest
{
protected:
    void SetUp() override
    {
        // Has to run first, because the device is created in m_hDeviceList.
        CDeviceListTest::SetUp();
        m_pDevice = makeTestDevice(m_hDeviceList);
        TestDriverConfig config;
        config.pLogWriter = &m_logger;
        m_pDriver = std::make_unique<TestDriver>(*m_pDevice, config);
        // The entry of the system list leads to the "MemoryInit" list; the tests address its
        // entries relative to this handle.
        m_hMemoryInit = TestDriver::entryOfList(m_pDriver->GetSystemList(), CDriver::kSystemMemoryInit);
    }
    void TearDown() override
    {
        // The driver goes before the device it was built on, and both before the base fixture
        // ends.
        m_pDriver.reset();
        m_pDevice.reset();
        CDeviceListTest::TearDown();
    }

    // As used below, the indexes are: 0 enable, 1 mode, 2 value, 3 pattern data, 4 file name, 5
    // load method.
    HOBJ memoryInitEntry(uint32_t index) const { return TestDriver::entryOfList(m_hMemoryInit, index); }
    // Writes enable, mode and value as an application would; each write runs MemoryInitFeatureChanged.
    void configure(bool isEnabled, int32_t mode, int32_t value)
    {
        writeInt(memoryInitEntry(0), isEnabled ? 1 : 0);
        writeInt(memoryInitEntry(1), mode);
        writeInt(memoryInitEntry(2), value);
    }
    // Writes the file name and then calls the load method, which reads the name from its entry.
    // Two results are kept apart: zvMethCall has to return 0 because the call itself works, while
    // the outcome of the load comes back in result. A load that fails is therefore still a
    // successful call.
    int loadPattern(const std::string& fileName)
    {
        writeText(memoryInitEntry(4), fileName);
        int64_t result = 0;
        EXPECT_EQ(zvMethCall(memoryInitEntry(5), nullptr, 0, &result, 1), 0);
        return static_cast<int>(result);
    }
    // Returns the logged errors that contain the text. The first character of a captured message
    // is its kind, 'E' for an error, and is cut off here. An empty message is skipped, since
    // message[0] then yields the terminating null character.
    std::vector<std::string> errorsWith(const std::string& text) const
    {
        std::vector<std::string> found;
        for (const std::string& message : m_logger.messages()) {
            if (message[0] == 'E' && message.find(text) != std::string::npos) {
                found.push_back(message.substr(1));
            }
        }
        return found;
    }

    CCapturingLogger m_logger;
    std::unique_ptr<DeviceBase> m_pDevice;
    std::unique_ptr<TestDriver> m_pDriver;
    HOBJ m_hMemoryInit = INVALID_ID;
};

// One combination of enable and mode with the visibility it must lead to.
struct MemoryInitVisibilityCase
{
    const char* name;
    bool isEnabled;
    int32_t mode;
    // Visibility of the entries 0 to 5.
    std::vector<bool> visible;
};

class MemoryInitFeatureChanged : public CDriverMemoryInitTest,
                                 public ::testing::WithParamInterface<MemoryInitVisibilityCase>
{
};

TEST_P(MemoryInitFeatureChanged, ShowsTheEntriesOfTheMode)
{
    configure(GetParam().isEnabled, GetParam().mode, 0);
    // Each case has to list six flags, because operator[] does not check the index. In the
    // "Pattern" case, for example, entry 2 (the value) is hidden and the entries 3 to 5 are shown.
    for (uint32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(!hasInvisibleFlag(memoryInitEntry(i)), GetParam().visible[i]) << nameOf(memoryInitEntry(i));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MemoryInitFeatureChanged,
    ::testing::Values(MemoryInitVisibilityCase{"Off", false, 1, {true, false, false, false, false, false}},
                      MemoryInitVisibilityCase{"FixedValue", true, 0, {true, true, true, false, false, false}},
                      MemoryInitVisibilityCase{"Ramp", true, 1, {true, true, true, false, false, false}},
                      MemoryInitVisibilityCase{"Pattern", true, 2, {true, true, false, true, true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDriverMemoryInitTest, InstallationFillsOnlyWhileEnabled)
{
    CImageLayout2D layout(ibpfMono8);
    // The empty layout gets a new buffer, reported as 1. The same request repeated below finds a
    // buffer that is large enough and gives 0.
    EXPECT_EQ(m_pDriver->InstallBuffer_Prologue(&layout, ibpfMono8, 16, 2, true, 0, 0, 0, true, nullptr), 1);
    // 16 x 2 pixels of one byte each make the 32 bytes marked here.
    std::memset(layout.GetBuffer()->GetBufferPointer(), kUntouchedBufferByte, 32);
    EXPECT_EQ(m_pDriver->InstallBuffer_Prologue(&layout, ibpfMono8, 16, 2, true, 0, 0, 0, true, nullptr), 0);
    EXPECT_EQ(layout.GetBuffer()->GetBufferPointer()[5], kUntouchedBufferByte);

    // With the value 3 the ramp counts from 0 to 3 and starts again, so byte i holds i % 4: byte 4
    // is 0 and byte 5 is 1.
    configure(true, mimRamp, 3);
    m_pDriver->InstallBuffer_Prologue(&layout, ibpfMono8, 16, 2, true, 0, 0, 0, true, nullptr);
    // Read after the installation, which may have exchanged the memory.
    const uint8_t* const p = layout.GetBuffer()->GetBufferPointer();
    EXPECT_EQ(std::vector<uint8_t>(p, p + 6), (std::vector<uint8_t>{0, 1, 2, 3, 0, 1}));
}

// The additional size behind the image is reserved but never filled.
TEST_F(CDriverMemoryInitTest, FillLeavesTheAdditionalSize)
{
    configure(true, mimFixedValue, 9);
    CImageLayout2D layout(ibpfMono8);
    layout.AttachBuffer(std::make_unique<CPoolBuffer>(0));
    // More than the 24 bytes needed later, so the installation can keep this buffer and the marks
    // set on the next line survive wherever nothing is filled.
    layout.GetBuffer()->SizeBuffer(64);
    std::memset(layout.GetBuffer()->GetBufferPointer(), kUntouchedBufferByte, 64);
    m_pDriver->InstallBuffer_Prologue(&layout, ibpfMono8, 4, 4, true, 0, 0, 8, true, nullptr);
    const uint8_t* const p = layout.GetBuffer()->GetBufferPointer();
    // 4 x 4 pixels of one byte give 16 bytes, and the additional size of 8 makes 24.
    EXPECT_EQ(layout.GetSizeWithFooter(), 24u);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 24), [] {
        std::vector<uint8_t> expected(24, 9);
        // The bytes 0 to 15 belong to the image and hold 9; the bytes 16 to 23 are the additional
        // size and keep the mark.
        std::fill(expected.begin() + 16, expected.end(), kUntouchedBufferByte);
        return expected;
    }());
}

// A temporary directory of the test's own.
class MemoryInitPatternLoad : public CDriverMemoryInitTest
{
protected:
    void SetUp() override
    {
        CDriverMemoryInitTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "zvPatternLoadXXXXXX").string();
        // mkdtemp replaces the six X in place, so the string holds the real directory name
        // afterwards. On failure the assertion leaves SetUp before m_dir is set.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_dir);
        CDriverMemoryInitTest::TearDown();
    }
    // Creates a file in the test's directory and returns its full path. The temporary stream is
    // destroyed at the end of its statement, which closes the file, so the content is complete
    // before the driver opens it.
    std::string write(const char* pName, const std::string& content) const
    {
        const std::string path = m_dir + "/" + pName;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::string m_dir;
};

TEST_F(MemoryInitPatternLoad, LoadedPatternFillsNewBuffers)
{
    configure(true, mimPattern, 0);
    // The length is given explicitly, so the string has exactly three bytes.
    ASSERT_EQ(loadPattern(write("p.bin", std::string("\x01\x02\x03", 3))), 0);
    // The tree's pattern entry and the driver's own pattern must agree on the size.
    EXPECT_EQ(binarySize(memoryInitEntry(3)), 3u);
    EXPECT_EQ(m_pDriver->GetMemoryInit().GetPatternSize(), 3u);
    CImageLayout2D layout(ibpfMono8);
    m_pDriver->InstallBuffer_Prologue(&layout, ibpfMono8, 8, 1, true, 0, 0, 0, true, nullptr);
    const uint8_t* const p = layout.GetBuffer()->GetBufferPointer();
    // Byte i is pattern byte i % 3. Eight bytes hold two full repetitions and the first two bytes
    // of a third.
    EXPECT_EQ(std::vector<uint8_t>(p, p + 8), (std::vector<uint8_t>{1, 2, 3, 1, 2, 3, 1, 2}));
}

// One way in which loading a pattern fails, with the reason expected in the message.
struct LoadFailureCase
{
    const char* name;
    // Created in the test's directory when not null.
    const char* pContent;
    // Takes precedence over pContent: the name written to the driver is then empty and no file is
    // created.
    bool isNameEmpty;
    // Follows directly behind the closing quote of the file name and so brings its own separator.
    // The empty name, for example, ends in "(file name: ''(empty))", and a missing file adds
    // nothing.
    const char* pReason;
};

class MemoryInitPatternLoadFailure : public MemoryInitPatternLoad, public ::testing::WithParamInterface<LoadFailureCase>
{
};

TEST_P(MemoryInitPatternLoadFailure, Returns2143WithTheTextLoggedAndAsLastError)
{
    const LoadFailureCase& c = GetParam();
    // Three ways to a name: empty, a file created with the content of the case, or a path in the
    // test's directory where nothing was created. An empty pContent still creates a file, one
    // without any bytes to read.
    const std::string fileName =
        c.isNameEmpty ? std::string() : (c.pContent ? write("f", c.pContent) : m_dir + "/none");
    // Runs without configure(), so the load method does its work although the test never chose the
    // pattern mode.
    EXPECT_EQ(loadPattern(fileName), kDmrFileAccessError);
    const std::string text = "Failed to load memory init pattern(file name: '" + fileName + "'" + c.pReason + ")";
    EXPECT_EQ(threadLastError(), std::make_pair(kDmrFileAccessError, text));
    const std::vector<std::string> logged = errorsWith(text);
    // Has to be an assertion that ends the test, since the next line reads the first element.
    ASSERT_EQ(logged.size(), 1u);
    // Searching backwards from position 0 can match at the start alone, so this checks that the
    // line begins with the method's name.
    EXPECT_EQ(logged[0].rfind("MemoryInitPatternLoad(", 0), 0u) << logged[0];
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoryInitPatternLoadFailure,
                         ::testing::Values(LoadFailureCase{"EmptyFile", "", false, ", fread failed"},
                                           LoadFailureCase{"EmptyName", nullptr, true, "(empty)"},
                                           LoadFailureCase{"MissingFile", nullptr, false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CDriverMemoryInitTest, NullLayoutGivesZeroAndOneErrorLine)
{
    // A null layout is reported with 0, the same result as for a buffer that could be kept. The
    // log line is what tells the two apart, so each of the two forms has to write its own.
    EXPECT_EQ(m_pDriver->InstallBuffer_Prologue(nullptr, ibpfMono8, 4, 4, true, 0, 16, 0, true, nullptr), 0);
    EXPECT_EQ(m_pDriver->InstallBuffer_Prologue(nullptr, 100, true, 1, 8, 0, nullptr), 0);
    const std::vector<std::string> logged = errorsWith("Invalid image layout pointer");
    ASSERT_EQ(logged.size(), 2u);
    // The text contains the 0 and the 16 passed in the first call; "(nil)" is how glibc prints a
    // null pointer.
    EXPECT_EQ(logged[0], "InstallBuffer_Prologue: ERROR!!! Invalid image layout pointer((nil), 0, 16).\n");
}

TEST_F(CDriverMemoryInitTest, AutoDeleteMarksDriverBuffersOnlyAndLocksEachInstallation)
{
    CImageLayout2D driverLayout(ibpfMono8);
    m_pDriver->InstallBuffer_Prologue(&driverLayout, ibpfMono8, 4, 4, true, 0, 0, 0, true, nullptr);
    // The flag passed as true reaches a buffer the driver created itself; the installation takes
    // one lock on it.
    EXPECT_TRUE(driverLayout.GetBuffer()->IsAutoDelete());
    EXPECT_EQ(driverLayout.GetBuffer()->GetLockCount(), 1);

    // Declared before the layout, so it is destroyed after the buffer that refers to it.
    std::vector<uint8_t> memory(64);
    CImageLayout2D userLayout(ibpfMono8);
    userLayout.AttachBuffer(std::make_unique<CUserSuppliedBuffer>(memory.data(), memory.size()));
    m_pDriver->InstallBuffer_Prologue(&userLayout, ibpfMono8, 4, 4, true, 0, 0, 0, true, nullptr);
    // The byte count form with 16, the size of the 4 x 4 image above. It takes its own lock, which
    // makes two.
    m_pDriver->InstallBuffer_Prologue(&userLayout, 16, true, 0, 0, 0, nullptr);
    // Both installations asked for auto-delete, but a buffer over the application's memory must
    // not take the flag over.
    EXPECT_FALSE(userLayout.GetBuffer()->IsAutoDelete());
    EXPECT_EQ(userLayout.GetBuffer()->GetLockCount(), 2);
    EXPECT_EQ(userLayout.GetBuffer()->GetBufferPointer(), memory.data());
}

// Hands out user-supplied buffers over too little memory: the sizing of a new buffer fails after it was attached.
class CSmallBufferAllocator : public BufferAllocator
{
public:
    // Ignores its argument; each buffer refers to the same eight bytes of this allocator, which
    // therefore has to outlive them.
    std::unique_ptr<CBuffer> CreateBuffer(int) override
    {
        return std::make_unique<CUserSuppliedBuffer>(m_memory, sizeof(m_memory));
    }

private:
    uint8_t m_memory[8] = {};
};

TEST_F(CDriverMemoryInitTest, FailedSizingLeavesNoNewBufferAttached)
{
    CImageLayout2D layout(ibpfMono8);
    // Counts the buffer objects alive, so that a buffer which was detached but not destroyed is
    // noticed as well.
    const int instancesBefore = CBuffer::GetInstanceCount();
    CSmallBufferAllocator allocator;
    // The image needs 16 bytes and the allocator's memory has 8, so the sizing throws.
    EXPECT_THROW(m_pDriver->InstallBuffer_Prologue(&layout, ibpfMono8, 4, 4, true, 0, 0, 0, true, &allocator),
                 EMaxBufferSizeExceeded);
    EXPECT_EQ(layout.GetBuffer(), nullptr);
    // 0x10000 x 0x10000 bytes are 2^32, which would wrap to 0 in 32 bits. The layout has to refuse
    // this instead of attaching a buffer that is far too small.
    EXPECT_THROW(m_pDriver->InstallBuffer_Prologue(&layout, ibpfMono8, 0x10000, 0x10000, true, 0, 0, 0, true, nullptr),
                 EImageLayout);
    EXPECT_EQ(layout.GetBuffer(), nullptr);
    // Fails while looking for a buffer and not while sizing one: with the 7 and without an
    // allocator there is none to be had.
    EXPECT_THROW(m_pDriver->InstallBuffer_Prologue(&layout, ibpfMono8, 4, 4, true, 7, 0, 0, true, nullptr),
                 ENoBufferAvailable);
    EXPECT_EQ(layout.GetBuffer(), nullptr);
    EXPECT_EQ(CBuffer::GetInstanceCount(), instancesBefore);
}

TEST_F(CDriverMemoryInitTest, ByteCountFormSizesForTheCountAndTheAdditionalSize)
{
    CImageLayout2D layout(ibpfMono8);
    // 100 bytes of data with an offset of 4 and an additional size of 12 need at least 116 bytes.
    // The image size stays 100, as it counts neither of the two.
    EXPECT_EQ(m_pDriver->InstallBuffer_Prologue(&layout, 100, false, 0, 4, 12, nullptr), 1);
    EXPECT_EQ(layout.GetImageSize(), 100u);
    EXPECT_GE(layout.GetBuffer()->GetAllocatedSize(), 116u);
    EXPECT_EQ(layout.GetBuffer()->GetDataOffset(), 4);
    // The larger count needs 200 + 4 + 12 = 216 bytes, and the installation reports 1 again.
    EXPECT_EQ(m_pDriver->InstallBuffer_Prologue(&layout, 200, false, 0, 4, 12, nullptr), 1);
    EXPECT_GE(layout.GetBuffer()->GetAllocatedSize(), 216u);
}

TEST_F(CDriverMemoryInitTest, InstallationScopeReleasesItsBuffer)
{
    // Declared outside the blocks, because the scopes use the layout until they end.
    CImageLayout2D layout(ibpfMono8);
    {
        // Holds the installation's lock until the end of the block. With auto-delete false the
        // buffer stays attached afterwards, with no lock left on it.
        const BufferInstallationScope scope(*m_pDriver, &layout, ibpfMono8, 8, 8, false, 0, 0, 0);
        EXPECT_EQ(scope.GetResult(), 1);
        EXPECT_EQ(layout.GetBuffer()->GetLockCount(), 1);
    }
    ASSERT_NE(layout.GetBuffer(), nullptr);
    EXPECT_EQ(layout.GetBuffer()->GetLockCount(), 0);
    {
        // The byte count form of the scope, this time with auto-delete true.
        const BufferInstallationScope scope(*m_pDriver, &layout, 32, true, 0, 0, 0);
        EXPECT_EQ(layout.GetBuffer()->GetLockCount(), 1);
    }
    // An auto-delete buffer goes with its last release.
    EXPECT_EQ(layout.GetBuffer(), nullptr);
}

using EntryPoint = int (*)(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t);

TEST_F(CDriverMemoryInitTest, EntryPointsRefuseUserRecordsWithoutADriver)
{
    // The user record should carry the driver's pointer. An integer record stands for the wrong
    // type, and the second call below passes no user record at all.
    ParamRecord notAPointer{};
    notAPointer.type = prtInt;
    ParamRecord caller{};
    caller.type = prtInt;
    // Names an existing entry, so the refusal can come from the user record alone.
    caller.value.hObj = memoryInitEntry(0);
    // Both entry points share one signature and have to check the user record before they use it
    // as a driver.
    for (const EntryPoint pFunction : {&CDriver::MemoryInitFeatureChangedStub, &CDriver::MemoryInitPatternLoadStub}) {
        EXPECT_EQ(pFunction(memoryInitEntry(5), INVALID_ID, &notAPointer, 1, &caller, 1), kDevHandleInvalid);
        EXPECT_EQ(pFunction(memoryInitEntry(5), INVALID_ID, nullptr, 0, &caller, 1), kDevHandleInvalid);
    }
}

// A handle outside any "MemoryInit" list fails the first read: its code is returned, logged and stored.
TEST_F(CDriverMemoryInitTest, FeatureChangeOnAForeignListReportsTheTreeError)
{
    // The device list is a valid handle but does not have the entries of a "MemoryInit" list.
    const int code = m_pDriver->MemoryInitFeatureChanged(static_cast<int>(m_hDeviceList));
    // Errors of the component tree are negative. The code is passed on unchanged, so the last
    // error of the thread must hold the same value.
    EXPECT_LT(code, 0);
    EXPECT_EQ(threadLastError().first, code);
    EXPECT_EQ(errorsWith("MemoryInitFeatureChanged(").size(), 1u);
    EXPECT_EQ(errorsWith("Failed to load memory init pattern. Message: ").size(), 1u);
}

} // namespace
} // namespace zv::test
