#include "capiTestHelpers.h"

#include "CAccessToken.h"
#include "CCallback.h"
#include "CPropList.h"
#include "CProperty.h"
#include "callbackHandles.h"
#include "kelvane/kelvaneSettings.h"
#include "kelvaneFrame.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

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
    // Of a write whose change handler deletes, and of an export whose read callback deletes.
    int writeResult;
    int exportResult;
};

const DeletionCase kDeletions[] = {
    {"RemovesTheComponent", [](HOBJ, HOBJ hObj) { EXPECT_EQ(zvPropListRemoveComp(hObj, 1), 0); },
     KELVANE_COMPONENT_ID_INVALID, KELVANE_COMPONENT_ID_INVALID},
    {"DeletesTheList", [](HOBJ hList, HOBJ) { EXPECT_EQ(zvPropListDelete(hList, 1), 0); }, KELVANE_COMPONENT_ID_INVALID,
     KELVANE_COMPONENT_ID_INVALID}};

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
    EXPECT_EQ(writeInt(m_hProp, 7), GetParam().writeResult);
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
    EXPECT_EQ(zvPropListExport(m_hList, "lifetime", sfRAM, 0, 1), GetParam().exportResult);
    EXPECT_EQ(g_userAction, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ComponentLifetimeDeletion, ::testing::ValuesIn(kDeletions),
                         [](const auto& info) { return std::string(info.param.name); });

// The lists of a self-deletion scene: L with P, D derived from L, E derived from D; S with M, and T.
struct SelfDeletionScene
{
    HOBJ hList;
    HOBJ hProp;
    HOBJ hDerived;
    HOBJ hDeepest;
    HOBJ hSource;
    HOBJ hMoved;
    HOBJ hDestination;
    // Entries of S and T in root, which list functions take.
    HOBJ hSourceEntry;
    HOBJ hDestinationEntry;
    // What the operation hands back, when anything.
    HOBJ hResult;
};

int32_t readIntOf(HOBJ hProp, int& result)
{
    ZvValSlot slot{};
    ZvValBufferView view{1, 1, &slot};
    result = zvPropGetVal(hProp, &view, 0, 0);
    return slot.intVal;
}

int writeIntTo(HOBJ hProp, int32_t value)
{
    ZvValSlot slot{};
    slot.intVal = value;
    ZvValBufferView view{1, 1, &slot};
    return zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, 1);
}

struct SelfDeletionCase
{
    const char* name;
    // The list that deletes itself in its own changed callback.
    HOBJ SelfDeletionScene::*pDeleting;
    int (*run)(SelfDeletionScene& scene);
    // Whether the operation's effect is there afterwards.
    bool (*isApplied)(const SelfDeletionScene& scene);
};

class ComponentLifetimeSelfDeletion : public ComponentLifetime, public ::testing::WithParamInterface<SelfDeletionCase>
{
};

// Before, the notification of the list that deleted itself failed the operation with -2021 although it had
// succeeded: a registration wrote no entry handle.
TEST_P(ComponentLifetimeSelfDeletion, OperationThatNotifiedTheListSucceeds)
{
    SelfDeletionScene scene{};
    scene.hList = m_hList;
    scene.hProp = m_hProp;
    ASSERT_EQ(writeInt(scene.hProp, 1), 0);
    // Callbacks attach to entries: every list of the scene is an entry of root.
    std::map<HOBJ, HOBJ> entryOf;
    ASSERT_EQ(zvPropListDerive(&scene.hDerived, scene.hList, "D", 1), 0);
    ASSERT_EQ(zvPropListDerive(&scene.hDeepest, scene.hDerived, "E", 1), 0);
    for (const HOBJ hDerived : {scene.hDerived, scene.hDeepest}) {
        HOBJ hEntry = 0xFFFF;
        ASSERT_EQ(zvPropListRegisterList(kRootList, hDerived, &hEntry, 1), 0);
        entryOf[hDerived] = hEntry;
    }
    scene.hSource = createList("S", 0, &scene.hSourceEntry);
    entryOf[scene.hSource] = scene.hSourceEntry;
    scene.hMoved = registerProp(scene.hSource, "M", 1, 1, cfReadAccess | cfWriteAccess);
    scene.hDestination = createList("T", 0, &scene.hDestinationEntry);
    const HOBJ hDeleting = scene.*GetParam().pDeleting;
    attachChangedCallback(entryOf[hDeleting]);
    g_userAction = [hDeleting](HOBJ) {
        g_userAction = nullptr;
        EXPECT_EQ(zvPropListDelete(hDeleting, 1), 0);
    };
    EXPECT_EQ(GetParam().run(scene), 0) << lastErrorText();
    EXPECT_EQ(g_userAction, nullptr);
    EXPECT_EQ(zvIsPropListValid(hDeleting, 0), 0);
    EXPECT_TRUE(GetParam().isApplied(scene));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComponentLifetimeSelfDeletion,
    ::testing::Values(
        SelfDeletionCase{
            "RegisterProp", &SelfDeletionScene::hDeepest,
            [](SelfDeletionScene& s) {
                s.hResult = 0xFFFF;
                return zvPropListRegisterProp(s.hList, "Q", 1, 1, cfReadAccess | cfWriteAccess, nullptr, &s.hResult, 1);
            },
            [](const SelfDeletionScene& s) { return s.hResult != 0xFFFF && writeIntTo(s.hResult, 5) == 0; }},
        SelfDeletionCase{"WriteValue", &SelfDeletionScene::hDeepest,
                         [](SelfDeletionScene& s) { return writeIntTo(s.hProp, 7); },
                         [](const SelfDeletionScene& s) {
                             int result = 0;
                             return readIntOf(s.hProp, result) == 7 && result == 0;
                         }},
        SelfDeletionCase{"RemoveComp", &SelfDeletionScene::hDeepest,
                         [](SelfDeletionScene& s) { return zvPropListRemoveComp(s.hProp, 1); },
                         [](const SelfDeletionScene& s) {
                             int result = 0;
                             readIntOf(s.hProp, result);
                             return result != 0;
                         }},
        // The write through D makes D's own copy, which E inherits.
        SelfDeletionCase{"WriteThroughDerivedList", &SelfDeletionScene::hDeepest,
                         [](SelfDeletionScene& s) {
                             s.hResult = CPropList::makeHandle(static_cast<uint16_t>(s.hDerived >> 16),
                                                               static_cast<uint16_t>(s.hProp & 0xFFFF));
                             return writeIntTo(s.hResult, 9);
                         },
                         [](const SelfDeletionScene& s) {
                             int result = 0;
                             int baseResult = 0;
                             return readIntOf(s.hResult, result) == 9 && result == 0 &&
                                    readIntOf(s.hProp, baseResult) == 1 && baseResult == 0;
                         }},
        SelfDeletionCase{"MoveEntries", &SelfDeletionScene::hSource,
                         [](SelfDeletionScene& s) {
                             return zvPropListMoveEntries(s.hSourceEntry, s.hDestinationEntry, 0, 0, 0xFFFF, 1);
                         },
                         [](const SelfDeletionScene& s) {
                             HOBJ hFound = 0;
                             return zvPropListFindComp(&hFound, s.hDestinationEntry, "M", 0, 0, 1) == 0 && hFound != 0;
                         }}),
    [](const auto& info) { return std::string(info.param.name); });

// The growth of a write notifies before the values are written; a change handler that shrinks the property
// meanwhile made the write run past the new end.
TEST_F(ComponentLifetime, ChangeHandlerThatShrinksAGrowingPropertyFailsTheWrite)
{
    const HOBJ hMethod = registerMethod(m_hList, "onChange@ii", runUserActionAsMethod);
    ASSERT_EQ(zvCompRegisterCallback(m_hProp, hMethod, ctChanged, 1), 0);
    bool shrunk = false;
    g_userAction = [&shrunk](HOBJ hProp) {
        if (shrunk)
            return;
        shrunk = true;
        for (int index = 3; index > 0; --index)
            zvPropRemoveVal(hProp, index, 1);
    };
    ZvValSlot slots[4] = {};
    for (int i = 0; i < 4; ++i)
        slots[i].intVal = 10 + i;
    ZvValBufferView view{1, 4, slots};
    EXPECT_NE(zvPropSetVal(m_hProp, &view, 0, 1, nullptr, 0, 1), 0);
    EXPECT_TRUE(shrunk);
    ZvValSlot read[4] = {};
    ZvValBufferView readView{1, 4, read};
    EXPECT_NE(zvPropGetVal(m_hProp, &readView, 0, 0), 0) << "only one value is left";
}

// The same growth in a copy of another property's values (settings import): the copy fails instead.
TEST_F(ComponentLifetime, ChangeHandlerThatShrinksAPropertyGrowingForACopyFailsTheCopy)
{
    const HOBJ hSource = registerProp(m_hList, "Source", 1, 4, cfReadAccess | cfWriteAccess);
    ZvValSlot slots[4] = {};
    for (int i = 0; i < 4; ++i)
        slots[i].intVal = 20 + i;
    ZvValBufferView view{1, 4, slots};
    ASSERT_EQ(zvPropSetVal(hSource, &view, 0, 1, nullptr, 0, 1), 0);
    const HOBJ hMethod = registerMethod(m_hList, "onChange@ii", runUserActionAsMethod);
    ASSERT_EQ(zvCompRegisterCallback(m_hProp, hMethod, ctChanged, 1), 0);
    bool shrunk = false;
    g_userAction = [&shrunk](HOBJ hProp) {
        if (shrunk)
            return;
        shrunk = true;
        for (int index = 3; index > 0; --index)
            zvPropRemoveVal(hProp, index, 1);
    };
    CCompAccessGuard guard;
    CProperty& target = decodeProperty(m_hProp);
    EXPECT_THROW(target.copyValuesFrom(decodeProperty(hSource), CAccessToken::fullAccess()), Ezv);
    EXPECT_TRUE(shrunk);
    EXPECT_EQ(target.valCnt(0), 1u);
}

// The change handler runs for L and then for its derived lists, oldest first; its first run deletes D1 and
// creates a list, which gets D1's freed ID. Before, the second run was handed an entry of that unrelated list.
TEST_F(ComponentLifetime, ChangeHandlerSkipsDerivedListDeletedBeforeItsTurn)
{
    HOBJ hFirst = 0;
    HOBJ hSecond = 0;
    ASSERT_EQ(zvPropListDerive(&hFirst, m_hList, "D1", 1), 0);
    ASSERT_EQ(zvPropListDerive(&hSecond, m_hList, "D2", 1), 0);
    const HOBJ hMethod = registerMethod(m_hList, "onChange@ii", runUserActionAsMethod);
    ASSERT_EQ(zvCompRegisterCallback(m_hProp, hMethod, ctChanged, 1), 0);
    std::vector<HOBJ> calledWith;
    HOBJ hNew = 0;
    g_userAction = [&](HOBJ hObj) {
        calledWith.push_back(hObj);
        if (calledWith.size() > 1)
            return;
        EXPECT_EQ(zvPropListDelete(hFirst, 1), 0);
        EXPECT_EQ(zvPropListCreate(&hNew, "unrelated", 4, cfReadAccess | cfWriteAccess, 1), 0);
        EXPECT_EQ(hNew >> 16, hFirst >> 16);
    };
    ASSERT_EQ(writeInt(m_hProp, 3), 0);
    g_userAction = nullptr;
    const HOBJ index = m_hProp & 0xFFFF;
    EXPECT_EQ(calledWith, (std::vector<HOBJ>{m_hProp, (hSecond & 0xFFFF0000u) | index}));
    EXPECT_EQ(zvPropListDelete(hNew, 1), 0);
}

// A property keeps its change and write handlers as registered methods of another list, which may go first.
// Before, the next write called the freed method.
TEST_F(ComponentLifetime, HandlerMethodRemovedBeforeTheWriteIsNotCalled)
{
    struct Case
    {
        const char* name;
        int32_t handlerType;
        bool deleteTheList;
    };
    const Case cases[] = {{"change handler, method removed", ctChanged, false},
                          {"change handler, its list deleted", ctChanged, true},
                          {"write handler, method removed", ctPropWrite, false},
                          {"write handler, its list deleted", ctPropWrite, true}};
    int calls = 0;
    g_userAction = [&calls](HOBJ) { ++calls; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HOBJ hMethods = createList("Methods");
        const HOBJ hMethod = registerMethod(hMethods, "onChange@ii", runUserActionAsMethod);
        ASSERT_EQ(zvCompRegisterCallback(m_hProp, hMethod, c.handlerType, 1), 0);
        // Registering a change handler runs it once.
        calls = 0;
        ASSERT_EQ(writeInt(m_hProp, 1), 0);
        EXPECT_EQ(calls, 1);
        ASSERT_EQ(c.deleteTheList ? zvPropListDelete(hMethods, 1) : zvPropListRemoveComp(hMethod, 1), 0);
        EXPECT_EQ(writeInt(m_hProp, 2), 0);
        EXPECT_EQ(calls, 1);
        if (!c.deleteTheList) {
            ASSERT_EQ(zvPropListDelete(hMethods, 1), 0);
        }
    }
}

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
    const CCallback* pCallback = &callbackOf(callbackHandles(), handle);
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
