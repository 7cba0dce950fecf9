#include "DevicePropertyHandler.h"

#include "CaptureThread.h"
#include "ConvertedString.h"
#include "GlobalDataStorage.h"
#include "PropTree.h"
#include "Seams.h"
#include "TesselinkEvents.h"

#include <wx/image.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/window.h>

#include <cstdint>
#include <memory>
#include <utility>

namespace {

namespace va = Vexlor::acquire;

// Search depth without limit, and the name that never exists (binding it unbinds a feature).
constexpr int kDevicePropertySearchDepthUnlimited = 0x7FFFFFFF;
constexpr const char* kDevicePropertyNonFeatureName = "DUMMY_NON_FEATURE";

const char* const kDevicePropertyFullTreeName = "Full Tree";

// The device's driver feature list ("Drivers"), checked to be a list.
int deviceDriverFeatureList(va::Device* pDev)
{
    int32_t hList = -1;
    size_t size = sizeof(hList);
    const int result = DMR_GetDeviceInfoEx(pDev->hDev(), DMR_DEVICE_INFO_DRIVER_LIST, &hList, &size);
    if (result != 0)
        va::ExceptionFactory::raiseException("deviceDriverFeatureList", __LINE__, result, pDev->hDev());
    return va::ComponentList(hList).hObj();
}

// Appends one timing line to the report and restarts the measurement at now.
void appendDevicePropertyTiming(wxString& report, int64_t& startUs, int64_t& totalUs, const char* pPhase)
{
    const int64_t nowUs = Seams::clock().nowUs();
    const int64_t elapsedUs = nowUs - startUs;
    totalUs += elapsedUs;
    report += wxString::Format(" (%ld ms, total: %ld ms): %s\n", static_cast<long>(elapsedUs / 1000),
                               static_cast<long>(totalUs / 1000), pPhase);
    startUs = nowUs;
}

// Deletes the trees from the last to the first and empties the vector.
void deleteDevicePropertyTrees(std::vector<PropTree*>& trees)
{
    while (!trees.empty()) {
        delete trees.back();
        trees.pop_back();
    }
}

// Freezes the grid for its scope, also when an exception leaves it.
class DevicePropertyGridFreeze
{
public:
    explicit DevicePropertyGridFreeze(wxPropertyGrid* pGrid) : m_pGrid(pGrid)
    {
        if (m_pGrid != nullptr)
            m_pGrid->Freeze();
    }
    ~DevicePropertyGridFreeze()
    {
        if (m_pGrid != nullptr)
            m_pGrid->Thaw();
    }
    DevicePropertyGridFreeze(const DevicePropertyGridFreeze&) = delete;
    DevicePropertyGridFreeze& operator=(const DevicePropertyGridFreeze&) = delete;

private:
    wxPropertyGrid* m_pGrid;
};

void queueDeviceRegistersValidChanged(wxWindow* pFrame)
{
    if (pFrame == nullptr || pFrame->GetEventHandler() == nullptr)
        return;
    pFrame->GetEventHandler()->QueueEvent(new wxCommandEvent(deviceRegistersValidChanged, pFrame->GetId()));
}

} // namespace

DeviceRegistersValidCallback::DeviceRegistersValidCallback(wxWindow* pFrame) : va::ComponentCallback(pFrame) {}

void DeviceRegistersValidCallback::execute(va::Component&, void* pUserData)
{
    queueDeviceRegistersValidChanged(static_cast<wxWindow*>(pUserData));
}

DevicePropertyHandler::DevicePropertyHandler(wxPropertyGridPage* pPage, bool displayDebugInfo_, bool createFullTree,
                                             bool displayInvisibleComponents_)
    : displayDebugInfo(displayDebugInfo_), displayInvisibleComponents(displayInvisibleComponents_), page(pPage)
{
    if (createFullTree) {
        fullTree = createTree(0, kDevicePropertyFullTreeName);
        fullTree->Draw(false);
    }
}

DevicePropertyHandler::~DevicePropertyHandler()
{
    const DevicePropertyGridFreeze freeze(grid());
    for (auto& [pDev, pData] : devices) {
        try {
            CloseDriver(ConvertedString(pDev->serial.read()));
        } catch (const va::VexlorRiruvurException&) {
            // The device goes away with the device manager below.
        }
        if (pData->captureThread != nullptr) {
            pData->captureThread->Delete(nullptr, wxTHREAD_WAIT_DEFAULT);
            delete pData->captureThread;
        }
        if (pData->deviceRegistersValidCallback != nullptr) {
            pData->deviceRegistersValidCallback->unregisterComponent(pData->deviceRegistersValid);
            delete pData->deviceRegistersValidCallback;
        }
        deleteDevicePropertyTrees(pData->driverTrees);
        delete pData->driverFeatureTree;
        delete pData->deviceTree;
        delete pData->functionInterface;
        delete pData->statistics;
        delete pData->info;
        delete pData->videoStream;
        delete pData;
    }
    devices.clear();
    delete fullTree;
    fullTree = nullptr;
}

va::Device* DevicePropertyHandler::findDevice(const wxString& serial) const
{
    return deviceManager.getDevice(va::dmdsmSerial, std::string(serial.mb_str()), 0, '*');
}

wxPropertyGrid* DevicePropertyHandler::grid() const
{
    return page != nullptr ? page->GetGrid() : nullptr;
}

PropTree* DevicePropertyHandler::createTree(int hRoot, const char* pName) const
{
    return new PropTree(hRoot, pName, page, GetDisplayFlags());
}

void DevicePropertyHandler::createDriverAndDeviceTrees(va::Device* pDev, DeviceData& data) const
{
    if (data.driverFeatureTree == nullptr)
        data.driverFeatureTree = createTree(deviceDriverFeatureList(pDev), "Driver");
    if (data.deviceTree == nullptr)
        data.deviceTree = createTree(pDev->hDev(), "Device");
}

void DevicePropertyHandler::UpdateTreeMap()
{
    const wxMutexLocker lock(mutex);
    deviceManager.updateInfoVector();
    if (devices.size() == deviceManager.deviceCount())
        return;
    for (unsigned int i = 0; i < deviceManager.deviceCount(); ++i) {
        va::Device* const pDev = deviceManager[i];
        if (pDev == nullptr || devices.count(pDev) != 0)
            continue;
        auto pData = std::make_unique<DeviceData>();
        if (fullTree == nullptr) {
            pData->driverFeatureTree = createTree(deviceDriverFeatureList(pDev), "Driver");
            pData->deviceTree = createTree(pDev->hDev(), "Device");
        }
        devices.emplace(pDev, pData.release());
    }
}

wxString DevicePropertyHandler::OpenDriver(const wxString& serial, wxWindow* pFrame,
                                           unsigned int pendingImageQueueDepth)
{
    int64_t startUs = Seams::clock().nowUs();
    int64_t totalUs = 0;
    wxString report;
    va::Device* const pDev = findDevice(serial);
    if (pDev == nullptr || pDev->isOpen())
        return report;
    UpdateTreeMap();
    pDev->open();
    appendDevicePropertyTiming(report, startUs, totalUs, "Device open");

    const wxMutexLocker lock(mutex);
    const auto it = devices.find(pDev);
    if (it == devices.end())
        return report;
    DeviceData& data = *it->second;
    if (data.functionInterface == nullptr)
        data.functionInterface = new va::FunctionInterface(pDev);
    if (data.captureThread == nullptr) {
        data.captureThread = new CaptureThread(data.functionInterface, pDev, pFrame, pendingImageQueueDepth);
        data.captureThread->Create(0);
        data.captureThread->SetPriority(80);
        data.captureThread->SetImagesPerDisplayCount(data.imagesPerDisplayCount);
        data.captureThread->Run();
        data.captureThread->SetActive();
    }
    if (data.statistics == nullptr)
        data.statistics = new va::Statistics(pDev);
    if (data.info == nullptr)
        data.info = new va::Info(pDev);

    const va::ComponentLocator locator(pDev->hDrv());
    if (!data.acquisitionMode.isValid())
        locator.bindComponent(data.acquisitionMode, "AcquisitionMode", 0, kDevicePropertySearchDepthUnlimited);
    if (!data.acquisitionFrameCount.isValid())
        locator.bindComponent(data.acquisitionFrameCount, "AcquisitionFrameCount", 0,
                              kDevicePropertySearchDepthUnlimited);
    if (!data.acquisitionMemoryFrameCount.isValid())
        locator.bindComponent(data.acquisitionMemoryFrameCount, "zvAcquisitionMemoryFrameCount", 0,
                              kDevicePropertySearchDepthUnlimited);
    if (!data.deviceRegistersValid.isValid()) {
        locator.bindComponent(data.deviceRegistersValid, "DeviceRegistersValid", 0,
                              kDevicePropertySearchDepthUnlimited);
        data.captureThread->SetDeviceRegistersValid(&data.deviceRegistersValid);
        if (data.deviceRegistersValid.isValid()) {
            auto pCallback = std::make_unique<DeviceRegistersValidCallback>(pFrame);
            pCallback->registerComponent(data.deviceRegistersValid);
            data.deviceRegistersValidCallback = pCallback.release();
            queueDeviceRegistersValidChanged(pFrame);
        }
    }
    if (data.customOverlayText.empty()) {
        data.defaultOverlayText = ConvertedString(pDev->product.read());
        const int hUserID = locator.findComponent("DeviceUserID", 0, kDevicePropertySearchDepthUnlimited);
        if (hUserID != -1)
            data.defaultOverlayText += " (" + ConvertedString(va::PropertyS(hUserID).read()) + ")";
    }
    CheckForWizards(pDev, data.supportedWizards);
    // Only the active device's trees stand on the page: those of another would repeat its grid names. An inactive
    // device gets its trees when it becomes active.
    if (fullTree == nullptr && &data == activeDeviceData &&
        (treeProps.empty() || treeProps.size() != data.driverTrees.size()))
        CreateDriverTrees(it);
    appendDevicePropertyTiming(report, startUs, totalUs, "Feature tree creation(GUI overhead)");
    data.liveWhenDeactivated = false;
    if (fullTree != nullptr) {
        fullTree->Draw(false);
        appendDevicePropertyTiming(report, startUs, totalUs, "Full tree creation(GUI overhead)");
    }
    return report;
}

void DevicePropertyHandler::CloseDriver(const wxString& serial)
{
    va::Device* const pDev = findDevice(serial);
    if (pDev == nullptr || !pDev->isOpen())
        return;
    bool rebuildFullTree = false;
    {
        const wxMutexLocker lock(mutex);
        const auto it = devices.find(pDev);
        if (it != devices.end()) {
            DeviceData& data = *it->second;
            if (data.captureThread != nullptr) {
                data.captureThread->SetLiveMode(false, true);
                data.captureThread->Delete(nullptr, wxTHREAD_WAIT_DEFAULT);
                delete data.captureThread;
                data.captureThread = nullptr;
            }
            data.liveWhenDeactivated = false;
            {
                const DevicePropertyGridFreeze freeze(grid());
                if (fullTree != nullptr) {
                    delete fullTree;
                    fullTree = nullptr;
                    rebuildFullTree = true;
                } else {
                    DeleteDriverTrees(it);
                }
            }
            // The callback is unregistered first: once it is gone no notification reaches the frame.
            if (data.deviceRegistersValidCallback != nullptr) {
                data.deviceRegistersValidCallback->unregisterComponent(data.deviceRegistersValid);
                delete data.deviceRegistersValidCallback;
                data.deviceRegistersValidCallback = nullptr;
            }
            delete data.functionInterface;
            data.functionInterface = nullptr;
            delete data.statistics;
            data.statistics = nullptr;
            delete data.info;
            data.info = nullptr;
            // The stream's destructor closes it.
            delete data.videoStream;
            data.videoStream = nullptr;
            const va::ComponentLocator locator(pDev->hDev());
            locator.bindComponent(data.acquisitionMode, kDevicePropertyNonFeatureName, 0, 1);
            locator.bindComponent(data.acquisitionFrameCount, kDevicePropertyNonFeatureName, 0, 1);
            locator.bindComponent(data.acquisitionMemoryFrameCount, kDevicePropertyNonFeatureName, 0, 1);
            locator.bindComponent(data.deviceRegistersValid, kDevicePropertyNonFeatureName, 0, 1);
            data.defaultOverlayText.clear();
            data.supportedWizards.clear();
            data.sequencerSetToDisplayMap.clear();
            data.settingToDisplayDict.clear();
            data.featureVsTimePlotFeature = va::Component();
            data.featureVsTimePlotPath.clear();
        }
    }
    if (pDev->hDrv() != -1)
        DMR_CloseDevice(pDev->hDrv(), pDev->hDev());
    // Reads the driver handle again, -1 now.
    pDev->isOpen();
    if (rebuildFullTree)
        ReCreateFullTree();
}

void DevicePropertyHandler::SetActiveDevice(const wxString& serial)
{
    const wxMutexLocker lock(mutex);
    va::Device* const pDev = findDevice(serial);
    if (pDev == nullptr)
        return;
    UpdateTreeMap();
    const auto it = devices.find(pDev);
    if (it == devices.end() || pDev == activeDevice)
        return;
    if (activeDevice != nullptr && activeDeviceData != nullptr) {
        DeviceData& previous = *activeDeviceData;
        if (fullTree == nullptr) {
            GetActiveDevicePropTreeExpansionData(grid(), previous.expandedProperties, previous.selectedProperty);
            const DevicePropertyGridFreeze freeze(grid());
            delete previous.driverFeatureTree;
            previous.driverFeatureTree = nullptr;
            delete previous.deviceTree;
            previous.deviceTree = nullptr;
            deleteDevicePropertyTrees(previous.driverTrees);
        }
        if (previous.captureThread != nullptr) {
            previous.liveWhenDeactivated = previous.captureThread->GetLiveMode();
            previous.captureThread->SetLiveMode(false, true);
        } else {
            previous.liveWhenDeactivated = false;
        }
    }
    activeDevice = pDev;
    activeDeviceData = it->second;
    DeviceData& data = *activeDeviceData;
    if (fullTree != nullptr) {
        fullTreeCounter = fullTree->Draw(false);
    } else {
        createDriverAndDeviceTrees(pDev, data);
        driverFeatureTreeCounter = data.driverFeatureTree->Draw(false);
        deviceTreeCounter = data.deviceTree->Draw(false);
        if (pDev->isOpen())
            CreateDriverTrees(it);
    }
    for (size_t i = 0; i < data.driverTrees.size() && i < treeProps.size(); ++i)
        if (data.driverTrees[i] != nullptr)
            treeProps[i].changedCounter = data.driverTrees[i]->Draw(false);
    SetActiveDevicePropTreeExpansionData(grid(), data.expandedProperties, data.selectedProperty);
    if (data.captureThread != nullptr) {
        data.captureThread->SetActive();
        if (data.liveWhenDeactivated) {
            data.liveWhenDeactivated = data.captureThread->GetLiveMode();
            data.captureThread->SetLiveMode(true, true);
        }
    }
}

bool DevicePropertyHandler::GetDeviceData(va::Device* pDev, va::FunctionInterface** ppFunctionInterface,
                                          const va::Statistics** ppStatistics, CaptureThread** ppCaptureThread) const
{
    const wxMutexLocker lock(mutex);
    const auto it = devices.find(pDev);
    if (it == devices.end())
        return false;
    GetInterfaceClasses(it->second, ppFunctionInterface, ppStatistics, ppCaptureThread);
    return true;
}

void DevicePropertyHandler::GetInterfaceClasses(const DeviceData* pData, va::FunctionInterface** ppFunctionInterface,
                                                const va::Statistics** ppStatistics, CaptureThread** ppCaptureThread)
{
    if (pData == nullptr)
        return;
    if (ppFunctionInterface != nullptr)
        *ppFunctionInterface = pData->functionInterface;
    if (ppStatistics != nullptr)
        *ppStatistics = pData->statistics;
    if (ppCaptureThread != nullptr)
        *ppCaptureThread = pData->captureThread;
}

bool DevicePropertyHandler::DoesActiveDeviceSupportWizard(TWizardIDs id) const
{
    const wxMutexLocker lock(mutex);
    return activeDeviceData != nullptr && activeDeviceData->supportedWizards.count(id) != 0;
}

va::Device* DevicePropertyHandler::GetActiveDevice(va::FunctionInterface** ppFunctionInterface,
                                                   const va::Statistics** ppStatistics,
                                                   CaptureThread** ppCaptureThread) const
{
    const wxMutexLocker lock(mutex);
    GetInterfaceClasses(activeDeviceData, ppFunctionInterface, ppStatistics, ppCaptureThread);
    return activeDevice;
}

va::Property DevicePropertyHandler::GetActiveDeviceAcquisitionMode() const
{
    const wxMutexLocker lock(mutex);
    return activeDeviceData != nullptr ? activeDeviceData->acquisitionMode : va::Property();
}

va::PropertyI64 DevicePropertyHandler::GetActiveDeviceAcquisitionFrameCount() const
{
    const wxMutexLocker lock(mutex);
    return activeDeviceData != nullptr ? activeDeviceData->acquisitionFrameCount : va::PropertyI64();
}

va::PropertyI64 DevicePropertyHandler::GetActiveDeviceAcquisitionMemoryFrameCount() const
{
    const wxMutexLocker lock(mutex);
    return activeDeviceData != nullptr ? activeDeviceData->acquisitionMemoryFrameCount : va::PropertyI64();
}

va::EnumPropertyI<va::TBoolean> DevicePropertyHandler::GetActiveDeviceDeviceRegistersValid() const
{
    const wxMutexLocker lock(mutex);
    return activeDeviceData != nullptr ? activeDeviceData->deviceRegistersValid : va::EnumPropertyI<va::TBoolean>();
}

void DevicePropertyHandler::GetActiveDeviceFeatureVsTimePlotInfo(va::Component& feature, wxString& path) const
{
    const wxMutexLocker lock(mutex);
    if (activeDeviceData == nullptr)
        return;
    feature = activeDeviceData->featureVsTimePlotFeature;
    path = activeDeviceData->featureVsTimePlotPath;
}

long DevicePropertyHandler::GetActiveDeviceImagesPerDisplayCount() const
{
    const wxMutexLocker lock(mutex);
    return activeDeviceData != nullptr ? activeDeviceData->imagesPerDisplayCount : 1;
}

wxString DevicePropertyHandler::GetActiveDeviceOverlayData() const
{
    const wxMutexLocker lock(mutex);
    if (activeDeviceData == nullptr)
        return wxString();
    return activeDeviceData->customOverlayText.empty() ? activeDeviceData->defaultOverlayText
                                                       : activeDeviceData->customOverlayText;
}

std::map<int64_t, long> DevicePropertyHandler::GetActiveDeviceSequencerSetToDisplayMap() const
{
    const wxMutexLocker lock(mutex);
    return activeDeviceData != nullptr ? activeDeviceData->sequencerSetToDisplayMap : std::map<int64_t, long>();
}

std::map<int, unsigned long> DevicePropertyHandler::GetActiveDeviceSettingToDisplayDict() const
{
    const wxMutexLocker lock(mutex);
    return activeDeviceData != nullptr ? activeDeviceData->settingToDisplayDict : std::map<int, unsigned long>();
}

TWizardMap DevicePropertyHandler::GetActiveDeviceSupportedWizards() const
{
    const wxMutexLocker lock(mutex);
    return activeDeviceData != nullptr ? activeDeviceData->supportedWizards : TWizardMap();
}

va::labs::VideoStream* DevicePropertyHandler::GetActiveDeviceVideoStream() const
{
    const wxMutexLocker lock(mutex);
    return activeDeviceData != nullptr ? activeDeviceData->videoStream : nullptr;
}

void DevicePropertyHandler::SetActiveDeviceCustomOverlayData(const wxString& text)
{
    const wxMutexLocker lock(mutex);
    if (activeDeviceData != nullptr)
        activeDeviceData->customOverlayText = text;
}

void DevicePropertyHandler::SetActiveDeviceFeatureVsTimePlotInfo(va::Component feature, const wxString& path)
{
    const wxMutexLocker lock(mutex);
    if (activeDeviceData == nullptr)
        return;
    activeDeviceData->featureVsTimePlotFeature = feature;
    activeDeviceData->featureVsTimePlotPath = path;
}

void DevicePropertyHandler::SetActiveDeviceImagesPerDisplayCount(long count)
{
    const wxMutexLocker lock(mutex);
    if (activeDeviceData == nullptr)
        return;
    activeDeviceData->imagesPerDisplayCount = count;
    if (activeDeviceData->captureThread != nullptr)
        activeDeviceData->captureThread->SetImagesPerDisplayCount(count);
}

void DevicePropertyHandler::SetActiveDeviceSequencerSetToDisplayMap(const std::map<int64_t, long>& map)
{
    const wxMutexLocker lock(mutex);
    if (activeDeviceData != nullptr)
        activeDeviceData->sequencerSetToDisplayMap = map;
}

void DevicePropertyHandler::SetActiveDeviceSettingToDisplayDict(const std::map<int, unsigned long>& map)
{
    const wxMutexLocker lock(mutex);
    if (activeDeviceData != nullptr)
        activeDeviceData->settingToDisplayDict = map;
}

void DevicePropertyHandler::SetActiveDeviceVideoStream(va::labs::VideoStream* pStream)
{
    std::unique_ptr<va::labs::VideoStream> pOwned(pStream);
    const wxMutexLocker lock(mutex);
    if (activeDeviceData == nullptr)
        return;
    delete activeDeviceData->videoStream;
    activeDeviceData->videoStream = pOwned.release();
}

EDisplayFlags DevicePropertyHandler::GetDisplayFlags() const
{
    unsigned int flags = dfNone;
    if (displayDebugInfo)
        flags |= dfDisplayDebugInfo;
    if (displayPropertyIndicesAsHex)
        flags |= dfDisplayPropertyIndicesAsHex;
    if (displayInvisibleComponents)
        flags |= dfDisplayInvisibleComponents;
    if (preferDisplayNames)
        flags |= dfPreferDisplayNames;
    if (useSelectorGrouping)
        flags |= dfUseSelectorGrouping;
    if (viewMode == vmDeveloper)
        flags |= dfDeveloperView;
    return static_cast<EDisplayFlags>(flags);
}

void DevicePropertyHandler::PrepareTreeArray()
{
    treeProps.clear();
    if (viewMode == vmDeveloper) {
        static const std::pair<const char*, int> kDeveloperLists[] = {
            {"dmltCameraDescriptions", va::dmltCameraDescriptions},
            {"dmltDeviceSpecificData", va::dmltDeviceSpecificData},
            {"dmltRequestCtrl", va::dmltRequestCtrl},
            {"dmltInfo", va::dmltInfo},
            {"dmltRequest", va::dmltRequest},
            {"dmltIOSubSystem", va::dmltIOSubSystem},
            {"dmltSetting", va::dmltSetting},
            {"dmltStatistics", va::dmltStatistics},
            {"dmltSystemSettings", va::dmltSystemSettings},
            {"dmltImageMemoryManager", va::dmltImageMemoryManager}};
        for (const auto& [pCaption, listType] : kDeveloperLists)
            treeProps.push_back(TreeProp{"", pCaption, 0, listType});
        return;
    }
    treeProps.push_back(TreeProp{"", "Request Controls", 0, va::dmltRequestCtrl});
    treeProps.push_back(TreeProp{"", "Image Settings", 0, va::dmltSetting});
    PrepareTreeArrayCommon();
}

void DevicePropertyHandler::PrepareTreeArrayCommon()
{
    static const std::pair<const char*, int> kCommonLists[] = {{"Camera Descriptions", va::dmltCameraDescriptions},
                                                               {"Digital I/O", va::dmltIOSubSystem},
                                                               {"Image Memory Manager", va::dmltImageMemoryManager},
                                                               {"Info", va::dmltInfo},
                                                               {"Requests", va::dmltRequest},
                                                               {"Statistics", va::dmltStatistics},
                                                               {"System Settings", va::dmltSystemSettings},
                                                               {"Device Specific Data", va::dmltDeviceSpecificData}};
    for (const auto& [pCaption, listType] : kCommonLists)
        treeProps.push_back(TreeProp{"", pCaption, 0, listType});
}

void DevicePropertyHandler::CreateDriverTrees(DeviceMap::iterator it)
{
    va::Device* const pDev = it->first;
    DeviceData& data = *it->second;
    if (!pDev->isOpen())
        return;
    const int hDrv = pDev->hDrv();
    if (viewMode != vmStandard || data.info == nullptr || !data.info->recommendedListsForUIs.isValid()) {
        PrepareTreeArray();
    } else {
        treeProps.clear();
        const va::PropertyS& lists = data.info->recommendedListsForUIs;
        const unsigned int count = lists.valCount();
        for (unsigned int i = 0; i < count; ++i)
            treeProps.push_back(TreeProp{lists.readS(static_cast<int>(i)), "", 0, -1});
    }
    const va::ComponentLocator driver(hDrv);
    // Trees of an earlier build would stand twice on the page.
    DeleteDriverTrees(it);
    // Each built tree keeps its own entry: an entry whose list cannot be built is dropped, so that tree j and
    // entry j always describe one list and its counter.
    std::vector<TreeProp> built;
    for (const TreeProp& entry : treeProps) {
        try {
            int hList = -1;
            std::string title;
            if (entry.listType == -1) {
                hList = driver.findComponent(entry.path, va::detail::kSearchModeListPath,
                                             kDevicePropertySearchDepthUnlimited);
                const va::Component list(hList);
                title = list.compGetStringParam(sqObjDisplayName);
                if (title.empty())
                    title = !entry.caption.empty() ? entry.caption : list.name();
            } else {
                va::DeviceComponentLocator locator;
                locator.bindSearchBaseList(pDev, static_cast<va::TDeviceListType>(entry.listType), "");
                hList = locator.searchBase();
                title = entry.caption;
            }
            auto pTree = std::make_unique<PropTree>(hList, title.c_str(), page, GetDisplayFlags());
            pTree->Draw(false);
            data.driverTrees.push_back(pTree.release());
            built.push_back(entry);
        } catch (const va::VexlorRiruvurException&) {
            // A list the driver lacks gets no tree.
        }
    }
    treeProps = std::move(built);
}

void DevicePropertyHandler::DeleteDriverTrees(DeviceMap::iterator it)
{
    deleteDevicePropertyTrees(it->second->driverTrees);
}

unsigned int DevicePropertyHandler::ReCreateFullTree()
{
    delete fullTree;
    fullTree = nullptr;
    fullTree = createTree(0, kDevicePropertyFullTreeName);
    return fullTree->Draw(false);
}

void DevicePropertyHandler::ReCreateDriverTrees()
{
    const auto it = devices.find(activeDevice);
    if (it == devices.end())
        return;
    DeleteDriverTrees(it);
    CreateDriverTrees(it);
}

void DevicePropertyHandler::SetViewMode(TViewMode mode, bool hex, bool displayNames, bool selectorGrouping)
{
    if (mode == viewMode && hex == displayPropertyIndicesAsHex && displayNames == preferDisplayNames &&
        selectorGrouping == useSelectorGrouping)
        return;
    viewMode = mode;
    displayPropertyIndicesAsHex = hex;
    preferDisplayNames = displayNames;
    useSelectorGrouping = selectorGrouping;
    if (grid() != nullptr && activeDeviceData != nullptr)
        GetActiveDevicePropTreeExpansionData(grid(), activeDeviceData->expandedProperties,
                                             activeDeviceData->selectedProperty);
    if (fullTree != nullptr)
        ReCreateFullTree();
    else
        ReCreateDriverTrees();
    if (activeDeviceData != nullptr)
        SetActiveDevicePropTreeExpansionData(grid(), activeDeviceData->expandedProperties,
                                             activeDeviceData->selectedProperty);
}

unsigned int DevicePropertyHandler::UpdateTree(PropTree* pTree, unsigned int& counter, bool force, bool cutDeadBranches)
{
    if (pTree == nullptr)
        return counter;
    if (cutDeadBranches)
        pTree->CutDeadBranches();
    if (!force) {
        uint32_t rootCounter = 0;
        const int hRoot = pTree->GetRoot().hObj();
        if (OBJ_CheckHandle(hRoot, 2) == 0) {
            const int result = OBJ_GetChangedCounter(hRoot, &rootCounter);
            if (result != 0)
                va::ExceptionFactory::raiseException("changedCounter", __LINE__, result, hRoot);
        }
        if (rootCounter == counter)
            return counter;
    }
    counter = pTree->Draw(force);
    return counter;
}

void DevicePropertyHandler::ValidateTrees(bool cutDeadBranches)
{
    const int userLevel = GlobalDataStorage::Instance()->userLevel;
    const bool force = userLevel != userLevelAtLastValidation;
    userLevelAtLastValidation = userLevel;
    if (fullTree != nullptr) {
        UpdateTree(fullTree, fullTreeCounter, force, cutDeadBranches);
        return;
    }
    if (activeDeviceData == nullptr)
        return;
    UpdateTree(activeDeviceData->driverFeatureTree, driverFeatureTreeCounter, force, cutDeadBranches);
    UpdateTree(activeDeviceData->deviceTree, deviceTreeCounter, force, cutDeadBranches);
    for (size_t i = 0; i < activeDeviceData->driverTrees.size() && i < treeProps.size(); ++i)
        UpdateTree(activeDeviceData->driverTrees[i], treeProps[i].changedCounter, force, cutDeadBranches);
}

void DevicePropertyHandler::GetActiveDevicePropTreeExpansionData(wxPropertyGrid* pGrid, std::set<wxString>& expanded,
                                                                 wxString& selected) const
{
    if (pGrid == nullptr)
        return;
    if (const wxPGProperty* const pSelected = pGrid->GetSelection())
        selected = pSelected->GetName();
    for (auto it = pGrid->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it) {
        const wxPGProperty* const pProperty = *it;
        if (pProperty->GetChildCount() > 0 && pProperty->IsExpanded())
            expanded.insert(pProperty->GetName());
    }
}

void DevicePropertyHandler::SetActiveDevicePropTreeExpansionData(wxPropertyGrid* pGrid, std::set<wxString>& expanded,
                                                                 wxString& selected)
{
    if (pGrid == nullptr)
        return;
    {
        const DevicePropertyGridFreeze freeze(pGrid);
        for (const wxString& name : expanded)
            if (wxPGProperty* const pProperty = pGrid->GetPropertyByName(name))
                pGrid->Expand(pProperty);
        if (!selected.empty()) {
            if (wxPGProperty* const pProperty = pGrid->GetPropertyByName(selected))
                pGrid->SelectProperty(pProperty, true);
            selected.clear();
        }
    }
    expanded.clear();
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

bool SetRequestDataFromWxImage(RequestData& data, const wxImage& image, wxString* pErrorText)
{
    const int width = image.IsOk() ? image.GetWidth() : 0;
    const int height = image.IsOk() ? image.GetHeight() : 0;
    if (width < 1 || height < 1) {
        if (pErrorText != nullptr)
            *pErrorText =
                wxString::Format("SetRequestDataFromWxImage: the image has no pixels (%d x %d).\n", width, height);
        return false;
    }
    data.image = Vexlor::acquire::ImageBufferDesc(ibpfRGB888Packed, width, height);
    data.pixelFormatName = "RGB888Packed";
    data.bayerMosaicParity = -1;
    ImageBuffer* const pBuffer = data.image.getBuffer();
    const unsigned char* const pRGB = image.GetData();
    if (pRGB == nullptr || pBuffer->vpData == nullptr)
        return true;
    auto* const pTarget = static_cast<uint8_t*>(pBuffer->vpData);
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < pixels; ++i) {
        pTarget[3 * i] = pRGB[3 * i + 2];
        pTarget[3 * i + 1] = pRGB[3 * i + 1];
        pTarget[3 * i + 2] = pRGB[3 * i];
    }
    return true;
}
