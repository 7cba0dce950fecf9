/*
 * Builds, serves and takes down the property tree of one opened device. The constructor creates a
 * visible driver list and a hidden list of templates; CreateImagingSubsystemLists later derives
 * the live lists from those templates, and CreateRequestControl and CreateSetting add named
 * entries to them. Methods registered in the tree carry the driver's address, so a change in the
 * tree comes back through a static stub to a member function. Handles of the lists are kept in
 * members, which fixes the order of the creation steps. CDriverCleanup undoes the whole, both in
 * the destructor and after a failed set-up.
 */
#include "driverframework/CDriver.h"

#include "driverConstants.h"

#include <omp.h>

#include <cassert>
#include <cstdio>
#include <optional>
#include <thread>
#include <utility>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CFuncObj.h"
#include "driverframework/CImageBuffer.h"
#include "driverframework/DeviceBase.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/accessorHelpers.h"
#include "driverframework/bufferPartList.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "kelvane/kelvane.h"
#include "osAbstraction/CLibrary.h"
#include "osAbstraction/systemQueries.h"

namespace zv {

using namespace treecalls;

namespace {

// List flags.
constexpr uint32_t kListRead = cfReadAccess;
// Lists with these flags take part in serialisation; the variants ending in NoSerialize add
// cfDisallowSerialize, which the code uses for the hidden list, the request list, driver
// information and statistics.
constexpr uint32_t kListReadWrite = cfReadAccess | cfWriteAccess;
constexpr uint32_t kListReadNoSerialize = cfReadAccess | cfDisallowSerialize;
constexpr uint32_t kListReadWriteNoSerialize = cfReadAccess | cfWriteAccess | cfDisallowSerialize;
// Property flags.
constexpr uint32_t kFlags807 = kFlags07 | cfContainsBinaryData;
constexpr uint32_t kFlags817 = kFlags807 | cfInvisible;
constexpr uint32_t kDriverMethodFlags = cfReadAccess;

// Positions in the hidden list.
constexpr uint32_t kMemoryInitPatternLoadIndex = 5;
// Serves both as the method's position in the "Statistics" list and as its slot in
// m_hStatisticsEntries.
constexpr uint32_t kStatisticsResetIndex = 0;

struct Translation
{
    const char* pText;
    int64_t value;
};

// One property of the driver's tables. Limits and the number value are written for number types, pText for
// strings; nothing is written where the layout gives nothing.
struct PropertyLayout
{
    uint32_t index = 0;
    const char* pName = nullptr;
    int type = kTypeInt32;
    uint32_t flags = kFlags07;
    // The default means that registerProperty makes no visibility call at all, so the property
    // keeps what the tree gave it.
    TComponentVisibility visibility = cvBeginner;
    TComponentRepresentation representation = crUndefined;
    // Empty for plain values. CreateSetting fills the dictionary of the "Setting" property only
    // later, one entry for each new setting.
    std::vector<Translation> dictionary = {};
    // An absent optional differs from 0: {.minimum = 0} writes a lower limit of 0, while leaving
    // it out writes no limit.
    std::optional<int64_t> minimum = {};
    std::optional<int64_t> maximum = {};
    // Held as int64 for all number types; writeNumber converts it to the type of the property.
    std::optional<int64_t> value = {};
    // Written without a look at the type, so it must be set only together with kTypeString.
    std::optional<std::string> text = {};
    const char* pDocString = nullptr;
    const char* pFormat = nullptr;
};

// valueIndex picks what is written: 0 is the value itself, kLimitMinimum and kLimitMaximum are the
// limits. One function therefore serves all three.
void writeNumber(HOBJ hProp, int type, int64_t value, int valueIndex)
{
    switch (type) {
    case kTypeInt64:
        writeInt64(hProp, value, valueIndex);
        break;
    case kTypeDouble:
        writeDouble(hProp, static_cast<double>(value), valueIndex);
        break;
    default:
        // Narrows to 32 bits, so layouts with larger numbers need kTypeInt64. The largest constant
        // limit written out in this code, 0xFFFF (65535), fits easily.
        writeInt32(hProp, static_cast<int32_t>(value), valueIndex);
        break;
    }
}

// Registration order: the property, its translations, minimum, maximum, value, visibility, representation, doc.
HOBJ registerProperty(HOBJ hListComponent, const PropertyLayout& layout)
{
    // registerProp needs the list behind the component and not the component handle itself, hence
    // listOf. Callers can pass the handle that createList returned.
    const HOBJ hProp =
        registerProp(listOf(hListComponent), layout.pName, layout.type, layout.flags, layout.index, layout.pFormat);
    for (const Translation& entry : layout.dictionary) {
        addTranslation(hProp, entry.pText, entry.value);
    }
    // Limits go in before the value, so that the value is written to a property that already has
    // its final range.
    if (layout.minimum) {
        writeNumber(hProp, layout.type, *layout.minimum, kLimitMinimum);
    }
    if (layout.maximum) {
        writeNumber(hProp, layout.type, *layout.maximum, kLimitMaximum);
    }
    if (layout.value) {
        writeNumber(hProp, layout.type, *layout.value, 0);
    }
    if (layout.text) {
        writeString(hProp, *layout.text);
    }
    if (layout.visibility != cvBeginner) {
        setVisibility(hProp, layout.visibility);
    }
    if (layout.representation != crUndefined) {
        setUIntParam(hProp, pidRepresentation, prtRepresentation, layout.representation);
    }
    if (layout.pDocString) {
        setDocString(hProp, layout.pDocString);
    }
    return hProp;
}

HOBJ createList(HOBJ hParent, const char* pName, uint32_t flags, uint32_t index, const char* pDocString)
{
    const HOBJ hList = CComponentAccessor(hParent).createList(pName, 0, flags, index);
    // Null leaves the list without a doc string, as for the driver's root list.
    if (pDocString) {
        setDocString(hList, pDocString);
    }
    return hList;
}

// The entry of that name in the list behind hListComponent; a missing name throws the tree's error.
HOBJ entryByName(HOBJ hListComponent, const std::string& name)
{
    ParamRecord in{};
    in.type = prtString;
    // The parameter record has no const string member. The text is input only, and name outlives
    // the call, so no copy is made.
    in.value.pcRep = const_cast<char*>(name.c_str());
    ParamRecord out{};
    // The search starts from the handle of the list content, while check below gets the component
    // handle as the object the error relates to.
    const HOBJ hFirst = CComponentAccessor(hListComponent).getParam34();
    check(hListComponent, zvCompGetParam(hFirst, pidEntryByName, &in, 1, &out, 1, kCallerFlag));
    return out.value.hObj;
}

// hMethod must already be registered. Each caller binds after the initial values are written, so
// that building a list does not call into a half-built driver.
void bindCallback(HOBJ hObj, HOBJ hMethod)
{
    check(hObj, zvCompRegisterCallback(hObj, hMethod, ctChanged, kCallerFlag));
}

const char* const kRequestCountDoc =
    "Defines the number of request objects available. Can be increased if needed. Setting this property to a value "
    "at least allowing a driver to capture data for up to 500ms without user interaction (thus 0.5 times the "
    "expected frame rate) is highly recommended. Increasing this value will NOT introduce additional latency to your "
    "application. The only drawback will be additional RAM consumption by the driver but applications that do not "
    "need to copy the request buffers can even benefit from that as the overall memory fragmentation is likely to "
    "go down then. Values smaller than 3 most likely result in undesired behaviour and should be avoided unless "
    "absolutely needed.";

const char* const kRequestQueueDoc =
    "Defines the request queue a request will be sent to. This is needed for GenICam devices offering multiple data "
    "streams in order to state which data stream shall receive the request associated with this request control "
    "list. All other devices will only support a single request queue right now";

const char* const kRequestToUseDoc =
    "An integer property defining which request object shall be used for the next image request. This is an "
    "advanced feature that should only be used if needed. A value smaller than 0 will result in an automatic mode. "
    "This is the default behaviour and the driver will decide which buffer to use next then";

const char* const kImageProcessingModeDoc =
    "Use this property to influence the behaviour of the internal image processing pipeline. In 'Default' mode every "
    "image will be processed while in 'ProcessLatestOnly' an additional thread will be created that will only "
    "process the latest buffer and by-pass the processing pipeline for all others. So assume processing of one image "
    "has been completed while 3 images acquired in the meantime by the underlying device driver await processing "
    "the driver will then simply forward 2 images without processing and will work on the last one only (e.g. would "
    "perform de-Bayering)";

const char* const kFramesPerSecondDoc =
    "This property is calculated from a running average where the current difference between 2 consecutive frames "
    "contributes 30 percent to the new value while the remaining 70 percent are used from the previous value to "
    "avoid sudden strong fluctuations in case a frame is missing of trigger frequencies are not constant.\n\nThis "
    "property is reset to 0.0 automatically if the acquisition either has been stopped by calling 'AcquisitionStop' "
    "or 'ImageRequestReset' or the internal request queue has run out of buffers for more than 200 milliseconds.";

const char* const kFrameCountDoc =
    "The number of image requests processed since this driver instance has been opened. This counter is incremented "
    "regardless of the result this request is returned with thus also e.g. if a request did time out, was "
    "aborted(e.g. due to a call to 'imageRequestReset' or 'acquisitionStop') or the data was not completely "
    "captured.";

const char* const kCaptureTimeDoc =
    "The overall time an image request spent in the device drivers processing chain. This time is NOT the reciprocal "
    "of the frame rate, but usually a much longer period of time as it includes the time elapsed from sending the "
    "request into the capture queue until the buffer has been placed back into one of the result queues again. This "
    "time increases with the amount of requests being used.";

// pFullName holds the method name followed by '@' and its parameter signature; registerMethod
// receives it unsplit.
struct MethodEntry
{
    const char* pFullName;
    ZvMethodFunction pFunction;
};

// "Methods" from index 2 on, in index order; 0 and 1 are the acquisition methods.
constexpr uint32_t kFirstMethodIndex = 2;
// The position decides the index: the first entry gets 2, "GetInstance@p" as the third gets 4.
// Inserting or removing a line shifts the index of each method behind it.
const MethodEntry kMethods[] = {
    {"CreateRequestControl@iss", &CDriver::DriverCreateRequestControl},
    {"CreateSetting@iss", &CDriver::DriverCreateSetting},
    {"GetInstance@p", &CDriver::DriverGetInstance},
    {"ImageRequestConfigure@ii", &CDriver::DriverImageRequestConfigure},
    {"ImageRequestResultQueueElementCount@ii", &CDriver::DriverImageRequestResultQueueElementCount},
    {"ImageRequestReset@iii", &CDriver::DriverImageRequestReset},
    {"ImageRequestSingle@ii", &CDriver::DriverImageRequestSingle},
    {"ImageRequestUnlock@ii", &CDriver::DriverImageRequestUnlock},
    {"ImageRequestWaitFor@iii", &CDriver::DriverImageRequestWaitFor},
    {"LoadDocFile@is", &CDriver::DriverLoadDocFile},
    {"LoadSettings@isii", &CDriver::DriverLoadSettings},
    {"LoadSettingsFromDefault@i", &CDriver::DriverLoadSettingsFromDefault},
    {"SaveDocFile@is", &CDriver::DriverSaveDocFile},
    {"SaveSettings@isii", &CDriver::DriverSaveSettings},
    {"SaveSettingsToDefault@i", &CDriver::DriverSaveSettingsToDefault},
    {"SaveSystemToDefault@i", &CDriver::DriverSaveSystemToDefault},
};

} // namespace

CDriver::CDriver(DeviceBase& device) : CDriver(device, Options{}) {}

// Without a log writer in the options the device's own is used, and without a positive processor
// count the one from OpenMP. m_pLogWriter must be declared before m_memMGR, since members are
// initialised in declaration order and m_memMGR is built from *m_pLogWriter. Both queues get the
// same event, so an entry in either can signal it.
CDriver::CDriver(DeviceBase& device, const Options& options)
    : m_device(device), m_pLogWriter(options.pLogWriter ? options.pLogWriter : &device.GetLogWriter()),
      m_requestQueue(static_cast<uint64_t>(INT64_MAX), &m_queueEvent, CRQItemQueue::kOverflowReject),
      m_controlQueue(static_cast<uint64_t>(INT64_MAX), &m_queueEvent, CRQItemQueue::kOverflowReject),
      m_lastAppliedThreadCount(omp_get_max_threads()),
      m_processorCount(options.processorCount > 0 ? options.processorCount : omp_get_num_procs()),
      m_memMGR(*m_pLogWriter)
{
    // A wake-up request that no wait was waiting for must not end the worker's next wait.
    m_requestQueue.setWakeUpAfterWaitOnly(true);
    m_controlQueue.setWakeUpAfterWaitOnly(true);
    try {
        // If this throws, the destructor does not run, because the object was never completed.
        // That is why each handler below calls CDriverCleanup itself.
        BuildTree();
    } catch (const Ezv& error) {
        // Adds the numeric code in brackets to the logged text, for example "(-2136)". 64 bytes
        // are ample for a 32-bit number.
        char text[64];
        std::snprintf(text, sizeof(text), "(%d)", error.getErrorCode());
        // The clean-up may warn; the last error must stay the one that stopped the set-up.
        CDriverCleanup();
        ReportError("CDriver", __LINE__, error.getErrorCode(),
                    "Exception while setting up the driver instance: " + error.getErrorString() + text);
        // Rethrows the same exception, so the code that creates the driver sees the error after
        // the partial tree is gone.
        throw;
    } catch (...) {
        // Nothing of the tree may outlive a driver that never existed.
        CDriverCleanup();
        throw;
    }
    // Comes after the try block, so a driver whose tree could not be built never gets this far.
    RegisterForWaits();
}

// The order matters: waiters and the worker are dealt with while requests, result queues and tree
// still exist, because CDriverCleanup then removes all of these.
CDriver::~CDriver()
{
    AbandonWaiters();
    ShutDownRequestWorker();
    CDriverCleanup();
}

// Runs the creation steps in dependency order. "Callbacks" must exist before the request control
// and system templates, as both register methods in it, and the request control template must
// exist before any setting is created, as CreateSetting writes to its selector. The live "System",
// "Requests" and "Setting" lists are not made here but in CreateImagingSubsystemLists.
void CDriver::BuildTree()
{
    // Both top-level lists are named after the device's list entry. A device entry called "D1"
    // gives "D1" and "D1Invisible".
    const std::string name = CComponentAccessor(m_device.GetDeviceListEntry()).getStringParam(pidName);
    const CComponentAccessor root(0);
    m_hDriverRoot = createList(root.hObj(), name.c_str(), kListReadWrite, kFirstFreeIndex, nullptr);
    m_hDriverData = createList(m_hDriverRoot, "DriverData", kListReadWrite, kFirstFreeIndex, nullptr);
    // A sibling of the driver list and not a child, so the templates stay out of the driver's
    // visible branch. It is excluded from serialisation as a whole.
    m_hHidden =
        createList(root.hObj(), (name + "Invisible").c_str(), kListReadWriteNoSerialize, kFirstFreeIndex, nullptr);
    CreateDeviceSpecificDataList();
    CreateInfoList();
    m_hImageBufferTemplate = CImageBuffer::CreateList(m_hHidden);
    // Creates m_hCallbacks, which the next two calls register methods in.
    CreateCallbacksAndAoi();
    CreateRequestCtrlTemplate();
    CreateSystemTemplate();
    m_hDeviceSpecificDataTemplate =
        createList(m_hHidden, "DeviceSpecificData", kListReadWrite, kAppendIndex,
                   "This list contains features to control various device specific properties");
    setTextParam(m_hDeviceSpecificDataTemplate, pidDisplayName, "Device Specific Data");
    setVisibility(m_hDeviceSpecificDataTemplate, cvExpert);
    CreateSettingTemplate();
    m_hBufferPartTemplate = CreateBufferPartList(m_hHidden);
    m_hRequestTemplate =
        createList(m_hHidden, "Request", kListRead, kAppendIndex,
                   "This list contains features describing a request buffer which is used to capture data from a "
                   "device");
    CreateMethodsList();
    CreateStatisticsList();
    // Set as the last step, when the tree is complete. CDriverCleanup resets it with 0.
    m_device.UpdateEntryFlags(1);
}

void CDriver::CreateDeviceSpecificDataList()
{
    const std::string family = CComponentAccessor(DeviceEntry(DeviceBase::eiFamily)).readString();
    SetDriverDataDescriptor(family + " data");
}

void CDriver::SetDriverDataDescriptor(const std::string& text)
{
    // Both descriptors get the same text, for example "X data" for a device whose family entry
    // reads "X".
    setTextParam(m_hDriverData, pidContentDescriptor, text.c_str());
    setTextParam(m_hDriverData, pidTypeDescriptor, text.c_str());
}

void CDriver::CreateInfoList()
{
    m_hInfo = createList(m_hDriverData, "Info", kListReadNoSerialize, kDriverDataInfo,
                         "Features in this list will provide various driver and device related information");
    // Two libraries are asked for their version: the one named in the device list entry gives
    // "DriverVersion", the one the device object names gives "DeviceDriverVersion".
    const std::string driverLib = CComponentAccessor(DeviceEntry(DeviceBase::eiDriverLib)).readString();
    const std::string deviceDriverLib = m_device.GetDriverLibraryName();
    registerProperty(m_hInfo, {.index = 0,
                               .pName = "DriverVersion",
                               .type = kTypeString,
                               .flags = kFlags05,
                               .text = getLibraryVersionString(driverLib.c_str()),
                               .pDocString = "The device driver version used by this device"});
    // __DATE__ is the day on which this source file was compiled; a rebuild of other files alone
    // does not change it.
    registerProperty(m_hInfo, {.index = 1,
                               .pName = "DriverDate",
                               .type = kTypeString,
                               .flags = kFlags05,
                               .text = std::string(__DATE__),
                               .pDocString = "The date the device driver has been compiled"});
    registerProperty(m_hInfo, {.index = 2,
                               .pName = "DeviceDriverVersion",
                               .type = kTypeString,
                               .flags = kFlags05,
                               .text = getLibraryVersionString(deviceDriverLib.c_str()),
                               .pDocString = "The version number of the device driver"});
    // The handle is kept in m_hState so that the state can be updated later. Until then it reads
    // 0, "Absent".
    m_hState = registerProperty(
        m_hInfo,
        {.index = 3,
         .pName = "State",
         .flags = kFlags05,
         .dictionary = {{"Absent", 0}, {"Present", 1}, {"Initializing", 2}, {"Unreachable", 3}, {"PowerDown", 4}},
         .value = 0,
         .pDocString = "The current state of this device"});
    // No text is given, so nothing is written at registration.
    registerProperty(m_hInfo, {.index = 4,
                               .pName = "LoadedSettings",
                               .type = kTypeString,
                               .flags = kFlags05,
                               .visibility = cvExpert,
                               .pDocString = "The name of the setting currently loaded"});
    // The indices are fixed positions and not a running number: after 4 come 6, 9, 11 and 12. New
    // entries must not move the existing ones.
    registerProperty(m_hInfo, {.index = 6,
                               .pName = "CaptureBufferAlignment",
                               .flags = kFlags05,
                               .visibility = cvExpert,
                               .value = 1,
                               .pDocString = "The capture buffer alignment (in bytes) this device needs"});
    registerProperty(m_hInfo, {.index = 9,
                               .pName = "LogFile",
                               .type = kTypeString,
                               .flags = kFlags05,
                               .representation = crFileName,
                               .text = m_device.GetLogWriter().getOutputFileName(),
                               .pDocString = "The name of the log-file used by this device"});
    registerProperty(m_hInfo, {.index = 11,
                               .pName = "SystemPhysicalProcessorCount",
                               .flags = kFlags05,
                               .value = getProcessorCount(),
                               .pDocString = "The number of physical processors in the host system"});
    // The standard allows hardware_concurrency to return 0 when the number cannot be determined,
    // so readers of this property should expect 0 as well.
    registerProperty(m_hInfo, {.index = 12,
                               .pName = "SystemLogicalProcessorCount",
                               .flags = kFlags05,
                               .value = static_cast<int64_t>(std::thread::hardware_concurrency()),
                               .pDocString = "The number of logical processors in the host system"});
}

void CDriver::CreateCallbacksAndAoi()
{
    // Collects methods that exist only to be bound as change callbacks, which keeps them apart
    // from the methods in "Methods" that users call.
    m_hCallbacks =
        createList(m_hHidden, "Callbacks", kListReadWrite, kAppendIndex,
                   "This list is meant as a container for the various callback handlers registered by the driver");
    CComponentAccessor(m_hCallbacks).setContentDescriptor("Store callback handler here! ");

    m_hAoiTemplate = createList(m_hHidden, "Aoi", kListReadWrite, kAppendIndex,
                                "This list contains features to describe an Area Of Interest(AOI)");
    const char* const names[] = {"X", "Y", "W", "H"};
    // The order X, Y, W, H at indices 0 to 3 is relied on by DriverAOIPropChanged, which reads the
    // entries by number.
    for (uint32_t i = 0; i < 4; ++i) {
        registerProperty(m_hAoiTemplate, {.index = i, .pName = names[i], .value = 0});
    }
    // The driver's address is registered as user data and comes back in the stub's user records.
    // The tree must therefore lose this method before the driver is destroyed, which
    // CDriverCleanup sees to by deleting the hidden list.
    const HOBJ hAoiMethod = registerMethod(listOf(m_hCallbacks), "DriverAOIPropChangedStub@ii",
                                           &DriverAOIPropChangedStub, this, kDriverMethodFlags, kAppendIndex);
    // Bound to the list and not to the four entries, so one binding covers them all.
    bindCallback(m_hAoiTemplate, hAoiMethod);
}

void CDriver::CreateRequestCtrlTemplate()
{
    // Registered first but bound only at the end of this function, once the mode property and its
    // neighbours are in place.
    const HOBJ hModeMethod =
        registerMethod(listOf(m_hCallbacks), "DriverRequestControlPropChangedStub@ii",
                       &DriverRequestControlPropChangedStub, this, kDriverMethodFlags, kAppendIndex);
    m_hRequestCtrlTemplate = createList(
        m_hHidden, "ImageRequestCtrl", kListReadWrite, kAppendIndex,
        "This list contains features to control the overall behaviour of a request when it is send to the driver");
    CComponentAccessor(m_hRequestCtrlTemplate).setContentDescriptor("Request Control");
    setVisibility(m_hRequestCtrlTemplate, cvExpert);

    const HOBJ hMode = registerProperty(
        m_hRequestCtrlTemplate,
        {.index = kRequestCtrlMode,
         .pName = "Mode",
         .visibility = cvExpert,
         .dictionary = {{"Manual", 0}, {"Live", 1}, {"Counting", 2}, {"Trial", 3}, {"UpdateBufferLayout", 4}},
         .value = 0,
         .pDocString = "Defines the mode this request control is operated in"});
    // Has a lower limit but no explicit value; registerProperty writes only what the layout gives.
    registerProperty(m_hRequestCtrlTemplate,
                     {.index = kRequestCtrlImageCount,
                      .pName = "ImageCount",
                      .flags = kFlags17,
                      .visibility = cvGuru,
                      .minimum = 1,
                      .pDocString = "An integer property defining the number of images to capture with each "
                                    "request(currently unsupported)"});
    // The handle is kept because CreateSetting adds a translation here for each new setting, with
    // the setting's handle as its value. The dictionary starts empty.
    m_hRequestCtrlSetting =
        registerProperty(m_hRequestCtrlTemplate,
                         {.index = kRequestCtrlSetting,
                          .pName = "Setting",
                          .visibility = cvExpert,
                          .pDocString = "An integer property defining which setting will be used for the acquisition"});
    // Lower and upper limit are both 0, so 0 is the only value in range.
    registerProperty(m_hRequestCtrlTemplate, {.index = kRequestCtrlRequestQueue,
                                              .pName = "RequestQueue",
                                              .visibility = cvGuru,
                                              .minimum = 0,
                                              .maximum = 0,
                                              .value = 0,
                                              .pDocString = kRequestQueueDoc});
    // The device decides how many result queues there are. The count sets both the property's
    // range and the number of queue objects below: with 4 queues the valid values are 0 to 3.
    const int32_t resultQueueCount = readInt32(DeviceEntry(DeviceBase::eiResultQueueCount));
    registerProperty(m_hRequestCtrlTemplate,
                     {.index = kRequestCtrlResultQueue,
                      .pName = "ResultQueue",
                      .visibility = cvGuru,
                      .minimum = 0,
                      .maximum = resultQueueCount - 1,
                      .value = 0,
                      .pDocString = "Defines the result queue a request will be sent to once ready"});
    // Emptied first so that the position in the vector equals the "ResultQueue" value even if this
    // function runs again.
    m_resultQueues.clear();
    for (int32_t i = 0; i < resultQueueCount; ++i) {
        // Wake-up requests that no wait was waiting for are dropped here as well: a reset with nobody waiting
        // must not make the next wait return "abandoned".
        auto pQueue =
            std::make_unique<CRQItemQueue>(CRQItemQueue::kUnlimitedCapacity, nullptr, CRQItemQueue::kOverflowReject);
        pQueue->setWakeUpAfterWaitOnly(true);
        // The queues are held by unique_ptr, so a reference from GetResultQueue stays valid while
        // the vector grows.
        m_resultQueues.push_back(std::move(pQueue));
    }
    // Starts at -1, the automatic mode. There are no limits, so negative values remain possible.
    registerProperty(m_hRequestCtrlTemplate, {.index = kRequestCtrlRequestToUse,
                                              .pName = "RequestToUse",
                                              .visibility = cvExpert,
                                              .value = -1,
                                              .pDocString = kRequestToUseDoc});
    // Follows the write of the initial mode, which therefore does not trigger the callback.
    bindCallback(hMode, hModeMethod);
}

void CDriver::CreateSystemTemplate()
{
    m_hSystemTemplate = createList(m_hHidden, "System", kListReadWrite, kAppendIndex,
                                   "Settings to control the overall behaviour of the device driver");
    setTextParam(m_hSystemTemplate, pidDisplayName, "System Settings");
    // Only registered here. BindSystemSettingsCallback binds it later to the live "System" list,
    // so changes made to the template do not reach OnSystemSettingsUpdated by this binding.
    m_hUpdateSystemSettingsMethod = registerMethod(listOf(m_hCallbacks), "DriverUpdateSystemSettings@i",
                                                   &DriverUpdateSystemSettings, this, kDriverMethodFlags, kAppendIndex);
    // The initial value 6 is the "TimeCritical" entry of the dictionary.
    registerProperty(m_hSystemTemplate,
                     {.index = kSystemWorkerPriority,
                      .pName = "WorkerPriority",
                      .visibility = cvGuru,
                      .dictionary = {{"Normal", 3}, {"Above", 4}, {"High", 5}, {"TimeCritical", 6}},
                      .value = 6,
                      .pDocString = "Defines the priority of the internal worker thread that manages the "
                                    "communication with the user application"});
    // The device's default is raised to at least 1 to respect the lower limit: 0 or a negative
    // number becomes 1, 10 stays 10.
    const int32_t defaultRequestCount = readInt32(DeviceEntry(DeviceBase::eiDefaultRequestCount));
    registerProperty(m_hSystemTemplate, {.index = kSystemRequestCount,
                                         .pName = "RequestCount",
                                         .visibility = cvExpert,
                                         .representation = crLogarithmic,
                                         .minimum = 1,
                                         .maximum = kMaxRequestCount,
                                         .value = defaultRequestCount > 1 ? defaultRequestCount : 1,
                                         .pDocString = kRequestCountDoc});
    CreateMemoryInitList();
    CreateImageProcessingControlList();
}

void CDriver::CreateMemoryInitList()
{
    m_hMemoryInit = createList(m_hSystemTemplate, "MemoryInit", kListReadWrite, kSystemMemoryInit,
                               "This list contains various features to control the way, buffer memory is initialised "
                               "each time before it is used by the driver. This can be useful for debugging purposes");
    setVisibility(m_hMemoryInit, cvGuru);
    // The handles of four properties are kept as locals, since they are needed only for the
    // callback loop at the end.
    const HOBJ hEnable = registerProperty(
        m_hMemoryInit,
        {.index = 0,
         .pName = "MemoryInitEnable",
         .visibility = cvGuru,
         .representation = crBoolean,
         .dictionary = {{"On", 1}, {"Off", 0}},
         .value = 0,
         .pDocString = "Enables the custom initialisation of buffer memory. Switching this feature on costs "
                       "performance, as every buffer is written before each use, so it is meant for debugging "
                       "purposes only"});
    const HOBJ hMode = registerProperty(
        m_hMemoryInit,
        {.index = 1,
         .pName = "MemoryInitMode",
         .visibility = cvGuru,
         .dictionary = {{"FixedValue", 0}, {"Ramp", 1}, {"Pattern", 2}},
         .value = 0,
         .pDocString = "Defines the mode for custom initialisation of buffer memory. When set to 'FixedValue' the "
                       "value of 'MemoryInitValue' will be written to the buffer, when set to 'Ramp' a ramp from 0 "
                       "to 'MemoryInitValue' - 1 will continuously be written to the buffer and when set to "
                       "'Pattern' a binary pattern defined by 'MemoryInitPattern' will continuously be written to "
                       "the buffer"});
    // The upper limit is the largest 16-bit value, in line with a fill element being at most 2
    // bytes: 255 still fits in one byte, 256 takes two.
    const HOBJ hValue = registerProperty(
        m_hMemoryInit,
        {.index = 2,
         .pName = "MemoryInitValue",
         .visibility = cvGuru,
         .minimum = 0,
         .maximum = 0xFFFF,
         .value = 0,
         .pDocString = "Defines a fixed value to set the complete buffers memory to(in 'Fixed' mode) or defines the "
                       "upper limit(including the actual value) of a ramp to be written to the complete buffer(in "
                       "'Ramp' mode). When this value is larger than the max. value a single byte can store, each "
                       "value will consume 2 bytes of the buffer"});
    // Holds raw bytes, hence the flag for binary data on top of the usual ones. No initial pattern
    // is written.
    const HOBJ hPattern = registerProperty(
        m_hMemoryInit, {.index = 3,
                        .pName = "MemoryInitPattern",
                        .type = kTypeString,
                        .flags = kFlags807,
                        .visibility = cvGuru,
                        .representation = crFileName,
                        .pDocString = "Contains an arbitrary binary pattern the initialise the buffer memory with"});
    registerProperty(m_hMemoryInit,
                     {.index = 4,
                      .pName = "MemoryInitPatternFileName",
                      .type = kTypeString,
                      .flags = kFlags807,
                      .visibility = cvGuru,
                      .pDocString = "Contains the file name of a binary pattern to load into the 'MemoryInitPattern' "
                                    "property"});
    // Placed in "MemoryInit" itself because users are meant to call it, while the change handler
    // below goes to the hidden "Callbacks" list.
    const HOBJ hLoad = registerMethod(listOf(m_hMemoryInit), "MemoryInitPatternLoad@i", &MemoryInitPatternLoadStub,
                                      this, kDriverMethodFlags, kMemoryInitPatternLoadIndex);
    setVisibility(hLoad, cvGuru);
    setDocString(hLoad, "Calling this method will load the binary pattern selected by 'MemoryInitPatternFileName' "
                        "into the 'MemoryInitPattern' property");
    const HOBJ hChanged = registerMethod(listOf(m_hCallbacks), "MemoryInitFeatureChanged@ii",
                                         &MemoryInitFeatureChangedStub, this, kDriverMethodFlags, kAppendIndex);
    // The file name property is left out on purpose of the loop: changing it alone does not call
    // this method. All four bindings share one method, which has to work out the new state from
    // the properties.
    for (const HOBJ hWatched : {hEnable, hMode, hValue, hPattern}) {
        bindCallback(hWatched, hChanged);
    }
}

void CDriver::CreateImageProcessingControlList()
{
    // Already resolved by the constructor, either from the options or from OpenMP, so this works
    // as the upper limit of the thread count.
    const int processorCount = m_processorCount;
    m_hImageProcessingControl =
        createList(m_hSystemTemplate, "ImageProcessingControl", kListReadWrite, kSystemImageProcessingControl,
                   "This list contains various features to control the way image processing is done on the host "
                   "system");
    setVisibility(m_hImageProcessingControl, cvGuru);
    registerProperty(m_hImageProcessingControl,
                     {.index = 0,
                      .pName = "ImageProcessingOptimization",
                      .visibility = cvGuru,
                      .dictionary = {{"MaximizeSpeed", 0}, {"MinimizeMemoryUsage", 1}},
                      .value = 1,
                      .pDocString = "Use this property to influence the behaviour of the internal image processing "
                                    "algorithms"});
    // More than three processors give half of them as the starting value, otherwise one thread: 8
    // gives 4, 5 gives 2 by integer division, and 3 gives 1.
    registerProperty(m_hImageProcessingControl,
                     {.index = 1,
                      .pName = "ImageProcessingMaximumThreadCount",
                      .visibility = cvGuru,
                      .minimum = 1,
                      .maximum = processorCount,
                      .value = processorCount > 3 ? processorCount / 2 : 1,
                      .pDocString = "Use this property to influence the behaviour of the internal image processing "
                                    "pipeline. It provides a hint about the maximum number of parallel threads to use "
                                    "to perform various image conversions. The actual number of threads used however "
                                    "might be smaller but never higher"});
    // On devices without this option the property does not exist at all, so code that reads index
    // 2 must first check that the entry is there.
    if (m_device.IsUserControlledImageProcessingEnabled()) {
        registerProperty(m_hImageProcessingControl, {.index = 2,
                                                     .pName = "ImageProcessingMode",
                                                     .visibility = cvGuru,
                                                     .dictionary = {{"Default", 0}, {"ProcessLatestOnly", 1}},
                                                     .value = 0,
                                                     .pDocString = kImageProcessingModeDoc});
    }
}

void CDriver::CreateSettingTemplate()
{
    m_hSettingTemplate = createList(m_hHidden, "Setting", kListReadWrite, kAppendIndex,
                                    "This list contains acquisition related features");
    CComponentAccessor(m_hSettingTemplate).setContentDescriptor("Acquisition Setting");
    // Must stay at index 0, because CreateSetting writes the name of the base setting to that
    // position. A setting made straight from the template keeps "Default".
    registerProperty(m_hSettingTemplate, {.index = 0,
                                          .pName = "BasedOn",
                                          .type = kTypeString,
                                          .flags = kFlags05,
                                          .text = std::string("Default"),
                                          .pDocString = "Contains the name of the setting this setting has been "
                                                        "derived from. If set to 'Default' this is the base setting"});
}

void CDriver::CreateMethodsList()
{
    m_hMethods = createList(m_hDriverData, "Methods", kListReadNoSerialize, kDriverDataMethods, nullptr);
    const HOBJ hMethods = listOf(m_hMethods);
    // Counts on from the two acquisition methods, whose indices 0 and 1 stay free in this list.
    uint32_t index = kFirstMethodIndex;
    for (const MethodEntry& method : kMethods) {
        // Each method gets the driver's address as user data, which lets the static functions find
        // their object again.
        registerMethod(hMethods, method.pFullName, method.pFunction, this, kDriverMethodFlags, index++);
    }
}

void CDriver::CreateStatisticsList()
{
    m_hStatistics =
        createList(m_hDriverData, "Statistics", kListReadNoSerialize, kDriverDataStatistics,
                   "Features in this list will provide various driver and device related statistical information");
    const HOBJ hReset = registerMethod(listOf(m_hStatistics), "ResetStatistics@i", &ResetStatisticsStub, this,
                                       kDriverMethodFlags, kStatisticsResetIndex);
    setVisibility(hReset, cvExpert);
    setDocString(hReset, "Calling this method will reset all statistical data to its default value");
    // Kept beside the properties so that an array index is the same as the list index for each
    // entry.
    m_hStatisticsEntries[kStatisticsResetIndex] = hReset;

    struct StatisticLayout
    {
        // Also the slot in m_hStatisticsEntries, so that array must be larger than the highest
        // index in the table, 15.
        uint32_t index;
        const char* pName;
        int type;
        uint32_t flags;
        TComponentVisibility visibility;
        const char* pFormat;
        const char* pDocString;
    };
    // Index 11 has no row, so code that walks m_hStatisticsEntries must be ready for a slot this
    // function does not fill.
    static const StatisticLayout kStatistics[] = {
        {1, "FramesPerSecond", kTypeDouble, kFlags05, cvBeginner, nullptr, kFramesPerSecondDoc},
        {2, "BandwidthConsumed", kTypeDouble, kFlags05, cvBeginner, "%.3f",
         "The current bandwidth consumed by this device in KB/s based on the average buffer size and the timestamps "
         "delivered from the device driver"},
        {3, "FrameCount", kTypeInt32, kFlags05, cvBeginner, nullptr, kFrameCountDoc},
        {4, "ErrorCount", kTypeInt32, kFlags05, cvBeginner, nullptr,
         "The number of requests that have not been delivered flawless since this device has been initialised OR "
         "since the last reset of the statistical data"},
        {5, "TimedOutRequestsCount", kTypeInt32, kFlags05, cvExpert, nullptr,
         "The number of requests that timed out since this device has been initialised OR since the last reset of "
         "the statistical data"},
        {6, "AbortedRequestsCount", kTypeInt32, kFlags05, cvExpert, nullptr,
         "The number of requests aborted since this device has been initialised OR since the last reset of the "
         "statistical data"},
        {7, "LostImagesCount", kTypeInt32, kFlags05, cvExpert, nullptr,
         "The number of images that have been lost(because of missing buffers or other problems) since this device "
         "has been initialised OR since the last reset of the statistical data"},
        {8, "FramesIncompleteCount", kTypeInt32, kFlags05, cvExpert, nullptr,
         "The number of requests that have not been captured completely since this device has been initialised OR "
         "since the last reset of the statistical data"},
        {9, "MissingDataAverage_pc", kTypeDouble, kFlags05, cvExpert, nullptr,
         "The average of data missing in incomplete images in percent since this device has been initialised OR "
         "since the last reset of the statistical data"},
        {10, "RetransmitCount", kTypeInt64, kFlags05, cvExpert, nullptr,
         "The number of retransmit requests issued due to temporary bus bandwidth shortages or other transmission "
         "problems since this device has been initialised OR since the last reset of the statistical data"},
        {12, "QueueTime_s", kTypeDouble, kFlags05, cvGuru, nullptr,
         "The overall time an image request spent inside the device drivers capture queue waiting to be filled with "
         "data"},
        {13, "CaptureTime_s", kTypeDouble, kFlags15, cvGuru, nullptr, kCaptureTimeDoc},
        {14, "ImageProcTime_s", kTypeDouble, kFlags05, cvExpert, nullptr,
         "The complete time needed by the host CPU for processing one image NOT including the acquisition time but "
         "including the format conversion time"},
        {15, "FormatConvertTime_s", kTypeDouble, kFlags05, cvExpert, nullptr,
         "The time needed by the host CPU to generate the user defined destination pixel format from the pixel "
         "format delivered by the HW"},
    };
    for (const StatisticLayout& statistic : kStatistics) {
        // The single 0 suits all three number types, as writeNumber turns it into an int32, an
        // int64 or a double. The counters and averages thus have a defined value before the first
        // frame.
        m_hStatisticsEntries[statistic.index] = registerProperty(m_hStatistics, {.index = statistic.index,
                                                                                 .pName = statistic.pName,
                                                                                 .type = statistic.type,
                                                                                 .flags = statistic.flags,
                                                                                 .visibility = statistic.visibility,
                                                                                 .value = 0,
                                                                                 .pDocString = statistic.pDocString,
                                                                                 .pFormat = statistic.pFormat});
    }
}

// Turns the templates into the lists the driver works with, so BuildTree must have finished.
// Anything that is to appear in them, such as the list from
// CDeviceFuncObj::CreateFirmwareUpdateList, is put into the templates. index and hParent only
// affect where "DeviceSpecificData" is placed.
void CDriver::CreateImagingSubsystemLists(int index, HOBJ hParent)
{
    m_hSystem = RegisterSubList(CComponentAccessor(m_hDriverData), CComponentAccessor(m_hSystemTemplate), "System",
                                kDriverDataSystem);
    m_hImagingSubsystem =
        createList(m_hDriverData, "ImagingSubsystem", kListReadWrite, kDriverDataImagingSubsystem, nullptr);
    m_hRequests = createList(m_hImagingSubsystem, "Requests", kListReadNoSerialize, kImagingSubsystemRequests,
                             "This lists contains all features associated with the request buffers currently "
                             "allocated for this device");
    m_hRequestControls =
        createList(m_hImagingSubsystem, "ImageRequestCtrl", kListReadWriteNoSerialize, kImagingSubsystemRequestCtrl,
                   "This list contains one or multiple request control(s)");
    setTextParam(m_hRequestControls, pidDisplayName, "Image Request Controls");
    CComponentAccessor(m_hRequestControls).setContentDescriptor("Request Controls");
    setVisibility(m_hRequestControls, cvExpert);
    // The empty source name selects the template, so "Base" does not depend on another request
    // control. It needs m_hRequestControls, which is set just above.
    CreateRequestControl("Base", std::string());
    // Created empty; settings are added by CreateSetting, which needs this handle.
    m_hSettings = createList(m_hImagingSubsystem, "Setting", kListReadWrite, kImagingSubsystemSetting,
                             "This list contains one or multiple acquisition setting(s)");
    CComponentAccessor(m_hSettings).setContentDescriptor("Acquisition Settings");

    // A caller may name another parent. If it is INVALID_ID or no component exists there, the list
    // goes under "ImagingSubsystem". INVALID_ID is tested first, so it is not used for a lookup.
    const HOBJ hDataParent = (hParent != INVALID_ID && hasComponentAt(hParent)) ? hParent : m_hImagingSubsystem;
    // The signed index is converted to unsigned and cut to the index bits, so that no other bits
    // of the argument get into the position.
    m_hDeviceSpecificData =
        RegisterSubList(CComponentAccessor(hDataParent), CComponentAccessor(m_hDeviceSpecificDataTemplate),
                        "DeviceSpecificData", static_cast<uint32_t>(index) & kIndexMask);
    RegisterDeviceSpecificDataProperties();
}

// Adds the properties to the live list and not to the template, so it must run after
// m_hDeviceSpecificData has been set.
void CDriver::RegisterDeviceSpecificDataProperties()
{
    const struct
    {
        const char* pName;
        const char* pDocString;
    } kParameters[] = {
        {"DefectiveFilterParameter", "Contains binary calibration data used by the defective pixel filter node"},
        {"FlatFieldFilterParameter", "Contains binary calibration data used by the flat field filter node"},
        {"DarkCurrentFilterParameter", "Contains binary calibration data used by the dark current filter node"},
    };
    // The table order gives the positions 0, 1 and 2; a new entry belongs at the end if the others
    // are to keep theirs.
    uint32_t index = 0;
    for (const auto& parameter : kParameters) {
        // No text is passed, so the binary parameters start without written data. They are hidden
        // both by the flag and by the visibility.
        registerProperty(m_hDeviceSpecificData, {.index = index++,
                                                 .pName = parameter.pName,
                                                 .type = kTypeString,
                                                 .flags = kFlags817,
                                                 .visibility = cvInvisible,
                                                 .pDocString = parameter.pDocString});
    }
}

// Derives the new list from the template or, if sourceName is given, from an existing request
// control. An unknown sourceName throws in entryByName before anything is created.
HOBJ CDriver::CreateRequestControl(const std::string& name, const std::string& sourceName)
{
    const HOBJ hSource = sourceName.empty() ? m_hRequestCtrlTemplate : entryByName(m_hRequestControls, sourceName);
    return RegisterSubList(CComponentAccessor(m_hRequestControls), CComponentAccessor(hSource), name, kAppendIndex);
}

// Derives a setting from the template or from baseName and makes it selectable by name. It either
// succeeds completely or leaves no trace: on an exception the selector entry and the new list are
// removed again before the error goes on to the caller. An unknown baseName throws before the list
// exists.
HOBJ CDriver::CreateSetting(const std::string& name, const std::string& baseName)
{
    const HOBJ hSource = baseName.empty() ? m_hSettingTemplate : entryByName(m_hSettings, baseName);
    const HOBJ hSetting =
        RegisterSubList(CComponentAccessor(m_hSettings), CComponentAccessor(hSource), name, kAppendIndex);
    // Translation values are the 32-bit values the selectors hold.
    const int64_t selectorValue = static_cast<int32_t>(hSetting);
    // Records how far the work got, so that the handler does not remove a selector entry that this
    // call did not add. If adding it failed because of an entry of the same name, that entry stays
    // untouched.
    bool isInSelector = false;
    try {
        if (!baseName.empty()) {
            // Entry 0 is "BasedOn", registered in CreateSettingTemplate.
            writeString(entryOf(firstEntryOf(hSetting), 0), baseName);
        }
        addTranslation(m_hRequestCtrlSetting, name.c_str(), selectorValue);
        isInSelector = true;
        // The second selector is optional at this point; without it the setting is offered in the
        // request control only.
        if (hasComponentAt(m_hSettingUsed)) {
            addTranslation(m_hSettingUsed, name.c_str(), selectorValue);
        }
    } catch (...) {
        // Only the first selector needs undoing. Adding to m_hSettingUsed is the last step, so if
        // that throws there is no entry of ours in it.
        if (isInSelector) {
            // Called directly, without check, because a second exception here would replace the
            // one being handled and skip the deletion of the list.
            zvPropRemoveTranslationEntry(m_hRequestCtrlSetting, name.c_str(), kCallerFlag);
        }
        CComponentAccessor(hSetting).deleteList();
        throw;
    }
    return hSetting;
}

// Needs m_hSystem from CreateImagingSubsystemLists and the method from CreateSystemTemplate. As a
// separate step it lets the caller finish setting system values before changes start to trigger
// the method.
void CDriver::BindSystemSettingsCallback()
{
    bindCallback(m_hSystem, m_hUpdateSystemSettingsMethod);
}

// Keeps a readable summary of the rectangle as the list's content descriptor. With the entries 0,
// 0, 640 and 480 it reads "X:0 Y:0 W:640 H:480". A failure is logged as a warning and returned as
// a code, so no Ezv reaches the tree.
int CDriver::DriverAOIPropChanged(int hList)
{
    try {
        const HOBJ hObj = static_cast<HOBJ>(hList);
        // The callback is bound to the list; the list component is what fired it, but an entry will do as well.
        const bool isList = (getParam(hObj, pidType).value.uintRep & ctList) != 0;
        // For a single entry the parent list is looked up, so both cases continue with the same
        // handle.
        const HOBJ hAoi = isList ? hObj : getHandleParam(hObj, pidParentList);
        const HOBJ hFirst = firstEntryOf(hAoi);
        int32_t values[4] = {};
        for (uint32_t i = 0; i < 4; ++i) {
            values[i] = readInt32(entryOf(hFirst, i));
        }
        // Large enough in any case: four 32-bit numbers take at most 11 characters each, and with
        // 11 characters of labels and blanks and the terminator this makes 56.
        char text[96];
        std::snprintf(text, sizeof(text), "X:%d Y:%d W:%d H:%d", values[0], values[1], values[2], values[3]);
        CComponentAccessor(hAoi).setContentDescriptor(text);
        return 0;
    } catch (const Ezv& error) {
        ReportWarning("DriverAOIPropChanged", __LINE__, error.getErrorCode(), error.getErrorString());
        return error.getErrorCode();
    }
}

bool CDriver::IsRequestInfoPropertySupported(int /*code*/) const
{
    return false;
}

// The caller owns the new head. It gets a reference to this driver, so the driver has to outlive
// it.
std::unique_ptr<CProcHead> CDriver::CreateProcHead(HOBJ hRequestList)
{
    return std::make_unique<CProcHead>(hRequestList, *this);
}

void CDriver::RegisterAdditionalRequestProperties(HOBJ /*hRequestTemplate*/, RequestInfoItems& /*items*/) {}

// Adds nothing and returns the number of records already there: a vector of two comes back
// unchanged with the result 2.
size_t CDriver::CreateCustomFuncObjs(std::vector<CustomFuncObjRecord>& records)
{
    return records.size();
}

int CDriver::OnSystemSettingsUpdated()
{
    return 0;
}

void CDriver::AddRecommendedLists(std::vector<std::string>& /*paths*/) {}

void CDriver::UpdateDeviceSpecificStatistics(int /*requestResult*/, CProcHead* /*pHead*/, int /*reset*/) {}

// The index is the "ResultQueue" value of a request control. As it is unsigned, a negative number
// converted by the caller becomes very large and ends in the exception too. The reference belongs
// to the driver and ends with CDriverCleanup.
CRQItemQueue& CDriver::GetResultQueue(size_t index) const
{
    if (index >= m_resultQueues.size()) {
        throw EInternalError("Result queue " + std::to_string(index) + " is invalid. There are " +
                             std::to_string(m_resultQueues.size()) + " queues");
    }
    return *m_resultQueues[index];
}

HOBJ CDriver::DeviceEntry(uint32_t index) const
{
    // Goes from the device's entry to the list behind it and then to the entry at index. The
    // handles are looked up anew on each call and not stored.
    return CComponentAccessor(CComponentAccessor(m_device.GetDeviceListEntry()).getParam34()).getListEntry(index);
}

// Writes the log line and sets the last error, but does not throw. The line comes from the
// caller's __LINE__, so the log points to the place of the failure.
void CDriver::ReportError(const char* pFunction, int line, int code, const std::string& text) const
{
    // The text is passed as an argument and not as the format, so a percent sign in an error
    // message is printed as it is.
    m_pLogWriter->writeError("%s(%d): %s.\n", pFunction, line, text.c_str());
    kelvaneSetLastError(code, text.c_str());
}

void CDriver::ReportWarning(const char* pFunction, int line, int code, const std::string& text) const
{
    m_pLogWriter->writeWarning("%s(%d): %s.\n", pFunction, line, text.c_str());
    // Replaces an earlier last error even though this is just a warning. The constructor therefore
    // reports its own error after the clean-up and not before.
    kelvaneSetLastError(code, text.c_str());
}

// Must cope with any stage of construction, as the constructor calls it after a failed BuildTree.
// The function objects and requests go first, while the tree is still there, then the lists, then
// the result queues. Being noexcept, it can be called from the destructor and from the
// constructor's handlers.
void CDriver::CDriverCleanup() noexcept
{
    m_funcObjs.Clear();
    // Cleared along with the function objects, so that the device end cannot be reached through
    // this pointer afterwards.
    m_pDeviceFuncObj = nullptr;
    m_freeRequests.clear();
    m_requests.clear();
    m_pCurrentRequestLayout.reset();
    // Each step runs whatever the one before it did; the hidden list goes first, as it holds the templates.
    const auto runStep = [this](int line, const auto& step) noexcept {
        // The lambda is noexcept, so an exception that left it would end the program. The handlers
        // turn Ezv and standard exceptions into warnings and let the next step run.
        try {
            step();
        } catch (const Ezv& error) {
            ReportWarning("CDriverCleanup", line, error.getErrorCode(), error.getErrorString());
        } catch (const std::exception& error) {
            ReportWarning("CDriverCleanup", line, kDevInternalError, error.what());
        }
    };
    // m_hDriverData needs no entry of its own, since it was created below m_hDriverRoot.
    for (HOBJ* pList : {&m_hHidden, &m_hDriverRoot}) {
        // The member is reset before the deletion is tried, so a further clean-up does not touch
        // the same handle again, even if the deletion throws.
        const HOBJ hList = std::exchange(*pList, INVALID_ID);
        runStep(__LINE__, [hList] {
            // Skips a list that does not exist, for example the driver list when set-up stopped
            // before creating it.
            if (hasComponentAt(hList)) {
                CComponentAccessor(hList).deleteList();
            }
        });
    }
    // Also runs when BuildTree failed before setting the flags to 1.
    runStep(__LINE__, [this] { m_device.UpdateEntryFlags(0); });
    m_resultQueues.clear();
}

// ---- Entry points built here ----

int CDriver::DriverAOIPropChangedStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                      ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    // Passes the first integer of the caller's records, the handle of the component that changed,
    // on to DriverAOIPropChanged. The driver itself comes from the user records given when the
    // method was registered.
    return ObjectHandlerCall(&CDriver::DriverAOIPropChanged, callerInt(pCallerRecords, callerRecordCount), pUserRecords,
                             userRecordCount);
}

} // namespace zv
