// The pop-up menu's operations on one property or list: force refresh, the clipboard, restoring the default,
// appending and deleting values of a multi-value property, and the detailed feature information. Each works on the
// grid's selected item and reports failures in an error box; none lets an exception leave its handler.
#include "PropGridFrameBase.h"

#include "ConvertedString.h"
#include "DetailedFeatureInfoDlg.h"
#include "PropData.h"
#include "PropertyObject.h"
#include "Seams.h"
#include "VectorPropertyObject.h"

#include <wx/clipbrd.h>
#include <wx/msgdlg.h>
#include <wx/propgrid/manager.h>

#include <algorithm>
#include <string>
#include <vector>

namespace va = Vexlor::acquire;

namespace {

// Reads every value of the property through the wrapper T for its side effect: the property tree's read path and
// the driver's read callbacks bring the values up to date.
template <typename T> struct DummyReadValue;
template <> struct DummyReadValue<va::EnumPropertyI<int>>
{
    using type = int;
};
template <> struct DummyReadValue<va::EnumPropertyF<double>>
{
    using type = double;
};
template <> struct DummyReadValue<va::EnumPropertyI64<long long>>
{
    using type = long long;
};
template <> struct DummyReadValue<va::PropertyPtr>
{
    using type = void*;
};
template <> struct DummyReadValue<va::PropertyS>
{
    using type = std::string;
};

template <typename T> void DummyRead(const va::Component& component)
{
    const T property(component.hObj());
    std::vector<typename DummyReadValue<T>::type> values;
    property.read(values, 0, -1);
}

bool popUpIsDefault(int hObj)
{
    int32_t isDefault = 0;
    const int result = OBJ_IsDefault(hObj, &isDefault);
    if (result != 0)
        va::ExceptionFactory::raiseException("isDefault", __LINE__, result, hObj);
    return isDefault != 0;
}

int32_t popUpTypeOf(int hObj)
{
    int32_t type = 0;
    const int result = OBJ_GetType(hObj, &type);
    if (result != 0)
        va::ExceptionFactory::raiseException("OBJ_GetType", __LINE__, result, hObj);
    return type;
}

// "%s(%s)": the exception's text and the name of its code.
wxString popUpErrorOf(const va::VexlorRiruvurException& e)
{
    return wxString::Format("%s(%s)", wxString(ConvertedString(e.getErrorString())),
                            wxString(ConvertedString(e.getErrorCodeAsString())));
}

// The part as a narrow string of the locale's encoding; a text the locale cannot hold (any non-ASCII text under the
// C locale) goes as UTF-8 instead of as an empty text.
std::string popUpNarrowText(const wxString& text)
{
    const wxScopedCharBuffer local = text.mb_str(wxConvLibc);
    if (local.data() == nullptr || (local.length() == 0 && !text.empty()))
        return text.utf8_string();
    return std::string(local.data(), local.length());
}

// The component's name for messages; its handle when even that cannot be read.
wxString popUpNameOf(const va::Component& component)
{
    try {
        return ConvertedString(component.name());
    } catch (const va::VexlorRiruvurException&) {
        return wxString::Format("0x%x", component.hObj());
    }
}

void clearModifiedFlagRecursively(wxPGProperty* pProperty)
{
    if (pProperty == nullptr)
        return;
    pProperty->SetFlagRecursively(wxPG_PROP_MODIFIED, false);
    if (wxPropertyGrid* const pGrid = pProperty->GetGrid())
        pGrid->RefreshProperty(pProperty);
}

} // namespace

void PropGridFrameBase::OnPopUpPropForceRefresh(wxCommandEvent&)
{
    const PropData* const pItem = GetSelectedItem();
    if (pItem == nullptr)
        return;
    const va::Component& component = pItem->GetComponent();
    try {
        switch (popUpTypeOf(component.hObj())) {
        case va::ctPropInt:
            DummyRead<va::EnumPropertyI<int>>(component);
            break;
        case va::ctPropFloat:
            DummyRead<va::EnumPropertyF<double>>(component);
            break;
        case va::ctPropPtr:
            DummyRead<va::PropertyPtr>(component);
            break;
        case va::ctPropString:
            DummyRead<va::PropertyS>(component);
            break;
        case va::ctPropInt64:
            DummyRead<va::EnumPropertyI64<long long>>(component);
            break;
        default:
            WriteErrorMessage(wxString::Format(
                "Unhandled data type in function %s detected. Component %s is of type %s.\n", "OnPopUpPropForceRefresh",
                LabelOf(*pItem), wxString(ConvertedString(component.typeAsString()))));
            break;
        }
        if (popUpIsDefault(component.hObj()))
            clearModifiedFlagRecursively(GetSelectedProperty());
    } catch (const va::VexlorRiruvurException& e) {
        ShowErrorBox(
            wxString::Format("Can't read value from feature %s(Error: %s)!", popUpNameOf(component), popUpErrorOf(e)),
            "Refreshing Property Failed");
    }
}

void PropGridFrameBase::OnPopUpPropCopyToClipboard(wxCommandEvent&)
{
    const PropData* const pItem = GetSelectedItem();
    if (pItem == nullptr)
        return;
    const wxClipboardLocker clipboard;
    if (!clipboard)
        return;
    try {
        const va::Property property(pItem->GetComponent().hObj());
        const std::string text = property.readSArray(std::string(), "\n", 0, 0x7FFFFFFF, 0);
        wxTheClipboard->SetData(new wxTextDataObject(ConvertedString(text)));
        // The text stays on the clipboard after the viewer ended.
        wxTheClipboard->Flush();
    } catch (const va::VexlorRiruvurException& e) {
        ShowErrorBox(wxString::Format("Failed to copy data from feature '%s' into the clipboard(Error: %s)",
                                      popUpNameOf(pItem->GetComponent()), popUpErrorOf(e)),
                     "Error");
    }
}

void PropGridFrameBase::OnPopUpPropSetFromClipboard(wxCommandEvent&)
{
    const PropData* const pItem = GetSelectedItem();
    if (pItem == nullptr)
        return;
    const wxClipboardLocker clipboard;
    if (!clipboard)
        return;
    wxTextDataObject data;
    if (!wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || !wxTheClipboard->GetData(data)) {
        ShowErrorBox("Failed to get text data from clipboard", "Error");
        return;
    }
    const va::Component& component = pItem->GetComponent();
    try {
        const va::Property property(component.hObj());
        wxArrayString parts = wxSplit(data.GetText(), ' ', '\\');
        // Copied text has one value per line; a single blank-free part is split at its line breaks.
        if (parts.size() == 1)
            parts = wxSplit(parts[0], '\n', '\\');
        int index = 0;
        if (const auto* const pElement = dynamic_cast<const PropertyObject*>(pItem))
            index = std::max(pElement->GetElementIndex(), 0);
        for (const wxString& part : parts) {
            const std::string text = popUpNarrowText(part);
            const int result = OBJ_SetS(component.hObj(), text.c_str(), index);
            if (result != 0)
                va::ExceptionFactory::raiseException("writeS", __LINE__, result, component.hObj());
            ++index;
        }
    } catch (const va::VexlorRiruvurException& e) {
        ShowErrorBox(wxString::Format("Failed to copy data from the clipboard to feature '%s'(Error: %s)",
                                      popUpNameOf(component), popUpErrorOf(e)),
                     "Error");
    }
}

void PropGridFrameBase::OnPopUpPropRestoreDefault(wxCommandEvent&)
{
    wxPGProperty* const pProperty = GetSelectedProperty();
    if (pProperty == nullptr)
        return;
    if (const PropData* const pItem = static_cast<const PropData*>(pProperty->GetClientData())) {
        const va::Component& component = pItem->GetComponent();
        try {
            if (popUpTypeOf(component.hObj()) == va::ctList &&
                Seams::prompt().message(
                    wxString::Format("All properties in the list '%s' will be set to default.\n", LabelOf(*pItem)),
                    "Warning", wxYES_NO | wxNO_DEFAULT | wxICON_INFORMATION, nullptr) != wxYES)
                return;
            if (popUpIsDefault(component.hObj())) {
                LogMessage(wxString::Format("Element '%s' is already set to the default value.\n", LabelOf(*pItem)));
            } else {
                const int result = OBJ_RestoreDefault(component.hObj());
                if (result != 0)
                    va::ExceptionFactory::raiseException("restoreDefault", __LINE__, result, component.hObj());
            }
        } catch (const va::VexlorRiruvurException& e) {
            ShowErrorBox(wxString::Format("Failed to restore the default for feature '%s'(Error: %s)",
                                          popUpNameOf(component), popUpErrorOf(e)),
                         "Error");
        }
    }
    clearModifiedFlagRecursively(pProperty);
}

void PropGridFrameBase::OnPopUpPropAppendValue(wxCommandEvent&)
{
    auto* const pVector = dynamic_cast<VectorPropertyObject*>(GetSelectedItem());
    if (pVector == nullptr)
        return;
    const int hObj = pVector->GetComponent().hObj();
    try {
        const va::Property property(hObj);
        const int result = OBJ_SetValCount(hObj, property.valCount() + 1);
        if (result != 0)
            va::ExceptionFactory::raiseException("setValCount", __LINE__, result, hObj);
    } catch (const va::VexlorRiruvurException& e) {
        ShowErrorBox(wxString::Format("Failed to append a value to feature '%s'(Error: %s)",
                                      popUpNameOf(pVector->GetComponent()), popUpErrorOf(e)),
                     "Error");
    }
}

void PropGridFrameBase::OnPopUpPropDeleteValue(wxCommandEvent&)
{
    auto* const pVector = dynamic_cast<VectorPropertyObject*>(GetSelectedItem());
    if (pVector == nullptr)
        return;
    try {
        const va::Property property(pVector->GetComponent().hObj());
        const unsigned int count = property.valCount();
        if (count > 0)
            pVector->RemoveValue(count - 1);
    } catch (const va::VexlorRiruvurException& e) {
        ShowErrorBox(wxString::Format("Failed to delete the last value of feature '%s'(Error: %s)",
                                      popUpNameOf(pVector->GetComponent()), popUpErrorOf(e)),
                     "Error");
    }
}

void PropGridFrameBase::OnPopUpDetailedFeatureInfo(wxCommandEvent&)
{
    const PropData* const pItem = GetSelectedItem();
    if (pItem == nullptr)
        return;
    try {
        DetailedFeatureInfoDlg dialog(this, pItem->GetComponent());
        dialog.ShowModal();
    } catch (const va::VexlorRiruvurException& e) {
        ShowErrorBox(wxString::Format("Failed to read the information of feature '%s'(Error: %s)",
                                      popUpNameOf(pItem->GetComponent()), popUpErrorOf(e)),
                     "Error");
    }
}
