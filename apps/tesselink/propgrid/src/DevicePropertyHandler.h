#pragma once

#include "RequestData.h"
#include "deviceFamilies.h"
#include "propGridTypes.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/arrstr.h>
#include <wx/string.h>
#include <wx/thread.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class CaptureThread;
class PropTree;
class wxImage;
class wxPropertyGrid;
class wxPropertyGridPage;
class wxWindow;

// Tells the frame that a device's "DeviceRegistersValid" changed: queues one deviceRegistersValidChanged command
// event with the frame's id on the frame's event handler. execute runs on whatever thread the property tree calls it
// from and touches nothing else; the owner unregisters and deletes the callback before the frame goes.
class DeviceRegistersValidCallback : public Vexlor::acquire::ComponentCallback
{
public:
    explicit DeviceRegistersValidCallback(wxWindow* pFrame);
    void execute(Vexlor::acquire::Component& component, void* pUserData) override;
};

// Everything the viewer keeps for one device; owned by the handler's map and guarded by its mutex.
struct DeviceData
{
    PropTree* driverFeatureTree = nullptr;
    PropTree* deviceTree = nullptr;
    // One tree per entry of the handler's tree descriptions while the device is active and open.
    std::vector<PropTree*> driverTrees;
    Vexlor::acquire::FunctionInterface* functionInterface = nullptr;
    Vexlor::acquire::Statistics* statistics = nullptr;
    Vexlor::acquire::Info* info = nullptr;
    Vexlor::acquire::EnumPropertyI<Vexlor::acquire::TBoolean> deviceRegistersValid;
    DeviceRegistersValidCallback* deviceRegistersValidCallback = nullptr;
    Vexlor::acquire::Property acquisitionMode;
    Vexlor::acquire::PropertyI64 acquisitionFrameCount;
    Vexlor::acquire::PropertyI64 acquisitionMemoryFrameCount;
    CaptureThread* captureThread = nullptr;
    // Live acquisition is resumed when the device becomes active again.
    bool liveWhenDeactivated = false;
    TWizardMap supportedWizards;
    std::map<int64_t, long> sequencerSetToDisplayMap;
    std::map<int, unsigned long> settingToDisplayDict;
    wxString featureVsTimePlotPath;
    Vexlor::acquire::Component featureVsTimePlotFeature;
    long imagesPerDisplayCount = 1;
    // Grid names of the expanded and the selected grid items, saved while the trees are replaced.
    std::set<wxString> expandedProperties;
    wxString selectedProperty;
    Vexlor::acquire::labs::VideoStream* videoStream = nullptr;
    // The product, followed by " (<DeviceUserID>)" when the device has that feature.
    wxString defaultOverlayText;
    // Set by the user; wins over the default when not empty.
    wxString customOverlayText;
};

// The viewer's data of every device: the open devices with their capture threads and their property grid trees.
// The GUI thread calls every member; the mutex guards the records and the active device (lock order: the frame's
// mutex, this one, then a capture thread's own).
class DevicePropertyHandler
{
public:
    enum TViewMode
    {
        vmStandard = 0,
        vmDeveloper = 1
    };

    // One driver sub-tree to show.
    struct TreeProp
    {
        // Path of a list below the driver handle; used when listType is -1.
        std::string path;
        std::string caption;
        // What the last draw of this entry's tree returned.
        uint32_t changedCounter = 0;
        // TDeviceListType of the list; -1: found by path.
        int listType = -1;
    };

    // The flags come from the command-line options debuginfo, fulltree and dic. The object API's exceptions of the
    // device manager's start leave.
    DevicePropertyHandler(wxPropertyGridPage* pPage, bool displayDebugInfo, bool createFullTree,
                          bool displayInvisibleComponents);
    // Closes every device and drops every tree.
    ~DevicePropertyHandler();
    DevicePropertyHandler(const DevicePropertyHandler&) = delete;
    DevicePropertyHandler& operator=(const DevicePropertyHandler&) = delete;

    // Opens the device and prepares what the viewer needs of it; events of its capture thread and callback go to
    // pFrame. The timing report (" (N ms, total: M ms): <phase>\n" per phase); empty when the device is unknown or
    // open already. The object API's exceptions leave.
    wxString OpenDriver(const wxString& serial, wxWindow* pFrame, unsigned int pendingImageQueueDepth);
    // Stops and releases what the viewer made for the device and closes it; no callback event arrives afterwards.
    void CloseDriver(const wxString& serial);
    // Makes the device the active one and shows its trees.
    void SetActiveDevice(const wxString& serial);
    // Adds a record for every listed device the map lacks.
    void UpdateTreeMap();

    // True when the device has a record; each non-null output then receives the record's object (maybe null).
    bool GetDeviceData(Vexlor::acquire::Device* pDev, Vexlor::acquire::FunctionInterface** ppFunctionInterface,
                       const Vexlor::acquire::Statistics** ppStatistics, CaptureThread** ppCaptureThread) const;
    static void GetInterfaceClasses(const DeviceData* pData, Vexlor::acquire::FunctionInterface** ppFunctionInterface,
                                    const Vexlor::acquire::Statistics** ppStatistics, CaptureThread** ppCaptureThread);
    bool DoesActiveDeviceSupportWizard(TWizardIDs id) const;

    // The active device's data; without an active device getters give the defaults and setters do nothing.
    // The active device, null when none; each non-null output receives the active device's object.
    Vexlor::acquire::Device* GetActiveDevice(Vexlor::acquire::FunctionInterface** ppFunctionInterface,
                                             const Vexlor::acquire::Statistics** ppStatistics,
                                             CaptureThread** ppCaptureThread) const;
    Vexlor::acquire::Property GetActiveDeviceAcquisitionMode() const;
    Vexlor::acquire::PropertyI64 GetActiveDeviceAcquisitionFrameCount() const;
    Vexlor::acquire::PropertyI64 GetActiveDeviceAcquisitionMemoryFrameCount() const;
    Vexlor::acquire::EnumPropertyI<Vexlor::acquire::TBoolean> GetActiveDeviceDeviceRegistersValid() const;
    void GetActiveDeviceFeatureVsTimePlotInfo(Vexlor::acquire::Component& feature, wxString& path) const;
    // 1 without an active device.
    long GetActiveDeviceImagesPerDisplayCount() const;
    // The custom text when set, else the default one.
    wxString GetActiveDeviceOverlayData() const;
    std::map<int64_t, long> GetActiveDeviceSequencerSetToDisplayMap() const;
    std::map<int, unsigned long> GetActiveDeviceSettingToDisplayDict() const;
    TWizardMap GetActiveDeviceSupportedWizards() const;
    Vexlor::acquire::labs::VideoStream* GetActiveDeviceVideoStream() const;
    void SetActiveDeviceCustomOverlayData(const wxString& text);
    void SetActiveDeviceFeatureVsTimePlotInfo(Vexlor::acquire::Component feature, const wxString& path);
    // Also tells the capture thread.
    void SetActiveDeviceImagesPerDisplayCount(long count);
    void SetActiveDeviceSequencerSetToDisplayMap(const std::map<int64_t, long>& map);
    void SetActiveDeviceSettingToDisplayDict(const std::map<int, unsigned long>& map);
    // Closes and deletes the stream held before; takes ownership of pStream.
    void SetActiveDeviceVideoStream(Vexlor::acquire::labs::VideoStream* pStream);

    // Property trees.
    EDisplayFlags GetDisplayFlags() const;
    // Rebuilds the driver sub-trees (or the full tree) when one of the values differs from the ones in force.
    void SetViewMode(TViewMode mode, bool displayPropertyIndicesAsHex, bool preferDisplayNames,
                     bool useSelectorGrouping);
    // The periodic refresh: redraws each shown tree whose root list's counter moved, every one after a change of
    // the user level. The object API's exceptions (a counter that cannot be read) leave.
    void ValidateTrees(bool cutDeadBranches);
    // Deletes the full tree and builds it again; what its draw returned.
    unsigned int ReCreateFullTree();
    // Builds the active device's driver sub-trees again.
    void ReCreateDriverTrees();
    // Saves into expanded the grid names of the grid's expanded items (expanded is not emptied first) and the
    // selected one into selected (left alone without a selection).
    void GetActiveDevicePropTreeExpansionData(wxPropertyGrid* pGrid, std::set<wxString>& expanded,
                                              wxString& selected) const;
    // Expands the saved items the grid has and selects the saved one; empties both.
    void SetActiveDevicePropTreeExpansionData(wxPropertyGrid* pGrid, std::set<wxString>& expanded, wxString& selected);
    // What the tree descriptions of the last built driver sub-trees hold.
    const std::vector<TreeProp>& GetTreeProps() const { return treeProps; }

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

private:
    friend class DevicePropertyHandlerTestAccess;
    using DeviceMap = std::map<Vexlor::acquire::Device*, DeviceData*>;

    // The device of that serial, null when the device manager has none.
    Vexlor::acquire::Device* findDevice(const wxString& serial) const;
    // A new tree on the page with the current display flags.
    PropTree* createTree(int hRoot, const char* pName) const;
    // The record's "Driver" and "Device" trees, where it lacks them.
    void createDriverAndDeviceTrees(Vexlor::acquire::Device* pDev, DeviceData& data) const;
    void PrepareTreeArray();
    void PrepareTreeArrayCommon();
    void CreateDriverTrees(DeviceMap::iterator it);
    void DeleteDriverTrees(DeviceMap::iterator it);
    // The refresh rule of one tree: redraws it when forced or when its root list's counter differs from counter.
    unsigned int UpdateTree(PropTree* pTree, unsigned int& counter, bool force, bool cutDeadBranches);
    wxPropertyGrid* grid() const;

    unsigned int deviceTreeCounter = 0;
    unsigned int driverFeatureTreeCounter = 0;
    bool displayDebugInfo;
    bool displayInvisibleComponents;
    int userLevelAtLastValidation = 0;
    unsigned int fullTreeCounter = 0;
    PropTree* fullTree = nullptr;
    Vexlor::acquire::DeviceManager deviceManager;
    DeviceMap devices;
    DeviceData* activeDeviceData = nullptr;
    Vexlor::acquire::Device* activeDevice = nullptr;
    wxPropertyGridPage* page;
    // Guards devices, every record, activeDevice and activeDeviceData. Recursive: operations that hold it call
    // accessors that take it again.
    mutable wxMutex mutex{wxMUTEX_RECURSIVE};
    TViewMode viewMode = vmStandard;
    bool displayPropertyIndicesAsHex = false;
    bool preferDisplayNames = false;
    bool useSelectorGrouping = false;
    std::vector<TreeProp> treeProps;
};

// Gives data a new RGB888Packed image of the image's size with its pixels (blue, green, red per pixel, rows without
// padding), the pixel format text "RGB888Packed" and Bayer parity -1; the rest of data stays. An image without
// pixels (a failed load) is refused before anything is allocated: false, data unchanged and, when pErrorText is
// given, the reason in it. Raises the object API's exception (origin "ImageBufferDesc") when the buffer cannot be
// allocated.
bool SetRequestDataFromWxImage(RequestData& data, const wxImage& image, wxString* pErrorText = nullptr);
