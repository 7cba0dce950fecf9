/*
 * Puts awkward text (control characters, invalid UTF-8, markup) into the names, descriptions,
 * dictionary keys, content descriptor and format string of a property list, exports the list and
 * imports it again. The parameterized test places the text in one position, checks whether the
 * stored document uses base64, and compares the text read back and, except for format strings, the
 * document made from the copy. A second test fills the positions together. The remaining tests put
 * hand-written documents straight into the RAM store to fix what the importer does with encoding
 * attributes it cannot apply.
 */
#include "settingsTestHelpers.h"

#include "CPropertySharedData.h"

#include <gtest/gtest.h>

#include <tuple>

namespace zv::test {
namespace {

// Every byte but the terminator: invalid UTF-8 and the control characters that XML cannot carry at all.
std::string allBytes()
{
    std::string text;
    // An int counter reaches 0x100 and ends the loop, which an 8-bit counter would never do. The
    // text has 255 characters.
    for (int c = 1; c <= 0xFF; ++c)
        text += static_cast<char>(c);
    return text;
}

template <typename T> T& registerIn(CPropList& list, std::unique_ptr<T> pComponent)
{
    // The component is registered while the unique_ptr still owns it, so it is freed if
    // registration throws. After release() the unique_ptr no longer deletes it, and the returned
    // reference stays usable.
    list.registerComponent(pComponent.get());
    return *pComponent.release();
}

// text as the literal part of a printf format.
std::string formatLiteral(const std::string& text)
{
    std::string literal;
    // Doubling a percent sign makes printf print it instead of starting a conversion: "50%"
    // becomes "50%%". Otherwise a percent sign in the test text would add a conversion to the "%d"
    // that build() puts in front.
    for (const char c : text)
        literal += c == '%' ? std::string("%%") : std::string(1, c);
    return literal;
}

struct AttributeTextCase
{
    const char* name;
    std::string text;
    // Whether XML 1.0 can carry the text (then the document keeps the form older readers know).
    bool isXMLText;
};

// The positions that build() can fill and textIn() can read back; a new enumerator needs a branch
// in both and a PlaceCase in the instantiation below.
enum class Place
{
    ListName,
    SubListName,
    PropertyName,
    DocString,
    DisplayName,
    DictionaryKey,
    ContentDescriptor,
    FormatString
};

struct PlaceCase
{
    const char* name;
    Place place;
};

// Asks for dictionaries, doc strings and display names, three of the places under test. Export,
// import and the second export use the same set, so that the documents are comparable.
const uint32_t kTextFlags = sfTranslationDicts | sfDocStrings | sfDisplayNames;

// A list "cam" (no owner) with a sub-list "io", an int property "P" and a dictionary property "Mode"; the text
// under test stands in one place instead of the usual one.
class SettingsAttributeText : public CSettingsFixture
{
protected:
    void build(Place place, const std::string& text)
    {
        // Returns a std::string by value, so the temporary made from a literal such as "cam" may
        // end with the call. Only the place under test gets the text.
        const auto textAt = [&](Place at, const std::string& usual) { return place == at ? text : usual; };
        m_pCam = new CPropList(textAt(Place::ListName, "cam"), nullptr, 0, kRW);
        m_pCam->setTypeDescriptor(textAt(Place::ContentDescriptor, ""));
        // Registration order fixes the indices that textIn() uses: the sub-list is entry 0, "P" is
        // entry 1 and "Mode" is entry 2.
        registerIn(*m_pCam, std::make_unique<CPropList>(textAt(Place::SubListName, "io"), m_pCam, 0, kRW));
        // The format keeps one real "%d" for the int value and carries the text as literal
        // characters behind it.
        const std::string format = place == Place::FormatString ? "%d" + formatLiteral(text) : "";
        CProperty& p =
            registerIn(*m_pCam, createProperty(vtInt, textAt(Place::PropertyName, "P"), m_pCam, 1, kRW, format));
        p.sharedData()->setDocString(textAt(Place::DocString, "doc"), &p);
        p.sharedData()->setDisplayName(textAt(Place::DisplayName, "shown"), &p);
        CProperty& mode = registerIn(*m_pCam, createProperty(vtInt, "Mode", m_pCam, 1, kRW, ""));
        mode.registerTranslationEntry("Off", slotFromInt(0));
        // The entry under test comes second, after "Off", because textIn() reads dictionary
        // element 1.
        mode.registerTranslationEntry(textAt(Place::DictionaryKey, "On"), slotFromInt(1));
        // Value 1 selects the entry under test. Values are written as their dictionary key, so the
        // text appears both as a key and as the value of "Mode", and both have to survive the
        // round trip.
        writeInts(mode, {1});
    }

    // The text found in place of the imported list.
    static std::string textIn(CPropList& list, Place place)
    {
        const auto entry = [&](uint16_t index) { return list.componentAt(index); };
        // The casts to CProperty are unchecked and hold only for lists with the layout of build()
        // and for copies of them. The switch has no default, so a compiler can warn about an
        // enumerator without a branch.
        switch (place) {
        case Place::ListName:
            return list.name();
        case Place::SubListName:
            return entry(0)->name();
        case Place::PropertyName:
            return entry(1)->name();
        case Place::DocString:
            return entry(1)->sharedData()->docString();
        case Place::DisplayName:
            return entry(1)->sharedData()->displayName();
        case Place::DictionaryKey:
            return (*static_cast<CProperty*>(entry(2))->propertyData().dictionary())[1].name;
        case Place::ContentDescriptor:
            return list.typeDescriptor();
        case Place::FormatString:
            return static_cast<CProperty*>(entry(1))->formatString();
        }
        return std::string();
    }

    // A file setting is named by a path in the fixture's temporary directory, a RAM setting by its
    // bare key. Anything other than exactly sfFile counts as RAM, here and in storedText(), so
    // callers pass the store flag alone.
    std::string settingName(uint32_t store) const { return store == sfFile ? path("s") : std::string("s"); }

    std::string storedText(uint32_t store) const
    {
        return store == sfFile ? readFile(settingFileName(path("s"))) : readSettingFromRAM("s");
    }

    CPropList* m_pCam{nullptr};
};

class SettingsAttributeTextPlaces
    : public SettingsAttributeText,
      public ::testing::WithParamInterface<std::tuple<AttributeTextCase, PlaceCase, uint32_t>>
{
};

// Before, such texts went into attributes as they were: the document was not well-formed and the whole setting
// was refused on import.
TEST_P(SettingsAttributeTextPlaces, ReadsBackExactly)
{
    const auto& [textCase, placeCase, store] = GetParam();
    build(placeCase.place, textCase.text);
    // The expected text is taken from the built list and not from the test case, because a format
    // string is held as "%d" plus the escaped text and so differs from the case text.
    const std::string expected = textIn(*m_pCam, placeCase.place);
    exportSetting(settingName(store), m_pCam, kTextFlags | store);
    const std::string document = storedText(store);
    // Base64 must appear exactly when XML cannot carry the text, so a needless switch to base64
    // fails here as well as a missing one.
    EXPECT_EQ(document.find("Encoding=\"base64\"") == std::string::npos, textCase.isXMLText);

    CPropList* pImported = nullptr;
    // A lambda cannot capture a structured binding before C++20, so the flag is copied into an
    // ordinary variable.
    const uint32_t storeFlag = store;
    ASSERT_EQ(
        codeOf([&] { pImported = importSetting(settingName(storeFlag), kTextFlags | storeFlag, nullptr, 0xFFFF); }), 0);
    EXPECT_EQ(textIn(*pImported, placeCase.place), expected);
    if (placeCase.place == Place::ContentDescriptor && !textCase.isXMLText) {
        // The descriptor can also be asked for by setting name, and this second way of reading has
        // to decode base64 too.
        EXPECT_EQ(getSettingContentDescriptor(settingName(store), 0, store), expected);
    }
    // Exported again, the copy gives the same document (the format string changes the value texts).
    if (placeCase.place != Place::FormatString) {
        std::ostringstream again;
        // Comparing whole documents also catches changes in places other than the one under test.
        buildXMLSetting(again, *pImported, kTextFlags);
        EXPECT_EQ(again.str(), document);
    }
}

// Four texts, eight places and two stores give 64 cases. The literals ending in "C" are split
// because a hex escape takes all hex digits that follow, so the letter would become part of the
// number. Latin1DegreeCelsius has a lone 0xB0 byte, which is invalid UTF-8, while MarkupAndBlanks
// has the same sign as the valid pair 0xC2 0xB0.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsAttributeTextPlaces,
                         ::testing::Combine(::testing::Values(AttributeTextCase{"AllBytes", allBytes(), false},
                                                              AttributeTextCase{"Latin1DegreeCelsius",
                                                                                "\xb0"
                                                                                "C",
                                                                                false},
                                                              AttributeTextCase{"ControlCharacters", "a\x01\x1b[0m\x7f",
                                                                                false},
                                                              AttributeTextCase{"MarkupAndBlanks",
                                                                                "&<>\"'\t\n\r \xc2\xb0"
                                                                                "C",
                                                                                true}),
                                            ::testing::Values(PlaceCase{"ListName", Place::ListName},
                                                              PlaceCase{"SubListName", Place::SubListName},
                                                              PlaceCase{"PropertyName", Place::PropertyName},
                                                              PlaceCase{"DocString", Place::DocString},
                                                              PlaceCase{"DisplayName", Place::DisplayName},
                                                              PlaceCase{"DictionaryKey", Place::DictionaryKey},
                                                              PlaceCase{"ContentDescriptor", Place::ContentDescriptor},
                                                              PlaceCase{"FormatString", Place::FormatString}),
                                            ::testing::Values(sfFile, sfRAM)),
                         [](const auto& info) {
                             // Gives names such as AllBytesInListNameFile; googletest needs them
                             // unique and made of letters, digits and underscores.
                             return std::string(std::get<0>(info.param).name) + "In" + std::get<1>(info.param).name +
                                    (std::get<2>(info.param) == sfFile ? "File" : "RAM");
                         });

TEST_F(SettingsAttributeText, EveryPlaceAtOnceReadsBackEqual)
{
    const std::string text = allBytes();
    for (const uint32_t store : {sfFile, sfRAM}) {
        // Both rounds create a root list of the same name, so the registry is torn down before
        // each one.
        CPropListRegistry::destroy();
        m_pCam = new CPropList(text, nullptr, 0, kRW);
        // The suffixes keep most texts distinct, so attributes mixed up on the way show in the
        // comparisons below.
        m_pCam->setTypeDescriptor(text + "descriptor");
        CPropList& sub = registerIn(*m_pCam, std::make_unique<CPropList>(text + "sub", m_pCam, 0, kRW));
        sub.sharedData()->setDocString(text + "subDoc", &sub);
        CProperty& p = registerIn(sub, createProperty(vtInt, text + "P", &sub, 1, kRW, "%d" + formatLiteral(text)));
        p.sharedData()->setDocString(text + "doc", &p);
        p.sharedData()->setDisplayName(text + "shown", &p);
        p.registerTranslationEntry(text + "key", slotFromInt(7));
        const uint32_t flags = kTextFlags | sfNoValues;
        exportSetting(settingName(store), m_pCam, flags | store);
        const std::string document = storedText(store);
        CPropList* pImported = nullptr;
        ASSERT_EQ(codeOf([&] { pImported = importSetting(settingName(store), flags | store, nullptr, 0xFFFF); }), 0);
        std::ostringstream again;
        buildXMLSetting(again, *pImported, flags);
        EXPECT_EQ(again.str(), document);
        // A component of the wrong kind gives a null pointer and ends the test at the assertion,
        // before the pointer is used.
        auto* pSubCopy = dynamic_cast<CPropList*>(pImported->componentAt(0));
        ASSERT_NE(pSubCopy, nullptr);
        auto* pCopy = dynamic_cast<CProperty*>(pSubCopy->componentAt(0));
        ASSERT_NE(pCopy, nullptr);
        EXPECT_EQ(pCopy->name(), text + "P");
        EXPECT_EQ(pCopy->formatString(), p.formatString());
        EXPECT_EQ((*pCopy->propertyData().dictionary())[0].name, text + "key");
    }
}

struct BadEncodingCase
{
    const char* name;
    const char* attributes;
};

class SettingsAttributeTextBadEncoding : public SettingsAttributeText,
                                         public ::testing::WithParamInterface<BadEncodingCase>
{
};

TEST_P(SettingsAttributeTextBadEncoding, IsInvalidContent)
{
    // Bypasses the exporter, so the attributes can take any form. The case text is inserted raw
    // into the PropList tag and must therefore bring its own quotes.
    settingRAMStore()["s"] =
        std::string("<?xml version=\"1.0\"?>\n<PropList ") + GetParam().attributes + " flags=\"3\">\n</PropList>\n";
    EXPECT_EQ(codeOf([] { importSetting("s", sfRAM, nullptr, 0xFFFF); }), -2035);
}

// The cases fail for different reasons: an unknown encoding name, characters outside the base64
// alphabet, and two characters where padded base64 needs groups of four. Each must end in the same
// error code instead of importing the raw text.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsAttributeTextBadEncoding,
                         ::testing::Values(BadEncodingCase{"UnknownEncoding", "name=\"YWJj\" nameEncoding=\"rot13\""},
                                           BadEncodingCase{"NoBase64", "name=\"a b!\" nameEncoding=\"base64\""},
                                           BadEncodingCase{"TooShort", "name=\"YW\" nameEncoding=\"base64\""}),
                         [](const auto& info) { return std::string(info.param.name); });

// An attribute that merely ends in "Encoding" without the attribute it would describe is left alone.
TEST_F(SettingsAttributeText, EncodingSuffixWithoutItsAttributeIsNoCompanion)
{
    settingRAMStore()["s"] = "<?xml version=\"1.0\"?>\n<PropList name=\"cam\" colourEncoding=\"rgb\" flags=\"3\">\n"
                             "</PropList>\n";
    CPropList* pImported = nullptr;
    // The unknown value "rgb" passes where "rot13" above is refused, because the tag has no
    // "colour" attribute.
    ASSERT_EQ(codeOf([&] { pImported = importSetting("s", sfRAM, nullptr, 0xFFFF); }), 0);
    EXPECT_EQ(pImported->name(), "cam");
}

} // namespace
} // namespace zv::test
