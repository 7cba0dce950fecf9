#pragma once

#include "DataGridDataProvider.h"
#include "PlotCanvas.h"
#include "imageAnalysis.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <wx/colour.h>
#include <wx/weakref.h>

#include <array>
#include <memory>
#include <set>
#include <vector>

class AOI;
class ImageCanvas;
class wxGrid;
struct RequestData;

// The base of every plot that analyses the pixels of the displayed image within an area of interest (AOI): which
// images it analyses, the AOI and its outline on the image canvas, channel colours and descriptions, the drawing
// window, history depth and grid steps, and the switch between the graph and the numeric grid. GUI thread only; what
// RefreshData and painting share is guarded by the canvas mutex.
class PlotCanvasImageAnalysis : public PlotCanvas, public DataGridDataProvider
{
public:
    // The optional settings a plot honours; its page offers their controls.
    enum TPlotFeature
    {
        pfDrawWindow = 0,
        pfHistoryDepth = 1,
        pfDrawStepWidth = 2,
        pfGridSteps = 3,
        pfBayerParity = 4
    };
    enum TDisplayMethod
    {
        dmGraphical = 0,
        dmNumerical = 1
    };
    // A channel's colour (a stock or static colour, never owned) and what the channel shows.
    struct NamedColour
    {
        const wxColour* pColour;
        wxString description;
    };

    // configName names the plot's configuration group; name is the window's name and the label of its AOI outline.
    PlotCanvasImageAnalysis(wxWindow* pParent, const wxString& configName, wxWindowID id, const wxPoint& position,
                            const wxSize& size, long style, const wxString& name, bool isActive, int channelCount);
    ~PlotCanvasImageAnalysis() override;
    PlotCanvasImageAnalysis(const PlotCanvasImageAnalysis&) = delete;
    PlotCanvasImageAnalysis& operator=(const PlotCanvasImageAnalysis&) = delete;

    // The shared colours of the channel tables: (0, 150, 0), (0, 200, 200), (255, 0, 255) and (200, 0, 200).
    static const wxColour& ADarkerKindOfGreen();
    static const wxColour& CyanLight();
    static const wxColour& Magenta();
    static const wxColour& MagentaLight();
    // The colour of a table entry.
    static const wxColour& PlotColour(TPlotColour colour);

    // Analyses the image of data within the AOI x, y, width, height (a negative coordinate or a size below 1 keeps
    // the stored one) when MustUpdate says so, or with force.
    virtual void RefreshData(const RequestData& data, int x, int y, int width, int height, bool force) = 0;
    // The selected curve of plots that offer a choice; empty and ignored by the others.
    virtual wxString GetPlotSelection() const;
    virtual void SetPlotSelection(const wxString& selection);
    // Takes a format that is safe for the grid's values (isSafeValueFormat) or the empty one, and updates the output.
    void SetGridValueFormatString(const wxString& format) override;

    // The numeric grid, owned by pParent; the plot is its provider.
    void CreateGrid(wxWindow* pParent, int id);
    wxGrid* GetGrid() const { return m_pGrid; }
    void SetDisplayMethod(TDisplayMethod method);
    TDisplayMethod GetDisplayMethod() const { return m_displayMethod; }
    // Redraws the grid or the graph.
    void UpdateAnalysisOutput(bool eraseBackground);
    // Repaints the graph; the scrolled window does not hear of the size.
    void HandleSizeEvent(wxSizeEvent& event) override;
    // Activating shows the AOI outline on the registered canvas, deactivating removes it; only an active plot
    // analyses and paints.
    void SetActive(bool isActive) override;

    void SetAOIFullMode(bool isFullMode) { m_isAOIFullMode = isFullMode; }
    bool IsAOIFullMode() const { return m_isAOIFullMode; }
    void SetProcessBayerParity(bool isProcessed) { m_isProcessBayerParity = isProcessed; }
    bool IsProcessBayerParity() const { return m_isProcessBayerParity; }
    // 0 and the current depth are ignored.
    void SetHistoryDepth(unsigned int depth);
    unsigned int GetHistoryDepth() const { return m_historyDepth; }
    // 0 to 99 and 1 to 100; other values are ignored.
    void SetDrawStartPercent(int percent);
    int GetDrawStartPercent() const { return m_drawStartPercent; }
    void SetDrawWindowWidthPercent(int percent);
    int GetDrawWindowWidthPercent() const { return m_drawWindowWidthPercent; }
    // The X values the drawing window shows; either pointer may be null.
    void GetDrawRange(unsigned int* pFirst, unsigned int* pLast) const;
    // Steps above 0 are taken.
    void SetGridSteps(int x, int y);
    int GetGridStepX() const { return m_gridStepX; }
    int GetGridStepY() const { return m_gridStepY; }
    // The pen of the AOI outline; an outline on the canvas keeps its pen until the plot is activated again.
    void SetAOIColour(const wxColour& colour);
    const wxColour& GetAOIColour() const { return m_aoiColour; }
    // The canvas whose image is analysed and which shows the AOI outline (not owned; null: none).
    void RegisterImageCanvas(ImageCanvas* pCanvas);
    ImageCanvas* GetRegisteredImageCanvas() const { return m_pImageCanvas.get(); }

    // Whether an image must be analysed: never for a buffer without pixel data, a zero dimension or an inactive plot
    // (nothing changes then); otherwise when forced, when the format or channel count changed (*pFormatChanged; the
    // unsupported-format flag is cleared), when the AOI changed (*pAOIChanged) or when the offered-image count says
    // so. Either out pointer may be null.
    bool MustUpdate(const ImageBuffer* pBuffer, int channelCount, int x, int y, int width, int height, bool force,
                    bool* pAOIChanged, bool* pFormatChanged);
    // Validates and stores the AOI for the buffer's image (validateAnalysisAOI) and moves the outline; whether it
    // changed.
    bool SetAOI(const ImageBuffer* pBuffer, int x, int y, int width, int height);
    // Channel descriptions and colours for an image: the Bayer channels with a parity of 0 to 3, else the image's
    // channel descriptions with the format's colours.
    void SetupGDIData(const ImageBuffer* pBuffer, int channelCount, int parity);
    void SetDefaultPens(int pixelFormat);
    void SetBayerPens(int pixelFormat, int parity);
    void SetBayerDescriptions(int parity);

    bool HasFeature(TPlotFeature feature) const { return m_features.count(feature) != 0; }
    const std::vector<wxString>& GetPlotSelectionNames() const { return m_plotSelectionNames; }
    const wxString& GetConfigName() const { return m_configName; }
    const AnalysisAOI& GetAOI() const { return m_aoi; }
    int GetChannelCount() const { return m_channelCount; }
    unsigned int GetValueRange() const { return m_valueRange; }
    bool IsUnsupportedFormat() const { return m_isUnsupportedFormat; }
    int GetLastBayerParity() const { return m_lastBayerParity; }
    const NamedColour& GetChannelColour(int channel) const { return m_channelColours.at(static_cast<size_t>(channel)); }
    // The outline on the canvas while the plot is active; null otherwise.
    const AOI* GetAOIOutline() const { return m_pAOIOutline.get(); }

protected:
    // Gives the grid its table; the default: GetRowCountNeededForNumericalDisplay rows, a column per channel.
    virtual void CreateGridCustom();
    // The value range plus a title row.
    virtual int GetRowCountNeededForNumericalDisplay() const;
    // Recomputes what derives from the gathered data, such as after the drawing window moved.
    virtual void RefreshAnalysisData();
    virtual void UpdateGrid();
    // Adapts internal buffers after the history depth changed.
    virtual void UpdateInternalData();

    // Brings the grid's table to rows x (columns + 1) lines, the title cells of columns 1 ... columns in the
    // channels' colours with white text.
    void SetupGridLines(int columns, int rows);
    // The text drawn in red where a plot cannot analyse the image's format.
    static const wxString& UnsupportedFormatText();

    wxColour m_aoiColour;
    wxWeakRef<ImageCanvas> m_pImageCanvas;
    wxString m_configName;
    bool m_isAOIFullMode = false;
    bool m_isProcessBayerParity = false;
    TDisplayMethod m_displayMethod = dmGraphical;
    unsigned int m_valueRange = 256;
    AnalysisAOI m_aoi{0, 0, 640, 480};
    std::unique_ptr<AOI> m_pAOIOutline;
    std::set<TPlotFeature> m_features;
    unsigned int m_historyDepth = 20;
    int m_gridStepX = 1;
    int m_gridStepY = 1;
    int m_channelCount;
    std::vector<wxString> m_plotSelectionNames;
    int m_lastPixelFormat = ibpfRaw;
    int m_lastBayerParity = -1;
    bool m_isUnsupportedFormat = false;
    std::array<NamedColour, kAnalysisChannelSlots> m_channelColours;
    int m_drawStartPercent = 0;
    int m_drawWindowWidthPercent = 100;
    wxGrid* m_pGrid = nullptr;
};
