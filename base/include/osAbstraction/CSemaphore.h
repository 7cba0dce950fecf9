#pragma once

#include "osAbstraction/CSyncObj.h"

#include <cstdint>
#include <memory>
#include <pthread.h>

namespace zv {

// Counting semaphore with a maximum count. Valid when both values are at least 0 and either the
// maximum is below 1 or the initial count does not exceed it; an invalid one holds -1 in both and
// answers 0 to every operation.
class CSemaphoreImpl : public CSyncObjImpl
{
public:
    CSemaphoreImpl(int64_t initialCount, int64_t maximumCount);
    // Wakes every waiter (their lock returns kWaitError) and waits until they have left.
    ~CSemaphoreImpl() override;

    // Takes one unit; kWaitSignalled, kWaitTimeout or kWaitError.
    unsigned lock(uint64_t timeoutMs) override;
    // Releases units (never raising the count above the maximum); stores the count before the
    // release through pPreviousCount when given. 1 on success, 0 for an invalid semaphore, a
    // negative number of units or a mutex that cannot be taken.
    int incrementCount(int64_t units, int64_t* pPreviousCount);
    bool isValid() const { return m_valid; }
    // Threads inside lock() right now.
    uint32_t waiterCount() const;

private:
    const bool m_valid;
    // m_mutex guards every field below.
    mutable pthread_mutex_t m_mutex;
    pthread_cond_t m_condition;
    uint32_t m_waiting = 0;
    int64_t m_count;
    int64_t m_maximum;
    bool m_destroying = false;
};

class CSemaphore : public CSyncObj
{
public:
    CSemaphore(int64_t initialCount, int64_t maximumCount);
    ~CSemaphore() override;

    CSemaphoreImpl* getImpl() const override { return m_pImpl.get(); }
    unsigned lock(uint64_t timeoutMs);
    int incrementCount(int64_t units, int64_t* pPreviousCount = nullptr);

private:
    std::unique_ptr<CSemaphoreImpl> m_pImpl;
};

} // namespace zv
