/*
 * Checks the folder and address strings behind the help commands, each a direct comparison of
 * input and result.
 */
#include "helpCommands.h"

#include <gtest/gtest.h>

namespace helpCommandsTest {
namespace {

TEST(LogsFolderForOpener, OneSeparatorAndNeverAnOption)
{
    EXPECT_EQ(logsFolderForOpener("/data/"), "/data/logs");
    EXPECT_EQ(logsFolderForOpener("/my data/"), "/my data/logs");
    // A relative folder gets "./" in front, so a name that begins with a hyphen cannot be taken
    // for an option by the opener.
    EXPECT_EQ(logsFolderForOpener("-rf/"), "./-rf/logs");
    EXPECT_EQ(logsFolderForOpener("relative/"), "./relative/logs");
}

TEST(ZipDialogStartFolder, TheDesktopOrTheTemporaryFolderItself)
{
    EXPECT_EQ(zipDialogStartFolder("/home/user"), "/home/user/Desktop/");
    // The temporary folder gets no "Desktop" appended.
    EXPECT_EQ(zipDialogStartFolder("/tmp/"), "/tmp/");
}

TEST(OnlineDocumentationUrl, TheSectionOfTheApplication)
{
    EXPECT_EQ(onlineDocumentationUrl("https://docs.example/manuals", "Tesselink"),
              "https://docs.example/manuals/GUI_section_Tesselink.html");
}

} // namespace
} // namespace helpCommandsTest
