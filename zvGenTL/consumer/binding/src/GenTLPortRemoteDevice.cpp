// The remote device's register port, which counts its writes.
#include "gentlconsumer/GenTLPortRemoteDevice.h"

namespace zv {

GenTLPortRemoteDevice::GenTLPortRemoteDevice(GenTLProducerAdapter* pProducer, PORT_HANDLE hPort,
                                             const std::string& statisticsFileName)
    : GenTLPort(pProducer, hPort), m_writeStatistics(statisticsFileName)
{
}

void GenTLPortRemoteDevice::Write(const void* pBuffer, int64_t address, int64_t length)
{
    m_writeStatistics.registerCall(static_cast<uint64_t>(address));
    GenTLPort::Write(pBuffer, address, length);
}

} // namespace zv
