#include "DevicePropertyHandler.h"

#include <wx/image.h>

#include <cstdint>

DevicePropertyHandler::DevicePropertyHandler(wxPropertyGridPage*, bool, bool, bool) {}

void DevicePropertyHandler::SetViewMode(TViewMode, bool, bool, bool) {}

Vexlor::acquire::Device* DevicePropertyHandler::GetActiveDevice(Vexlor::acquire::FunctionInterface**,
                                                                const Vexlor::acquire::Statistics**,
                                                                CaptureThread**) const
{
    return nullptr;
}

Vexlor::acquire::PropertyI64 DevicePropertyHandler::GetActiveDeviceAcquisitionMemoryFrameCount() const
{
    return {};
}

void DevicePropertyHandler::SetActiveDeviceCustomOverlayData(const wxString&) {}

wxString DevicePropertyHandler::GetActiveDeviceOverlayData() const
{
    return wxString();
}

Vexlor::acquire::labs::VideoStream* DevicePropertyHandler::GetActiveDeviceVideoStream() const
{
    return nullptr;
}

void DevicePropertyHandler::GetActiveDeviceFeatureVsTimePlotInfo(Vexlor::acquire::Component&, wxString&) const {}

unsigned int DevicePropertyHandler::GetDisplayFlags() const
{
    return 0;
}

bool DevicePropertyHandler::IsKRV_CA_BN(Vexlor::acquire::Device* pDev)
{
    return isKRV_CA_BN(*pDev);
}

bool DevicePropertyHandler::IsKRV_CA_GEV(Vexlor::acquire::Device* pDev, const wxString& code, const long long& firstMAC,
                                         const long long& lastMAC)
{
    return isKRV_CA_GEV(*pDev, code, firstMAC, lastMAC);
}

bool DevicePropertyHandler::IsPelkan_X(Vexlor::acquire::Device* pDev)
{
    return isPelkan_X(*pDev);
}

bool DevicePropertyHandler::IsPelkan_X_XAS(Vexlor::acquire::Device* pDev)
{
    return isPelkan_X_XAS(*pDev);
}

bool DevicePropertyHandler::IsPelkan_XOrXD_MACAddress(Vexlor::acquire::Device* pDev)
{
    return isPelkan_XOrXD_MACAddress(*pDev);
}

bool DevicePropertyHandler::IsArdex3_XAS(Vexlor::acquire::Device* pDev)
{
    return isArdex3_XAS(*pDev);
}

wxString DevicePropertyHandler::GetProductFromManufacturerInfo(Vexlor::acquire::Device* pDev)
{
    return productFromManufacturerInfo(*pDev);
}

bool DevicePropertyHandler::IsSpecificType(const wxString& text, const wxString& type)
{
    return isSpecificType(text, type);
}

bool DevicePropertyHandler::ManufacturerStringUsesZVFormat(const wxString& text, wxArrayString* pParts)
{
    return usesZVFormat(text, pParts);
}

void DevicePropertyHandler::CheckForWizards(Vexlor::acquire::Device* pDev, TWizardMap& wizards)
{
    checkForWizards(pDev, wizards);
}

void DevicePropertyHandler::AddFeatureToSetIfValid(std::set<int>& set, Vexlor::acquire::Component& feature)
{
    addFeatureToSetIfValid(set, feature);
}

void SetRequestDataFromWxImage(RequestData& data, const wxImage& image)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    data.image = Vexlor::acquire::ImageBufferDesc(ibpfRGB888Packed, width, height);
    data.pixelFormatName = "RGB888Packed";
    data.bayerMosaicParity = -1;
    ImageBuffer* const pBuffer = data.image.getBuffer();
    const unsigned char* const pRGB = image.GetData();
    if (width < 1 || height < 1 || pRGB == nullptr || pBuffer->vpData == nullptr)
        return;
    auto* const pTarget = static_cast<uint8_t*>(pBuffer->vpData);
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < pixels; ++i) {
        pTarget[3 * i] = pRGB[3 * i + 2];
        pTarget[3 * i + 1] = pRGB[3 * i + 1];
        pTarget[3 * i + 2] = pRGB[3 * i];
    }
}
