#pragma once

#include "PlotCanvasImageAnalysis.h"
#include "vectorScope.h"

#include <array>
#include <vector>

// Every sampled pixel of the AOI at its chroma, in its own colour, with the six colour targets and four grey circles;
// configuration name "VectorScope".
class VectorScopeCanvas : public PlotCanvasImageAnalysis
{
public:
    // The group of its settings in the configuration store.
    static constexpr const char* kConfigName = "VectorScope";

    VectorScopeCanvas(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
                      const wxString& name, bool isActive);

    void RefreshData(const RequestData& data, int x, int y, int width, int height, bool force) override;
    // Makes the points ready for the AOI and grid steps: a new array of white points when asked, when there is none
    // or when their number changes.
    void PrepareDataBuffer(bool reallocate);
    void DeallocateDataBuffer();
    void InitReferencePoints(int shift);

    const std::vector<ScopePoint>& GetDataPoints() const { return m_dataPoints; }
    bool HasDataPoints() const { return m_hasDataPoints; }
    const std::array<ScopePoint, 6>& GetReferencePoints() const { return m_referencePoints; }
    unsigned int GetFormatValueRange() const { return m_formatValueRange; }
    wxString GetGridValue(int row, int column) const override;

protected:
    void OnPaintCustom(wxDC& dc) override;
    unsigned int GetXMarkerParameters(unsigned int& first, unsigned int& last) const override;
    void CreateGridCustom() override;
    void UpdateGrid() override;

private:
    std::vector<ScopePoint> m_dataPoints;
    bool m_hasDataPoints = false;
    std::array<ScopePoint, 6> m_referencePoints;
    unsigned int m_formatValueRange = 256;
};
