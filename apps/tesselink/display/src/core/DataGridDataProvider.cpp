/*
 * Drops an edited cell's text unless a deriving class overrides it.
 */
#include "DataGridDataProvider.h"

void DataGridDataProvider::SetGridValue(int, int, const wxString&) {}
