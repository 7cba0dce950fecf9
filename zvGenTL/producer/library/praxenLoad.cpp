// The producer file's load and unload. Only in the producer files: the tests link the core and start it
// themselves.
#include "praxen/ModuleDescriptionTable.h"
#include "praxen/TransportLayerBasePort.h"
#include "praxen/gentlFrame.h"
#include "praxen/producerRegistries.h"

#include <mutex>

namespace {

class CLoadReference
{
public:
    CLoadReference()
    {
        // The objects that the unload uses exist before this one, so they are destroyed after it.
        TransportLayerBasePort::CreateLivePortRegistry();
        zv::producerRegistries();
        zv::producerLibrary();
        GetModuleDescriptionTable();
        zv::openProducerLogWriter();
    }

    // A consumer that never called GCCloseLib leaves its modules to the unload.
    ~CLoadReference()
    {
        zv::ProducerLibraryState& library = zv::producerLibrary();
        {
            std::scoped_lock lock(library.globalLock);
            zv::destroySystemModule();
            library.initialised = false;
        }
        zv::closeProducerLogWriter();
    }

    CLoadReference(const CLoadReference&) = delete;
    CLoadReference& operator=(const CLoadReference&) = delete;
};

const CLoadReference g_loadReference;

} // namespace
