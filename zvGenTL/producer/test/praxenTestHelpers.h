#pragma once

#include "base/Exceptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace zv::test {

// The bound of a test's wait for another thread: long enough for a loaded machine, short of a hang.
inline constexpr auto kGenerousDeadline = std::chrono::seconds(30);

// Runs body, which must throw a zv::Ezv with code and text.
template <typename F> void expectFailureAt(const char* file, int line, F&& body, int32_t code, const std::string& text)
{
    ::testing::ScopedTrace trace(file, line, "expected failure");
    try {
        body();
        ADD_FAILURE() << "no exception, expected " << code << " \"" << text << "\"";
    } catch (const zv::Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), code);
        EXPECT_EQ(e.getErrorString(), text);
    }
}

} // namespace zv::test

// EXPECT_FAILURE(body, code, text): body (a callable) throws a zv::Ezv with that code and text.
#define EXPECT_FAILURE(...) ::zv::test::expectFailureAt(__FILE__, __LINE__, __VA_ARGS__)
