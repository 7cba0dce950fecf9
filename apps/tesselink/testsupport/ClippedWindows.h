#pragma once

#include <string>
#include <vector>

class wxWindow;

// Every window below pRoot that the user cannot see whole: shown, yet leaving the client area of its parent or of
// pRoot, or a control (without children of its own) given less room than its minimum size. One line each ("wxButton
// 'Select' (id 6116) at ..."). Children of scrolled windows may lie outside the visible part of their parent; they are
// checked against the root only.
std::vector<std::string> clippedWindows(const wxWindow* pRoot);
