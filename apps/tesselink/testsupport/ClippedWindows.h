#pragma once

#include <string>
#include <vector>

class wxWindow;

// Every window below pRoot that the user cannot see whole: shown, yet leaving the client area of its parent or of
// pRoot, or a control (without children of its own) given less room than its minimum size. One line each ("wxButton
// 'Select' (id 6116) at ..."). Children of scrolled windows may lie outside the visible part of their parent; they are
// checked against the root only. A frame's own tool bar lies outside its client area and is checked against the whole
// frame.
// Windows in skipped and below them are left out.
std::vector<std::string> clippedWindows(const wxWindow* pRoot, const std::vector<const wxWindow*>& skipped = {});
