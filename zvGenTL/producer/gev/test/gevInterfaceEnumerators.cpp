#include "gev/InterfaceEnumeratorGEV.h"

// The producer core's link seam: the test program's System modules have the GigE Vision technology alone.
std::vector<std::unique_ptr<InterfaceEnumerator>> CreateInterfaceEnumerators()
{
    std::vector<std::unique_ptr<InterfaceEnumerator>> enumerators;
    enumerators.push_back(std::make_unique<InterfaceEnumeratorGEV>());
    return enumerators;
}
