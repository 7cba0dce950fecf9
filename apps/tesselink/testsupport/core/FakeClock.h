#pragma once

#include "Clock.h"

#include <vector>

// A clock that moves only when told: advance() or a sleep, which returns at once and is recorded.
class FakeClock : public Clock
{
public:
    int64_t nowUs() const override { return m_nowUs; }
    void sleepMs(unsigned long ms) override
    {
        m_sleepsMs.push_back(ms);
        m_nowUs += static_cast<int64_t>(ms) * 1000;
    }

    void advanceMs(int64_t ms) { m_nowUs += ms * 1000; }
    void advanceUs(int64_t us) { m_nowUs += us; }
    // Every sleep asked for, in order.
    const std::vector<unsigned long>& sleepsMs() const { return m_sleepsMs; }

private:
    int64_t m_nowUs = 1'000'000;
    std::vector<unsigned long> m_sleepsMs;
};
