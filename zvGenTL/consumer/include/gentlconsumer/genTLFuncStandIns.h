#pragma once

// Interim type of the acquisition function object's stream channels, whose own class comes with the data stream
// channels. It keeps the name and the operations the function object calls, so that the real class takes its place
// without a change to the function object.
namespace zv {

// TODO: replaced by the data stream channel once the channels exist; until then the function object creates none.
class StreamChannelData
{
public:
    bool HasBuffersInUse() const { return false; }
    bool IsGrabbing() const { return false; }
};

} // namespace zv
