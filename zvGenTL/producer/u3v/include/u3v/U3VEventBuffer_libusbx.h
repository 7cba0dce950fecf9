#pragma once

#include "u3v/U3VEventBuffer.h"
#include "u3v/libusbTypes.h"

// An event buffer with its libusb transfer, whose user_data points to completed (set by the completion callback on
// the thread that pumps libusb events). Used by one event thread only, but for that flag.
class U3VEventBuffer_libusbx : public U3VEventBuffer
{
public:
    using U3VEventBuffer::U3VEventBuffer;
    // Frees the transfer.
    ~U3VEventBuffer_libusbx() override;

    // Frees the transfer (libusb_free_transfer) and forgets it.
    void ReleaseTransfer() override;

    // Submitted and not yet seen completed.
    bool queued = false;
    // Cancelled by the event thread itself (its completion is expected, not a fault).
    bool cancelled = false;
    libusb_transfer* pTransfer = nullptr;
    // Written by the callback on another thread: set and read atomically.
    int completed = 0;
};
