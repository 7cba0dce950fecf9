// The library's own reference, held from load to unload. Only in the shared library: the C++ tests link the
// core statically and start it themselves.
#include "CAccessToken.h"
#include "callbackHandles.h"
#include "kelvane/kelvane.h"

namespace {

class CLoadReference
{
public:
    CLoadReference()
    {
        // The objects used by the teardown exist before this one, so they are destroyed after it.
        zv::callbackHandles();
        zv::CAccessToken::fullAccess();
        kelvaneLibInit();
    }
    ~CLoadReference() { kelvaneLibDone(); }
    CLoadReference(const CLoadReference&) = delete;
    CLoadReference& operator=(const CLoadReference&) = delete;
};

const CLoadReference g_loadReference;

} // namespace
