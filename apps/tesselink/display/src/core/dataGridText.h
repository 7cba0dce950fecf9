#pragma once

// What a numeric grid computes: the clipboard text of a block of cells and the line changes a table reports to its
// grid.

#include <wx/string.h>

#include <vector>

class DataGridDataProvider;

// The cells of rows firstRow ... endRow - 1 and columns firstColumn ... endColumn - 1 as text: ", " between the cells
// of a row, a line feed between rows, none after the last; no quoting. Empty when firstRow >= endRow.
wxString gridClipboardText(const DataGridDataProvider& provider, int firstRow, int endRow, int firstColumn,
                           int endColumn);

// One notification of a table to its grid: lines added after the last one or the last lines removed.
struct GridLineChange
{
    enum TKind
    {
        rowsInserted,
        rowsDeleted,
        colsInserted,
        colsDeleted
    };
    TKind kind;
    // The first affected line and the number of lines.
    int position;
    int count;
    bool operator==(const GridLineChange&) const = default;
};

// A line count that a grid can hold: 0 ... INT_MAX.
int gridLineCount(long long count);
// old - removed lines, stopping at 0.
int gridLineCountAfterRemoving(long long oldCount, unsigned long long removed);
// old + added lines, stopping at INT_MAX.
int gridLineCountAfterAdding(long long oldCount, unsigned long long added);

// The notifications that take a table from oldRows x oldColumns to newRows x newColumns: first the rows' change, then
// the columns'; none for an unchanged count. Counts below 0 count as 0.
std::vector<GridLineChange> gridLineChanges(long long oldRows, long long oldColumns, long long newRows,
                                            long long newColumns);
