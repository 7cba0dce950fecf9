/*
 * Checks the table that hands out integer handles for callback objects: reuse of freed slots,
 * refusal of handles that have no object, and the upper limit on slots. Each test builds its own
 * manager, so slot numbers start at 0 and can be written as plain values.
 */
#include "callbackHandles.h"

#include "base/Exceptions.h"
#include "kelvaneTestHelpers.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

TEST(CHandleManager, ReusesTheMostRecentlyFreedSlot)
{
    CCallbackHandleManager manager;
    CTestCallback a([](HOBJ) {}), b([](HOBJ) {}), c([](HOBJ) {}), d([](HOBJ) {});
    EXPECT_EQ(manager.registerObject(&a), 0);
    EXPECT_EQ(manager.registerObject(&b), 1);
    EXPECT_EQ(manager.registerObject(&c), 2);
    // Slot 1 is now the one hole, so d gets 1 instead of 3 and the slot count stays at 3.
    manager.unregisterObject(manager.getHandle(&b));
    EXPECT_EQ(manager.registerObject(&d), 1);
    EXPECT_EQ(manager.find(1), &d);
    // Only the low 16 bits address the slot; the type bits above are ignored.
    EXPECT_EQ(manager.find(0x30002), &c);
    EXPECT_EQ(manager.slotCount(), 3u);
}

TEST(CHandleManager, RejectsFreeAndUnknownHandles)
{
    CCallbackHandleManager manager;
    CTestCallback a([](HOBJ) {});
    // Slot 0 exists but is free afterwards, while slots 1 and 0xFFFF were never made; both kinds
    // must fail alike.
    manager.unregisterObject(manager.registerObject(&a));
    for (uint64_t handle : {uint64_t{0}, uint64_t{1}, uint64_t{0xFFFF}}) {
        try {
            callbackOf(manager, handle);
            FAIL() << handle;
        } catch (const Ezv& e) {
            EXPECT_EQ(e.getErrorCode(), -2029);
            EXPECT_EQ(e.getErrorString(), "Invalid callback handle");
        }
    }
    try {
        manager.getHandle(&a);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -1);
        EXPECT_EQ(e.getErrorString(), "object is not registered");
    }
}

TEST(CHandleManager, HoldsAtMost65535Objects)
{
    CCallbackHandleManager manager;
    CTestCallback a([](HOBJ) {});
    // The same object may be registered repeatedly and takes a new slot each time, so one callback
    // is enough to fill the table.
    for (size_t i = 0; i < CCallbackHandleManager::kMaxSlotCount; ++i)
        manager.registerObject(&a);
    try {
        manager.registerObject(&a);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -1);
        EXPECT_EQ(e.getErrorString(), "Can't store any more data");
    }
    // In a full table this is the one free slot, so the next registration must return exactly this
    // number.
    manager.unregisterObject(40000);
    EXPECT_EQ(manager.registerObject(&a), 40000);
}

} // namespace
} // namespace zv::test
