// The chunk features of a device's node map, bound once and watched for the node map's end.
#include "gentlconsumer/ChunkFeatureSet.h"

namespace zv {

namespace {

// Looks up a device's chunk features by name and keeps them until the set is cleared or bound
// again. Bind starts from a cleared set, hands one found node to the watch and clears everything
// again if a step throws. Callers of GetSelectorEntries receive an empty set once the features are
// no longer bound.
const std::set<GenApi::IEnumEntry*>& noEntries()
{
    static const std::set<GenApi::IEnumEntry*> kNone;
    return kNone;
}

} // namespace

void ChunkFeatureSet::Bind(GenApi::INodeMap* pNodeMap)
{
    Clear();
    if (pNodeMap == nullptr)
        return;
    try {
        // The first feature found is the one whose node watches the node map.
        GenApi::INode* pWatched = nullptr;
        // Assigning the node converts it to the feature's interface. A missing node, or one of
        // another kind, leaves the feature invalid and is not chosen for watching.
        const auto bind = [pNodeMap, &pWatched](auto& pFeature, const char* pName) {
            GenApi::INode* const pNode = pNodeMap->GetNode(pName);
            pFeature = pNode;
            if (pWatched == nullptr && pFeature)
                pWatched = pNode;
        };
        bind(m_pChunkModeActive, "ChunkModeActive");
        bind(m_pChunkSelector, "ChunkSelector");
        bind(m_pChunkEnable, "ChunkEnable");
        bind(m_pChunkWidth, "ChunkWidth");
        bind(m_pChunkHeight, "ChunkHeight");
        bind(m_pChunkOffsetX, "ChunkOffsetX");
        bind(m_pChunkOffsetY, "ChunkOffsetY");
        bind(m_pChunkPixelFormat, "ChunkPixelFormat");
        bind(m_pChunkVideoChannel, "ChunkVideoChannel");
        // Chunks can be controlled only with all three features present; the selector's entries
        // are collected in that case alone.
        m_isChunkControlSupported = m_pChunkModeActive && m_pChunkSelector && m_pChunkEnable;
        if (m_isChunkControlSupported) {
            GenApi::NodeList_t entries;
            m_pChunkSelector->GetEntries(entries);
            for (GenApi::INode* pEntry : entries) {
                if (GenApi::IEnumEntry* const pEnumEntry = dynamic_cast<GenApi::IEnumEntry*>(pEntry))
                    m_selectorEntries.insert(pEnumEntry);
            }
        }
        m_watch.Watch(pWatched);
    } catch (...) {
        Clear();
        throw;
    }
}

void ChunkFeatureSet::Bind(const GenApi::CNodeMapRef& nodeMap)
{
    Bind(nodeMap._IsValid() ? nodeMap._GetNodeMap() : nullptr);
}

void ChunkFeatureSet::Clear()
{
    m_watch.Release();
    m_pChunkModeActive = nullptr;
    m_pChunkSelector = nullptr;
    m_pChunkEnable = nullptr;
    m_pChunkWidth = nullptr;
    m_pChunkHeight = nullptr;
    m_pChunkOffsetX = nullptr;
    m_pChunkOffsetY = nullptr;
    m_pChunkPixelFormat = nullptr;
    m_pChunkVideoChannel = nullptr;
    m_isChunkControlSupported = false;
    m_selectorEntries.clear();
}

// The entries are raw pointers into the node map, so they must not be handed out or used after its
// end.
const std::set<GenApi::IEnumEntry*>& ChunkFeatureSet::GetSelectorEntries() const
{
    return IsBound() ? m_selectorEntries : noEntries();
}

} // namespace zv
