#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zv {

class CComponent;

// The descriptive attributes of a component, shared by every component that shows the same feature (derived
// lists, own copies of inherited properties). Only the client, the component that created the record, may
// change it; every setter takes the calling component and rejects any other. Used with the component access
// lock held.
class CComponentSharedData
{
public:
    // Which feature index list addFeature extends.
    enum class TFeatureList
    {
        selected,
        selecting
    };

    // pClient: the creating component, not owned.
    CComponentSharedData(uint32_t type, uint32_t flags, CComponent* pClient);
    virtual ~CComponentSharedData();
    CComponentSharedData& operator=(const CComponentSharedData&) = delete;

    // A copy for pNewClient: every field but the change counter, which starts at 0. Derived records copy their
    // own tables deeply.
    virtual std::shared_ptr<CComponentSharedData> copyFor(CComponent* pNewClient) const;

    uint64_t changeCounter() const { return m_changeCounter; }
    uint32_t type() const { return m_type; }
    uint32_t flags() const { return m_flags; }
    bool hasFlag(uint32_t bit) const { return (m_flags & bit) != 0; }
    CComponent* client() const { return m_pClient; }
    uint64_t userData() const { return m_userData; }
    const std::string& displayName() const { return m_displayName; }
    const std::string& docString() const { return m_docString; }
    uint32_t representation() const { return m_representation; }
    uint32_t visibility() const { return m_visibility; }
    const std::vector<uint16_t>& selectedFeatures() const { return m_selectedFeatures; }
    const std::vector<uint16_t>& selectingFeatures() const { return m_selectingFeatures; }

    // Each setter returns 1 when the value changed (counted as a change), 0 when it was equal already.
    // Failures: a non-null pClient other than the client: ENoWriteRights; a null pClient while the record has
    // a client: EInvalidInputParameter. A failed setter changes nothing.
    int setDisplayName(const std::string& text, const CComponent* pClient);
    int setDocString(const std::string& text, const CComponent* pClient);
    int setRepresentation(uint32_t representation, const CComponent* pClient);
    int setUserData(uint64_t userData, const CComponent* pClient);
    // Warns (does not fail) for every list above pClient that is less visible than the requested value.
    int setVisibility(uint32_t visibility, const CComponent* pClient);
    // Sets or clears one flag bit. cfAlwaysForceClone cannot change on a property whose list takes part in
    // derivation.
    int setFlag(uint32_t bit, bool on, const CComponent* pClient);
    // Appends the index of component to the feature list; EComponentAlreadyRegistered when it is there already.
    // Not counted as a change.
    void addFeature(TFeatureList which, const CComponent& component, const CComponent* pClient);
    // Forgets the shared user data and the feature selections (a cloned list starts without them).
    void clearUserDataAndFeatures();
    // Removes the entry flag group; those flags live in the list entry once the component is registered.
    void clearEntryFlags();

protected:
    CComponentSharedData(const CComponentSharedData& source, CComponent* pNewClient);

    // Throws unless pClient may modify this record. functionName goes into the text for a null client.
    void checkClient(const CComponent* pClient, const char* functionName) const;
    void countChange() { ++m_changeCounter; }

private:
    template <typename T> int setFeature(T& field, const T& value, const CComponent* pClient);

    uint64_t m_changeCounter{0};
    uint32_t m_type;
    uint32_t m_flags;
    CComponent* m_pClient;
    uint64_t m_userData{0};
    std::string m_displayName;
    std::string m_docString;
    uint32_t m_representation{0};
    uint32_t m_visibility{0};
    std::vector<uint16_t> m_selectedFeatures;
    std::vector<uint16_t> m_selectingFeatures;
};

} // namespace zv
