// Setting a range of elements of a multi-value property in one step.
#include "PropGridFrameBase.h"

#include "ConvertedString.h"
#include "PropData.h"
#include "ValuesFromUserDlg.h"
#include "VectorPropertyObject.h"
#include "multipleElementValues.h"

#include <wx/combobox.h>
#include <wx/propgrid/property.h>
#include <wx/spinctrl.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace va = Vexlor::acquire;

namespace {

enum class SetMultipleMode
{
    constant,
    range
};

wxString setMultipleErrorOf(const va::VexlorRiruvurException& e)
{
    return wxString::Format("%s(%s)", wxString(ConvertedString(e.getErrorString())),
                            wxString(ConvertedString(e.getErrorCodeAsString())));
}

int32_t setMultipleTypeOf(int hObj)
{
    int32_t type = 0;
    return OBJ_GetType(hObj, &type) == 0 ? type : 0;
}

int setMultipleSpinValue(wxControl* pControl)
{
    const auto* const pSpin = dynamic_cast<const wxSpinCtrl*>(pControl);
    return pSpin != nullptr ? pSpin->GetValue() : 0;
}

wxString setMultipleChoiceText(wxControl* pControl)
{
    const auto* const pCombo = dynamic_cast<const wxComboBox*>(pControl);
    return pCombo != nullptr ? pCombo->GetValue() : wxString();
}

void setMultipleCheck(int result, const char* pFunction, int line, int hObj)
{
    if (result != 0)
        va::ExceptionFactory::raiseException(pFunction, line, result, hObj);
}

// What the user chose in the dialog.
struct SetMultipleChoice
{
    int first = 0;
    int last = 0;
    // The constant without a dictionary, the start of a range.
    int value = 0;
    int end = 0;
    // The constant's dictionary text.
    wxString text;
    bool hasDictionary = false;
};

} // namespace

void PropGridFrameBase::OnPopUpPropSetMultiple_FixedValue(wxCommandEvent&)
{
    SetMultipleElements(false, "OnPopUpPropSetMultiple_FixedValue");
}

void PropGridFrameBase::OnPopUpPropSetMultiple_FromToRange(wxCommandEvent&)
{
    SetMultipleElements(true, "OnPopUpPropSetMultiple_FromToRange");
}

void PropGridFrameBase::SetMultipleElements(bool isRange, const char* pName)
{
    const SetMultipleMode mode = isRange ? SetMultipleMode::range : SetMultipleMode::constant;
    wxPGProperty* const pProperty = GetSelectedProperty();
    const PropData* const pItem = GetSelectedItem();
    if (pProperty == nullptr) {
        WriteErrorMessage(wxString::Format("%s(%d): No item selected!\n", pName, __LINE__));
        return;
    }
    if (pItem == nullptr) {
        WriteErrorMessage(wxString::Format("%s(%d): Invalid client data detected!\n", pName, __LINE__));
        return;
    }
    const int hObj = pItem->GetComponent().hObj();
    if (dynamic_cast<const VectorPropertyObject*>(pItem) == nullptr || setMultipleTypeOf(hObj) != va::ctPropInt) {
        WriteErrorMessage(wxString::Format("%s(%d): Element '%s' doesn't seem to be a vector property!\n", pName,
                                           __LINE__, LabelOf(*pItem)));
        return;
    }

    SetMultipleChoice choice;
    try {
        const va::EnumPropertyI<int> property(hObj);
        const int count = static_cast<int>(property.valCount());
        if (count <= 0) {
            WriteErrorMessage(wxString::Format("%s(%d): Invalid input data!\n", pName, __LINE__));
            return;
        }
        std::vector<std::unique_ptr<ValueData>> values;
        values.push_back(std::make_unique<ValueRangeData>("First value to set", 0, count - 1, 1, 0));
        values.push_back(std::make_unique<ValueRangeData>("Last value to set", 0, count - 1, 1, count - 1));
        const Int32PropertyLimits limits = int32PropertyLimitsOf(hObj);
        if (mode == SetMultipleMode::constant) {
            int32_t dictSize = 0;
            setMultipleCheck(OBJ_GetDictSize(hObj, &dictSize), "OBJ_GetDictSize", __LINE__, hObj);
            choice.hasDictionary = dictSize > 0;
            if (choice.hasDictionary) {
                std::vector<std::pair<std::string, int>> dictionary;
                property.getTranslationDict(dictionary);
                wxArrayString texts;
                for (const auto& entry : dictionary)
                    texts.Add(ConvertedString(entry.first));
                values.push_back(std::make_unique<ValueChoiceData>("Value", texts));
            } else {
                values.push_back(std::make_unique<ValueRangeData>("Value", limits.minimum, limits.maximum, limits.step,
                                                                  limits.minimum));
            }
        } else {
            values.push_back(std::make_unique<ValueRangeData>("Start value", limits.minimum, limits.maximum,
                                                              limits.step, limits.minimum));
            values.push_back(std::make_unique<ValueRangeData>("End value", limits.minimum, limits.maximum, limits.step,
                                                              limits.maximum));
        }
        std::vector<ValueData*> records;
        for (const auto& pValue : values)
            records.push_back(pValue.get());
        ValuesFromUserDlg dialog(this, "Select the value and range to apply", records);
        if (dialog.ShowModal() != wxID_OK)
            return;
        const std::vector<wxControl*>& controls = dialog.GetUserInputControls();
        choice.first = setMultipleSpinValue(controls.at(0));
        choice.last = setMultipleSpinValue(controls.at(1));
        if (mode == SetMultipleMode::constant && choice.hasDictionary) {
            choice.text = setMultipleChoiceText(controls.at(2));
        } else {
            choice.value = setMultipleSpinValue(controls.at(2));
            if (mode == SetMultipleMode::range)
                choice.end = setMultipleSpinValue(controls.at(3));
        }
        if (choice.last < choice.first || choice.first < 0 || choice.last >= count) {
            WriteErrorMessage(wxString::Format("%s(%d): Invalid input data!\n", pName, __LINE__));
            return;
        }
    } catch (const va::VexlorRiruvurException& e) {
        ShowErrorBox(wxString::Format("Internal problem(Error: %s)", setMultipleErrorOf(e)), "Error");
        return;
    }

    try {
        const size_t count = static_cast<size_t>(choice.last - choice.first + 1);
        if (mode == SetMultipleMode::constant && choice.hasDictionary) {
            const wxScopedCharBuffer text = choice.text.mb_str(wxConvLibc);
            const std::string narrow = text.data() != nullptr ? std::string(text.data(), text.length()) : "";
            for (int index = choice.first; index <= choice.last; ++index)
                setMultipleCheck(OBJ_SetS(hObj, narrow.c_str(), index), "OBJ_SetS", __LINE__, hObj);
            return;
        }
        const std::vector<int32_t> values = mode == SetMultipleMode::constant
                                                ? std::vector<int32_t>(count, choice.value)
                                                : linearRampValues(choice.value, choice.end, count);
        setMultipleCheck(OBJ_SetIArray(hObj, values.data(), values.size(), choice.first), "OBJ_SetIArray", __LINE__,
                         hObj);
    } catch (const va::VexlorRiruvurException& e) {
        ShowErrorBox(wxString::Format("Couldn't set value range(Error: %s)", setMultipleErrorOf(e)), "Error");
    }
}
