#pragma once

#include "gentlcommon/GenTL.h"

#include <cstdint>
#include <memory>
#include <string>

class ILogMsgWriter;

namespace zv {

class GenICamAdapter;
class GenTLPort;
class GenTLProducerAdapter;

// TODO: replaced by zv::GenICamAdapter::CreateFeaturesFromXML once the adapter publishes module descriptions; until
// then no module list is built: nothing is handed out and the result is -1.
inline int64_t CreateFeaturesFromXML(const ILogMsgWriter* /*pLog*/, GenTLProducerAdapter* /*pProducer*/,
                                     PORT_HANDLE /*hPort*/, std::unique_ptr<GenTLPort>& /*pPort*/,
                                     std::unique_ptr<GenICamAdapter>& /*pAdapter*/, int64_t /*hMethodList*/,
                                     const std::string& /*moduleName*/, const std::string& /*listName*/,
                                     uint32_t /*methodIndex*/, int64_t /*hParentList*/, uint32_t /*listIndex*/,
                                     int64_t* /*pMethod*/)
{
    return -1;
}

} // namespace zv
