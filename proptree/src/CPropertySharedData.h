#pragma once

#include "CComponentSharedData.h"
#include "ValBuffer.h"
#include "proptree/kelvaneTypes.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// Keys of a property's limit constants, read and written at these negative value indexes.
enum TPropertyLimits : int32_t
{
    limitMaxBinaryBufferSize = -5, // largest binary block in bytes (low 32 bits), text properties only
    limitDefault = -4,
    limitInc = -3, // step width; never zero
    limitMin = -2,
    limitMax = -1 // with cfAllowValueCombinations: the mask of allowed bits
};

// One name of an enumeration or flag set. The value is a slot in the property's value representation; for text
// properties it points to the entry's own copy of the text, so that no caller buffer is kept.
struct TranslationEntry
{
    std::string name;
    ValSlot value;
    std::shared_ptr<const std::string> pText; // text properties only: what value points to
};

// The shared data of a property: the attributes of CComponentSharedData plus the translation dictionary and the
// limit constants, so that a property and its copies in derived lists obey the same rules. Both tables exist
// only once their first element was set. Only the client may change them (ENoWriteRights otherwise); every
// change counts in the change counter. Used with the component access lock held.
class CPropertySharedData : public CComponentSharedData
{
public:
    using LimitMap = std::map<int32_t, ValSlot>;

    CPropertySharedData(uint32_t type, uint32_t flags, CComponent* pClient);
    ~CPropertySharedData() override;

    // Deep copy of both tables for pNewClient.
    std::shared_ptr<CComponentSharedData> copyFor(CComponent* pNewClient) const override;

    // Dictionary. Null until the first entry was registered, and again after removeTranslationTable.
    const std::vector<TranslationEntry>* dictionary() const { return m_pDictionary.get(); }
    size_t dictionarySize() const { return m_pDictionary ? m_pDictionary->size() : 0; }
    // Index of the first entry with exactly this name (case-sensitive), -1 when none.
    int64_t findByName(std::string_view name) const;
    // Index of the first entry with this value compared by the component type, -1 when none. Other component
    // types than the five property types throw EInvalidValueType naming property.
    int64_t findByValue(const ValSlot& value, const CComponent& property) const;

    struct RegisterResult
    {
        bool created; // this call created the dictionary
        bool changed; // an entry was added, renamed or given a new value
    };
    // Adds name = value, renames the entry that holds value, or gives the entry name a new value. Without
    // cfAllowValueCombinations the value must pass the limits (EValTooLarge, EValTooSmall: nothing registered);
    // with it, the value is ORed into limitMax.
    RegisterResult registerTranslationEntry(const std::string& name, const ValSlot& value, const CComponent& property);
    // True when an entry was removed.
    bool removeTranslationEntry(const std::string& name, const CComponent& property);
    // True when a dictionary existed.
    bool removeTranslationTable(const CComponent& property);

    // Limit constants. Null until the first was set.
    const LimitMap* limits() const { return m_pLimits.get(); }
    bool hasLimits() const { return m_pLimits && !m_pLimits->empty(); }
    // The constant of key, or null.
    const ValSlot* limit(int32_t key) const;
    // True when the constant changed. Text properties accept only limitMaxBinaryBufferSize; a zero step width
    // throws EInvalidValue. Integer constants of 32-bit properties keep only their low four bytes.
    bool setLimit(const ValSlot& value, int32_t key, const CComponent* pClient);
    // True when a constant was removed.
    bool removeLimit(int32_t key, const CComponent* pClient);

    // The value moved onto the step grid of limitInc (counted from limitMin where that is sound), respecting
    // limitMax; unchanged without limitInc or for pointers and texts.
    ValSlot roundToStep(const ValSlot& value, int32_t valueType) const;
    // EValTooLarge for the first value above limitMax, then EValTooSmall for the first below limitMin, by the
    // component type (32-bit, 64-bit, double; other types are not checked).
    void checkMinMax(const ValBufferView& view, const CComponent& property) const;
    // EValTooLarge for the first block of a text property longer than limitMaxBinaryBufferSize.
    // EInvalidInputParameter when sizes and view do not match.
    void checkBinarySizes(const ValBufferView& view, const ParamRecord* pSizes, size_t sizeCount,
                          const CComponent& property) const;
    // Double properties only: clips the values into limitMin..limitMax in place.
    void clipToLimits(ValBufferView& view) const;

private:
    CPropertySharedData(const CPropertySharedData& source, CComponent* pNewClient);

    std::unique_ptr<std::vector<TranslationEntry>> m_pDictionary;
    std::unique_ptr<LimitMap> m_pLimits;
};

} // namespace zv
