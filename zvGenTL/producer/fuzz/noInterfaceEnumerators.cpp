#include "praxen/InterfaceEnumerator.h"

// The producer core's link seam for its fuzz targets: they build modules without a System module, which would have
// no technologies.
std::vector<std::unique_ptr<InterfaceEnumerator>> CreateInterfaceEnumerators()
{
    return {};
}
