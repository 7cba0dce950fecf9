#pragma once

#include "RequestData.h"
#include "deviceFamilies.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <set>

class CaptureThread;
class wxImage;
class wxPropertyGridPage;

// The viewer's data of every device: the open devices with their capture threads and their property grid trees.
class DevicePropertyHandler
{
public:
    enum TViewMode
    {
        vmStandard = 0,
        vmDeveloper = 1
    };

    // The flags come from the command-line options debuginfo, fulltree and dic.
    DevicePropertyHandler(wxPropertyGridPage* pPage, bool displayDebugInfo, bool createFullTree,
                          bool displayInvisibleComponents);
    DevicePropertyHandler(const DevicePropertyHandler&) = delete;
    DevicePropertyHandler& operator=(const DevicePropertyHandler&) = delete;

    void SetViewMode(TViewMode mode, bool displayPropertyIndicesAsHex, bool preferDisplayNames,
                     bool useSelectorGrouping);
    // The active device, null when none; each non-null output receives the active device's object.
    Vexlor::acquire::Device* GetActiveDevice(Vexlor::acquire::FunctionInterface** ppFunctionInterface,
                                             const Vexlor::acquire::Statistics** ppStatistics,
                                             CaptureThread** ppCaptureThread) const;
    // The active device's "zvAcquisitionMemoryFrameCount" feature; without component when there is none.
    Vexlor::acquire::PropertyI64 GetActiveDeviceAcquisitionMemoryFrameCount() const;
    void SetActiveDeviceCustomOverlayData(const wxString& text);
    // The active device's custom overlay text, else its default one; empty without an active device.
    wxString GetActiveDeviceOverlayData() const;
    // The video stream recording the active device (owned by the handler); null when none.
    Vexlor::acquire::labs::VideoStream* GetActiveDeviceVideoStream() const;
    // The feature plotted over time and its path; outputs untouched without an active device.
    void GetActiveDeviceFeatureVsTimePlotInfo(Vexlor::acquire::Component& feature, wxString& path) const;
    unsigned int GetDisplayFlags() const;

    // Device family tests over the device's texts and MAC address; the object API's exceptions leave.
    static bool IsKRV_CA_BN(Vexlor::acquire::Device* pDev);
    static bool IsKRV_CA_GEV(Vexlor::acquire::Device* pDev, const wxString& code, const long long& firstMAC,
                             const long long& lastMAC);
    static bool IsPelkan_X(Vexlor::acquire::Device* pDev);
    static bool IsPelkan_X_XAS(Vexlor::acquire::Device* pDev);
    static bool IsPelkan_XOrXD_MACAddress(Vexlor::acquire::Device* pDev);
    static bool IsArdex3_XAS(Vexlor::acquire::Device* pDev);
    static wxString GetProductFromManufacturerInfo(Vexlor::acquire::Device* pDev);
    static bool IsSpecificType(const wxString& text, const wxString& type);
    static bool ManufacturerStringUsesZVFormat(const wxString& text, wxArrayString* pParts);
    // Fills wizards with the wizards the opened device supports, each with its components' handles.
    static void CheckForWizards(Vexlor::acquire::Device* pDev, TWizardMap& wizards);
    static void AddFeatureToSetIfValid(std::set<int>& set, Vexlor::acquire::Component& feature);
};

// Gives data a new RGB888Packed image of the image's size with its pixels (blue, green, red per pixel, rows without
// padding), the pixel format text "RGB888Packed" and Bayer parity -1; the rest of data stays. Raises the object
// API's exception (origin "ImageBufferDesc") when the buffer cannot be allocated.
void SetRequestDataFromWxImage(RequestData& data, const wxImage& image);
