#include "DevicePropertyHandler.h"

DevicePropertyHandler::DevicePropertyHandler(wxPropertyGridPage*, bool, bool, bool) {}

void DevicePropertyHandler::SetViewMode(TViewMode, bool, bool, bool) {}

Vexlor::acquire::Device* DevicePropertyHandler::GetActiveDevice(Vexlor::acquire::FunctionInterface**,
                                                                const Vexlor::acquire::Statistics**,
                                                                CaptureThread**) const
{
    return nullptr;
}

void DevicePropertyHandler::SetActiveDeviceCustomOverlayData(const wxString&) {}

unsigned int DevicePropertyHandler::GetDisplayFlags() const
{
    return 0;
}
