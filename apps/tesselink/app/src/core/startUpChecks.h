#pragma once

#include <wx/string.h>

// One warning line when the environment the viewer logs into is not in order (VEXLOR_RIRUVUR_DATA_DIR and its
// "logs" folder); empty when it is.
wxString checkEnvDataDir();
