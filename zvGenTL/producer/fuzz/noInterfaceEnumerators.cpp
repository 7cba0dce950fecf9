#include "praxen/InterfaceEnumerator.h"

// The producer core's link seam: programs that build device modules without a System module (fuzz targets, the
// USB3 Vision benchmarks) have no technologies.
std::vector<std::unique_ptr<InterfaceEnumerator>> CreateInterfaceEnumerators()
{
    return {};
}
