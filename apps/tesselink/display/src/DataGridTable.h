#pragma once

#include <wx/grid.h>

class DataGridDataProvider;

// A grid table that stores no values: every cell comes from its provider (not owned), only the row and column counts
// are kept. Lines are added and removed at the end only. GUI thread only.
class DataGridTable : public wxGridTableBase
{
public:
    DataGridTable(DataGridDataProvider* pProvider, long rows, long columns);

    int GetNumberRows() override;
    int GetNumberCols() override;
    bool IsEmptyCell(int row, int column) override;
    wxString GetValue(int row, int column) override;
    void SetValue(int row, int column, const wxString& value) override;

    // Each changes the count by numLines at the end; the position is not used. Removing more lines than exist stops
    // at 0. Whether the grid was told of a change.
    bool AppendRows(size_t numRows = 1) override;
    bool DeleteRows(size_t position = 0, size_t numRows = 1) override;
    bool AppendCols(size_t numCols = 1) override;
    bool DeleteCols(size_t position = 0, size_t numCols = 1) override;

    // Stores the counts (below 0 as 0) and, when a grid shows the table, tells it of the rows' change and then of
    // the columns' (dataGridText.h: gridLineChanges). Whether a message was sent: false also without a grid.
    bool UpdateRowsCols(long rows, long columns);

private:
    DataGridDataProvider* m_pProvider;
    long m_rowCount;
    long m_columnCount;
};
