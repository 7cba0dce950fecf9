#include "osAbstraction/CMutex.h"

#include "osAbstraction/lockDirectory.h"
#include "osAbstraction/systemDebugOutput.h"
#include "threadTestHelpers.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <new>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr auto kEventDeadline = std::chrono::seconds(20);

// A temporary lock root per test; the lock directory is "<root>/zv".
class LockRootFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zvMutexTest.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        zv::setLockDirectoryRootForTesting(m_root);
        m_previousSink = zv::setSystemDebugOutputSink([](const char*) {});
    }
    void TearDown() override
    {
        zv::setSystemDebugOutputSink(m_previousSink);
        zv::setLockDirectoryRootForTesting("");
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }
    std::string lockPath(const std::string& fileName) const { return m_root + "/zv/" + fileName; }

    // True when another open file description could take an exclusive flock on the file right now.
    bool isFileLockFree(const std::string& fileName) const
    {
        const int fd = open(lockPath(fileName).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            ADD_FAILURE() << "cannot open " << lockPath(fileName);
            return false;
        }
        const bool isFree = flock(fd, LOCK_EX | LOCK_NB) == 0;
        close(fd);
        return isFree;
    }

    std::string m_root;
    zv::SystemDebugOutputSink m_previousSink;
};

// One-byte messages between parent and a forked child.
class CPipe
{
public:
    CPipe() { EXPECT_EQ(pipe2(m_fds, O_CLOEXEC), 0); }
    ~CPipe()
    {
        close(m_fds[0]);
        close(m_fds[1]);
    }
    CPipe(const CPipe&) = delete;
    CPipe& operator=(const CPipe&) = delete;
    void send(char c) { EXPECT_EQ(write(m_fds[1], &c, 1), 1); }
    // The next byte, or 0 when none arrives before the deadline.
    char receive()
    {
        pollfd entry{m_fds[0], POLLIN, 0};
        const int timeoutMs = static_cast<int>(std::chrono::milliseconds(kEventDeadline).count());
        if (poll(&entry, 1, timeoutMs) != 1) {
            return 0;
        }
        char c = 0;
        return read(m_fds[0], &c, 1) == 1 ? c : 0;
    }

private:
    int m_fds[2]{-1, -1};
};

using zv::test::isWaitingForFileLock;
using zv::test::threadState;

template <typename Predicate> bool waitUntil(Predicate predicate)
{
    return zv::test::waitUntil(predicate, kEventDeadline);
}

// Runs body with the system log captured; returns its lines.
std::vector<std::string> captureSystemLog(const std::function<void()>& body)
{
    std::mutex linesMutex; // guards lines
    std::vector<std::string> lines;
    const zv::SystemDebugOutputSink previous = zv::setSystemDebugOutputSink([&](const char* text) {
        std::scoped_lock lock(linesMutex);
        lines.emplace_back(text);
    });
    body();
    zv::setSystemDebugOutputSink(previous);
    return lines;
}

bool hasLine(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

constexpr uid_t kOtherUser = 65534;

// Runs body in a child process as kOtherUser; returns the child's exit status (its exit code, or 128 + signal).
int runAsOtherUser(const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child < 0) {
        return -1;
    }
    if (child == 0) {
        if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) {
            _exit(100);
        }
        _exit(body());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A lock that works within the process and a log line saying the mutex is process-local: 0, else a code naming what
// went wrong.
int checkProcessLocalFallback(const char* name, const std::string& expectedProblem)
{
    bool isLocked = false;
    const std::vector<std::string> lines = captureSystemLog([&] {
        zv::CMutex mutex(false, name);
        isLocked = mutex.lock(zv::kInfiniteTimeoutMs) == zv::kWaitSignalled && mutex.unlock();
    });
    if (!isLocked) {
        return 1;
    }
    if (!hasLine(lines, "The mutex excludes the threads of this process only.")) {
        return 2;
    }
    return hasLine(lines, expectedProblem) ? 0 : 3;
}

using CMutexTest = LockRootFixture;

TEST_F(CMutexTest, ProcessesShareFilesOfReplacedNameAndExcludeEachOther)
{
    const char* const name = "a/b:c";
    zv::CMutex mutex(false, name);
    ASSERT_TRUE(fs::is_regular_file(lockPath("a-b-c")));
    ASSERT_TRUE(fs::is_regular_file(lockPath("a-b-c_l")));
    ASSERT_EQ(mutex.lock(zv::kInfiniteTimeoutMs), zv::kWaitSignalled);

    CPipe toParent;
    CPipe toChild;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        zv::CMutex childMutex(false, name);
        toParent.send('c');
        const unsigned result = childMutex.lock(zv::kInfiniteTimeoutMs);
        toParent.send(result == zv::kWaitSignalled ? 'L' : 'E');
        toChild.receive();
        childMutex.unlock();
        _exit(0);
    }
    EXPECT_EQ(toParent.receive(), 'c');
    // The child's lock must wait in flock while this process holds the mutex.
    EXPECT_TRUE(waitUntil([&] { return isWaitingForFileLock(child); }));
    EXPECT_TRUE(mutex.unlock());
    EXPECT_EQ(toParent.receive(), 'L');
    EXPECT_FALSE(isFileLockFree("a-b-c_l"));
    toChild.send('x');
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(isFileLockFree("a-b-c_l"));
}

TEST_F(CMutexTest, FiniteTimeoutsTakeNothing)
{
    zv::CMutex mutex(false, "timeouts");
    EXPECT_EQ(mutex.lock(0), zv::kWaitTimeout);
    EXPECT_TRUE(isFileLockFree("timeouts_l"));
    EXPECT_EQ(mutex.lock(500), zv::CMutex::kWaitTimeoutNotSupported);
    EXPECT_TRUE(isFileLockFree("timeouts_l"));
    EXPECT_FALSE(mutex.unlock());
}

TEST_F(CMutexTest, InitiallyOwnedTakesNothing)
{
    zv::CMutex mutex(true, "owned");
    EXPECT_TRUE(isFileLockFree("owned_l"));
    EXPECT_FALSE(mutex.unlock());
}

// An ownership count keeps the file lock until the last nested unlock.
TEST_F(CMutexTest, RecursiveLockKeepsFileLockUntilLastUnlock)
{
    zv::CMutex mutex(false, "recursive");
    ASSERT_EQ(mutex.lock(zv::kInfiniteTimeoutMs), zv::kWaitSignalled);
    ASSERT_EQ(mutex.lock(zv::kInfiniteTimeoutMs), zv::kWaitSignalled);
    EXPECT_TRUE(mutex.unlock());
    EXPECT_FALSE(isFileLockFree("recursive_l"));
    EXPECT_TRUE(mutex.unlock());
    EXPECT_TRUE(isFileLockFree("recursive_l"));
}

// A thread that waits for an object while another thread of the process owns it must get the file lock too when
// it takes over; sharing the owner's open file lock would lose it at the owner's unlock.
TEST_F(CMutexTest, HandOverBetweenThreadsKeepsFileLock)
{
    zv::CMutex mutex(false, "handover");
    ASSERT_EQ(mutex.lock(zv::kInfiniteTimeoutMs), zv::kWaitSignalled);
    std::atomic<pid_t> waiterTid{0};
    std::atomic<bool> isAcquired{false};
    std::atomic<bool> mayRelease{false};
    std::thread waiter([&] {
        waiterTid = gettid();
        if (mutex.lock(zv::kInfiniteTimeoutMs) == zv::kWaitSignalled) {
            isAcquired = true;
            while (!mayRelease) {
                std::this_thread::yield();
            }
            mutex.unlock();
        }
    });
    ASSERT_TRUE(waitUntil([&] { return waiterTid != 0 && threadState(waiterTid) == 'S'; }));
    EXPECT_TRUE(mutex.unlock());
    EXPECT_TRUE(waitUntil([&] { return isAcquired.load(); }));
    EXPECT_FALSE(isFileLockFree("handover_l"));
    mayRelease = true;
    waiter.join();
    EXPECT_TRUE(isFileLockFree("handover_l"));
}

// Objects of one name stand for processes (each has its own open lock file); all try at once each round, and
// exactly one may win.
TEST_F(CMutexTest, TryLockOfContendersTakenByExactlyOne)
{
    constexpr int kContenderCount = 4;
    constexpr int kRoundCount = 200;
    std::vector<std::unique_ptr<zv::CMutex>> mutexes;
    for (int i = 0; i < kContenderCount; ++i) {
        mutexes.push_back(std::make_unique<zv::CMutex>(false, "contended"));
    }
    std::atomic<int> winners{0};
    std::vector<int> winnersPerRound;
    std::barrier sync(kContenderCount, [&]() noexcept { winnersPerRound.push_back(winners.exchange(0)); });
    std::vector<std::thread> contenders;
    for (int i = 0; i < kContenderCount; ++i) {
        contenders.emplace_back([&, i] {
            for (int round = 0; round < kRoundCount; ++round) {
                sync.arrive_and_wait();
                const bool isTaken = mutexes[i]->tryLock();
                if (isTaken) {
                    ++winners;
                }
                // Everybody has tried before the winner lets go.
                sync.arrive_and_wait();
                if (isTaken) {
                    mutexes[i]->unlock();
                }
            }
        });
    }
    for (auto& contender : contenders) {
        contender.join();
    }
    ASSERT_EQ(winnersPerRound.size(), 2u * kRoundCount);
    for (int round = 0; round < kRoundCount; ++round) {
        EXPECT_EQ(winnersPerRound[2 * round + 1], 1) << "round " << round;
    }
    EXPECT_TRUE(isFileLockFree("contended_l"));
}

TEST_F(CMutexTest, TryLockIsRecursiveForOwnerAndRefusedToOtherThreads)
{
    zv::CMutex mutex(false, "tried");
    ASSERT_TRUE(mutex.tryLock());
    EXPECT_TRUE(mutex.tryLock());
    bool isTakenByOther = true;
    std::thread other([&] { isTakenByOther = mutex.tryLock(); });
    other.join();
    EXPECT_FALSE(isTakenByOther);
    EXPECT_TRUE(mutex.unlock());
    EXPECT_FALSE(isFileLockFree("tried_l"));
    EXPECT_TRUE(mutex.unlock());
    EXPECT_TRUE(isFileLockFree("tried_l"));
    zv::CMutex unnamed;
    EXPECT_TRUE(unnamed.tryLock());
    EXPECT_TRUE(unnamed.unlock());
}

// A device opened on one thread may be closed on another: destroying the object there must free the name.
TEST_F(CMutexTest, DestructionByAnotherThreadReleasesTakenMutex)
{
    auto pMutex = std::make_unique<zv::CMutex>(false, "handedOn");
    bool isTaken = false;
    std::thread owner([&] { isTaken = pMutex->tryLock(); });
    owner.join();
    ASSERT_TRUE(isTaken);
    zv::CMutex contender(false, "handedOn");
    EXPECT_FALSE(contender.tryLock());
    pMutex.reset();
    EXPECT_TRUE(contender.tryLock());
    EXPECT_TRUE(contender.unlock());
}

TEST_F(CMutexTest, UnlockByThreadThatDoesNotOwnFails)
{
    zv::CMutex mutex(false, "foreign");
    ASSERT_EQ(mutex.lock(zv::kInfiniteTimeoutMs), zv::kWaitSignalled);
    bool result = true;
    std::thread other([&] { result = mutex.unlock(); });
    other.join();
    EXPECT_FALSE(result);
    EXPECT_FALSE(isFileLockFree("foreign_l"));
    EXPECT_TRUE(mutex.unlock());
}

TEST_F(CMutexTest, LastObjectOfNameRemovesBothFiles)
{
    {
        zv::CMutex first(false, "shared");
        {
            zv::CMutex second(false, "shared");
        }
        EXPECT_TRUE(fs::exists(lockPath("shared")));
        EXPECT_TRUE(fs::exists(lockPath("shared_l")));
    }
    EXPECT_FALSE(fs::exists(lockPath("shared")));
    EXPECT_FALSE(fs::exists(lockPath("shared_l")));
}

// Lock files get one exact mode whatever the umask: readable by every user (flock needs read access only), writable
// by their creator only.
TEST_F(CMutexTest, LockDirectoryIsStickyAndFilesReadableByAll)
{
    const mode_t previous = umask(077);
    {
        zv::CMutex mutex(false, "mode");
        struct stat info = {};
        ASSERT_EQ(lstat((m_root + "/zv").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 01777u);
        for (const char* file : {"mode", "mode_l", zv::kCreationGuardFileName}) {
            ASSERT_EQ(lstat(lockPath(file).c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 07777, 0644u) << file;
        }
    }
    umask(previous);
}

// Another user's lock files are not writable under a usual umask; flock needs read access only, so the other
// user's process still shares the name.
TEST_F(CMutexTest, OtherUserSharesNameThroughReadOnlyFiles)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "switching to another user needs root";
    }
    constexpr uid_t kOtherUser = 65534;
    ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
    const mode_t previous = umask(022);
    zv::CMutex mutex(false, "users");
    umask(previous);
    ASSERT_EQ(mutex.lock(zv::kInfiniteTimeoutMs), zv::kWaitSignalled);
    CPipe toParent;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) {
            _exit(3);
        }
        zv::CMutex childMutex(false, "users");
        toParent.send('c');
        const bool isLocked = childMutex.lock(zv::kInfiniteTimeoutMs) == zv::kWaitSignalled;
        _exit(isLocked && childMutex.unlock() ? 0 : 4);
    }
    EXPECT_EQ(toParent.receive(), 'c');
    EXPECT_TRUE(waitUntil([&] { return isWaitingForFileLock(child); }));
    EXPECT_TRUE(mutex.unlock());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(CMutexTest, UnnamedMutexIsRecursiveAndCreatesNoFiles)
{
    zv::CMutex mutex;
    EXPECT_EQ(mutex.lock(zv::kInfiniteTimeoutMs), zv::kWaitSignalled);
    EXPECT_EQ(mutex.lock(zv::kInfiniteTimeoutMs), zv::kWaitSignalled);
    EXPECT_TRUE(mutex.unlock());
    EXPECT_TRUE(mutex.unlock());
    EXPECT_FALSE(mutex.unlock());
    EXPECT_FALSE(fs::exists(m_root + "/zv"));
    zv::CMutex emptyName(false, "");
    EXPECT_EQ(emptyName.lock(zv::kInfiniteTimeoutMs), zv::kWaitSignalled);
    EXPECT_TRUE(emptyName.unlock());
    EXPECT_FALSE(fs::exists(m_root + "/zv"));
}

TEST_F(CMutexTest, ReportsReadyOnSystemLog)
{
    std::vector<std::string> lines;
    zv::setSystemDebugOutputSink([&](const char* text) { lines.emplace_back(text); });
    {
        zv::CMutex mutex;
    }
    zv::setSystemDebugOutputSink([](const char*) {});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("CMutexImpl(CMutex.cpp: "), std::string::npos);
    EXPECT_NE(lines[0].find("): Mutex ready.\n"), std::string::npos);
}

TEST_F(CMutexTest, RefusesSymbolicLinkAsLockFile)
{
    ASSERT_EQ(mkdir((m_root + "/zv").c_str(), 01777), 0);
    const std::string target = m_root + "/target";
    std::ofstream(target).put('x');
    ASSERT_EQ(symlink(target.c_str(), lockPath("planted").c_str()), 0);
    const std::vector<std::string> lines = captureSystemLog([] {
        zv::CMutex mutex(false, "planted");
        EXPECT_EQ(mutex.lock(zv::kInfiniteTimeoutMs), zv::kWaitSignalled);
        EXPECT_TRUE(mutex.unlock());
    });
    EXPECT_TRUE(hasLine(lines, "Error: Cannot create the mutex file '" + lockPath("planted") + "'!"));
    EXPECT_TRUE(hasLine(lines, "The mutex excludes the threads of this process only."));
    std::ifstream content(target);
    EXPECT_EQ(content.get(), 'x');
}

struct MappedNameCase
{
    const char* name;
    std::string mutexName;
};

class CMutexMappedName : public LockRootFixture, public ::testing::WithParamInterface<MappedNameCase>
{
};

// Names that would leave the lock directory or exceed a file name's 255 bytes stay inside it, each with its own
// pair of files, and are found by the presence check.
TEST_P(CMutexMappedName, StaysInLockDirectoryAndIsPresent)
{
    const std::string& name = GetParam().mutexName;
    const std::vector<std::string> lines = captureSystemLog([&] {
        zv::CMutex mutex(false, name.c_str());
        EXPECT_EQ(mutex.lock(zv::kInfiniteTimeoutMs), zv::kWaitSignalled);
        EXPECT_TRUE(zv::CMutex::isLockedByOtherProcess(name.c_str()));
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(m_root + "/zv")) {
            files.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(files.size(), 3u) << "the guard and the mutex's two files";
        for (const std::string& file : files) {
            EXPECT_LE(file.size(), 255u);
            EXPECT_TRUE(fs::is_regular_file(lockPath(file))) << file;
        }
        EXPECT_TRUE(mutex.unlock());
    });
    EXPECT_FALSE(hasLine(lines, "Error:"));
    EXPECT_FALSE(zv::CMutex::isLockedByOtherProcess(name.c_str()));
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root + "/zv"), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_root), fs::directory_iterator()), 1) << "nothing beside zv";
}

INSTANTIATE_TEST_SUITE_P(Cases, CMutexMappedName,
                         ::testing::Values(MappedNameCase{"Dot", "."}, MappedNameCase{"DotDot", ".."},
                                           MappedNameCase{"LockFileOneByteTooLong", std::string(254, 'x')},
                                           MappedNameCase{"FarTooLong", std::string(4000, 'n')},
                                           MappedNameCase{"LongWithSlashes", "../" + std::string(300, 'd') + "/.."}),
                         [](const auto& info) { return std::string(info.param.name); });

struct DistinctNamesCase
{
    const char* name;
    const char* held;  // a mutex of this name exists and is locked
    const char* other; // must be neither present nor blocked by it
};

class CMutexDistinctNames : public LockRootFixture, public ::testing::WithParamInterface<DistinctNamesCase>
{
};

// One name's main file was the other's lock file: a live "cam_l" blocked every lock of "cam" for ever.
TEST_P(CMutexDistinctNames, NeitherBlocksNorMarksTheOther)
{
    const DistinctNamesCase& c = GetParam();
    zv::CMutex held(false, c.held);
    ASSERT_EQ(held.lock(zv::kInfiniteTimeoutMs), zv::kWaitSignalled);
    EXPECT_FALSE(zv::CMutex::isLockedByOtherProcess(c.other));
    zv::CMutex other(false, c.other);
    EXPECT_TRUE(other.tryLock()) << c.other << " is blocked by " << c.held;
    other.unlock();
    held.unlock();
}

INSTANTIATE_TEST_SUITE_P(Cases, CMutexDistinctNames,
                         ::testing::Values(DistinctNamesCase{"LockFileNameHeld", "cam_l", "cam"},
                                           DistinctNamesCase{"MainFileIsHeldLockFile", "cam", "cam_l"},
                                           DistinctNamesCase{"SuffixTwice", "cam_l_l", "cam_l"},
                                           DistinctNamesCase{"HeldLockFileIsMainName", "cam_l", "cam_l_l"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A name too long for a file name is shortened with its digest; a short name spelling that shortened form named the
// same files.
TEST_F(CMutexTest, ShortenedNameIsNoNameOfItsOwn)
{
    const std::string longName(300, 'c');
    zv::CMutex held(false, longName.c_str());
    ASSERT_EQ(held.lock(zv::kInfiniteTimeoutMs), zv::kWaitSignalled);
    std::string mainFile;
    for (const auto& entry : fs::directory_iterator(m_root + "/zv")) {
        const std::string file = entry.path().filename().string();
        if (file.rfind("ccc", 0) == 0 && file.size() < longName.size() && file.substr(file.size() - 2) != "_l") {
            mainFile = file;
        }
    }
    ASSERT_FALSE(mainFile.empty());
    // The same text as a name of its own: the replacement makes any ':' a '-'.
    std::string literal = mainFile;
    std::replace(literal.begin(), literal.end(), ':', '-');
    EXPECT_FALSE(zv::CMutex::isLockedByOtherProcess(literal.c_str()));
    zv::CMutex other(false, literal.c_str());
    EXPECT_TRUE(other.tryLock());
    other.unlock();
    held.unlock();
}

TEST_F(CMutexTest, LongNamesDifferingAtTheEndAreDistinct)
{
    const std::string common(300, 'c');
    zv::CMutex first(false, (common + "1").c_str());
    EXPECT_TRUE(zv::CMutex::isLockedByOtherProcess((common + "1").c_str()));
    EXPECT_FALSE(zv::CMutex::isLockedByOtherProcess((common + "2").c_str()));
}

// Objects of one name created and destroyed by several processes at once: a last user removing the files while
// another process marks them would leave two processes locking different files, both owning the mutex.
TEST_F(CMutexTest, ChurningProcessesNeverOwnTogether)
{
    constexpr int kProcessCount = 3;
    constexpr int kRoundCount = 200;
    constexpr int kExitOverlap = 2;
    const std::string ownerMark = m_root + "/owner";
    std::vector<pid_t> children;
    for (int i = 0; i < kProcessCount; ++i) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int round = 0; round < kRoundCount; ++round) {
                zv::CMutex mutex(false, "churn");
                if (mutex.lock(zv::kInfiniteTimeoutMs) != zv::kWaitSignalled) {
                    _exit(1);
                }
                const int fd = open(ownerMark.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
                if (fd < 0) {
                    _exit(kExitOverlap);
                }
                close(fd);
                unlink(ownerMark.c_str());
                mutex.unlock();
            }
            _exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_FALSE(fs::exists(lockPath("churn")));
}

struct PresenceCase
{
    const char* name;
    const char* objectName; // null: no object exists
    const char* queriedName;
    bool expected;
};

class CMutexPresence : public LockRootFixture, public ::testing::WithParamInterface<PresenceCase>
{
};

TEST_P(CMutexPresence, ReportsWhetherAnObjectOfTheNameExists)
{
    const PresenceCase& c = GetParam();
    std::unique_ptr<zv::CMutex> object;
    if (c.objectName != nullptr) {
        object = std::make_unique<zv::CMutex>(false, c.objectName);
    }
    EXPECT_EQ(zv::CMutex::isLockedByOtherProcess(c.queriedName), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CMutexPresence,
                         ::testing::Values(PresenceCase{"NoFiles", nullptr, "absent", false},
                                           PresenceCase{"ObjectInThisProcess", "present", "present", true},
                                           PresenceCase{"OtherName", "present", "presentToo", false},
                                           PresenceCase{"NameWithSeparatorsReplaced", "dev/1:x", "dev/1:x", true},
                                           PresenceCase{"ReplacedSpellingMatches", "dev/1:x", "dev-1-x", true},
                                           PresenceCase{"DotsInsideName", "cam..01", "cam..01", true},
                                           PresenceCase{"WholeDotDot", "..", "..", true},
                                           PresenceCase{"ParentDirectoryRejected", nullptr, "..", false},
                                           PresenceCase{"EmptyName", nullptr, "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CMutexTest, PresenceEndsWithLastObject)
{
    {
        zv::CMutex mutex(false, "gone");
        EXPECT_TRUE(zv::CMutex::isLockedByOtherProcess("gone"));
    }
    EXPECT_FALSE(zv::CMutex::isLockedByOtherProcess("gone"));
    EXPECT_FALSE(zv::CMutex::isLockedByOtherProcess(nullptr));
}

TEST_F(CMutexTest, PresenceSeenFromAnotherProcess)
{
    CPipe toParent;
    CPipe toChild;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            zv::CMutex childMutex(false, "remote");
            toParent.send('c');
            toChild.receive();
        }
        toParent.send('d');
        _exit(0);
    }
    EXPECT_EQ(toParent.receive(), 'c');
    EXPECT_TRUE(zv::CMutex::isLockedByOtherProcess("remote"));
    toChild.send('x');
    EXPECT_EQ(toParent.receive(), 'd');
    EXPECT_FALSE(zv::CMutex::isLockedByOtherProcess("remote"));
    EXPECT_FALSE(fs::exists(lockPath("remote")));
    int status = 0;
    waitpid(child, &status, 0);
}

struct BrokenDirectoryCase
{
    const char* name;
    const char* problem;                          // part of the log line
    std::function<void(const std::string&)> make; // makes the broken directory at the path
    bool isOtherUser;                             // the mutex is made by kOtherUser
};

class CMutexBrokenLockDirectory : public LockRootFixture, public ::testing::WithParamInterface<BrokenDirectoryCase>
{
};

// The shared lock directory cannot be trusted: the processes of one user share their locks through the user's own
// lock directory, and the log says which one is used and why. Before, the mutex became process-local, so two
// processes of one user held one name at once.
TEST_P(CMutexBrokenLockDirectory, FallsBackToTheUsersOwnDirectoryWithMessage)
{
    const BrokenDirectoryCase& c = GetParam();
    if ((c.isOtherUser || std::string(c.name) == "OtherOwner") && geteuid() != 0) {
        GTEST_SKIP() << "changing owners and users needs root";
    }
    // Sticky and open to all, as /tmp: the other user can make its own directory there.
    ASSERT_EQ(chmod(m_root.c_str(), 01777), 0);
    const std::string directory = m_root + "/zv";
    c.make(directory);
    const auto check = [&] {
        bool isShared = false;
        const std::string userDirectory = m_root + "/zv-" + std::to_string(geteuid());
        const std::vector<std::string> lines = captureSystemLog([&] {
            zv::CMutex mutex(false, "broken");
            isShared =
                mutex.lock(zv::kInfiniteTimeoutMs) == zv::kWaitSignalled && fs::exists(userDirectory + "/broken");
            CPipe result;
            const pid_t child = fork();
            if (child == 0) {
                // Another process of the same user sees the name in use and cannot take the held mutex.
                zv::CMutex other(false, "broken");
                result.send(zv::CMutex::isLockedByOtherProcess("broken") && !other.tryLock() ? 'y' : 'n');
                _exit(0);
            }
            const char seen = result.receive();
            waitpid(child, nullptr, 0);
            isShared = isShared && seen == 'y' && mutex.unlock();
        });
        if (!isShared) {
            return 1;
        }
        if (!hasLine(lines, "'" + directory + "' " + c.problem)) {
            return 2;
        }
        if (!hasLine(lines, "shared through '" + userDirectory + "'")) {
            return 3;
        }
        return fs::exists(userDirectory + "/broken") ? 4 : 0;
    };
    EXPECT_EQ(c.isOtherUser ? runAsOtherUser(check) : check(), 0);
    EXPECT_FALSE(fs::exists(directory + "/broken"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CMutexBrokenLockDirectory,
    ::testing::Values(BrokenDirectoryCase{"PlainFile", "exists but is not a directory!",
                                          [](const std::string& path) { std::ofstream(path).put('x'); }, false},
                      BrokenDirectoryCase{"SymbolicLink", "exists but is not a directory!",
                                          [](const std::string& path) {
                                              ASSERT_EQ(mkdir((path + "-elsewhere").c_str(), 0700), 0);
                                              ASSERT_EQ(symlink((path + "-elsewhere").c_str(), path.c_str()), 0);
                                          },
                                          false},
                      BrokenDirectoryCase{"OtherOwner", "is owned by user 65534",
                                          [](const std::string& path) {
                                              ASSERT_EQ(mkdir(path.c_str(), 0), 0);
                                              ASSERT_EQ(chmod(path.c_str(), 01777), 0);
                                              ASSERT_EQ(chown(path.c_str(), kOtherUser, kOtherUser), 0);
                                          },
                                          false},
                      BrokenDirectoryCase{"NotStickyOfRoot", "lacks the sticky bit",
                                          [](const std::string& path) {
                                              ASSERT_EQ(mkdir(path.c_str(), 0), 0);
                                              ASSERT_EQ(chmod(path.c_str(), 0777), 0);
                                          },
                                          true}),
    [](const auto& info) { return std::string(info.param.name); });

// Neither the shared nor the user's own directory can be used: a process-local mutex and a line saying so.
TEST_F(CMutexTest, NoUsableLockDirectoryGivesProcessLocalMutexWithMessage)
{
    std::ofstream(m_root + "/zv").put('x');
    std::ofstream(m_root + "/zv-" + std::to_string(geteuid())).put('x');
    EXPECT_EQ(checkProcessLocalFallback("broken", "are not shared with other processes"), 0);
}

TEST_F(CMutexTest, OwnDirectoryWithoutStickyBitGetsIt)
{
    const std::string directory = m_root + "/zv";
    ASSERT_EQ(mkdir(directory.c_str(), 0), 0);
    ASSERT_EQ(chmod(directory.c_str(), 0777), 0);
    zv::CMutex mutex(false, "repaired");
    EXPECT_TRUE(zv::CMutex::isLockedByOtherProcess("repaired"));
    struct stat info = {};
    ASSERT_EQ(lstat(directory.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 01777u);
}

// A killed process leaves lock files that its user alone may read (an old umask of 077); the next user's process
// must keep running.
TEST_F(CMutexTest, OtherUsersUnreadableLeftoverGivesProcessLocalMutex)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "switching to another user needs root";
    }
    ASSERT_EQ(chmod(m_root.c_str(), 0755), 0);
    {
        zv::CMutex creator(false, "leftover");
    }
    ASSERT_EQ(mkdir((m_root + "/zv").c_str(), 01777) == 0 || errno == EEXIST, true);
    for (const char* file : {"leftover", "leftover_l"}) {
        const int fd = open(lockPath(file).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(fchmod(fd, 0600), 0);
        close(fd);
    }
    EXPECT_EQ(runAsOtherUser([] { return checkProcessLocalFallback("leftover", "Permission denied"); }), 0);
    EXPECT_EQ(runAsOtherUser([] { return zv::CMutex::isLockedByOtherProcess("leftover") ? 1 : 0; }), 0);
}

// Holds the creation guard of the lock directory in a forked child until the child is killed.
class CGuardHolder
{
public:
    explicit CGuardHolder(const std::string& guardPath)
    {
        m_pid = fork();
        if (m_pid == 0) {
            const int fd = zv::openLockFile(guardPath);
            if (fd < 0 || flock(fd, LOCK_EX) != 0) {
                _exit(1);
            }
            m_ready.send('h');
            for (;;) {
                pause();
            }
        }
    }
    ~CGuardHolder() { kill(); }
    CGuardHolder(const CGuardHolder&) = delete;
    CGuardHolder& operator=(const CGuardHolder&) = delete;

    bool waitUntilHeld() { return m_pid > 0 && m_ready.receive() == 'h'; }
    void kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
    CPipe m_ready;
};

// While another process holds the creation guard a construction waits for it only for a bounded time and then
// uses the shared files all the same; once the holder is killed, the kernel frees the guard.
TEST_F(CMutexTest, CreationGuardHeldElsewhereDelaysConstructionOnlyBoundedly)
{
    {
        zv::CMutex prepare(false, "prepare");
    }
    const std::string guardPath = lockPath(zv::kCreationGuardFileName);
    CGuardHolder holder(guardPath);
    ASSERT_TRUE(holder.waitUntilHeld());

    CPipe toParent;
    CPipe toChild;
    const pid_t creator = fork();
    ASSERT_GE(creator, 0);
    if (creator == 0) {
        zv::CMutex mutex(false, "guarded");
        toParent.send('m');
        toChild.receive();
        _exit(0);
    }
    EXPECT_EQ(toParent.receive(), 'm') << "the construction waited for the held guard without bound";
    EXPECT_TRUE(zv::CMutex::isLockedByOtherProcess("guarded"));
    toChild.send('x');
    int status = 0;
    ASSERT_EQ(waitpid(creator, &status, 0), creator);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    holder.kill();
    EXPECT_TRUE(isFileLockFree(zv::kCreationGuardFileName));
    zv::CMutex after(false, "after");
    EXPECT_TRUE(zv::CMutex::isLockedByOtherProcess("after"));
}

// Users that no account uses, switched to in forked children (setgid before setuid).
constexpr uid_t kGuardHoldingUser = 1001;
constexpr uid_t kContendingUser = 1002;

// Forks a child that runs body as uid (and the group of the same number) and exits with its result.
pid_t forkAsUser(uid_t uid, const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(uid) != 0 || setuid(uid) != 0) {
            _exit(100);
        }
        _exit(body());
    }
    return child;
}

int exitStatusOf(pid_t child)
{
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Counters shared by forked processes.
struct SharedCounters
{
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> rounds{0};
};

// Another user holds the creation guard, which any user can read and so lock: two processes of one user, started
// together, still exclude each other. Before, each construction waited 10 s for the guard and then made a
// process-local mutex, and both held "cam3" at once.
TEST_F(CMutexTest, CreationGuardHeldByAnotherUserKeepsExclusionOfOneUser)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "switching to other users needs root";
    }
    constexpr int kRoundsPerProcess = 200;
    ASSERT_EQ(chmod(m_root.c_str(), 01777), 0);
    {
        zv::CMutex prepare(false, "prepare");
    }
    const std::string guardPath = lockPath(zv::kCreationGuardFileName);
    CPipe held;
    const pid_t holder = forkAsUser(kGuardHoldingUser, [&] {
        const int fd = open(guardPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || flock(fd, LOCK_EX) != 0) {
            return 1;
        }
        held.send('h');
        for (;;) {
            pause();
        }
    });
    ASSERT_EQ(held.receive(), 'h');

    void* pMemory = mmap(nullptr, sizeof(SharedCounters), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pMemory, MAP_FAILED);
    auto* pCounters = new (pMemory) SharedCounters;
    CPipe start;
    CPipe firstHolds;
    CPipe secondTried;
    const auto contender = [&](bool isFirst) {
        return [&, isFirst] {
            if (start.receive() != 's') {
                return 1;
            }
            zv::CMutex mutex(false, "cam3");
            // The first holds the mutex until the second has tried it: a deterministic check beside the rounds.
            if (isFirst) {
                if (mutex.lock(zv::kInfiniteTimeoutMs) != zv::kWaitSignalled) {
                    return 2;
                }
                firstHolds.send('f');
                const char tried = secondTried.receive();
                mutex.unlock();
                if (tried != 't') {
                    return 3;
                }
            } else {
                if (firstHolds.receive() != 'f') {
                    return 2;
                }
                const bool isTaken = mutex.tryLock();
                secondTried.send(isTaken ? 'x' : 't');
                if (isTaken) {
                    return 4;
                }
            }
            for (int round = 0; round < kRoundsPerProcess; ++round) {
                if (mutex.lock(zv::kInfiniteTimeoutMs) != zv::kWaitSignalled) {
                    return 5;
                }
                if (pCounters->inside.fetch_add(1) != 0) {
                    ++pCounters->overlaps;
                }
                sched_yield();
                pCounters->inside.fetch_sub(1);
                ++pCounters->rounds;
                mutex.unlock();
            }
            return 0;
        };
    };
    const pid_t first = forkAsUser(kContendingUser, contender(true));
    const pid_t second = forkAsUser(kContendingUser, contender(false));
    // Both are released at once.
    start.send('s');
    start.send('s');
    EXPECT_EQ(exitStatusOf(first), 0);
    EXPECT_EQ(exitStatusOf(second), 0);
    kill(holder, SIGKILL);
    exitStatusOf(holder);
    EXPECT_EQ(pCounters->rounds, 2 * kRoundsPerProcess);
    EXPECT_EQ(pCounters->overlaps, 0) << "both processes held cam3 at once";
    munmap(pMemory, sizeof(SharedCounters));
}

} // namespace
