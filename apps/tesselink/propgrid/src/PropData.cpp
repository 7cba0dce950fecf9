/*
 * Binds one component to one property grid item and keeps the two in step. AddGridItem stores the
 * page and item and points the item's client data back at this object. From then on UpdateGridItem
 * compares the component's change counters with the stored ones, lets the virtual Update redraw
 * the item when they differ, and finally settles whether the row is shown. Until an item exists,
 * and again after DetachGridItem, the item pointer is null, which the label, state and colour
 * helpers treat as nothing to do.
 */
#include "PropData.h"

#include "ConvertedString.h"
#include "GlobalDataStorage.h"
#include "PropTree.h"
#include "componentText.h"
#include "gridItemRules.h"

#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>

namespace va = Vexlor::acquire;

PropData::PropData(int hObj) : m_component(hObj) {}

PropData::~PropData() = default;

wxString PropData::BuildFullFeaturePath() const
{
    return BuildFullFeaturePath(m_component);
}

// Walks up the parents and puts each name in front: "Gain" below "Analog" gives "Analog/Gain". The
// walk ends at m_hStop, whose own name is still included when it is reached as a parent, or
// earlier at a parent that cannot be read or fails the handle check.
wxString PropData::BuildFullFeaturePath(const va::Component& component) const
{
    std::string path = component.name();
    int hCurrent = component.hObj();
    while (hCurrent != m_hStop) {
        int32_t hParent = -1;
        if (OBJ_GetParent(hCurrent, &hParent) != 0 || OBJ_CheckHandle(hParent, 2) != 0)
            break;
        path = va::Component(hParent).name() + "/" + path;
        hCurrent = hParent;
    }
    return ConvertedString(path);
}

wxString PropData::GetDisplayName(EDisplayFlags flags) const
{
    if ((flags & dfPreferDisplayNames) != 0) {
        const std::string displayName = m_component.compGetStringParam(sqObjDisplayName);
        // An empty display name falls through to the component's name, so the row does not lose
        // its label.
        if (!displayName.empty())
            return ConvertedString(displayName);
    }
    return ConvertedString(m_component.name());
}

void PropData::UpdatePropData(wxString&) {}

bool PropData::IsWriteable() const
{
    return m_component.isWriteable();
}

wxPropertyGrid* PropData::GetGrid() const
{
    return m_pPage != nullptr ? m_pPage->GetGrid() : nullptr;
}

void PropData::AddGridItem(const PropTree* pTree, wxPGProperty* pProperty, wxPGProperty* pParent, bool* pChanged)
{
    // The page must be stored first, because AppendPropertyToGrid adds the item through it.
    m_pPage = pTree->GetPage();
    AppendPropertyToGrid(pProperty, pParent);
    pProperty->SetClientData(this);
    // New grid items start collapsed; a list's expanded flag says otherwise.
    pProperty->SetExpanded(false);
    // The flag is only ever raised, so a caller can pass the same one for many items and learn
    // whether any of them changed.
    if (pChanged != nullptr)
        *pChanged = true;
}

void PropData::AppendPropertyToGrid(wxPGProperty* pProperty, wxPGProperty* pParent)
{
    m_pGridItem = pParent != nullptr ? m_pPage->AppendIn(pParent, pProperty) : m_pPage->Append(pProperty);
}

void PropData::DetachGridItem()
{
    // The item may outlive this object in the grid, so its back pointer is cleared before the link
    // is dropped. The item itself is not deleted here.
    if (m_pGridItem != nullptr)
        m_pGridItem->SetClientData(nullptr);
    m_pGridItem = nullptr;
}

void PropData::UpdateGridItem(const PropTree* pTree, EDisplayFlags flags, bool* pChanged)
{
    const unsigned int valueCounter = m_component.changedCounter();
    uint32_t attributeCounter = 0;
    const int result = OBJ_GetChangedCounterAttr(m_component.hObj(), &attributeCounter);
    if (result != 0)
        va::ExceptionFactory::raiseException("changedCounterAttr", __LINE__, result, m_component.hObj());
    // Either counter is enough: one follows the value, the other the attributes.
    const bool hasChanged =
        valueCounter != m_lastValueChangedCounter || attributeCounter != m_lastAttributeChangedCounter;
    if (pChanged != nullptr && hasChanged)
        *pChanged = true;

    // The selected row may be in use by the user, so it is left alone while its enabled state
    // matches the component and its text equals the device's. This early return leaves the stored
    // counters untouched, so a pending change is still seen on a later pass.
    wxPropertyGrid* const pGrid = GetGrid();
    if (m_pGridItem != nullptr && pGrid != nullptr && pGrid->GetSelection() == m_pGridItem &&
        IsWriteable() == m_pGridItem->IsEnabled()) {
        if (!m_component.isProp())
            return;
        const std::string deviceText = va::Property(m_component.hObj()).readS(GetValueIndex());
        if (m_pGridItem->GetValueAsString() == ConvertedString(deviceText))
            return;
    }

    if (hasChanged) {
        Update(pTree, flags, valueCounter, attributeCounter);
        // The counters are read again because Update reads the component and may move them itself;
        // storing the earlier values could make the next pass see a change that is none. If the
        // attribute read fails, the old counter stays.
        m_lastValueChangedCounter = m_component.changedCounter();
        uint32_t attributeCounterAfter = 0;
        if (OBJ_GetChangedCounterAttr(m_component.hObj(), &attributeCounterAfter) == 0)
            m_lastAttributeChangedCounter = attributeCounterAfter;
    }
    if (m_pGridItem == nullptr)
        return;

    // In this mode nothing is hidden; the background colour marks what would otherwise be missing.
    if ((flags & dfDisplayInvisibleComponents) != 0) {
        if (m_pGridItem->HasFlag(wxPG_PROP_HIDDEN))
            m_pPage->HideProperty(m_pGridItem, false, wxPG_DONT_RECURSE);
        const wxColour background = GetBackgroundColour();
        if (m_pGridItem->GetCell(0).GetBgCol() != background)
            m_pGridItem->SetBackgroundColour(background, wxPG_DONT_RECURSE);
        return;
    }
    const bool isHidden = m_pGridItem->HasFlag(wxPG_PROP_HIDDEN);
    if (!m_component.isList()) {
        UpdateGridPropVisibility(isHidden, IsVisible(m_component));
    } else if (IsVisible(m_component)) {
        // A visible list is shown only if at least one direct child is visible, so no empty
        // category appears. Deeper levels are not searched.
        bool hasVisibleChild = false;
        for (va::Component child = m_component.firstChild(); child.isValid(); ++child)
            if (IsVisible(child)) {
                hasVisibleChild = true;
                break;
            }
        UpdateGridPropVisibility(isHidden, hasVisibleChild);
    } else if (!isHidden) {
        m_pPage->HideProperty(m_pGridItem, true, wxPG_DONT_RECURSE);
    }
}

void PropData::UpdateLabelAndHelpString(EDisplayFlags flags, const wxString& label) const
{
    if (m_pGridItem == nullptr)
        return;
    const std::string documentation = m_component.compGetStringParam(sqObjDocString);
    const bool isUndocumented = documentation.empty();
    // With debug info on, a leading question mark flags missing documentation: "Gain" becomes
    // "?Gain". The help text then falls back to the component's type.
    m_pPage->SetPropertyLabel(m_pGridItem, (flags & dfDisplayDebugInfo) != 0 && isUndocumented ? "?" + label : label);
    m_pGridItem->SetHelpString(isUndocumented ? ConvertedString(m_component.typeAsString())
                                              : ConvertedString(documentation));
}

void PropData::UpdateDefaultState() const
{
    if (m_pGridItem == nullptr)
        return;
    int32_t isDefault = 0;
    const int result = OBJ_IsDefault(m_component.hObj(), &isDefault);
    if (result != 0)
        va::ExceptionFactory::raiseException("isDefault", __LINE__, result, m_component.hObj());
    const bool isModified = isDefault == 0;
    // Touching the item only on a real difference avoids a repaint at each refresh.
    if (m_pGridItem->HasFlag(wxPG_PROP_MODIFIED) != isModified) {
        m_pGridItem->SetModifiedStatus(isModified);
        if (wxPropertyGrid* const pGrid = GetGrid())
            pGrid->RefreshProperty(m_pGridItem);
    }
}

// Acts only when the wanted state differs from the current one. Children are not touched, since
// each decides its own visibility.
void PropData::UpdateGridPropVisibility(bool isHidden, bool isVisible) const
{
    if (isHidden && isVisible)
        m_pPage->HideProperty(m_pGridItem, false, wxPG_DONT_RECURSE);
    else if (!isHidden && !isVisible)
        m_pPage->HideProperty(m_pGridItem, true, wxPG_DONT_RECURSE);
}

wxColour PropData::GetBackgroundColour() const
{
    const GlobalDataStorage* const pStorage = GlobalDataStorage::Instance();
    const bool isInvisible = (m_component.flags() & va::cfInvisible) != 0;
    switch (backgroundOf(isInvisible, visibilityOf(m_component), m_component.isList(),
                         pStorage->userAccessLevelSupported, pStorage->userLevel)) {
    case bgInvisibleFeature:
        return pStorage->GetPropGridColour(GlobalDataStorage::pgcInvisibleFeature);
    case bgGuruFeature:
        return pStorage->GetPropGridColour(GlobalDataStorage::pgcGuruFeature);
    case bgExpertFeature:
        return pStorage->GetPropGridColour(GlobalDataStorage::pgcExpertFeature);
    case bgList:
        return pStorage->GetPropGridColour(GlobalDataStorage::pgcList);
    case bgWhite:
        break;
    }
    // Reached for bgWhite, and for any value the switch does not name.
    return *wxWHITE;
}

// Uses the same inputs as the background choice, apart from whether the component is a list, so a
// new user level affects both on the next refresh.
bool PropData::IsVisible(const va::Component& component)
{
    const GlobalDataStorage* const pStorage = GlobalDataStorage::Instance();
    return isVisibleAt((component.flags() & va::cfInvisible) != 0, visibilityOf(component),
                       pStorage->userAccessLevelSupported, pStorage->userLevel);
}

void PropData::SetCategoryValueText(const wxString& text) const
{
    // Equal text returns early, which spares the row a repaint.
    if (m_pGridItem == nullptr || m_pGridItem->GetValueAsString() == text)
        return;
    m_pGridItem->SetValue(wxVariant(text));
    if (wxPropertyGrid* const pGrid = GetGrid())
        pGrid->RefreshProperty(m_pGridItem);
}

void PropData::SetTextColourOnce(const wxColour& colour) const
{
    // Compares with the first cell's colour, so repeated calls with the same colour do nothing;
    // child rows keep theirs.
    if (m_pGridItem != nullptr && m_pGridItem->GetCell(0).GetFgCol() != colour)
        m_pGridItem->SetTextColour(colour, wxPG_DONT_RECURSE);
}

void PropData::AppendComponentInfo(const va::Component& component, wxString& text, unsigned int valueChangedCounter,
                                   unsigned int attributeChangedCounter)
{
    appendComponentInfo(component, text, valueChangedCounter, attributeChangedCounter);
}

void PropData::AppendSelectorInfo(std::ostringstream& out, const std::vector<va::Component>& components)
{
    appendSelectorInfo(out, components);
}
