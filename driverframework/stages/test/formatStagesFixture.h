#pragma once

#include "TestDeviceHead.h"
#include "driverFixture.h"
#include "driverframework/CBuffer.h"
#include "driverframework/CProcHead.h"
#include "driverframework/chainStages.h"
#include "driverframework/imageProcessingLists.h"
#include "driverframework/requestTemplate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// A driver with the standard chain behind a DeliveringTestHead (Mono8 640 x 480 ramp) and request 0 bound to the
// setting "Base", for the tests of the format conversion, reinterpretation and channel split stages.
namespace zv::test {

using FormatStagesDriver = TestDriverWithHead<DeliveringTestHead>;

class FormatStagesTest : public OpenDriverFixture<FormatStagesDriver>
{
protected:
    using Driver = FormatStagesDriver;

    void SetUp() override
    {
        OpenDriverFixture::SetUp();
        m_pRequest = m_pDriver->GetRequest(0);
        ASSERT_NE(m_pRequest, nullptr);
        bindToBaseSetting(*m_pRequest);
    }

    // Entry index of the stage list at listIndex of "ImageProcessing" of the setting "Base".
    HOBJ feature(uint32_t listIndex, uint32_t index) const { return baseFeature(listIndex, index); }
    // "PixelFormat" of "ImageDestination" of the setting "Base".
    HOBJ destinationPixelFormat() const
    {
        return entry(entry(m_pDriver->GetBaseSetting(), kSettingImageDestinationIndex), 0);
    }
    template <typename TStage> TStage& stage(int32_t key) const
    {
        CFuncObj* const pStage = m_pDriver->GetFuncObjChain().Find(key);
        EXPECT_NE(pStage, nullptr);
        return *static_cast<TStage*>(pStage);
    }

    // Prepares request 0 through the whole chain; the last stage's answer.
    int prepare()
    {
        m_pRequest->GetProcessingParameters() = ProcessingParameters{};
        return m_pDriver->GetFuncObjChain().GetLastStage()->Prepare(*m_pRequest);
    }
    // Runs request 0 from the device end to the Buffer stage: the ramp image through every stage.
    int deliver() { return m_pDriver->head().deliver(*m_pRequest); }
    ProcessingParameters& parameters() { return m_pRequest->GetProcessingParameters(); }
    // Publishes the stage results of request 0 (once per pass: publishing empties them).
    void publishResults() { m_pRequest->FlushRequestInfo(); }
    // The published result of the stage of key.
    int32_t stageResult(int32_t key)
    {
        const HOBJ hResults =
            entry(entry(m_pRequest->GetRequestList(), kRequestInfoIndex), kInfoImageProcessingResultsIndex);
        return readInt(entry(hResults, m_pDriver->GetFuncObjChain().Find(key)->GetChainIndex()));
    }
    static const uint8_t* data(const CImageLayout2D& layout) { return layout.GetBuffer()->GetBufferPointer(); }

    CProcHead* m_pRequest = nullptr;
};

} // namespace zv::test
