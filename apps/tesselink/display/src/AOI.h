#pragma once

#include <wx/gdicmn.h>
#include <wx/pen.h>
#include <wx/string.h>

// An area of interest shown on an image canvas, in image pixels. Owned by whoever creates it (an analysis plot, an AOI
// wizard, a canvas for its monitor link and its sizing handles); canvases only borrow it.
class AOI
{
public:
    // Moves and resizes snap to multiples of the larger of the position and the size step in each direction.
    int m_horizontalPositionStep = 1;
    int m_verticalPositionStep = 1;
    int m_widthStep = 1;
    int m_heightStep = 1;
    // Lower limits while the left or top edge is dragged.
    int m_minimumWidth = 1;
    int m_minimumHeight = 1;
    wxRect m_rect;
    // Outline and label colour.
    wxPen m_pen = *wxBLACK_PEN;
    // Drawn after the other AOIs.
    bool m_isHighlighted = false;
    // The mouse may move and resize it.
    bool m_isMovable = true;
    // Drawn centred in the rectangle, one line per line feed (a backslash before a line feed keeps it).
    wxString m_label;
};
