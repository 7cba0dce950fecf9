#pragma once

#include <cstdint>

namespace zv {

// Results of the blocking operations of events, semaphores and mutexes.
constexpr unsigned kWaitError = 0;
constexpr unsigned kWaitSignalled = 1; // acquired or signalled
constexpr unsigned kWaitTimeout = 2;
// Time-outs are milliseconds; all bits set (callers pass -1) waits without limit.
constexpr uint64_t kInfiniteTimeoutMs = ~uint64_t{0};

// Body of a synchronisation object; each body serialises its own state.
class CSyncObjImpl
{
public:
    CSyncObjImpl() = default;
    virtual ~CSyncObjImpl() = default;
    CSyncObjImpl(const CSyncObjImpl&) = delete;
    CSyncObjImpl& operator=(const CSyncObjImpl&) = delete;

    // Acquires (events: waits for) the object; returns kWaitSignalled, kWaitTimeout or kWaitError.
    virtual unsigned lock(uint64_t timeoutMs) = 0;
};

// Handle of a synchronisation object; owns its body from construction to destruction.
class CSyncObj
{
public:
    CSyncObj() = default;
    virtual ~CSyncObj() = default;
    CSyncObj(const CSyncObj&) = delete;
    CSyncObj& operator=(const CSyncObj&) = delete;

    virtual CSyncObjImpl* getImpl() const = 0;
};

} // namespace zv
