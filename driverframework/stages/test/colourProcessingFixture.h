#pragma once

#include "driverframework/CBayerConversionFunc.h"

#include "accessorTestTree.h"
#include "bayerTestImages.h"
#include "driverframework/chainStages.h"
#include "driverframework/imageProcessingLists.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

// The driver's colour processing stage and the property calls of its tests, whose codes the tests check.
namespace zv::test::colourprocessing {

inline int setInt(HOBJ hProp, int32_t value)
{
    ZvValSlot slot{};
    slot.intVal = value;
    const ZvValBufferView view{1, 1, &slot};
    return zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, 1);
}

inline int setDouble(HOBJ hProp, double value)
{
    ZvValSlot slot{};
    slot.doubleVal = value;
    const ZvValBufferView view{2, 1, &slot};
    return zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, 1);
}

inline int32_t getInt(HOBJ hProp, int index = 0)
{
    ZvValSlot slot{};
    ZvValBufferView view{1, 1, &slot};
    EXPECT_EQ(zvPropGetVal(hProp, &view, index, 1), 0);
    return slot.intVal;
}

inline double getDouble(HOBJ hProp, int index = 0)
{
    ZvValSlot slot{};
    ZvValBufferView view{2, 1, &slot};
    EXPECT_EQ(zvPropGetVal(hProp, &view, index, 1), 0);
    return slot.doubleVal;
}

// The stage on the requests bindRequestsToBase() binds to the setting "Base"; their own output layouts are released
// at the end.
class ColourProcessingStageTest : public BayerFilterTest
{
protected:
    using Stage = CBayerConversionFunc;

    void SetUp() override
    {
        BayerFilterTest::SetUp();
        m_pStage = static_cast<Stage*>(m_pDriver->GetFuncObjChain().Find(ckColorProcessing));
        ASSERT_NE(m_pStage, nullptr);
    }
    void TearDown() override
    {
        for (size_t i = 0; i < m_boundRequestCount; ++i) {
            m_pStage->GetRequestData(*m_pDriver->GetRequest(i)).m_bayer.GetOwnOutputLayout().ReleaseBuffer();
        }
        BayerFilterTest::TearDown();
    }

    // Binds requests 0 to count - 1 to "Base" through the first request control.
    void bindRequestsToBase(size_t count)
    {
        m_boundRequestCount = count;
        for (size_t i = 0; i < count; ++i) {
            ASSERT_NO_FATAL_FAILURE(bindToBaseSetting(*m_pDriver->GetRequest(i)));
        }
    }

    // A feature of the base setting's "ImageProcessing".
    HOBJ imageProcessing() const { return entryIn(m_pDriver->GetBaseSetting(), kSettingImageProcessingIndex); }
    HOBJ feature(uint32_t index) const { return entryIn(imageProcessing(), index); }

    Stage* m_pStage = nullptr;
    size_t m_boundRequestCount = 0;
};

} // namespace zv::test::colourprocessing
