#pragma once

#include "fakeUSB.h"
#include "u3v/LibraryAdapter.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

#include "base/LogMsgWriter.h"
#include "osAbstraction/CLibrary.h"

namespace u3vtest {

// The fake libusb variants (see fakeUSB.h).
inline const std::string kFakeUSB = ZV_ZVFAKEUSB_PATH;
inline const std::string kFakeUSBLegacy = ZV_ZVFAKEUSBLEGACY_PATH;
inline const std::string kFakeUSBNoPortNumbers = ZV_ZVFAKEUSBNOPORTNUMBERS_PATH;
inline const std::string kFakeUSBNoSetConfiguration = ZV_ZVFAKEUSBNOSETCONFIGURATION_PATH;

// Keeps every message as its level letter ('E' error, 'W' warning, 'I' information, ...) followed by its text.
class CCapturingLogger : public ILogMsgWriter
{
public:
#define ZV_U3V_CAPTURE(function, tag)                                                                                  \
    void function(const char* format, ...) const override __attribute__((format(printf, 2, 3)))                        \
    {                                                                                                                  \
        va_list args;                                                                                                  \
        va_start(args, format);                                                                                        \
        capture(tag, format, args);                                                                                    \
        va_end(args);                                                                                                  \
    }
    ZV_U3V_CAPTURE(writeDebug, 'D')
    ZV_U3V_CAPTURE(writeImportantInformation, 'M')
    ZV_U3V_CAPTURE(writeWarning, 'W')
    ZV_U3V_CAPTURE(writeError, 'E')
    ZV_U3V_CAPTURE(writeCriticalError, 'C')
    ZV_U3V_CAPTURE(writeInformation, 'I')
    ZV_U3V_CAPTURE(writeLoggerStatus, 'S')
#undef ZV_U3V_CAPTURE

    void clear()
    {
        std::scoped_lock lock(m_mutex);
        m_messages.clear();
    }

    std::vector<std::string> messages() const
    {
        std::scoped_lock lock(m_mutex);
        return m_messages;
    }

    bool has(const std::string& message) const
    {
        const std::vector<std::string> all = messages();
        return std::find(all.begin(), all.end(), message) != all.end();
    }

private:
    void capture(char tag, const char* format, va_list args) const __attribute__((format(printf, 3, 0)))
    {
        char text[1024];
        vsnprintf(text, sizeof(text), format, args);
        std::scoped_lock lock(m_mutex);
        m_messages.push_back(std::string(1, tag) + text);
    }

    // Guards m_messages.
    mutable std::mutex m_mutex;
    mutable std::vector<std::string> m_messages;
};

// A fresh fake machine for every test; afterwards the process-wide adapter is gone, and nothing that libusb handed
// out may be left, nor any misuse the fake saw.
class FakeUSBTest : public ::testing::Test
{
protected:
    void SetUp() override { fakeusb::reset(); }

    void TearDown() override
    {
        libusbx::LibraryAdapter::destroyInstance();
        zv::setFirstLibUSBSearchPathForTesting("");
        const fakeusb::Counters counters = fakeusb::counters();
        EXPECT_EQ(counters.liveContexts, 0);
        EXPECT_EQ(counters.liveLists, 0);
        EXPECT_EQ(counters.liveHandles, 0);
        EXPECT_EQ(counters.liveConfigDescriptors, 0);
        EXPECT_EQ(counters.liveTransfers, 0);
        EXPECT_EQ(fakeusb::loadedVariants(), 0);
        EXPECT_EQ(fakeusb::faults(), std::vector<std::string>());
    }

    // Attaches the process-wide adapter to a fake variant.
    libusbx::LibraryAdapter& attachAdapter(const std::string& variant = kFakeUSB)
    {
        libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
        adapter.attach(m_adapterLog, {variant});
        return adapter;
    }

    CCapturingLogger m_adapterLog;
};

} // namespace u3vtest
