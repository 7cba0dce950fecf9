#include "u3v/U3VEventBuffer_libusbx.h"

#include "u3v/LibraryAdapter.h"

U3VEventBuffer_libusbx::~U3VEventBuffer_libusbx()
{
    ReleaseTransfer();
}

void U3VEventBuffer_libusbx::ReleaseTransfer()
{
    if (pTransfer == nullptr) {
        return;
    }
    libusbx::LibraryAdapter::instance()->plibusb_free_transfer_(pTransfer);
    pTransfer = nullptr;
}
