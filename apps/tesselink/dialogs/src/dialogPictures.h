#pragma once

#include <cstddef>
#include <cstdint>

// The dialogs' pictures compiled into the viewer, PNGs drawn by dialogs/resources/drawDialogPictures.py:
// <name>_png for a light appearance, <name>_inv_png for a dark one, each with its size in bytes.
#define ZV_DECLARE_DIALOG_PICTURE(name)                                                                                \
    extern const uint8_t name##_png[];                                                                                 \
    extern const size_t name##_pngSize;                                                                                \
    extern const uint8_t name##_inv_png[];                                                                             \
    extern const size_t name##_inv_pngSize;

namespace zv {
// 48 x 48: the welcome dialog's buttons.
ZV_DECLARE_DIALOG_PICTURE(checked)
ZV_DECLARE_DIALOG_PICTURE(cancel)
ZV_DECLARE_DIALOG_PICTURE(unavailable)
// 32 x 32: the check boxes of the driver information tree (undefined, checked, unchecked).
ZV_DECLARE_DIALOG_PICTURE(checkbox_undefined)
ZV_DECLARE_DIALOG_PICTURE(checkbox_checked)
ZV_DECLARE_DIALOG_PICTURE(checkbox_unchecked)
} // namespace zv

#undef ZV_DECLARE_DIALOG_PICTURE
