#pragma once

#include "PlotCanvasImageAnalysis.h"
#include "lineProfile.h"

#include <vector>

// The mean pixel value of every column (horizontal profile) or row (vertical profile) of the AOI, a curve per
// channel; the drawing window selects the band of values the Y axis shows.
class LineProfileCanvas : public PlotCanvasImageAnalysis
{
public:
    LineProfileCanvas(wxWindow* pParent, const wxString& configName, wxWindowID id, const wxPoint& position,
                      const wxSize& size, long style, const wxString& name, bool isActive);

    void RefreshData(const RequestData& data, int x, int y, int width, int height, bool force) override;
    // Column 0: "Data Point", then the positions; column c: the description of channel c - 1, then its means.
    wxString GetGridValue(int row, int column) const override;

    // The number of profile positions.
    virtual int GetDataCount() const = 0;
    // The means of channel channel; empty before the first analysed image.
    const std::vector<int>& GetProfile(int channel) const;
    bool HasProfiles() const { return !m_profiles.empty(); }
    void DeallocateProfileBuffer();

protected:
    virtual ProfileDirection GetDirection() const = 0;
    void OnPaintCustom(wxDC& dc) override;
    double GetScaleY(int height) const override;

    int m_dataWidth = 0;
    int m_dataHeight = 0;

private:
    std::vector<std::vector<int>> m_profiles;
};
