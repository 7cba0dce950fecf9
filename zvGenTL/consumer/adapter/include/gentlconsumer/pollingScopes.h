#pragma once

#include <cstdint>
#include <string>

namespace zv {

class GenICamAdapter;

// The feature polling thread of one adapter, as the firmware update and the layouts switch it. Used by the thread
// that configures the adapter, never by the polling thread itself (stopping joins it).
class PollingThreadControl
{
public:
    // adapter must outlive the control.
    explicit PollingThreadControl(GenICamAdapter& adapter) : m_adapter(adapter) {}
    virtual ~PollingThreadControl() = default;
    PollingThreadControl(const PollingThreadControl&) = delete;
    PollingThreadControl& operator=(const PollingThreadControl&) = delete;

    // Stops (joins without a time limit) or starts the thread when its state differs. serial is the device's; the
    // thread start does not use it. Starting throws when the thread cannot be made.
    virtual void SetActive(bool active, const std::string& serial);
    // Signals the thread when the value changed.
    virtual void SetInterval(uint32_t interval_ms);
    virtual uint32_t GetInterval() const;
    virtual bool IsActive() const;
    GenICamAdapter& GetAdapter() const { return m_adapter; }

private:
    GenICamAdapter& m_adapter;
};

// Disables the mirroring of node changes for its lifetime; enabled again when it ends, also through an exception.
class PollingSuspendScope
{
public:
    explicit PollingSuspendScope(GenICamAdapter& adapter);
    ~PollingSuspendScope();
    PollingSuspendScope(const PollingSuspendScope&) = delete;
    PollingSuspendScope& operator=(const PollingSuspendScope&) = delete;

    GenICamAdapter& adapter;
    bool keepDisabled{false};
};

// Stops the polling thread and sets its interval to kSuspendedInterval_ms for its lifetime. At its end the thread
// runs again (also when it was stopped before) at the interval found on entry, unless keepStopped; a failure there is
// logged to the adapter's log writer, never thrown.
class PollingThreadSuspendScope
{
public:
    static constexpr uint32_t kSuspendedInterval_ms = 200;

    // control must outlive the scope.
    PollingThreadSuspendScope(PollingThreadControl& control, const std::string& serial = std::string());
    ~PollingThreadSuspendScope();
    PollingThreadSuspendScope(const PollingThreadSuspendScope&) = delete;
    PollingThreadSuspendScope& operator=(const PollingThreadSuspendScope&) = delete;

    bool keepStopped{false};
    uint32_t savedInterval;
    PollingThreadControl& control;

private:
    std::string m_serial;
};

} // namespace zv
