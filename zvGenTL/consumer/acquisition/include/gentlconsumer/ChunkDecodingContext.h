#pragma once

#include "gentlconsumer/CGenTLFunc.h"

#include <genapi/ChunkAdapters.h>

#include <memory>

namespace zv {

// What the chunk decoding of one thread keeps between buffers: the adapters on the remote device's node map, the
// stream of the buffer attached last and which adapter holds the node map. Owned and used by one thread.
struct CGenTLFunc::ChunkDecodingContext
{
    // CChunkAdapterGeneric for GenTL 1.3 producers and later, else CChunkAdapterGEV.
    std::unique_ptr<GenApi::CChunkAdapter> pBufferAdapter;
    std::unique_ptr<GenApi::CChunkAdapterGenDC> pPartAdapter;
    StreamChannelData* pLastStream = nullptr;
    GenApi::INodeMap* pNodeMap = nullptr;
    // False: the node map is attached to pBufferAdapter; true: to pPartAdapter.
    bool isPartAdapterAttached = false;
};

} // namespace zv
