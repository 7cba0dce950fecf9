#pragma once

#include "base/CallStatisticsCollector.h"
#include "gentlconsumer/GenTLPort.h"

#include <cstdint>
#include <string>

namespace zv {

// The port of the remote device (the camera). Counts every write per register address, refused and failed ones
// included, and writes the counts as "<hex address>: <count>" lines to its statistics file in the log directory
// when destroyed.
class GenTLPortRemoteDevice : public GenTLPort
{
public:
    GenTLPortRemoteDevice(GenTLProducerAdapter* pProducer, PORT_HANDLE hPort, const std::string& statisticsFileName);

    void Write(const void* pBuffer, int64_t address, int64_t length) override;

private:
    CallStatisticsCollector<uint64_t> m_writeStatistics;
};

} // namespace zv
