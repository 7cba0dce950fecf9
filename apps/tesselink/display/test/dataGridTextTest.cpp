// What a numeric grid computes: the clipboard text of its cells and the line changes its table reports.
#include "dataGridText.h"
#include "DataGridDataProvider.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace dataGridTextTest {
namespace {

// Cells named by letters, row after row: a, b, c / d, e, f for 3 columns.
class LetterCells : public DataGridDataProvider
{
public:
    explicit LetterCells(int columns) : m_columns(columns) {}
    virtual ~LetterCells() = default;
    wxString GetGridValue(int row, int column) const override
    {
        return wxString(wxUniChar('a' + row * m_columns + column));
    }
    void SetGridValueFormatString(const wxString& format) override { m_gridValueFormatString = format; }

private:
    int m_columns;
};

TEST(GridClipboardText, SeparatesCellsAndRowsWithoutATrailingLineFeed)
{
    const LetterCells cells(3);
    EXPECT_EQ(gridClipboardText(cells, 0, 2, 0, 3), "a, b, c\nd, e, f");
    EXPECT_EQ(gridClipboardText(cells, 1, 2, 1, 3), "e, f");
    EXPECT_EQ(gridClipboardText(cells, 0, 1, 0, 1), "a");
    EXPECT_EQ(gridClipboardText(cells, 2, 2, 0, 3), "");
    EXPECT_EQ(gridClipboardText(cells, 3, 1, 0, 3), "");
}

TEST(GridClipboardText, CopiesCellTextsAsTheyAre)
{
    class Commas : public LetterCells
    {
    public:
        Commas() : LetterCells(1) {}
        ~Commas() override = default;
        wxString GetGridValue(int, int) const override { return "1, 5\n"; }
    };
    EXPECT_EQ(gridClipboardText(Commas(), 0, 2, 0, 2), "1, 5\n, 1, 5\n\n1, 5\n, 1, 5\n");
}

TEST(GridLineChanges, AddAfterTheLastLineAndRemoveTheLastLines)
{
    using C = GridLineChange;
    EXPECT_EQ(gridLineChanges(10, 3, 7, 3), (std::vector<C>{{C::rowsDeleted, 7, 3}}));
    EXPECT_EQ(gridLineChanges(10, 3, 12, 3), (std::vector<C>{{C::rowsInserted, 10, 2}}));
    EXPECT_EQ(gridLineChanges(10, 3, 10, 5), (std::vector<C>{{C::colsInserted, 3, 2}}));
    EXPECT_EQ(gridLineChanges(10, 3, 10, 1), (std::vector<C>{{C::colsDeleted, 1, 2}}));
    // Rows first, then columns.
    EXPECT_EQ(gridLineChanges(0, 0, 257, 4), (std::vector<C>{{C::rowsInserted, 0, 257}, {C::colsInserted, 0, 4}}));
    EXPECT_EQ(gridLineChanges(5, 5, 5, 5), (std::vector<C>{}));
    // Counts below 0 are 0: nothing beyond the lines that exist is removed.
    EXPECT_EQ(gridLineChanges(10, 3, -3, 3), (std::vector<C>{{C::rowsDeleted, 0, 10}}));
    EXPECT_EQ(gridLineChanges(-2, 3, -5, 3), (std::vector<C>{}));
}

// Removing more lines than exist stored a negative count and reported lines that were never there.
TEST(GridLineCount, StopsAtZeroAndAtTheLargestInt)
{
    EXPECT_EQ(gridLineCountAfterRemoving(10, 3), 7);
    EXPECT_EQ(gridLineCountAfterRemoving(10, 10), 0);
    EXPECT_EQ(gridLineCountAfterRemoving(10, 11), 0);
    EXPECT_EQ(gridLineCountAfterRemoving(10, ULLONG_MAX), 0);
    EXPECT_EQ(gridLineCountAfterAdding(10, 5), 15);
    EXPECT_EQ(gridLineCountAfterAdding(10, ULLONG_MAX), INT_MAX);
    EXPECT_EQ(gridLineCountAfterAdding(INT_MAX, 1), INT_MAX);
    EXPECT_EQ(gridLineCount(-1), 0);
    EXPECT_EQ(gridLineCount(LLONG_MAX), INT_MAX);
}

} // namespace
} // namespace dataGridTextTest
