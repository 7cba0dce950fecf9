#pragma once

#include "PropData.h"
#include "PropertyObject.h"

#include <memory>
#include <vector>

// A property flagged cfShouldBeDisplayedAsList: a disabled category "Name[n]" showing all values, whose children
// are element items, one per value. It owns the element items.
class VectorPropertyObject : public PropData
{
public:
    explicit VectorPropertyObject(int hObj);
    // Deletes every element item with its grid property.
    ~VectorPropertyObject() override;

    // Makes the category when there is none; then, when the counters moved, makes or completes an element item per
    // value (and drops the surplus, down to none).
    void EnsureValidGridItem(const PropTree* pTree, wxPGProperty* pParent, EDisplayFlags flags,
                             bool* pChanged) override;
    void OnExpand() override;
    void Update(const PropTree* pTree, EDisplayFlags flags, unsigned int valueChangedCounter,
                unsigned int attributeChangedCounter) const override;

    // One element item per value: surplus ones go with their grid properties, missing ones are appended.
    void Resize() const;
    // The element item of slot index, appending slots up to it; it has no grid item until the tree makes one.
    PropertyObject* GetVectorItem(int index) const;
    // Removes value index from the property with its element item, when the property keeps at least one value.
    void RemoveValue(unsigned int index);
    // Deletes the grid property and the element item of slot index and leaves the slot empty; std::out_of_range
    // beyond the slots.
    void DeleteGridProperty(size_t index) const;

    size_t GetElementSlotCount() const { return m_elements.size(); }
    bool IsExpanded() const { return m_isExpanded; }

private:
    // Makes element item index for slot index.
    std::unique_ptr<PropertyObject> MakeElementItem(size_t index) const;

    bool m_isExpanded = false;
    // Active while the element items are made: they share its path, display name and editor kind.
    mutable ElementPassCache m_elementPassCache;
    // Slot i shows value i; a slot is empty after its element item was deleted.
    mutable std::vector<std::unique_ptr<PropertyObject>> m_elements;
};
