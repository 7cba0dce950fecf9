/*
 * Checks the XML text that the exporter makes from property lists, and how exportSetting() reacts
 * to lists, flags and targets it cannot serve. The first tests build a small list, turn it into
 * text with exportText() and look for exact elements, so attribute order, blanks and line ends
 * count. The later ones call exportSetting() with the RAM store or a file and inspect the store,
 * the error and the log. Several checks rely on exact message counts and on a store that is empty
 * at the start.
 */
#include "settingsTestHelpers.h"

#include "CMethod.h"
#include "CPropertySharedData.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// The comparisons of whole documents put this line in front of the root element, including its
// line end.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

class SettingsExport : public CSettingsFixture
{
protected:
    // List "L" at index 3 of list "owner", holding the 32-bit property "P" = 5.
    CPropList& exampleList()
    {
        CPropList& owner = addList("owner", 4);
        auto* pList = new CPropList("L", &owner, 0, kRW);
        // Index 3 is the last of the four places in "owner" and comes back as position="3" in the
        // root element. The exported root still says parent="none", although the list has an
        // owner.
        owner.registerComponent(pList, 3);
        auto pProperty = createProperty(vtInt, "P", pList, 1, kRW, "%d");
        // Registering comes before release(), so the property is still freed if registration
        // throws. The value is then written through the pointer that release() returns.
        pList->registerComponent(pProperty.get());
        writeInts(*pProperty.release(), {5});
        return *pList;
    }
};

TEST_F(SettingsExport, WritesTheExampleDocumentExactly)
{
    CPropList& list = exampleList();
    // The body does not depend on the version, so both comparisons below share it.
    const std::string body = "<Property name=\"P\" default=\"0\" position=\"0\" flags=\"3\" size=\"1\" "
                             "formatString=\"%d\" valType=\"1\">\n"
                             "<Value index=\"0\" val=\"5\"></Value>\n"
                             "</Property>\n"
                             "</PropList>\n";
    EXPECT_EQ(exportText(list), std::string(kDeclaration) +
                                    "<PropList name=\"L\" default=\"0\" position=\"3\" flags=\"3\" size=\"1\" "
                                    "parent=\"none\" versionMajor=\"2\" versionMinor=\"5\" versionRelease=\"1\">\n" +
                                    body);
    EXPECT_TRUE(m_log.messages(3).empty());

    // Replaces the fixed version for the rest of this test; TearDown() puts back the query that
    // was active before SetUp().
    setSettingVersionQuery(&unknownSettingVersion);
    // With an unknown version the export still succeeds: only the three version attributes are
    // gone, and one error is logged.
    EXPECT_EQ(exportText(list), std::string(kDeclaration) +
                                    "<PropList name=\"L\" default=\"0\" position=\"3\" flags=\"3\" size=\"1\" "
                                    "parent=\"none\">\n" +
                                    body);
    ASSERT_EQ(m_log.messages(3).size(), 1u);
    EXPECT_EQ(m_log.messages(3)[0].text, "buildXMLSetting: ERROR!!! Cannot obtain version info from library.\n");
}

TEST_F(SettingsExport, EmptyListsWriteOnlyTheRoot)
{
    CPropList& empty = addList("E");
    // With sfCompact the root has no position, flags or size, while default, parent and the
    // version stay.
    EXPECT_EQ(exportText(empty, sfCompact), std::string(kDeclaration) +
                                                "<PropList name=\"E\" default=\"0\" parent=\"none\" versionMajor=\"2\" "
                                                "versionMinor=\"5\" versionRelease=\"1\">\n</PropList>\n");
    // Three places without a component count in the size attribute but produce no Property
    // element.
    CPropList& holes = addList("H", 3);
    EXPECT_NE(exportText(holes).find("size=\"3\""), std::string::npos);
    EXPECT_EQ(exportText(holes).find("<Property"), std::string::npos);
}

struct ValueFormCase
{
    const char* name;
    const char* text;
    const char* element;
};

class SettingsExportValueForm : public SettingsExport, public ::testing::WithParamInterface<ValueFormCase>
{
};

TEST_P(SettingsExportValueForm, ChoosesAttributeContentOrCDATA)
{
    CProperty& property = addProperty(vtString, "S");
    writeText(property, GetParam().text);
    const std::string text = exportText(*m_pList);
    // The line ends around the element make sure that it fills its line, with nothing before or
    // behind it.
    EXPECT_NE(text.find(std::string("\n") + GetParam().element + "\n"), std::string::npos) << text;
}

// The form depends on what survives an XML parser. Ordinary text and quotes go into the val
// attribute. A tab moves to element content, because parsers turn a literal tab in an attribute
// into a blank. "<" and "&" lead to CDATA, where "]]>" must be split: one section ends after "]]",
// the next starts with ">". Parsers turn a bare carriage return into a line feed, and CDATA knows
// no references, so the section is closed, the reference written and a new section opened. Bytes
// that XML cannot carry go to base64.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsExportValueForm,
    ::testing::Values(
        ValueFormCase{"Plain", "abc", "<Value index=\"0\" val=\"abc\"></Value>"},
        ValueFormCase{"Empty", "", "<Value index=\"0\" val=\"\"></Value>"},
        ValueFormCase{"Quote", "a\"b", "<Value index=\"0\" val=\"a&quot;b\"></Value>"},
        ValueFormCase{"CarriageReturnAsReference", "a\rb", "<Value index=\"0\" val=\"a&#13;b\"></Value>"},
        ValueFormCase{"Tab", "a\tb", "<Value index=\"0\">a\tb</Value>"},
        ValueFormCase{"LessThan", "a<b", "<Value index=\"0\"><![CDATA[a<b]]></Value>"},
        ValueFormCase{"CDATAEndSplit", "x]]>y", "<Value index=\"0\"><![CDATA[x]]]]><![CDATA[>y]]></Value>"},
        ValueFormCase{"CarriageReturnInCDATA", "&\r", "<Value index=\"0\"><![CDATA[&]]>&#13;<![CDATA[]]></Value>"},
        ValueFormCase{"ControlCharacterAsBase64", "a\x01", "<Value index=\"0\" encoding=\"base64\">YQE=</Value>"},
        ValueFormCase{"InvalidUTF8AsBase64", "\xE9", "<Value index=\"0\" encoding=\"base64\">6Q==</Value>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsExport, WritesEveryValueInIndexOrder)
{
    CProperty& property = addProperty(vtInt, "A", 3);
    writeInts(property, {7, 8, 9});
    const std::string text = exportText(*m_pList, sfCompact);
    // One search string covers all three elements, so a missing, swapped or separated value fails.
    EXPECT_NE(text.find("<Property name=\"A\" default=\"0\" valType=\"1\">\n<Value index=\"0\" val=\"7\"></Value>\n"
                        "<Value index=\"1\" val=\"8\"></Value>\n<Value index=\"2\" val=\"9\"></Value>\n</Property>\n"),
              std::string::npos)
        << text;
}

TEST_F(SettingsExport, FullDescriptionNamesLimitsAndWritesMethods)
{
    CProperty& blob = addProperty(vtString, "Blob", 1, kRW | cfContainsBinaryData);
    // The size limit is exported like the other limits, as a ConstantsDictEntry with the value
    // 4096.
    blob.setBinarySizeMax(4096, CAccessToken::fullAccess());
    auto pMethod = std::make_unique<CMethod>("Run@i", m_pList, &doNothing, nullptr, 0, kRW);
    m_pList->registerComponent(pMethod.get());
    pMethod.release();

    // With sfFullDescription the limit has a name as its key, the size attribute is written
    // although sfCompact is set, and the method is exported.
    const std::string full = exportText(*m_pList, sfLimits | sfFullDescription | sfCompact);
    EXPECT_NE(full.find("<ConstantsDictEntry key=\"MaxBinaryBufferSize\" value=\"4096\"></ConstantsDictEntry>\n"),
              std::string::npos)
        << full;
    EXPECT_NE(full.find("<Property name=\"Blob\" default=\"0\" size=\"1\" valType=\"4\">\n"), std::string::npos);
    EXPECT_NE(full.find("<Method name=\"Run@i\" default=\"0\" >\n</Method>\n"), std::string::npos) << full;

    // Without the full description the same limit has the numeric key -5 and the method is left
    // out.
    const std::string plain = exportText(*m_pList, sfLimits);
    EXPECT_NE(plain.find("<ConstantsDictEntry key=\"-5\" value=\"4096\"></ConstantsDictEntry>"), std::string::npos);
    EXPECT_EQ(plain.find("<Method"), std::string::npos);
}

TEST_F(SettingsExport, WritesDictionariesLimitsAndTexts)
{
    CProperty& mode = addProperty(vtInt, "Mode");
    mode.registerTranslationEntry("Off", slotFromInt(0));
    mode.registerTranslationEntry("On", slotFromInt(1));
    // This maximum becomes the entry with key -1 in the expected text.
    setIntLimit(mode, limitMax, 1);
    mode.sharedData()->setDocString("The <mode>", &mode);
    mode.sharedData()->setDisplayName("Mode", &mode);
    const std::string text = exportText(*m_pList, sfTranslationDicts | sfLimits | sfDocStrings | sfDisplayNames);
    // The string fixes the order inside a property: dictionary, limits, value, doc string, display
    // name. No value was written, so the initial 0 appears as "Off". The angle brackets of the doc
    // string are escaped in its attribute.
    EXPECT_NE(text.find("<TranslationDictEntry key=\"Off\" value=\"0\"></TranslationDictEntry>\n"
                        "<TranslationDictEntry key=\"On\" value=\"1\"></TranslationDictEntry>\n"
                        "<ConstantsDictEntry key=\"-1\" value=\"1\"></ConstantsDictEntry>\n"
                        "<Value index=\"0\" val=\"Off\"></Value>\n"
                        "<DocString value=\"The &lt;mode&gt;\"></DocString>\n"
                        "<DisplayName value=\"Mode\"></DisplayName>\n</Property>\n"),
              std::string::npos)
        << text;
}

TEST_F(SettingsExport, LeavesOutWhatMayNotBeWritten)
{
    CPropList& list = addList("top");
    // This list has read access only, so the first export leaves it out. The export with
    // sfIgnoreWriteAccess includes it, which shows in the name of its inner property.
    auto* pHidden = new CPropList("readOnly", &list, 0, cfReadAccess);
    list.registerComponent(pHidden);
    auto pInner = createProperty(vtInt, "inner", pHidden, 1, kRW, "");
    pHidden->registerComponent(pInner.release());
    auto pSecret = createProperty(vtInt, "secret", &list, 1, kRW | cfDisallowSerialize, "");
    list.registerComponent(pSecret.release());
    auto pInvisible = createProperty(vtInt, "ghost", &list, 1, kRW | cfInvisible, "");
    list.registerComponent(pInvisible.release());

    const std::string text = exportText(list, sfSkipInvisible);
    EXPECT_EQ(text.find("readOnly"), std::string::npos);
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_EQ(text.find("ghost"), std::string::npos);
    // This flag lifts only the rule about write access. The property "ghost" appears because
    // sfSkipInvisible is not given this time, and cfDisallowSerialize still keeps "secret" out.
    const std::string all = exportText(list, sfIgnoreWriteAccess);
    EXPECT_NE(all.find("name=\"inner\""), std::string::npos);
    EXPECT_NE(all.find("name=\"ghost\""), std::string::npos);
    EXPECT_EQ(all.find("secret"), std::string::npos);
}

// A null list, a list without serialize rights and the pair sfNative with sfNativeOption raise an
// error, whereas a list that is merely read-only is skipped without one.
TEST_F(SettingsExport, RefusesListsAndFlagsItCannotServe)
{
    EXPECT_EQ(codeOf([&] { exportSetting("x", nullptr, sfRAM); }), -2020);
    CPropList& secret = addList("secret", 0, kRW | cfDisallowSerialize);
    // Caught by hand and not with codeOf(), because the message has to name the list.
    try {
        exportSetting("x", &secret, sfRAM);
        FAIL() << "list without serialize rights exported";
    } catch (const ECantSerializeData& e) {
        EXPECT_EQ(e.getErrorString(), "No serialize rights for list 'secret'");
    }
    CPropList& list = addList("plain");
    EXPECT_EQ(codeOf([&] { exportSetting("x", &list, sfRAM | sfNative | sfNativeOption); }), -2008);
    // sfRAM was among the flags, so an empty store shows that the request was refused before
    // anything was stored.
    EXPECT_TRUE(settingRAMStore().empty());
    CPropList& readOnly = addList("readOnly", 0, cfReadAccess);
    exportSetting("x", &readOnly, sfRAM);
    EXPECT_TRUE(settingRAMStore().empty());
}

TEST_F(SettingsExport, SecondRAMExportOverwritesWithWarning)
{
    CProperty& gain = addProperty(vtInt, "Gain");
    exportSetting("ram", m_pList, sfRAM);
    // SetUp() clears the store, so the first export finds no setting of that name and must not
    // warn.
    EXPECT_EQ(warningsContaining("Overwriting"), 0u);
    writeInts(gain, {9});
    exportSetting("ram", m_pList, sfRAM);
    EXPECT_NE(readSettingFromRAM("ram").find("val=\"9\""), std::string::npos);
    // The count covers both exports, so the one warning comes from the second.
    ASSERT_EQ(warningsContaining("doFileOrRAMExport: Overwriting existing setting 'ram' in RAM.\n"), 1u);
}

TEST_F(SettingsExport, UnwritableFileFailsAndSkipsRAM)
{
    CPropList& list = addList("cam");
    // The temporary directory exists but has no such subdirectory, so the file cannot be created.
    const std::string name = path("no/such/dir/cam");
    try {
        // Both targets are requested. The empty store below shows that RAM is not written once the
        // file has failed, so the setting does not end up in one target only.
        exportSetting(name, &list, sfFile | sfRAM);
        FAIL() << "export into a missing directory succeeded";
    } catch (const ECantAccessData& e) {
        EXPECT_EQ(e.getErrorString(), "Can't access data '" + name + "'");
    }
    EXPECT_TRUE(settingRAMStore().empty());
    ASSERT_EQ(m_log.messages(3).size(), 1u);
    EXPECT_NE(m_log.messages(3)[0].text.find("Could not open file " + name + " for writing"), std::string::npos);
}

} // namespace
} // namespace zv::test
