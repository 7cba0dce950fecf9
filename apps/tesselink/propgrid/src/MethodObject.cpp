/*
 * Shows a method component as a text row whose value is the parameter string for the call. Text
 * typed into the row is stored by UpdatePropData, and each Update writes the stored text back, so
 * the object and not the grid item holds the parameters.
 */
#include "MethodObject.h"

#include "ConvertedString.h"
#include "PropTree.h"
#include "componentText.h"

#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>

// The friendly name is built once here; switching between views only selects between two names.
MethodObject::MethodObject(int hObj) : PropData(hObj), m_friendlyName(BuildFriendlyName(hObj)) {}

void MethodObject::EnsureValidGridItem(const PropTree* pTree, wxPGProperty* pParent, EDisplayFlags flags,
                                       bool* pChanged)
{
    if (m_pGridItem != nullptr)
        return;
    m_ctrl = ctrlText;
    wxPGProperty* const pProperty = new wxStringProperty(GetNameToUse(flags), BuildFullFeaturePath(), wxEmptyString);
    AddGridItem(pTree, pProperty, pParent, pChanged);
    // The editor can be set only now, since AddGridItem assigns m_pGridItem.
    m_pGridItem->SetEditor(wxPGEditor_TextCtrlAndButton);
}

wxString MethodObject::GetNameToUse(EDisplayFlags flags) const
{
    return (flags & dfDeveloperView) != 0 ? ConvertedString(m_component.name()) : m_friendlyName;
}

void MethodObject::Update(const PropTree*, EDisplayFlags flags, unsigned int valueChangedCounter,
                          unsigned int attributeChangedCounter) const
{
    if (m_pGridItem == nullptr)
        return;
    wxString label = GetNameToUse(flags);
    if ((flags & dfDisplayDebugInfo) != 0)
        AppendComponentInfo(m_component, label, valueChangedCounter, attributeChangedCounter);
    m_pPage->SetPropertyValueString(m_pGridItem, m_parameters);
    UpdateLabelAndHelpString(flags, label);
}

void MethodObject::UpdatePropData(wxString&)
{
    // Without a grid item the earlier parameters stay.
    if (m_pGridItem != nullptr)
        m_parameters = m_pGridItem->GetValueAsString();
}

wxString MethodObject::BuildFriendlyName(int hMethod)
{
    return friendlyMethodName(hMethod);
}
