// The release feed's items, the connection error texts and the outdated drivers.
#include "updateFeed.h"
#include "updateFeedFuzzEntry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// packages goes in unescaped between the date and the description, so a case can pass one element,
// several or none. The news has a "<br>" with a line feed and a "]]" that ends it.
wxString updateFeedText(const wxString& packages, const wxString& title = "Vexlor Diridor release 2.6.0")
{
    return wxString::Format("<?xml version=\"1.0\"?><rss><channel><title>%s</title>"
                            "<lastBuildDate>Mon, 03 Jun 2024 10:00:00 +0000</lastBuildDate>%s"
                            "<description><![CDATA[<p>News</p><br><br>- faster<br>\n- safer]]></description>"
                            "</channel></rss>",
                            title, packages);
}

TEST(UpdateFeed, ExtractsTheFourItems)
{
    // The title gives its version, the date loses its time and zone, and the list is split at the
    // semicolons. In the news "<br>" is removed while the line feed stays, so "- faster<br>\n-
    // safer" becomes two lines.
    const UpdateFeedItems items =
        extractUpdateFeedItems(updateFeedText("<affectedPackages>trevant;virelo;</affectedPackages>"));
    EXPECT_EQ(items.newestVersion, "2.6.0");
    EXPECT_EQ(items.releaseDate, "Mon, 03 Jun 2024");
    EXPECT_EQ(items.affectedPackages, (std::vector<wxString>{"trevant", "virelo"}));
    EXPECT_EQ(items.whatsNew, "- faster\n- safer");
}

struct UpdatePackagesCase
{
    const char* name;
    // The complete XML for the feed, tags included, so that a case can also leave the element out
    // or repeat it.
    const char* element;
    std::vector<wxString> packages;
};

class UpdateFeedPackages : public ::testing::TestWithParam<UpdatePackagesCase>
{
};

TEST_P(UpdateFeedPackages, TakesTheListUpToTheClosingTag)
{
    EXPECT_EQ(extractUpdateFeedItems(updateFeedText(GetParam().element)).affectedPackages, GetParam().packages);
}

// A separator at the end adds no empty name, but two in a row do: "a;;b" gives three entries. An
// empty element and a missing one both give an empty list, and of two elements only the first is
// read.
INSTANTIATE_TEST_SUITE_P(
    Lists, UpdateFeedPackages,
    ::testing::Values(
        UpdatePackagesCase{
            "endingInSeparator", "<affectedPackages>trevant;virelo;</affectedPackages>", {"trevant", "virelo"}},
        // The last name keeps its last character.
        UpdatePackagesCase{
            "withoutFinalSeparator", "<affectedPackages>trevant;virelo</affectedPackages>", {"trevant", "virelo"}},
        UpdatePackagesCase{"single", "<affectedPackages>trevant</affectedPackages>", {"trevant"}},
        UpdatePackagesCase{"emptyBetween", "<affectedPackages>a;;b</affectedPackages>", {"a", "", "b"}},
        UpdatePackagesCase{"empty", "<affectedPackages></affectedPackages>", {}},
        UpdatePackagesCase{
            "twoElements", "<affectedPackages>a</affectedPackages><affectedPackages>b</affectedPackages>", {"a"}},
        UpdatePackagesCase{"none", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateFeed, WhatsNewWithoutMarkerStartsAtIndex11)
{
    // Index 11 is the letter b, after ten digits and the a. It is also what the not-found value -1
    // plus the 12 characters of "</p><br><br>" comes to. The text then runs up to "]]".
    const wxString text = "0123456789abcdefghij]]xyz";
    EXPECT_EQ(extractUpdateFeedItems(text).whatsNew, "bcdefghij");
    // Without "]]" the news runs to the end of the text.
    EXPECT_EQ(extractUpdateFeedItems("0123456789abcdef").whatsNew, "bcdef");
    // Five characters do not reach index 11, so the result is empty.
    EXPECT_EQ(extractUpdateFeedItems("short").whatsNew, "");
    // The first "]]" before the marker's end: the rest of the text.
    EXPECT_EQ(extractUpdateFeedItems("]]</p><br><br>new<br>s").whatsNew, "news");
    // Text without any of the items gives empty strings and does not throw.
    const UpdateFeedItems nothing = extractUpdateFeedItems("");
    EXPECT_TRUE(nothing.newestVersion.empty() && nothing.releaseDate.empty() && nothing.whatsNew.empty());
}

TEST(UpdateFeed, ConnectionErrors)
{
    const wxString start = "An error occurred while trying to contact the Kestrow update server";
    // An empty text means that nothing came back, so there is no response to quote and no line
    // feed at the end.
    EXPECT_EQ(updateCheckConnectionError("", false), start + ":\nServer not reachable!");
    const wxString urlError = "wxURL Error: The web request failed.\n";
    // The quoted text keeps its own line feed and gets another one; the page below has none of its
    // own and so ends in one.
    EXPECT_EQ(updateCheckConnectionError(urlError, false),
              start + ". The response was unexpected:\n" + urlError + "\n");
    EXPECT_EQ(updateCheckConnectionError("<html><body>Bad Gateway", false),
              start + ". The response was unexpected:\n<html><body>Bad Gateway\n");
    // With true as the second argument there is no error to report, which the empty result stands
    // for.
    EXPECT_EQ(updateCheckConnectionError(updateFeedText(""), true), "");
}

// The expected drivers are a map by name, so their order in the installed list does not matter.
// The versions in it are without the build number.
struct OutdatedDriversCase
{
    const char* name;
    std::vector<InstalledDriver> drivers;
    std::vector<wxString> packages;
    std::map<wxString, wxString> outdated;
};

class OutdatedUpdateDrivers : public ::testing::TestWithParam<OutdatedDriversCase>
{
};

TEST_P(OutdatedUpdateDrivers, AgainstTheInstalledRelease)
{
    // The viewer 2.5.1.310 compares as 2.5.1.
    EXPECT_EQ(outdatedUpdateDrivers(GetParam().drivers, versionWithoutBuild("2.5.1.310"), GetParam().packages),
              GetParam().outdated);
}

INSTANTIATE_TEST_SUITE_P(
    Drivers, OutdatedUpdateDrivers,
    ::testing::Values(OutdatedDriversCase{"sameReleaseOtherBuild", {{"virelo", "2.5.1.300"}}, {}, {}},
                      OutdatedDriversCase{"olderRelease", {{"virelo", "2.5.0.310"}}, {}, {{"virelo", "2.5.0"}}},
                      OutdatedDriversCase{"noListAllOutdated",
                                          {{"virelo", "2.5.0.1"}, {"trevant", "2.4.9.9"}, {"lumen", "2.6.0.0"}},
                                          {},
                                          {{"trevant", "2.4.9"}, {"virelo", "2.5.0"}}},
                      OutdatedDriversCase{"listNamesOne",
                                          {{"virelo", "2.5.0.1"}, {"trevant", "2.4.9.9"}},
                                          {"trevant", "lumen"},
                                          {{"trevant", "2.4.9"}}},
                      OutdatedDriversCase{"listWithoutSeparatorNamesOne",
                                          {{"virelo", "2.5.0.1"}, {"trevant", "2.4.9.9"}},
                                          {"trevant"},
                                          {{"trevant", "2.4.9"}}},
                      OutdatedDriversCase{"firstOfEqualNames",
                                          {{"virelo", "2.5.0.1"}, {"virelo", "2.4.0.1"}},
                                          {},
                                          {{"virelo", "2.5.0"}}},
                      OutdatedDriversCase{"versionWithoutDot", {{"virelo", "2"}}, {}, {{"virelo", "2"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateFeed, ListAndNewestVersionFromOneFeed)
{
    const UpdateFeedItems items =
        extractUpdateFeedItems(updateFeedText("<affectedPackages>trevant;virelo</affectedPackages>"));
    // Each driver tests one condition: virelo is named and older, trevant is named but 2.5.1 like
    // the release, and lumen is older but not named. Only virelo meets both.
    const std::map<wxString, wxString> outdated = outdatedUpdateDrivers(
        {{"virelo", "2.5.0.310"}, {"trevant", "2.5.1.300"}, {"lumen", "1.0.0.0"}}, "2.5.1", items.affectedPackages);
    EXPECT_EQ(outdated, (std::map<wxString, wxString>{{"virelo", "2.5.0"}}));
    EXPECT_EQ(versionWithoutBuild("2.5.1.310"), "2.5.1");
}

} // namespace

namespace {

TEST(UpdateFeedFuzzCorpus, SeedsGiveItemsFromTheirText)
{
    // Counted so that an empty folder cannot pass: the loop would then check nothing and still
    // succeed.
    size_t seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZV_UPDATE_FEED_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses around the first argument are needed. Without them the line would
        // declare a function named bytes instead of a vector.
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Each seed goes in as raw bytes with its length, so it may contain zero bytes and needs
        // no terminator. The path in the message names the seed that failed.
        EXPECT_EQ(updateFeedFuzzEntry(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), 0) << entry.path();
        ++seeds;
    }
    EXPECT_GE(seeds, 5u);
}

} // namespace
