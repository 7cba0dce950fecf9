#include "kelvaneFrame.h"

#include "CProperty.h"
#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "kelvane/kelvane.h"
#include "kelvaneTestHelpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

namespace zv::test {
namespace {

// The calling thread's last error through the export.
struct LastErrorRead
{
    int result;
    int32_t code;
    std::string text;
    size_t neededSize;
};

LastErrorRead readLastError()
{
    LastErrorRead read{};
    size_t size = 0;
    kelvaneGetLastError(&read.code, nullptr, &size);
    std::string buffer(size, '\0');
    read.result = kelvaneGetLastError(&read.code, buffer.data(), &size);
    read.neededSize = size;
    read.text = buffer.c_str();
    return read;
}

struct CodeNameCase
{
    const char* name;
    int code;
    const char* text;
};

class KelvaneErrorCodeToString : public ::testing::TestWithParam<CodeNameCase>
{
};

TEST_P(KelvaneErrorCodeToString, GivesTheEnumeratorName)
{
    EXPECT_STREQ(kelvaneErrorCodeToString(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, KelvaneErrorCodeToString,
                         ::testing::Values(CodeNameCase{"NoError", 0, "KELVANE_NO_ERROR"},
                                           CodeNameCase{"First", -2000, "KELVANE_NOT_A_LIST"},
                                           CodeNameCase{"GapAt2007", -2007, "UNKNOWN ERROR CODE"},
                                           CodeNameCase{"AfterTheGap", -2008, "KELVANE_UNSUPPORTED_PARAMETER"},
                                           CodeNameCase{"ListIdInvalid", -2020, "KELVANE_LIST_ID_INVALID"},
                                           CodeNameCase{"BufferTooSmall", -2031, "KELVANE_INPUT_BUFFER_TOO_SMALL"},
                                           CodeNameCase{"ValidationFailed", -2038, "KELVANE_PROP_VALIDATION_FAILED"},
                                           CodeNameCase{"LastAssigned", -2039, "KELVANE_LAST_ASSIGNED_ERROR_CODE"},
                                           CodeNameCase{"Unassigned2040", -2040, "UNKNOWN ERROR CODE"},
                                           CodeNameCase{"Unassigned2098", -2098, "UNKNOWN ERROR CODE"},
                                           CodeNameCase{"LastValid", -2099, "KELVANE_LAST_VALID_ERROR_CODE"},
                                           CodeNameCase{"Positive", 1, "UNKNOWN ERROR CODE"},
                                           CodeNameCase{"AboveTheRange", -1999, "UNKNOWN ERROR CODE"},
                                           CodeNameCase{"BelowTheRange", -2100, "UNKNOWN ERROR CODE"}),
                         [](const auto& info) { return std::string(info.param.name); });

// What a body throws and what the frame makes of it.
struct ThrowCase
{
    const char* name;
    void (*throwIt)();
    int code;
    const char* text;
};

class CFrame : public ::testing::TestWithParam<ThrowCase>
{
protected:
    void SetUp() override { resetLastError(); }
};

TEST_P(CFrame, TurnsWhatTheBodyThrowsIntoCodeAndLastError)
{
    const int result = cFrame("kelvaneTestExport", [] { GetParam().throwIt(); });
    EXPECT_EQ(result, GetParam().code);
    const LastErrorRead read = readLastError();
    EXPECT_EQ(read.code, GetParam().code);
    EXPECT_EQ(read.text, GetParam().text);
    EXPECT_EQ(CCompAccessLock::depthOfThisThread(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, CFrame,
                         ::testing::Values(ThrowCase{"Ezv", [] { throw EInvalidListID("Invalid list ID(0x00050000)"); },
                                                     -2020, "Invalid list ID(0x00050000)"},
                                           ThrowCase{"OutOfRange", [] { throw std::out_of_range("vector"); }, -2021,
                                                     "Array index out of range"},
                                           ThrowCase{"BadAlloc", [] { throw std::bad_alloc(); }, KELVANE_OUT_OF_MEMORY,
                                                     "kelvaneTestExport: out of memory"},
                                           ThrowCase{"StdException", [] { throw std::runtime_error("boom"); },
                                                     KELVANE_UNEXPECTED_FAILURE, "kelvaneTestExport: boom"},
                                           ThrowCase{"AnythingElse", [] { throw 42; }, KELVANE_UNEXPECTED_FAILURE,
                                                     "kelvaneTestExport: unknown exception"}),
                         [](const auto& info) { return std::string(info.param.name); });

class KelvaneLastError : public ::testing::Test
{
protected:
    void SetUp() override { resetLastError(); }
};

TEST_F(KelvaneLastError, FreshThreadReadsNoErrorWithSizeNine)
{
    LastErrorRead read{};
    std::thread([&] { read = readLastError(); }).join();
    EXPECT_EQ(read.result, 0);
    EXPECT_EQ(read.code, 0);
    EXPECT_EQ(read.text, "No error");
    EXPECT_EQ(read.neededSize, 9u);
}

TEST_F(KelvaneLastError, SuccessKeepsTheEarlierFailure)
{
    EXPECT_EQ(cFrame(__func__, [] { throw EInvalidListID(); }), -2020);
    EXPECT_EQ(cFrame(__func__, [] {}), 0);
    EXPECT_EQ(readLastError().code, -2020);
}

TEST_F(KelvaneLastError, TooSmallBufferFailsLeavesItUntouchedAndKeepsTheError)
{
    kelvaneSetLastError(-2019, "abc");
    char buffer[4] = {'x', 'x', 'x', 'x'};
    size_t size = 3;
    int32_t code = 0;
    EXPECT_EQ(kelvaneGetLastError(&code, buffer, &size), -2031);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(std::string(buffer, 4), "xxxx");
    const LastErrorRead read = readLastError();
    EXPECT_EQ(read.code, -2019);
    EXPECT_EQ(read.text, "abc");
}

TEST_F(KelvaneLastError, NullCodeOrSizeFailsWithoutChangingTheError)
{
    kelvaneSetLastError(-2012, "kept");
    int32_t code = 0;
    size_t size = 0;
    EXPECT_EQ(kelvaneGetLastError(&code, nullptr, nullptr), -2029);
    EXPECT_EQ(kelvaneGetLastError(nullptr, nullptr, &size), -2029);
    EXPECT_EQ(readLastError().text, "kept");
    EXPECT_EQ(readLastError().code, -2012);
}

TEST_F(KelvaneLastError, SetKeepsAtMost8191CharactersAndNullTextOnlyChangesTheCode)
{
    EXPECT_EQ(kelvaneSetLastError(-2035, std::string(9000, 'a').c_str()), 0);
    LastErrorRead read = readLastError();
    EXPECT_EQ(read.text, std::string(8191, 'a'));
    EXPECT_EQ(read.neededSize, 8192u);
    EXPECT_EQ(kelvaneSetLastError(-2036, nullptr), 0);
    read = readLastError();
    EXPECT_EQ(read.code, -2036);
    EXPECT_EQ(read.text.size(), 8191u);
}

TEST_F(KelvaneLastError, EachThreadReadsItsOwnFailure)
{
    LastErrorRead first{}, second{};
    std::thread a([&] {
        cFrame("a", [] { throw EInvalidListID(); });
        first = readLastError();
    });
    std::thread b([&] {
        cFrame("b", [] { throw EComponentNotFound("missing"); });
        second = readLastError();
    });
    a.join();
    b.join();
    EXPECT_EQ(first.code, -2020);
    EXPECT_EQ(second.code, -2019);
    EXPECT_EQ(second.text, "missing");
    EXPECT_EQ(readLastError().code, 0);
}

class HandleDecoding : public CPropTreeTest
{
};

TEST_F(HandleDecoding, UnknownListIdShowsTheWholeHandle)
{
    try {
        decodeList(0x00450003);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2020);
        EXPECT_EQ(e.getErrorString(), "Invalid list ID(0x00450003)");
    }
}

TEST_F(HandleDecoding, ListIndexAndEmptyEntryAreInvalidComponents)
{
    CPropList& list = addList("cams", 2);
    addLeaf(list, "gain", 0);
    EXPECT_EQ(&decodeComponent(list.listHandle() & 0xFFFF0000u), list.componentAt(0));
    EXPECT_EQ(cFrame(__func__, [&] { decodeComponent(list.listHandle()); }), -2021);
    EXPECT_STREQ(lastErrorText(), "Array index out of range");
    EXPECT_EQ(cFrame(__func__, [&] { decodeComponent(CPropList::makeHandle(list.listID(), 1)); }), -2021);
    EXPECT_EQ(std::string(lastErrorText()),
              zv::sprintf("Invalid component ID(list cams, 0x%08x)", CPropList::makeHandle(list.listID(), 1)));
}

TEST_F(HandleDecoding, TypeChecksNameTheComponentAndHandle)
{
    CPropList& list = addList("cams");
    // A real property: decodeProperty hands out the component as one.
    list.registerComponent(createProperty(vtInt, "gain", &list, 1, cfReadAccess | cfWriteAccess, "").release());
    const HOBJ hGain = CPropList::makeHandle(list.listID(), 0);
    EXPECT_NO_THROW(decodeProperty(hGain));
    EXPECT_EQ(cFrame(__func__, [&] { decodeListComponent(hGain); }), -2000);
    EXPECT_NE(std::string(lastErrorText()).find(zv::sprintf("gain(0x%08x), ", hGain)), std::string::npos);
    EXPECT_EQ(cFrame(__func__, [&] { decodeMethod(hGain); }), -2002);
    EXPECT_EQ(&decodeListComponent(list.handle()), &list);
}

} // namespace
} // namespace zv::test
