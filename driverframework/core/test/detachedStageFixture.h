#pragma once

#include "defectivePixelFixture.h"
#include "driverFixture.h"
#include "driverframework/CProcHead.h"
#include "driverframework/propertyTreeCalls.h"
#include "driverframework/requestTemplate.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A stage of a test driver's chain run on its own, on images from the heap.
namespace zv::test {

// openStage() cuts the stage out of the chain and binds the first requests to the first request control; the links
// are restored at the end.
template <typename TStage> class DetachedStageFixture : public TestDriverFixture<>
{
protected:
    void TearDown() override
    {
        if (m_pStage) {
            m_pStage->SetSuccessor(m_pSuccessor);
            m_pStage->SetPredecessor(m_pPredecessor);
        }
        m_images.clear();
        TestDriverFixture::TearDown();
    }

    // Opens the driver with config; the stage of key then runs without successor and, with isPredecessorCut,
    // without predecessor. Requests 0 to requestCount - 1 are bound.
    TStage& openStage(int32_t key, TestDriverConfig config, size_t requestCount, bool isPredecessorCut)
    {
        openDriver(config);
        m_pStage = static_cast<TStage*>(m_pDriver->GetFuncObjChain().Find(key));
        m_pSuccessor = m_pStage->GetSuccessor();
        m_pPredecessor = m_pStage->GetPredecessor();
        m_pStage->SetSuccessor(nullptr);
        if (isPredecessorCut) {
            m_pStage->SetPredecessor(nullptr);
        }
        for (size_t i = 0; i < requestCount; ++i) {
            request(i).BindRequestControl(entry(m_pDriver->GetRequestControlsList(), 0));
            request(i).UpdateRequestControlBinding();
        }
        return *m_pStage;
    }
    CProcHead& request(size_t nr = 0) { return *m_pDriver->GetRequest(nr); }
    // An entry of the stage's list in the setting template.
    HOBJ feature(uint32_t index) const { return entry(m_pStage->GetFeatureList(), index); }
    // Runs the stage on image for request nr; the stage's published result.
    int32_t execute(CImageLayout2D& image, size_t nr = 0)
    {
        request(nr).SetCurrentLayout(&image);
        EXPECT_EQ(m_pStage->Execute(request(nr)), 0);
        request(nr).FlushRequestInfo();
        const HOBJ hResults =
            entry(entry(request(nr).GetRequestList(), kRequestInfoIndex), kInfoImageProcessingResultsIndex);
        return treecalls::readInt32(entry(hResults, m_pStage->GetChainIndex()));
    }
    // A heap image the fixture keeps until the end.
    CImageLayout2D& image(TImageBufferPixelFormat format, uint32_t width, uint32_t height, uint32_t value)
    {
        m_images.push_back(makeHeapImage(format, width, height, value));
        return *m_images.back();
    }

    TStage* m_pStage = nullptr;
    CFuncObj* m_pSuccessor = nullptr;
    CFuncObj* m_pPredecessor = nullptr;
    std::vector<std::unique_ptr<CImageLayout2D>> m_images;
};

} // namespace zv::test
