/*
 * Answers a wxGrid's questions about its size from two stored counts and passes reads and writes
 * of cells on to the provider. Appending and deleting compute a new count and end in
 * UpdateRowsCols, which stores the counts and sends the grid a message for each change. The grid
 * keeps its own line counts, so they follow the table only through these messages.
 */
#include "DataGridTable.h"

#include "DataGridDataProvider.h"
#include "dataGridText.h"

DataGridTable::DataGridTable(DataGridDataProvider* pProvider, long rows, long columns)
    : m_pProvider(pProvider), m_rowCount(gridLineCount(rows)), m_columnCount(gridLineCount(columns))
{
}

int DataGridTable::GetNumberRows()
{
    return static_cast<int>(m_rowCount);
}

int DataGridTable::GetNumberCols()
{
    return static_cast<int>(m_columnCount);
}

// wxGrid lets long text run over into empty neighbours, so false keeps each cell's text within its
// own cell.
bool DataGridTable::IsEmptyCell(int, int)
{
    return false;
}

wxString DataGridTable::GetValue(int row, int column)
{
    return m_pProvider != nullptr ? m_pProvider->GetGridValue(row, column) : wxString();
}

void DataGridTable::SetValue(int row, int column, const wxString& value)
{
    if (m_pProvider != nullptr)
        m_pProvider->SetGridValue(row, column, value);
}

bool DataGridTable::AppendRows(size_t numRows)
{
    return UpdateRowsCols(gridLineCountAfterAdding(m_rowCount, numRows), m_columnCount);
}

bool DataGridTable::DeleteRows(size_t, size_t numRows)
{
    return UpdateRowsCols(gridLineCountAfterRemoving(m_rowCount, numRows), m_columnCount);
}

bool DataGridTable::AppendCols(size_t numCols)
{
    return UpdateRowsCols(m_rowCount, gridLineCountAfterAdding(m_columnCount, numCols));
}

bool DataGridTable::DeleteCols(size_t, size_t numCols)
{
    return UpdateRowsCols(m_rowCount, gridLineCountAfterRemoving(m_columnCount, numCols));
}

bool DataGridTable::UpdateRowsCols(long rows, long columns)
{
    // Must run before the counts are overwritten, as it compares the old ones with the new.
    const std::vector<GridLineChange> changes = gridLineChanges(m_rowCount, m_columnCount, rows, columns);
    m_rowCount = gridLineCount(rows);
    m_columnCount = gridLineCount(columns);
    wxGrid* const pGrid = GetView();
    if (pGrid == nullptr)
        return false;
    for (const GridLineChange& change : changes) {
        // Indexed by the change's kind, so the order must match that enumeration's values.
        static constexpr wxGridTableRequest kRequests[] = {
            wxGRIDTABLE_NOTIFY_ROWS_INSERTED, wxGRIDTABLE_NOTIFY_ROWS_DELETED, wxGRIDTABLE_NOTIFY_COLS_INSERTED,
            wxGRIDTABLE_NOTIFY_COLS_DELETED};
        wxGridTableMessage message(this, kRequests[change.kind], change.position, change.count);
        pGrid->ProcessTableMessage(message);
    }
    return !changes.empty();
}
