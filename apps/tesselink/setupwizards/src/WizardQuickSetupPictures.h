#pragma once

#include <cstddef>
#include <cstdint>

// The quick setup wizard's colour preset pictures compiled into the viewer, 32 x 32 PNGs drawn by
// setupwizards/resources/drawWizardQuickSetupPictures.py: <name>_png for a light appearance, <name>_inv_png for a
// dark one, each with its size in bytes. The _disabled pictures show a preset that is not selected.
#define ZV_DECLARE_QUICK_SETUP_PICTURE(name)                                                                           \
    extern const uint8_t name##_png[];                                                                                 \
    extern const size_t name##_pngSize;                                                                                \
    extern const uint8_t name##_inv_png[];                                                                             \
    extern const size_t name##_inv_pngSize;

namespace zv {
ZV_DECLARE_QUICK_SETUP_PICTURE(qsw_computer)
ZV_DECLARE_QUICK_SETUP_PICTURE(qsw_computer_disabled)
ZV_DECLARE_QUICK_SETUP_PICTURE(qsw_camera)
ZV_DECLARE_QUICK_SETUP_PICTURE(qsw_camera_disabled)
} // namespace zv

#undef ZV_DECLARE_QUICK_SETUP_PICTURE
