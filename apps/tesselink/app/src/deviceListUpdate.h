#pragma once

class wxWindow;

namespace Vexlor::acquire {
class DeviceManager;
}

// Lets the drivers enumerate their devices again and returns once they have. Raises the object API's exception when
// the update fails. GUI thread; pParent is the window the progress is shown over.
void UpdateDeviceListWithProgressMessage(wxWindow* pParent, const Vexlor::acquire::DeviceManager& deviceManager);
