#include "startUpChecks.h"

wxString checkEnvDataDir()
{
    return wxString();
}
