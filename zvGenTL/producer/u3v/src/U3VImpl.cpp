#include "u3v/U3VImpl.h"

#include "u3v/LibraryAdapter.h"

U3VImpl::~U3VImpl()
{
    CloseHandle();
}

void U3VImpl::CloseHandle()
{
    if (handle_ == nullptr) {
        return;
    }
    const libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
    for (const uint8_t interfaceNumber : claimedStreamingInterfaces_) {
        adapter.plibusb_release_interface_(handle_, interfaceNumber);
    }
    claimedStreamingInterfaces_.clear();
    adapter.plibusb_close_(handle_);
    handle_ = nullptr;
}
