// The numeric grid in a frame of its own: the table over a provider, the right-click menu, the clipboard copy and the
// value format prompt.
#include "DataGridDataProvider.h"
#include "DataGridTable.h"
#include "DataGridWithClipboardFeature.h"
#include "EventPump.h"
#include "PlotTestFrame.h"
#include "TesselinkGuiTest.h"

#include <gtest/gtest.h>

#include <wx/clipbrd.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace dataGridGuiTest {
namespace {

// rows x columns cells: row 0 titles, column c of row r > 0 the number 16 x r + c in the grid's format.
class NumberCells : public DataGridDataProvider
{
public:
    NumberCells() { m_gridValueFormatString = "%d"; }
    virtual ~NumberCells() = default;
    wxString GetGridValue(int row, int column) const override
    {
        if (row == 0)
            return wxString::Format("C%d", column);
        return formatValue(m_gridValueFormatString, 16 * row + column);
    }
    void SetGridValueFormatString(const wxString& format) override
    {
        m_gridValueFormatString = format;
        ++formatChanges;
    }
    int formatChanges = 0;
};

// Cells a ... f, row after row, for 2 x 3 cells.
class LetterCells : public NumberCells
{
public:
    wxString GetGridValue(int row, int column) const override { return wxString(wxUniChar('a' + 3 * row + column)); }
};

// The grid with the native pop-up replaced: the menu's entries are recorded, and the menu closes at once.
class RecordingGrid : public DataGridWithClipboardFeature
{
public:
    using DataGridWithClipboardFeature::DataGridWithClipboardFeature;
    struct Entry
    {
        int id;
        wxString label;
    };
    std::vector<Entry> shownEntries;
    int popups = 0;

protected:
    bool DoPopupMenu(wxMenu* pMenu, int, int) override
    {
        ++popups;
        shownEntries.clear();
        for (const wxMenuItem* pItem : pMenu->GetMenuItems())
            shownEntries.push_back({pItem->GetId(), pItem->GetItemLabel()});
        return true;
    }
};

class DataGridTest : public TesselinkGuiTest
{
protected:
    // A shown grid of rows x columns cells of provider.
    RecordingGrid* showGrid(DataGridDataProvider& provider, long rows, long columns)
    {
        auto* pFrame = new PlotTestFrame(wxSize(400, 300));
        RecordingGrid* const pGrid = pFrame->add<RecordingGrid>(wxID_ANY);
        pGrid->SetDataProvider(&provider);
        pGrid->SetTable(new DataGridTable(&provider, rows, columns), true, wxGrid::wxGridSelectCells);
        pGrid->EnableEditing(false);
        showAndPaint(pFrame);
        return pGrid;
    }
    static void choose(wxWindow& window, int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(&window);
        window.GetEventHandler()->ProcessEvent(event);
    }
    static void setClipboardText(const wxString& text)
    {
        wxClipboardLocker clipboard;
        ASSERT_TRUE(!!clipboard);
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Flush();
    }
    static wxString clipboardText()
    {
        wxClipboardLocker clipboard;
        wxTextDataObject data;
        if (!clipboard || !wxTheClipboard->GetData(data))
            return "(no text)";
        return data.GetText();
    }
};

TEST_F(DataGridTest, CopiesTheWholeTableAsText)
{
    LetterCells cells;
    RecordingGrid& grid = *showGrid(cells, 2, 3);
    setClipboardText("previous");
    choose(grid, DataGridWithClipboardFeature::miCopyGridToClipboard);
    EXPECT_EQ(clipboardText(), "a, b, c\nd, e, f");
}

TEST_F(DataGridTest, CopiesNothingWithoutRows)
{
    LetterCells cells;
    RecordingGrid& grid = *showGrid(cells, 0, 3);
    setClipboardText("previous");
    choose(grid, DataGridWithClipboardFeature::miCopyGridToClipboard);
    EXPECT_EQ(clipboardText(), "previous");
}

TEST_F(DataGridTest, RightClickOnACellShowsTheMenuWhoseEntriesAct)
{
    LetterCells cells;
    RecordingGrid& grid = *showGrid(cells, 2, 3);
    EXPECT_EQ(grid.GetRowLabelSize(), 0);
    const wxRect cell = grid.CellToRect(1, 1);
    wxUIActionSimulator simulator;
    simulator.MouseMove(grid.GetGridWindow()->ClientToScreen(cell.GetPosition() + wxPoint(5, 5)));
    simulator.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(pumpUntil([&grid] { return grid.popups > 0; }));
    ASSERT_EQ(grid.shownEntries.size(), 2u);
    EXPECT_EQ(grid.shownEntries[0].label, "&Copy Grid To Clipboard");
    EXPECT_EQ(grid.shownEntries[1].label, "&Set Grid Value Format String");

    setClipboardText("previous");
    choose(grid, grid.shownEntries[0].id);
    EXPECT_EQ(clipboardText(), "a, b, c\nd, e, f");
    prompt().expectText("%x", "format");
    choose(grid, grid.shownEntries[1].id);
    EXPECT_EQ(cells.GetGridValueFormatString(), "%x");
}

TEST_F(DataGridTest, DeletingRowsRemovesTheLastOnesAndStopsAtNone)
{
    NumberCells cells;
    RecordingGrid& grid = *showGrid(cells, 10, 2);
    auto& table = *static_cast<DataGridTable*>(grid.GetTable());
    for (const size_t position : {size_t{0}, size_t{4}, size_t{9}, size_t{100}}) {
        table.UpdateRowsCols(10, 2);
        ASSERT_EQ(grid.GetNumberRows(), 10);
        // The grid removes the rows its table names: a message for rows 7 to 9 keeps row 0's height.
        grid.SetRowSize(0, 40);
        EXPECT_TRUE(table.DeleteRows(position, 3)) << position;
        EXPECT_EQ(table.GetNumberRows(), 7) << position;
        EXPECT_EQ(grid.GetNumberRows(), 7) << position;
        EXPECT_EQ(grid.GetRowSize(0), 40) << position;
        EXPECT_EQ(grid.GetCellValue(6, 1), "97") << position;
    }
    // More rows than there are: none left, and the grid told of the 7 that were.
    EXPECT_TRUE(table.DeleteRows(0, 20));
    EXPECT_EQ(table.GetNumberRows(), 0);
    EXPECT_EQ(grid.GetNumberRows(), 0);
    EXPECT_FALSE(table.DeleteRows(0, 1));
    EXPECT_TRUE(table.DeleteCols(5, 5));
    EXPECT_EQ(grid.GetNumberCols(), 0);
    EXPECT_TRUE(table.AppendRows(3));
    EXPECT_TRUE(table.AppendCols(2));
    EXPECT_EQ(grid.GetNumberRows(), 3);
    EXPECT_EQ(grid.GetNumberCols(), 2);
    EXPECT_EQ(grid.GetCellValue(2, 1), "33");
}

TEST_F(DataGridTest, TableWithoutGridStoresItsCountsAndSaysNothingWasSent)
{
    NumberCells cells;
    DataGridTable table(&cells, 4, 2);
    EXPECT_FALSE(table.UpdateRowsCols(10, 3));
    EXPECT_EQ(table.GetNumberRows(), 10);
    EXPECT_EQ(table.GetNumberCols(), 3);
    EXPECT_FALSE(table.DeleteRows(0, 30));
    EXPECT_EQ(table.GetNumberRows(), 0);
    EXPECT_FALSE(table.IsEmptyCell(0, 0));
    EXPECT_EQ(table.GetValue(2, 1), "33");
    table.SetValue(2, 1, "changed");
    EXPECT_EQ(table.GetValue(2, 1), "33");
}

TEST_F(DataGridTest, CancelledFormatPromptEmptiesTheValueCells)
{
    NumberCells cells;
    RecordingGrid& grid = *showGrid(cells, 3, 2);
    ASSERT_EQ(grid.GetCellValue(1, 1), "17");
    prompt().expectText("", "new printf-style format");
    choose(grid, DataGridWithClipboardFeature::miSetGridValueFormatString);
    ASSERT_EQ(prompt().asked().size(), 1u);
    EXPECT_EQ(prompt().asked()[0].caption, "Set New Format String");
    EXPECT_EQ(cells.formatChanges, 1);
    EXPECT_EQ(grid.GetCellValue(1, 1), "");
    EXPECT_EQ(grid.GetCellValue(0, 1), "C1");

    prompt().expectText("0x%04x");
    choose(grid, DataGridWithClipboardFeature::miSetGridValueFormatString);
    EXPECT_EQ(grid.GetCellValue(2, 1), "0x0021");
}

// A format the user types goes to printf with one value: "%s" or a second conversion would read what is not there.
TEST_F(DataGridTest, RefusesAFormatThatCannotPrintOneValueAndSaysSo)
{
    NumberCells cells;
    RecordingGrid& grid = *showGrid(cells, 3, 2);
    for (const char* format : {"%s", "%d%d", "%n", "%f", "%*d", "%lld"}) {
        prompt().expectText(format);
        prompt().expectMessage(wxOK, "cannot format the values of this grid");
        choose(grid, DataGridWithClipboardFeature::miSetGridValueFormatString);
        EXPECT_EQ(cells.GetGridValueFormatString(), "%d") << format;
        EXPECT_EQ(grid.GetCellValue(1, 1), "17") << format;
    }
    EXPECT_EQ(cells.formatChanges, 0);
}

} // namespace
} // namespace dataGridGuiTest
