#include "PropertyObject.h"

#include "ConvertedString.h"
#include "GlobalDataStorage.h"
#include "HEXStringValidator.h"
#include "PropTree.h"
#include "componentText.h"
#include "gridItemRules.h"
#include "propertyWriteBack.h"
#include "wxBinaryDataProperty.h"
#include "wxPGCustomSpinCtrlEditor.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/props.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include <vector>

namespace va = Vexlor::acquire;

PropertyObject::PropertyObject(int hObj, int index)
    : PropData(hObj), m_elementIndex(index < 0 ? 0 : index), m_isElement(index >= 0)
{
}

wxString PropertyObject::BuildFullFeaturePath() const
{
    wxString path;
    ElementPassCache* const pCache = m_pElementPassCache;
    if (pCache != nullptr && pCache->isActive) {
        if (!pCache->isFilled || pCache->hStop != m_hStop) {
            pCache->path = PropData::BuildFullFeaturePath();
            pCache->hStop = m_hStop;
            pCache->isFilled = true;
        }
        path = pCache->path;
    } else {
        path = PropData::BuildFullFeaturePath();
    }
    if (m_isElement)
        path += wxString::Format("[%d]", m_elementIndex);
    return path;
}

wxString PropertyObject::displayNameInPass(EDisplayFlags flags) const
{
    ElementPassCache* const pCache = m_pElementPassCache;
    if (pCache == nullptr || !pCache->isActive)
        return GetDisplayName(flags);
    if (!pCache->hasDisplayName || pCache->displayNameFlags != flags) {
        pCache->displayName = GetDisplayName(flags);
        pCache->displayNameFlags = flags;
        pCache->hasDisplayName = true;
    }
    return pCache->displayName;
}

PropertyObject::ECtrl PropertyObject::editorKindInPass(const wxString& label) const
{
    ElementPassCache* const pCache = m_pElementPassCache;
    if (pCache == nullptr || !pCache->isActive)
        return GetEditorType(m_component, label);
    if (!pCache->hasEditorKind || pCache->editorLabel != label) {
        pCache->editorKind = GetEditorType(m_component, label);
        pCache->editorLabel = label;
        pCache->hasEditorKind = true;
    }
    return pCache->editorKind;
}

wxPGProperty* PropertyObject::createGridProperty(const wxString& label, const wxString& path)
{
    switch (m_ctrl) {
    case ctrlSpin: {
        wxPGProperty* const pProperty = new wxStringProperty(label, path, wxEmptyString);
        const va::TComponentType type = m_component.type();
        // Texts and other types keep the plain text editor.
        if (type == va::ctPropInt || type == va::ctPropFloat || type == va::ctPropInt64)
            pProperty->SetEditor(wxPGCustomSpinCtrlEditor_PropertyObject::Instance()->m_pRegisteredEditor);
        return pProperty;
    }
    case ctrlText:
        return new wxLongStringProperty(label, path, wxEmptyString);
    case ctrlChoice: {
        wxPGChoices choices;
        GetTransformedDict(choices);
        return new wxEnumProperty(label, path, choices, 0);
    }
    case ctrlMultiChoice: {
        wxPGChoices choices;
        GetTransformedDict(choices);
        return new wxMultiChoiceProperty(label, path, choices, wxArrayString());
    }
    case ctrlFile: {
        wxPGProperty* const pProperty = new wxFileProperty(label, path, wxEmptyString);
        pProperty->SetAttribute(wxPG_FILE_SHOW_FULL_PATH, 1);
        return pProperty;
    }
    case ctrlDirectory:
        return new wxDirProperty(label, path, wxGetHomeDir());
    case ctrlBinary: {
        wxPGProperty* const pProperty = new wxBinaryDataProperty(label, path, wxEmptyString);
        pProperty->SetValidator(*wxBinaryDataProperty::GetClassValidator());
        return pProperty;
    }
    case ctrlBool: {
        wxPGProperty* const pProperty = new wxBoolProperty(label, path, false);
        pProperty->SetAttribute(wxPG_BOOL_USE_CHECKBOX, 1);
        return pProperty;
    }
    case ctrlNone:
        break;
    }
    return nullptr;
}

void PropertyObject::EnsureValidGridItem(const PropTree* pTree, wxPGProperty* pParent, EDisplayFlags flags,
                                         bool* pChanged)
{
    if (m_pGridItem != nullptr)
        return;
    const wxString label = displayNameInPass(flags);
    m_ctrl = editorKindInPass(label);
    std::vector<va::Component> selected;
    const size_t selectedCount = m_component.selectedFeatures(selected);
    const wxString path = BuildFullFeaturePath();
    if (pTree->GetPage()->GetPropertyByName(path) != nullptr)
        pTree->CutDeadBranches();
    wxPGProperty* const pProperty = createGridProperty(label, path);
    if (pProperty == nullptr)
        return;
    AddGridItem(pTree, pProperty, pParent, pChanged);
    if ((flags & dfUseSelectorGrouping) != 0 && selectedCount > 0)
        for (const va::Component& feature : selected)
            if (!feature.isList())
                pTree->CreateGridProperty(feature.hObj(), m_pGridItem, -1);
}

void PropertyObject::GetTransformedDict(wxPGChoices& choices) const
{
    m_zeroEntryText = GetTransformedDict(m_component, choices).utf8_string();
}

void PropertyObject::showDeviceValue() const
{
    m_pPage->SetPropertyValueString(m_pGridItem, GetCurrentValueAsString(m_component, m_ctrl, m_elementIndex));
}

void PropertyObject::Update(const PropTree*, EDisplayFlags flags, unsigned int valueChangedCounter,
                            unsigned int attributeChangedCounter) const
{
    if (m_pGridItem == nullptr)
        return;
    try {
        if (!m_component.isProp())
            va::ExceptionFactory::raiseException("Update", __LINE__, va::ENotAProperty::kErrorCode, m_component.hObj());
        const va::Property property(m_component.hObj());
        wxString text;
        bool hasText = true;
        switch (m_ctrl) {
        case ctrlText:
            if (property.valCount() < 2 || m_isElement) {
                text = GetCurrentValueAsString(m_component, m_ctrl, m_elementIndex);
            } else {
                const unsigned int count = property.valCount();
                for (unsigned int i = 0; i < count; ++i)
                    text += ConvertedString(property.readS(static_cast<int>(i))) + " ";
            }
            break;
        case ctrlChoice:
            if (attributeChangedCounter != m_lastAttributeChangedCounter) {
                wxPGChoices choices;
                GetTransformedDict(choices);
                m_pGridItem->SetChoices(choices);
            }
            text = GetCurrentValueAsString(m_component, m_ctrl, m_elementIndex);
            break;
        case ctrlNone:
            hasText = false;
            break;
        default:
            text = GetCurrentValueAsString(m_component, m_ctrl, m_elementIndex);
            break;
        }
        if (hasText)
            m_pPage->SetPropertyValueString(m_pGridItem, text);
    } catch (const va::VexlorRiruvurException&) {
        // Enabled state and label still follow the component.
    }
    const bool isWriteable = IsWriteable();
    if (isWriteable != m_pGridItem->IsEnabled())
        m_pPage->EnableProperty(m_pGridItem, isWriteable);
    UpdateLabel(flags, valueChangedCounter, attributeChangedCounter);
}

void PropertyObject::UpdateLabel(EDisplayFlags flags, unsigned int valueChangedCounter,
                                 unsigned int attributeChangedCounter) const
{
    wxString label = ConvertedString(displayNameInPass(flags));
    const unsigned int count = m_isElement ? 0 : va::Property(m_component.hObj()).valCount();
    label += valueIndexSuffix(m_isElement, m_elementIndex, count, (flags & dfDisplayPropertyIndicesAsHex) != 0);
    if ((flags & dfDisplayDebugInfo) != 0)
        AppendComponentInfo(m_component, label, valueChangedCounter, attributeChangedCounter);
    UpdateLabelAndHelpString(flags, label);
    SetTextColourOnce(IsWriteable()
                          ? GlobalDataStorage::Instance()->GetPropGridColour(GlobalDataStorage::pgcWriteableFeature)
                          : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT));
    UpdateDefaultState();
}

bool PropertyObject::IsWriteable() const
{
    if (m_ctrl == ctrlMultiChoice) {
        if (m_pGridItem != nullptr) {
            try {
                showDeviceValue();
            } catch (const va::VexlorRiruvurException&) {
            }
        }
        if (va::Property(m_component.hObj()).dictSize() <= 1)
            return false;
    }
    return m_component.isWriteable();
}

void PropertyObject::WritePropVal(const std::string& text) const
{
    writeItemText(m_component, text, m_elementIndex, m_isElement, m_zeroEntryText);
}

void PropertyObject::SetToLimit(va::TPropertyLimits limit) const
{
    setToLimit(m_component, limit, m_elementIndex);
}

void PropertyObject::UpdatePropData(wxString& errorText)
{
    if (m_pGridItem == nullptr || !m_component.isProp())
        return;
    errorText = writeGridText(m_component, m_pGridItem->GetValueAsString().utf8_string(), m_elementIndex, m_isElement,
                              m_zeroEntryText);
    try {
        showDeviceValue();
    } catch (const va::VexlorRiruvurException& e) {
        appendReadBackFailure(errorText, e);
    }
}

PropertyObject::ECtrl PropertyObject::GetEditorType(const va::Component& component, const wxString& label)
{
    return editorKindOf(component, label);
}

wxString PropertyObject::GetCurrentValueAsString(const va::Component& component, ECtrl kind, int index)
{
    return currentValueAsString(component, kind, index);
}

wxString PropertyObject::GetCurrentValueAsString(const va::Component& component, int index)
{
    return currentValueAsString(component, editorKindOf(component, ConvertedString(component.name())), index);
}

void PropertyObject::WritePropVal(const std::string& text, const va::Component& component, int index,
                                  const std::string& zeroEntryText)
{
    writePropVal(text, component, index, zeroEntryText);
}

wxString PropertyObject::GetTransformedDict(const va::Component& component, wxPGChoices& choices)
{
    std::vector<DictionaryChoice> entries;
    const wxString zeroEntryText = transformedDictionary(component, entries);
    for (const DictionaryChoice& entry : entries)
        choices.Add(entry.text, entry.value);
    return zeroEntryText;
}
