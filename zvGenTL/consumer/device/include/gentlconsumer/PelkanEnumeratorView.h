#pragma once

#include "gentlcommon/GenTL.h"
#include "proptree/kelvaneTypes.h"

#include <string>

namespace zv {

class GenTLProducerAdapter;

// What a GenTL device object needs of the process-wide GenTL enumerator that creates it and owns it: the enumerator
// outlives its device objects. Called on the threads that use the device objects.
class PelkanEnumeratorView
{
public:
    virtual ~PelkanEnumeratorView() = default;
    // The library-wide "Callbacks" list; INVALID_ID until it exists.
    virtual HOBJ GetCallbacksList() const = 0;
    // The open interface interfaceID of pProducer; null when the enumerator has none of that ID.
    virtual IF_HANDLE GetInterfaceHandle(const GenTLProducerAdapter* pProducer,
                                         const std::string& interfaceID) const = 0;
};

} // namespace zv
