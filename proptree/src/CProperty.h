#pragma once

#include "CComponent.h"
#include "CPropertySharedData.h"
#include "ValBuffer.h"
#include "base/Exceptions.h"
#include "proptree/kelvaneTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace zv {

class CAccessToken;
class CCallback;
class CMethod;
class CPropList;

// The leaf component that carries data: valCount() values of one value type (at least one at all times), a
// printf format for their text form, count rules, read and write callbacks, and (in CPropertySharedData) limit
// constants and a translation dictionary. Negative value indexes address the limit constants (TPropertyLimits).
// Used with the component access lock held; callbacks and validator methods run with it released, so a read
// callback may write the values while a read is in progress.
//
// Single values of numbers and pointers are read and written without allocation.
class CProperty : public CComponent
{
public:
    static constexpr uint32_t kUnlimitedValCount = 0xFFFFFFFFu;

    ~CProperty() override;

    // Before notifying as a component, forwards the change of this index to the lists derived from the owner
    // (with propagate also to those holding an own copy).
    int notifyChange(int valueChanged, int attributeChanged, int propagate = 0, int forceCallback = 0) override;
    // ctPropRead and ctPropWrite are the property's own slots; other types go to the component.
    int configureCallback(uint32_t type, CCallback* pCallback) override;
    // Without cfAlwaysForceClone the list-maintained default flag; with it, whether the values equal limitDefault.
    bool isDefault() const override;
    void invalidate() override;
    // callbackType ctPropWrite registers pHandler as write validator; others go to the component.
    void setChangeHandler(CMethod* pHandler, uint32_t callbackType) override;

    // Reads buffer.count values from index into buffer (a negative index: that limit constant into the first
    // slot). A 64-bit property may be read into a 32-bit buffer (with a warning), a 32-bit one into a 64-bit
    // buffer; other type differences throw EInvalidValueType. EValIDOutOfBounds beyond the values or for a
    // missing constant. Runs the read callback for the range read.
    void getVal(ValBufferView& buffer, int64_t index);
    // Writes the view from index (growing the property when it reaches beyond the end; a negative index writes
    // that limit constant). Runs the write callback, applies the dictionary or the limits, and commits only a
    // change (always with cfAlwaysForceUpdate or after invalidate). Returns the change handler's result, 0 when
    // nothing changed. A rejected write changes nothing.
    int setVal(const CAccessToken& token, const ValBufferView& view, int64_t index);
    // True when the view could be written; false for a text that is no dictionary name or a value that is no
    // dictionary value. Limit violations throw EValTooLarge or EValTooSmall, a rejecting write callback
    // EValidationFailed.
    bool validateVal(const ValBufferView& view);
    // Removes the value at index (a negative index: that limit constant). At least one value stays.
    int removeVal(int64_t index, const CAccessToken& token);
    // New count (0 counts as 1). ENoModifySizeRights for a fixed-size property of a list without write right,
    // or beyond maxValCount() without read right. Notifies when the count changed.
    void setValCount(uint64_t newCount, const CAccessToken& token);
    // EInvalidInputParameter above maxValCount().
    void setDefaultValCount(uint32_t count);
    void setMaxValCount(uint32_t count, const CAccessToken& token);
    // query 0: valCount(); 1: number of dictionary entries; others log an error and give 0.
    uint64_t valCnt(int32_t query) const;
    // 0 when view equals the values from index; -1/1 (strcmp for texts) otherwise; -1 for another type or a
    // view reaching beyond the values.
    int32_t valCmp(const ValBufferView& view, uint64_t index) const;
    int32_t compareWith(const CProperty& other) const;
    // Makes these values equal to other's (growing, never shrinking). Returns 1 when they were equal already;
    // EInvalidValueType when the value types differ.
    int copyValuesFrom(CProperty& other, const CAccessToken& token);
    // Only with cfAlwaysForceClone (else EUnsupportedOperation): default count, then limitDefault everywhere.
    void restoreDefault(const CAccessToken& token);

    // Runs the read callback for count values from index (not when onlyWhenInvalid and the values are valid).
    // A non-zero callback result throws EPropertyHandling "Internal error" with that code.
    virtual void fireReadCallback(uint64_t index, uint64_t count, bool onlyWhenInvalid);
    // Runs the write callback, or the write validator method, with the view's values; non-zero: EValidationFailed.
    void fireWriteCallback(const ValBufferView& view);

    // Dictionary: every change requires this property to be the client of its shared data (ENoWriteRights).
    void registerTranslationEntry(const std::string& name, const ValSlot& value);
    void removeTranslationEntry(const std::string& name);
    void removeTranslationTable();

    // Text of one value (or of a limit constant at a negative index); format null or "" uses formatString() for
    // numbers and "%s"-style defaults for dictionary names. Formats that are not valid for what they format are
    // replaced by the default (isValidValueFormat).
    std::string getValAsString(const char* format, int64_t index);
    // getValAsString into a caller buffer (copyTextToCaller); pSize null: EInvalidInputParameter.
    void getValAsStringEx(char* buffer, size_t* pSize, const char* format, int64_t index);
    // Values first..last (0x7fffffff: the last value; negative indexes: constants, each followed by the
    // delimiter) joined by delimiter (null: " "). Mode bit 0 gives raw numbers for dictionary properties.
    void getValArrayAsString(char* buffer, size_t* pSize, const char* format, const char* delimiter, int64_t first,
                             int64_t last, uint32_t mode);
    // One value of the property's type per text, through the dictionary (names; with cfAllowValueCombinations
    // names separated by '|', blanks or double quotes, ORed). EInvalidValue for an unknown name.
    void textToValues(ValBufferView& destination, const ValBufferView& texts) const;

    // Binary blocks; only text properties support them (EInvalidValueType / EUnsupportedOperation here).
    virtual uint64_t getBinarySize(uint64_t index);
    virtual uint32_t getBinaryMaxSize();
    // Copies value index's block into pBuffer (bufferSize bytes) and returns its size.
    virtual uint64_t getBinary(void* pBuffer, uint64_t bufferSize, uint64_t index);
    virtual void setBinarySizeMax(uint32_t maxSize, const CAccessToken& token);
    // Block i of the view is at the address in slot i, its size in pSizes[i].value.uintRep.
    virtual int setBinary(const CAccessToken& token, const ValBufferView& view, const ParamRecord* pSizes,
                          size_t sizeCount, int64_t index);

    int32_t valType() const { return m_valType; }
    uint64_t valCount() const { return m_valCount; }
    uint32_t defaultValCount() const { return m_defaultValCount; }
    uint32_t maxValCount() const { return m_maxValCount; }
    bool valuesValid() const { return m_valuesValid != 0; }
    // Always valid for valType() (see isValidValueFormat).
    const std::string& formatString() const { return m_formatString; }
    // Whether texts of values are read as hexadecimal numbers: the format string holds an 'x' or 'X'.
    bool hexadecimalFormat() const;
    // Stores format when it is valid for the value type, else the type's default (with a warning). Returns true
    // when the stored text changed.
    bool setFormatString(const std::string& format);
    // None once the registered method is gone.
    CMethod* writeHandler() const { return m_writeHandlerLife.expired() ? nullptr : m_pWriteHandler; }
    CCallback* readCallback() const { return m_pReadCallback; }
    CCallback* writeCallback() const { return m_pWriteCallback; }
    // The values (valCount() slots); owned by the property, valid until it changes.
    const ValSlot* values() const { return m_pVals.get(); }

    CPropertySharedData& propertyData() const { return static_cast<CPropertySharedData&>(*sharedData()); }

protected:
    // Rejects cfAllowValueCombinations for types other than 1 and 5 (EInvalidValueType) and creates the shared
    // data. The concrete class then calls initValueArray.
    CProperty(int32_t valueType, std::string name, CPropList* pOwner, uint64_t count, uint32_t flags);
    // Component part, callbacks and write validator, and the shared data (shared or deep-copied). The concrete
    // class then calls initValueArray and writeValues with the source's values.
    CProperty(const CProperty& source, CPropList* pNewOwner, const std::string* pNewName, bool shareData);

    void initValueArray(int32_t valueType, uint64_t count, const std::string& format);

    // Slot operations of the concrete classes.
    virtual void writeValues(const ValBufferView& view, uint64_t index) = 0;
    virtual void clearValues() = 0;
    // Called before the count shrinks to newCount: release what the dropped slots own.
    virtual void releaseValuesFrom(uint64_t newCount);
    // Fills the slots of the freshly allocated array from keptCount to newCount - 1 (or all of them).
    virtual void initValues(uint64_t newCount, uint64_t keptCount) = 0;
    virtual int setValConverted(const CAccessToken& token, const ValBufferView& view, int64_t index);
    virtual void validateValConverted(const ValBufferView& view);
    virtual void removeValueSlot(uint64_t index) = 0;
    virtual void prepareWrite(uint64_t index, uint64_t count);

    // The shared commit of every value write: unchanged check, prepareWrite, growth, writeValues, notify.
    int commitValues(const CAccessToken& token, const ValBufferView& view, uint64_t index);
    // Rounds a copy to the step grid and checks the limits (throws).
    void checkLimits(const ValBufferView& view) const;
    int setValChecked(const CAccessToken& token, const ValBufferView& view, uint64_t index);
    ValSlot* slots() { return m_pVals.get(); }
    void setValuesValid(bool valid) { m_valuesValid = valid ? 1 : 0; }
    // The value's text for dictionary display (names) or as a number.
    std::string valueText(uint64_t index, const char* format, bool rawNumbers, bool forArray) const;

private:
    int setLimitVal(const ValBufferView& view, int32_t key);
    int setValWithDictionary(const CAccessToken& token, const ValBufferView& view, uint64_t index);
    void checkDictionaryValues(const ValBufferView& view) const;
    uint64_t combinationMask() const;
    std::string invalidValueText(const std::string& text) const;
    void adjustValuesToLimit(int32_t key);

    std::string m_formatString;
    CMethod* m_pWriteHandler{nullptr};
    LifeToken m_writeHandlerLife;
    CCallback* m_pReadCallback{nullptr};
    CCallback* m_pWriteCallback{nullptr};
    uint32_t m_defaultValCount{1};
    uint32_t m_maxValCount{kUnlimitedValCount};
    uint8_t m_valuesValid{1};
    int32_t m_valType;
    uint64_t m_valCount{0};
    std::unique_ptr<ValSlot[]> m_pVals;
};

// EPropertyHandling with a code of the caller's choice: a read callback's own non-zero result.
class ECallbackFailed : public EPropertyHandling
{
public:
    ECallbackFailed(std::string text, int32_t code) : EPropertyHandling(std::move(text), code) {}
};

// Numbers and pointers (value types 1, 2, 3, 5 and unknown codes).
class CPropertySimpleData : public CProperty
{
public:
    CPropertySimpleData(int32_t valueType, std::string name, CPropList* pOwner, uint64_t count, uint32_t flags,
                        const std::string& format);
    ~CPropertySimpleData() override;

    std::unique_ptr<CComponent> clone(CPropList* pNewOwner, const std::string* pNewName,
                                      bool shareAttributes) const override;

protected:
    CPropertySimpleData(const CPropertySimpleData& source, CPropList* pNewOwner, const std::string* pNewName,
                        bool shareData);

    void writeValues(const ValBufferView& view, uint64_t index) override;
    void clearValues() override;
    void initValues(uint64_t newCount, uint64_t keptCount) override;
    void removeValueSlot(uint64_t index) override;
};

// A property of value type 4 for a text, CPropertySimpleData for every other type. Owned by the caller until
// registered in a list.
std::unique_ptr<CProperty> createProperty(int32_t valueType, const std::string& name, CPropList* pOwner, uint64_t count,
                                          uint32_t flags, const std::string& format);
// createProperty with the buffer's type and count, then its values written from index 0 (full access).
std::unique_ptr<CProperty> createPropertyWithValues(const ValBufferView& values, const std::string& name,
                                                    CPropList* pOwner, uint32_t flags, const std::string& format);

} // namespace zv
