#pragma once

#include "gentlconsumer/StreamChannelData.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace zv {

// The stream channels of one device by stream index; an index may hold no channel (its stream failed to open, or
// the set was destroyed). The function object's stream creation appends the channels, and they stay until the
// function object destroys them; the set lends them out.
//
// The set takes no lock of its own: the function object's acquisition lock guards it, held by every walk that may
// meet an append or the destruction on another thread. The channels lock themselves.
class StreamChannelSet
{
public:
    StreamChannelSet() = default;
    StreamChannelSet(const StreamChannelSet&) = delete;
    StreamChannelSet& operator=(const StreamChannelSet&) = delete;

    // Stream indices the set has entries for.
    size_t GetCount() const { return m_channels.size(); }
    bool IsEmpty() const { return m_channels.empty(); }
    // The channel of streamIndex; null past the end and for an index without channel.
    StreamChannelData* Get(size_t streamIndex) const
    {
        return streamIndex < m_channels.size() ? m_channels[streamIndex].get() : nullptr;
    }
    // Takes pChannel as the channel of the next stream index; the channel.
    StreamChannelData& Append(std::unique_ptr<StreamChannelData> pChannel);
    // Destroys the channel of streamIndex, which revokes its buffers and closes its stream; the index stays, without
    // channel. Nothing past the end.
    void Destroy(size_t streamIndex);
    // Destroy for every index.
    void DestroyAll();
    // Destroys the channels and forgets their indices.
    void Clear() { m_channels.clear(); }

    // Calls visit(channel, streamIndex) for every channel there is, in index order.
    template <typename TVisit> void ForEach(TVisit&& visit) const
    {
        for (size_t index = 0; index < m_channels.size(); ++index)
            if (m_channels[index])
                visit(*m_channels[index], static_cast<uint32_t>(index));
    }

    bool HasAnyBuffersInUse() const;
    bool IsAnyGrabbing() const;
    void ResetStatistics() const;
    // The producer's buffer underruns of every stream, summed.
    uint64_t GetTotalUnderrunCount() const;

private:
    std::vector<std::unique_ptr<StreamChannelData>> m_channels;
};

} // namespace zv
