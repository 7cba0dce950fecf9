/*
 * Adapts the node map of the remote device: it connects the map to a port, supplies the feature
 * name sets and category table for the base class, and counts feature writes by name. It also
 * keeps the last known gain and exposure time, first read in the constructor and then updated
 * through OnFloatFeatureWritten after each successful float write.
 */
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"

#include "driverframework/CComponentAccessor.h"
#include "gentlconsumer/nodeMapLookups.h"

namespace zv {

namespace {

// The float node of name (or name + "Abs") when it is implemented, and its value when it is readable.
GenApi::CFloatPtr lookUpFloat(const GenApi::CNodeMapRef& nodeMap, const std::string& name, double& value)
{
    GenApi::CFloatPtr pFloat(GetNodeWithFallback(nodeMap, name));
    // If the node is missing or unreadable, value is left untouched, so the member passed in must
    // already hold a usable default.
    if (IsFloatReadable(pFloat))
        value = pFloat->GetValue(false, false);
    return pFloat;
}

} // namespace

GenICamAdapterRemoteDevice::GenICamAdapterRemoteDevice(const std::string& description, bool boZipped,
                                                       ILogMsgWriter* pLogWriter, GenApi::IPort* pPort,
                                                       const std::string& statisticsName)
    : GenICamAdapter(description, boZipped, pLogWriter), m_callStatistics(statisticsName)
{
    // The port has to be connected before the lookups below, because reading a value goes through
    // it to the device.
    m_nodeMap._Connect(pPort);
    m_pGain = lookUpFloat(m_nodeMap, "Gain", m_gain);
    m_pExposureTime = lookUpFloat(m_nodeMap, "ExposureTime", m_exposureTime);
}

GenICamAdapterRemoteDevice::~GenICamAdapterRemoteDevice()
{
    // Stopped here and not left to the base class, since by then this class's members and
    // overrides would be gone while the thread might still use them.
    StopPollingThread();
}

const std::set<std::string>& GenICamAdapterRemoteDevice::GetIgnoredFeatureNames() const
{
    // Static, so the returned reference stays valid after the call and the set is built once.
    static const std::set<std::string> s_names = {"GevCCP", "TLParamsLocked"};
    return s_names;
}

const std::set<std::string>& GenICamAdapterRemoteDevice::GetHiddenFeatureNames() const
{
    static const std::set<std::string> s_names = {"AcquisitionStart", "AcquisitionStop", "AcquisitionAbort"};
    return s_names;
}

const std::set<std::string>& GenICamAdapterRemoteDevice::GetNonSerializableFeatureNames() const
{
    static const std::set<std::string> s_names = {"zvUserData"};
    return s_names;
}

const GenICamAdapter::CategoryTable& GenICamAdapterRemoteDevice::GetCategoryTable() const
{
    static const CategoryTable s_table = {
        {"DeviceControl", {13, -1}},        {"ImageFormatControl", {0, 0}},
        {"AcquisitionControl", {1, 1}},     {"DigitalIOControl", {14, -1}},
        {"CounterAndTimerControl", {2, 2}}, {"EventControl", {3, -1}},
        {"AnalogControl", {4, 4}},          {"LUTControl", {5, 5}},
        {"GenICamControl", {6, 6}},         {"TransportLayerControl", {7, 7}},
        {"UserSetControl", {8, 8}},         {"ChunkDataControl", {9, 9}},
        {"FileAccessControl", {10, 10}},    {"ColorTransformationControl", {11, 11}},
        {"ActionControl", {12, 12}},
    };
    return s_table;
}

void GenICamAdapterRemoteDevice::ResetFeatureWriteCount(HOBJ hComponent, uint32_t)
{
    // The name is the key of the statistics, so this must use the same parameter as
    // IncrementFeatureWriteCount to reach the same counter.
    m_callStatistics.resetCall(CComponentAccessor(hComponent).getStringParam(pidName));
}

void GenICamAdapterRemoteDevice::IncrementFeatureWriteCount(HOBJ hComponent)
{
    m_callStatistics.registerCall(CComponentAccessor(hComponent).getStringParam(pidName));
}

void GenICamAdapterRemoteDevice::OnFloatFeatureWritten(GenApi::INode* pNode, double value)
{
    if (pNode == nullptr)
        return;
    // Compares node identity, not names, so it also works when the fallback name was found.
    // Writing 6.0 to the gain node sets m_gain to 6.0 and leaves m_exposureTime alone; other float
    // nodes change neither.
    if (m_pGain.IsValid() && m_pGain->GetNode() == pNode)
        m_gain = value;
    else if (m_pExposureTime.IsValid() && m_pExposureTime->GetNode() == pNode)
        m_exposureTime = value;
}

} // namespace zv
