#pragma once

#include "Vexlor_CPP/Vexlor_riruvur.h"

class TesselinkFrame;

// Reports changes of the features the user watches to the main frame, from whichever thread changed them.
class TesselinkCallback : public Vexlor::acquire::ComponentCallback
{
public:
    TesselinkCallback() = default;
    ~TesselinkCallback() override { endNotifications(); }
    TesselinkCallback(const TesselinkCallback&) = delete;
    TesselinkCallback& operator=(const TesselinkCallback&) = delete;

    // Nothing is reported before the frame is given.
    void SetFrame(TesselinkFrame* pFrame) { m_pFrame = pFrame; }

    void execute(Vexlor::acquire::Component& component, void* pUserData) override;

private:
    TesselinkFrame* m_pFrame = nullptr;
};
