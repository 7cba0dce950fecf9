#pragma once

#include <cstdint>

// The time the viewer measures and waits by. Tests replace it (Seams) with a clock they move themselves.
class Clock
{
public:
    virtual ~Clock() = default;
    // Microseconds on a monotonic scale; only differences mean anything.
    virtual int64_t nowUs() const = 0;
    // Blocks the calling thread for ms milliseconds.
    virtual void sleepMs(unsigned long ms) = 0;
};

// The steady clock of the machine.
class SystemClock : public Clock
{
public:
    int64_t nowUs() const override;
    void sleepMs(unsigned long ms) override;
};
