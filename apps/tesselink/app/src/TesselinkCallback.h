#pragma once

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <atomic>
#include <set>

class TesselinkFrame;

// Reports changes of the features the user watches to the main frame, from whichever thread changed them: execute
// builds the report there and queues it to the frame, which logs it on the GUI thread. execute reads no window: the
// GUI thread hands it the frame and the option it needs through atomics.
class TesselinkCallback : public Vexlor::acquire::ComponentCallback
{
public:
    TesselinkCallback() = default;
    ~TesselinkCallback() override { endNotifications(); }
    TesselinkCallback(const TesselinkCallback&) = delete;
    TesselinkCallback& operator=(const TesselinkCallback&) = delete;

    // Nothing is reported before the frame is given, nor after null.
    void SetFrame(TesselinkFrame* pFrame) { m_pFrame = pFrame; }
    // "Display Detailed Information On Callbacks": the time stamp and the grid's debug information in each report.
    // The GUI thread sets it whenever the options may have changed.
    void SetDetailedInformationShown(bool isShown) { m_isDetailedInformationShown = isShown; }
    bool IsDetailedInformationShown() const { return m_isDetailedInformationShown; }

    // Watching, GUI thread only. Watch raises the object API's exception when the callback cannot be attached.
    void Watch(Vexlor::acquire::Component component);
    void Unwatch(Vexlor::acquire::Component component);
    bool IsWatched(const Vexlor::acquire::Component& component) const { return m_watched.count(component.hObj()) != 0; }

    // Any thread.
    void execute(Vexlor::acquire::Component& component, void* pUserData) override;

private:
    std::atomic<TesselinkFrame*> m_pFrame{nullptr};
    std::atomic<bool> m_isDetailedInformationShown{false};
    // Handles of the watched components.
    std::set<int> m_watched;
};
