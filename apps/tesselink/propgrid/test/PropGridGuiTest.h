#pragma once

#include "TesselinkGuiTest.h"
#include "vexlorTestEnvironment.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <optional>
#include <string>

// The window tests of the property grid: the viewer's window fixture with a device manager over the simulated
// camera, whose setting "Base" gets lists of the test's own with the driver's rights (vexlorTestEnvironment.h).
class PropGridGuiTest : public TesselinkGuiTest
{
protected:
    void TearDown() override
    {
        destroyAllWindows();
        m_manager.reset();
        TesselinkGuiTest::TearDown();
    }

    Vexlor::acquire::DeviceManager& manager()
    {
        if (!m_manager)
            m_manager.emplace();
        return *m_manager;
    }
    // The simulated camera VD000001; fails the test when it is missing.
    Vexlor::acquire::Device& camera()
    {
        Vexlor::acquire::Device* const pDev =
            manager().getDevice(Vexlor::acquire::dmdsmSerial, vexlortest::kCameraSerial);
        if (pDev == nullptr)
            throw std::runtime_error("no simulated camera");
        return *pDev;
    }
    // The camera's setting "Base" (opening the camera).
    HOBJ baseSetting()
    {
        return static_cast<HOBJ>(
            Vexlor::acquire::DeviceComponentLocator(&camera(), Vexlor::acquire::dmltSetting, "Base").searchBase());
    }
    // A list of the test's own appended to the camera's setting "Base".
    HOBJ fixtureList(const std::string& name = "Fixture") { return vexlortest::addList(baseSetting(), name); }

private:
    std::optional<Vexlor::acquire::DeviceManager> m_manager;
};
