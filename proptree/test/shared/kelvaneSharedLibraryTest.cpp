// libkelvane.so as an application uses it: this program links the shared library only.
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <string>

namespace {

// All 64 bits set; of the timeouts tested below, this is the one with which the lock is taken.
constexpr uint64_t kNoTimeLimitMs = ~uint64_t{0};

int noOp(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    return 0;
}

// Asks for the size with a null buffer first, then fetches the text. Returning through c_str()
// cuts the string at its first zero, so a terminator written into the buffer does not become part
// of the result.
std::string lastErrorText()
{
    int32_t code = 0;
    size_t size = 0;
    kelvaneGetLastError(&code, nullptr, &size);
    std::string text(size, '\0');
    kelvaneGetLastError(&code, text.data(), &size);
    return text.c_str();
}

TEST(KelvaneLibrary, LoadHoldsOneReferenceAndFurtherPairsCreateNothing)
{
    // Loading the library already holds one reference, so the first explicit start counts 2 and
    // its partner goes back to 1.
    EXPECT_EQ(kelvaneLibInit(), 2u);
    EXPECT_EQ(kelvaneLibDone(), 1u);
    // The global lock made at load is still there.
    EXPECT_EQ(zvGlobalLock(kNoTimeLimitMs), 1);
    EXPECT_EQ(zvGlobalUnlock(), 1);
}

TEST(KelvaneLibrary, DroppingTheLoadReferenceTearsDownUntilTheNextStart)
{
    // The first call drops the reference held since load. The second finds the count at 0 and
    // leaves it there instead of wrapping. The lock then fails until a new start, which also
    // restores the single reference that the other tests expect.
    EXPECT_EQ(kelvaneLibDone(), 0u);
    EXPECT_EQ(kelvaneLibDone(), 0u);
    EXPECT_EQ(zvGlobalLock(kNoTimeLimitMs), 0);
    EXPECT_EQ(kelvaneLibInit(), 1u);
    EXPECT_EQ(zvGlobalLock(kNoTimeLimitMs), 1);
    EXPECT_EQ(zvGlobalUnlock(), 1);
}

struct GlobalLockCase
{
    const char* name;
    uint64_t timeoutMs;
    int result;
};

class ZvGlobalLock : public ::testing::TestWithParam<GlobalLockCase>
{
};

TEST_P(ZvGlobalLock, AnswersAsTheNamedMutex)
{
    // A result of 2 or 4 means that the lock is not held, so the unlock must answer 0.
    const int result = zvGlobalLock(GetParam().timeoutMs);
    EXPECT_EQ(result, GetParam().result);
    // Only the unlimited wait takes the lock.
    EXPECT_EQ(zvGlobalUnlock(), result == 1 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZvGlobalLock,
                         ::testing::Values(GlobalLockCase{"NoTimeLimit", kNoTimeLimitMs, 1},
                                           GlobalLockCase{"Zero", 0, 2}, GlobalLockCase{"Timed", 500, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KelvaneLibrary, ExportsTheCInterfaceOnly)
{
    // RTLD_DEFAULT searches the libraries loaded with the program, so a found name is one the
    // library exports.
    EXPECT_NE(dlsym(RTLD_DEFAULT, "kelvaneGetLastError"), nullptr);
    EXPECT_NE(dlsym(RTLD_DEFAULT, "zvLockCompAccess"), nullptr);
    // zv::lastErrorCode(), zv::decodeList(unsigned int): C++ internals of the library.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "_ZN2zv13lastErrorCodeEv"), nullptr);
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "_ZN2zv10decodeListEj"), nullptr);
}

TEST(KelvaneLibrary, FailureLeavesCodeAndTextAsLastError)
{
    EXPECT_EQ(zvCompDeleteCallback(0xFFFE, 1), -2029);
    int32_t code = 0;
    size_t size = 0;
    EXPECT_EQ(kelvaneGetLastError(&code, nullptr, &size), 0);
    EXPECT_EQ(code, -2029);
    // The text is still there after the code was read, so asking for the last error does not clear
    // it.
    EXPECT_EQ(lastErrorText(), "Invalid callback handle");
}

TEST(KelvaneLibrary, CallbackHandlesCarryTypeAndReuseFreedSlots)
{
    uint64_t handles[3] = {};
    for (uint64_t& handle : handles)
        ASSERT_EQ(zvCompCreateCallback(2, noOp, nullptr, 0, &handle, 1), 0);
    // A fresh process gives the first callback slot 0, so 0x20000.
    for (uint64_t handle : handles)
        EXPECT_EQ(handle >> 16, 2u);
    EXPECT_EQ(zvCompDeleteCallback(handles[1], 1), 0);
    uint64_t again = 0;
    ASSERT_EQ(zvCompCreateCallback(3, noOp, nullptr, 0, &again, 1), 0);
    // The type stands above bit 16 and the slot in the lower 16 bits. If the deleted handle was
    // 0x20001, the new one of type 3 is 0x30001.
    EXPECT_EQ(again, 0x30000u | (handles[1] & 0xFFFFu));
    for (uint64_t handle : {handles[0], handles[2], again})
        EXPECT_EQ(zvCompDeleteCallback(handle, 1), 0);
}

} // namespace
