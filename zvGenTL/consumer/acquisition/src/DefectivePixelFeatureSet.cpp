// The defective-pixel features of a device's node map, bound once and watched for the node map's end.
#include "gentlconsumer/DefectivePixelFeatureSet.h"

namespace zv {

void DefectivePixelFeatureSet::Bind(GenApi::INodeMap* pNodeMap)
{
    Clear();
    if (pNodeMap == nullptr)
        return;
    try {
        // The first feature found is the one whose node watches the node map.
        GenApi::INode* pWatched = nullptr;
        const auto bind = [pNodeMap, &pWatched](auto& pFeature, const char* pName) {
            GenApi::INode* const pNode = pNodeMap->GetNode(pName);
            if (pNode == nullptr || !GenApi::IsImplemented(pNode->GetAccessMode()))
                return;
            pFeature = pNode;
            if (pWatched == nullptr && pFeature)
                pWatched = pNode;
        };
        bind(m_pSelector, "zvDefectivePixelSelector");
        bind(m_pOffsetX, "zvDefectivePixelOffsetX");
        bind(m_pOffsetXAll, "zvDefectivePixelOffsetXAll");
        bind(m_pOffsetY, "zvDefectivePixelOffsetY");
        bind(m_pOffsetYAll, "zvDefectivePixelOffsetYAll");
        bind(m_pCount, "zvDefectivePixelCount");
        bind(m_pEnable, "zvDefectivePixelEnable");
        m_watch.Watch(pWatched);
    } catch (...) {
        Clear();
        throw;
    }
}

void DefectivePixelFeatureSet::Bind(const GenApi::CNodeMapRef& nodeMap)
{
    Bind(nodeMap._IsValid() ? nodeMap._GetNodeMap() : nullptr);
}

void DefectivePixelFeatureSet::Clear()
{
    m_watch.Release();
    m_pSelector = nullptr;
    m_pOffsetX = nullptr;
    m_pOffsetXAll = nullptr;
    m_pOffsetY = nullptr;
    m_pOffsetYAll = nullptr;
    m_pCount = nullptr;
    m_pEnable = nullptr;
}

} // namespace zv
