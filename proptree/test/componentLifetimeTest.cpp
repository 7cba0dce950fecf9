#include "capiTestHelpers.h"

#include "CCallback.h"
#include "CHandleManager.h"
#include "CProperty.h"
#include "kelvane/kelvaneSettings.h"
#include "kelvaneFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

// User code that the library runs (callbacks, change handlers) deletes what the library works on; the library
// finds out afterwards and fails with -2021 instead of reading freed memory. These tests are meant to run under
// AddressSanitizer and ThreadSanitizer.

namespace zv::test {
namespace {

// What the user code of a test does; set by the test before it runs.
std::function<void(HOBJ)> g_userAction;

int runUserActionAsMethod(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    if (g_userAction && callerRecordCount > 0)
        g_userAction(pCallerRecords[0].value.hObj);
    return 0;
}

int runUserActionAsAccessCallback(HOBJ hObj, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    if (g_userAction)
        g_userAction(hObj);
    return 0;
}

void runUserActionAsChangedCallback(HOBJ hObj, void*)
{
    if (g_userAction)
        g_userAction(hObj);
}

class ComponentLifetime : public CCApiTest
{
protected:
    void SetUp() override
    {
        CCApiTest::SetUp();
        m_hList = createList("L");
        m_hProp = registerProp(m_hList, "P", 1, 1, cfReadAccess | cfWriteAccess);
    }

    void TearDown() override
    {
        g_userAction = nullptr;
        for (const uint64_t handle : m_callbacks)
            zvCompDeleteCallback(handle, 1);
        CCApiTest::TearDown();
    }

    uint64_t attachAccessCallback(HOBJ hObj, int32_t type)
    {
        uint64_t handle = 0;
        EXPECT_EQ(zvCompCreateCallback(type, runUserActionAsAccessCallback, nullptr, 0, &handle, 1), 0);
        EXPECT_EQ(zvCompAttachCallback(hObj, handle, 1), 0);
        m_callbacks.push_back(handle);
        return handle;
    }

    uint64_t attachChangedCallback(HOBJ hObj)
    {
        uint64_t handle = 0;
        EXPECT_EQ(zvCompCreateFeatureChangedCallback(runUserActionAsChangedCallback, nullptr, 0, &handle, 1), 0);
        EXPECT_EQ(zvCompAttachCallback(hObj, handle, 1), 0);
        m_callbacks.push_back(handle);
        return handle;
    }

    static void invalidate(HOBJ hObj) { ASSERT_EQ(zvCompSetParam(hObj, pidInvalidate, nullptr, 0, 1), 0); }

    HOBJ m_hList{0};
    HOBJ m_hProp{0};
    std::vector<uint64_t> m_callbacks;
};

struct DeletionCase
{
    const char* name;
    // Deletes the component or its list; gets the test's list and the handle the user code was called with.
    void (*remove)(HOBJ hList, HOBJ hObj);
};

const DeletionCase kDeletions[] = {
    {"RemovesTheComponent", [](HOBJ, HOBJ hObj) { EXPECT_EQ(zvPropListRemoveComp(hObj, 1), 0); }},
    {"DeletesTheList", [](HOBJ hList, HOBJ) { EXPECT_EQ(zvPropListDelete(hList, 1), 0); }}};

class ComponentLifetimeDeletion : public ComponentLifetime, public ::testing::WithParamInterface<DeletionCase>
{
protected:
    void armDeletion()
    {
        const HOBJ hList = m_hList;
        const auto remove = GetParam().remove;
        g_userAction = [hList, remove](HOBJ hObj) {
            g_userAction = nullptr;
            remove(hList, hObj);
        };
    }
};

// Before, both functions read the component that the update request had just freed.
TEST_P(ComponentLifetimeDeletion, UpdateRequestThatDeletesItsComponentFailsTheAccess)
{
    attachAccessCallback(m_hProp, ctUpdateRequest);
    for (const bool write : {false, true}) {
        SCOPED_TRACE(write ? "zvPropSetVal" : "zvPropGetVal");
        invalidate(m_hProp);
        armDeletion();
        ZvValSlot slot{};
        slot.intVal = 5;
        ZvValBufferView view{1, 1, &slot};
        const int result =
            write ? zvPropSetVal(m_hProp, &view, 0, 1, nullptr, 0, 1) : zvPropGetVal(m_hProp, &view, 0, 0);
        EXPECT_EQ(result, KELVANE_COMPONENT_ID_INVALID);
        EXPECT_NE(zvPropGetVal(m_hProp, &view, 0, 0), 0);
        // A fresh property for the second round.
        if (zvIsPropListValid(m_hList, 0) == 0)
            m_hList = createList("L");
        m_hProp = registerProp(m_hList, "P", 1, 1, cfReadAccess | cfWriteAccess);
        attachAccessCallback(m_hProp, ctUpdateRequest);
    }
}

// Before, the notification went on reading the property that its change handler had freed.
TEST_P(ComponentLifetimeDeletion, ChangeHandlerThatDeletesTheChangedPropertyEndsTheWrite)
{
    const HOBJ hMethod = registerMethod(m_hList, "onChange@ii", runUserActionAsMethod);
    ASSERT_EQ(zvCompRegisterCallback(m_hProp, hMethod, ctChanged, 1), 0);
    attachChangedCallback(m_hProp);
    armDeletion();
    const int result = writeInt(m_hProp, 7);
    EXPECT_TRUE(result == 0 || result == KELVANE_COMPONENT_ID_INVALID) << result;
    EXPECT_EQ(g_userAction, nullptr);
    ZvValSlot slot{};
    ZvValBufferView view{1, 1, &slot};
    EXPECT_NE(zvPropGetVal(m_hProp, &view, 0, 0), 0);
}

// Read callbacks run from a setting export, which goes on with the list it was writing.
TEST_P(ComponentLifetimeDeletion, ReadCallbackThatDeletesItsPropertyEndsTheExport)
{
    attachAccessCallback(m_hProp, ctPropRead);
    armDeletion();
    const int result = zvPropListExport(m_hList, "lifetime", sfRAM, 0, 1);
    EXPECT_TRUE(result == 0 || result == KELVANE_COMPONENT_ID_INVALID) << result;
}

INSTANTIATE_TEST_SUITE_P(Cases, ComponentLifetimeDeletion, ::testing::ValuesIn(kDeletions),
                         [](const auto& info) { return std::string(info.param.name); });

struct ConcurrentDeletionCase
{
    const char* name;
    // What the changed callback of hObj does while another thread waits to delete hList.
    void (*act)(HOBJ hList, HOBJ hObj);
    bool callbackDeletesTheList;
};

class ComponentLifetimeConcurrentDeletion : public ComponentLifetime,
                                            public ::testing::WithParamInterface<ConcurrentDeletionCase>
{
};

// A list is deleted while a changed callback of one of its properties runs in another thread. Before, the
// destructor gave up the lock while it walked the list: a callback that registered into the list reallocated
// the entries under it, one that deleted the list made the destructor throw into std::terminate.
TEST_P(ComponentLifetimeConcurrentDeletion, DeletionWaitsForTheRunAndThenTearsDown)
{
    const uint64_t handle = attachChangedCallback(m_hProp);
    const CCallback* pCallback = CHandleManager::callbacks().object(handle & 0xFFFFu);
    std::atomic<bool> started{false};
    const HOBJ hList = m_hList;
    const auto act = GetParam().act;
    g_userAction = [&started, pCallback, hList, act](HOBJ hObj) {
        started = true;
        // The deleting thread waits for this run before anything goes.
        EXPECT_TRUE(waitUntil([pCallback] { return pCallback->waitingDetacherCount() > 0; }));
        act(hList, hObj);
    };
    std::atomic<int> writeResult{1};
    std::thread writer([&] { writeResult = writeInt(m_hProp, 9); });
    ASSERT_TRUE(waitUntil([&] { return started.load(); }));
    const int deleteResult = zvPropListDelete(m_hList, 1);
    writer.join();
    g_userAction = nullptr;
    if (GetParam().callbackDeletesTheList) {
        EXPECT_EQ(deleteResult, KELVANE_COMPONENT_ID_INVALID);
        EXPECT_EQ(writeResult, KELVANE_COMPONENT_ID_INVALID);
    } else {
        EXPECT_EQ(deleteResult, 0);
        EXPECT_TRUE(writeResult == 0 || writeResult == KELVANE_COMPONENT_ID_INVALID) << writeResult;
    }
    EXPECT_EQ(zvIsPropListValid(m_hList, 0), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentLifetimeConcurrentDeletion,
    ::testing::Values(ConcurrentDeletionCase{"CallbackReturns", [](HOBJ, HOBJ) {}, false},
                      ConcurrentDeletionCase{"CallbackRemovesItsProperty",
                                             [](HOBJ, HOBJ hObj) { EXPECT_EQ(zvPropListRemoveComp(hObj, 1), 0); },
                                             false},
                      ConcurrentDeletionCase{"CallbackRegistersIntoTheList",
                                             [](HOBJ hList, HOBJ) {
                                                 for (int i = 0; i < 100; ++i) {
                                                     HOBJ hEntry = 0xFFFF;
                                                     const std::string name = "late" + std::to_string(i);
                                                     EXPECT_EQ(zvPropListRegisterProp(hList, name.c_str(), 1, 1, 3,
                                                                                      nullptr, &hEntry, 1),
                                                               0);
                                                 }
                                             },
                                             false},
                      ConcurrentDeletionCase{"CallbackDeletesTheList",
                                             [](HOBJ hList, HOBJ) { EXPECT_EQ(zvPropListDelete(hList, 1), 0); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

// One read callback on two properties, read in two threads at once; each run detaches the callback from its
// own property. Before, each detacher waited for the other run, which waited in turn: neither returned.
TEST_F(ComponentLifetime, TwoRunsDetachingTheirCallbackBothReturn)
{
    const HOBJ hOther = registerProp(m_hList, "Q", 1, 1, cfReadAccess | cfWriteAccess);
    const uint64_t handle = attachAccessCallback(m_hProp, ctPropRead);
    ASSERT_EQ(zvCompAttachCallback(hOther, handle, 1), 0);
    std::atomic<int> inside{0};
    g_userAction = [&inside, handle](HOBJ hObj) {
        ++inside;
        EXPECT_TRUE(waitUntil([&inside] { return inside.load() == 2; }));
        EXPECT_EQ(zvCompDetachCallback(hObj, handle, 1), 0);
    };
    std::atomic<int> finished{0};
    std::atomic<bool> go{false};
    const auto reader = [&](HOBJ hObj) {
        while (!go)
            std::this_thread::yield();
        ZvValSlot slot{};
        ZvValBufferView view{1, 1, &slot};
        EXPECT_EQ(zvPropGetVal(hObj, &view, 0, 0), 0);
        ++finished;
    };
    std::thread first(reader, m_hProp);
    std::thread second(reader, hOther);
    go = true;
    EXPECT_TRUE(waitUntil([&] { return finished.load() == 2; }));
    first.join();
    second.join();
    g_userAction = nullptr;
    CCompAccessGuard guard;
    EXPECT_EQ(decodeProperty(m_hProp).readCallback(), nullptr);
    EXPECT_EQ(decodeProperty(hOther).readCallback(), nullptr);
}

} // namespace
} // namespace zv::test
