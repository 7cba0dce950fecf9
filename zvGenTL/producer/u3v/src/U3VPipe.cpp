#include "u3v/U3VPipe.h"

U3VPipe::U3VPipe(uint8_t interfaceNumber, uint8_t endpointAddress, uint64_t maximumTransferSize, size_t bufferSize)
    : interfaceNumber_(interfaceNumber), endpointAddress_(endpointAddress), maximumTransferSize_(maximumTransferSize)
{
    resizeBuffer(bufferSize);
}

void U3VPipe::resizeBuffer(size_t size)
{
    buffer_ = size != 0 ? std::make_unique<uint8_t[]>(size) : nullptr;
    bufferSize_ = size;
}
