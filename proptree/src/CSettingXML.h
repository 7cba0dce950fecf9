#pragma once

#include "CComponent.h"
#include "base/CExpatImpl.h"
#include "base/Exceptions.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zv {

class CPropList;
class CProperty;

// A library error raised while a setting was read, passed on to the caller with its code and text.
class ESettingHandlerError : public EPropertyHandling
{
public:
    ESettingHandlerError(std::string text, int32_t code) : EPropertyHandling(std::move(text), code) {}
};

// What one import or update may create: kSettingBudgetBytesPerDocumentByte bytes per byte of the document plus
// kSettingBudgetFixedBytes, so that a short damaged or hostile file cannot make the reader allocate without bound,
// while real files (16-bit look-up tables included) always fit.
constexpr uint64_t kSettingBudgetBytesPerDocumentByte = 64;
constexpr uint64_t kSettingBudgetFixedBytes = uint64_t{16} << 20;

// Part of the failure text of an import or update that would pass its budget.
inline constexpr const char* kSettingBudgetExceededText = "it would create more than";

// The bytes one import or update has created against its limit. Charged before what it stands for is allocated.
class CSettingBudget
{
public:
    explicit CSettingBudget(uint64_t documentBytes);

    // Adds count * bytesEach; EInvalidFileContent naming settingName (and nothing added) when the sum would pass
    // the limit.
    void charge(const std::string& settingName, uint64_t count, uint64_t bytesEach);
    uint64_t limit() const { return m_limit; }
    uint64_t charged() const { return m_charged; }
    // True once a charge was refused.
    bool isExceeded() const { return m_isExceeded; }

private:
    uint64_t m_limit;
    uint64_t m_charged{0};
    bool m_isExceeded{false};
};

// An expat reader whose handlers never let an exception reach expat. A library exception is stored (code and
// text) and the handlers are removed, so that the rest of the document is only checked for well-formedness;
// any other exception is kept whole and stops the parser. The owner raises what was stored after parsing.
class ExceptionAwareParser : public CExpatImpl
{
public:
    ~ExceptionAwareParser() override;

    void OnParserCreated() override;

    void storeHandlerException(const Ezv& error);
    void storeForeignException(std::exception_ptr pError);
    int32_t handlerErrorCode() const { return m_handlerErrorCode; }
    const std::string& handlerErrorText() const { return m_handlerErrorText; }
    const std::exception_ptr& foreignException() const { return m_pForeignException; }

protected:
    // Whether OnParserCreated installs the character-data handler.
    void setWantsCharacterData(bool wants) { m_wantsCharacterData = wants; }

private:
    static void XMLCALL guardedStart(void* pUserData, const XML_Char* name, const XML_Char** attributes);
    static void XMLCALL guardedEnd(void* pUserData, const XML_Char* name);
    static void XMLCALL guardedCharacterData(void* pUserData, const XML_Char* text, int length);
    template <typename F> static void guarded(void* pUserData, F&& handler);

    bool m_wantsCharacterData{false};
    int32_t m_handlerErrorCode{0};
    std::string m_handlerErrorText;
    std::exception_ptr m_pForeignException;
};

// The reader of settings. Import (no root list given) builds a new list, update applies the setting to the given
// root list. Runs with the component access lock held.
class CSettingXML : public ExceptionAwareParser
{
public:
    enum TTagType
    {
        ttUnknown = 0,
        ttProperty = 1,
        ttPropList = 2,
        ttValue = 3,
        ttConstantsDictEntry = 4,
        ttTranslationDictEntry = 5,
        ttDocString = 6,
        ttDisplayName = 7
    };

    // documentBytes, the size of the document to be parsed, sets the budget of what the reader may create.
    CSettingXML(std::string settingName, CPropList* pRootList, CPropList* pParentList, uint16_t rootPosition,
                uint32_t storageFlags, bool checkRootName, uint64_t documentBytes);
    ~CSettingXML() override;

    void OnStartElement(const XML_Char* name, const XML_Char** attributes) override;
    void OnEndElement(const XML_Char* name) override;
    void OnCharacterData(const XML_Char* text, int length) override;

    static TTagType GetTagType(const char* name);

    // The root list; none when the list this reader built is gone again.
    CPropList* rootList() const { return m_rootBuilt && m_rootLife.expired() ? nullptr : m_pRootList; }
    // True while the root list this reader built (import) exists.
    bool hasBuiltRoot() const { return m_rootBuilt && !m_rootLife.expired(); }
    bool anyElementSeen() const { return m_anyElementSeen; }
    // An update found the list element it updates.
    bool rootElementSeen() const { return m_rootElementSeen; }
    const CSettingBudget& budget() const { return m_budget; }

private:
    bool passesFlagsTest(const char* componentName, const XML_Char** attributes) const;
    void startPropList(const XML_Char** attributes);
    void startRootOfUpdate(const XML_Char** attributes);
    void startProperty(const XML_Char** attributes);
    void startValue(const XML_Char** attributes);
    void startDictionaryEntry(TTagType type, const XML_Char** attributes);
    void startDescriptiveText(TTagType type, const XML_Char** attributes);
    CPropList* BuildAndRegisterPropList(const XML_Char** attributes, uint16_t position);
    std::unique_ptr<CProperty> createPropertyFromAttributes(const XML_Char** attributes);
    // The property that Value and dictionary elements address, or none.
    CProperty* targetProperty();
    void storeValue(CProperty& property, const std::string& text, uint32_t index, bool base64);
    // Charges the registration of a component (a list when isList) in list at position, in list and in every
    // list derived from it, which all get the entry.
    void chargeRegistration(const CPropList& list, uint16_t position, bool isList);
    // Charges a new list of size slots, with its copies in the lists derived from pOwner (null: no owner), and
    // its registration at position.
    void chargeNewList(const CPropList* pOwner, uint16_t position, size_t size);
    // A list this reader built defers its change notifications until its end tag (CPropList), so that changes deep
    // below it do not climb through every level: a deep file took time quadratic in its depth.
    void deferNotificationsOf(CPropList& list);
    void endDeferredNotificationsOf(const CPropList* pList);

    std::string m_settingName;
    CPropList* m_pRootList;
    CPropList* m_pParentList;
    uint16_t m_rootPosition;
    uint32_t m_storageFlags;
    bool m_checkRootName;
    bool m_rootElementSeen;
    bool m_rootBuilt{false};
    // Of the built root list: user code run while reading (callbacks of derived lists) may delete it.
    CComponent::LifeToken m_rootLife;
    CPropList* m_pCurrentList{nullptr};
    uint16_t m_currentEntry{0xFFFF};
    std::unique_ptr<CProperty> m_pNewProperty;
    bool m_propertyOpen{false};
    bool m_propertyApplied{false};
    bool m_skipValues{false};
    bool m_dictionaryPending{false};
    uint32_t m_skipDepth{0};
    uint32_t m_unknownDepth{0};
    bool m_anyElementSeen{false};
    int64_t m_valueIndex{-1};
    bool m_valueIsBase64{false};
    std::string m_valueText;
    CSettingBudget m_budget;
    // The built lists whose notifications are deferred, innermost last.
    std::vector<std::pair<CPropList*, CComponent::LifeToken>> m_deferredLists;
};

// Limit names of settings to their keys: "Max" -1, "Min" -2, "Inc" -3, "Default" -4, "MaxBinaryBufferSize" -5
// (as decimal text); other texts unchanged.
std::string limitNameToNumber(const std::string& key);

// Builds a new list from the setting and registers it in pParentList at position (CPropList::kAppendIndex
// appends) when a parent is given. A failed import leaves nothing behind. EInvalidFileContent for a damaged
// setting or one whose root element is not applied.
CPropList* importSetting(const std::string& name, uint32_t storageFlags, CPropList* pParentList, uint16_t position);
// Applies the setting to list. EIncompatibleComponents (as EPropertyHandling with -2006) when the setting's
// content descriptor differs from the list's type descriptor; a setting that is not well-formed changes nothing.
void updateSetting(const std::string& name, CPropList* pList, uint32_t storageFlags);
// True when the values were stored unchanged; otherwise the default was restored, the value clipped to a limit
// or the error logged.
bool assignPropValChecked(CProperty& property, const std::string& text, uint64_t index);

} // namespace zv
