/*
 * Reads a setting, an XML text from a file or from RAM, into a tree of property lists: an import
 * builds a new tree, an update changes an existing one. The text is loaded once and then parsed in
 * passes: one for well-formedness, for updates one that counts the budget, and last the one that
 * applies it. The handlers share a current list, a current property and depth counters for skipped
 * parts; a property's start tag picks the target, its child elements write to it, and its end tag
 * registers a new one. Exceptions from handlers are stored during parsing and raised again after
 * it.
 */
#include "CSettingXML.h"

#include "CAccessToken.h"
#include "CPropList.h"
#include "CPropListRegistry.h"
#include "CProperty.h"
#include "CPropertySharedData.h"
#include "ValBuffer.h"
#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "base64.h"
#include "kelvaneLog.h"
#include "settingStores.h"
#include "valueText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zv {

namespace {

// Marks that no entry is selected in m_currentEntry. It is also the fallback for a missing
// position attribute, so a new component without one is handed to adoptComponent with this value.
constexpr uint16_t kNoEntry = 0xFFFF;
// Used for an element without a flags attribute: the component it creates can be read and written.
constexpr uint32_t kDefaultComponentFlags = cfReadAccess | cfWriteAccess;
// Bytes handed to expat per parse call: the whole text at once up to this size. Expat scans a token that is cut
// off by the end of a chunk again from its start with the next chunk, so small chunks made a long start tag (an
// element with many thousands of attributes) quadratic.
constexpr size_t kParseChunkBytes = size_t{1} << 30;

// What the budget counts for the objects an import creates (estimates of the allocations behind them).
// A slot of a list's entries.
constexpr uint64_t kSlotBytes = sizeof(std::shared_ptr<CComponentEntry>);
// An entry object with its control block, and its name in the list's name index.
constexpr uint64_t kEntryBytes = 128;
// A list or property object with its shared data.
constexpr uint64_t kComponentBytes = 512;
// The text block every value of a text property owns besides its slot.
constexpr uint64_t kTextValueBytes = 32;

// Cost of one value: a slot, plus 32 bytes for text properties. The length of the text itself is
// not part of the figure.
uint64_t bytesPerValue(int32_t valueType)
{
    return sizeof(ValSlot) + (valueType == vtString ? kTextValueBytes : 0);
}

// Lists derived from list, transitively: each gets a copy of every entry registered in list.
uint64_t derivedListCount(const CPropList& list)
{
    // Callers add 1 for the list itself: with two derived lists, a new entry is charged three
    // times.
    uint64_t count = 0;
    list.forEachDerived([&count](const CPropList&) { ++count; });
    return count;
}

// What deriving from base creates: a list with base's slots and name index, derived sub-lists and copies of the
// cfAlwaysForceClone properties.
uint64_t derivationBytes(const CPropList& base)
{
    // The base's slots are charged in one sum whether they are filled or not; the loop then adds
    // what the filled ones cost on top.
    uint64_t bytes = kComponentBytes + base.entryCount() * kSlotBytes;
    for (size_t i = 0; i < base.entryCount(); ++i) {
        const CComponent* pComponent = base.componentAt(static_cast<uint16_t>(i));
        if (!pComponent)
            continue;
        bytes += kEntryBytes + pComponent->name().size();
        if (pComponent->isList()) {
            // A sub-list adds the cost of its own derivation, so nested trees are summed level by
            // level. Properties without cfAlwaysForceClone add no more than their entry, because
            // the derived list shows the base's object.
            bytes += derivationBytes(*static_cast<const CPropList*>(pComponent));
        } else if (pComponent->isProperty() && pComponent->sharedData()->hasFlag(cfAlwaysForceClone)) {
            const auto* pProperty = static_cast<const CProperty*>(pComponent);
            bytes += kComponentBytes + pProperty->valCount() * bytesPerValue(pProperty->valType());
        }
    }
    return bytes;
}

// Expat passes attributes as name, value, name, value and a closing null, hence the steps of two.
// A null array counts as empty. The result points into the array, so it is valid no longer than
// the array itself; null means the attribute is absent, while an empty text means it is there
// without content.
const char* findAttribute(const XML_Char** attributes, const char* name)
{
    for (size_t i = 0; attributes != nullptr && attributes[i] != nullptr; i += 2) {
        if (std::strcmp(attributes[i], name) == 0)
            return attributes[i + 1];
    }
    return nullptr;
}

std::string invalidContentText(const std::string& settingName)
{
    return "The file '" + settingName + "' doesn't contain valid data for this operation";
}

// Builds the exception without throwing it, so that the throw stands at the caller and the
// compiler sees that the path ends there. A null value is shown as an empty text.
EInvalidFileContent invalidAttribute(const std::string& settingName, const char* attribute, const char* value)
{
    return EInvalidFileContent(invalidContentText(settingName) +
                               sprintf(" (attribute %s=\"%s\")", attribute, value ? value : ""));
}

// The attributes of one element with every text that its companion `<name>Encoding="base64"` marks decoded; the
// companions are left out. An element without companions keeps its own array. EInvalidFileContent for another
// encoding or a text that is no base64. Linear in the number of attributes: an element may carry many thousands.
class CDecodedAttributes
{
public:
    // One pass over the names decides the route. Without a suffixed name expat's array is used as
    // it is and nothing is allocated. With companions that directly follow their attributes one
    // linear pass decodes them, and any other order takes the route with hash lookups.
    CDecodedAttributes(const std::string& settingName, const XML_Char** attributes) : m_pAttributes(attributes)
    {
        if (attributes == nullptr)
            return;
        // The writer puts each companion right behind its attribute; only other orders need the name lookups.
        bool hasSuffixedName = false;
        bool isEveryCompanionAdjacent = true;
        size_t count = 0;
        for (size_t i = 0; attributes[i] != nullptr; i += 2, ++count) {
            if (hasEncodingSuffix(attributes[i])) {
                hasSuffixedName = true;
                // A suffixed name in first place has no attribute before it, so i > 0 fails and
                // the lookup route is taken. One such case settles it for the whole element, as
                // the flag never returns to true.
                isEveryCompanionAdjacent =
                    isEveryCompanionAdjacent && i > 0 && isCompanionOf(attributes[i - 2], attributes[i]);
            }
        }
        if (!hasSuffixedName)
            return;
        // Upper bound: a name and a value per attribute plus the closing null. Dropped companions
        // only make the real number smaller.
        m_pointers.reserve(2 * count + 1);
        if (isEveryCompanionAdjacent)
            decodeAdjacent(settingName, attributes);
        else
            decodeInAnyOrder(settingName, attributes);
        // The decoded texts share one block, complete only now.
        for (const auto& [slot, offset] : m_decodedAt)
            m_pointers[slot] = m_decoded.c_str() + offset;
        // The closing null that findAttribute and other loops over the array stop at. The data
        // pointer is taken after this last push_back, because a growing vector could move its
        // block.
        m_pointers.push_back(nullptr);
        m_pAttributes = m_pointers.data();
    }
    // m_pAttributes may point into this object's own m_pointers, and those into m_decoded; a copy
    // would still point into the source.
    CDecodedAttributes(const CDecodedAttributes&) = delete;
    CDecodedAttributes& operator=(const CDecodedAttributes&) = delete;

    const XML_Char** get() const { return m_pAttributes; }

private:
    static constexpr size_t kSuffixLength = std::char_traits<char>::length(kAttributeEncodingSuffix);

    static bool hasEncodingSuffix(std::string_view name)
    {
        // The name must be longer than the suffix: an attribute named exactly like the suffix
        // names no other attribute and stays an ordinary one.
        return name.size() > kSuffixLength && name.substr(name.size() - kSuffixLength) == kAttributeEncodingSuffix;
    }

    // "<name>Encoding" for name.
    static bool isCompanionOf(std::string_view name, std::string_view candidate)
    {
        // For "value" and "valueEncoding" the lengths are 5 and 5 + 8, the end matches the suffix
        // and the first 5 characters match the name. Comparing the lengths first rejects most
        // other pairs cheaply.
        return candidate.size() == name.size() + kSuffixLength && hasEncodingSuffix(candidate) &&
               candidate.substr(0, name.size()) == name;
    }

    // Every name with the suffix follows its attribute, so an attribute's companion, if any, is the next one.
    void decodeAdjacent(const std::string& settingName, const XML_Char** attributes)
    {
        for (size_t i = 0; attributes[i] != nullptr; i += 2) {
            if (i > 0 && isCompanionOf(attributes[i - 2], attributes[i]))
                continue;
            m_pointers.push_back(attributes[i]);
            // Reading i + 2 is within the array, because the closing null stands at an even index
            // after the last pair. The companion's text at i + 3 is read only once i + 2 has
            // proved not to be that null.
            if (attributes[i + 2] != nullptr && isCompanionOf(attributes[i], attributes[i + 2]))
                appendDecoded(settingName, attributes[i], attributes[i + 3], attributes[i + 1]);
            else
                m_pointers.push_back(attributes[i + 1]);
        }
    }

    void decodeInAnyOrder(const std::string& settingName, const XML_Char** attributes)
    {
        // Expat has refused duplicate attribute names already.
        std::unordered_map<std::string_view, const char*> encodings;
        // The views refer to expat's names, which stay in place for the duration of the handler
        // call. All names are collected before the second loop, since a companion may stand before
        // or far behind its attribute.
        std::unordered_set<std::string_view> names;
        for (size_t i = 0; attributes[i] != nullptr; i += 2) {
            const std::string_view name(attributes[i]);
            names.insert(name);
            if (hasEncodingSuffix(name))
                encodings.emplace(name.substr(0, name.size() - kSuffixLength), attributes[i + 1]);
        }
        // A name with the suffix is a companion only while the attribute it names exists on the element.
        for (size_t i = 0; attributes[i] != nullptr; i += 2) {
            const std::string_view name(attributes[i]);
            if (hasEncodingSuffix(name) && names.count(name.substr(0, name.size() - kSuffixLength)) != 0)
                continue;
            m_pointers.push_back(attributes[i]);
            if (const auto found = encodings.find(name); found != encodings.end())
                appendDecoded(settingName, attributes[i], found->second, attributes[i + 1]);
            else
                m_pointers.push_back(attributes[i + 1]);
        }
    }

    // The value of name decoded by its companion's encoding, as the next pointer.
    void appendDecoded(const std::string& settingName, const char* name, const char* pEncoding, const char* value)
    {
        // Any other encoding name refuses the setting. The message names the companion attribute,
        // not the attribute it belongs to, since the companion holds the wrong text.
        if (std::strcmp(pEncoding, kBase64EncodingName) != 0)
            throw invalidAttribute(settingName, (std::string(name) + kAttributeEncodingSuffix).c_str(), pEncoding);
        const auto decoded = base64DecodeText(value);
        if (!decoded)
            throw invalidAttribute(settingName, name, value);
        // m_decoded may move its block while further texts are appended, so a pointer taken now
        // could dangle. The slot gets a null as placeholder, and the constructor fills it from
        // this pair of slot and offset.
        m_decodedAt.emplace_back(m_pointers.size(), m_decoded.size());
        m_decoded.append(*decoded).push_back('\0');
        m_pointers.push_back(nullptr);
    }

    const XML_Char** m_pAttributes;
    // Names and texts of expat's array, except the decoded texts, which live in m_decoded.
    std::vector<const XML_Char*> m_pointers;
    // Every decoded text followed by a zero byte.
    std::string m_decoded;
    // Slot in m_pointers and offset in m_decoded of each decoded text.
    std::vector<std::pair<size_t, size_t>> m_decodedAt;
};

// A decimal number of the whole text within [minimum, maximum]; false for anything else.
bool parseInteger(const char* text, int64_t minimum, int64_t maximum, int64_t& result)
{
    // result is written on success only. Leading blanks are accepted because strtoll skips them,
    // while trailing characters are not: " 12" gives 12, "12 " and "12x" fail.
    if (text == nullptr || *text == '\0')
        return false;
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like an error here.
    errno = 0;
    char* pEnd = nullptr;
    const long long value = std::strtoll(text, &pEnd, 10);
    if (errno != 0 || pEnd == text || *pEnd != '\0' || value < minimum || value > maximum)
        return false;
    result = value;
    return true;
}

// The attribute as a number within the range, fallback when absent; EInvalidFileContent when malformed.
int64_t numberAttribute(const std::string& settingName, const XML_Char** attributes, const char* name, int64_t fallback,
                        int64_t minimum, int64_t maximum)
{
    // The range applies to the text of the attribute only; the fallback is returned unchecked, so
    // a caller may pass a value outside the range to mark a missing attribute.
    const char* pText = findAttribute(attributes, name);
    if (pText == nullptr)
        return fallback;
    int64_t value = 0;
    if (!parseInteger(pText, minimum, maximum, value))
        throw invalidAttribute(settingName, name, pText);
    return value;
}

// The range runs from the smallest signed to the largest unsigned 32-bit number, and the cast
// keeps the bits: "-1" and "4294967295" both give 0xFFFFFFFF.
uint32_t flagsAttribute(const std::string& settingName, const XML_Char** attributes)
{
    // Written as a signed 32-bit decimal; older writers used the unsigned form.
    return static_cast<uint32_t>(numberAttribute(settingName, attributes, "flags", kDefaultComponentFlags,
                                                 std::numeric_limits<int32_t>::min(),
                                                 std::numeric_limits<uint32_t>::max()));
}

// One value of valueType from its text. Texts of text properties stay owned by the caller.
ValSlot slotFromValueText(int32_t valueType, const std::string& text, bool hexadecimal)
{
    switch (valueType) {
    case vtFloat:
        // A text that does not start with a number gives 0.0; strtod reports no error here.
        return slotFromDouble(std::strtod(text.c_str(), nullptr));
    case vtString:
        return slotFromText(text.c_str());
    case vtInt64:
        return slotFromInt64(stringToInt64(text.c_str(), hexadecimal));
    default: {
        // A text may hold several values, of which the first one counts; a text without any gives
        // zero.
        const auto values = parseTextValues(valueType, text.c_str(), hexadecimal);
        return values.empty() ? slotFromInt64(0) : values.front();
    }
    }
}

// The update request of component, an entry of list: it runs user code, which may delete either.
void requestUpdateIn(const CPropList& list, CComponent& component)
{
    // The token is taken before the user code runs, because afterwards the list may no longer
    // exist to be asked for one. When the list is gone this throws. The component may be gone even
    // if the list is not, so callers must look the entry up again instead of using their old
    // pointer.
    const CComponent::LifeToken listLife = list.lifeToken();
    component.requestUpdate();
    CComponent::throwIfGone(listLife);
}

// Stores the limit constant key (limitMax or limitMin) at index: the clipping of assignPropValChecked.
void storeLimitAt(CProperty& property, int32_t key, uint64_t index)
{
    ValBuffer limit(property.valType(), 1);
    ValBufferView view = limit.view();
    try {
        // The negative key makes getVal read the limit constant into the buffer, and setVal then
        // writes that content to an ordinary value index. With a maximum of 100 this stores 100 at
        // index.
        property.getVal(view, key);
        property.setVal(CAccessToken::fullAccess(), limit.view(), static_cast<int64_t>(index));
    } catch (const EComponentDeleted&) {
        // This handler must stand before the one for EComponent, whose log line asks the property
        // for its name and would touch a deleted object.
        throw;
    } catch (const EComponent& error) {
        // Limits that contradict each other (a maximum below the minimum) refuse their own constants: the value
        // stays as it was, and the rest of the setting still applies.
        kelvaneLogWriter()->writeError("%s(%s): ERROR!!! Limit %d cannot be stored at index %d (%s(%d)).\n",
                                       "assignPropValChecked", property.name().c_str(), static_cast<int>(key),
                                       static_cast<int>(index), error.getErrorString().c_str(), error.getErrorCode());
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------

CSettingBudget::CSettingBudget(uint64_t documentBytes)
{
    // The allowance grows with the size of the document, on top of a fixed part. If the product or
    // the sum does not fit 64 bits, the limit becomes the largest number instead of wrapping round
    // to a small one.
    if (__builtin_mul_overflow(documentBytes, kSettingBudgetBytesPerDocumentByte, &m_limit) ||
        __builtin_add_overflow(m_limit, kSettingBudgetFixedBytes, &m_limit))
        m_limit = std::numeric_limits<uint64_t>::max();
}

// Must be called before the allocation it pays for, since the exception is what prevents that
// allocation. A total equal to the limit still passes.
void CSettingBudget::charge(const std::string& settingName, uint64_t count, uint64_t bytesEach)
{
    uint64_t bytes = 0;
    uint64_t total = 0;
    if (__builtin_mul_overflow(count, bytesEach, &bytes) || __builtin_add_overflow(m_charged, bytes, &total) ||
        total > m_limit) {
        // Lets doFileOrRAMUpdate tell a budget refusal from other handler errors after the parser
        // has stored the exception as a mere code and text.
        m_isExceeded = true;
        throw EInvalidFileContent(invalidContentText(settingName) + sprintf(" (%s %llu bytes)",
                                                                            kSettingBudgetExceededText,
                                                                            static_cast<unsigned long long>(m_limit)));
    }
    // Reached only when the charge fits, so a refused charge leaves the sum as it was.
    m_charged = total;
}

// ---------------------------------------------------------------------------------------------------------------

ExceptionAwareParser::~ExceptionAwareParser() = default;

// Registers the guarded wrappers instead of the virtual methods, so no exception can leave a
// callback. m_wantsCharacterData is read at this point, so a derived class has to set it earlier,
// as CSettingXML does in its constructor.
void ExceptionAwareParser::OnParserCreated()
{
    XML_SetElementHandler(getParser(), &guardedStart, &guardedEnd);
    if (m_wantsCharacterData)
        XML_SetCharacterDataHandler(getParser(), &guardedCharacterData);
}

// With the handlers removed expat reads on but calls nothing more, so the first error is the one
// that is kept and no further element is applied. Parsing itself can still succeed, which is why
// doFileOrRAMUpdate has to ask for handlerErrorCode separately.
void ExceptionAwareParser::storeHandlerException(const Ezv& error)
{
    m_handlerErrorCode = error.getErrorCode();
    m_handlerErrorText = error.getErrorString();
    XML_SetElementHandler(getParser(), nullptr, nullptr);
    XML_SetCharacterDataHandler(getParser(), nullptr);
}

void ExceptionAwareParser::storeForeignException(std::exception_ptr pError)
{
    m_pForeignException = std::move(pError);
    XML_SetElementHandler(getParser(), nullptr, nullptr);
    XML_SetCharacterDataHandler(getParser(), nullptr);
    // XML_FALSE ends parsing for good, so the parse call reports failure. doFileOrRAMUpdate
    // therefore looks at the stored exception before it looks at the parse result, or this would
    // be reported as an XML error.
    XML_StopParser(getParser(), XML_FALSE);
}

// Expat is C code, and an exception must not unwind through its frames. Errors of type Ezv are
// reduced to code and text; everything else, std::bad_alloc for example, is kept whole so that it
// can be rethrown with its own type.
template <typename F> void ExceptionAwareParser::guarded(void* pUserData, F&& handler)
{
    auto* pSelf = static_cast<ExceptionAwareParser*>(pUserData);
    try {
        handler(*pSelf);
    } catch (const Ezv& error) {
        pSelf->storeHandlerException(error);
    } catch (...) {
        pSelf->storeForeignException(std::current_exception());
    }
}

void XMLCALL ExceptionAwareParser::guardedStart(void* pUserData, const XML_Char* name, const XML_Char** attributes)
{
    guarded(pUserData, [&](ExceptionAwareParser& self) { self.OnStartElement(name, attributes); });
}

void XMLCALL ExceptionAwareParser::guardedEnd(void* pUserData, const XML_Char* name)
{
    guarded(pUserData, [&](ExceptionAwareParser& self) { self.OnEndElement(name); });
}

void XMLCALL ExceptionAwareParser::guardedCharacterData(void* pUserData, const XML_Char* text, int length)
{
    guarded(pUserData, [&](ExceptionAwareParser& self) { self.OnCharacterData(text, length); });
}

// ---------------------------------------------------------------------------------------------------------------

CSettingXML::CSettingXML(std::string settingName, CPropList* pRootList, CPropList* pParentList, uint16_t rootPosition,
                         uint32_t storageFlags, bool checkRootName, uint64_t documentBytes)
    : m_settingName(std::move(settingName)), m_pRootList(pRootList), m_pParentList(pParentList),
      m_rootPosition(rootPosition), m_storageFlags(storageFlags), m_checkRootName(checkRootName),
      m_rootElementSeen(pRootList == nullptr), m_budget(documentBytes)
{
    // The content of a Value element without a val attribute arrives as character data, so this
    // reader needs that handler. It has to be requested before the parser is created.
    setWantsCharacterData(true);
}

CSettingXML::~CSettingXML()
{
    // A reader stopped by an error: what it built and what is left of it counts its changes now.
    while (!m_deferredLists.empty()) {
        // The pair is copied because pop_back destroys the original. Lists are ended from the
        // innermost outwards, and a list that was deleted meanwhile is recognised by its expired
        // token and left alone.
        const auto [pList, life] = m_deferredLists.back();
        m_deferredLists.pop_back();
        if (!life.expired())
            pList->endDeferredNotifications();
    }
}

void CSettingXML::deferNotificationsOf(CPropList& list)
{
    // Each begin is matched by one end, either at the list's end tag or in the destructor. The
    // stack holds the lists this reader built and has not closed yet, the innermost on top.
    list.beginDeferredNotifications();
    m_deferredLists.emplace_back(&list, list.lifeToken());
}

void CSettingXML::endDeferredNotificationsOf(const CPropList* pList)
{
    // Called at the end tag of existing lists too. Those were never deferred, so they do not match
    // the top of the stack and nothing happens.
    if (m_deferredLists.empty() || m_deferredLists.back().first != pList)
        return;
    const auto [pDeferred, life] = m_deferredLists.back();
    m_deferredLists.pop_back();
    if (!life.expired())
        pDeferred->endDeferredNotifications();
}

CSettingXML::TTagType CSettingXML::GetTagType(const char* name)
{
    static const struct
    {
        const char* name;
        TTagType type;
    } kTags[] = {{"Property", ttProperty},
                 {"PropList", ttPropList},
                 {"Value", ttValue},
                 {"ConstantsDictEntry", ttConstantsDictEntry},
                 {"TranslationDictEntry", ttTranslationDictEntry},
                 {"DocString", ttDocString},
                 {"DisplayName", ttDisplayName}};
    // The comparison is case-sensitive: "property" is unknown, "Property" is not.
    for (const auto& tag : kTags) {
        if (std::strcmp(tag.name, name) == 0)
            return tag.type;
    }
    kelvaneLogWriter()->writeWarning("%s: Unrecognized tag: %s.\n", "GetTagType", name);
    return ttUnknown;
}

bool CSettingXML::passesFlagsTest(const char* componentName, const XML_Char** attributes) const
{
    // With this combination the stored flags do not matter at all and are not even parsed, so a
    // malformed flags attribute goes unnoticed here.
    if ((m_storageFlags & sfIgnoreWriteAccess) != 0 && (m_storageFlags & sfSkipInvisible) == 0)
        return true;
    if (findAttribute(attributes, "flags") == nullptr) {
        if ((m_storageFlags & sfCompact) == 0)
            kelvaneLogWriter()->writeWarning("%s: WARNING! No flags stored in file for component %s(storage flags: "
                                             "0x%08x). Continue processing component.\n",
                                             "OnStartElement", componentName, m_storageFlags);
        return true;
    }
    const uint32_t flags = flagsAttribute(m_settingName, attributes);
    // Both conditions must hold: an element stored with cfReadAccess alone is left out, and so is
    // a writable one that carries cfInvisible.
    return (flags & cfWriteAccess) != 0 && (flags & cfInvisible) == 0;
}

void CSettingXML::OnStartElement(const XML_Char* name, const XML_Char** attributes)
{
    m_anyElementSeen = true;
    // Inside an unknown element known tags count as well, since nothing in there is applied. For
    // <Foo><Property/></Foo> the counter goes 1, 2, 1, 0, and reading resumes after </Foo>.
    // OnEndElement makes the same tests in the same order, which keeps the counters balanced.
    if (m_unknownDepth != 0) {
        ++m_unknownDepth;
        return;
    }
    const TTagType type = GetTagType(name);
    if (type == ttUnknown) {
        ++m_unknownDepth;
        return;
    }
    // In a skipped list only nested PropList tags are counted, because the matching PropList end
    // tag is the one that ends the skipping. The other tags have no effect on either side.
    if (m_skipDepth != 0) {
        if (type == ttPropList)
            ++m_skipDepth;
        return;
    }
    // The object must live until the switch is left, as attributes points into it from here on. It
    // is created after the tests for skipped parts, so a broken encoding in there does not refuse
    // the setting.
    const CDecodedAttributes decoded(m_settingName, attributes);
    attributes = decoded.get();
    switch (type) {
    case ttPropList: {
        const char* pName = findAttribute(attributes, "name");
        if (!passesFlagsTest(pName ? pName : "", attributes)) {
            m_skipDepth = 1;
            return;
        }
        startPropList(attributes);
        return;
    }
    case ttProperty:
        // Clears what the previous property left behind before the flags test. A property that
        // fails the test keeps kNoEntry and m_propertyApplied false, so its child elements find no
        // target and are ignored.
        m_propertyOpen = true;
        m_propertyApplied = false;
        m_currentEntry = kNoEntry;
        m_pNewProperty.reset();
        m_skipValues = false;
        m_dictionaryPending = false;
        if (!passesFlagsTest(findAttribute(attributes, "name") ? findAttribute(attributes, "name") : "", attributes))
            return;
        startProperty(attributes);
        return;
    case ttValue:
        startValue(attributes);
        return;
    case ttConstantsDictEntry:
    case ttTranslationDictEntry:
        startDictionaryEntry(type, attributes);
        return;
    case ttDocString:
    case ttDisplayName:
        startDescriptiveText(type, attributes);
        return;
    default:
        return;
    }
}

void CSettingXML::startRootOfUpdate(const XML_Char** attributes)
{
    const char* pDescriptor = findAttribute(attributes, "contentDescriptor");
    // A content descriptor decides alone when the setting has one; the list's name may differ
    // then. Without a descriptor the name must match, provided the caller asked for that check.
    // Both refusals come before anything in the list is changed.
    if (pDescriptor != nullptr) {
        if (m_pRootList->typeDescriptor() != pDescriptor)
            throw EIncompatibleComponents(
                sprintf("List '%s' defines a type descriptor of '%s' while the setting defines one of type '%s'",
                        m_pRootList->name().c_str(), m_pRootList->typeDescriptor().c_str(), pDescriptor));
    } else if (m_checkRootName) {
        const char* pName = findAttribute(attributes, "name");
        if (pName == nullptr || m_pRootList->name() != pName)
            throw ECantAccessData("Can't access data '" + m_settingName + "'");
    }
    m_rootElementSeen = true;
    m_pCurrentList = m_pRootList;
}

void CSettingXML::startPropList(const XML_Char** attributes)
{
    const char* pName = findAttribute(attributes, "name");
    const std::string name = pName ? pName : "";
    // An import has no root yet, so its first PropList element becomes the root. Once m_pRootList
    // is set, nested lists take the branches below; the constructor has marked the root element as
    // seen for this case.
    if (m_pRootList == nullptr) {
        const auto size = static_cast<size_t>(
            numberAttribute(m_settingName, attributes, "size", 0, 0, static_cast<int64_t>(CPropList::kMaxEntryCount)));
        // The size comes from the document and decides how much the constructor allocates, so it
        // is charged first.
        chargeNewList(m_pParentList, m_rootPosition, size);
        auto pList = std::make_unique<CPropList>(name, m_pParentList, size, flagsAttribute(m_settingName, attributes));
        if (const char* pDescriptor = findAttribute(attributes, "contentDescriptor"))
            pList->setTypeDescriptor(pDescriptor);
        m_pRootList = pList.get();
        m_rootLife = m_pRootList->lifeToken();
        m_rootBuilt = true;
        // With a parent the list is handed over to it. Without one nobody in here owns it after
        // release: the pointer goes back to the caller of importSetting, or doFileOrRAMUpdate
        // deletes the list when reading fails.
        if (m_pParentList != nullptr)
            m_pParentList->adoptComponent(pList, m_rootPosition);
        else
            pList.release();
        m_pCurrentList = m_pRootList;
        deferNotificationsOf(*m_pRootList);
        return;
    }
    if (!m_rootElementSeen) {
        startRootOfUpdate(attributes);
        return;
    }
    if (m_pCurrentList == nullptr) {
        m_skipDepth = 1;
        return;
    }
    const uint16_t index = m_pCurrentList->indexOf(name);
    if (index != CComponent::kNoIndex) {
        CComponent* pComponent = m_pCurrentList->componentAt(index);
        if (pComponent != nullptr)
            requestUpdateIn(*m_pCurrentList, *pComponent);
        // The update request runs user code: look again.
        pComponent = index < m_pCurrentList->entryCount() ? m_pCurrentList->componentAt(index) : nullptr;
        // The cast gives null for an empty slot as well as for a property of that name. In both
        // cases the list element is skipped with all its content, as there is no list to put it
        // in.
        if (auto* pList = dynamic_cast<CPropList*>(pComponent)) {
            m_pCurrentList = pList;
            return;
        }
        kelvaneLogWriter()->writeWarning("%s(%d): WARNING!!! Current list pointer just became invalid...\n",
                                         "OnStartElement", __LINE__);
        m_skipDepth = 1;
        return;
    }
    if ((m_storageFlags & sfCreateMissing) != 0) {
        const auto position = static_cast<uint16_t>(
            numberAttribute(m_settingName, attributes, "position", kNoEntry, 0, CPropList::kAppendIndex));
        // The new list becomes the current one, so the elements that follow are placed inside it
        // until its end tag leads back to its owner.
        m_pCurrentList = BuildAndRegisterPropList(attributes, position);
        deferNotificationsOf(*m_pCurrentList);
        return;
    }
    kelvaneLogWriter()->writeWarning("%s: List '%s' ignored while updating setting.\n", "OnStartElement", name.c_str());
    m_skipDepth = 1;
}

CPropList* CSettingXML::BuildAndRegisterPropList(const XML_Char** attributes, uint16_t position)
{
    const char* pName = findAttribute(attributes, "name");
    const std::string name = pName ? pName : "";
    std::unique_ptr<CPropList> pNewList;
    const char* pParent = findAttribute(attributes, "parent");
    if ((m_storageFlags & sfDeriveFromParent) != 0 && pParent != nullptr && std::strcmp(pParent, "none") != 0) {
        // The search goes outwards from the current list to its owners. The first list that knows
        // the name ends it, even if what it found is no list; the code then falls through to
        // building a plain list.
        for (CPropList* pSearch = m_pCurrentList; pSearch != nullptr && !pNewList; pSearch = pSearch->owner()) {
            const HOBJ handle = pSearch->findComponent(pParent, 12, 0xFFFFFFFF);
            if (handle == INVALID_ID)
                continue;
            // The upper 16 bits of a handle name the list, the lower 16 the entry in it:
            // 0x00050002 is entry 2 of list 5.
            CPropList* pHolder = CPropListRegistry::instance().list(handle >> 16);
            CComponent* pFound = pHolder ? pHolder->componentAt(static_cast<uint16_t>(handle & 0xFFFF)) : nullptr;
            if (auto* pBase = dynamic_cast<CPropList*>(pFound)) {
                // A list derived from a list that encloses it would hold itself.
                if (pBase->encloses(*m_pCurrentList))
                    throw EInvalidFileContent(invalidContentText(m_settingName) +
                                              sprintf(" (list '%s' cannot derive from its enclosing list '%s')",
                                                      name.c_str(), pBase->name().c_str()));
                // The lists derived from the current list derive the new list in turn.
                m_budget.charge(m_settingName, 1 + derivedListCount(*m_pCurrentList), derivationBytes(*pBase));
                chargeRegistration(*m_pCurrentList, position, true);
                pNewList = pBase->derive(m_pCurrentList, &name);
            }
            break;
        }
    }
    if (!pNewList) {
        const auto size = static_cast<size_t>(
            numberAttribute(m_settingName, attributes, "size", 0, 0, static_cast<int64_t>(CPropList::kMaxEntryCount)));
        chargeNewList(m_pCurrentList, position, size);
        pNewList = std::make_unique<CPropList>(name, m_pCurrentList, size, flagsAttribute(m_settingName, attributes));
    }
    // adoptComponent empties the unique_ptr when it takes the list over, so the address is kept
    // for the return value beforehand.
    CPropList* pList = pNewList.get();
    try {
        m_pCurrentList->adoptComponent(pNewList, position);
    } catch (const Ezv& error) {
        // If the pointer is still filled the list was not taken over and is destroyed here. If it
        // is empty the list belongs to its new owner already and must not be deleted again.
        if (pNewList) {
            pNewList.reset();
            kelvaneLogWriter()->writeWarning("%s: Exception caught (%s/%d). Object deleted.\n",
                                             "BuildAndRegisterPropList", error.getErrorString().c_str(),
                                             error.getErrorCode());
        }
        throw;
    }
    return pList;
}

std::unique_ptr<CProperty> CSettingXML::createPropertyFromAttributes(const XML_Char** attributes)
{
    const char* pName = findAttribute(attributes, "name");
    const auto valType =
        static_cast<int32_t>(numberAttribute(m_settingName, attributes, "valType", vtString, vtInt, vtInt64));
    const auto count = static_cast<uint64_t>(
        numberAttribute(m_settingName, attributes, "size", 0, 0, std::numeric_limits<uint32_t>::max()));
    m_budget.charge(m_settingName, 1, kComponentBytes);
    // A size of 0 is charged as one value, so that a new property never counts as free.
    m_budget.charge(m_settingName, std::max<uint64_t>(count, 1), bytesPerValue(valType));
    const char* pFormat = findAttribute(attributes, "formatString");
    // Formats come from the file: only one that is valid for the type is used, else the type's default.
    const std::string format = pFormat != nullptr && isValidValueFormat(pFormat, valType) ? pFormat : "";
    // The property is created without an owner. It joins the list only at its end tag, after its
    // values have been written.
    return createProperty(valType, pName ? pName : "", nullptr, count, flagsAttribute(m_settingName, attributes),
                          format);
}

void CSettingXML::startProperty(const XML_Char** attributes)
{
    if (m_pCurrentList == nullptr)
        return;
    const char* pName = findAttribute(attributes, "name");
    const std::string name = pName ? pName : "";
    const uint16_t index = m_pCurrentList->indexOf(name);
    if (index == CComponent::kNoIndex) {
        if ((m_storageFlags & sfCreateMissing) == 0) {
            kelvaneLogWriter()->writeWarning("%s: Property '%s' ignored while updating setting.\n", "OnStartElement",
                                             name.c_str());
            return;
        }
        // The requested position is parked in m_currentEntry until the end tag. While
        // m_pNewProperty is set targetProperty returns that object, so this number is not mistaken
        // for an existing entry.
        m_currentEntry = static_cast<uint16_t>(
            numberAttribute(m_settingName, attributes, "position", kNoEntry, 0, CPropList::kAppendIndex));
        m_pNewProperty = createPropertyFromAttributes(attributes);
        m_propertyApplied = true;
        return;
    }
    CComponent* pComponent = m_pCurrentList->componentAt(index);
    if (pComponent != nullptr)
        requestUpdateIn(*m_pCurrentList, *pComponent);
    // The user code behind the update request may have removed or replaced the entry or shortened
    // the list, so the index is tested against the present count and the component is fetched
    // anew.
    pComponent = index < m_pCurrentList->entryCount() ? m_pCurrentList->componentAt(index) : nullptr;
    if (pComponent == nullptr || !pComponent->isProperty()) {
        kelvaneLogWriter()->writeWarning("%s: Property '%s' ignored while updating setting.\n", "OnStartElement",
                                         name.c_str());
        return;
    }
    if (pComponent->sharedData()->hasFlag(cfDisallowSerialize)) {
        kelvaneLogWriter()->writeWarning("%s: WARNING! Component %s does specify the 'cfDisallowSerialize' flag. This "
                                         "might be due to an old setting. Ignoring feature.\n",
                                         "OnStartElement", name.c_str());
        return;
    }
    const char* pDefault = findAttribute(attributes, "default");
    // A property stored as default goes back to what the base list shows, and the values in the
    // element are ignored. In a list that is not derived there is nothing to return to, so the
    // attribute has no effect and the values are read as usual.
    if (pDefault != nullptr && std::strcmp(pDefault, "0") != 0 && m_pCurrentList->isDerived()) {
        m_pCurrentList->restoreDefault(index, CAccessToken::fullAccess());
        m_skipValues = true;
        return;
    }
    m_currentEntry = index;
    m_propertyApplied = true;
    // The old dictionary is dropped at the first TranslationDictEntry, not here, so a property
    // whose element holds no such entry keeps the dictionary it has.
    m_dictionaryPending = true;
}

// Finds the property that the current element writes to. It is looked up for each child element
// instead of being remembered, because the first write can replace an inherited property by the
// list's own copy, and a kept pointer would still lead to the base. Null means that the element is
// to be ignored.
CProperty* CSettingXML::targetProperty()
{
    if (m_pNewProperty)
        return m_pNewProperty.get();
    if (m_pCurrentList == nullptr || m_currentEntry == kNoEntry || m_currentEntry >= m_pCurrentList->entryCount())
        return nullptr;
    // An inherited property is copied for its first write through a derived list.
    if (const auto* pShown = dynamic_cast<const CProperty*>(m_pCurrentList->componentAt(m_currentEntry));
        pShown && pShown->owner() != m_pCurrentList) {
        // Charged before writableProperty makes the copy. Once the copy exists its owner is the
        // current list, so later calls for the same property add nothing.
        m_budget.charge(m_settingName, 1, kComponentBytes);
        m_budget.charge(m_settingName, pShown->valCount(), bytesPerValue(pShown->valType()));
    }
    return dynamic_cast<CProperty*>(m_pCurrentList->writableProperty(m_currentEntry, CAccessToken::fullAccess()));
}

void CSettingXML::chargeNewList(const CPropList* pOwner, uint16_t position, size_t size)
{
    // Every list derived from the owner gets a full copy of the new list.
    const uint64_t copies = 1 + (pOwner != nullptr ? derivedListCount(*pOwner) : 0);
    // A list with 10 entries, placed in an owner from which two lists derive, costs three times
    // the component and its 10 slots. The entry it takes in the owner is added below.
    m_budget.charge(m_settingName, copies, kComponentBytes + size * kSlotBytes);
    if (pOwner != nullptr)
        chargeRegistration(*pOwner, position, true);
}

void CSettingXML::chargeRegistration(const CPropList& list, uint16_t position, bool isList)
{
    // A position behind the end makes the list grow up to it: with 3 entries and position 7 that
    // is 7 + 1 - 3 = 5 slots. A position inside the list, or one from kFirstFreeIndex upwards, is
    // charged as one slot.
    const uint64_t copies = 1 + derivedListCount(list);
    const uint64_t slots =
        position < CPropList::kFirstFreeIndex && position >= list.entryCount() ? position + 1 - list.entryCount() : 1;
    m_budget.charge(m_settingName, copies, slots * kSlotBytes + kEntryBytes + (isList ? kComponentBytes : 0));
}

void CSettingXML::startValue(const XML_Char** attributes)
{
    if (m_skipValues || (m_storageFlags & sfNoValues) != 0)
        return;
    const char* pIndex = findAttribute(attributes, "index");
    if (pIndex == nullptr)
        return;
    CProperty* pProperty = targetProperty();
    // An address is valid only in the process that wrote it, and code may call it: never taken from a document.
    if (pProperty == nullptr || pProperty->valType() == vtPtr)
        return;
    int64_t index = 0;
    if (!parseInteger(pIndex, 0, std::numeric_limits<uint32_t>::max(), index))
        throw invalidAttribute(m_settingName, "index", pIndex);
    // An index the property cannot hold costs that value only, unlike a malformed index, which
    // refuses the setting. m_valueIndex stays negative on this path, so character data of the
    // element is dropped too.
    if (static_cast<uint64_t>(index) >= pProperty->maxValCount()) {
        kelvaneLogWriter()->writeWarning(
            "%s: Detected invalid(too large) value index(%d, max: %d) for property '%s'. Skipped.\n", "OnStartElement",
            static_cast<int>(index), static_cast<int>(pProperty->maxValCount() - 1), pProperty->name().c_str());
        return;
    }
    // Writing behind the end creates the values in between as well: with 2 values and index 9, 9 +
    // 1 - 2 = 8 are charged.
    if (static_cast<uint64_t>(index) >= pProperty->valCount())
        m_budget.charge(m_settingName, static_cast<uint64_t>(index) + 1 - pProperty->valCount(),
                        bytesPerValue(pProperty->valType()));
    const char* pEncoding = findAttribute(attributes, "encoding");
    const bool base64 = pEncoding != nullptr && std::strcmp(pEncoding, kBase64EncodingName) == 0;
    if (const char* pVal = findAttribute(attributes, "val")) {
        storeValue(*pProperty, pVal, static_cast<uint32_t>(index), base64);
        return;
    }
    // Without a val attribute the text is the element's content. An index of 0 or more switches
    // OnCharacterData on, and the end tag stores what was collected. The property pointer is not
    // kept; it is looked up again then.
    m_valueIndex = index;
    m_valueIsBase64 = base64;
    m_valueText.clear();
}

void CSettingXML::storeValue(CProperty& property, const std::string& text, uint32_t index, bool base64)
{
    // Broken base64 refuses the whole setting, whereas a well-formed text the property does not
    // accept is handled for that value alone in assignPropValChecked.
    if (!base64) {
        assignPropValChecked(property, text, index);
        return;
    }
    const auto decoded = base64DecodeText(text.c_str());
    if (!decoded)
        throw EInvalidFileContent(invalidContentText(m_settingName) + sprintf(" (value %u of '%s' is no base64)",
                                                                              static_cast<unsigned>(index),
                                                                              property.name().c_str()));
    assignPropValChecked(property, *decoded, index);
}

void CSettingXML::startDictionaryEntry(TTagType type, const XML_Char** attributes)
{
    if (m_skipValues)
        return;
    CProperty* pProperty = targetProperty();
    // The shared data may be changed by its client alone. A property that merely shares the data
    // of another one leaves its dictionary and limits as they are.
    if (pProperty == nullptr || pProperty->sharedData()->client() != pProperty)
        return;
    const char* pKey = findAttribute(attributes, "key");
    const char* pValue = findAttribute(attributes, "value");
    const char* elementName = type == ttConstantsDictEntry ? "ConstantsDictEntry" : "TranslationDictEntry";
    if (pKey == nullptr || pValue == nullptr) {
        kelvaneLogWriter()->writeError("%s: ERROR! Detected invalid translation dictionary entry for element '%s'.\n",
                                       "OnStartElement", elementName);
        return;
    }
    const std::string key = limitNameToNumber(pKey);
    const int32_t valType = pProperty->valType();
    // Texts of dictionary and limit values are read by the rule of the property's own values.
    const bool hex = pProperty->hexadecimalFormat();
    if (type == ttConstantsDictEntry) {
        if ((m_storageFlags & sfLimits) == 0)
            return;
        int64_t limitKey = 0;
        // Limit constants live at negative indexes, so -1 is the highest key allowed. "Max" has
        // become "-1" by now and passes; "0" or an unknown name is logged and costs this entry
        // only.
        if (!parseInteger(key.c_str(), std::numeric_limits<int32_t>::min(), -1, limitKey)) {
            kelvaneLogWriter()->writeError(
                "%s: ERROR! Detected invalid translation dictionary entry for element '%s'.\n", "OnStartElement",
                elementName);
            return;
        }
        // The slots of a text property hold texts, but this limit is a number of bytes. It
        // therefore goes through setBinarySizeMax instead of the general path below.
        if (valType == vtString && limitKey == limitMaxBinaryBufferSize) {
            int64_t size = 0;
            if (!parseInteger(pValue, 0, std::numeric_limits<uint32_t>::max(), size))
                throw invalidAttribute(m_settingName, "value", pValue);
            pProperty->setBinarySizeMax(static_cast<uint32_t>(size), CAccessToken::fullAccess());
            return;
        }
        // The slot of a text property points into valueText, which must outlive the write.
        const std::string valueText = pValue;
        ValBuffer buffer(valType, 1);
        buffer[0] = slotFromValueText(valType, valueText, hex);
        try {
            pProperty->setVal(CAccessToken::fullAccess(), buffer.view(), limitKey);
        } catch (const EComponentDeleted&) {
            throw;
        } catch (const EComponent& error) {
            // A constant the property refuses (a step width of 0, say) costs that constant, not the setting.
            kelvaneLogWriter()->writeError("%s: ERROR! Limit %d of property '%s' refused (%s(%d)). Skipped.\n",
                                           "OnStartElement", static_cast<int>(limitKey), pProperty->name().c_str(),
                                           error.getErrorString().c_str(), error.getErrorCode());
        }
        return;
    }
    if ((m_storageFlags & sfTranslationDicts) == 0)
        return;
    // Clears the stored dictionary once per property element, so that the entries of the setting
    // replace the old ones instead of mixing with them. The flag is reset at once, or each entry
    // would erase the one before.
    if (m_dictionaryPending) {
        pProperty->removeTranslationTable();
        m_dictionaryPending = false;
    }
    // The slot of a text property points into this string, which must live until the call returns.
    // The dictionary then keeps its own copy of the text.
    const std::string valueText = pValue;
    pProperty->registerTranslationEntry(key, slotFromValueText(valType, valueText, hex));
}

void CSettingXML::startDescriptiveText(TTagType type, const XML_Char** attributes)
{
    if (type == ttDocString && (m_storageFlags & sfDocStrings) == 0)
        return;
    if (type == ttDisplayName && (m_storageFlags & sfDisplayNames) == 0)
        return;
    CComponent* pTarget = nullptr;
    // Outside a property the text belongs to the current list. Inside one it needs a property that
    // was accepted; for a rejected one the target stays null, so the text does not end up at the
    // list by mistake.
    if (!m_propertyOpen) {
        pTarget = m_pCurrentList;
    } else if (m_propertyApplied && !m_skipValues) {
        pTarget = m_pNewProperty ? m_pNewProperty.get() : targetProperty();
    }
    const char* pValue = findAttribute(attributes, "value");
    if (pTarget == nullptr || pValue == nullptr || pTarget->sharedData()->client() != pTarget)
        return;
    auto& data = *pTarget->sharedData();
    const int changed = type == ttDocString ? data.setDocString(pValue, pTarget) : data.setDisplayName(pValue, pTarget);
    // Setting the same text again reports no change, and then nobody is notified.
    if (changed != 0)
        pTarget->notifyChange(1, 0, 0, 0);
}

void CSettingXML::OnEndElement(const XML_Char* name)
{
    if (m_unknownDepth != 0) {
        --m_unknownDepth;
        return;
    }
    const TTagType type = GetTagType(name);
    if (m_skipDepth != 0) {
        if (type == ttPropList)
            --m_skipDepth;
        return;
    }
    switch (type) {
    case ttProperty:
        // A new property is registered with its values, limits and texts already in place, so the
        // list first sees it complete. The charge precedes adoptComponent, which may also have to
        // copy the property into derived lists.
        if (m_pNewProperty && m_pCurrentList != nullptr) {
            chargeRegistration(*m_pCurrentList, m_currentEntry, false);
            m_pCurrentList->adoptComponent(m_pNewProperty, m_currentEntry);
        }
        m_pNewProperty.reset();
        m_currentEntry = kNoEntry;
        m_propertyOpen = false;
        m_propertyApplied = false;
        m_skipValues = false;
        return;
    case ttPropList:
        // Has to run before m_pCurrentList moves to the owner, as it compares that pointer with
        // the top of the stack.
        endDeferredNotificationsOf(m_pCurrentList);
        // The root's end tag leaves the current list where it is: its owner, if it has one, is not
        // part of the setting.
        if (m_pCurrentList != nullptr && m_pCurrentList != m_pRootList) {
            m_pCurrentList = m_pCurrentList->owner();
            if (m_pCurrentList == nullptr)
                kelvaneLogWriter()->writeWarning("%s(%d): WARNING!!! Current list pointer just became invalid...\n",
                                                 "OnEndElement", __LINE__);
        }
        return;
    case ttValue:
        if (m_valueIndex >= 0) {
            const auto index = static_cast<uint32_t>(m_valueIndex);
            const bool base64 = m_valueIsBase64;
            std::string text;
            // The collected text is moved out and the state is reset before anything can throw, so
            // an error in storeValue leaves no half-open value behind.
            text.swap(m_valueText);
            m_valueIndex = -1;
            m_valueIsBase64 = false;
            if (CProperty* pProperty = targetProperty())
                storeValue(*pProperty, text, index, base64);
            else
                kelvaneLogWriter()->writeError("%s(%d): Invalid property pointer detected while expecting to write "
                                               "value '%s' at index %d.\n",
                                               "OnEndElement", __LINE__, text.c_str(), static_cast<int>(index));
        }
        return;
    default:
        return;
    }
}

void CSettingXML::OnCharacterData(const XML_Char* text, int length)
{
    // Expat may deliver one text in several pieces, for instance around line breaks and entities,
    // so they are appended. The pieces have no closing zero, hence the explicit length.
    if (m_valueIndex >= 0 && length > 0)
        m_valueText.append(text, static_cast<size_t>(length));
}

// ---------------------------------------------------------------------------------------------------------------

std::string limitNameToNumber(const std::string& key)
{
    static const struct
    {
        const char* name;
        int32_t key;
    } kNames[] = {{"Max", limitMax},
                  {"Min", limitMin},
                  {"Inc", limitInc},
                  {"Default", limitDefault},
                  {"MaxBinaryBufferSize", limitMaxBinaryBufferSize}};
    // "Inc" becomes "-3". Any other text comes back unchanged, so keys that are already written as
    // numbers pass through.
    for (const auto& entry : kNames) {
        if (key == entry.name)
            return std::to_string(entry.key);
    }
    return key;
}

// Writes one value from its text and keeps a refusal from ending the whole import. True means that
// the value was stored as given; false that a default or limit was tried instead or that the value
// was left out. Only a deleted property, or an error that is no EComponent, leaves this function
// as an exception, apart from what the repair in a handler may throw.
bool assignPropValChecked(CProperty& property, const std::string& text, uint64_t index)
{
    // The buffer holds a text whatever type the property has, so reading it by the property's type
    // is left to setVal.
    ValBuffer buffer(vtString, 1);
    buffer[0] = slotFromText(text.c_str());
    const char* pName = property.name().c_str();
    try {
        property.setVal(CAccessToken::fullAccess(), buffer.view(), static_cast<int64_t>(index));
        return true;
    } catch (const EComponentDeleted&) {
        // The property is gone: nothing of it may be touched any more.
        throw;
    } catch (const EInvalidValue&) {
        kelvaneLogWriter()->writeWarning("%s(%s): WARNING! This property defines a translation dictionary, that "
                                         "doesn't contain the value specified. Using default.\n",
                                         "assignPropValChecked", pName);
        CPropList* pOwner = property.owner();
        const uint16_t entry = property.index();
        if (pOwner != nullptr && entry != CComponent::kNoIndex) {
            // A derived list's own copy is deleted by the restore: the entry shows the base's property again.
            const CComponent::LifeToken life = property.lifeToken();
            pOwner->restoreDefault(entry, CAccessToken::fullAccess());
            // The restore has deleted this very object. Touching property from here on would be an
            // access to freed memory, so nothing more is done.
            if (life.expired())
                return false;
        }
        // An entry that still shows this property has no base to return to: its default constant is the default.
        const bool stillShown = pOwner == nullptr || entry == CComponent::kNoIndex ||
                                (entry < pOwner->entryCount() && pOwner->componentAt(entry) == &property);
        // The constant is optional. Without it the value keeps whatever it had before.
        if (stillShown && property.propertyData().limit(limitDefault) != nullptr)
            storeLimitAt(property, limitDefault, index);
        return false;
    } catch (const EValTooLarge&) {
        kelvaneLogWriter()->writeWarning("%s(%s): WARNING! This property defines a max. value, that is smaller than "
                                         "the value stored in the setting. Clipping to maximum.\n",
                                         "assignPropValChecked", pName);
        // With a maximum of 100 a stored "150" ends up as 100 instead of being dropped.
        storeLimitAt(property, limitMax, index);
        return false;
    } catch (const EValTooSmall&) {
        kelvaneLogWriter()->writeWarning("%s(%s): WARNING! This property defines a min. value, that is larger than "
                                         "the value stored in the setting. Clipping to minimum.\n",
                                         "assignPropValChecked", pName);
        storeLimitAt(property, limitMin, index);
        return false;
    } catch (const EComponent& error) {
        // Takes the remaining errors of a property and must stay behind the handlers above, as it
        // would otherwise catch those cases first.
        kelvaneLogWriter()->writeError(
            "%s(%s): ERROR!!! Setting this property raise an internal exception (%s(%d)) the data from the setting "
            "does not match the data expected by / allowed for this property. Its update might be incomplete.\n",
            "assignPropValChecked", pName, error.getErrorString().c_str(), error.getErrorCode());
        return false;
    }
}

namespace {

// The budget of an update, counted before anything is changed: a refused update must leave the list as it was.
// Walks the document as CSettingXML does and charges what it would create (own copies of inherited properties,
// grown values, and with sfCreateMissing new lists and properties), changing nothing and running no user code.
// New components are planned, not built; their charges follow CSettingXML's, taking the larger count where the real
// one depends on what the walk does not build.
class CUpdateBudgetCheck : public ExceptionAwareParser
{
public:
    CUpdateBudgetCheck(const std::string& settingName, CPropList& list, uint32_t storageFlags, bool checkRootName,
                       uint64_t documentBytes)
        : m_settingName(settingName), m_rootList(list), m_storageFlags(storageFlags), m_checkRootName(checkRootName),
          m_budget(documentBytes)
    {
    }

    const CSettingBudget& budget() const { return m_budget; }

    void OnStartElement(const XML_Char* name, const XML_Char** attributes) override
    {
        if (m_unknownDepth != 0) {
            ++m_unknownDepth;
            return;
        }
        const CSettingXML::TTagType type = tagTypeOf(name);
        if (type == CSettingXML::ttUnknown) {
            ++m_unknownDepth;
            return;
        }
        if (m_skipDepth != 0) {
            if (type == CSettingXML::ttPropList)
                ++m_skipDepth;
            return;
        }
        const CDecodedAttributes decoded(m_settingName, attributes);
        attributes = decoded.get();
        switch (type) {
        case CSettingXML::ttPropList:
            if (!passesFlagsTest(attributes)) {
                m_skipDepth = 1;
                return;
            }
            startPropList(attributes);
            return;
        case CSettingXML::ttProperty:
            // The default target ignores values. A property that fails the flags test, or that
            // startProperty does not accept, therefore costs nothing for its Value elements.
            m_target = {};
            if (passesFlagsTest(attributes))
                startProperty(attributes);
            return;
        case CSettingXML::ttValue:
            startValue(attributes);
            return;
        default:
            return;
        }
    }

    void OnEndElement(const XML_Char* name) override
    {
        if (m_unknownDepth != 0) {
            --m_unknownDepth;
            return;
        }
        const CSettingXML::TTagType type = tagTypeOf(name);
        if (m_skipDepth != 0) {
            if (type == CSettingXML::ttPropList)
                --m_skipDepth;
            return;
        }
        if (type == CSettingXML::ttProperty) {
            // As in the reader, the entry of a new property is counted at its end tag, after any
            // values inside it.
            if (m_target.isNew)
                chargeRegistration(m_target.entry, false);
            m_target = {};
        } else if (type == CSettingXML::ttPropList) {
            // Planned lists lie on top of the existing one, so they are closed first. The pointer
            // moves to the owner only when none is open.
            if (!m_plannedLists.empty())
                m_plannedLists.pop_back();
            else if (m_pCurrentList != nullptr && m_pCurrentList != &m_rootList)
                m_pCurrentList = m_pCurrentList->owner();
        }
    }

private:
    // A list the update would build: its copies (itself and one in each list derived from its owner) and entries.
    struct PlannedList
    {
        // Carried along because a planned list has no object whose derived lists could be counted
        // later.
        uint64_t copies;
        size_t entryCount;
    };

    // The property that Value elements address.
    struct Target
    {
        bool isNew{false};
        bool skipValues{true};
        uint16_t entry{kNoEntry};
        // A new property's planned state; an existing one is found at entry of the current list.
        int32_t valueType{vtInt};
        uint64_t valueCount{0};
    };

    static CSettingXML::TTagType tagTypeOf(const char* name)
    {
        // A table of its own, since GetTagType logs each unknown tag and an update would then warn
        // twice about the same one.
        static const std::pair<const char*, CSettingXML::TTagType> kTags[] = {
            {"Property", CSettingXML::ttProperty},
            {"PropList", CSettingXML::ttPropList},
            {"Value", CSettingXML::ttValue},
            {"ConstantsDictEntry", CSettingXML::ttConstantsDictEntry},
            {"TranslationDictEntry", CSettingXML::ttTranslationDictEntry},
            {"DocString", CSettingXML::ttDocString},
            {"DisplayName", CSettingXML::ttDisplayName}};
        for (const auto& [tagName, type] : kTags) {
            if (std::strcmp(tagName, name) == 0)
                return type;
        }
        return CSettingXML::ttUnknown;
    }

    bool passesFlagsTest(const XML_Char** attributes) const
    {
        // The same decision as in CSettingXML, without the warning about missing flags. The two
        // must stay in step, or this walk would count other elements than the reader applies.
        if ((m_storageFlags & sfIgnoreWriteAccess) != 0 && (m_storageFlags & sfSkipInvisible) == 0)
            return true;
        if (findAttribute(attributes, "flags") == nullptr)
            return true;
        const uint32_t flags = flagsAttribute(m_settingName, attributes);
        return (flags & cfWriteAccess) != 0 && (flags & cfInvisible) == 0;
    }

    uint64_t copiesOfNewEntries() const
    {
        if (!m_plannedLists.empty())
            return m_plannedLists.back().copies;
        return 1 + derivedListCount(*m_pCurrentList);
    }

    size_t& entryCountOfCurrent()
    {
        if (!m_plannedLists.empty())
            return m_plannedLists.back().entryCount;
        // Starts with the real number of entries and keeps the planned growth from then on. The
        // list itself stays unchanged, so its own count would be too low after the first new
        // entry.
        const auto found = m_entryCounts.try_emplace(m_pCurrentList, m_pCurrentList->entryCount()).first;
        return found->second;
    }

    // As CSettingXML::chargeRegistration, for the current list as the update would have grown it.
    void chargeRegistration(uint16_t position, bool isList)
    {
        size_t& entryCount = entryCountOfCurrent();
        const uint64_t slots =
            position < CPropList::kFirstFreeIndex && position >= entryCount ? position + 1 - entryCount : 1;
        m_budget.charge(m_settingName, copiesOfNewEntries(),
                        slots * kSlotBytes + kEntryBytes + (isList ? kComponentBytes : 0));
        // With 3 entries, a new entry at position 5 costs 3 slots and raises the count to 6; the
        // next one at position 6 then costs a single slot.
        entryCount += static_cast<size_t>(slots);
    }

    void startPropList(const XML_Char** attributes)
    {
        if (!m_rootElementSeen) {
            startRoot(attributes);
            return;
        }
        if (m_pCurrentList == nullptr) {
            m_skipDepth = 1;
            return;
        }
        const char* pName = findAttribute(attributes, "name");
        // Names are looked up only while no planned list is open: a planned list is not built, and
        // m_pCurrentList still names the existing list around it.
        if (m_plannedLists.empty()) {
            const uint16_t index = m_pCurrentList->indexOf(pName ? pName : "");
            if (index != CComponent::kNoIndex) {
                if (auto* pList = dynamic_cast<CPropList*>(m_pCurrentList->componentAt(index)))
                    m_pCurrentList = pList;
                else
                    m_skipDepth = 1;
                return;
            }
        }
        if ((m_storageFlags & sfCreateMissing) == 0) {
            m_skipDepth = 1;
            return;
        }
        const auto position = static_cast<uint16_t>(
            numberAttribute(m_settingName, attributes, "position", kNoEntry, 0, CPropList::kAppendIndex));
        const uint64_t copies = copiesOfNewEntries();
        size_t entryCount = 0;
        if (const CPropList* pBase = baseToDeriveFrom(attributes)) {
            m_budget.charge(m_settingName, copies, derivationBytes(*pBase));
            entryCount = pBase->entryCount();
        } else {
            entryCount = static_cast<size_t>(numberAttribute(m_settingName, attributes, "size", 0, 0,
                                                             static_cast<int64_t>(CPropList::kMaxEntryCount)));
            m_budget.charge(m_settingName, copies, kComponentBytes + entryCount * kSlotBytes);
        }
        // The entry is taken in the surrounding list, so this must come before push_back, which
        // makes the new list the current one for all later counts.
        chargeRegistration(position, true);
        m_plannedLists.push_back(PlannedList{copies, entryCount});
    }

    // The list a new list would derive from (sfDeriveFromParent), searched from the nearest existing list.
    const CPropList* baseToDeriveFrom(const XML_Char** attributes) const
    {
        const char* pParent = findAttribute(attributes, "parent");
        if ((m_storageFlags & sfDeriveFromParent) == 0 || pParent == nullptr || std::strcmp(pParent, "none") == 0)
            return nullptr;
        // Follows the search in BuildAndRegisterPropList: the first list that knows the name
        // decides. Null, also for a find that is no list, makes the caller count a plain list by
        // its size attribute.
        for (const CPropList* pSearch = m_pCurrentList; pSearch != nullptr; pSearch = pSearch->owner()) {
            const HOBJ handle = pSearch->findComponent(pParent, 12, 0xFFFFFFFF);
            if (handle == INVALID_ID)
                continue;
            const CPropList* pHolder = CPropListRegistry::instance().list(handle >> 16);
            return pHolder
                       ? dynamic_cast<const CPropList*>(pHolder->componentAt(static_cast<uint16_t>(handle & 0xFFFF)))
                       : nullptr;
        }
        return nullptr;
    }

    void startRoot(const XML_Char** attributes)
    {
        const char* pDescriptor = findAttribute(attributes, "contentDescriptor");
        const char* pName = findAttribute(attributes, "name");
        // The reader refuses such a setting at its root, before it changes anything.
        if ((pDescriptor != nullptr && m_rootList.typeDescriptor() != pDescriptor) ||
            (pDescriptor == nullptr && m_checkRootName && (pName == nullptr || m_rootList.name() != pName))) {
            // Nothing is charged for such a setting. The reader then meets the same root and
            // raises the error with its proper message.
            m_skipDepth = 1;
            return;
        }
        m_rootElementSeen = true;
        m_pCurrentList = &m_rootList;
    }

    void startProperty(const XML_Char** attributes)
    {
        if (m_pCurrentList == nullptr)
            return;
        const char* pName = findAttribute(attributes, "name");
        // In a planned list any property counts as new, since there is no list yet in which its
        // name could be found.
        const uint16_t index =
            m_plannedLists.empty() ? m_pCurrentList->indexOf(pName ? pName : "") : CComponent::kNoIndex;
        if (index == CComponent::kNoIndex) {
            if ((m_storageFlags & sfCreateMissing) == 0)
                return;
            m_target.isNew = true;
            m_target.skipValues = false;
            m_target.entry = static_cast<uint16_t>(
                numberAttribute(m_settingName, attributes, "position", kNoEntry, 0, CPropList::kAppendIndex));
            m_target.valueType =
                static_cast<int32_t>(numberAttribute(m_settingName, attributes, "valType", vtString, vtInt, vtInt64));
            m_target.valueCount = static_cast<uint64_t>(
                numberAttribute(m_settingName, attributes, "size", 0, 0, std::numeric_limits<uint32_t>::max()));
            m_budget.charge(m_settingName, 1, kComponentBytes);
            m_budget.charge(m_settingName, std::max<uint64_t>(m_target.valueCount, 1),
                            bytesPerValue(m_target.valueType));
            return;
        }
        const auto* pProperty = dynamic_cast<const CProperty*>(m_pCurrentList->componentAt(index));
        if (pProperty == nullptr || pProperty->sharedData()->hasFlag(cfDisallowSerialize))
            return;
        const char* pDefault = findAttribute(attributes, "default");
        // The target keeps ignoring values here, because the reader restores the default in this
        // case and applies none of them.
        if (pDefault != nullptr && std::strcmp(pDefault, "0") != 0 && m_pCurrentList->isDerived())
            return;
        m_target.skipValues = false;
        m_target.entry = index;
    }

    void startValue(const XML_Char** attributes)
    {
        if (m_target.skipValues || (m_storageFlags & sfNoValues) != 0)
            return;
        const char* pIndex = findAttribute(attributes, "index");
        int64_t index = 0;
        // A malformed index is passed over without an error, since the reader refuses it itself
        // when it gets there.
        if (pIndex == nullptr || !parseInteger(pIndex, 0, std::numeric_limits<uint32_t>::max(), index))
            return;
        uint64_t* pCount = &m_target.valueCount;
        int32_t valueType = m_target.valueType;
        if (!m_target.isNew) {
            const auto* pProperty = dynamic_cast<const CProperty*>(m_pCurrentList->componentAt(m_target.entry));
            if (pProperty == nullptr || pProperty->valType() == vtPtr ||
                static_cast<uint64_t>(index) >= pProperty->maxValCount())
                return;
            const auto key = std::make_pair(static_cast<const CPropList*>(m_pCurrentList), m_target.entry);
            // The first visit records the present number of values and tells that the copy of an
            // inherited property is still to be paid. Later visits to the same list and entry find
            // the planned number instead.
            auto [found, isFirst] = m_valueCounts.try_emplace(key, pProperty->valCount());
            // The first write through a derived list copies an inherited property.
            if (isFirst && pProperty->owner() != m_pCurrentList) {
                m_budget.charge(m_settingName, 1, kComponentBytes);
                m_budget.charge(m_settingName, pProperty->valCount(), bytesPerValue(pProperty->valType()));
            }
            pCount = &found->second;
            valueType = pProperty->valType();
        }
        if (static_cast<uint64_t>(index) >= *pCount) {
            // Only the growth beyond the planned number is charged: with 2 values, index 9 costs 8
            // and raises the number to 10, and index 11 then costs 2 more.
            m_budget.charge(m_settingName, static_cast<uint64_t>(index) + 1 - *pCount, bytesPerValue(valueType));
            *pCount = static_cast<uint64_t>(index) + 1;
        }
    }

    // A reference, not a copy: the name passed to the constructor must outlive this object.
    const std::string& m_settingName;
    const CPropList& m_rootList;
    uint32_t m_storageFlags;
    bool m_checkRootName;
    CSettingBudget m_budget;
    bool m_rootElementSeen{false};
    // The innermost existing list; planned lists stack on it.
    const CPropList* m_pCurrentList{nullptr};
    std::vector<PlannedList> m_plannedLists;
    Target m_target;
    uint32_t m_skipDepth{0};
    uint32_t m_unknownDepth{0};
    // Value counts and entry counts of existing components as the update would have grown them.
    std::map<std::pair<const CPropList*, uint16_t>, uint64_t> m_valueCounts;
    std::map<const CPropList*, size_t> m_entryCounts;
};

// Feeds the whole text to expat in chunks; returns false on an XML error (after logging it), with the error code
// and text in the out arguments.
bool feedParser(CExpatImpl& parser, const std::string& text, int& errorCode, std::string& errorText)
{
    size_t offset = 0;
    // The body runs at least once, so even an empty text reaches expat as a final chunk and is
    // reported as an XML error.
    do {
        // A chunk has at most 1073741824 bytes, which fits the int that parse takes.
        const size_t chunk = std::min(kParseChunkBytes, text.size() - offset);
        const bool isFinal = offset + chunk == text.size();
        if (parser.parse(text.data() + offset, static_cast<int>(chunk), isFinal) == 0) {
            errorCode = parser.getErrorCode();
            errorText = parser.getErrorString() ? parser.getErrorString() : "";
            return false;
        }
        offset += chunk;
    } while (offset < text.size());
    return true;
}

[[noreturn]] void throwXMLError(const std::string& settingName, int errorCode, const std::string& errorText)
{
    kelvaneLogWriter()->writeError("%s: ERROR!!! XML error: %d(%s).\n", "doFileOrRAMUpdate", errorCode,
                                   errorText.c_str());
    throw EInvalidFileContent(invalidContentText(settingName) +
                              sprintf(" (XML error: %d(%s))", errorCode, errorText.c_str()));
}

// The stored setting text; ECantAccessData when it cannot be read.
std::string loadSetting(const std::string& name, uint32_t storageFlags)
{
    // Without sfFile the text comes from RAM; importSetting and updateSetting set sfFile when the
    // caller names neither place.
    if ((storageFlags & sfFile) == 0)
        return readSettingFromRAM(name);
    // The deleter closes the file on each way out, including the exceptions below.
    std::unique_ptr<FILE, int (*)(FILE*)> pFile(std::fopen(settingFileName(name).c_str(), "rb"), &std::fclose);
    if (!pFile)
        throw ECantAccessData("Can't access data '" + name + "'");
    std::string text;
    char buffer[64 * 1024];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), pFile.get())) > 0)
        text.append(buffer, got);
    // fread returns 0 at the end of the file as well as on an error, and only ferror tells the two
    // apart. Otherwise a text cut short would be taken for the whole setting.
    if (std::ferror(pFile.get()))
        throw ECantAccessData("Can't access data '" + name + "'");
    return text;
}

// A parser without handlers: only checks that the document is well-formed.
class CWellFormednessCheck : public CExpatImpl
{
};

// Loads the text and runs the passes in a fixed order, so that a malformed document or an update
// over its budget is refused before the lists are touched. After the last pass the stored errors
// are turned into exceptions. An import that fails removes the tree it built; an update that fails
// while being applied keeps the changes made so far.
CPropList* doFileOrRAMUpdate(const std::string& name, CPropList* pRootList, uint32_t storageFlags,
                             CPropList* pParentList, uint16_t position, bool checkRootName)
{
    if ((storageFlags & sfNativeOption) != 0)
        throw EUnsupportedParameter();
    if ((storageFlags & sfFile) != 0 && (storageFlags & sfRAM) != 0)
        throw EInvalidInputParameter(sprintf("When trying to update a setting 'sfFile' and 'sfRAM' must not be "
                                             "combined! Storage flags got: 0x%08x",
                                             storageFlags));
    const std::string text = loadSetting(name, storageFlags);
    // An empty file skips the parsers and ends at the test for a seen element, with a plain
    // message about invalid content. An empty text from RAM goes through expat and gives an XML
    // error instead.
    const bool emptyFile = text.empty() && (storageFlags & sfFile) != 0;
    int errorCode = 0;
    std::string errorText;
    if (!emptyFile) {
        // A document that is not well-formed is refused before anything is changed.
        CWellFormednessCheck check;
        if (!check.create())
            throw std::bad_alloc();
        if (!feedParser(check, text, errorCode, errorText))
            throwXMLError(name, errorCode, errorText);
    }
    if (pRootList != nullptr && !emptyFile) {
        // An update over its budget is refused before it changes anything.
        CUpdateBudgetCheck check(name, *pRootList, storageFlags, checkRootName, text.size());
        if (!check.create())
            throw std::bad_alloc();
        // The result is not needed: the text has already passed the first check, and an exception
        // that stops the parser is picked up right below.
        feedParser(check, text, errorCode, errorText);
        if (check.foreignException())
            std::rethrow_exception(check.foreignException());
        // Other handler errors of this pass, a malformed attribute for example, are left aside,
        // since the reader comes across them and reports them itself.
        if (check.budget().isExceeded())
            throw ESettingHandlerError(check.handlerErrorText(), check.handlerErrorCode());
    }
    CSettingXML parser(name, pRootList, pParentList, position, storageFlags, checkRootName, text.size());
    if (!parser.create())
        throw std::bad_alloc();
    bool parsed = true;
    if (!emptyFile)
        parsed = feedParser(parser, text, errorCode, errorText);
    // Applies to imports, the case in which the reader builds a root. A list registered in a
    // parent must be removed through that parent, which owns it; a free one is deleted directly.
    // The reader's destructor runs later and recognises the deleted lists by their expired tokens.
    const auto discardBuiltRoot = [&] {
        if (!parser.hasBuiltRoot())
            return;
        CPropList* pBuilt = parser.rootList();
        CPropList* pOwner = pBuilt->owner();
        if (pOwner != nullptr && pBuilt->index() != CComponent::kNoIndex)
            pOwner->removeComponent(pBuilt->index());
        else
            delete pBuilt;
    };
    // Must be tested before the parse result, because such an exception stops the parser and makes
    // parsing fail as well.
    if (parser.foreignException()) {
        discardBuiltRoot();
        std::rethrow_exception(parser.foreignException());
    }
    if (!parsed) {
        discardBuiltRoot();
        throwXMLError(name, errorCode, errorText);
    }
    if (!parser.anyElementSeen())
        throw EInvalidFileContent(invalidContentText(name));
    // The document itself was parsed to its end here; it was its content that a handler refused.
    if (parser.handlerErrorCode() != 0) {
        discardBuiltRoot();
        throw ESettingHandlerError(parser.handlerErrorText(), parser.handlerErrorCode());
    }
    // A document without a list (another program's XML) holds no setting: nothing was loaded.
    if (pRootList != nullptr && !parser.rootElementSeen())
        throw EInvalidFileContent(invalidContentText(name) + " (no setting list in it)");
    if (pRootList == nullptr && parser.rootList() == nullptr)
        throw EInvalidFileContent(invalidContentText(name) + " (no list was built)");
    return parser.rootList();
}

} // namespace

CPropList* importSetting(const std::string& name, uint32_t storageFlags, CPropList* pParentList, uint16_t position)
{
    // Under a new root none of the setting's components exist yet, so without this flag all of
    // them would be ignored as unknown.
    storageFlags |= sfCreateMissing;
    if ((storageFlags & (sfFile | sfRAM)) == 0)
        storageFlags |= sfFile;
    // Returns the new root. With a parent list it belongs to that list; without one the caller has
    // to delete it.
    return doFileOrRAMUpdate(name, nullptr, storageFlags, pParentList, position, false);
}

void updateSetting(const std::string& name, CPropList* pList, uint32_t storageFlags)
{
    if ((storageFlags & sfNative) != 0 && (storageFlags & sfFile) != 0)
        throw EInvalidInputParameter("One or more of the input parameters are invalid (NULL-pointers?)");
    if (pList == nullptr)
        throw EInvalidListID();
    if ((storageFlags & (sfFile | sfRAM)) == 0)
        storageFlags |= sfFile;
    // The position is not used, as an update builds no root. The root's name is checked so that a
    // setting stored for another list is not applied to this one, unless a matching content
    // descriptor allows it.
    doFileOrRAMUpdate(name, pList, storageFlags, nullptr, CPropList::kAppendIndex, true);
}

} // namespace zv
