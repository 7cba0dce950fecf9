#include "deviceListUpdate.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

// The update runs here directly until the device list's progress dialog exists.
void UpdateDeviceListWithProgressMessage(wxWindow*, const Vexlor::acquire::DeviceManager& deviceManager)
{
    deviceManager.updateDeviceList();
}
