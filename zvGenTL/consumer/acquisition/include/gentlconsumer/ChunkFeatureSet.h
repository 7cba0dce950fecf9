#pragma once

#include "gentlconsumer/NodeMapWatch.h"

#include <genapi/GenApi.h>

#include <set>

namespace zv {

// The chunk-data control features of a device's node map, bound once so that the chunk handling needs no further
// look-ups. The pointers are borrowed from the node map: once it is destroyed or replaced, every accessor answers
// as for an unbound set (null pointers, no entries, unsupported) until Bind is called with the new node map. Not
// locked: its owner serialises Bind and Clear against the readers.
class ChunkFeatureSet
{
public:
    ChunkFeatureSet() = default;
    ChunkFeatureSet(const ChunkFeatureSet&) = delete;
    ChunkFeatureSet& operator=(const ChunkFeatureSet&) = delete;

    // Drops what was bound and binds the features of pNodeMap; a missing node, or one of another interface, stays
    // null. The selector entries are taken only when ChunkModeActive, ChunkSelector and ChunkEnable are all present.
    // A null node map leaves the set empty. GenICam exceptions of the node map pass and leave the set empty.
    void Bind(GenApi::INodeMap* pNodeMap);
    // The same for the node map of a reference; an empty reference leaves the set empty.
    void Bind(const GenApi::CNodeMapRef& nodeMap);
    // Drops every pointer and entry.
    void Clear();

    // True while the set holds features of a node map that still exists.
    bool IsBound() const { return m_watch.IsAlive(); }
    bool IsChunkControlSupported() const { return IsBound() && m_isChunkControlSupported; }
    GenApi::CBooleanPtr ChunkModeActive() const { return valid(m_pChunkModeActive); }
    GenApi::CEnumerationPtr ChunkSelector() const { return valid(m_pChunkSelector); }
    GenApi::CBooleanPtr ChunkEnable() const { return valid(m_pChunkEnable); }
    GenApi::CIntegerPtr ChunkWidth() const { return valid(m_pChunkWidth); }
    GenApi::CIntegerPtr ChunkHeight() const { return valid(m_pChunkHeight); }
    GenApi::CIntegerPtr ChunkOffsetX() const { return valid(m_pChunkOffsetX); }
    GenApi::CIntegerPtr ChunkOffsetY() const { return valid(m_pChunkOffsetY); }
    GenApi::CEnumerationPtr ChunkPixelFormat() const { return valid(m_pChunkPixelFormat); }
    GenApi::CIntegerPtr ChunkVideoChannel() const { return valid(m_pChunkVideoChannel); }
    // Every entry node of ChunkSelector once, whatever its availability; empty unless chunk control is supported.
    const std::set<GenApi::IEnumEntry*>& GetSelectorEntries() const;

private:
    template <class T> GenApi::CPointer<T> valid(const GenApi::CPointer<T>& pFeature) const
    {
        return IsBound() ? pFeature : GenApi::CPointer<T>();
    }

    GenApi::CBooleanPtr m_pChunkModeActive;
    GenApi::CEnumerationPtr m_pChunkSelector;
    GenApi::CBooleanPtr m_pChunkEnable;
    GenApi::CIntegerPtr m_pChunkWidth;
    GenApi::CIntegerPtr m_pChunkHeight;
    GenApi::CIntegerPtr m_pChunkOffsetX;
    GenApi::CIntegerPtr m_pChunkOffsetY;
    GenApi::CEnumerationPtr m_pChunkPixelFormat;
    GenApi::CIntegerPtr m_pChunkVideoChannel;
    bool m_isChunkControlSupported{false};
    std::set<GenApi::IEnumEntry*> m_selectorEntries;
    NodeMapWatch m_watch;
};

} // namespace zv
