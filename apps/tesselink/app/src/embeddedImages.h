#pragma once

#include <cstddef>
#include <cstdint>

// The pictures compiled into the viewer: the splash screen (PNG) and the application icon (XPM), which is also the
// main frame's icon and the splash of small screens.
namespace zv {
extern const uint8_t kTesselinkSplashPng[];
extern const size_t kTesselinkSplashPngSize;
} // namespace zv

extern const char* const* const kTesselinkIconXpm;
