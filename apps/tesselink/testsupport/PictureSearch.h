#pragma once

#include <wx/gdicmn.h>
#include <wx/image.h>

#include <optional>

// Where the picture shows in the screenshot: the first top-left corner in area (rows from the top, each from the
// left) at which every fully opaque pixel of the picture has its colour, each channel within tolerance. Pixels the
// picture blends with what lies behind it are not compared. std::nullopt when it is not there.
std::optional<wxPoint> findOpaquePicture(const wxImage& screenshot, const wxRect& area, const wxImage& picture,
                                         int tolerance = 3);
