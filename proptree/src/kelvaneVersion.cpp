// The version text every library of the system exports for the loaders that check it.
#include "kelvane/kelvane.h"

extern "C" KELVANE_API const char* GetVersion(void);

extern "C" KELVANE_API const char* GetVersion(void)
{
    return "3.7.1.4476";
}
