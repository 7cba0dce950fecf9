// The GenICam adapter of a remote device: its chunk features, hidden and ignored names and write statistics.
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"

#include "driverframework/CComponentAccessor.h"
#include "base/LogMsgWriter.h"
#include "gentlconsumer/nodeMapLookups.h"

namespace zv {

namespace {

// The float node of name (or name + "Abs") when it is implemented, and its value when it is readable.
GenApi::CFloatPtr lookUpFloat(const GenApi::CNodeMapRef& nodeMap, const std::string& name, std::atomic<double>& value)
{
    GenApi::CFloatPtr pFloat(GetNodeWithFallback(nodeMap, name));
    // An unreadable node leaves value as the caller initialised it. The read neither verifies nor
    // bypasses the node's cache.
    if (IsFloatReadable(pFloat))
        value = pFloat->GetValue(false, false);
    return pFloat;
}

} // namespace

// pPort is borrowed and has to outlive the adapter's use of the node map. Connecting comes first
// because the gain and exposure lookups may read registers through it.
GenICamAdapterRemoteDevice::GenICamAdapterRemoteDevice(const std::string& description, bool boZipped,
                                                       ILogMsgWriter* pLogWriter, GenApi::IPort* pPort,
                                                       const std::string& statisticsName)
    : GenICamAdapter(description, boZipped, pLogWriter), m_callStatistics(statisticsName)
{
    m_nodeMap._Connect(pPort);
    PopulateChunkFeatureIgnoreLists();
    m_pGain = lookUpFloat(m_nodeMap, "Gain", m_gain);
    m_pExposureTime = lookUpFloat(m_nodeMap, "ExposureTime", m_exposureTime);
}

// Polling ends here, while this class's members and overrides still exist; once the base
// destructor runs, virtual calls no longer reach them.
GenICamAdapterRemoteDevice::~GenICamAdapterRemoteDevice()
{
    StopPollingThread();
}

// Looks under the configured category name first and, if that yields nothing, under the first
// category that contains ChunkWidth. Once names have been collected, another call does nothing;
// with an empty set it searches again.
void GenICamAdapterRemoteDevice::PopulateChunkFeatureIgnoreLists()
{
    if (!m_chunkFeaturesToIgnore.empty())
        return;
    // Reads m_chunkCategoryName at the time of each call, so the second run below sees the
    // replaced name.
    const auto collect = [this] {
        GenApi::CCategoryPtr pCategory(GetNodeWithCategoryFallback(m_chunkCategoryName));
        if (pCategory.IsValid())
            CollectChunkInfoFeatures(m_chunkFeaturesToIgnore, pCategory.get());
    };
    collect();
    if (m_chunkFeaturesToIgnore.empty()) {
        GenApi::CIntegerPtr pChunkWidth(m_nodeMap._GetNode("ChunkWidth"));
        if (pChunkWidth.IsValid()) {
            GenApi::NodeList_t parents;
            pChunkWidth->GetNode()->GetParents(parents);
            for (size_t i = 0; i < parents.size(); ++i)
                m_pLogWriter->writeInformation("%s: ChunkWidth parent[%d]: %s.\n", "PopulateChunkFeatureIgnoreLists",
                                               static_cast<int>(i), parents[i]->GetName().c_str());
            // Parents that are not categories are passed over, and the first category ends the
            // search even if it yields no names.
            for (GenApi::INode* pParent : parents) {
                if (!GenApi::CCategoryPtr(pParent).IsValid())
                    continue;
                const std::string parentName = pParent->GetName();
                m_pLogWriter->writeInformation("%s: This device uses a category name for chunk features, which is not "
                                               "compliant with SFNC 1.5 or higher: %s(should be %s).\n",
                                               "PopulateChunkFeatureIgnoreLists", parentName.c_str(),
                                               m_chunkCategoryName.c_str());
                // The replacement is lasting: CreateChunkInfoFeatures later builds its list from
                // the same member.
                m_chunkCategoryName = parentName;
                collect();
                break;
            }
        }
    }
    if (m_chunkFeaturesToIgnore.empty())
        return;
    std::string names;
    for (const std::string& name : m_chunkFeaturesToIgnore)
        names.append(names.empty() ? "" : ", ").append(name);
    m_pLogWriter->writeInformation("%s: Detected chunk info features: %s.\n", "PopulateChunkFeatureIgnoreLists",
                                   names.c_str());
}

void GenICamAdapterRemoteDevice::CollectChunkInfoFeatures(std::set<std::string>& names, GenApi::ICategory* pCategory)
{
    CollectChunkInfoFeatures(names, pCategory, 0);
}

// Walks depth first and records sub-categories as well as their features: a category with
// ChunkSelector, ChunkWidth and a sub-category Sub holding ChunkGain gives ChunkWidth, Sub and
// ChunkGain. The first category has depth 0, and one at depth kMaxCategoryDepth is still read.
void GenICamAdapterRemoteDevice::CollectChunkInfoFeatures(std::set<std::string>& names, GenApi::ICategory* pCategory,
                                                          size_t depth)
{
    // Categories of a description may contain each other.
    if (pCategory == nullptr || depth > kMaxCategoryDepth)
        return;
    GenApi::FeatureList_t features;
    pCategory->GetFeatures(features);
    for (GenApi::IValue* pFeature : features) {
        GenApi::INode* pNode = pFeature->GetNode();
        const std::string name = pNode->GetName();
        // Tested before the descent, so a control name that belonged to a category would leave out
        // its whole subtree too.
        if (GetChunkControlFeatureNames().count(name) != 0)
            continue;
        if (GenApi::CCategoryPtr pSub(pNode); pSub.IsValid())
            CollectChunkInfoFeatures(names, pSub.get(), depth + 1);
        names.insert(name);
    }
}

const std::set<std::string>& GenICamAdapterRemoteDevice::GetIgnoredFeatureNames() const
{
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

// The first numbers run from 0 to 14 without a repeat; the second equals the first or is -1. A new
// entry has to keep the first numbers distinct to preserve this.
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

// Uses the same key as CountPropertyWrite, the component's name, so components with equal names
// share one count.
void GenICamAdapterRemoteDevice::ResetPropertyWriteCount(HOBJ hComponent)
{
    m_callStatistics.resetCall(CComponentAccessor(hComponent).getStringParam(pidName));
}

void GenICamAdapterRemoteDevice::CountPropertyWrite(HOBJ hComponent)
{
    m_callStatistics.registerCall(CComponentAccessor(hComponent).getStringParam(pidName));
}

// Compares node pointers, not names, so a node found under the "Abs" fallback name matches as
// well. The cached value is the one passed in, without reading the node again; writes to other
// nodes change nothing.
void GenICamAdapterRemoteDevice::OnFloatFeatureWritten(GenApi::INode* pNode, double value)
{
    if (pNode == nullptr)
        return;
    if (m_pGain.IsValid() && m_pGain->GetNode() == pNode)
        m_gain = value;
    else if (m_pExposureTime.IsValid() && m_pExposureTime->GetNode() == pNode)
        m_exposureTime = value;
}

} // namespace zv
