/*
 * Exchanges the log writer override twice and then clears it, checking that the set call returns
 * the override it displaces and that the library's own writer comes back at the end.
 */
#include "kelvaneLog.h"

#include "kelvaneTestHelpers.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

TEST(KelvaneLogWriter, OverrideTakesThePlaceOfTheLibraryWriter)
{
    ILogMsgWriter* pDefault = kelvaneLogWriter();
    ASSERT_NE(pDefault, nullptr);
    // Without a started library and without override, messages are dropped.
    pDefault->writeError("%s: dropped\n", "test");

    // This test has no fixture that installs a writer, so the first exchange must return null.
    CCapturingLogWriter capture;
    EXPECT_EQ(setKelvaneLogWriterOverride(&capture), nullptr);
    kelvaneLogWriter()->writeWarning("%s: seen %d\n", "test", 5);
    CCapturingLogWriter second;
    EXPECT_EQ(setKelvaneLogWriterOverride(&second), &capture);
    kelvaneLogWriter()->writeWarning("%s: elsewhere\n", "test");
    EXPECT_EQ(setKelvaneLogWriterOverride(nullptr), &second);
    EXPECT_EQ(kelvaneLogWriter(), pDefault);

    const auto warnings = capture.messages(2);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].text, "test: seen 5\n");
    EXPECT_EQ(second.messages(2).size(), 1u);
}

} // namespace
} // namespace zv::test
