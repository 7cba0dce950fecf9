#include "capiTestHelpers.h"

#include "base/textHelpers.h"

#include <string>
#include <vector>

namespace zv::test {
namespace {

using ZvCompCreateCallback = CCApiTest;
using ZvCompAttachCallback = CCApiTest;
using ZvCompDeleteCallback = CCApiTest;
using ZvCompAddSelectedFeature = CCApiTest;
using ZvCompGetSelectedFeatures = CCApiTest;
using ZvCompRegisterCallback = CCApiTest;

int g_handlerRuns = 0;

int countHandlerRun(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    ++g_handlerRuns;
    return 0;
}

struct CallbackTypeCase
{
    const char* name;
    int32_t type;
    int expectedCode;
};

class ZvCompCreateCallbackType : public CCApiTest, public ::testing::WithParamInterface<CallbackTypeCase>
{
};

TEST_P(ZvCompCreateCallbackType, AcceptsOnlyPropertyAccessAndUpdateTypes)
{
    const CallbackTypeCase& c = GetParam();
    uint64_t handle = 0xABCD;
    EXPECT_EQ(zvCompCreateCallback(c.type, doNothing, nullptr, 0, &handle, 1), c.expectedCode);
    if (c.expectedCode == 0) {
        EXPECT_EQ(handle >> 16, static_cast<uint64_t>(c.type));
        EXPECT_EQ(zvCompDeleteCallback(handle, 1), 0);
    } else {
        EXPECT_EQ(handle, 0xABCDu);
        EXPECT_EQ(lastErrorText(), "Unsupported callback type(" + std::to_string(c.type) + ")");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ZvCompCreateCallbackType,
                         ::testing::Values(CallbackTypeCase{"Changed", 0, KELVANE_INVALID_INPUT_PARAMETER},
                                           CallbackTypeCase{"Read", 1, 0}, CallbackTypeCase{"Write", 2, 0},
                                           CallbackTypeCase{"UpdateRequest", 3, 0},
                                           CallbackTypeCase{"Four", 4, KELVANE_INVALID_INPUT_PARAMETER}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZvCompAttachCallback, PropertyAccessCallbacksNeedAProperty)
{
    HOBJ hEntry = 0;
    createList("a", 0, &hEntry);
    uint64_t hRead = 0;
    uint64_t hUpdate = 0;
    ASSERT_EQ(zvCompCreateCallback(ctPropRead, doNothing, nullptr, 0, &hRead, 1), 0);
    ASSERT_EQ(zvCompCreateCallback(ctUpdateRequest, doNothing, nullptr, 0, &hUpdate, 1), 0);
    EXPECT_EQ(zvCompAttachCallback(hEntry, hRead, 1), KELVANE_NOT_A_PROPERTY);
    EXPECT_EQ(lastErrorText(), zv::sprintf("Component 'a(0x%08x), ' is not a property. Unable to perform property "
                                           "operation.",
                                           hEntry));
    EXPECT_EQ(zvCompAttachCallback(hEntry, hUpdate, 1), 0);
    EXPECT_EQ(zvCompDetachCallback(hEntry, hUpdate, 1), 0);
    EXPECT_EQ(zvCompDeleteCallback(hRead, 1), 0);
    EXPECT_EQ(zvCompDeleteCallback(hUpdate, 1), 0);
}

TEST_F(ZvCompDeleteCallback, FreedHandleIsInvalidEverywhere)
{
    const HOBJ hList = createList("a");
    const HOBJ hProp = registerProp(hList, "p");
    uint64_t handle = 0;
    ASSERT_EQ(zvCompCreateCallback(ctPropWrite, doNothing, nullptr, 0, &handle, 1), 0);
    ASSERT_EQ(zvCompAttachCallback(hProp, handle, 1), 0);
    ASSERT_EQ(zvCompDeleteCallback(handle, 1), 0);
    EXPECT_EQ(zvCompDeleteCallback(handle, 1), KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid callback handle");
    EXPECT_EQ(zvCompAttachCallback(hProp, handle, 1), KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(zvCompDetachCallback(hProp, handle, 1), KELVANE_INVALID_INPUT_PARAMETER);
    // The deleted callback detached itself: writing runs no stale function.
    EXPECT_EQ(writeInt(hProp, 3), 0);
    EXPECT_EQ(readInt(hProp), 3);
}

TEST_F(ZvCompRegisterCallback, RefusesReadTypeAndRunsAChangeHandlerAtOnce)
{
    g_handlerRuns = 0;
    const HOBJ hList = createList("a");
    const HOBJ hProp = registerProp(hList, "p");
    const HOBJ hMethod = registerMethod(hList, "onChange@iii", countHandlerRun);
    EXPECT_EQ(zvCompRegisterCallback(hProp, hMethod, ctPropRead, 1), KELVANE_IMPLEMENTATION_MISSING);
    EXPECT_NE(lastErrorText().find("OnRead/OnWrite"), std::string::npos);
    EXPECT_EQ(zvCompRegisterCallback(hMethod, hMethod, ctPropWrite, 1), KELVANE_IMPLEMENTATION_MISSING);
    ASSERT_EQ(zvCompRegisterCallback(hProp, hMethod, ctChanged, 1), 0);
    EXPECT_EQ(g_handlerRuns, 1);
    EXPECT_EQ(zvCompRegisterCallback(hProp, hProp, ctChanged, 1), KELVANE_NOT_A_METHOD);
}

TEST_F(ZvCompAddSelectedFeature, NeedsFullAccessAndRefusesDuplicates)
{
    const HOBJ hList = createList("a");
    const HOBJ hA = registerProp(hList, "a");
    const HOBJ hB = registerProp(hList, "b");
    EXPECT_EQ(zvCompAddSelectedFeature(hA, hB, 0), KELVANE_NO_WRITE_RIGHTS);
    ASSERT_EQ(zvCompAddSelectedFeature(hA, hB, 1), 0) << lastErrorText();
    EXPECT_EQ(zvCompAddSelectedFeature(hA, hB, 1), KELVANE_COMPONENT_ALREADY_REGISTERED);
    EXPECT_EQ(zvCompAddSelectingFeature(hA, hB, 0), KELVANE_NO_WRITE_RIGHTS);

    HOBJ selecting[2] = {};
    size_t count = 2;
    ASSERT_EQ(zvCompGetSelectingFeatures(hB, 0, selecting, &count, 0), 0);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(selecting[0], hA);
}

class ZvCompGetSelectedFeaturesTest : public CCApiTest
{
protected:
    void SetUp() override
    {
        CCApiTest::SetUp();
        const HOBJ hList = createList("a");
        m_hSelector = registerProp(hList, "selector");
        for (const char* name : {"x", "y", "z"}) {
            m_selected.push_back(registerProp(hList, name));
            ASSERT_EQ(zvCompAddSelectedFeature(m_hSelector, m_selected.back(), 1), 0);
        }
    }

    HOBJ m_hSelector{0};
    std::vector<HOBJ> m_selected;
};

TEST_F(ZvCompGetSelectedFeaturesTest, CapacityOneOfThreeWritesOneHandleAndReportsThree)
{
    HOBJ features[3] = {INVALID_ID, INVALID_ID, INVALID_ID};
    size_t count = 1;
    ASSERT_EQ(zvCompGetSelectedFeatures(m_hSelector, 0, features, &count, 0), 0);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(features[0], m_selected[0]);
    EXPECT_EQ(features[1], INVALID_ID);
}

TEST_F(ZvCompGetSelectedFeaturesTest, StartIndexSkipsTheFirstFeatures)
{
    HOBJ features[3] = {INVALID_ID, INVALID_ID, INVALID_ID};
    size_t count = 3;
    ASSERT_EQ(zvCompGetSelectedFeatures(m_hSelector, 1, features, &count, 0), 0);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(features[0], m_selected[1]);
    EXPECT_EQ(features[1], m_selected[2]);
    EXPECT_EQ(features[2], INVALID_ID);
}

TEST_F(ZvCompGetSelectedFeaturesTest, SizeQueryAndBadArguments)
{
    size_t count = 0;
    ASSERT_EQ(zvCompGetSelectedFeatures(m_hSelector, -1, nullptr, &count, 0), 0);
    EXPECT_EQ(count, 3u);
    HOBJ features[3] = {};
    EXPECT_EQ(zvCompGetSelectedFeatures(m_hSelector, -1, features, &count, 0), KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid input parameters: 'index' must not be smaller than 0(is: -1)");
    EXPECT_EQ(zvCompGetSelectedFeatures(m_hSelector, 3, features, &count, 0), KELVANE_INVALID_INPUT_PARAMETER);
    EXPECT_EQ(zvCompGetSelectedFeatures(m_hSelector, 0, features, nullptr, 0), KELVANE_INVALID_INPUT_PARAMETER);
    count = 3;
    EXPECT_EQ(zvCompGetSelectingFeatures(m_hSelector, 7, features, &count, 0), 0);
    EXPECT_EQ(count, 0u);
}

} // namespace
} // namespace zv::test
