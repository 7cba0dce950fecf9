#pragma once

#include <wx/gdicmn.h>

#include <vector>

// Where a window opens from its stored record, given the screens' geometries. The position falls back to (0, 0) when
// no screen holds the stored top-left corner; a corner within the last 100 pixels of its screen moves to that
// screen's left (or top) edge. A stored width or height below minimumSize or larger than its screen (the first
// screen when none holds the corner) gives the window defaultRect's size instead.
wxRect correctedFramePosition(const wxRect& stored, const wxRect& defaultRect, const wxSize& minimumSize,
                              const std::vector<wxRect>& screens);
