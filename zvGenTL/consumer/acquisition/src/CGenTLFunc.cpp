// Construction and destruction of the acquisition function object, its sensor look-up, pixel format table and commands.
#include "gentlconsumer/CGenTLFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/GenTLEvent.h"
#include "gentlconsumer/GenTLPortRemoteDevice.h"
#include "gentlconsumer/GenTLProducerAdapter.h"
#include "gentlconsumer/defectivePixelData.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/nodeMapLookups.h"
#include "gentlconsumer/productModelTable.h"
#include "gentlconsumer/sensorInfoTable.h"
#include "gentlconsumer/threadNames.h"
#include "kelvane/kelvane.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace zv {
namespace {

using treecalls::existsAt;
using treecalls::readInt32;

constexpr const char* kClassName = "CGenTLFunc";
// Appended to the device serial by threadName, so the listener of each opened device can be told
// apart in a debugger's thread list.
constexpr const char* kEventListenerThreadName = "C_EV";
// Source lines the messages of the constructor and the command call carry.
constexpr uint32_t kPropertyChangedStubPosition = 0xFFFF;
// Frequencies arrive in ticks per second; dividing by this gives ticks per microsecond, e.g.
// 125000000 Hz becomes 125.0.
constexpr double kTicksPerMicrosecondDivisor = 1000000.0;

// The adapter with the two switches the function object sets from the device-list entry.
class RemoteDeviceAdapter : public GenICamAdapterRemoteDevice
{
public:
    using GenICamAdapterRemoteDevice::GenICamAdapterRemoteDevice;

    // Both setters write members inherited from the adapter, so they can be called only while the
    // concrete type is still at hand, as in BuildFromDevice.
    void setCreateNotImplementedFeatures(bool create) { m_boCreateNotImplementedFeatures = create; }
    void setReturnHandlerErrors(bool report) { m_boReturnHandlerErrors = report; }
};

// Runs in the constructor's initializer list, so a missing driver or a device of another type
// throws before the constructor body starts and before there is anything to release. The
// dynamic_cast is the type check: a static cast would accept any device.
DevicePelkan* devicePelkanOf(CDriver* pDriver)
{
    if (pDriver == nullptr)
        throw EInternalError("CGenTLFunc: no driver object");
    auto* pDevice = dynamic_cast<DevicePelkan*>(&pDriver->GetDevice());
    if (pDevice == nullptr)
        throw EInternalError("CGenTLFunc: the driver's device is no GenTL device");
    return pDevice;
}

// Decides two things in BuildFromDevice: whether the port is opened for writing and whether the
// acquisition stop command is sent. Every other access value counts as read-only.
bool isControlAccess(int32_t grantedAccess)
{
    return grantedAccess == DEVICE_ACCESS_CONTROL || grantedAccess == DEVICE_ACCESS_EXCLUSIVE;
}

// The IDs of devices of no known family whose not-implemented features stay hidden.
bool hidesNotImplementedFeatures(const std::string& deviceID)
{
    // Matching works on a lower-case copy, so the case of the ID does not matter. The first
    // pattern must stand at the start ("GVS-1" matches, "x-gvs" does not), the other two may stand
    // anywhere. The lambda takes unsigned char because tolower is undefined for negative char
    // values.
    std::string lower = deviceID;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.rfind("gvs", 0) == 0 || lower.find("zvnerra") != std::string::npos ||
           lower.find("krv_ca-") != std::string::npos;
}

std::string threadName(const std::string& prefix, const char* pName)
{
    // Only the prefix is cut, never the role name. "C_EV" takes 4 bytes, so at most
    // kMaxThreadNameBytes - 4 bytes of the serial remain. pName must not be longer than the limit,
    // or the unsigned subtraction wraps around.
    const size_t room = kMaxThreadNameBytes - std::char_traits<char>::length(pName);
    return prefix.substr(0, room) + pName;
}

} // namespace

std::string RemoteDeviceStatisticsFileName(const std::string& serial)
{
    // The serial comes from the device and becomes part of a file name, so characters a file
    // system refuses are replaced by '@' first.
    std::string cleaned = serial;
    replaceInvalidFileNameCharacters(cleaned, '@');
    // A name part of dots only is replaced as a whole, with its length kept: ".." gives
    // "statistics.@@.txt". An empty serial is left alone and gives "statistics..txt".
    if (!cleaned.empty() && cleaned.find_first_not_of('.') == std::string::npos)
        cleaned.assign(cleaned.size(), '@');
    return "statistics." + cleaned + ".txt";
}

// Reopens the device with the desired access, builds everything that depends on its description,
// then reads the time stamp factor and starts the event listener. Throws EAccessDenied when the
// device cannot be opened, and EInternalError or the original exception when the build fails.
CGenTLFunc::CGenTLFunc(CDriver* pDriver)
    : CCameraDeviceFuncObj(pDriver), m_pProducer(nullptr), m_pDevicePelkan(devicePelkanOf(pDriver))
{
    m_pProducer = m_pDevicePelkan->GetProducer();
    m_pDevicePelkan->Close();
    if (m_pDevicePelkan->Open(m_pDevicePelkan->GetDesiredAccess()) != 0) {
        // The producer's error text is fetched directly after the failed Open, because a later
        // producer call could replace it.
        std::string producerText;
        const GC_ERROR producerCode = m_pProducer->GetLastErrorText(&producerText);
        const std::string desiredAccess =
            CComponentAccessor(m_pDevicePelkan->GetEntryHandle(DevicePelkan::eiDesiredAccess)).readValueAsString();
        throw EAccessDenied(sprintf("Failed to obtain the desired access(%s): GenTL producer reported: '%s'(%d)",
                                    desiredAccess.c_str(), producerText.c_str(), producerCode));
    }
    // C++ runs no destructor for an object whose constructor throws, so each handler has to call
    // ReleaseConstructionResources itself before it leaves.
    try {
        BuildFromDevice();
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: ERROR: %s(%d)\n", kClassName, e.getErrorString().c_str(), e.getErrorCode());
        ReleaseConstructionResources();
        throw;
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, kClassName, __LINE__, GetLogWriter());
        ReleaseConstructionResources();
        // GenICam exceptions are turned into the driver's own exception type here, so code that
        // handles only Ezv still sees the failure; the description text is carried over.
        throw EInternalError(e.GetDescription());
    } catch (...) {
        ReleaseConstructionResources();
        throw;
    }
    // Needs the node map and the device handle, hence after the build. It handles Ezv and GenICam
    // exceptions itself and falls back to a default factor, so a device that names no frequency
    // can still be used.
    ReadTimestampFrequency();
    StartEventListenerThread();
}

// Tears down in reverse order of dependency: threads, remote device event, stream channels,
// callback method, adapter, port, and the device last, since the streams and the port work on its
// handles.
CGenTLFunc::~CGenTLFunc()
{
    // The threads first: they use everything below.
    try {
        StopAllAcquisitionActivity();
    } catch (...) {
        GetLogWriter().writeError("%s: ERROR: the shut-down of the threads failed\n", "~CGenTLFunc");
    }
    // StopAllAcquisitionActivity catches what the stops throw; the joins do not throw.
    m_pRemoteDeviceEvent.reset();
    // Each channel revokes its buffers and closes its stream before the device closes.
    m_streamChannels.DestroyAll();
    // An exception that escapes a destructor ends the process. A failure here is therefore logged,
    // and the remaining steps still run.
    try {
        // The stub method calls into the adapter: it goes first.
        if (m_hPropertyChangedStub != INVALID_ID && existsAt(m_hPropertyChangedStub))
            CComponentAccessor(m_hPropertyChangedStub).unregister();
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: ERROR: %s(%d)\n", "~CGenTLFunc", e.getErrorString().c_str(), e.getErrorCode());
    }
    m_hPropertyChangedStub = INVALID_ID;
    // The adapter was built with a raw pointer to the port, so it has to go before the port does.
    m_pGenICamAdapter.reset();
    m_pRemoteDevicePort.reset();
    m_pDefectivePixelFeatures.reset();
    try {
        m_pDevicePelkan->Close();
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: ERROR: %s(%d)\n", "~CGenTLFunc", e.getErrorString().c_str(), e.getErrorCode());
    }
}

// Turns the opened device's description into a node map and binds all feature groups to it. The
// order matters: the port exists before the adapter that uses it, and the node map before anything
// is bound. Exceptions pass to the constructor, which releases what was built so far.
void CGenTLFunc::BuildFromDevice()
{
    std::string description;
    bool isZipped = false;
    if (!m_pDevicePelkan->GetSelectedDeviceDescription(description, isZipped))
        throw EInternalError("Failed to read description data from device");
    // An XML text comes with a terminating zero byte; the node map takes the text before it.
    if (!isZipped)
        description.resize(std::min(description.size(), description.find('\0')));

    // Kept as a member because StartEventListenerThread later uses it as the thread name's prefix;
    // here it also names the statistics file that port and adapter share.
    m_serial = m_pDevicePelkan->GetSerial();
    const std::string statisticsName = RemoteDeviceStatisticsFileName(m_serial);
    // The access actually granted is read, not the desired one, as the two may differ.
    const int32_t grantedAccess = readInt32(m_pDevicePelkan->GetEntryHandle(DevicePelkan::eiGrantedAccess));
    m_pRemoteDevicePort =
        std::make_unique<GenTLPortRemoteDevice>(m_pProducer, m_pDevicePelkan->GetPortHandle(), statisticsName);
    // Without control access the port is marked read-only, so the node map does not offer features
    // as writable that the device would refuse to change.
    m_pRemoteDevicePort->SetAccessMode(isControlAccess(grantedAccess) ? GenApi::RW : GenApi::RO);

    // The adapter's log writer is only read through its const interface.
    auto pAdapter = std::make_unique<RemoteDeviceAdapter>(
        description, isZipped, const_cast<ILogMsgWriter*>(&GetLogWriter()), m_pRemoteDevicePort.get(), statisticsName);
    // Ownership moves to a member that knows only the base type, while the two setters exist only
    // on the derived class; the reference keeps them reachable. It stays valid because the move
    // transfers the pointer and not the object.
    RemoteDeviceAdapter& adapter = *pAdapter;
    m_pGenICamAdapter = std::move(pAdapter);
    const HOBJ hReportLowLevelErrors = m_pDevicePelkan->GetEntryHandle(DevicePelkan::eiReportLowLevelErrors);
    // The entry may be absent, in which case its handle is INVALID_ID; the first test keeps
    // readInt32 from being called on it, and errors then stay unreported.
    adapter.setReturnHandlerErrors(hReportLowLevelErrors != INVALID_ID && readInt32(hReportLowLevelErrors) == 1);
    // Only devices of family code 0 are judged by their ID; for all others the adapter keeps its
    // own setting.
    if (m_pDevicePelkan->GetFamilyCode() == 0)
        adapter.setCreateNotImplementedFeatures(!hidesNotImplementedFeatures(m_pDevicePelkan->GetDeviceID()));

    const GenApi::CNodeMapRef& nodeMap = adapter.GetNodeMap();
    m_mandatoryFeatures.Bind(nodeMap._GetNodeMap());
    // Missing or unreadable mandatory features lead to a warning only. The object is still built,
    // which is why the code below tests each feature before it uses it.
    if (!m_mandatoryFeatures.IsComplete()) {
        std::ostringstream report;
        AppendMandatoryFeatureReport(m_mandatoryFeatures.m_missing, "missing", report);
        AppendMandatoryFeatureReport(m_mandatoryFeatures.m_unreadable, "not readable", report);
        GetLogWriter().writeWarning("%s: %s\n", kClassName, report.str().c_str());
    }

    // An unreadable pixel format leaves the table empty instead of failing the construction.
    if (IsNodeReadable(m_mandatoryFeatures.m_pPixelFormat)) {
        GenApi::gcstring_vector symbolics;
        m_mandatoryFeatures.m_pPixelFormat->GetSymbolics(symbolics);
        for (const std::string& symbolic : symbolics)
            AddPixelFormatHashTableEntry(m_mandatoryFeatures.m_pPixelFormat->GetEntryByName(symbolic));
        LogPixelFormatHashTable();
    }

    m_chunkFeatures.Bind(nodeMap._GetNodeMap());

    if (IsNodeReadable(m_mandatoryFeatures.m_pAcquisitionMode)) {
        // GetEntryByName gives null for a mode the device does not offer, so both entries have to
        // be tested before use.
        m_pMultiFrameEntry = m_mandatoryFeatures.m_pAcquisitionMode->GetEntryByName("MultiFrame");
        m_pSingleFrameEntry = m_mandatoryFeatures.m_pAcquisitionMode->GetEntryByName("SingleFrame");
    }
    m_pAcquisitionFrameCount = GetImplementedNode(nodeMap, "AcquisitionFrameCount");

    // The registered method calls into the adapter. The handle is kept so that both the destructor
    // and ReleaseConstructionResources can unregister it before the adapter is destroyed.
    m_hPropertyChangedStub = adapter.RegisterMethod(GetDriver()->GetCallbacksList(), "GenICamPropertyChangedStub@ii",
                                                    &GenICamAdapter::PropertyChangedStub, kPropertyChangedStubPosition);

    m_pDefectivePixelFeatures = std::make_unique<DefectivePixelFeatureSet>();
    m_pDefectivePixelFeatures->Bind(nodeMap);

    m_pPixelColorFilter = GetImplementedNode(nodeMap, "PixelColorFilter");
    m_pSourceSelector = GetImplementedNode(nodeMap, "SourceSelector");

    // Needs the finished adapter, because the second stage of the look-up reads a node of the
    // device.
    UpdateSensorFromSensorName();

    // Sent only with control access, as a device opened for reading would refuse it. The result is
    // ignored: a device whose stop command is missing or fails can still be opened.
    if (isControlAccess(grantedAccess))
        CallAcquisitionCommand(m_mandatoryFeatures.m_pAcquisitionStop);
}

// Tries three sources in turn: the producer's device information, the GevTimestampTickFrequency
// node, and a default. A factor of 0 means "not found yet" between the stages, and it is never 0
// on return.
void CGenTLFunc::ReadTimestampFrequency()
{
    try {
        // The frequency query belongs to GenTL 1.4 and later; with an older producer the node is
        // tried straight away.
        if (m_pProducer->SupportsGenTLVersion(1, 4)) {
            INFO_DATATYPE dataType = INFO_DATATYPE_UNKNOWN;
            uint64_t timestampFreq = 0;
            size_t bufSize = sizeof(timestampFreq);
            const GC_ERROR result =
                m_pProducer->pDevGetInfo_(m_pDevicePelkan->GetDeviceHandle(), DEVICE_INFO_TIMESTAMP_FREQUENCY,
                                          &dataType, &timestampFreq, &bufSize);
            if (result != GC_ERR_SUCCESS) {
                m_pProducer->LogCallFailure(GetLogWriter(), kClassName, "pDevGetInfo_",
                                            "( m_pDevicePelkan->GetDeviceHandle(), "
                                            "GenTL::DEVICE_INFO_TIMESTAMP_FREQUENCY, &dataType, &timestampFreq, "
                                            "&bufSize )",
                                            result);
                // What a failing call left in the buffer is no answer.
                timestampFreq = 0;
            }
            // A producer that reports 1000000000 Hz gives 1000 ticks per microsecond. A result of
            // 0 leaves the factor at exactly 0.0, which the test below relies on.
            m_timestampTicksPerMicrosecond = static_cast<double>(timestampFreq) / kTicksPerMicrosecondDivisor;
        }
        if (m_timestampTicksPerMicrosecond == 0.0) {
            const GenApi::CIntegerPtr pFrequency =
                GetImplementedNode(m_pGenICamAdapter->GetNodeMap(), "GevTimestampTickFrequency");
            if (IsNodeReadable(pFrequency)) {
                const int64_t frequency = pFrequency->GetValue(false, false);
                // A frequency that is not positive would turn every time stamp negative or infinite.
                if (frequency > 0)
                    m_timestampTicksPerMicrosecond = static_cast<double>(frequency) / kTicksPerMicrosecondDivisor;
            }
        }
    } catch (const Ezv& e) {
        GetLogWriter().writeError(
            "%s: ERROR: %s(%d). Calculated frame rate and timestamps in us might not be correct\n", kClassName,
            e.getErrorString().c_str(), e.getErrorCode());
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, kClassName, __LINE__, GetLogWriter());
        GetLogWriter().writeError("%s: Calculated frame rate and timestamps in us might not be correct.\n", kClassName);
    }
    // Also after an exception: time stamps are divided by the factor later.
    if (m_timestampTicksPerMicrosecond == 0.0) {
        m_timestampTicksPerMicrosecond = kDefaultTimestampTicksPerMicrosecond;
        GetLogWriter().writeWarning("%s: WARNING: Could not obtain correct timestamp frequency value. Calculated frame "
                                    "rate and timestamps in us might not be correct. Assuming nanoseconds will be "
                                    "delivered by the producer.\n",
                                    kClassName);
    }
}

// The counterpart of the destructor for a failed build. It may be called at any stage: a method
// that was not registered yet is skipped, and resetting an empty pointer does nothing. The method
// goes before the adapter, the adapter before its port.
void CGenTLFunc::ReleaseConstructionResources()
{
    try {
        if (m_hPropertyChangedStub != INVALID_ID && existsAt(m_hPropertyChangedStub))
            CComponentAccessor(m_hPropertyChangedStub).unregister();
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: ERROR: %s(%d)\n", kClassName, e.getErrorString().c_str(), e.getErrorCode());
    }
    m_hPropertyChangedStub = INVALID_ID;
    m_pGenICamAdapter.reset();
    m_pRemoteDevicePort.reset();
    m_pDefectivePixelFeatures.reset();
    m_pDevicePelkan->Close();
}

// Appends one sentence for one kind of problem, with the features in name order, e.g. "A(reason),
// B(reason). ". An empty map adds nothing, so both kinds can be written to the same stream one
// after the other.
void CGenTLFunc::AppendMandatoryFeatureReport(const std::map<std::string, std::string>& features,
                                              const std::string& what, std::ostringstream& text)
{
    if (features.empty())
        return;
    text << "At least one mandatory feature is " << what << "! This applies to the following feature(s): ";
    bool isFirst = true;
    for (const auto& [name, reason] : features) {
        if (!isFirst)
            text << ", ";
        isFirst = false;
        text << name << "(" << reason << ")";
    }
    text << ". ";
}

void CGenTLFunc::UpdateSensorFromProductName(const std::vector<ProductModelGroup>& modelTable)
{
    const std::string product = CComponentAccessor(m_pDevicePelkan->GetEntryHandle(DeviceBase::eiProduct)).readString();
    // Starts from the present code, as the look-up leaves the descriptor untouched when nothing
    // matches.
    uint32_t descriptor = GetSensorCode();
    if (FindSensorDescriptorOfProduct(product, modelTable, descriptor))
        SetSensorCode(descriptor);
}

// The product name has precedence; the device's sensor name is consulted only while the sensor is
// still unidentified. If that name is unreadable or unknown as well, the code stays
// kUnidentifiedSensor, without an error.
void CGenTLFunc::UpdateSensorFromSensorName(const std::vector<ProductModelGroup>& modelTable)
{
    UpdateSensorFromProductName(modelTable);
    if (GetSensorCode() != kUnidentifiedSensor)
        return;
    const GenApi::CStringPtr pSensorName =
        GetNodeWithFallback(m_pGenICamAdapter->GetNodeMap(), "SensorName", "zvDeviceSensorName");
    if (!IsNodeReadable(pSensorName))
        return;
    const std::map<std::string, uint64_t>& table = GetSensorInfoTable();
    const auto it = table.find(pSensorName->GetValue(false, false));
    // The sensor code is the upper half of the 64-bit table value: 0x0000001200000034 gives 0x12.
    if (it != table.end())
        SetSensorCode(static_cast<uint32_t>(it->second >> 32));
}

// Can be called repeatedly: an existing event is reused and a running thread is left alone.
void CGenTLFunc::StartEventListenerThread()
{
    if (!m_pRemoteDeviceEvent)
        m_pRemoteDeviceEvent = std::make_unique<GenTLEvent>(m_pProducer, m_pDevicePelkan->GetDeviceHandle(),
                                                            EVENT_REMOTE_DEVICE, &GetLogWriter());
    // Without a usable event there is nothing to wait on, so no thread is started; the device
    // works on without remote events.
    if (!m_pRemoteDeviceEvent->IsUsable())
        return;
    // The thread receives a raw this pointer, so it must have ended before any member is
    // destroyed; the destructor stops it first.
    if (!m_eventListenerThread.isRunning())
        m_eventListenerThread.begin(&CGenTLFunc::EventListenerThreadEntry, kEventListenerStackSizeBytes, this, m_serial,
                                    threadName(m_serial, kEventListenerThreadName));
}

void CGenTLFunc::AddPixelFormatHashTableEntry(GenApi::IEnumEntry* pEntry)
{
    // The zv:: qualifier is required: inside the class the unqualified name finds this member
    // function, which hides the free function.
    zv::AddPixelFormatHashTableEntry(m_pixelFormatHashTable, m_pDevicePelkan->GetPixelFormatNamespace(), pEntry,
                                     GetLogWriter());
}

void CGenTLFunc::LogPixelFormatHashTable()
{
    zv::LogPixelFormatHashTable(m_pixelFormatHashTable, GetLogWriter());
}

// Executes a command node and turns exceptions into driver result codes, which also become the
// calling thread's last error. A null command returns kDmrInternalError without a log line or a
// last error.
int CGenTLFunc::CallAcquisitionCommand(GenApi::ICommand* pCommand)
{
    if (pCommand == nullptr)
        return kDmrInternalError;
    try {
        const GenApi::EAccessMode mode = pCommand->GetAccessMode();
        // A command that is not writable at the moment is skipped and still answers 0, so 0 does
        // not prove that the device carried anything out.
        if (mode == GenApi::RW || mode == GenApi::WO)
            pCommand->Execute(true);
        return 0;
    } catch (const Ezv& e) {
        // An Ezv carries a GenTL code that has to be mapped to the driver's range; GenICam
        // exceptions have no such code and all become kDmrInternalError.
        const int converted = GCErrorToDriverErrorCode(e.getErrorCode());
        const std::string message =
            sprintf("Failed to call '%s' (%s(%d), converted error that will be returned: %d)",
                    pCommand->GetNode()->GetName().c_str(), e.getErrorString().c_str(), e.getErrorCode(), converted);
        GetLogWriter().writeError("%s(%d): %s.\n", "CallAcquisitionCommand", __LINE__, message.c_str());
        kelvaneSetLastError(converted, message.c_str());
        return converted;
    } catch (const GenICam::GenericException& e) {
        GetLogWriter().writeError("%s(%d): %s.\n", "CallAcquisitionCommand", __LINE__, e.GetDescription());
        kelvaneSetLastError(kDmrInternalError, e.GetDescription());
        return kDmrInternalError;
    }
}

void CGenTLFunc::UploadDefectivePixelList(const std::vector<int32_t>& xs, const std::vector<int32_t>& ys, size_t count)
{
    // A feature set that was never built has no features: the dereferences below throw then.
    static const DefectivePixelFeatureSet kNoFeatures;
    const DefectivePixelFeatureSet& features = m_pDefectivePixelFeatures ? *m_pDefectivePixelFeatures : kNoFeatures;
    const GenApi::CIntegerPtr pSelector = features.Selector();
    const GenApi::CIntegerPtr pOffsetX = features.OffsetX();
    const GenApi::CIntegerPtr pOffsetY = features.OffsetY();
    // Read before the first write, so that a missing selector throws here while the device's list
    // is still unchanged.
    const int64_t saved = pSelector->GetValue(false, false);
    // The shortest of the three decides: count 10 with 8 X and 9 Y values writes 8 pairs. This
    // keeps the indexing below within both vectors.
    const size_t pairs = std::min({count, xs.size(), ys.size()});
    for (size_t i = 0; i < pairs; ++i) {
        // The selector chooses the entry that the two offsets address, so it has to be set before
        // them in each round.
        pSelector->SetValue(static_cast<int64_t>(i));
        pOffsetX->SetValue(xs[i]);
        pOffsetY->SetValue(ys[i]);
    }
    // A saved index above the selector's present maximum would make SetValue throw, so it is not
    // restored then. An exception inside the loop leaves the selector at the entry reached.
    if (saved <= pSelector->GetMax())
        pSelector->SetValue(saved);
}

bool CGenTLFunc::IsDefectivePixelDataSupported(bool* pIsBulkAccess)
{
    return zv::IsDefectivePixelDataSupported(m_pDefectivePixelFeatures.get(), pIsBulkAccess);
}

// Gives 1 only when the device's correction state can be read and is on; an unreadable state gives
// 0, the same as a correction that is off.
int CGenTLFunc::ExecuteDefectivePixelDataCommand()
{
    return IsDefectivePixelDataWritable() &&
                   zv::IsDefectivePixelCorrectionEnabledOnDevice(m_pDefectivePixelFeatures.get(), GetLogWriter())
               ? 1
               : 0;
}

// What is tested is that the correction state is present and readable; write access is not
// examined.
bool CGenTLFunc::IsDefectivePixelDataWritable()
{
    return zv::IsDefectivePixelCorrectionStateReadable(m_pDefectivePixelFeatures.get(), GetLogWriter());
}

// Like the forwarders around it, passes a null pointer when no feature set was built, which the
// free functions answer as a device without a list. Pairs are appended, so entries already in x
// and y stay.
int CGenTLFunc::ReadDefectivePixelDataFromDevice(std::vector<int32_t>& x, std::vector<int32_t>& y)
{
    return zv::ReadDefectivePixelDataFromDevice(m_pDefectivePixelFeatures.get(), x, y, GetLogWriter());
}

int CGenTLFunc::WriteDefectivePixelDataToDevice(const std::vector<int32_t>& x, const std::vector<int32_t>& y)
{
    return zv::WriteDefectivePixelDataToDevice(m_pDefectivePixelFeatures.get(), x, y, GetLogWriter());
}

int CGenTLFunc::GetDefectivePixelMaxCount(uint32_t& count)
{
    return zv::GetDefectivePixelMaxCount(m_pDefectivePixelFeatures.get(), count, GetLogWriter());
}

int CGenTLFunc::GetDeviceSpecificDefectivePixelCount(uint32_t& count)
{
    return zv::GetDeviceSpecificDefectivePixelCount(m_pDefectivePixelFeatures.get(), count, GetLogWriter());
}

} // namespace zv
