// Reading an analysis plot page's settings back from a store the user may have edited.
#include "analysisSettings.h"

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/memconf.h>
#include <wx/sstream.h>

#include <memory>

// Named, so that the test programs' batched compilation keeps these helpers apart from other files'.
namespace analysisSettingsTest {
namespace {

// A store with the text of a configuration file.
std::unique_ptr<wxFileConfig> storeOf(const char* pText)
{
    wxStringInputStream stream(pText);
    return std::make_unique<wxFileConfig>(stream);
}

TEST(AnalysisSettingKey, NamesTheEntryInThePlotsGroup)
{
    EXPECT_EQ(analysisSettingKey("PixelHistogram", analysisSettingNames::kAOIw), "/Controls/PixelHistogram/AOIw");
}

// A page's settings kept aside and written back: every entry of the plot's group as the file held it, nothing of
// another group, and what the target holds beyond them stays.
TEST(CopyAnalysisSettings, CopiesThePlotsEntriesAsWrittenAndNothingElse)
{
    const auto source = storeOf("[Controls/PixelHistogram]\nAOIw=0320\nPlotSelection=Most Frequent Value\n"
                                "DisplayMethod=junk\nUnknownEntry=1\n[Controls/VectorScope]\nAOIw=99\n");
    wxMemoryConfig kept;
    kept.Write("/Controls/PixelHistogram/AOIh", "123");
    copyAnalysisSettings(*source, kept, "PixelHistogram");
    EXPECT_EQ(kept.Read("/Controls/PixelHistogram/AOIw", wxString()), "0320");
    EXPECT_EQ(kept.Read("/Controls/PixelHistogram/PlotSelection", wxString()), "Most Frequent Value");
    EXPECT_EQ(kept.Read("/Controls/PixelHistogram/DisplayMethod", wxString()), "junk");
    EXPECT_EQ(kept.Read("/Controls/PixelHistogram/AOIh", wxString()), "123");
    EXPECT_FALSE(kept.HasEntry("/Controls/PixelHistogram/UnknownEntry"));
    EXPECT_FALSE(kept.HasGroup("/Controls/VectorScope"));

    wxMemoryConfig target;
    copyAnalysisSettings(kept, target, "PixelHistogram");
    EXPECT_EQ(target.GetNumberOfEntries(true), 4u);
    EXPECT_EQ(target.Read("/Controls/PixelHistogram/AOIw", wxString()), "0320");
}

TEST(ReadLimitedInteger, LimitsStoredNumbersAndFallsBackOnText)
{
    const auto store = storeOf("[Controls/P]\nlow=-5\nhigh=1000000000000\ntext=abc\npartly=12abc\nblank= 7 \n"
                               "inside=300\nbool=1\n");
    const auto read = [&store](const char* pKey) {
        return readLimitedInteger(*store, wxString("/Controls/P/") + pKey, 480, 0, 4096);
    };
    EXPECT_EQ(read("low"), 0);
    EXPECT_EQ(read("high"), 4096);
    EXPECT_EQ(read("text"), 480);
    EXPECT_EQ(read("partly"), 480);
    EXPECT_EQ(read("blank"), 7);
    EXPECT_EQ(read("inside"), 300);
    EXPECT_EQ(read("bool"), 1);
    EXPECT_EQ(read("missing"), 480);
    // A default outside the range is limited too.
    EXPECT_EQ(readLimitedInteger(*store, "/Controls/P/missing", 0, 1, 100), 1);
    EXPECT_EQ(readLimitedInteger(*store, "/Controls/P/high", 0, 5, 5), 5);
}

TEST(ReadFlag, TakesWholeNumbersOnly)
{
    const auto store = storeOf("[Controls/P]\none=1\nzero=0\nlarge=-7\ntext=yes\n");
    EXPECT_TRUE(readFlag(*store, "/Controls/P/one", false));
    EXPECT_FALSE(readFlag(*store, "/Controls/P/zero", true));
    EXPECT_TRUE(readFlag(*store, "/Controls/P/large", false));
    EXPECT_TRUE(readFlag(*store, "/Controls/P/text", true));
    EXPECT_FALSE(readFlag(*store, "/Controls/P/text", false));
    EXPECT_TRUE(readFlag(*store, "/Controls/P/missing", true));
}

TEST(ReadDisplayMethod, IsNumericalOnlyForOne)
{
    const auto store = storeOf("[Controls/P]\none=1\nzero=0\ntwo=2\nnegative=-1\ntext=1x\n");
    EXPECT_EQ(readDisplayMethod(*store, "/Controls/P/one"), 1);
    for (const char* pKey : {"zero", "two", "negative", "text", "missing"})
        EXPECT_EQ(readDisplayMethod(*store, wxString("/Controls/P/") + pKey), 0) << pKey;
}

} // namespace
} // namespace analysisSettingsTest
