#pragma once

#include "LineProfileCanvas.h"

// The mean of every AOI column; configuration name "HorizontalLineProfile".
class LineProfileCanvasHorizontal : public LineProfileCanvas
{
public:
    // The group of its settings in the configuration store.
    static constexpr const char* kConfigName = "HorizontalLineProfile";

    LineProfileCanvasHorizontal(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                long style, const wxString& name, bool isActive);

    int GetDataCount() const override { return m_dataWidth; }

protected:
    ProfileDirection GetDirection() const override { return ProfileDirection::horizontal; }
    // The AOI's columns in image coordinates.
    unsigned int GetXMarkerParameters(unsigned int& first, unsigned int& last) const override;
};
