/*
 * Swaps the sink of zv::systemDebugOutput for one that records, then compares what arrives with
 * what was sent. The fixture keeps the sink it replaced and puts it back in TearDown, so a test
 * may install further sinks of its own without lasting effect.
 */
#include "osAbstraction/systemDebugOutput.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class systemDebugOutput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = zv::setSystemDebugOutputSink([this](const char* text) { m_lines.emplace_back(text); });
    }
    void TearDown() override { zv::setSystemDebugOutputSink(m_previous); }

    std::vector<std::string> m_lines;
    zv::SystemDebugOutputSink m_previous;
};

TEST_F(systemDebugOutput, PassesTextUninterpreted)
{
    zv::systemDebugOutput("100% %s %n done");
    // A null text must not reach the sink, so the recorded count stays at 1.
    zv::systemDebugOutput(nullptr);
    ASSERT_EQ(m_lines.size(), 1u);
    EXPECT_EQ(m_lines[0], "100% %s %n done");
}

// Lengths around the first buffer of 256 bytes and far beyond it come back whole.
TEST_F(systemDebugOutput, FormattedTextOfAnyLengthComesBackWhole)
{
    for (const size_t length : {0u, 254u, 255u, 256u, 257u, 10000u}) {
        const std::string text(length, 'x');
        zv::systemDebugOutputF("%s|%d", text.c_str(), 7);
        ASSERT_FALSE(m_lines.empty());
        EXPECT_EQ(m_lines.back(), text + "|7") << length;
    }
}

TEST_F(systemDebugOutput, SinkMayLogAndReplaceItself)
{
    std::vector<std::string> inner;
    // The sink replaces itself while it is running, so the nested call must already go to the new
    // one: "nested" arrives as "second:nested".
    zv::setSystemDebugOutputSink([&](const char* text) {
        inner.emplace_back(text);
        zv::setSystemDebugOutputSink([&](const char* t) { inner.emplace_back(std::string("second:") + t); });
        zv::systemDebugOutput("nested");
    });
    zv::systemDebugOutput("first");
    EXPECT_EQ(inner, (std::vector<std::string>{"first", "second:nested"}));
}

} // namespace
