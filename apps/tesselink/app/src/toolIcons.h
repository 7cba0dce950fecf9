/*
 * Declares the tool-bar icon images as raw bytes for other sources to link against. A macro turns
 * one icon name into two arrays, one per appearance, each paired with its size. The arrays have no
 * bound here, so sizeof cannot be applied to them and the length has to come from the matching
 * size constant.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// The tool-bar icons compiled into the viewer, 32 x 32 PNGs drawn by app/resources/tools/drawToolIcons.py:
// kTool<Name>Png for a light appearance, kTool<Name>InvPng for a dark one.
#define ZV_DECLARE_TOOL_ICON(name)                                                                                     \
    extern const uint8_t kTool##name##Png[];                                                                           \
    extern const size_t kTool##name##PngSize;                                                                          \
    extern const uint8_t kTool##name##InvPng[];                                                                        \
    extern const size_t kTool##name##InvPngSize;

namespace zv {
// Abort, for example, expands to kToolAbortPng, kToolAbortPngSize, kToolAbortInvPng and
// kToolAbortInvPngSize. A name added here needs all four definitions in namespace zv, otherwise
// code that uses them fails to link.
ZV_DECLARE_TOOL_ICON(Abort)
ZV_DECLARE_TOOL_ICON(Acquire)
ZV_DECLARE_TOOL_ICON(Analysis)
ZV_DECLARE_TOOL_ICON(Display)
ZV_DECLARE_TOOL_ICON(Find)
ZV_DECLARE_TOOL_ICON(Grid)
ZV_DECLARE_TOOL_ICON(Help)
ZV_DECLARE_TOOL_ICON(Hierarchy)
ZV_DECLARE_TOOL_ICON(Incomplete)
ZV_DECLARE_TOOL_ICON(Info)
ZV_DECLARE_TOOL_ICON(Logs)
ZV_DECLARE_TOOL_ICON(Next)
ZV_DECLARE_TOOL_ICON(Previous)
ZV_DECLARE_TOOL_ICON(QuickSetup)
ZV_DECLARE_TOOL_ICON(Record)
ZV_DECLARE_TOOL_ICON(SyncAOI)
ZV_DECLARE_TOOL_ICON(Unlock)
ZV_DECLARE_TOOL_ICON(Update)
ZV_DECLARE_TOOL_ICON(Use)
ZV_DECLARE_TOOL_ICON(VideoPause)
ZV_DECLARE_TOOL_ICON(VideoStart)
ZV_DECLARE_TOOL_ICON(VideoStop)
ZV_DECLARE_TOOL_ICON(Wizard)
} // namespace zv

#undef ZV_DECLARE_TOOL_ICON
