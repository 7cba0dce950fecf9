// The one export of the test producer file beyond the GenTL interface: the script of its fake technology.
#include "fakeTechnology.h"

#include "gentlcommon/GenTL.h"

// The fake technologies of the following TLOpen and temporary System modules (see zv::test::scriptFakeTechnologies);
// GC_ERR_INVALID_PARAMETER for a script it cannot read, which changes nothing.
GC_API zvTestScriptFakeTechnology(const char* script);

GC_API zvTestScriptFakeTechnology(const char* script)
{
    return script != nullptr && zv::test::scriptFakeTechnologies(script) ? GC_ERR_SUCCESS : GC_ERR_INVALID_PARAMETER;
}
