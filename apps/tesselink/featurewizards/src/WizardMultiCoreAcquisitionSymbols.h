#pragma once

#include <cstddef>
#include <cstdint>

// The multi-core acquisition wizard's core symbols compiled into the viewer, PNGs drawn by
// featurewizards/resources/drawWizardMultiCoreAcquisitionSymbols.py (32 x 32, the logical one 48 x 48): <name>_png
// with black marks for a light appearance, <name>_inv_png with white ones for a dark one, each with its size in bytes.
#define ZV_DECLARE_MULTI_CORE_SYMBOL(name)                                                                             \
    extern const uint8_t name##_png[];                                                                                 \
    extern const size_t name##_pngSize;                                                                                \
    extern const uint8_t name##_inv_png[];                                                                             \
    extern const size_t name##_inv_pngSize;

namespace zv {
ZV_DECLARE_MULTI_CORE_SYMBOL(mca_used)
ZV_DECLARE_MULTI_CORE_SYMBOL(mca_not_used)
ZV_DECLARE_MULTI_CORE_SYMBOL(mca_base)
ZV_DECLARE_MULTI_CORE_SYMBOL(mca_base_used)
ZV_DECLARE_MULTI_CORE_SYMBOL(mca_base_not_used)
ZV_DECLARE_MULTI_CORE_SYMBOL(mca_logical)
} // namespace zv

#undef ZV_DECLARE_MULTI_CORE_SYMBOL
