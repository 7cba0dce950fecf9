#pragma once

#include "valueFormat.h"

#include <wx/string.h>

// The cells of a numeric grid, rendered by their owner on request: a plot or a wizard mixes it in. Never deleted
// through this interface.
class DataGridDataProvider
{
public:
    // The text of one cell; row 0 holds the column titles.
    virtual wxString GetGridValue(int row, int column) const = 0;
    // A cell edited through the grid; ignored.
    virtual void SetGridValue(int row, int column, const wxString& value);
    // Replaces the printf-style format of the values and updates the output. The grid passes only formats that are
    // safe for GetGridValueKind (isSafeValueFormat) and the empty one, which empties the value cells.
    virtual void SetGridValueFormatString(const wxString& format) = 0;

    const wxString& GetGridValueFormatString() const { return m_gridValueFormatString; }
    // The type of the values the format is applied to.
    ValueKind GetGridValueKind() const { return m_gridValueKind; }

protected:
    DataGridDataProvider() = default;
    ~DataGridDataProvider() = default;
    DataGridDataProvider(const DataGridDataProvider&) = default;
    DataGridDataProvider& operator=(const DataGridDataProvider&) = default;

    wxString m_gridValueFormatString;
    ValueKind m_gridValueKind = ValueKind::Int;
};
