/*
 * Holds what the image analysis plots share: the AOI with its outline on the image canvas, the
 * channel colours and descriptions, the drawn band of values, and the output as a graph or a grid.
 * MustUpdate checks an offered image, applies the AOI and tells whether a new analysis is due.
 * SetupGridLines colours the header cells with the colours that SetupGDIData chose, so it has to
 * run after it. The setters redraw the output that the display method selects, and empty virtual
 * hooks let subclasses recompute their own data.
 */
#include "PlotCanvasImageAnalysis.h"

#include "AOI.h"
#include "ConvertedString.h"
#include "DataGridTable.h"
#include "DataGridWithClipboardFeature.h"
#include "ImageCanvas.h"

#include <cstring>

// The colour slots hold pointers, either to wxWidgets' stock colours or to the static colours
// below, so the slots own nothing. SetupGDIData replaces these initial colours according to the
// pixel format.
PlotCanvasImageAnalysis::PlotCanvasImageAnalysis(wxWindow* pParent, const wxString& configName, wxWindowID id,
                                                 const wxPoint& position, const wxSize& size, long style,
                                                 const wxString& name, bool isActive, int channelCount)
    : PlotCanvas(pParent, id, position, size, style, name, isActive), m_aoiColour(*wxBLUE), m_configName(configName),
      m_channelCount(channelCount), m_channelColours{{{wxBLACK, {}},
                                                      {wxGREEN, {}},
                                                      {wxBLUE, {}},
                                                      {wxLIGHT_GREY, {}},
                                                      {wxCYAN, {}},
                                                      {wxRED, {}},
                                                      {&ADarkerKindOfGreen(), {}},
                                                      {&Magenta(), {}}}}
{
}

PlotCanvasImageAnalysis::~PlotCanvasImageAnalysis()
{
    // The image canvas was given a raw pointer to the outline, so it has to forget it before the
    // outline is destroyed with this object.
    if (m_pAOIOutline && m_pImageCanvas)
        m_pImageCanvas->UnregisterAOI(m_pAOIOutline.get());
}

const wxColour& PlotCanvasImageAnalysis::ADarkerKindOfGreen()
{
    // A function-local static keeps its address until the program ends, which the pointers in
    // m_channelColours depend on.
    static const wxColour colour(0, 150, 0);
    return colour;
}

const wxColour& PlotCanvasImageAnalysis::CyanLight()
{
    static const wxColour colour(0, 200, 200);
    return colour;
}

const wxColour& PlotCanvasImageAnalysis::Magenta()
{
    static const wxColour colour(255, 0, 255);
    return colour;
}

const wxColour& PlotCanvasImageAnalysis::MagentaLight()
{
    static const wxColour colour(200, 0, 200);
    return colour;
}

const wxColour& PlotCanvasImageAnalysis::PlotColour(TPlotColour colour)
{
    switch (colour) {
    case pcBlack:
        return *wxBLACK;
    case pcGreen:
        return *wxGREEN;
    case pcBlue:
        return *wxBLUE;
    case pcLightGrey:
        return *wxLIGHT_GREY;
    case pcCyan:
        return *wxCYAN;
    case pcRed:
        return *wxRED;
    case pcDarkGreen:
        return ADarkerKindOfGreen();
    case pcMagenta:
        return Magenta();
    case pcLightCyan:
        return CyanLight();
    case pcLightMagenta:
        return MagentaLight();
    }
    // A value that matches no case is plotted in black.
    return *wxBLACK;
}

wxString PlotCanvasImageAnalysis::GetPlotSelection() const
{
    return wxString();
}

void PlotCanvasImageAnalysis::SetPlotSelection(const wxString&) {}

void PlotCanvasImageAnalysis::SetGridValueFormatString(const wxString& format)
{
    if (format != m_gridValueFormatString) {
        // A format that does not suit the kind of value shown is refused, and the old one stays
        // without a redraw. Setting the current format again skips this check but still redraws.
        if (!isSafeValueFormat(format, m_gridValueKind))
            return;
        m_gridValueFormatString = format;
    }
    if (m_displayMethod == dmNumerical)
        UpdateGrid();
    else if (m_displayMethod == dmGraphical)
        Refresh(true, nullptr);
}

void PlotCanvasImageAnalysis::CreateGrid(wxWindow* pParent, int id)
{
    auto* pGrid = new DataGridWithClipboardFeature(pParent, id, wxDefaultPosition, wxDefaultSize, wxWANTS_CHARS,
                                                   wxASCII_STR(wxPanelNameStr));
    pGrid->SetDataProvider(this);
    m_pGrid = pGrid;
    m_pGrid->EnableEditing(false);
    // Called last because CreateGridCustom, which a subclass may override, works on m_pGrid.
    CreateGridCustom();
}

void PlotCanvasImageAnalysis::CreateGridCustom()
{
    // The argument true hands the table to the grid, which deletes it; nothing here may delete it
    // as well.
    m_pGrid->SetTable(new DataGridTable(this, GetRowCountNeededForNumericalDisplay(), m_channelCount), true,
                      wxGrid::wxGridSelectCells);
}

int PlotCanvasImageAnalysis::GetRowCountNeededForNumericalDisplay() const
{
    // A value range of 255 gives 256 rows.
    return static_cast<int>(m_valueRange) + 1;
}

void PlotCanvasImageAnalysis::RefreshAnalysisData() {}

void PlotCanvasImageAnalysis::UpdateGrid()
{
    if (m_pGrid != nullptr)
        m_pGrid->Refresh(true, nullptr);
}

void PlotCanvasImageAnalysis::UpdateInternalData() {}

void PlotCanvasImageAnalysis::SetDisplayMethod(TDisplayMethod method)
{
    if (method == m_displayMethod)
        return;
    // The method is stored before the redraw. One that is neither numerical nor graphical is
    // stored too, but redraws nothing.
    m_displayMethod = method;
    if (method == dmNumerical)
        UpdateGrid();
    else if (method == dmGraphical)
        Refresh(true, nullptr);
}

void PlotCanvasImageAnalysis::UpdateAnalysisOutput(bool eraseBackground)
{
    // Only the graph uses eraseBackground; the grid is always refreshed with erasing.
    if (m_displayMethod == dmNumerical)
        UpdateGrid();
    else if (m_displayMethod == dmGraphical)
        Refresh(eraseBackground, nullptr);
}

void PlotCanvasImageAnalysis::HandleSizeEvent(wxSizeEvent&)
{
    if (m_displayMethod == dmGraphical)
        Refresh(true, nullptr);
}

void PlotCanvasImageAnalysis::SetActive(bool isActive)
{
    // Returning on an unchanged state keeps a second activation from replacing an outline that is
    // still registered.
    if (isActive == IsActive())
        return;
    SetActiveFlag(isActive);
    if (!isActive) {
        // Unregister first, then reset: in the other order the image canvas would be left with a
        // pointer to a deleted outline.
        if (m_pAOIOutline && m_pImageCanvas)
            m_pImageCanvas->UnregisterAOI(m_pAOIOutline.get());
        m_pAOIOutline.reset();
        return;
    }
    // RegisterImageCanvas only stores the canvas and creates no outline, so it has to be called
    // before activation for the outline to appear. The outline starts at the current AOI; SetAOI
    // moves it later.
    if (m_pImageCanvas) {
        m_pAOIOutline = std::make_unique<AOI>();
        m_pAOIOutline->m_rect = wxRect(m_aoi.x, m_aoi.y, m_aoi.width, m_aoi.height);
        m_pAOIOutline->m_pen = wxPen(m_aoiColour, 1, wxPENSTYLE_SOLID);
        m_pAOIOutline->m_label = GetName();
        m_pImageCanvas->RegisterAOI(m_pAOIOutline.get());
    }
}

void PlotCanvasImageAnalysis::SetHistoryDepth(unsigned int depth)
{
    // A depth of 0 is ignored, as is the current depth, so subclasses see UpdateInternalData only
    // for a real change.
    if (depth == 0 || depth == m_historyDepth)
        return;
    m_historyDepth = depth;
    if (m_displayMethod == dmGraphical)
        Refresh(true, nullptr);
    UpdateInternalData();
}

void PlotCanvasImageAnalysis::SetDrawStartPercent(int percent)
{
    if (percent < kMinDrawStartPercent || percent > kMaxDrawStartPercent)
        return;
    // What derives from the data is recomputed for the new window.
    const bool isChanged = percent != m_drawStartPercent;
    m_drawStartPercent = percent;
    // This runs even when the percentage is unchanged; only the redraw depends on a change. It
    // comes before the redraw so that the paint finds recomputed data.
    RefreshAnalysisData();
    if (isChanged && m_displayMethod == dmGraphical)
        Refresh(true, nullptr);
}

void PlotCanvasImageAnalysis::SetDrawWindowWidthPercent(int percent)
{
    // A width outside the limits is ignored, not clamped. The start percentage is left alone, and
    // drawRange combines the two.
    if (percent < kMinDrawWindowPercent || percent > kMaxDrawWindowPercent)
        return;
    // What derives from the data is recomputed for the new window.
    const bool isChanged = percent != m_drawWindowWidthPercent;
    m_drawWindowWidthPercent = percent;
    RefreshAnalysisData();
    if (isChanged && m_displayMethod == dmGraphical)
        Refresh(true, nullptr);
}

void PlotCanvasImageAnalysis::GetDrawRange(unsigned int* pFirst, unsigned int* pLast) const
{
    // The band is derived anew on each call, so it follows changes of the value range. Either
    // pointer may be null when only one end is wanted.
    const DrawRange range = drawRange(m_valueRange, m_drawStartPercent, m_drawWindowWidthPercent);
    if (pFirst != nullptr)
        *pFirst = range.first;
    if (pLast != nullptr)
        *pLast = range.last;
}

void PlotCanvasImageAnalysis::SetGridSteps(int x, int y)
{
    wxMutexLocker lock(m_canvasMutex);
    // A step of 0 or less keeps the current one, so one direction can be set alone: (16, 0)
    // changes only x.
    if (x > 0)
        m_gridStepX = x;
    if (y > 0)
        m_gridStepY = y;
}

void PlotCanvasImageAnalysis::SetAOIColour(const wxColour& colour)
{
    wxMutexLocker lock(m_canvasMutex);
    // The outline's pen is made in SetActive, so an outline already shown keeps its colour until
    // the plot is next activated.
    m_aoiColour = colour;
}

void PlotCanvasImageAnalysis::RegisterImageCanvas(ImageCanvas* pCanvas)
{
    wxMutexLocker lock(m_canvasMutex);
    m_pImageCanvas = pCanvas;
}

bool PlotCanvasImageAnalysis::MustUpdate(const ImageBuffer* pBuffer, int channelCount, int x, int y, int width,
                                         int height, bool force, bool* pAOIChanged, bool* pFormatChanged)
{
    // A refused image is not counted and leaves both output flags unwritten, so callers have to
    // initialise them.
    if (pBuffer == nullptr || pBuffer->vpData == nullptr || !IsActive() || pBuffer->iWidth <= 0 ||
        pBuffer->iHeight <= 0)
        return false;
    bool isFormatChanged = false;
    // The channel count is only compared here, not stored. The caller has to store the new one, or
    // each following image counts as a format change.
    if (channelCount != m_channelCount || pBuffer->pixelFormat != m_lastPixelFormat) {
        isFormatChanged = true;
        m_lastPixelFormat = pBuffer->pixelFormat;
        // A new format gets a fresh try, even if the one before was marked as unsupported.
        m_isUnsupportedFormat = false;
    }
    if (pFormatChanged != nullptr)
        *pFormatChanged = isFormatChanged;
    const bool isAOIChanged = SetAOI(pBuffer, x, y, width, height);
    if (pAOIChanged != nullptr)
        *pAOIChanged = isAOIChanged;
    // Counted in a statement of its own: inside the || chain below, a forced or changed image
    // would skip the count and shift the rhythm of the later ones.
    const bool isDue = CountOfferedImage();
    return force || isFormatChanged || isAOIChanged || isDue;
}

bool PlotCanvasImageAnalysis::SetAOI(const ImageBuffer* pBuffer, int x, int y, int width, int height)
{
    if (pBuffer == nullptr || pBuffer->iWidth <= 0 || pBuffer->iHeight <= 0)
        return false;
    const AOIValidation validation =
        validateAnalysisAOI(m_aoi, {x, y, width, height}, pBuffer->iWidth, pBuffer->iHeight, m_isAOIFullMode);
    // The validated rectangle is kept, not the requested one, so later code has to read m_aoi
    // instead of its own arguments. The outline is moved only when the validation reports a
    // change.
    m_aoi = validation.aoi;
    if (validation.isChanged && m_pImageCanvas && m_pAOIOutline)
        m_pImageCanvas->UpdateAOI(m_pAOIOutline.get(), m_aoi.x, m_aoi.y, m_aoi.width, m_aoi.height);
    return validation.isChanged;
}

void PlotCanvasImageAnalysis::SetupGDIData(const ImageBuffer* pBuffer, int channelCount, int parity)
{
    if (pBuffer == nullptr)
        return;
    // Parity -1 selects plain channels. Any other value takes the Bayer path, where one that is no
    // mosaic parity keeps the old descriptions and gets the default colours.
    if (parity != -1) {
        SetBayerDescriptions(parity);
        SetBayerPens(pBuffer->pixelFormat, parity);
        return;
    }
    for (int i = 0; i < channelCount && i < kAnalysisChannelSlots; ++i) {
        // The plotted channel i may take its text from a different buffer channel. A source
        // outside the buffer's channels leaves the description empty.
        const int source = channelDescriptionSource(pBuffer->pixelFormat, i, channelCount);
        wxString description;
        if (pBuffer->pChannels != nullptr && source >= 0 && source < pBuffer->iChannelCount) {
            const char* const pText = pBuffer->pChannels[source].szChannelDesc;
            // The length is limited to the array's size, so a text that fills the array without a
            // terminating zero is not read past its end.
            description =
                ConvertedString(std::string(pText, strnlen(pText, sizeof pBuffer->pChannels[0].szChannelDesc)));
        }
        // Assigned even when empty, so that no description from an earlier format remains.
        m_channelColours[static_cast<size_t>(i)].description = description;
    }
    SetDefaultPens(pBuffer->pixelFormat);
}

void PlotCanvasImageAnalysis::SetDefaultPens(int pixelFormat)
{
    const ChannelColours colours = defaultChannelColours(pixelFormat);
    for (size_t i = 0; i < colours.size(); ++i)
        m_channelColours[i].pColour = &PlotColour(colours[i]);
}

void PlotCanvasImageAnalysis::SetBayerPens(int pixelFormat, int parity)
{
    if (!isBayerMosaicParity(parity)) {
        SetDefaultPens(pixelFormat);
        return;
    }
    const std::array<BayerChannel, 4> channels = bayerChannels(parity);
    // Four slots are set, one for each channel of the mosaic; the slots after them keep their
    // earlier colours.
    for (size_t i = 0; i < channels.size(); ++i)
        m_channelColours[i].pColour = &PlotColour(channels[i].colour);
}

void PlotCanvasImageAnalysis::SetBayerDescriptions(int parity)
{
    if (!isBayerMosaicParity(parity))
        return;
    const std::array<BayerChannel, 4> channels = bayerChannels(parity);
    for (size_t i = 0; i < channels.size(); ++i)
        m_channelColours[i].description = channels[i].pDescription;
}

void PlotCanvasImageAnalysis::SetupGridLines(int columns, int rows)
{
    if (m_pGrid == nullptr)
        return;
    // One column more than there are channels, because column 0 holds the row labels.
    if (auto* pTable = dynamic_cast<DataGridTable*>(m_pGrid->GetTable()))
        pTable->UpdateRowsCols(rows, columns + 1);
    if (m_pGrid->GetNumberRows() < 1)
        return;
    // Channel c - 1 belongs to column c: three channels colour cells 1 to 3 from slots 0 to 2. The
    // loop also stops at the last colour slot and at the grid's real width, which may be smaller
    // if the table was not resized above.
    for (int c = 1; c <= columns && c <= kAnalysisChannelSlots && c < m_pGrid->GetNumberCols(); ++c) {
        m_pGrid->SetCellBackgroundColour(0, c, *m_channelColours[static_cast<size_t>(c - 1)].pColour);
        m_pGrid->SetCellTextColour(0, c, *wxWHITE);
    }
}

const wxString& PlotCanvasImageAnalysis::UnsupportedFormatText()
{
    // The text is returned by reference, so it has to be static to outlive the call.
    static const wxString text("Unsupported pixel format");
    return text;
}
