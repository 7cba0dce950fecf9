/*
 * Checks the functions that turn protocol codes into readable text. A table of cases covers known
 * names, the formatted fallback for unknown codes and the borders between code groups. Two further
 * tests hold returned pointers across later calls, from another function and from another thread,
 * to check that fallback texts are not overwritten.
 */
#include "u3v/u3vTexts.h"

#include <barrier>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

struct TextCase
{
    const char* name;
    // Stored as a callable so that the lookup runs inside the test body; a pointer taken while the
    // table is built could have its fallback text replaced by a later case.
    std::function<const char*()> text;
    const char* expected;
};

class U3VTexts : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(U3VTexts, NameOrFormattedValue)
{
    EXPECT_STREQ(GetParam().text(), GetParam().expected);
}

// A manifest entry with the given third u16 word.
const char* manifestTypeName(uint16_t word)
{
    // Only the third word varies. The entry is gone when the function returns, so the name handed
    // back must not point into it.
    const uint16_t entry[4] = {0x1111, 0x2222, word, 0x3333};
    return zv::ManifestFileTypeName(entry);
}

// Fallback numbers are lower-case hex padded to four digits, and wider values keep all their
// digits: 0x0804 stays 0x0804 and -1 becomes 0xffffffff. For manifests, 0x0400 and 0x07FF differ
// only in the low ten bits and both give zip, while 0x0800 is unknown. The name of each case
// becomes part of the test name, so it must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, U3VTexts,
    ::testing::Values(
        TextCase{"CommandReadMem", [] { return zv::GenCPCommandName(0x0800); }, "cvReadMem"},
        TextCase{"CommandEventAck", [] { return zv::GenCPCommandName(0x0C01); }, "cvEventAck"},
        TextCase{"CommandGap", [] { return zv::GenCPCommandName(0x0804); }, "UNKNOWN COMMAND(0x0804)"},
        TextCase{"CommandWiderThanFourDigits", [] { return zv::GenCPCommandName(0xFFFFFFFF); },
                 "UNKNOWN COMMAND(0xffffffff)"},
        TextCase{"StatusSuccess", [] { return zv::GenCPStatusName(0x0000); }, "GENCP_SUCCESS"},
        TextCase{"StatusError", [] { return zv::GenCPStatusName(0x8FFF); }, "GENCP_ERROR"},
        TextCase{"StatusGap", [] { return zv::GenCPStatusName(0x800C); }, "UNKNOWN STATUS(0x800c)"},
        TextCase{"U3VStatusOwn", [] { return zv::U3VStatusName(0xA101); }, "U3V_STATUS_DATA_OVERRUN"},
        TextCase{"U3VStatusFallsBackToGenCP", [] { return zv::U3VStatusName(0x8006); }, "GENCP_ACCESS_DENIED"},
        TextCase{"U3VStatusUnknown", [] { return zv::U3VStatusName(0xA005); }, "UNKNOWN STATUS(0xa005)"},
        TextCase{"U3VStatusNegative", [] { return zv::U3VStatusName(-1); }, "UNKNOWN STATUS(0xffffffff)"},
        TextCase{"U3VEventError", [] { return zv::U3VEventName(0); }, "GENCP_EVENT_ERROR"},
        TextCase{"U3VEventTest", [] { return zv::U3VEventName(0x4FFF); }, "U3V_EVENT_TEST"},
        TextCase{"GenCPEventIsNotU3V", [] { return zv::GenCPEventName(0x4FFF); }, "UNKNOWN EVENT ID(0x4fff)"},
        TextCase{"ManifestZip", [] { return manifestTypeName(0x0400); }, "zip"},
        TextCase{"ManifestXml", [] { return manifestTypeName(0x0000); }, "xml"},
        TextCase{"ManifestUnknown", [] { return manifestTypeName(0x0800); }, "UNKNOWN FILE TYPE"},
        TextCase{"ManifestTypeIgnoresLowBits", [] { return manifestTypeName(0x07FF); }, "zip"},
        TextCase{"ManifestNullEntry", [] { return zv::ManifestFileTypeName(nullptr); }, "UNKNOWN FILE TYPE"},
        TextCase{"ProtocolStreaming", [] { return zv::U3VInterfaceProtocolName(2); },
                 "U3V_FUNCTION_PROTOCOL_STREAMING"},
        TextCase{"ProtocolUnknown", [] { return zv::U3VInterfaceProtocolName(3); }, "UNKNOWN INTERFACE PROTOCOL(0x03)"},
        TextCase{"HandleTypeTrailer", [] { return zv::THandleTypeName(zv::htTrailer); }, "htTrailer"},
        TextCase{"HandleTypeUnknown", [] { return zv::THandleTypeName(7); }, "UNKNOWN GenTLBufferU3V::THandleType(7)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both pointers are read only after the GenCP counterparts have run. If a pair formatted into one
// common buffer, pStatus would show the later code instead of 0xa005.
TEST(U3VTextStorage, FallbackKeepsTextAcrossCallsOfTheOtherFunction)
{
    const char* pStatus = zv::U3VStatusName(0xA005);
    zv::GenCPStatusName(0x8009);
    const char* pEvent = zv::U3VEventName(0x0001);
    zv::GenCPEventName(0x0002);
    EXPECT_STREQ(pStatus, "UNKNOWN STATUS(0xa005)");
    EXPECT_STREQ(pEvent, "UNKNOWN EVENT ID(0x0001)");
}

// The second thread formats between the first thread's formatting and its reading.
TEST(U3VTextStorage, ThreadsKeepTheirOwnTexts)
{
    // A barrier starts over after each round, so the same object serves both meeting points.
    std::barrier step(2);
    std::string first;
    std::string second;
    std::thread other([&] {
        step.arrive_and_wait();
        const char* pText = zv::GenCPCommandName(0x2222);
        step.arrive_and_wait();
        // Copied while the thread still runs, since storage that belongs to a thread ends with it.
        second = pText;
    });
    const char* pText = zv::GenCPCommandName(0x1111);
    // First meeting: the text for 0x1111 exists, and the other thread may now format its own.
    step.arrive_and_wait();
    // Second meeting: the other thread has formatted 0x2222, so a shared buffer would show up in
    // the read that follows.
    step.arrive_and_wait();
    first = pText;
    // Must come before second is read, because the other thread writes it without a lock.
    other.join();
    EXPECT_EQ(first, "UNKNOWN COMMAND(0x1111)");
    EXPECT_EQ(second, "UNKNOWN COMMAND(0x2222)");
}

} // namespace
