/*
 * Changes the descriptive record that several components may share, while one client component
 * holds the right to change it through the setters. A setter passes its caller through
 * checkClient, compares the old and new value, and counts a change only when they differ. That
 * counter feeds the published counters of the components holding the record, so setting an equal
 * value leaves them alone. Feature additions and the two clear methods do not count.
 */
#include "CComponentSharedData.h"

#include "CComponent.h"
#include "CPropList.h"
#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "componentTexts.h"
#include "kelvaneLog.h"

#include <algorithm>

namespace zv {

CComponentSharedData::CComponentSharedData(uint32_t type, uint32_t flags, CComponent* pClient)
    : m_type(type), m_flags(flags), m_pClient(pClient)
{
}

CComponentSharedData::CComponentSharedData(const CComponentSharedData& source, CComponent* pNewClient)
    : m_type(source.m_type), m_flags(source.m_flags), m_pClient(pNewClient), m_userData(source.m_userData),
      m_displayName(source.m_displayName), m_docString(source.m_docString), m_representation(source.m_representation),
      m_visibility(source.m_visibility), m_selectedFeatures(source.m_selectedFeatures),
      m_selectingFeatures(source.m_selectingFeatures)
{
}

CComponentSharedData::~CComponentSharedData() = default;

std::shared_ptr<CComponentSharedData> CComponentSharedData::copyFor(CComponent* pNewClient) const
{
    return std::shared_ptr<CComponentSharedData>(new CComponentSharedData(*this, pNewClient));
}

// Compares addresses, so a component that merely shares the record, such as a derived list using
// its base list's record, is refused with ENoWriteRights. A null caller passes when the record
// itself has no client.
void CComponentSharedData::checkClient(const CComponent* pClient, const char* functionName) const
{
    if (pClient == m_pClient)
        return;
    if (pClient)
        throw ENoWriteRights("No write rights for component '" + pClient->name() + "'");
    throw EInvalidInputParameter(
        zv::sprintf("CComponentSharedData::%s: Invalid 'pClient' pointer detected!", functionName));
}

template <typename T> int CComponentSharedData::setFeature(T& field, const T& value, const CComponent* pClient)
{
    // Checked before the comparison, so a foreign component is refused even when it passes the
    // value that is stored already.
    checkClient(pClient, "setFeature");
    if (field == value)
        return 0;
    field = value;
    countChange();
    return 1;
}

int CComponentSharedData::setDisplayName(const std::string& text, const CComponent* pClient)
{
    return setFeature(m_displayName, text, pClient);
}

int CComponentSharedData::setDocString(const std::string& text, const CComponent* pClient)
{
    return setFeature(m_docString, text, pClient);
}

int CComponentSharedData::setRepresentation(uint32_t representation, const CComponent* pClient)
{
    return setFeature(m_representation, representation, pClient);
}

int CComponentSharedData::setUserData(uint64_t userData, const CComponent* pClient)
{
    return setFeature(m_userData, userData, pClient);
}

int CComponentSharedData::setVisibility(uint32_t visibility, const CComponent* pClient)
{
    if (pClient) {
        // Walks up to the root and warns once per list with a greater number: with lists at 3 and
        // 1, a request of 2 warns about the first alone.
        for (const CPropList* pList = pClient->owner(); pList; pList = pList->owner()) {
            const uint32_t listVisibility = pList->sharedData()->visibility();
            if (listVisibility > visibility)
                kelvaneLogWriter()->writeWarning(
                    "%s(%d): A sub-components visibility should not be greater than the visibility of any list it "
                    "resides in. Sub-Component: %s(desired visibility: %s), Parent: %s(visibility: %s).\n",
                    "setVisibility", __LINE__, pClient->name().c_str(), visibilityToString(visibility),
                    pList->name().c_str(), visibilityToString(listVisibility));
        }
    }
    return setFeature(m_visibility, visibility, pClient);
}

int CComponentSharedData::setFlag(uint32_t bit, bool on, const CComponent* pClient)
{
    checkClient(pClient, "setFlag");
    // CPropList::deriveUnchecked reads this flag while it builds a derived list, and then clones
    // the property or shares it. A later switch would not redo that choice, hence the refusal once
    // the owner takes part in derivation.
    if (bit == cfAlwaysForceClone) {
        if (!pClient)
            throw EInvalidInputParameter("CComponentSharedData::setFlag: Invalid 'pClient' pointer detected!");
        const CPropList* pOwner = pClient->owner();
        if (pClient->isProperty() && pOwner && (pOwner->hasDerivedLists() || pOwner->isDerived()))
            throw ENoWriteRights("No write rights for component '" + pClient->name() + "'");
    }
    // With flags 0x5, clearing 0x4 leaves 0x1 and returns 1; clearing it again returns 0 and
    // counts nothing.
    const bool isSet = (m_flags & bit) == bit;
    if (isSet == on)
        return 0;
    if (on)
        m_flags |= bit;
    else
        m_flags &= ~bit;
    countChange();
    return 1;
}

void CComponentSharedData::addFeature(TFeatureList which, const CComponent& component, const CComponent* pClient)
{
    checkClient(pClient, "setFeature");
    std::vector<uint16_t>& indexes = which == TFeatureList::selected ? m_selectedFeatures : m_selectingFeatures;
    // Indexes are compared and stored, not names, so a stored number has a meaning only within the
    // owner list of the component.
    if (std::find(indexes.begin(), indexes.end(), component.index()) != indexes.end())
        throw EComponentAlreadyRegistered("A component with the name '" + component.name() +
                                          "' is already registered in this list");
    indexes.push_back(component.index());
}

void CComponentSharedData::clearUserDataAndFeatures()
{
    m_userData = 0;
    m_selectedFeatures.clear();
    m_selectingFeatures.clear();
}

// CPropList::registerComponent copies these bits into the list entry before it calls this; in the
// reverse order they would be lost.
void CComponentSharedData::clearEntryFlags()
{
    m_flags &= ~KELVANE_ENTRY_FLAG_MASK;
}

} // namespace zv
