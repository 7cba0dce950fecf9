#include "VectorPropertyObject.h"

#include "ConvertedString.h"
#include "PropTree.h"
#include "PropertyObject.h"

#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/settings.h>

#include <climits>
#include <stdexcept>

namespace va = Vexlor::acquire;

namespace {

// Freezes the grid of the page for the scope, when there is one.
class ElementFreeze
{
public:
    explicit ElementFreeze(wxPropertyGridPage* pPage) : m_pGrid(pPage != nullptr ? pPage->GetGrid() : nullptr)
    {
        if (m_pGrid != nullptr)
            m_pGrid->Freeze();
    }
    ~ElementFreeze()
    {
        if (m_pGrid != nullptr)
            m_pGrid->Thaw();
    }
    ElementFreeze(const ElementFreeze&) = delete;
    ElementFreeze& operator=(const ElementFreeze&) = delete;

private:
    wxPropertyGrid* m_pGrid;
};

// Keeps the element items' cache active for the scope; everything in it is read afresh in each scope.
class ElementPassScope
{
public:
    explicit ElementPassScope(ElementPassCache& cache) : m_cache(cache), m_saved(cache)
    {
        m_cache.isActive = true;
        m_cache.isFilled = false;
        m_cache.hasDisplayName = false;
        m_cache.hasEditorKind = false;
    }
    ~ElementPassScope() { m_cache = m_saved; }
    ElementPassScope(const ElementPassScope&) = delete;
    ElementPassScope& operator=(const ElementPassScope&) = delete;

private:
    ElementPassCache& m_cache;
    const ElementPassCache m_saved;
};

} // namespace

VectorPropertyObject::VectorPropertyObject(int hObj) : PropData(hObj) {}

VectorPropertyObject::~VectorPropertyObject()
{
    const ElementFreeze freeze(m_pPage);
    for (size_t i = 0; i < m_elements.size(); ++i)
        DeleteGridProperty(i);
}

void VectorPropertyObject::EnsureValidGridItem(const PropTree* pTree, wxPGProperty* pParent, EDisplayFlags flags,
                                               bool* pChanged)
{
    if (m_pGridItem == nullptr) {
        m_ctrl = ctrlNone;
        AddGridItem(pTree, new wxPropertyCategory(GetDisplayName(flags), BuildFullFeaturePath()), pParent, pChanged);
        m_pGridItem->SetExpanded(m_isExpanded);
        m_pGridItem->SetTextColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
        m_pPage->EnableProperty(m_pGridItem, false);
    }
    uint32_t attributeCounter = 0;
    const int result = OBJ_GetChangedCounterAttr(m_component.hObj(), &attributeCounter);
    if (result != 0)
        va::ExceptionFactory::raiseException("changedCounterAttr", __LINE__, result, m_component.hObj());
    if (m_component.changedCounter() == m_lastValueChangedCounter && attributeCounter == m_lastAttributeChangedCounter)
        return;
    const unsigned int count = va::Property(m_component.hObj()).valCount();
    // Without a request no element resizes: a count that dropped below the slots (to none, too) drops them here.
    if (count < m_elements.size())
        Resize();
    std::unique_ptr<ElementFreeze> pFreeze;
    if (m_elements.size() != count)
        pFreeze = std::make_unique<ElementFreeze>(m_pPage);
    const ElementPassScope passScope(m_elementPassCache);
    for (unsigned int i = 0; i < count; ++i)
        pTree->CreateGridProperty(m_component.hObj(), m_pGridItem, static_cast<int>(i));
}

void VectorPropertyObject::OnExpand()
{
    m_isExpanded = m_pGridItem != nullptr && m_pGridItem->IsExpanded();
}

void VectorPropertyObject::Update(const PropTree* pTree, EDisplayFlags flags, unsigned int valueChangedCounter,
                                  unsigned int attributeChangedCounter) const
{
    if (m_pGridItem == nullptr)
        return;
    const va::Property property(m_component.hObj());
    const unsigned int count = property.valCount();
    wxString label = ConvertedString(GetDisplayName(flags)) + wxString::Format("[%u]", count);
    if ((flags & dfDisplayDebugInfo) != 0)
        AppendComponentInfo(m_component, label, valueChangedCounter, attributeChangedCounter);
    m_pPage->SetPropertyLabel(m_pGridItem, label);
    SetCategoryValueText("[" + ConvertedString(property.readSArray("", ", ", 0, INT_MAX, 0)) + "]");
    const ElementPassScope passScope(m_elementPassCache);
    for (size_t i = m_elements.size(); i < count; ++i)
        pTree->CreateGridProperty(m_component.hObj(), m_pGridItem, static_cast<int>(i));
    UpdateDefaultState();
}

void VectorPropertyObject::Resize() const
{
    const size_t count = va::Property(m_component.hObj()).valCount();
    if (m_elements.size() > count) {
        const ElementFreeze freeze(m_pPage);
        for (size_t i = count; i < m_elements.size(); ++i)
            DeleteGridProperty(i);
        m_elements.resize(count);
    } else if (m_elements.size() < count) {
        const ElementFreeze freeze(m_pPage);
        while (m_elements.size() < count)
            m_elements.push_back(MakeElementItem(m_elements.size()));
    }
}

PropertyObject* VectorPropertyObject::GetVectorItem(int index) const
{
    if (index < 0)
        return nullptr;
    while (m_elements.size() <= static_cast<size_t>(index))
        m_elements.push_back(MakeElementItem(m_elements.size()));
    return m_elements[static_cast<size_t>(index)].get();
}

std::unique_ptr<PropertyObject> VectorPropertyObject::MakeElementItem(size_t index) const
{
    auto pItem = std::make_unique<PropertyObject>(m_component.hObj(), static_cast<int>(index));
    pItem->SetElementPassCache(&m_elementPassCache);
    return pItem;
}

void VectorPropertyObject::DeleteGridProperty(size_t index) const
{
    std::unique_ptr<PropertyObject>& slot = m_elements.at(index);
    if (!slot)
        return;
    wxPGProperty* const pGridItem = slot->GetGridItem();
    if (pGridItem != nullptr && m_pPage != nullptr) {
        slot->DetachGridItem();
        m_pPage->DeleteProperty(pGridItem);
    }
    slot.reset();
}

void VectorPropertyObject::RemoveValue(unsigned int index)
{
    const unsigned int count = va::Property(m_component.hObj()).valCount();
    if (index >= count || index >= m_elements.size() || m_elements.size() < 2)
        return;
    const int result = OBJ_RemoveVal(m_component.hObj(), static_cast<int32_t>(index));
    if (result != 0)
        va::ExceptionFactory::raiseException("RemoveValue", __LINE__, result, m_component.hObj());
    DeleteGridProperty(index);
    m_elements.erase(m_elements.begin() + index);
}
