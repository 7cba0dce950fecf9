#include "CComponent.h"

#include "CAccessToken.h"
#include "CMethod.h"
#include "base/Exceptions.h"
#include "kelvaneTestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace {

// Handles passed to the counting handler, in call order.
std::vector<HOBJ> g_handlerCalls;

int countingHandler(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord* pRecords, size_t count)
{
    g_handlerCalls.push_back(count == 1 && pRecords[0].type == prtHandle ? pRecords[0].value.hObj : 0xDEADu);
    return 7;
}

class CComponentTest : public CPropTreeTest
{
protected:
    void SetUp() override
    {
        CPropTreeTest::SetUp();
        g_handlerCalls.clear();
        m_pList = &addList("l");
        m_pLeaf = &addLeaf(*m_pList, "x");
        m_pHandler = new CMethod("OnChange@i", nullptr, countingHandler, nullptr, 0, cfReadAccess);
        m_pList->registerComponent(m_pHandler);
    }

    CPropList* m_pList{nullptr};
    CTestComponent* m_pLeaf{nullptr};
    CMethod* m_pHandler{nullptr};
};

TEST_F(CComponentTest, NewChangeHandlerRunsOnceAtRegistration)
{
    m_pLeaf->setChangeHandler(m_pHandler, ctChanged);
    ASSERT_EQ(g_handlerCalls.size(), 1u);
    EXPECT_EQ(g_handlerCalls[0], m_pLeaf->handle());
    m_pLeaf->setChangeHandler(m_pHandler, ctChanged);
    EXPECT_EQ(g_handlerCalls.size(), 1u);
    EXPECT_EQ(m_pLeaf->changeHandler(), m_pHandler);
}

TEST_F(CComponentTest, ValueChangeRunsHandlerAndReturnsItsResult)
{
    m_pLeaf->setChangeHandler(m_pHandler, ctChanged);
    EXPECT_EQ(m_pLeaf->notifyChange(1, 0), 7);
    EXPECT_EQ(m_pLeaf->notifyChange(0, 1), 0);
    EXPECT_EQ(g_handlerCalls.size(), 2u);
}

TEST_F(CComponentTest, SuppressionAroundThreeWritesRunsHandlerOnce)
{
    m_pLeaf->setChangeHandler(m_pHandler, ctChanged);
    g_handlerCalls.clear();
    EXPECT_FALSE(m_pLeaf->setChangeHandlerSuppressed(true));
    for (int i = 0; i < 3; ++i)
        m_pLeaf->notifyChange(1, 0);
    EXPECT_TRUE(g_handlerCalls.empty());
    EXPECT_TRUE(m_pLeaf->setChangeHandlerSuppressed(false));
    EXPECT_EQ(g_handlerCalls.size(), 1u);
    // Switching to the state it has already changes nothing.
    EXPECT_FALSE(m_pLeaf->setChangeHandlerSuppressed(false));
    EXPECT_EQ(g_handlerCalls.size(), 1u);
}

TEST_F(CComponentTest, RejectsPropertyAccessTypesAsHandlerOrCallbackSlot)
{
    try {
        m_pLeaf->setChangeHandler(m_pHandler, ctPropWrite);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2010);
        EXPECT_EQ(e.getErrorString(), "Invalid callback type(2) passed for registration. OnRead/OnWrite callbacks "
                                      "should no longer be passed to this function.");
    }
    CTestCallback callback([](HOBJ) {}, ctPropRead);
    try {
        m_pList->attachCallback(&callback);
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2010);
        EXPECT_EQ(e.getErrorString(), "Invalid/Unsupported callback type(1) passed to function configureCallback");
    }
    EXPECT_EQ(callback.attachedCount(), 0u);
    EXPECT_EQ(g_handlerCalls.size(), 0u);
}

TEST_F(CComponentTest, CountersMoveUpToTheRoot)
{
    const uint32_t listBefore = m_pList->changeCounter();
    const uint32_t listAttributesBefore = m_pList->attributeChangeCounter();
    const uint32_t rootBefore = root().changeCounter();
    m_pLeaf->notifyChange(1, 0);
    EXPECT_EQ(m_pLeaf->ownChangeCounter(), 1u);
    EXPECT_EQ(m_pLeaf->ownAttributeChangeCounter(), 0u);
    EXPECT_EQ(m_pList->changeCounter(), listBefore + 1);
    EXPECT_EQ(m_pList->attributeChangeCounter(), listAttributesBefore);
    EXPECT_EQ(root().changeCounter(), rootBefore + 1);
}

TEST_F(CComponentTest, SharedAttributeChangeShowsInBothPublishedCounters)
{
    const uint32_t valueBefore = m_pLeaf->changeCounter();
    const uint32_t attributesBefore = m_pLeaf->attributeChangeCounter();
    EXPECT_EQ(m_pLeaf->sharedData()->setDisplayName("X", m_pLeaf), 1);
    EXPECT_EQ(m_pLeaf->changeCounter(), valueBefore + 1);
    EXPECT_EQ(m_pLeaf->attributeChangeCounter(), attributesBefore + 1);
    EXPECT_EQ(m_pLeaf->sharedData()->setDisplayName("X", m_pLeaf), 0);
    EXPECT_EQ(m_pLeaf->changeCounter(), valueBefore + 1);
}

TEST_F(CComponentTest, ChangedCallbackOfListFiresWhenAnEntryChangesItsValue)
{
    std::vector<HOBJ> fired;
    CTestCallback callback([&](HOBJ handle) { fired.push_back(handle); });
    EXPECT_EQ(m_pList->attachCallback(&callback), 1);
    EXPECT_EQ(m_pList->attachCallback(&callback), 0);
    m_pLeaf->notifyChange(1, 0);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], m_pList->handle());
    // Attribute-only changes do not fire.
    m_pLeaf->notifyChange(0, 1);
    EXPECT_EQ(fired.size(), 1u);
    EXPECT_EQ(m_pList->configureCallback(ctChanged, nullptr), 1);
    m_pLeaf->notifyChange(1, 0);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(CComponentTest, ChangedCallbackWritingItsComponentIsNotReentered)
{
    int runs = 0;
    CTestCallback callback([&](HOBJ) {
        ++runs;
        m_pLeaf->notifyChange(1, 0);
    });
    m_pLeaf->attachCallback(&callback);
    const uint64_t before = m_pLeaf->ownChangeCounter();
    m_pLeaf->notifyChange(1, 0);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(m_pLeaf->ownChangeCounter(), before + 2);
    EXPECT_TRUE(callback.isEnabled());
    m_pLeaf->configureCallback(ctChanged, nullptr);
}

TEST_F(CComponentTest, SuppressedCallbacksDoNotFire)
{
    int runs = 0;
    CTestCallback callback([&](HOBJ) { ++runs; });
    m_pLeaf->attachCallback(&callback);
    EXPECT_FALSE(m_pLeaf->setCallbacksSuppressed(true));
    m_pLeaf->notifyChange(1, 1);
    m_pLeaf->fireChangedCallback(m_pList->listID());
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(m_pLeaf->setCallbacksSuppressed(false));
    m_pLeaf->fireChangedCallback(m_pList->listID());
    EXPECT_EQ(runs, 1);
    m_pLeaf->configureCallback(ctChanged, nullptr);
}

TEST_F(CComponentTest, CallbackReleasedDuringItsRunIsDeletedAtTheEnd)
{
    bool destroyed = false;
    class CReleasingCallback : public CTestCallback
    {
    public:
        CReleasingCallback(std::function<void(HOBJ)> function, bool& destroyed)
            : CTestCallback(std::move(function)), m_destroyed(destroyed)
        {
        }
        ~CReleasingCallback() override { m_destroyed = true; }

    private:
        bool& m_destroyed;
    };
    CReleasingCallback* pCallback = nullptr;
    // Dropping the handle's reference while the function runs (as deleting it from another thread would).
    pCallback = new CReleasingCallback([&](HOBJ) { EXPECT_EQ(pCallback->release(), 1u); }, destroyed);
    m_pLeaf->attachCallback(pCallback);
    m_pLeaf->notifyChange(1, 0);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(m_pLeaf->changedCallback(), nullptr);
}

TEST_F(CComponentTest, FailingCallbackIsEnabledAgain)
{
    CTestCallback callback([](HOBJ) { throw EInvalidValue("boom"); });
    m_pLeaf->attachCallback(&callback);
    EXPECT_THROW(m_pLeaf->notifyChange(1, 0), EInvalidValue);
    EXPECT_TRUE(callback.isEnabled());
    m_pLeaf->configureCallback(ctChanged, nullptr);
}

TEST_F(CComponentTest, InvalidateForcesCallbackAndUpdateRequestRunsOnce)
{
    int changedRuns = 0;
    int updateRuns = 0;
    CTestCallback changed([&](HOBJ) { ++changedRuns; });
    CTestCallback update(
        [&](HOBJ handle) {
            ++updateRuns;
            EXPECT_EQ(handle, m_pLeaf->handle());
            // Accessing the component from its own update request does not run it again.
            m_pLeaf->requestUpdate();
        },
        ctUpdateRequest);
    m_pLeaf->attachCallback(&changed);
    m_pLeaf->attachCallback(&update);
    m_pLeaf->requestUpdate();
    EXPECT_EQ(updateRuns, 0);
    m_pLeaf->invalidate();
    EXPECT_FALSE(m_pLeaf->isValid());
    EXPECT_EQ(changedRuns, 1);
    m_pLeaf->requestUpdate();
    m_pLeaf->requestUpdate();
    EXPECT_EQ(updateRuns, 1);
    EXPECT_TRUE(m_pLeaf->isValid());
    m_pLeaf->configureCallback(ctChanged, nullptr);
    m_pLeaf->configureCallback(ctUpdateRequest, nullptr);
}

TEST_F(CComponentTest, DestroyedComponentLeavesItsCallbacks)
{
    CTestCallback callback([](HOBJ) {});
    m_pLeaf->attachCallback(&callback);
    EXPECT_TRUE(callback.isAttachedTo(m_pLeaf));
    m_pList->removeComponent(m_pLeaf->index());
    EXPECT_EQ(callback.attachedCount(), 0u);
}

TEST_F(CComponentTest, DefaultFlagIsSetOnTheOwnersFirst)
{
    auto& inner = addList("inner", 0, cfReadAccess, m_pList);
    auto& leaf = addLeaf(inner, "y");
    EXPECT_FALSE(leaf.isDefault());
    leaf.setDefaultFlag(true);
    EXPECT_TRUE(leaf.isDefault());
    EXPECT_TRUE(inner.isDefault());
    EXPECT_TRUE(m_pList->isDefault());
    EXPECT_TRUE(root().isDefault());
    inner.setDefaultFlag(false);
    EXPECT_FALSE(root().isDefault());
    EXPECT_TRUE(leaf.isDefault());
}

TEST_F(CComponentTest, SelectsFeaturesOfTheSameOwnerOnly)
{
    auto& other = addLeaf(*m_pList, "other");
    m_pLeaf->addSelectedFeature(other, CAccessToken::fullAccess());
    EXPECT_EQ(m_pLeaf->sharedData()->selectedFeatures(), std::vector<uint16_t>{other.index()});
    EXPECT_EQ(other.sharedData()->selectingFeatures(), std::vector<uint16_t>{m_pLeaf->index()});
    try {
        m_pLeaf->addSelectedFeature(other, CAccessToken::fullAccess());
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2024);
    }
    try {
        m_pLeaf->addSelectedFeature(other, CAccessToken::user());
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2004);
        EXPECT_EQ(e.getErrorString(), "No write rights for component 'x'");
    }
    CTestComponent loose("loose");
    try {
        m_pLeaf->addSelectedFeature(loose, CAccessToken::fullAccess());
        FAIL() << "no exception";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2029);
        EXPECT_EQ(e.getErrorString(), "A component can only select features having the same owner! 'x' is owned by "
                                      "'l' while the feature it shall select('loose') is owned by 'null'");
    }
}

TEST_F(CComponentTest, CopyKeepsStateAndJoinsCallbacks)
{
    CTestCallback callback([](HOBJ) {});
    m_pLeaf->attachCallback(&callback);
    m_pLeaf->setUserData(0x1234);
    m_pLeaf->setChangeHandler(m_pHandler, ctChanged);
    m_pLeaf->setDefaultFlag(true);
    const std::string newName = "copy";
    auto pCopy = m_pLeaf->clone(nullptr, &newName, false);
    EXPECT_EQ(pCopy->name(), "copy");
    EXPECT_EQ(pCopy->index(), CComponent::kNoIndex);
    EXPECT_FALSE(pCopy->isDefault());
    EXPECT_EQ(pCopy->userData(), 0x1234u);
    EXPECT_EQ(pCopy->changeHandler(), m_pHandler);
    EXPECT_EQ(pCopy->ownChangeCounter(), m_pLeaf->ownChangeCounter());
    EXPECT_TRUE(callback.isAttachedTo(pCopy.get()));
    EXPECT_EQ(m_pLeaf->clone(nullptr, nullptr, false)->name(), "x");
    pCopy.reset();
    EXPECT_EQ(callback.attachedCount(), 1u);
    m_pLeaf->configureCallback(ctChanged, nullptr);
}

} // namespace
} // namespace zv::test
