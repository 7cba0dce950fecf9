#pragma once

#include "driverframework/CComponentAccessor.h"
#include "proptree/kelvaneTypes.h"

#include <cstdint>
#include <string>

// Interim type of the acquisition function object's stream channels, whose own class comes with the data stream
// channels. It keeps the name and the operations the function object calls, so that the real class takes its place
// without a change to the function object.
namespace zv {

// TODO: replaced by the data stream channel once the channels exist; until then the function object creates none.
class StreamChannelData
{
public:
    explicit StreamChannelData(uint32_t streamIndex = 0) : m_streamIndex(streamIndex) {}

    bool HasBuffersInUse() const { return false; }
    bool IsGrabbing() const { return false; }
    // The stream's feature list "Stream<index>" in hList's list, still without the stream module's features.
    void CreateFeatureTree(HOBJ hList)
    {
        CComponentAccessor(hList).createList("Stream" + std::to_string(m_streamIndex), 0, cfReadAccess | cfWriteAccess);
    }

private:
    uint32_t m_streamIndex;
};

} // namespace zv
