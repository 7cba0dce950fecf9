#pragma once

#include "base/BlockingQueue.h"
#include "osAbstraction/CEvent.h"

#include <cstdint>

namespace zv {

// One item of the driver's request, control and result queues, copied by value. Posters zero every parameter word
// they do not use; p0 and p1 are adjacent, so a device control can take them as a run of words.
struct CRQItem
{
    // Function codes.
    static constexpr int32_t qfNone = -1;
    // p0 request (CProcHead*), p1 request result, p2 non-zero: count as error. Control queue.
    static constexpr int32_t qfRequestProcessed = 5;
    // p0 request number. Result queues.
    static constexpr int32_t qfRequestReady = 6;
    // p0 request (CProcHead*). Request queue.
    static constexpr int32_t qfProcessRequest = 7;
    // p0 request control number, p1 reset mode; the done event is set when the reset is complete. Control queue.
    static constexpr int32_t qfResetRequests = 9;
    // p0 device control code (low 32 bits), p1 its parameter; done event. Control queue.
    static constexpr int32_t qfDeviceControl = 10;
    // No parameters; only wakes the worker. Control queue.
    static constexpr int32_t qfWakeUp = 11;
    // As qfRequestProcessed, delivered without statistics. Control queue.
    static constexpr int32_t qfRequestCompleted = 13;

    int32_t function = qfNone;
    uint64_t p0 = 0;
    uint64_t p1 = 0;
    uint64_t p2 = 0;
    uint64_t p3 = 0;
    uint64_t p4 = 0;
    uint64_t p5 = 0;
    uint64_t p6 = 0;
    uint64_t p7 = 0;
    uint64_t p8 = 0;
    uint64_t p9 = 0;
    // Set by the worker once it has dealt with the item; not owned, may be null.
    CEvent* pDoneEvent = nullptr;
};

using CRQItemQueue = BlockingQueue<CRQItem>;

} // namespace zv
