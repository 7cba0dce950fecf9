#include "PropTree.h"

#include "ListObject.h"
#include "MethodObject.h"
#include "PropertyObject.h"
#include "VectorPropertyObject.h"

#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>

namespace va = Vexlor::acquire;

namespace {

bool isValidComponent(int hObj)
{
    return OBJ_CheckHandle(hObj, 2) == 0;
}

// Freezes the page's grid for the scope.
class GridFreeze
{
public:
    explicit GridFreeze(wxPropertyGridPage* pPage) : m_pGrid(pPage != nullptr ? pPage->GetGrid() : nullptr)
    {
        if (m_pGrid != nullptr)
            m_pGrid->Freeze();
    }
    ~GridFreeze()
    {
        if (m_pGrid != nullptr)
            m_pGrid->Thaw();
    }
    GridFreeze(const GridFreeze&) = delete;
    GridFreeze& operator=(const GridFreeze&) = delete;

private:
    wxPropertyGrid* m_pGrid;
};

} // namespace

PropTree::PropTree(int hRoot, const char* pName, wxPropertyGridPage* pPage, EDisplayFlags flags)
    : m_root(hRoot), m_pPage(pPage), m_name(pName != nullptr ? pName : ""), m_flags(flags)
{
}

PropTree::~PropTree()
{
    const GridFreeze freeze(m_pPage);
    wxPropertyGrid* const pGrid = m_pPage->GetGrid();
    // No grid item may point at an item once it is gone: the client data goes first, then the selection (whose
    // editor might still commit), then the items and last the branch.
    for (const auto& entry : m_items)
        entry.second->DetachGridItem();
    if (m_pRootGridItem != nullptr && pGrid != nullptr) {
        for (wxPGProperty* pSelected = pGrid->GetSelection(); pSelected != nullptr; pSelected = pSelected->GetParent())
            if (pSelected == m_pRootGridItem) {
                pGrid->ClearSelection(false);
                break;
            }
    }
    m_items.clear();
    m_handles.clear();
    if (m_pRootGridItem != nullptr)
        m_pPage->DeleteProperty(m_pRootGridItem);
    m_pRootGridItem = nullptr;
}

unsigned int PropTree::Draw(bool force)
{
    if (!isValidComponent(m_root.hObj()))
        return 0;
    bool changed = false;
    m_pRootGridItem =
        CreateGridProperty(m_root.hObj(), nullptr, -1, &changed, m_name.empty() ? nullptr : m_name.c_str());
    if (m_pRootGridItem != nullptr) {
        UpdateGridPropsRecursively2(firstChildOf(m_pRootGridItem), false, false);
        UpdateGridPropsRecursively(m_root.firstChild(), m_pRootGridItem, force);
    }
    return m_root.changedCounter();
}

wxPGProperty* PropTree::CreateGridProperty(int hObj, wxPGProperty* pParent, int index, bool* pChanged,
                                           const char* pLabel) const
{
    if (pChanged != nullptr)
        *pChanged = false;
    PropData* pItem = nullptr;
    const auto found = m_items.find(hObj);
    if (found != m_items.end()) {
        pItem = found->second.get();
        if (index >= 0) {
            auto* const pVector = dynamic_cast<VectorPropertyObject*>(pItem);
            if (pVector == nullptr)
                return nullptr;
            pVector->Resize();
            pItem = pVector->GetVectorItem(index);
            if (pItem == nullptr)
                return nullptr;
        }
    } else {
        const va::Component component(hObj);
        std::unique_ptr<PropData> pNew;
        const va::TComponentType type = component.type();
        if (type >= va::ctPropInt && type <= va::ctPropInt64) {
            if (index < 0 && (component.flags() & va::cfShouldBeDisplayedAsList) != 0)
                pNew = std::make_unique<VectorPropertyObject>(hObj);
            else
                pNew = std::make_unique<PropertyObject>(hObj, index);
        } else if (type == va::ctMeth) {
            pNew = std::make_unique<MethodObject>(hObj);
        } else if (type == va::ctList) {
            pNew = std::make_unique<ListObject>(hObj, pLabel);
        } else {
            return nullptr;
        }
        pNew->SetStopHandle(m_root.hObj());
        pItem = pNew.get();
        m_handles.emplace(pItem, hObj);
        m_items.emplace(hObj, std::move(pNew));
    }
    try {
        pItem->EnsureValidGridItem(this, pParent, m_flags, pChanged);
        pItem->UpdateGridItem(this, m_flags, pChanged);
    } catch (const va::VexlorRiruvurException&) {
        // The item stays and is retried with the next refresh.
    }
    return pItem->GetGridItem();
}

void PropTree::UpdateGridPropsRecursively(va::Component first, wxPGProperty* pParent, bool force) const
{
    for (va::Component component = first; component.isValid(); ++component) {
        bool changed = false;
        wxPGProperty* const pGridItem = CreateGridProperty(component.hObj(), pParent, -1, &changed);
        if (component.isList() && pGridItem != nullptr && pGridItem->GetClientData() != nullptr && (changed || force))
            UpdateGridPropsRecursively(component.firstChild(), pGridItem, force);
    }
}

void PropTree::UpdateGridPropsRecursively2(wxPGProperty* pFirst, bool dropAll, bool walkAllLists) const
{
    bool drop = dropAll;
    wxPGProperty* pNext = nullptr;
    for (wxPGProperty* pProperty = pFirst; pProperty != nullptr; pProperty = pNext) {
        wxPGProperty* const pParent = pProperty->GetParent();
        const unsigned int position = pProperty->GetIndexInParent();
        pNext = pParent != nullptr && position + 1 < pParent->GetChildCount() ? pParent->Item(position + 1) : nullptr;
        auto* const pItem = static_cast<PropData*>(pProperty->GetClientData());
        if (pItem == nullptr)
            continue;
        const va::Component& component = pItem->GetComponent();
        if (!isValidComponent(component.hObj())) {
            drop = false;
            dropGridItem(pProperty, pItem, walkAllLists);
            continue;
        }
        const wxString path = pItem->BuildFullFeaturePath();
        if (pProperty->GetName() != path) {
            std::vector<va::Component> selectors;
            if (component.selectingFeatures(selectors) > 0) {
                if (!pProperty->GetName().Contains(path))
                    drop = true;
            } else {
                drop = true;
            }
        }
        if (drop) {
            // A moved grid item: it and every later sibling of the run are made again, in component order.
            dropGridItem(pProperty, pItem, walkAllLists);
            continue;
        }
        const auto* const pList = dynamic_cast<const ListObject*>(pItem);
        if (pList != nullptr && (pList->HasValueCounterMoved() || walkAllLists)) {
            UpdateGridPropsRecursively2(firstChildOf(pProperty), false, walkAllLists);
        } else if ((m_flags & dfUseSelectorGrouping) != 0 && pProperty->GetChildCount() > 0) {
            std::vector<va::Component> selected;
            if (component.selectedFeatures(selected) > 0)
                UpdateGridPropsRecursively2(firstChildOf(pProperty), false, walkAllLists);
        }
    }
}

void PropTree::dropGridItem(wxPGProperty* pProperty, PropData* pItem, bool walkAllLists) const
{
    if (pProperty->GetChildCount() > 0 && dynamic_cast<VectorPropertyObject*>(pItem) == nullptr)
        UpdateGridPropsRecursively2(firstChildOf(pProperty), true, walkAllLists);
    const auto handle = m_handles.find(pItem);
    if (handle != m_handles.end()) {
        const int hObj = handle->second;
        m_handles.erase(handle);
        // The item goes first: a multi-value item deletes its element items' grid properties with it.
        pItem->DetachGridItem();
        m_items.erase(hObj);
    } else {
        pItem->DetachGridItem();
    }
    if (pProperty == m_pRootGridItem)
        m_pRootGridItem = nullptr;
    m_pPage->DeleteProperty(pProperty);
}

void PropTree::CutDeadBranches() const
{
    if (m_pRootGridItem != nullptr)
        UpdateGridPropsRecursively2(firstChildOf(m_pRootGridItem), false, true);
}

void PropTree::Delete()
{
    if (m_pRootGridItem == nullptr)
        return;
    auto* const pRootItem = static_cast<PropData*>(m_pRootGridItem->GetClientData());
    if (pRootItem != nullptr) {
        dropGridItem(m_pRootGridItem, pRootItem, true);
    } else {
        m_pPage->DeleteProperty(m_pRootGridItem);
    }
    m_pRootGridItem = nullptr;
}

PropData* PropTree::GetPropData(int hObj) const
{
    const auto found = m_items.find(hObj);
    return found != m_items.end() ? found->second.get() : nullptr;
}

wxPGProperty* PropTree::firstChildOf(wxPGProperty* pProperty)
{
    if (pProperty == nullptr || pProperty->GetChildCount() == 0 || pProperty->HasFlag(wxPG_PROP_AGGREGATE))
        return nullptr;
    return pProperty->Item(0);
}
