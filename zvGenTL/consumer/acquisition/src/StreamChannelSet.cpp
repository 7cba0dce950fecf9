// The stream channels of one device by stream index, and the questions asked of all of them at once.
#include "gentlconsumer/StreamChannelSet.h"

#include <algorithm>
#include <utility>

namespace zv {

// Keeps the channels in a vector whose position is the stream index. Destroying a channel leaves
// an empty slot, so the later channels keep their indices. The two any-of questions therefore test
// a slot before they use it, while the statistics go through ForEach.
StreamChannelData& StreamChannelSet::Append(std::unique_ptr<StreamChannelData> pChannel)
{
    m_channels.push_back(std::move(pChannel));
    return *m_channels.back();
}

// With three channels, Destroy(1) empties slot 1 and leaves 0 and 2 reachable as before. An index
// past the end or a repeated call does nothing.
void StreamChannelSet::Destroy(size_t streamIndex)
{
    if (streamIndex < m_channels.size())
        m_channels[streamIndex].reset();
}

void StreamChannelSet::DestroyAll()
{
    for (size_t index = 0; index < m_channels.size(); ++index)
        Destroy(index);
}

// Empty slots count as not in use, so an empty or wholly destroyed set gives false.
bool StreamChannelSet::HasAnyBuffersInUse() const
{
    return std::any_of(m_channels.begin(), m_channels.end(),
                       [](const auto& pChannel) { return pChannel && pChannel->HasBuffersInUse(); });
}

bool StreamChannelSet::IsAnyGrabbing() const
{
    return std::any_of(m_channels.begin(), m_channels.end(),
                       [](const auto& pChannel) { return pChannel && pChannel->IsGrabbing(); });
}

void StreamChannelSet::ResetStatistics() const
{
    ForEach([](StreamChannelData& channel, uint32_t) { channel.ResetStatistics(); });
}

uint64_t StreamChannelSet::GetTotalUnderrunCount() const
{
    uint64_t underruns = 0;
    ForEach([&](const StreamChannelData& channel, uint32_t) { underruns += channel.GetUnderrunCount(); });
    return underruns;
}

} // namespace zv
