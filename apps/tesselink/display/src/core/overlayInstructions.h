#pragma once

// The information lines an image canvas draws over its image, and the drawing instructions they can carry: a line
// with the marker "_TLDI_" holds after its first colon elements separated by ";", each TOKEN=parameters with the
// parameters separated by ","; a backslash before ";", "=" or "," makes it part of the text. Tokens: "_RECT_" top,
// left, bottom, right; "_ELLI_" x, y, width, height; "_LN_" x1, y1, x2, y2; "_PT_" and "_DPT_" x, y; "_3DPT_" x, y, z;
// "_STR_" text, x, y (the text may be enclosed in double quotes, then it may hold commas); each with r, g, b after.

#include <wx/string.h>

#include <vector>

// The colour of a shape or text: the canvas's overlay colour, or red, green and blue (the low 8 bits of the numbers
// given).
struct OverlayColour
{
    bool isOverlayColour;
    unsigned char red;
    unsigned char green;
    unsigned char blue;
    bool operator==(const OverlayColour&) const = default;
};

// One thing to draw, in window coordinates of an unscaled DC: a rectangle or ellipse outline (x, y, width, height), a
// line from (x, y) to (x2, y2), a point, or a text at (x, y). Every coordinate within the int range.
struct OverlayShape
{
    enum TKind
    {
        skText,
        skRectangle,
        skEllipse,
        skLine,
        skPoint
    };

    TKind kind;
    int x;
    int y;
    // The width, or the line's end x.
    int x2;
    // The height, or the line's end y.
    int y2;
    OverlayColour colour;
    wxString text;
};

// Where the information lines and their shapes go: an image point p lies at ((int)(p.x x scale + originX), likewise
// y), widths and heights scaled and truncated; texts start at (textX, textY); shapes are clipped to the image size as
// the tokens say.
struct InfoLineLayout
{
    double scale;
    int originX;
    int originY;
    int textX;
    int textY;
    int imageWidth;
    int imageHeight;
};

// What information line lineIndex (0-based) draws: the line itself at (textX + 10, textY + 100 + 20 i) unless it holds
// drawing instructions, otherwise their shapes and texts in order; a malformed element gives the red text "Invalid
// token: <element>" at (textX, textY + 320 + 20 i) and the next element follows; an element without "=" gives
// "Invalid parameter string: <line>" at (textX, textY + 300 + 20 i) in the text colour of that moment and ends the
// line. Numbers that cannot be read count as 0; coordinates are limited to the int range (a non-finite one reads 0)
// before they are scaled. Never throws but std::bad_alloc.
std::vector<OverlayShape> infoLineShapes(const wxString& line, int lineIndex, const InfoLineLayout& layout);
