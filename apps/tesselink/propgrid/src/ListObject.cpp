/*
 * Shows a list component as a category row of the property grid. The row is created on demand, and
 * later refreshes rewrite its label and content descriptor only when a relevant change counter has
 * moved. The expansion state is kept in the object, so it survives the replacement of the grid
 * item.
 */
#include "ListObject.h"

#include "ConvertedString.h"
#include "GlobalDataStorage.h"
#include "PropTree.h"

#include <wx/propgrid/manager.h>
#include <wx/propgrid/property.h>
#include <wx/settings.h>

ListObject::ListObject(int hObj, const char* pLabel) : PropData(hObj), m_label(ConvertedString(pLabel)) {}

void ListObject::EnsureValidGridItem(const PropTree* pTree, wxPGProperty* pParent, EDisplayFlags flags, bool* pChanged)
{
    if (m_pGridItem != nullptr)
        return;
    m_ctrl = ctrlNone;
    AddGridItem(pTree, new wxPropertyCategory(GetDisplayName(flags), BuildFullFeaturePath()), pParent, pChanged);
    // AddGridItem collapses every new item, so the remembered state has to be applied after it.
    m_pGridItem->SetExpanded(m_isExpanded);
    ProcessContentDescriptor();
}

void ListObject::OnExpand()
{
    m_isExpanded = m_pGridItem != nullptr && m_pGridItem->IsExpanded();
}

void ListObject::Update(const PropTree*, EDisplayFlags flags, unsigned int valueChangedCounter,
                        unsigned int attributeChangedCounter) const
{
    const bool isDebug = (flags & dfDisplayDebugInfo) != 0;
    // The stored counters still hold the previous refresh's values here, because UpdateGridItem
    // overwrites them after this call. A moved value counter alone matters only with debug info,
    // whose label text includes it.
    if (attributeChangedCounter == m_lastAttributeChangedCounter &&
        (!isDebug || valueChangedCounter == m_lastValueChangedCounter))
        return;
    wxString label = m_label.empty() ? GetDisplayName(flags) : m_label;
    if (isDebug) {
        label += wxString::Format("[%u]", Vexlor::acquire::ComponentList(m_component.hObj()).size());
        AppendComponentInfo(m_component, label, valueChangedCounter, attributeChangedCounter);
    }
    UpdateLabelAndHelpString(flags, label);
    ProcessContentDescriptor();
}

void ListObject::ProcessContentDescriptor() const
{
    if (m_pGridItem == nullptr)
        return;
    const std::string descriptor = m_component.compGetStringParam(sqListContentDescriptor);
    if (!descriptor.empty()) {
        SetCategoryValueText(ConvertedString(descriptor));
        SetTextColourOnce(
            GlobalDataStorage::Instance()->GetPropGridColour(GlobalDataStorage::pgcContentDescriptorList));
    } else {
        // Undoes the descriptor colour once the descriptor has become empty.
        SetTextColourOnce(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    }
}
