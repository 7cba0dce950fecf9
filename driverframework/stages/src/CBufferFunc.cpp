#include "driverframework/CBufferFunc.h"

#include "stageSettingFlags.h"

#include <algorithm>
#include <cstring>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CDriver.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CProcHead.h"
#include "driverframework/CUserSuppliedBuffer.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/requestTemplate.h"

namespace zv {

namespace {

// Memory mode, data offset and footer size of the buffers the stage installs.
constexpr int32_t kHeapMemory = 0;
constexpr int32_t kNoDataOffset = 0;
constexpr int32_t kNoFooter = 0;
constexpr int kCountAsError = 1;

bool hasUserSuppliedBuffer(CProcHead& head)
{
    return dynamic_cast<const CUserSuppliedBuffer*>(head.GetCaptureLayout().GetBuffer()) != nullptr;
}

// Makes to's attributes exactly from's.
void assignAttributes(const CImageLayout2D& from, CImageLayout2D& to)
{
    const auto& source = from.GetAttributes();
    const auto& destination = to.GetAttributes();
    for (auto it = destination.begin(); it != destination.end();) {
        const int32_t key = it->first;
        ++it;
        if (source.count(key) == 0) {
            to.RemoveAttribute(key);
        }
    }
    for (const auto& [key, value] : source) {
        to.SetAttribute(key, value);
    }
}

} // namespace

CBufferFunc::CBufferFunc(CDriver* pDriver) : CImageProcFunc(pDriver, "Buffer") {}

int CBufferFunc::Execute(CProcHead& head)
{
    uint32_t stageResult = CProcHead::srApplied;
    int32_t result = head.GetResult();
    if (CImageLayout2D* const pSource = head.GetCurrentLayout()) {
        try {
            PublishImage(head, *pSource);
        } catch (const Ezv& error) {
            GetLogWriter().writeError("%s of %s: ERROR! An exception was raised during filter execution(%s/%d). "
                                      "Image content may no longer be consistent.\n",
                                      "Execute", GetName().c_str(), error.getErrorString().c_str(),
                                      error.getErrorCode());
            // The application must not take what is published now for a good image. "Result" holds request
            // results only, not the exception's code, which is logged.
            stageResult = CProcHead::srFailed;
            result = rrInconsistentBufferContent;
        }
    }
    head.GetDurations().capture_s = head.GetRequestStopWatch().elapsed();
    head.SetStageResult(GetChainIndex(), stageResult);
    if (result != head.GetResult()) {
        try {
            head.SetResult(result);
        } catch (const Ezv& error) {
            // The worker writes the posted result again.
            GetLogWriter().writeError("%s of %s: the result %d could not be stored(%s/%d).\n", "Execute",
                                      GetName().c_str(), result, error.getErrorString().c_str(), error.getErrorCode());
        }
    }
    PostRequest(GetDriver(), head, result);
    return 0;
}

int CBufferFunc::PostRequest(CDriver* pDriver, CProcHead& head, int32_t result)
{
    if (!pDriver) {
        return kDevInternalError;
    }
    return head.IsCompletionFlagSet() ? pDriver->QueueRequestComplete(result, &head, kCountAsError)
                                      : pDriver->QueueRequestResult(result, &head, kCountAsError);
}

void CBufferFunc::PublishImage(CProcHead& head, CImageLayout2D& source)
{
    CDriver* const pDriver = GetDriver();
    const CBuffer* const pSourceBuffer = source.GetBuffer();
    const bool isRingPoolImage = pSourceBuffer && pSourceBuffer->IsRingPoolBlock();
    if (!pDriver || (!isRingPoolImage && (!hasUserSuppliedBuffer(head) || head.IsCopiedToUserBuffer()))) {
        head.SetImageBufferFromLayout(&source);
        return;
    }
    const bool autoDelete = pDriver->GetImageProcessingOptimization() == kMinimizeMemoryUsage;
    CImageLayout2D* pDestination = nullptr;
    if (isRingPoolImage) {
        pDestination = &head.GetResultLayout();
        pDriver->InstallBuffer(head, pDestination, source.GetPixelFormat(), static_cast<int32_t>(source.GetWidth()),
                               static_cast<int32_t>(source.GetHeight()), autoDelete, kHeapMemory, kNoDataOffset,
                               kNoFooter);
        if (!pDestination) {
            return;
        }
    } else {
        pDestination = &head.GetCaptureLayout();
        pDriver->InstallBuffer_Prologue(pDestination, source.GetPixelFormat(), static_cast<int32_t>(source.GetWidth()),
                                        static_cast<int32_t>(source.GetHeight()), autoDelete, kHeapMemory,
                                        kNoDataOffset, kNoFooter, true, nullptr);
        head.SetCopiedToUserBuffer(true);
    }
    const CBuffer* const pDestinationBuffer = pDestination->GetBuffer();
    if (pSourceBuffer && pDestinationBuffer) {
        uint8_t* const pTo = pDestinationBuffer->GetBufferPointer();
        const uint8_t* const pFrom = pSourceBuffer->GetBufferPointer();
        // Both sizes are within their buffers; a source with wider lines than the default holds no fewer bytes.
        const uint64_t size = std::min(pDestination->GetImageSize(), source.GetImageSize());
        if (pTo != pFrom && size > 0) {
            std::memcpy(pTo, pFrom, size);
        }
    }
    if (pDestination != &source) {
        assignAttributes(source, *pDestination);
    }
    source.ReleaseBuffer();
    head.SetImageBufferFromLayout(pDestination);
}

} // namespace zv
