#include "base/instanceCounters.h"

#include <atomic>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The registry is process-wide: every test starts and ends with it cleared.
class InstanceCounters : public ::testing::Test
{
protected:
    void SetUp() override { zv::clearInstanceCounters(); }
    void TearDown() override { zv::clearInstanceCounters(); }

    std::atomic<int32_t> m_foo{3};
    std::atomic<int32_t> m_bar{0};
    std::atomic<int32_t> m_baz{2};
};

std::vector<std::string> namesOf(const std::vector<zv::InstanceCounterEntry>& entries)
{
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.emplace_back(entry.className);
    return names;
}

TEST_F(InstanceCounters, CountIsMinusOneUntilRegistered)
{
    EXPECT_EQ(zv::getInstanceCount("CFoo"), -1);
    ASSERT_TRUE(zv::registerInstanceCounter({&m_foo, "CFoo", 0}));
    EXPECT_EQ(zv::getInstanceCount("CFoo"), 3);
    EXPECT_EQ(zv::getInstanceCount("CBar"), -1);
    EXPECT_EQ(zv::getInstanceCount(nullptr), -1);
    m_foo = 4;
    EXPECT_EQ(zv::getInstanceCount("CFoo"), 4) << "read live, not copied at registration";
    zv::clearInstanceCounters();
    EXPECT_EQ(zv::getInstanceCount("CFoo"), -1);
}

TEST_F(InstanceCounters, ListsEntriesSortedByName)
{
    zv::registerInstanceCounter({&m_bar, "B", 7});
    zv::registerInstanceCounter({&m_foo, "A", 0});
    zv::registerInstanceCounter({&m_baz, "a", 0});
    std::vector<zv::InstanceCounterEntry> entries{{&m_foo, "stale", 0}};
    zv::getInstanceCounters(entries, false);
    EXPECT_EQ(namesOf(entries), (std::vector<std::string>{"A", "B", "a"}));
    EXPECT_EQ(entries[1].userData, 7u);

    zv::getInstanceCounters(entries, true);
    EXPECT_EQ(namesOf(entries), (std::vector<std::string>{"A", "a"}));
}

TEST_F(InstanceCounters, ReportNamesOnlyLiveClasses)
{
    EXPECT_EQ(zv::reportInstanceCounters(), "");
    zv::registerInstanceCounter({&m_bar, "CBar", 0});
    EXPECT_EQ(zv::reportInstanceCounters(), "") << "all counters at 0";
    zv::registerInstanceCounter({&m_baz, "CBaz", 0});
    EXPECT_EQ(zv::reportInstanceCounters(), "  Class 'CBaz'(2)\n");
}

TEST_F(InstanceCounters, RejectsIncompleteEntries)
{
    EXPECT_FALSE(zv::registerInstanceCounter({nullptr, "CFoo", 0}));
    EXPECT_FALSE(zv::registerInstanceCounter({&m_foo, nullptr, 0}));
    std::vector<zv::InstanceCounterEntry> entries;
    zv::getInstanceCounters(entries, false);
    EXPECT_TRUE(entries.empty());
}

} // namespace
