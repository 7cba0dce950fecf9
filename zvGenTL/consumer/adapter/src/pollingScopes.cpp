// The feature polling thread's switch and the scopes that suspend polling.
#include "gentlconsumer/pollingScopes.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "gentlconsumer/GenICamAdapter.h"

#include <exception>

namespace zv {

// The serial is accepted but not used; the switch acts on the one adapter this control refers to.
void PollingThreadControl::SetActive(bool active, const std::string& /*serial*/)
{
    m_adapter.SetPollingThreadActive(active);
}

void PollingThreadControl::SetInterval(uint32_t interval_ms)
{
    m_adapter.SetPollingInterval(interval_ms);
}

uint32_t PollingThreadControl::GetInterval() const
{
    return m_adapter.GetPollingInterval();
}

bool PollingThreadControl::IsActive() const
{
    return m_adapter.IsPollingThreadActive();
}

PollingSuspendScope::PollingSuspendScope(GenICamAdapter& adapter_) : adapter(adapter_)
{
    adapter.SetPollingEnabled(false);
}

PollingSuspendScope::~PollingSuspendScope()
{
    // Polling is switched on here without regard to its state before the scope, unless
    // keepDisabled was set. With nested scopes, the end of the inner one therefore already enables
    // it again.
    adapter.SetPollingEnabled(!keepDisabled);
}

PollingThreadSuspendScope::PollingThreadSuspendScope(PollingThreadControl& control_, const std::string& serial)
    : savedInterval(control_.GetInterval()), control(control_), m_serial(serial)
{
    control.SetActive(false, m_serial);
    // The interval was saved in the initializer list, before this line overwrites it.
    control.SetInterval(kSuspendedInterval_ms);
}

PollingThreadSuspendScope::~PollingThreadSuspendScope()
{
    const ILogMsgWriter& log = control.GetAdapter().GetLogWriter();
    // Runs one clean-up step and logs what it throws, because an exception leaving a destructor
    // ends the program.
    const auto guarded = [&log](const char* pWhat, auto&& step) {
        try {
            step();
        } catch (const Ezv& error) {
            log.writeError("%s: Failed to %s: %s(%d).\n", "~PollingThreadSuspendScope", pWhat,
                           error.getErrorString().c_str(), error.getErrorCode());
        } catch (const std::exception& error) {
            log.writeError("%s: Failed to %s: %s.\n", "~PollingThreadSuspendScope", pWhat, error.what());
        } catch (...) {
            log.writeError("%s: Failed to %s.\n", "~PollingThreadSuspendScope", pWhat);
        }
    };
    // Each step has its own guard, so the interval is restored even if the restart fails.
    // keepStopped affects only the thread, not the interval.
    guarded("restart the polling thread", [this] { control.SetActive(!keepStopped, m_serial); });
    guarded("restore the polling interval", [this] { control.SetInterval(savedInterval); });
}

} // namespace zv
