#pragma once

#include "driverframework/CImageProcFunc.h"

#include <cstdint>
#include <memory>

namespace zv {

class CImageLayout2D;

// The last stage of every chain (name "Buffer"): makes sure the image the request publishes lives in memory the
// application may keep, then hands the request back to the driver's request worker. An image in a ring-pool block
// is copied into the request's own buffer (or the application's, when it gave one), as is an image that has not
// reached the application's buffer yet; any other image is published where it is. Never calls a successor. Runs
// on the thread that processes the request.
class CBufferFunc : public CImageProcFunc
{
public:
    explicit CBufferFunc(CDriver* pDriver);

    // Publishes the image, stores the request's overall time and records the stage's result: Applied, or Failed
    // when the copy threw, which is logged; the request's result is then rrInconsistentBufferContent. Then posts
    // the request once: 0.
    int Execute(CProcHead& head) override;
    std::unique_ptr<CFuncObjData> CreateData() override { return nullptr; }

    // Hands the request with result to pDriver's worker, which completes it: QueueRequestComplete when the
    // request's completion flag is set, else QueueRequestResult. The post's result (0 queued, -2 worker gone);
    // -2124 without a driver.
    static int PostRequest(CDriver* pDriver, CProcHead& head, int32_t result);

private:
    // The copy part of Execute; Ezv thrown by the installation pass on.
    void PublishImage(CProcHead& head, CImageLayout2D& source);
};

} // namespace zv
