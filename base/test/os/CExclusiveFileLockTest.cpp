#include "osAbstraction/CExclusiveFileLock.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace {

class CExclusiveFileLockTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zvFileLockTest.XXXXXX";
        const int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        close(fd);
        m_path = pattern;
    }
    void TearDown() override { unlink(m_path.c_str()); }

    // Whether another open file description can take the lock now.
    bool isFree() const
    {
        const int fd = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        const bool isFreeNow = flock(fd, LOCK_EX | LOCK_NB) == 0;
        close(fd);
        return isFreeNow;
    }

    std::string m_path;
};

TEST_F(CExclusiveFileLockTest, LocksAndUnlocksCallersFile)
{
    FILE* file = std::fopen(m_path.c_str(), "a");
    ASSERT_NE(file, nullptr);
    {
        zv::CExclusiveFileLock lock(file);
        EXPECT_EQ(lock.lock(), 0);
        EXPECT_FALSE(isFree());
        EXPECT_EQ(lock.unlock(), 0);
        EXPECT_TRUE(isFree());
    }
    // The lock left the descriptor open.
    EXPECT_NE(fcntl(fileno(file), F_GETFD), -1);
    EXPECT_GE(std::fputs("still open", file), 0);
    EXPECT_EQ(std::fclose(file), 0);
}

TEST_F(CExclusiveFileLockTest, DestructionAfterOwnerClosedTouchesNothing)
{
    FILE* file = std::fopen(m_path.c_str(), "a");
    ASSERT_NE(file, nullptr);
    auto lock = std::make_unique<zv::CExclusiveFileLock>(file);
    std::fclose(file);
    // A descriptor opened now may reuse the number; the lock's destruction must leave it open.
    const int reused = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    lock.reset();
    EXPECT_NE(fcntl(reused, F_GETFD), -1);
    close(reused);
}

TEST_F(CExclusiveFileLockTest, NullFileFailsWithNegativeDescriptor)
{
    zv::CExclusiveFileLock lock(nullptr);
    EXPECT_EQ(lock.lock(), -1);
    EXPECT_EQ(lock.unlock(), -1);
}

// A holder that never lets go makes a bounded wait give up with EWOULDBLOCK; once it lets go the wait succeeds.
TEST_F(CExclusiveFileLockTest, BoundedWaitGivesUpOnAHolderThatStays)
{
    const int holder = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    const int waiter = open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_GE(waiter, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    zv::CExclusiveFileLock lock(waiter);
    errno = 0;
    EXPECT_EQ(lock.lockFor(20), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_EQ(zv::flockWithin(waiter, LOCK_SH, 20), -1) << "a shared lock waits behind the exclusive holder too";
    ASSERT_EQ(flock(holder, LOCK_UN), 0);
    EXPECT_EQ(lock.lockFor(20), 0);
    EXPECT_FALSE(isFree());
    close(waiter);
    close(holder);
}

} // namespace
