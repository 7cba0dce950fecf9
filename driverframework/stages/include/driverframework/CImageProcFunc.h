#pragma once

#include "base/Exceptions.h"
#include "driverframework/CFuncObj.h"
#include "driverframework/SkippedBufferCounter.h"
#include "kelvane/kelvaneObjects.h"
#include "proptree/kelvaneTypes.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

class ILogMsgWriter;

namespace zv {

class CFltBase;

// Base of the image-processing stages of the chain. Each request number gets a filter of its own (CData); the
// stage publishes its features as a list at a fixed entry of the "ImageProcessing" list of the driver's setting
// template, from which every setting is derived, and finds that list again in the setting of each request. Filters
// report skipped buffers to the one counter of their stage. Construction and change handlers run on the thread that
// opens the device or changes a feature; Prepare on the thread that queues a request, Execute on the thread that
// processes it.
class CImageProcFunc : public CFuncObj
{
public:
    // Per-request data of a stage with one filter, which it owns.
    template <typename TFilter> class CData : public CFuncObjData
    {
    public:
        explicit CData(std::unique_ptr<TFilter> pFilter) : m_pFilter(std::move(pFilter)) {}
        TFilter& GetFilter() const { return *m_pFilter; }

    private:
        std::unique_ptr<TFilter> m_pFilter;
    };

    // pDriver: the owning driver, not owned; null in tests (its messages are dropped then). name: the stage name,
    // also the name of its feature list and of its entry in "ImageProcessingResults".
    CImageProcFunc(CDriver* pDriver, std::string name);
    ~CImageProcFunc() override;

    // The driver's log writer; a writer that drops everything without a driver.
    const ILogMsgWriter& GetLogWriter() const;
    SkippedBufferCounter& GetSkippedBufferCounter() { return m_skippedBufferCounter; }
    // Entry 3 ("ImageProcessing") of the driver's setting template, or INVALID_ID when it does not exist (also
    // without a driver).
    HOBJ GetImageProcessingList() const;

protected:
    // Creates the stage's feature list (named after the stage) and registers it at entryIndex of
    // "ImageProcessing"; documentation (null: none) goes into its documentation parameter. The entry handle. Without
    // "ImageProcessing" the new list is deleted and EInvalidListID thrown; a failing registration deletes the list
    // and throws the matching exception.
    HOBJ CreateFeatureList(uint32_t entryIndex, const char* pDocumentation);
    // The first entry of the stage's feature list at entryIndex of the "ImageProcessing" list of the request's
    // setting; INVALID_ID when the request has no setting or the setting no such list. Property-tree errors throw.
    static HOBJ FindFeatureList(const CProcHead& head, uint32_t entryIndex);
    // Registers the change handler method name (ending in "@ii") bound to this stage in the driver's callback list
    // and attaches it to every feature; attaching calls it once for that feature. The method's handle. Needs a
    // driver; property-tree errors throw.
    HOBJ RegisterChangeHandler(const std::string& name, ZvMethodFunction pTrampoline,
                               std::initializer_list<HOBJ> features);
    // Writes "<operation> failed (exception: <text>(<code>))" as an error: what the change handlers do with a
    // property-tree error before they return 0.
    void LogHandlerFailure(const char* pOperation, const Ezv& error) const;
    // Creates filter data: the filter reports to this stage's skipped-buffer counter.
    template <typename TFilter> std::unique_ptr<CFuncObjData> MakeData(std::unique_ptr<TFilter> pFilter)
    {
        pFilter->SetSkippedBufferCounter(&m_skippedBufferCounter);
        return std::make_unique<CData<TFilter>>(std::move(pFilter));
    }

    // The common part of Prepare for a stage's filter: when enabled, narrows the request's candidate input formats
    // to those the filter supports; tells the filter whether it is enabled and counts its output buffer.
    static void PrepareFilter(CProcHead& head, CFltBase& filter, bool isEnabled);
    // The common part of Execute: runs the filter on the current layout, makes its output the current layout,
    // records its result under the stage's chain index (Skipped unless the filter sets one) and returns the
    // successor's Execute (0 for none).
    int ExecuteFilter(CProcHead& head, CFltBase& filter);

private:
    SkippedBufferCounter m_skippedBufferCounter;
};

} // namespace zv
