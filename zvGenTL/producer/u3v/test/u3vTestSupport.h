#pragma once

#include "capturingLogger.h"
#include "fakeUSB.h"
#include "loggerTestEnvironment.h"
#include "u3v/LibraryAdapter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "osAbstraction/CLibrary.h"

namespace u3vtest {

// The fake libusb variants (see fakeUSB.h).
inline const std::string kFakeUSB = ZV_ZVFAKEUSB_PATH;
inline const std::string kFakeUSBLegacy = ZV_ZVFAKEUSBLEGACY_PATH;
inline const std::string kFakeUSBNoPortNumbers = ZV_ZVFAKEUSBNOPORTNUMBERS_PATH;
inline const std::string kFakeUSBNoSetConfiguration = ZV_ZVFAKEUSBNOSETCONFIGURATION_PATH;

using zv::test::CCapturingLogger;

// Whether logger captured message (its level letter first).
inline bool hasMessage(const CCapturingLogger& logger, const std::string& message)
{
    const std::vector<std::string> messages = logger.messages();
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

// A fresh fake machine for every test, with a private HOME, log and lock directory and the system log captured;
// afterwards the process-wide adapter is gone, and nothing that libusb handed out may be left, nor any misuse the
// fake saw.
class FakeUSBTest : public zvtest::LoggerTestEnvironment
{
protected:
    void SetUp() override
    {
        zvtest::LoggerTestEnvironment::SetUp();
        fakeusb::reset();
    }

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
        zvtest::LoggerTestEnvironment::TearDown();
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
