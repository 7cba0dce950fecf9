#pragma once

#include "praxen/IAbstractPort.h"

#include "osAbstraction/CSingleWriteMultipleReadAccess.h"

// A producer object with the access lock that keeps it alive while it is used without the global producer lock:
// port transfers and event waits hold it as reader; the module's owner takes it as writer before it destroys the
// module and never releases it again. Lock order: the global producer lock, then this lock.
class LockableProducerModule : public IAbstractPort
{
public:
    zv::CSingleWriteMultipleReadAccess& GetAccessLock() { return m_accessLock; }

private:
    zv::CSingleWriteMultipleReadAccess m_accessLock;
};
