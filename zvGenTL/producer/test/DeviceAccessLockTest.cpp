/*
 * Checks which named mutexes a DeviceAccessLock holds after it takes an access mode, releases,
 * drops to a lower mode or is destroyed. The state is read from outside the object, by probing
 * three mutex names built from one base name, and is compared as one value. A table of modes
 * drives the main test, and a second test covers construction, the object's own queries and
 * destruction.
 */
#include "praxen/DeviceAccessLock.h"

#include "gentlcommon/GenTL.h"
#include "loggerTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr char kBaseName[] = "VID1AB2_PID0301_S1{AF542A5A-E6D3-4f3d-9908-4A89AE21105A}";

// Which of the three locks the names show held: exclusive, control, in use.
struct HeldLocks
{
    bool exclusive;
    bool control;
    bool inUse;
    bool operator==(const HeldLocks&) const = default;
};

HeldLocks heldLocks()
{
    // The suffixes must match the names DeviceAccessLock builds, otherwise a probe would look at a
    // mutex that nobody takes and report it free.
    const std::string base = kBaseName;
    return {zv::CMutex::isLockedByOtherProcess((base + "_Exclusive").c_str()),
            zv::CMutex::isLockedByOtherProcess((base + "_Control").c_str()),
            zv::CMutex::isLockedByOtherProcess((base + "_InUse").c_str())};
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HeldLocks.
void PrintTo(const HeldLocks& held, std::ostream* os)
{
    *os << "{exclusive " << held.exclusive << ", control " << held.control << ", in use " << held.inUse << "}";
}

struct ModeCase
{
    const char* name;
    uint32_t mode;
    HeldLocks afterDiridor;
    // After Diridor(EXCLUSIVE) and Diridor(READONLY) followed by ReleaseAbove(mode).
    HeldLocks afterReleaseAbove;
};

class DeviceAccessLockModes : public zvtest::LoggerTestEnvironment, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(DeviceAccessLockModes, TakesAndReleasesTheLocksOfTheMode)
{
    const ModeCase& mode = GetParam();
    {
        DeviceAccessLock lock(kBaseName);
        lock.Diridor(mode.mode);
        EXPECT_EQ(heldLocks(), mode.afterDiridor);
        lock.Release();
        EXPECT_EQ(heldLocks(), (HeldLocks{false, false, false}));
    }
    DeviceAccessLock lock(kBaseName);
    // Exclusive mode brings the exclusive and control locks and read-only adds the in-use lock, so
    // ReleaseAbove starts with all three held.
    lock.Diridor(DEVICE_ACCESS_EXCLUSIVE);
    lock.Diridor(DEVICE_ACCESS_READONLY);
    lock.ReleaseAbove(mode.mode);
    EXPECT_EQ(heldLocks(), mode.afterReleaseAbove);
}

// ReleaseAbove with control, for example, drops the exclusive lock and keeps {false, true, true}.
// The unknown mode 5 takes nothing and releases nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceAccessLockModes,
    ::testing::Values(ModeCase{"None", DEVICE_ACCESS_NONE, {false, false, false}, {false, false, false}},
                      ModeCase{"ReadOnly", DEVICE_ACCESS_READONLY, {false, false, true}, {false, false, true}},
                      ModeCase{"Control", DEVICE_ACCESS_CONTROL, {false, true, false}, {false, true, true}},
                      ModeCase{"Exclusive", DEVICE_ACCESS_EXCLUSIVE, {true, true, false}, {true, true, true}},
                      ModeCase{"Unknown", 5, {false, false, false}, {true, true, true}}),
    [](const auto& info) { return std::string(info.param.name); });

using DeviceAccessLockTest = zvtest::LoggerTestEnvironment;

TEST_F(DeviceAccessLockTest, CreatingTheObjectTakesNothingAndDestroyingItReleasesAll)
{
    {
        DeviceAccessLock lock(kBaseName);
        EXPECT_EQ(lock.GetExclusiveName(), std::string(kBaseName) + "_Exclusive");
        EXPECT_FALSE(lock.IsControlLocked());
        lock.Diridor(DEVICE_ACCESS_CONTROL);
        EXPECT_TRUE(lock.IsControlLocked());
        EXPECT_FALSE(lock.IsExclusiveLocked());
        EXPECT_FALSE(lock.IsInUseLocked());
    }
    EXPECT_EQ(heldLocks(), (HeldLocks{false, false, false}));
}

} // namespace
