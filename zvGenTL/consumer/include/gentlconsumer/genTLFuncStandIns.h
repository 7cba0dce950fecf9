#pragma once

#include <genapi/GenApi.h>

#include <map>
#include <string>

// Interim types of the acquisition function object's members whose own classes come with the chunk-data handling.
// Each keeps the name and the operations the function object calls, so that the real class takes its place without
// a change to the function object.
namespace zv {

// TODO: replaced by the chunk feature set once the chunk-data handling exists; until then Bind leaves it empty.
class ChunkFeatureSet
{
public:
    void Bind(GenApi::INodeMap* /*pNodeMap*/) {}

    GenApi::CBooleanPtr m_pChunkModeActive;
    GenApi::CEnumerationPtr m_pChunkSelector;
    GenApi::CBooleanPtr m_pChunkEnable;
    GenApi::CIntegerPtr m_pChunkWidth;
    GenApi::CIntegerPtr m_pChunkHeight;
    GenApi::CIntegerPtr m_pChunkOffsetX;
    GenApi::CIntegerPtr m_pChunkOffsetY;
    GenApi::CEnumerationPtr m_pChunkPixelFormat;
    GenApi::CIntegerPtr m_pChunkVideoChannel;
    std::map<std::string, GenApi::IEnumEntry*> m_selectorEntries;
};

} // namespace zv
