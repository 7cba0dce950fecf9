// The about box's usage guide, shortcut table and option table, and the option table against the command-line parser.
#include "usageHelp.h"
#include "commandLineParse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// One heading and the entries after it, up to the next heading. The heading itself is the first
// entry.
struct UsageGuideSection
{
    std::vector<UsageHint> entries;
};

// Splits the flat list of hints at its headings. Entries keep their order, so front() is a
// section's heading and back() is what closes it.
std::vector<UsageGuideSection> usageGuideSections()
{
    std::vector<UsageGuideSection> sections;
    for (const UsageHint& hint : usageGuideEntries("Tesselink")) {
        if (hint.style == UsageHintStyle::heading)
            sections.emplace_back();
        // An ASSERT macro cannot be used here because it needs a function returning void. The
        // failure is therefore only recorded, and the check below keeps back() from being called
        // on an empty vector.
        EXPECT_FALSE(sections.empty()) << "an entry before the first heading: " << hint.text;
        if (!sections.empty())
            sections.back().entries.push_back(hint);
    }
    return sections;
}

// Joins the entries without separators, so a searched phrase may run across two differently styled
// entries.
wxString usageSectionText(const UsageGuideSection& section)
{
    wxString text;
    for (const UsageHint& hint : section.entries)
        text += hint.text;
    return text;
}

// How a section closes: with an empty line in body style, with one in plain style, or with its own
// last paragraph and no empty line after it.
enum class UsageSectionEnd
{
    bodyBlankLine,
    plainBlankLine,
    lastParagraph
};

struct UsageSectionCase
{
    const char* heading;
    UsageSectionEnd end;
    // Phrases that must occur somewhere in the section's joined text; an empty list leaves only
    // heading and end to be checked.
    std::vector<const char*> mentions;
};

// The order is part of the expectation, since the test pairs row i with section i. Only the status
// bar closes with a plain empty line, and only the last section has no empty line to separate it
// from a next one.
const std::vector<UsageSectionCase> kUsageSectionCases = {
    {"Using the property grid:\n", UsageSectionEnd::bodyBlankLine, {"\tchar*: A C-style string\n"}},
    {"Using the display:\n", UsageSectionEnd::bodyBlankLine, {"MINUS"}},
    {"The status bar:\n", UsageSectionEnd::plainBlankLine, {"- Lost: The value of the 'LostImagesCount' property"}},
    {"'Frames' vs. 'FrameNr':\n", UsageSectionEnd::bodyBlankLine, {"- As Tesselink will display"}},
    {"Importing *.raw image data:\n",
     UsageSectionEnd::bodyBlankLine,
     {"allow Tesselink to properly display *.raw images. Tesselink can also extract"}},
    {"The 'Output' window:\n", UsageSectionEnd::bodyBlankLine, {}},
    {"Using the analysis plots:\n", UsageSectionEnd::bodyBlankLine, {"must be set to 1!\n"}},
    {"Using multiple settings/displays:\n", UsageSectionEnd::bodyBlankLine, {"'dcx' and 'dcy'"}},
    {"Using the wizards:\n", UsageSectionEnd::bodyBlankLine, {}},
    {"Using the recording option:\n",
     UsageSectionEnd::bodyBlankLine,
     {"'Capture -> Recording' to define how many of the available buffers"}},
    {"Using the snapshot option:\n", UsageSectionEnd::bodyBlankLine, {}},
    {"'Automatically Reconnect To Unused Devices' option:\n", UsageSectionEnd::bodyBlankLine, {}},
    {"'Allow Fast Single Frame Acquisition' option:\n", UsageSectionEnd::bodyBlankLine, {"'rrTimeout'"}},
    {"'Default Image Processing Mode' option:\n",
     UsageSectionEnd::lastParagraph,
     {"by Vexlor Diridor on the host", "such as Tesselink"}},
};

TEST(UsageGuide, HasItsSectionsInOrderEachClosedAsItsOwn)
{
    const std::vector<UsageGuideSection> sections = usageGuideSections();
    // Stops on a different count, because the loop indexes both lists with the same i.
    ASSERT_EQ(sections.size(), kUsageSectionCases.size());
    for (size_t i = 0; i < sections.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "section " << i + 1);
        const std::vector<UsageHint>& entries = sections[i].entries;
        const UsageSectionCase& expected = kUsageSectionCases[i];
        // With two entries or more, the heading and the closing entry are different ones.
        ASSERT_GE(entries.size(), 2u);
        EXPECT_EQ(entries.front().text, expected.heading);
        const UsageHint& last = entries.back();
        switch (expected.end) {
        case UsageSectionEnd::bodyBlankLine:
            EXPECT_EQ(last.text, "\n");
            EXPECT_EQ(last.style, UsageHintStyle::body);
            break;
        case UsageSectionEnd::plainBlankLine:
            EXPECT_EQ(last.text, "\n");
            EXPECT_EQ(last.style, UsageHintStyle::plain);
            break;
        case UsageSectionEnd::lastParagraph:
            // The last paragraph must still end its own line, but must not be a mere line break.
            EXPECT_NE(last.text, "\n");
            EXPECT_TRUE(last.text.EndsWith("\n"));
            break;
        }
        const wxString text = usageSectionText(sections[i]);
        for (const char* mention : expected.mentions)
            EXPECT_NE(text.Find(mention), wxNOT_FOUND) << "no '" << mention << "' in\n" << text;
    }
}

TEST(UsageGuide, TermsShareTheLineOfTheirExplanation)
{
    const std::vector<UsageHint> entries = usageGuideEntries("Tesselink");
    std::vector<wxString> terms;
    for (size_t i = 0; i < entries.size(); ++i) {
        // A term that ends with a line break stands on a line of its own and has no explanation
        // beside it, so it is left out of the list.
        if (entries[i].style != UsageHintStyle::term || entries[i].text.EndsWith("\n"))
            continue;
        terms.push_back(entries[i].text);
        EXPECT_EQ(entries[i].text.Find('\n'), wxNOT_FOUND) << entries[i].text;
        // Guards the access to entry i + 1: a term as the very last entry would otherwise read
        // past the end.
        ASSERT_LT(i + 1, entries.size());
        EXPECT_EQ(entries[i + 1].style, UsageHintStyle::plain) << entries[i].text;
        EXPECT_TRUE(entries[i + 1].text.StartsWith(": ")) << entries[i + 1].text;
        EXPECT_TRUE(entries[i + 1].text.EndsWith("\n")) << entries[i + 1].text;
    }
    // The leading tab or dash belongs to the term's text. The order is that of the guide, not an
    // alphabetical one.
    const std::vector<wxString> expected = {
        "\tvoid", "\tvoid*",  "\tint",    "\tint64",    "\tfloat",   "\tchar*", "- FPS",        "- Display Frame Rate",
        "- MB/s", "- Frames", "- Errors", "- Timeouts", "- Aborted", "- Lost",  "- Incomplete", "- Image",
        "- (x,y)"};
    EXPECT_EQ(terms, expected);
}

TEST(UsageGuide, NamesTheProgramAndNoPlaceholderIsLeft)
{
    // Counts entries, not occurrences: an entry that names the program twice adds one.
    int programNames = 0;
    for (const UsageHint& hint : usageGuideEntries("Tesselink")) {
        EXPECT_EQ(hint.text.Find("%s"), wxNOT_FOUND) << hint.text;
        EXPECT_FALSE(hint.text.empty());
        if (hint.text.Find("Tesselink") != wxNOT_FOUND)
            ++programNames;
    }
    EXPECT_EQ(programNames, 4);
}

TEST(AboutTables, ShortcutsInOrderWithTheMenuKeys)
{
    const std::vector<AboutTableRow> rows = keyboardShortcutRows();
    // The fixed indices and the iterator arithmetic below rely on this count, so a wrong one must
    // end the test here.
    ASSERT_EQ(rows.size(), 43u);
    std::vector<wxString> keys;
    for (const AboutTableRow& row : rows) {
        keys.push_back(row.first);
        // The key names must be the CTRL and ALT ones, not those of a Mac keyboard.
        EXPECT_EQ(row.first.Find("COMMAND"), wxNOT_FOUND) << row.first;
        EXPECT_EQ(row.first.Find("OPTION"), wxNOT_FOUND) << row.first;
        EXPECT_EQ(row.second.Find("%s"), wxNOT_FOUND) << row.second;
    }
    // F4 has no row, which is why eleven function keys, not twelve, are taken from the end below.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "F4"), 0);
    // SPACE is sorted in among the CTRL letters, between R and S. The order is not that of the
    // whole text either: ALT+CTRL+A follows CTRL+A although it would sort before it.
    const auto space = std::find(keys.begin(), keys.end(), "SPACE");
    ASSERT_NE(space, keys.end());
    ASSERT_NE(space, keys.begin());
    EXPECT_EQ(*(space - 1), "CTRL+R");
    EXPECT_EQ(*(space + 1), "CTRL+S");
    EXPECT_EQ(rows.front(), AboutTableRow("CTRL+A", "imageRequestReset(Abort)"));
    EXPECT_EQ(rows[1].first, "ALT+CTRL+A");
    EXPECT_EQ(rows[8], AboutTableRow("CTRL+E", "Check if a newer version of Vexlor Diridor is available"));
    EXPECT_EQ(rows[9],
              AboutTableRow("ALT+CTRL+E", "Auto-check if a newer version of Vexlor Diridor is available every week"));
    const std::vector<wxString> functionKeys(keys.end() - 11, keys.end());
    EXPECT_EQ(functionKeys,
              (std::vector<wxString>{"F1", "F2", "F3", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12"}));
    EXPECT_EQ(rows.back(), AboutTableRow("F12", "Online Documentation"));
}

// The quoted names of an option row: "'displayCountX' or 'dcx'" -> displayCountX, dcx.
std::vector<wxString> aboutOptionNames(const wxString& option)
{
    std::vector<wxString> names;
    wxString rest = option;
    // Each round uses up one pair of quotes. From "'displayCountX' or 'dcx'" the first round takes
    // displayCountX and leaves " or 'dcx'", the second takes dcx and leaves nothing. After an
    // unclosed quote the remainder counts as a name and the loop ends, as AfterFirst gives an
    // empty text when it finds no quote.
    while (rest.Find('\'') != wxNOT_FOUND) {
        rest = rest.AfterFirst('\'');
        names.push_back(rest.BeforeFirst('\''));
        rest = rest.AfterFirst('\'');
    }
    return names;
}

TEST(AboutTables, OptionsSortedWithTheirExamples)
{
    const std::vector<AboutTableRow> rows = commandLineOptionRows("Tesselink");
    ASSERT_EQ(rows.size(), 17u);
    std::vector<wxString> singleNames;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::vector<wxString> names = aboutOptionNames(rows[i].first);
        // The first name is read below, here and in the next round, so a row without a quoted name
        // must end the test.
        ASSERT_FALSE(names.empty()) << rows[i].first;
        if (names.size() == 1)
            singleNames.push_back(names.front());
        if (i > 0) {
            // Rows are sorted by their first name regardless of case. Strictly less also rules out
            // two rows with the same first name.
            EXPECT_LT(aboutOptionNames(rows[i - 1].first).front().CmpNoCase(names.front()), 0) << names.front();
        }
        EXPECT_EQ(rows[i].second.Find("%s"), wxNOT_FOUND) << rows[i].second;
    }
    // The options without a short form; the other twelve of the 17 rows quote more than one name.
    EXPECT_EQ(singleNames,
              (std::vector<wxString>{"allowFullDeviceFileAccess", "dic", "interfaceConfiguration", "live", "qsw"}));
    EXPECT_EQ(rows[7].first, "'fullscreen' or 'fs'");
    EXPECT_TRUE(rows[7].second.EndsWith("(e.g. Tesselink device=VD000001 live=1 fullscreen=1)")) << rows[7].second;
    EXPECT_EQ(rows[12].first, "'propgridwidth' or 'pgw'");
    EXPECT_TRUE(rows[12].second.EndsWith("(e.g. pgw=400)")) << rows[12].second;
}

// "displayCountX" -> "DISPLAYCOUNTX", "displaycountx", "DiSpLaYcOuNtX".
std::vector<wxString> aboutNameSpellings(const wxString& name)
{
    wxString mixed;
    for (size_t i = 0; i < name.length(); ++i)
        mixed += i % 2 == 0 ? wxString(name[i]).Upper() : wxString(name[i]).Lower();
    // The name as listed comes first, so each option is also tried exactly as the table shows it.
    return {name, name.Upper(), name.Lower(), mixed};
}

// Compares table and parser in both directions: each listed name must be parsed without a message,
// and each name the parser reports must be listed.
TEST(AboutTables, EveryListedNameIsParsedInAnyCaseAndNoOtherName)
{
    std::set<wxString> listed;
    for (const AboutTableRow& row : commandLineOptionRows("Tesselink")) {
        for (const wxString& name : aboutOptionNames(row.first)) {
            // Stored in lower case, so the lookup below only succeeds if
            // acceptedCommandLineOptionNames gives lower case names too.
            listed.insert(name.Lower());
            for (const wxString& spelling : aboutNameSpellings(name)) {
                const CommandLineOptions options = parseCommandLineTokens({spelling + "=2"}, 1, 1);
                EXPECT_EQ(options.messages, "") << spelling;
                // A token not recognised as an option could end up as the image to open, so an
                // empty message alone would not be enough.
                EXPECT_TRUE(options.imageToken.empty()) << spelling;
            }
        }
    }
    for (const wxString& name : acceptedCommandLineOptionNames()) {
        EXPECT_EQ(listed.count(name), 1u) << name << " is parsed but not listed";
    }
    // The loop above shows that the accepted names are all listed. Equal counts then leave no room
    // for a listed name that is not accepted, provided the accepted names hold no duplicate.
    EXPECT_EQ(listed.size(), acceptedCommandLineOptionNames().size());
    // Shows that the value arrives and not just that the name is accepted: long and short form, in
    // different case, must set the same field to 2.
    for (const char* token : {"displayCountX=2", "displaycountx=2", "dcx=2", "DCX=2"}) {
        EXPECT_EQ(parseCommandLineTokens({token}, 1, 1).displayCountX, 2) << token;
    }
}

TEST(AboutTables, RightsNoticeAndDocumentationAddress)
{
    // The first year is the argument and the last one is the constant, so the expected text
    // follows when the constant changes.
    EXPECT_EQ(rightsNotice(2005), wxString::Format("Copyright (C) 2005-%u Kestrow", kAboutRightsFinalYear));
    // The base address is given without a closing slash; the slash and the page name built from
    // the program name are added.
    EXPECT_EQ(documentationAddress("https://docs.example/m", "Tesselink"),
              "https://docs.example/m/GUI_section_Tesselink.html");
}

} // namespace
