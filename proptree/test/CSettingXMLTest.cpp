/*
 * Saves lists of properties as XML and loads them again, by updating a list that exists or by
 * importing a new one. Most tests call buildCamera(), put a document wrapped by setting() into the
 * RAM store, load it and then compare values, log messages or the error code. Others export first
 * and load the result, from RAM or from a file. The budget suites generate short documents that
 * ask for huge structures and check that loading them is refused without leaving a trace. A text
 * in the RAM store stays under its name until it is overwritten or the store is cleared, which
 * some tests rely on.
 */
#include "settingsTestHelpers.h"

#include "CPropertyS.h"
#include "CPropertySharedData.h"
#include "valueText.h"

#include <gtest/gtest.h>

#include <functional>

namespace zv::test {
namespace {

// Starts the documents that setting() assembles.
constexpr const char* kHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Provides the camera list and the means to write settings for it. The base of the parameterised
// suites here too.
class CSettingXMLTest : public CSettingsFixture
{
protected:
    // List "cam" with Gain (int, max 100), Mode (On/Off dictionary), Name (text), and sub-list "io" with Line.
    void buildCamera()
    {
        // Has to come first, because the properties added next are looked up in this list by the
        // tests.
        m_pList = &addList("cam");
        m_pGain = &addProperty(vtInt, "Gain");
        setIntLimit(*m_pGain, limitMax, 100);
        setIntLimit(*m_pGain, limitMin, -10);
        writeInts(*m_pGain, {42});
        m_pMode = &addProperty(vtInt, "Mode");
        m_pMode->registerTranslationEntry("Off", slotFromInt(0));
        m_pMode->registerTranslationEntry("On", slotFromInt(1));
        // The default "On" differs from the value "Off" written next, so a test can tell a
        // restored default from an untouched value.
        setIntLimit(*m_pMode, limitDefault, 1);
        writeInts(*m_pMode, {0});
        m_pName = &addProperty(vtString, "Name");
        writeText(*m_pName, "front");
        m_pIo = new CPropList("io", m_pList, 0, kRW);
        m_pList->registerComponent(m_pIo);
        auto pLine = createProperty(vtInt, "Line", m_pIo, 1, kRW, "");
        // Registered through get() and released only afterwards: if registration throws, the
        // unique_ptr still deletes the property.
        m_pIo->registerComponent(pLine.get());
        m_pLine = pLine.release();
        writeInts(*m_pLine, {3});
    }

    // Wraps entries into a complete document. The default root name is "cam" because an update
    // refuses a root whose name differs from the list, as
    // RootNameMismatchWithoutDescriptorIsRefused shows.
    std::string setting(const std::string& entries, const std::string& rootAttributes = "name=\"cam\" flags=\"3\"")
    {
        return std::string(kHead) + "<PropList " + rootAttributes + ">\n" + entries + "</PropList>\n";
    }

    // Replaces a text already stored under the name, so a test can use "s" several times.
    void storeRAM(const std::string& name, const std::string& text) { settingRAMStore()[name] = text; }

    // A property with a dictionary gives the name of its value, so Mode reads as "Off" or "On" and
    // not as 0 or 1.
    std::string text(CProperty& property, int64_t index = 0) { return property.getValAsString(nullptr, index); }

    // These point to components that belong to the lists and must not be deleted here. They stay
    // null in tests that do not call buildCamera().
    CProperty* m_pGain{nullptr};
    CProperty* m_pMode{nullptr};
    CProperty* m_pName{nullptr};
    CPropList* m_pIo{nullptr};
    CProperty* m_pLine{nullptr};
};

// Loading what the list itself has just written must be a no-op. The unchanged counter shows that
// equal values are not counted as changes, and the second export has to match the first character
// for character.
TEST_F(CSettingXMLTest, UpdateFromOwnExportChangesNothingAndWarnsNothing)
{
    buildCamera();
    const uint32_t flags = sfRAM | sfTranslationDicts | sfLimits | sfDocStrings | sfDisplayNames;
    exportSetting("cam", m_pList, flags);
    const std::string before = readSettingFromRAM("cam");
    const uint32_t counter = m_pGain->changeCounter();
    updateSetting("cam", m_pList, flags);
    EXPECT_TRUE(m_log.messages(2).empty());
    EXPECT_TRUE(m_log.messages(3).empty());
    EXPECT_EQ(m_pGain->changeCounter(), counter);
    // Emptied so that the comparison below cannot read the text left by the first export.
    settingRAMStore().clear();
    exportSetting("cam", m_pList, flags);
    EXPECT_EQ(readSettingFromRAM("cam"), before);
}

TEST_F(CSettingXMLTest, UpdateAppliesValuesThroughFile)
{
    buildCamera();
    const std::string name = path("cam");
    exportSetting(name, m_pList, sfFile);
    writeInts(*m_pGain, {1});
    writeInts(*m_pLine, {9});
    // Flags of 0 name no storage, and the setting is read from the file.
    updateSetting(name, m_pList, 0);
    EXPECT_EQ(readInt(*m_pGain), 42);
    EXPECT_EQ(readInt(*m_pLine), 3);
}

// One document, two outcomes. An update without sfCreateMissing skips the unknown property with a
// warning and goes on to Gain behind it, while an import creates it.
TEST_F(CSettingXMLTest, ExtraPropertyIsWarnedOnUpdateAndCreatedOnImport)
{
    buildCamera();
    const std::string text = setting("<Property name=\"Extra\" default=\"0\" position=\"7\" flags=\"3\" size=\"1\" "
                                     "formatString=\"%d\" valType=\"1\">\n<Value index=\"0\" val=\"17\"></Value>\n"
                                     "</Property>\n<Property name=\"Gain\" flags=\"3\" valType=\"1\">\n"
                                     "<Value index=\"0\" val=\"5\"></Value>\n</Property>\n");
    storeRAM("s", text);
    updateSetting("s", m_pList, sfRAM);
    EXPECT_EQ(warningsContaining("OnStartElement: Property 'Extra' ignored while updating setting.\n"), 1u);
    EXPECT_EQ(m_pList->indexOf("Extra"), CComponent::kNoIndex);
    EXPECT_EQ(readInt(*m_pGain), 5);

    CPropList& parent = addList("parent");
    CPropList* pImported = importSetting("s", sfRAM, &parent, CPropList::kAppendIndex);
    ASSERT_NE(pImported, nullptr);
    EXPECT_EQ(pImported->owner(), &parent);
    const uint16_t extra = pImported->indexOf("Extra");
    // The position attribute decides the entry: Extra lands at 7 although it comes first in the
    // document.
    ASSERT_EQ(extra, 7);
    auto* pExtra = dynamic_cast<CProperty*>(pImported->componentAt(extra));
    ASSERT_NE(pExtra, nullptr);
    EXPECT_EQ(readInt(*pExtra), 17);
    EXPECT_EQ(pExtra->formatString(), "%d");
}

// A stored address would be called as a callback by whoever reads it back.
TEST_F(CSettingXMLTest, PointerValuesAreNeverTakenFromADocument)
{
    // The address is tried as attribute and as element content, in an update and in an import.
    // Only the pointer is left out; Gain in the same document is still applied.
    buildCamera();
    CProperty& listener = addProperty(vtPtr, "Listener");
    const std::string before = text(listener);
    const std::string entries = "<Property name=\"Listener\" flags=\"3\" valType=\"3\">\n"
                                "<Value index=\"0\" val=\"0x1234\"></Value>\n</Property>\n"
                                "<Property name=\"Gain\" flags=\"3\" valType=\"1\">\n"
                                "<Value index=\"0\" val=\"5\"></Value>\n</Property>\n";
    storeRAM("s", setting(entries));
    updateSetting("s", m_pList, sfRAM);
    EXPECT_EQ(text(listener), before);
    EXPECT_EQ(readInt(*m_pGain), 5);

    storeRAM("t", setting("<Property name=\"Listener\" flags=\"3\" valType=\"3\">\n<Value index=\"0\">0x1234</Value>\n"
                          "</Property>\n"));
    updateSetting("t", m_pList, sfRAM);
    EXPECT_EQ(text(listener), before);

    CPropList& parent = addList("parent");
    CPropList* pImported = importSetting("s", sfRAM, &parent, CPropList::kAppendIndex);
    ASSERT_NE(pImported, nullptr);
    auto* pCopy = dynamic_cast<CProperty*>(pImported->componentAt(pImported->indexOf("Listener")));
    ASSERT_NE(pCopy, nullptr);
    // The imported property does exist, but it holds the initial value, which is the one Listener
    // had from the start.
    EXPECT_EQ(text(*pCopy), before);
}

// The skipped list contains an io list with a Line and a Gain, the same names as in the camera. If
// just the start tag were skipped, their value 8 would end up in the real properties. Name follows
// the list to show that reading resumes at the right end tag.
TEST_F(CSettingXMLTest, ExtraSubListIsSkippedWhole)
{
    buildCamera();
    storeRAM("s",
             setting("<PropList name=\"more\" flags=\"3\" parent=\"none\">\n"
                     "<PropList name=\"io\" flags=\"3\" parent=\"none\">\n<Property name=\"Line\" flags=\"3\" "
                     "valType=\"1\">\n<Value index=\"0\" val=\"8\"></Value>\n</Property>\n</PropList>\n"
                     "<Property name=\"Gain\" flags=\"3\" valType=\"1\">\n<Value index=\"0\" val=\"8\"></Value>\n"
                     "</Property>\n</PropList>\n"
                     "<Property name=\"Name\" flags=\"3\" valType=\"4\">\n<Value index=\"0\" val=\"rear\"></Value>\n"
                     "</Property>\n"));
    updateSetting("s", m_pList, sfRAM);
    EXPECT_EQ(warningsContaining("OnStartElement: List 'more' ignored while updating setting.\n"), 1u);
    EXPECT_EQ(readInt(*m_pGain), 42);
    EXPECT_EQ(readInt(*m_pLine), 3);
    EXPECT_EQ(text(*m_pName), "rear");
}

struct AssignCase
{
    const char* name;
    const char* property;
    const char* value;
    // Compared as text, so for Mode this is a dictionary name.
    const char* expected;
    // Part of the one warning that is expected. An empty string demands that there are no warnings
    // at all.
    const char* warning;
};

class CSettingXMLAssign : public CSettingXMLTest, public ::testing::WithParamInterface<AssignCase>
{
};

// A value that does not fit costs a warning, not the update. Numbers go to the nearer limit, and
// an unknown name gives the default.
TEST_P(CSettingXMLAssign, StoresClipsOrRestoresDefault)
{
    buildCamera();
    const AssignCase& c = GetParam();
    storeRAM("s", setting(std::string("<Property name=\"") + c.property + "\" flags=\"3\">\n<Value index=\"0\" val=\"" +
                          c.value + "\"></Value>\n</Property>\n"));
    updateSetting("s", m_pList, sfRAM);
    auto* pProperty = dynamic_cast<CProperty*>(m_pList->componentAt(m_pList->indexOf(c.property)));
    EXPECT_EQ(text(*pProperty), c.expected);
    if (*c.warning != '\0')
        EXPECT_EQ(warningsContaining(c.warning), 1u);
    else
        EXPECT_TRUE(m_log.messages(2).empty());
}

// Gain ranges from -10 to 100, so 1000 becomes 100 and -50 becomes -10. Mode starts at "Off",
// which makes the default "On" visible.
INSTANTIATE_TEST_SUITE_P(
    Cases, CSettingXMLAssign,
    ::testing::Values(AssignCase{"InRange", "Gain", "7", "7", ""},
                      AssignCase{"AboveMax", "Gain", "1000", "100",
                                 "smaller than the value stored in the setting. Clipping to maximum"},
                      AssignCase{"BelowMin", "Gain", "-50", "-10",
                                 "larger than the value stored in the setting. Clipping to minimum"},
                      AssignCase{"KnownName", "Mode", "On", "On", ""},
                      AssignCase{"UnknownNameGivesDefault", "Mode", "Sideways", "On",
                                 "doesn't contain the value specified. Using default"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RoundTripCase
{
    const char* name;
    std::string value;
};

class CSettingXMLRoundTrip : public CSettingXMLTest, public ::testing::WithParamInterface<RoundTripCase>
{
};

// Checks both ways of loading. The second value guards the boundary between two Value elements,
// since a text that leaked over its end would spoil it.
TEST_P(CSettingXMLRoundTrip, TextReadsBackByteForByte)
{
    m_pList = &addList("cam");
    CProperty& property = addProperty(vtString, "T", 2);
    writeText(property, GetParam().value.c_str(), 0);
    writeText(property, "second", 1);
    exportSetting(path("t"), m_pList, sfFile);
    CPropList* pImported = importSetting(path("t"), sfFile, nullptr, CPropList::kAppendIndex);
    auto* pCopy = dynamic_cast<CProperty*>(pImported->componentAt(pImported->indexOf("T")));
    ASSERT_NE(pCopy, nullptr);
    EXPECT_EQ(text(*pCopy, 0), GetParam().value);
    EXPECT_EQ(text(*pCopy, 1), "second");
    // Overwritten first, so that the update has something to bring back.
    writeText(property, "changed", 0);
    updateSetting(path("t"), m_pList, sfFile);
    EXPECT_EQ(text(property, 0), GetParam().value);
}

// Each text is one that plain XML would damage or reject: "]]>" ends a CDATA section, parsers turn
// carriage returns into line feeds, and most control characters and invalid UTF-8 are not allowed
// in a document. Large holds 102400 + 3 + 1000 = 103403 characters.
INSTANTIATE_TEST_SUITE_P(
    Cases, CSettingXMLRoundTrip,
    ::testing::Values(RoundTripCase{"CDATAEnd", "a]]>b]]]]>c<d"}, RoundTripCase{"CarriageReturns", "a\rb\r\n\rc"},
                      RoundTripCase{"CarriageReturnWithMarkup", "<x>\r\n&amp;\r"},
                      RoundTripCase{"TabsAndLineFeeds", "\ta\n\n b\t"}, RoundTripCase{"Quotes", "\"q\" 'p'"},
                      RoundTripCase{"ControlCharacters", "a\x01\x02\x1b[0m\x7f"},
                      RoundTripCase{"InvalidUTF8", "caf\xe9 \xff\xfe"}, RoundTripCase{"Blanks", "  lead and trail  "},
                      RoundTripCase{"Large", std::string(100 * 1024, 'x') + "<&>" + std::string(1000, '\r')}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CSettingXMLTest, BinaryBlocksReadBackByteForByte)
{
    m_pList = &addList("cam");
    CProperty& blob = addProperty(vtString, "Blob", 1, kRW | cfContainsBinaryData);
    std::string bytes;
    // As 7 is odd, i * 7 runs through all 256 byte values before it repeats, including zero, which
    // would end a plain text.
    for (int i = 0; i < 3000; ++i)
        bytes += static_cast<char>((i * 7) & 0xFF);
    ValBuffer view(vtString, 1);
    view[0] = slotFromPtr(bytes.data());
    // The record carries the length, because binary data with zero bytes in it has no terminator
    // to be measured by.
    ParamRecord size{};
    size.type = prtUInt;
    size.value.uintRep = static_cast<uint32_t>(bytes.size());
    blob.setBinary(CAccessToken::fullAccess(), view.view(), &size, 1, 0);
    exportSetting("b", m_pList, sfRAM);
    CPropList* pImported = nullptr;
    try {
        pImported = importSetting("b", sfRAM, nullptr, CPropList::kAppendIndex);
    } catch (const Ezv& e) {
        FAIL() << e.getErrorString();
    }
    auto* pCopy = dynamic_cast<CProperty*>(pImported->componentAt(pImported->indexOf("Blob")));
    ASSERT_NE(pCopy, nullptr);
    // Ten bytes larger than needed, so the size returned has to come from the stored data and not
    // from the capacity of the buffer.
    std::string copy(bytes.size() + 10, '\0');
    ASSERT_EQ(pCopy->getBinary(copy.data(), copy.size(), 0), bytes.size());
    copy.resize(bytes.size());
    EXPECT_EQ(copy, bytes);
}

// An XML parser hands over text, CDATA sections and entities in separate calls. The reader has to
// append them and store the value at the end, or only the last piece would survive.
TEST_F(CSettingXMLTest, ValueContentInPiecesIsJoined)
{
    buildCamera();
    storeRAM("s", setting("<Property name=\"Name\" flags=\"3\">\n<Value index=\"0\">a<![CDATA[<b>]]>c&amp;d</Value>\n"
                          "</Property>\n"));
    updateSetting("s", m_pList, sfRAM);
    EXPECT_EQ(text(*m_pName), "a<b>c&d");
}

// The Gain inside the unknown element must not reach the real one. One warning for the element is
// enough; its content adds none.
TEST_F(CSettingXMLTest, MethodElementsAreIgnoredWithTheirContent)
{
    buildCamera();
    storeRAM("s", setting("<Method name=\"Run@i\" flags=\"3\" >\n<Property name=\"Gain\" flags=\"3\">\n"
                          "<Value index=\"0\" val=\"1\"></Value>\n</Property>\n</Method>\n"));
    updateSetting("s", m_pList, sfRAM);
    EXPECT_EQ(readInt(*m_pGain), 42);
    EXPECT_EQ(warningsContaining("GetTagType: Unrecognized tag: Method.\n"), 1u);
}

// The entries of a document replace the old ones instead of joining them: two names are left and
// not four. Off and On disappear when the first entry is read, and the second entry must not clear
// the dictionary again.
TEST_F(CSettingXMLTest, FirstDictionaryEntryReplacesTheDictionary)
{
    buildCamera();
    storeRAM("s", setting("<Property name=\"Mode\" flags=\"3\">\n"
                          "<TranslationDictEntry key=\"Low\" value=\"0\"></TranslationDictEntry>\n"
                          "<TranslationDictEntry key=\"High\" value=\"1\"></TranslationDictEntry>\n</Property>\n"));
    updateSetting("s", m_pList, sfRAM | sfTranslationDicts);
    const auto* pDictionary = m_pMode->propertyData().dictionary();
    ASSERT_NE(pDictionary, nullptr);
    ASSERT_EQ(pDictionary->size(), 2u);
    EXPECT_EQ((*pDictionary)[0].name, "Low");
    EXPECT_EQ((*pDictionary)[1].name, "High");
}

// A maximum count of 2 permits the indexes 0 and 1, and the message gives 1 as the highest index.
// The value is skipped, and the count stays at 1 instead of growing up to the maximum.
TEST_F(CSettingXMLTest, TooLargeIndexAgainstMaximumCountIsSkipped)
{
    buildCamera();
    m_pGain->setMaxValCount(2, CAccessToken::fullAccess());
    storeRAM("s",
             setting("<Property name=\"Gain\" flags=\"3\">\n<Value index=\"2\" val=\"1\"></Value>\n</Property>\n"));
    updateSetting("s", m_pList, sfRAM);
    EXPECT_EQ(m_pGain->valCount(), 1u);
    EXPECT_EQ(warningsContaining("Detected invalid(too large) value index(2, max: 1) for property 'Gain'"), 1u);
}

struct HostileCase
{
    const char* name;
    std::string entries;
};

class CSettingXMLHostile : public CSettingXMLTest, public ::testing::WithParamInterface<HostileCase>
{
};

// Each would make the reader allocate gigabytes; the import fails instead and leaves nothing behind.
TEST_P(CSettingXMLHostile, HugeCountsFailWithInvalidContent)
{
    // The parent exists beforehand, so a list left over from the failed import would show up in
    // its count.
    CPropList& parent = addList("parent");
    storeRAM("s", setting(GetParam().entries));
    EXPECT_EQ(codeOf([&] { importSetting("s", sfRAM, &parent, CPropList::kAppendIndex); }), -2035);
    EXPECT_EQ(parent.namedCount(), 0u);
}

// 4000000000 still fits into an unsigned 32 bit number, so the type alone does not stop it. "-1"
// would become huge if read as unsigned, and "1x" would pass as 1 if the rest after the digits
// were ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, CSettingXMLHostile,
    ::testing::Values(
        HostileCase{"ValueIndex",
                    "<Property name=\"P\" valType=\"1\">\n<Value index=\"4000000000\" val=\"1\"></Value>\n"
                    "</Property>\n"},
        HostileCase{"ValueIndexBeyondBudget",
                    "<Property name=\"P\" valType=\"1\">\n<Value index=\"2500000\" val=\"1\"></Value>\n</Property>\n"},
        HostileCase{"PropertySize", "<Property name=\"P\" size=\"4000000000\" valType=\"1\">\n</Property>\n"},
        HostileCase{"ListSize", "<PropList name=\"L\" size=\"4000000000\">\n</PropList>\n"},
        HostileCase{"NegativeSize", "<Property name=\"P\" size=\"-1\" valType=\"1\">\n</Property>\n"},
        HostileCase{"MalformedIndex", "<Property name=\"P\" valType=\"1\">\n<Value index=\"1x\" val=\"1\"></Value>\n"
                                      "</Property>\n"},
        HostileCase{"UnknownValueType", "<Property name=\"P\" valType=\"77\">\n</Property>\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Joins the texts of element(1) to element(count). Counting starts at 1, so a caller that needs an
// index from 0 has to subtract 1.
std::string repeated(int count, const std::function<std::string(int)>& element)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += element(i);
    return text;
}

// The slots and values that list and the lists and properties it owns hold, transitively: a lower bound of
// what they allocate.
uint64_t heldBytes(const CPropList& list)
{
    // Empty entries are counted too, as each one takes up a slot in the table.
    uint64_t bytes = list.entryCount() * sizeof(std::shared_ptr<CComponentEntry>);
    for (size_t i = 0; i < list.entryCount(); ++i) {
        const CComponent* pComponent = list.componentAt(static_cast<uint16_t>(i));
        // A derived list also shows components of its base. They belong to another list and are
        // counted there, which avoids counting them twice.
        if (pComponent == nullptr || pComponent->owner() != &list)
            continue;
        if (pComponent->isList())
            bytes += heldBytes(*static_cast<const CPropList*>(pComponent));
        else if (pComponent->isProperty())
            bytes += static_cast<const CProperty*>(pComponent)->valCount() * sizeof(ValSlot);
    }
    return bytes;
}

struct BudgetCase
{
    const char* name;
    // Has to be refused by the import although it is short.
    std::string entries;
    // The same shape on a small scale, which loads.
    std::string tameEntries;
};

// Each element moves the highest index up by 1048576, so the value array grows again with every
// line of text. 12 steps end at index 12582912.
std::string valueIndexSteps(int count)
{
    return "<Property name=\"P\" valType=\"1\">\n" +
           repeated(count,
                    [](int i) { return "<Value index=\"" + std::to_string(i << 20) + "\" val=\"1\"></Value>\n"; }) +
           "</Property>\n";
}

// The memory is requested by the size attribute alone; the properties carry no Value element.
std::string textProperties(int count, int size)
{
    return repeated(count, [size](int i) {
        return "<Property name=\"T" + std::to_string(i) + "\" size=\"" + std::to_string(size) +
               "\" valType=\"4\"></Property>\n";
    });
}

// One property at position 65533 forces a table of at least 65534 entries on its list, and each of
// the count lists repeats this.
std::string farEntryPositions(int count)
{
    return repeated(count, [](int i) {
        return "<PropList name=\"L" + std::to_string(i) +
               "\"><Property name=\"P\" position=\"65533\" valType=\"1\"></Property></PropList>\n";
    });
}

// The parent attribute names the list to derive from. It has this effect in an import with
// sfDeriveFromParent, so the tests pass that flag.
std::string derivedLists(int count, const std::string& base)
{
    return repeated(count, [&base](int i) {
        return "<PropList name=\"D" + std::to_string(i) + "\" parent=\"" + base + "\"></PropList>\n";
    });
}

// Each derived list gets a table as large as that of Big, at the price of one short line in the
// document.
std::string derivedCopiesOfALargeList(int derivedCount)
{
    return "<PropList name=\"Big\" size=\"65535\"></PropList>\n" + derivedLists(derivedCount, "Big");
}

// The derived lists already exist when Base is opened a second time, so each new list is also
// created in every one of them. 50 derived lists and 2 new ones make 100 large copies beside the 2
// in Base.
std::string newListsCopiedIntoDerivedLists(int derivedCount, int newListCount)
{
    return "<PropList name=\"Base\"></PropList>\n" + derivedLists(derivedCount, "Base") + "<PropList name=\"Base\">\n" +
           repeated(
               newListCount,
               [](int i) { return "<PropList name=\"N" + std::to_string(i) + "\" size=\"65535\"></PropList>\n"; }) +
           "</PropList>\n";
}

// Each would make the reader allocate far more than the file's size stands for, growing with the file: the
// import fails once its one budget is spent, before the allocation, and leaves nothing behind.
class CSettingXMLBudget : public CSettingXMLTest, public ::testing::WithParamInterface<BudgetCase>
{
protected:
    // The reader of an import into parent, run on text directly, so that its accounting can be read.
    struct Outcome
    {
        // 0 when the reader refused nothing.
        int32_t code;
        // What the budget was charged with in the whole run.
        uint64_t charged;
        // What the tree built under parent holds while the reader still owns it.
        uint64_t heldBytes;
    };
    // Takes the place of importSetting(), which returns just the list. The budget and the size of
    // the tree have to be read before parser goes out of scope, as it still owns what it built.
    static Outcome parseImport(const std::string& text, CPropList& parent, uint32_t flags)
    {
        CSettingXML parser("s", nullptr, &parent, CPropList::kAppendIndex, flags | sfCreateMissing, false, text.size());
        EXPECT_TRUE(parser.create());
        // A nonzero result means that the text was parsed. Errors of the reader itself are
        // reported by handlerErrorCode().
        EXPECT_NE(parser.parse(text.data(), static_cast<int>(text.size()), true), 0);
        return Outcome{parser.handlerErrorCode(), parser.budget().charged(), heldBytes(parent)};
    }
};

// Proves two things about each shape: the large form is refused and leaves the parent empty, and
// the small form shows that the budget is charged honestly, with no less than the memory held.
TEST_P(CSettingXMLBudget, ImportFailsBeforeItsBudgetIsSpent)
{
    const std::string text = setting(GetParam().entries);
    CPropList& parent = addList("parent");
    storeRAM("s", text);
    EXPECT_EQ(codeOf([&] { importSetting("s", sfRAM | sfDeriveFromParent, &parent, CPropList::kAppendIndex); }), -2035);
    EXPECT_EQ(parent.namedCount(), 0u);
    // Goes further than the name count: unnamed leftovers and an enlarged entry table would show
    // here.
    EXPECT_EQ(heldBytes(parent), 0u);

    // The small form loads, and its charge covers at least what it built.
    CPropList& scratch = addList("scratch");
    const Outcome outcome = parseImport(setting(GetParam().tameEntries), scratch, sfRAM | sfDeriveFromParent);
    EXPECT_EQ(outcome.code, 0);
    // At least a megabyte, so that the comparison of charge and memory means something even for
    // the small form.
    EXPECT_GT(outcome.heldBytes, 1u << 20);
    EXPECT_GE(outcome.charged, outcome.heldBytes);
}

// Both texts of a case come from the same generator with different counts. TextPropertySizes, for
// example, asks for 8 times 1048576 values in the large form and for 131072 in the small one.
INSTANTIATE_TEST_SUITE_P(
    Cases, CSettingXMLBudget,
    ::testing::Values(
        BudgetCase{"ValueIndexSteps", valueIndexSteps(12), valueIndexSteps(1)},
        BudgetCase{"TextPropertySizes", textProperties(8, 1048576), textProperties(1, 131072)},
        BudgetCase{"FarEntryPositions", farEntryPositions(100), farEntryPositions(1)},
        BudgetCase{"DerivedCopiesOfALargeList", derivedCopiesOfALargeList(100), derivedCopiesOfALargeList(2)},
        // Base, lists derived from it, then Base again with large new lists, which every derived list copies.
        BudgetCase{"NewListsCopiedIntoDerivedLists", newListsCopiedIntoDerivedLists(50, 2),
                   newListsCopiedIntoDerivedLists(1, 2)}),
    [](const auto& info) { return std::string(info.param.name); });

struct UpdateBudgetCase
{
    const char* name;
    std::string entries;
    std::string tameEntries;
    // Added to sfRAM for both updates of a case.
    uint32_t flags;
};

// Values of the text property Name at indexes count steps of 2^shift apart.
std::string nameIndexSteps(int count, int shift)
{
    // Shifting by 20 gives steps of 1048576 values, shifting by 10 gives steps of 1024, so one
    // generator serves the refused and the accepted form.
    return "<Property name=\"Name\" valType=\"4\">\n" +
           repeated(
               count,
               [shift](int i) { return "<Value index=\"" + std::to_string(i << shift) + "\" val=\"x\"></Value>\n"; }) +
           "</Property>\n";
}

class CSettingXMLUpdateBudget : public CSettingXMLTest, public ::testing::WithParamInterface<UpdateBudgetCase>
{
};

// Before, an update refused by its budget kept what it had applied up to the refusal (Gain 42 -> 5, Line 3 -> 7,
// yet -2035): a refused update changes nothing.
TEST_P(CSettingXMLUpdateBudget, RefusedUpdateChangesNothing)
{
    // The valid changes come first in the document and the excessive entries after them. The
    // refusal is therefore met when Gain, Line and the sub-list have already been read, and none
    // of it may remain.
    const UpdateBudgetCase& c = GetParam();
    buildCamera();
    const std::string applied =
        "<Property name=\"Gain\" flags=\"3\" valType=\"1\">\n"
        "<Value index=\"0\" val=\"5\"></Value>\n</Property>\n"
        "<PropList name=\"io\" flags=\"3\">\n<Property name=\"Line\" flags=\"3\" valType=\"1\">\n"
        "<Value index=\"0\" val=\"7\"></Value>\n</Property>\n</PropList>\n";
    // New properties and lists would raise this number, which matters for the cases with
    // sfCreateMissing.
    const size_t namedBefore = m_pList->namedCount();
    storeRAM("s", setting(applied + c.entries));
    EXPECT_EQ(codeOf([&] { updateSetting("s", m_pList, sfRAM | c.flags); }), -2035);
    EXPECT_EQ(readInt(*m_pGain), 42);
    EXPECT_EQ(readInt(*m_pLine), 3);
    EXPECT_EQ(text(*m_pName), "front");
    EXPECT_EQ(m_pName->valCount(), 1u);
    EXPECT_EQ(m_pList->namedCount(), namedBefore);

    // The same valid part with a modest rest is applied. This shows that the refusal above was
    // caused by the large entries and not by the changes in front of them.
    storeRAM("t", setting(applied + c.tameEntries));
    EXPECT_EQ(codeOf([&] { updateSetting("t", m_pList, sfRAM | c.flags); }), 0);
    EXPECT_EQ(readInt(*m_pGain), 5);
    EXPECT_EQ(readInt(*m_pLine), 7);
}

// The two cases that bring new components need sfCreateMissing, since an update would otherwise
// skip them with a warning and never spend the budget on them. The first case enlarges a property
// that exists.
INSTANTIATE_TEST_SUITE_P(Cases, CSettingXMLUpdateBudget,
                         ::testing::Values(UpdateBudgetCase{"ValueIndexStepsOfAProperty", nameIndexSteps(12, 20),
                                                            nameIndexSteps(1, 10), 0},
                                           UpdateBudgetCase{"NewTextProperties", textProperties(8, 1048576),
                                                            textProperties(1, 131072), sfCreateMissing},
                                           UpdateBudgetCase{"FarEntryPositions", farEntryPositions(100),
                                                            farEntryPositions(1), sfCreateMissing}),
                         [](const auto& info) { return std::string(info.param.name); });

// A look-up table of a 16-bit sensor, one value per element, is what real files hold at the large end.
TEST_F(CSettingXMLBudget, SixteenBitLookUpTableLoads)
{
    // A TEST_F in a parameterised suite, chosen for parseImport(). It must not call GetParam(), as
    // there is no parameter here.
    const std::string text = setting("<Property name=\"LUT\" size=\"65536\" valType=\"1\">\n" +
                                     repeated(65536,
                                              [](int i) {
                                                  // Since i starts at 1, the indexes run from 0 to
                                                  // 65535 while the values fall from 65535 to 0. The
                                                  // value at the last index is therefore 0.
                                                  return "<Value index=\"" + std::to_string(i - 1) + "\" val=\"" +
                                                         std::to_string(65536 - i) + "\"></Value>\n";
                                              }) +
                                     "</Property>\n");
    storeRAM("s", text);
    CPropList* pImported = nullptr;
    ASSERT_EQ(codeOf([&] { pImported = importSetting("s", sfRAM, nullptr, CPropList::kAppendIndex); }), 0);
    auto* pLut = dynamic_cast<CProperty*>(pImported->componentAt(pImported->indexOf("LUT")));
    ASSERT_NE(pLut, nullptr);
    ASSERT_EQ(pLut->valCount(), 65536u);
    EXPECT_EQ(readInt(*pLut, 65535), 0);
    CPropList& scratch = addList("scratch");
    const Outcome outcome = parseImport(text, scratch, sfRAM);
    EXPECT_EQ(outcome.code, 0);
    EXPECT_GE(outcome.charged, 65536u * sizeof(ValSlot));
}

// Before, a value that is no base64 was stored as whatever its alphabet characters decoded to.
TEST_F(CSettingXMLTest, Base64ValueThatIsNoBase64IsInvalidContent)
{
    // Refused as a whole instead of storing the readable part: neither the blank nor the
    // exclamation mark belongs to the base64 alphabet.
    buildCamera();
    storeRAM("s", setting("<Property name=\"Name\" valType=\"4\">\n<Value index=\"0\" encoding=\"base64\">"
                          "YW Jj!</Value>\n</Property>\n"));
    EXPECT_EQ(codeOf([&] { updateSetting("s", m_pList, sfRAM); }), -2035);
    EXPECT_EQ(text(*m_pName), "front");
    // The encoding attribute applies to a value in the val attribute just as it does to one in the
    // element content.
    storeRAM("s", setting("<Property name=\"Name\" valType=\"4\">\n<Value index=\"0\" val=\"YQBi\" "
                          "encoding=\"base64\"></Value>\n</Property>\n"));
    EXPECT_EQ(codeOf([&] { updateSetting("s", m_pList, sfRAM); }), 0);
    EXPECT_EQ(text(*m_pName), "a");
}

// Before, a sub-list that names its enclosing list as parent was derived into itself until the process crashed.
TEST_F(CSettingXMLTest, DerivingFromAnEnclosingListIsInvalidContent)
{
    // The sub-list refers to a list that is still open. Deriving from it would copy a list that
    // contains the copy being made.
    storeRAM("s", "<PropList name=\"Outer\" flags=\"3\"><PropList name=\"inner\" flags=\"3\" parent=\"Outer\">"
                  "</PropList></PropList>");
    EXPECT_EQ(codeOf([&] { importSetting("s", sfRAM | sfDeriveFromParent, &root(), CPropList::kAppendIndex); }), -2035);
    EXPECT_EQ(root().namedCount(), 0u);
    // A failed import has to clean up the registry too, not just the list it was adding to.
    EXPECT_EQ(CPropListRegistry::instance().list(2), nullptr);
}

// Dictionary and limit texts follow the property's own hexadecimal rule (an 'x' anywhere in the format): before,
// "%lx h" (last character no 'x') read "ff h" as decimal 0.
TEST_F(CSettingXMLTest, DictionaryAndLimitTextsReadByThePropertysHexadecimalRule)
{
    // The format writes 255 as "ff h". Reading it back as hexadecimal depends on the x in the
    // middle, as the text ends in another letter.
    m_pList = &addList("cam");
    CProperty& property = addProperty(vtInt64, "Size", 1, kRW, "%lx h");
    property.registerTranslationEntry("Small", slotFromInt64(1));
    property.registerTranslationEntry("Big", slotFromInt64(255));
    ValBuffer maximum(vtInt64, 1);
    maximum[0] = slotFromInt64(255);
    property.setVal(CAccessToken::fullAccess(), maximum.view(), limitMax);
    const uint32_t flags = sfRAM | sfTranslationDicts | sfLimits;
    exportSetting("s", m_pList, flags);
    // Makes sure that the export really wrote this text, because the test would prove nothing if
    // the dictionary held decimal numbers.
    ASSERT_NE(readSettingFromRAM("s").find("value=\"ff h\""), std::string::npos);
    CPropList* pImported = importSetting("s", flags, nullptr, CPropList::kAppendIndex);
    auto* pCopy = dynamic_cast<CProperty*>(pImported->componentAt(pImported->indexOf("Size")));
    ASSERT_NE(pCopy, nullptr);
    const auto* pDictionary = pCopy->propertyData().dictionary();
    ASSERT_NE(pDictionary, nullptr);
    ASSERT_EQ(pDictionary->size(), 2u);
    EXPECT_EQ((*pDictionary)[1].name, "Big");
    EXPECT_EQ((*pDictionary)[1].value.raw, 255u);
    ASSERT_NE(pCopy->propertyData().limit(limitMax), nullptr);
    EXPECT_EQ(pCopy->propertyData().limit(limitMax)->raw, 255u);
}

// Before, one constant that the property refused failed the whole import: a format with literal digits writes
// texts of limits that read back as other numbers, so the library's own export could not be imported again.
TEST_F(CSettingXMLTest, RefusedLimitIsSkippedAndTheRestApplies)
{
    // Key -3 is the step and key -1 the maximum. A step of 0 is not valid, so it is dropped and
    // logged as an error, while the maximum of 50 and the value 12 are taken.
    storeRAM("s", setting("<Property name=\"P\" valType=\"1\" size=\"1\">\n"
                          "<ConstantsDictEntry key=\"-3\" value=\"0\"></ConstantsDictEntry>\n"
                          "<ConstantsDictEntry key=\"-1\" value=\"50\"></ConstantsDictEntry>\n"
                          "<Value index=\"0\" val=\"12\"></Value>\n</Property>\n"));
    CPropList* pImported = nullptr;
    ASSERT_EQ(codeOf([&] { pImported = importSetting("s", sfRAM | sfLimits, nullptr, CPropList::kAppendIndex); }), 0);
    auto* pProperty = dynamic_cast<CProperty*>(pImported->componentAt(pImported->indexOf("P")));
    ASSERT_NE(pProperty, nullptr);
    EXPECT_EQ(pProperty->propertyData().limit(limitInc), nullptr);
    ASSERT_NE(pProperty->propertyData().limit(limitMax), nullptr);
    EXPECT_EQ(pProperty->propertyData().limit(limitMax)->intVal, 50);
    EXPECT_EQ(readInt(*pProperty), 12);
    EXPECT_EQ(errorsContaining("Limit -3 of property 'P' refused"), 1u);
}

// Before, a value clipped to a maximum below the minimum failed the whole import.
TEST_F(CSettingXMLTest, ClippingToContradictoryLimitsCostsOnlyThatValue)
{
    // The minimum is 10 and the maximum 5. The value 7 is above the maximum and would be clipped
    // to 5, which is below the minimum and refused in turn. Property Q shows that the import
    // carries on.
    storeRAM("s", setting("<Property name=\"P\" valType=\"1\" size=\"2\">\n"
                          "<ConstantsDictEntry key=\"-2\" value=\"10\"></ConstantsDictEntry>\n"
                          "<ConstantsDictEntry key=\"-1\" value=\"5\"></ConstantsDictEntry>\n"
                          "<Value index=\"0\" val=\"7\"></Value>\n</Property>\n"
                          "<Property name=\"Q\" valType=\"1\" size=\"1\">\n"
                          "<Value index=\"0\" val=\"3\"></Value>\n</Property>\n"));
    CPropList* pImported = nullptr;
    ASSERT_EQ(codeOf([&] { pImported = importSetting("s", sfRAM | sfLimits, nullptr, CPropList::kAppendIndex); }), 0);
    auto* pQ = dynamic_cast<CProperty*>(pImported->componentAt(pImported->indexOf("Q")));
    ASSERT_NE(pQ, nullptr);
    EXPECT_EQ(readInt(*pQ), 3);
    EXPECT_EQ(errorsContaining("Limit -1 cannot be stored at index 0"), 1u);
}

TEST_F(CSettingXMLTest, InvalidFormatStringFallsBackToDefault)
{
    // This format would make printf treat an integer as a pointer to text and write through
    // another one. It must never be used for output, so the property gets a format that fits its
    // type.
    storeRAM("s", setting("<Property name=\"P\" formatString=\"%s%s%n\" valType=\"1\" size=\"1\">\n"
                          "<Value index=\"0\" val=\"12\"></Value>\n</Property>\n"));
    CPropList* pImported = importSetting("s", sfRAM, nullptr, CPropList::kAppendIndex);
    auto* pProperty = dynamic_cast<CProperty*>(pImported->componentAt(pImported->indexOf("P")));
    ASSERT_NE(pProperty, nullptr);
    EXPECT_TRUE(isValidValueFormat(pProperty->formatString().c_str(), vtInt));
    EXPECT_EQ(text(*pProperty), "12");
}

// Three kinds of damage, told apart by their messages: an empty file is reported without a parser
// error, a truncated file and an empty RAM text are reported with one.
TEST_F(CSettingXMLTest, EmptyAndTruncatedSettingsAreInvalidContent)
{
    buildCamera();
    const std::string name = path("cam");
    writeFile(name + ".xml", "");
    try {
        updateSetting(name, m_pList, sfFile);
        FAIL() << "empty file accepted";
    } catch (const EInvalidFileContent& e) {
        EXPECT_EQ(e.getErrorString(), "The file '" + name + "' doesn't contain valid data for this operation");
    }
    exportSetting(name, m_pList, sfFile);
    const std::string whole = readFile(name + ".xml");
    const size_t gainValue = whole.find("val=\"42\"");
    ASSERT_NE(gainValue, std::string::npos);
    std::string edited = whole;
    // Replaces the 8 characters of val="42" by a different value. Without this an update that
    // applied part of the damaged file would go unnoticed, as it would write the 42 that is there
    // already.
    edited.replace(gainValue, 8, "val=\"43\"");
    // 12 characters are the length of the closing PropList tag and its line feed, so everything
    // before the end is still complete and could have been applied.
    writeFile(name + ".xml", edited.substr(0, edited.size() - 12));
    try {
        updateSetting(name, m_pList, sfFile);
        FAIL() << "truncated file accepted";
    } catch (const EInvalidFileContent& e) {
        EXPECT_NE(e.getErrorString().find("doesn't contain valid data for this operation (XML error: "),
                  std::string::npos);
    }
    EXPECT_EQ(readInt(*m_pGain), 42) << "a damaged file changed the list";
    storeRAM("empty", "");
    try {
        updateSetting("empty", m_pList, sfRAM);
        FAIL() << "empty RAM text accepted";
    } catch (const EInvalidFileContent& e) {
        EXPECT_NE(e.getErrorString().find("(XML error: "), std::string::npos);
    }
}

// The root name matches, which leaves the type descriptor as the one difference. It is compared
// before any value is applied, so Gain keeps its 42.
TEST_F(CSettingXMLTest, ContentDescriptorMismatchChangesNothing)
{
    buildCamera();
    m_pList->setTypeDescriptor("CameraSettings");
    storeRAM("s", setting("<Property name=\"Gain\" flags=\"3\">\n<Value index=\"0\" val=\"1\"></Value>\n</Property>\n",
                          "contentDescriptor=\"OtherThing\" name=\"cam\" flags=\"3\""));
    try {
        updateSetting("s", m_pList, sfRAM);
        FAIL() << "foreign descriptor accepted";
    } catch (const Ezv& e) {
        EXPECT_EQ(e.getErrorCode(), -2006);
        EXPECT_EQ(e.getErrorString(), "List 'cam' defines a type descriptor of 'CameraSettings' while the setting "
                                      "defines one of type 'OtherThing'");
    }
    EXPECT_EQ(readInt(*m_pGain), 42);
}

// The document is well formed, so the parser has nothing to object to. The reader has to notice by
// itself that no list was opened, even though a Property element with a known name occurs.
TEST_F(CSettingXMLTest, DocumentWithoutListIsRefused)
{
    buildCamera();
    storeRAM("svg", "<?xml version=\"1.0\"?><svg width=\"1\"><Property name=\"Gain\"/></svg>");
    try {
        updateSetting("svg", m_pList, sfRAM);
        FAIL() << "another program's XML reported as loaded";
    } catch (const EInvalidFileContent& e) {
        EXPECT_NE(e.getErrorString().find("(no setting list in it)"), std::string::npos) << e.getErrorString();
    }
    EXPECT_EQ(readInt(*m_pGain), 42);
}

// Neither side has a type descriptor here, so the name decides alone whether the setting belongs
// to the list.
TEST_F(CSettingXMLTest, RootNameMismatchWithoutDescriptorIsRefused)
{
    buildCamera();
    storeRAM("s", setting("", "name=\"other\" flags=\"3\""));
    EXPECT_EQ(codeOf([&] { updateSetting("s", m_pList, sfRAM); }), -2025);
}

// The stored text is valid and stays unused: the first three calls fail because of their flags,
// with -2029 for two storages at once. The last one fails because nothing is stored under that
// name.
TEST_F(CSettingXMLTest, RefusesStorageCombinations)
{
    buildCamera();
    storeRAM("s", setting(""));
    EXPECT_EQ(codeOf([&] { updateSetting("s", m_pList, sfFile | sfRAM); }), -2029);
    EXPECT_EQ(codeOf([&] { updateSetting("s", m_pList, sfNative | sfFile); }), -2029);
    EXPECT_EQ(codeOf([&] { updateSetting("s", m_pList, sfRAM | sfNativeOption); }), -2008);
    EXPECT_EQ(codeOf([&] { updateSetting("missing", m_pList, sfRAM); }), -2025);
}

// An import has to return a list. A root that is skipped because of its flags and a root that is
// no list both end in an error instead of a silent null.
TEST_F(CSettingXMLTest, ImportWithoutAppliedRootFails)
{
    CPropList& parent = addList("parent");
    storeRAM("hidden", setting("", "name=\"hidden\" flags=\"17\""));
    EXPECT_EQ(codeOf([&] { importSetting("hidden", sfRAM, &parent, CPropList::kAppendIndex); }), -2035);
    storeRAM("other", std::string(kHead) + "<Other/>\n");
    EXPECT_EQ(codeOf([&] { importSetting("other", sfRAM, &parent, CPropList::kAppendIndex); }), -2035);
    EXPECT_EQ(parent.namedCount(), 0u);
}

TEST_F(CSettingXMLTest, FailedImportRemovesWhatItBuilt)
{
    // A has been built when the conflict over entry 0 is found. It has to disappear together with
    // the list that holds it.
    CPropList& parent = addList("parent");
    // The second property claims the entry of the first one.
    storeRAM("s", setting("<Property name=\"A\" position=\"0\" valType=\"1\">\n</Property>\n"
                          "<Property name=\"B\" position=\"0\" valType=\"1\">\n</Property>\n"));
    EXPECT_EQ(codeOf([&] { importSetting("s", sfRAM, &parent, CPropList::kAppendIndex); }), -2022);
    EXPECT_EQ(parent.namedCount(), 0u);
}

// An entry marked as default means that the derived list has no property of its own, so the one it
// has is given up and the base property shows again.
TEST_F(CSettingXMLTest, DefaultEntriesOfDerivedListsShowTheBaseAgain)
{
    buildCamera();
    const std::string derivedName = "camDerived";
    std::unique_ptr<CPropList> pDerived = m_pList->derive(&root(), &derivedName);
    // Taken before release() empties the unique_ptr in the next line.
    CPropList& derived = *pDerived;
    root().registerComponent(pDerived.release());
    // Asking for a writable property gives the derived list its own Gain. The 77 written to it
    // does not reach the base, which still reads 42 at the end.
    auto* pOwn =
        dynamic_cast<CProperty*>(derived.writableProperty(derived.indexOf("Gain"), CAccessToken::fullAccess()));
    writeInts(*pOwn, {77});
    // The value 5 must be ignored because of the default attribute; it would be visible in the
    // last check if it were applied.
    storeRAM("s", setting("<Property name=\"Gain\" default=\"1\" flags=\"3\">\n<Value index=\"0\" val=\"5\"></Value>\n"
                          "</Property>\n",
                          "name=\"" + derived.name() + "\" flags=\"3\""));
    updateSetting("s", &derived, sfRAM);
    auto* pShown = dynamic_cast<CProperty*>(derived.componentAt(derived.indexOf("Gain")));
    // The same object and not a copy with an equal value, so later changes of the base show up in
    // the derived list too.
    EXPECT_EQ(pShown, m_pGain);
    EXPECT_EQ(readInt(*pShown), 42);
}

TEST_F(CSettingXMLTest, ImportRebuildsListTreeWithAttributes)
{
    buildCamera();
    m_pList->setTypeDescriptor("CameraSettings");
    m_pGain->sharedData()->setDocString("gain in dB", m_pGain);
    const uint32_t flags = sfRAM | sfTranslationDicts | sfLimits | sfDocStrings;
    exportSetting("cam", m_pList, flags);
    CPropList& parent = addList("parent");
    CPropList* pCopy = importSetting("cam", flags, &parent, CPropList::kAppendIndex);
    EXPECT_EQ(pCopy->typeDescriptor(), "CameraSettings");
    auto* pIo = dynamic_cast<CPropList*>(pCopy->componentAt(pCopy->indexOf("io")));
    ASSERT_NE(pIo, nullptr);
    auto* pLine = dynamic_cast<CProperty*>(pIo->componentAt(pIo->indexOf("Line")));
    ASSERT_NE(pLine, nullptr);
    EXPECT_EQ(readInt(*pLine), 3);
    auto* pGain = dynamic_cast<CProperty*>(pCopy->componentAt(pCopy->indexOf("Gain")));
    ASSERT_NE(pGain, nullptr);
    EXPECT_EQ(pGain->sharedData()->docString(), "gain in dB");
    // The maximum of 100 came along with sfLimits and is in force, not just stored: 101 is
    // refused.
    EXPECT_EQ(codeOf([&] { writeInts(*pGain, {101}); }), -2017);
    auto* pMode = dynamic_cast<CProperty*>(pCopy->componentAt(pCopy->indexOf("Mode")));
    ASSERT_NE(pMode, nullptr);
    EXPECT_EQ(text(*pMode), "Off");
    settingRAMStore().clear();
    exportSetting("again", pCopy, flags);
    std::string original = exportText(*m_pList, flags);
    // Compared from the first property on, which leaves out the document head and the tag of the
    // root list.
    EXPECT_EQ(readSettingFromRAM("again").substr(readSettingFromRAM("again").find("<Property")),
              original.substr(original.find("<Property")));
}

// The lists an import builds count their changes at their end tags instead of at every level for every change below
// (which made deep files quadratic): every counter ends as before, and the parent's callback runs as often.
TEST_F(CSettingXMLTest, ImportedListsCountEveryChangeBelowThem)
{
    const std::string entries = "<Property name=\"p\" flags=\"3\" size=\"2\" valType=\"1\">\n"
                                "<Value index=\"0\" val=\"5\"></Value>\n<Value index=\"1\" val=\"6\"></Value>\n"
                                "</Property>\n"
                                "<PropList name=\"a\" flags=\"3\">\n"
                                "<Property name=\"q\" flags=\"3\" size=\"1\" valType=\"4\">\n"
                                "<Value index=\"0\" val=\"x\"></Value>\n</Property>\n"
                                "<PropList name=\"b\" flags=\"3\">\n"
                                "<Property name=\"r\" flags=\"3\" size=\"1\" valType=\"1\">\n"
                                "<Value index=\"0\" val=\"7\"></Value>\n</Property>\n"
                                "</PropList>\n"
                                "<Property name=\"s\" flags=\"3\" size=\"1\" valType=\"1\">\n"
                                "<Value index=\"0\" val=\"8\"></Value>\n</Property>\n"
                                "</PropList>\n";
    storeRAM("s", setting(entries));
    CPropList& parent = addList("parent");
    int parentRuns = 0;
    CTestCallback counter([&](HOBJ) { ++parentRuns; });
    parent.attachCallback(&counter);
    // Taken after the setup, so that the changes of creating the parent are not counted with those
    // of the import.
    const uint64_t parentBefore = parent.ownChangeCounter();
    CPropList* pImported = importSetting("s", sfRAM, &parent, CPropList::kAppendIndex);
    ASSERT_NE(pImported, nullptr);
    auto* pA = dynamic_cast<CPropList*>(pImported->componentAt(pImported->indexOf("a")));
    ASSERT_NE(pA, nullptr);
    auto* pB = dynamic_cast<CPropList*>(pA->componentAt(pA->indexOf("b")));
    ASSERT_NE(pB, nullptr);
    // Collected into one vector so that a failure prints all the counters side by side, from the
    // parent down to the innermost list.
    const std::vector<uint64_t> counts{parent.ownChangeCounter() - parentBefore,
                                       pImported->ownChangeCounter(),
                                       pA->ownChangeCounter(),
                                       pB->ownChangeCounter(),
                                       pImported->ownAttributeChangeCounter(),
                                       pA->ownAttributeChangeCounter(),
                                       pB->ownAttributeChangeCounter(),
                                       static_cast<uint64_t>(parentRuns)};
    // The numbers shrink towards the inside, 7, 6, 4 and 1, because a list also counts the changes
    // of the lists below it. The attribute counters of the imported lists match with 6, 4 and 1,
    // and the callback ran 7 times, once for each change the parent counted.
    EXPECT_EQ(counts, (std::vector<uint64_t>{7, 6, 4, 1, 6, 4, 1, 7}));
    // The callback object is a local of this test and has to be taken out before it is destroyed.
    parent.configureCallback(ctChanged, nullptr);
}

} // namespace
} // namespace zv::test
