#pragma once

#include "OkAndCancelDlg.h"

#include <wx/arrstr.h>

#include <cstdint>
#include <vector>

class wxControl;

// One value ValuesFromUserDlg asks for. A record of this class itself gets its caption and no control; the derived
// ones a spin control or a choice. The caller owns the records and deletes them once the dialog is gone.
class ValueData
{
public:
    explicit ValueData(const wxString& caption) : caption_(caption) {}
    virtual ~ValueData() = default;

    wxString caption_;
};

// An integer from min_ to max_, starting at value_.
class ValueRangeData : public ValueData
{
public:
    ValueRangeData(const wxString& caption, int32_t min, int32_t max, int32_t inc, int32_t value)
        : ValueData(caption), min_(min), max_(max), inc_(inc), value_(value)
    {
    }

    int32_t min_;
    int32_t max_;
    int32_t inc_;
    int32_t value_;
};

// One text out of choices_ (at least one), starting at the first.
class ValueChoiceData : public ValueData
{
public:
    ValueChoiceData(const wxString& caption, const wxArrayString& choices) : ValueData(caption), choices_(choices) {}

    wxArrayString choices_;
};

// Asks for a list of values, one row per record: its caption and a wxSpinCtrl (a range) or a read-only wxComboBox (a
// choice), with the ids 100 + the record's index. After ShowModal returned wxID_OK the caller reads the controls in
// the order of its records.
class ValuesFromUserDlg : public OkAndCancelDlg
{
public:
    ValuesFromUserDlg(wxWindow* pParent, const wxString& title, const std::vector<ValueData*>& values);

    // One entry per record, in their order: a wxSpinCtrl, a wxComboBox, or null for a record of neither kind. Owned
    // by the dialog's window hierarchy.
    const std::vector<wxControl*>& GetUserInputControls() const { return m_userInputControls; }

private:
    std::vector<wxControl*> m_userInputControls;
};
