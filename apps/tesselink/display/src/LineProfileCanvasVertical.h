#pragma once

#include "LineProfileCanvas.h"

// The mean of every AOI row; configuration name "VerticalLineProfile".
class LineProfileCanvasVertical : public LineProfileCanvas
{
public:
    // The group of its settings in the configuration store.
    static constexpr const char* kConfigName = "VerticalLineProfile";

    LineProfileCanvasVertical(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                              const wxString& name, bool isActive);

    int GetDataCount() const override { return m_dataHeight; }

protected:
    ProfileDirection GetDirection() const override { return ProfileDirection::vertical; }
    // The AOI's rows in image coordinates.
    unsigned int GetXMarkerParameters(unsigned int& first, unsigned int& last) const override;
};
