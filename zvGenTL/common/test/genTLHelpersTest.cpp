/*
 * Checks the helpers that hand strings and errors across the GenTL C interface: copying into a
 * caller's buffer, validating pointers, turning error codes into exceptions, bounded formatting,
 * the producer search path and transport layer type names. Tables of cases cover the limits, and
 * single tests take the calls that don't fit a table, such as null pointers. Failures are observed
 * as exceptions, whose code, text or class is compared with the expected one. Buffers are often
 * filled with a marker first, so that stray or absent writes show up.
 */
#include "gentlcommon/genTLHelpers.h"

#include "base/Exceptions.h"
#include "loggerTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

struct CopyCase
{
    const char* name;
    std::string text;
    bool withBuffer;
    // The capacity the caller claims, in bytes including the NUL; the real buffer has 16 bytes, so
    // no case may claim more.
    size_t size;
    // Code of the exception, 0 for none.
    int32_t code;
    const char* message;
    // On success the bytes needed, NUL included; on failure the capacity passed in, unchanged.
    size_t sizeAfter;
};

// The fixture shares its name with the function under test, so calls to the function need the zv::
// qualifier.
class CopyStringToUserBuffer : public ::testing::TestWithParam<CopyCase>
{
};

TEST_P(CopyStringToUserBuffer, CopiesOnlyWhatFits)
{
    const CopyCase& c = GetParam();
    std::vector<char> buffer(16, 'x');
    // The size is read and written through one pointer, so each run works on a copy of the
    // constant parameter.
    size_t size = c.size;
    int32_t code = 0;
    std::string message;
    try {
        zv::CopyStringToUserBuffer(c.text, c.withBuffer ? buffer.data() : nullptr, &size);
    } catch (const zv::ETransportLayer& e) {
        code = e.getErrorCode();
        message = e.getErrorString();
    }
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(size, c.sizeAfter);
    // A null buffer asks for the size and succeeds without copying, so a code of 0 alone doesn't
    // mean that text was written.
    const bool copied = c.withBuffer && c.code == 0;
    if (copied) {
        EXPECT_EQ(std::string(buffer.data()), c.text);
    }
    // Nothing beyond the text's NUL is written, and nothing at all on failure or for a size query.
    const size_t written = copied ? c.text.size() + 1 : 0;
    for (size_t i = written; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 'x') << "byte " << i;
}

// "abcde" needs 6 bytes: a capacity of 5 throws -1016 and leaves 5, while 6 fits exactly. "abc"
// with 16 bytes offered reports 4, the bytes used. A size query ignores the incoming 2 and reports
// 6.
INSTANTIATE_TEST_SUITE_P(Cases, CopyStringToUserBuffer,
                         ::testing::Values(CopyCase{"OneByteShort", "abcde", true, 5, -1016,
                                                    "Buffer too small. Got 5 while 6 where needed", 5},
                                           CopyCase{"ExactFit", "abcde", true, 6, 0, "", 6},
                                           CopyCase{"Larger", "abc", true, 16, 0, "", 4},
                                           CopyCase{"EmptyTextSizeQuery", "", false, 0, 0, "", 1},
                                           CopyCase{"EmptyTextIntoOneByte", "", true, 1, 0, "", 1},
                                           CopyCase{"EmptyTextIntoNoByte", "", true, 0, -1016,
                                                    "Buffer too small. Got 0 while 1 where needed", 0},
                                           CopyCase{"SizeQueryIgnoresTheGivenSize", "abcde", false, 2, 0, "", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CopyStringToUserBuffer, RefusesANullSizePointer)
{
    char buffer[8] = {};
    try {
        zv::CopyStringToUserBuffer("abc", buffer, nullptr);
        FAIL() << "no exception";
    } catch (const zv::ETLInvalidParameter& e) {
        EXPECT_EQ(e.getErrorString(), "Invalid destination buffer size pointer");
    }
    // The pointer has to be checked before copying starts, or an 'a' would stand here.
    EXPECT_EQ(buffer[0], '\0');
}

// The text of the ETLInvalidParameter the call throws, empty for none.
template <typename Call> std::string invalidParameterText(Call call)
{
    // Exceptions of other classes pass through and fail the test, so a wrong class can't be
    // mistaken for no exception.
    try {
        call();
    } catch (const zv::ETLInvalidParameter& e) {
        return e.getErrorString();
    }
    return "";
}

TEST(CheckInfoQueryPointers, NamesTheDataTypePointerFirst)
{
    INFO_DATATYPE type = 0;
    size_t size = 0;
    // With both pointers null the text tells which check runs first.
    EXPECT_EQ(invalidParameterText([] { zv::CheckInfoQueryPointers(nullptr, nullptr); }),
              "The data type pointer(piType) is invalid");
    EXPECT_EQ(invalidParameterText([&] { zv::CheckInfoQueryPointers(nullptr, &size); }),
              "The data type pointer(piType) is invalid");
    EXPECT_EQ(invalidParameterText([&] { zv::CheckInfoQueryPointers(&type, nullptr); }),
              "The pointer to receive the size(piSize) is invalid");
    EXPECT_EQ(invalidParameterText([&] { zv::CheckInfoQueryPointers(&type, &size); }), "");
}

TEST(CheckBufferPointer, RefusesNull)
{
    int value = 0;
    EXPECT_EQ(invalidParameterText([] { zv::CheckBufferPointer(nullptr); }), "Invalid pBuf parameter(NULL)");
    EXPECT_EQ(invalidParameterText([&] { zv::CheckBufferPointer(&value); }), "");
}

struct ThrowCase
{
    const char* name;
    int32_t code;
    // Whether the exception is of the base class itself, not of one of its subclasses.
    bool baseClass;
};

// Code 0 can't be a case here, because no exception is thrown for it and the test would reach
// FAIL; it has a test of its own.
class ThrowTransportLayerException : public ::testing::TestWithParam<ThrowCase>
{
};

TEST_P(ThrowTransportLayerException, ThrowsTheClassOfTheCode)
{
    try {
        zv::ThrowTransportLayerException("text", GetParam().code);
        FAIL() << "no exception";
    } catch (const zv::ETransportLayer& e) {
        EXPECT_EQ(e.getErrorCode(), GetParam().code);
        EXPECT_EQ(e.getErrorString(), "text");
        // Catching by reference keeps the thrown object's own class, which typeid then reports;
        // catching by value would slice it to the base and make this always true.
        EXPECT_EQ(typeid(e) == typeid(zv::ETransportLayer), GetParam().baseClass);
    }
}

// The codes with their own classes are probed at both ends, -1001 and -1023, and just outside:
// -1000 and -1024 must fall back to the base class, which still carries the code given.
INSTANTIATE_TEST_SUITE_P(Cases, ThrowTransportLayerException,
                         ::testing::Values(ThrowCase{"JustAboveTheFamily", -1000, true},
                                           ThrowCase{"First", -1001, false}, ThrowCase{"BufferTooSmall", -1016, false},
                                           ThrowCase{"Last", -1023, false},
                                           ThrowCase{"JustBelowTheFamily", -1024, true},
                                           ThrowCase{"Positive", 7, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ThrowTransportLayerException, BufferTooSmallIsItsOwnClassAndSuccessThrowsNothing)
{
    EXPECT_THROW(zv::ThrowTransportLayerException("t", -1016), zv::ETLBufferTooSmall);
    EXPECT_NO_THROW(zv::ThrowTransportLayerException("t", 0));
}

TEST(StringCopySafe, KeepsWhatFitsBeforeTheLastByte)
{
    char buffer[8];
    std::memset(buffer, 'x', sizeof(buffer));
    // Returns the length of the source, not of the copy: 10 here although 7 characters and the NUL
    // fit, so a result not below the buffer size means truncation.
    EXPECT_EQ(zv::StringCopySafe(buffer, sizeof(buffer), "0123456789"), 10);
    EXPECT_EQ(std::string(buffer), "0123456");
    EXPECT_EQ(buffer[7], '\0');

    std::memset(buffer, 'x', sizeof(buffer));
    EXPECT_EQ(zv::StringCopySafe(buffer, sizeof(buffer), "ab"), 2);
    // The whole destination is cleared, not only the text's end.
    for (size_t i = 2; i < sizeof(buffer); ++i)
        EXPECT_EQ(buffer[i], '\0') << "byte " << i;

    // A single byte has room for nothing but the NUL, yet the source length is still returned.
    char one = 'x';
    EXPECT_EQ(zv::StringCopySafe(&one, 1, "abc"), 3);
    EXPECT_EQ(one, '\0');
}

TEST(FormatIntoBuffer, ReturnsTheFullLength)
{
    char buffer[4];
    // The full text "42-abcdef" has 9 characters, and 4 bytes keep "42-" plus the NUL, as with
    // snprintf.
    EXPECT_EQ(zv::FormatIntoBuffer(buffer, sizeof(buffer), "%d-%s", 42, "abcdef"), 9);
    EXPECT_EQ(std::string(buffer), "42-");
}

struct SearchPathCase
{
    const char* name;
    // Null stands for a variable that isn't set, as opposed to one set to empty text; both must
    // give no directories.
    const char* value;
    std::vector<std::string> directories;
};

class GetGenTLProducerSearchPath : public ::testing::TestWithParam<SearchPathCase>
{
};

TEST_P(GetGenTLProducerSearchPath, SplitsAtColons)
{
    // Has to stay in scope during the call, which takes its list from the environment.
    zvtest::ScopedEnvironmentVariable path("GENICAM_GENTL64_PATH", GetParam().value);
    std::vector<std::string> directories{"stale"};
    EXPECT_EQ(zv::GetGenTLProducerSearchPath(directories), GetParam().directories.size());
    EXPECT_EQ(directories, GetParam().directories);
}

// "/a::/b:" splits into four pieces, two of them empty, and these are dropped, unlike in
// SplitString.
INSTANTIATE_TEST_SUITE_P(Cases, GetGenTLProducerSearchPath,
                         ::testing::Values(SearchPathCase{"EmptyEntriesSkipped", "/a::/b:", {"/a", "/b"}},
                                           SearchPathCase{"One", "/opt/cti", {"/opt/cti"}},
                                           SearchPathCase{"Empty", "", {}}, SearchPathCase{"Unset", nullptr, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TLTypeCase
{
    const char* name;
    const char* text;
    uint32_t value;
};

class TLTypeFromString : public ::testing::TestWithParam<TLTypeCase>
{
};

TEST_P(TLTypeFromString, ComparesExactly)
{
    EXPECT_EQ(zv::TLTypeFromString(GetParam().text), GetParam().value);
}

// Unknown text gives 0xFFFFFFFF and not 0, since 0 is the value of "Mixed". The last rows rule out
// ignoring case, accepting a prefix and trimming blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, TLTypeFromString,
    ::testing::Values(TLTypeCase{"Mixed", "Mixed", 0}, TLTypeCase{"Custom", "Custom", 1}, TLTypeCase{"GEV", "GEV", 2},
                      TLTypeCase{"CL", "CL", 3}, TLTypeCase{"IIDC", "IIDC", 4}, TLTypeCase{"UVC", "UVC", 5},
                      TLTypeCase{"CXP", "CXP", 6}, TLTypeCase{"CLHS", "CLHS", 7}, TLTypeCase{"U3V", "U3V", 8},
                      TLTypeCase{"Ethernet", "Ethernet", 9}, TLTypeCase{"PCI", "PCI", 10},
                      TLTypeCase{"LowerCase", "gev", 0xFFFFFFFFu}, TLTypeCase{"Prefix", "GE", 0xFFFFFFFFu},
                      TLTypeCase{"TrailingBlank", "GEV ", 0xFFFFFFFFu}, TLTypeCase{"Empty", "", 0xFFFFFFFFu}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
