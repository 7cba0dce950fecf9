/*
 * Turns a block of grid cells into clipboard text and works out which notifications a grid needs
 * when its table changes size. Row and column totals come in as 64-bit values and pass through
 * gridLineCount, so the later arithmetic deals only with values from 0 to INT_MAX. The functions
 * keep no state and depend on their arguments alone.
 */
#include "dataGridText.h"

#include "DataGridDataProvider.h"

#include <algorithm>
#include <limits>

namespace {

// Held as long long so that std::clamp gets three arguments of one type and the subtraction in
// gridLineCountAfterAdding is done in 64 bits.
constexpr long long kMaxGridLines = std::numeric_limits<int>::max();

// Lines change only at the end: 3 to 5 gives {inserted, 3, 2}, 5 to 3 gives {deleted, 3, 2}.
void addChange(std::vector<GridLineChange>& changes, int oldCount, int newCount, GridLineChange::TKind inserted,
               GridLineChange::TKind deleted)
{
    if (newCount > oldCount)
        changes.push_back({inserted, oldCount, newCount - oldCount});
    else if (newCount < oldCount)
        changes.push_back({deleted, newCount, oldCount - newCount});
}

} // namespace

wxString gridClipboardText(const DataGridDataProvider& provider, int firstRow, int endRow, int firstColumn,
                           int endColumn)
{
    wxString text;
    for (int row = firstRow; row < endRow; ++row) {
        for (int column = firstColumn; column < endColumn; ++column) {
            if (column > firstColumn)
                text += ", ";
            text += provider.GetGridValue(row, column);
        }
        if (row + 1 < endRow)
            text += "\n";
    }
    return text;
}

int gridLineCount(long long count)
{
    return static_cast<int>(std::clamp(count, 0LL, kMaxGridLines));
}

int gridLineCountAfterRemoving(long long oldCount, unsigned long long removed)
{
    // Clamping first rules out a negative count, which the unsigned cast below would turn into a
    // huge one.
    const long long count = gridLineCount(oldCount);
    return removed >= static_cast<unsigned long long>(count)
               ? 0
               : static_cast<int>(count - static_cast<long long>(removed));
}

int gridLineCountAfterAdding(long long oldCount, unsigned long long added)
{
    const long long count = gridLineCount(oldCount);
    // Compares with the room left before adding, so neither the cast of added nor the sum can
    // overflow.
    if (added >= static_cast<unsigned long long>(kMaxGridLines - count))
        return static_cast<int>(kMaxGridLines);
    return static_cast<int>(count + static_cast<long long>(added));
}

std::vector<GridLineChange> gridLineChanges(long long oldRows, long long oldColumns, long long newRows,
                                            long long newColumns)
{
    std::vector<GridLineChange> changes;
    addChange(changes, gridLineCount(oldRows), gridLineCount(newRows), GridLineChange::rowsInserted,
              GridLineChange::rowsDeleted);
    addChange(changes, gridLineCount(oldColumns), gridLineCount(newColumns), GridLineChange::colsInserted,
              GridLineChange::colsDeleted);
    return changes;
}
