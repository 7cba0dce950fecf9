/*
 * Makes the included XPM picture available to other sources under one name.
 */
#include "embeddedImages.h"

#include "tesselink.xpm"

const char* const* const kTesselinkIconXpm = tesselink_xpm;
