/*
 * Exercises the exchangeable services for user questions, time and program starts, and the doubles
 * that tests install in their place. A scoped object puts a double behind the shared access point
 * and the former service is back when the scope ends. The scripted prompt is filled with expected
 * answers first and then asked, while the launcher tests start real programs and judge them by
 * process table, files, exit status and output.
 */
#include "Seams.h"
#include "FakeClock.h"
#include "RecordingProcessLauncher.h"
#include "ScopedSeam.h"
#include "ScriptedUserPrompt.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <wx/defs.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Whether the process has left the process table (a zombie has not), waiting up to 20 s.
bool isGoneSoon(long pid)
{
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    // The steady clock keeps the time limit independent of changes to the system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // A process that goes while its entry is read answers ESRCH: gone too.
        std::error_code ignored;
        if (!std::filesystem::exists(stat, ignored))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Gives the running test an empty folder of its own. Process id and test name keep parallel runs
// apart, and leftovers under the same name are removed first. It must be called from within a
// test, since current_test_info() is null outside one; removing the folder afterwards is up to the
// caller.
std::string temporaryFolder()
{
    const ::testing::TestInfo* const pTest = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tesselink_" + std::to_string(getpid()) + "_" + pTest->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

TEST(Seams, DefaultPromptRefusesEveryQuestion)
{
    // Without an installed double a question throws at once, so a test that forgot to script its
    // prompt can't wait for a window.
    EXPECT_THROW(Seams::prompt().message("Open it?", "Question", 0, nullptr), std::logic_error);
    EXPECT_THROW(Seams::prompt().number("Count", "n", "Question", 1, 1, 6, nullptr), std::logic_error);
    EXPECT_THROW(Seams::prompt().file("Pick one", "", "", "*.*", 0, nullptr), std::logic_error);
    EXPECT_THROW(Seams::prompt().directory("Pick a folder", "", 0, nullptr), std::logic_error);
    EXPECT_THROW(Seams::prompt().colour("", -1, nullptr), std::logic_error);
    EXPECT_THROW(Seams::prompt().font("Font", "", nullptr), std::logic_error);
}

TEST(Seams, InstalledDoublesAnswerUntilTheirScopeEnds)
{
    // The address is taken before any double is installed, so that the last check can tell that
    // the very same clock is back.
    Clock* const pDefault = &Seams::clock();
    FakeClock clock;
    RecordingProcessLauncher launcher;
    {
        ScopedClock scopedClock(clock);
        ScopedLauncher scopedLauncher(launcher);
        Seams::clock().sleepMs(25);
        std::string error;
        // 4242 is the process id the recording double answers with.
        EXPECT_EQ(Seams::launcher().launch({"xdg-open", "/tmp"}, error), 4242);
    }
    EXPECT_EQ(clock.sleepsMs(), std::vector<unsigned long>{25});
    ASSERT_EQ(launcher.launches().size(), 1u);
    EXPECT_EQ(launcher.launches()[0], (std::vector<std::string>{"xdg-open", "/tmp"}));
    EXPECT_EQ(&Seams::clock(), pDefault);
}

TEST(ScriptedUserPrompt, AnswersItsScriptInOrder)
{
    ScriptedUserPrompt prompt;
    // The text given with an expectation is a piece of the question it belongs to, here "display
    // count" out of "Enter the display count".
    prompt.expectNumber(4, "display count");
    prompt.expectMessage(wxYES);
    EXPECT_EQ(prompt.number("Enter the display count", "X", "Displays", 1, 1, 6, nullptr), 4);
    EXPECT_EQ(prompt.message("Really?", "Question", wxYES_NO, nullptr), wxYES);
    ASSERT_EQ(prompt.asked().size(), 2u);
    EXPECT_EQ(prompt.asked()[1].caption, "Question");
}

TEST(ScriptedUserPrompt, RecordsTheChoicesOfAChoiceQuestion)
{
    ScriptedUserPrompt prompt;
    prompt.expectChoice(1, "Which");
    prompt.expectMessage(wxOK);
    wxArrayString choices;
    choices.Add("All");
    choices.Add("L0");
    EXPECT_EQ(prompt.choice("Which one?", "Pick", choices, 0, nullptr), 1);
    EXPECT_EQ(prompt.message("Done", "Note", wxOK, nullptr), wxOK);
    ASSERT_EQ(prompt.asked().size(), 2u);
    EXPECT_EQ(prompt.asked()[0].choices, choices);
    EXPECT_EQ(prompt.asked()[0].initialSelection, 0);
    // A question without choices is recorded with an empty list and -1, which keeps it apart from
    // a choice question that preselects entry 0.
    EXPECT_TRUE(prompt.asked()[1].choices.empty());
    EXPECT_EQ(prompt.asked()[1].initialSelection, -1);
}

wxArrayString seamsChoices(std::initializer_list<const char*> texts)
{
    wxArrayString choices;
    for (const char* pText : texts)
        choices.Add(pText);
    return choices;
}

TEST(ScriptedUserPrompt, AnswersMultipleChoicesAndRecordsNumberRanges)
{
    ScriptedUserPrompt prompt;
    prompt.expectMultiChoice({0, 2}, "delete");
    prompt.expectMultiChoiceCancelled();
    prompt.expectNumber(3, "depth");
    wxArrayInt selections;
    // The result is the number of selected entries, and selections receives their indices: entries
    // 0 and 2 give 2. A cancelled question gives -1 instead, so it differs from an empty
    // selection.
    EXPECT_EQ(prompt.multiChoice(selections, "Select what to delete", "Delete", seamsChoices({"a", "b", "c"}), nullptr),
              2);
    ASSERT_EQ(selections.size(), 2u);
    EXPECT_EQ(selections[1], 2);
    EXPECT_EQ(prompt.multiChoice(selections, "Again", "Delete", seamsChoices({"a"}), nullptr), -1);
    EXPECT_EQ(prompt.number("New depth", "n", "Depth", 1, 0, 7, nullptr), 3);
    EXPECT_EQ(prompt.asked()[2].value, 1);
    EXPECT_EQ(prompt.asked()[2].min, 0);
    EXPECT_EQ(prompt.asked()[2].max, 7);
    EXPECT_EQ(prompt.asked()[0].choices, seamsChoices({"a", "b", "c"}));
}

// Window tests rely on it: a question the test did not expect must fail the test, not pass as a cancel.
TEST(ScriptedUserPrompt, FailsTheTestOnQuestionsOutOfScript)
{
    // EXPECT_NONFATAL_FAILURE wants exactly one failure with the given text. The prompt therefore
    // lives inside the statement, where failures from its destructor count too, and the inner
    // EXPECT_EQ has to hold or there would be a second one.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUserPrompt prompt;
            EXPECT_EQ(prompt.message("Delete?", "Question", wxYES_NO, nullptr), wxCANCEL);
        },
        "unscripted message question");
    // The wrong kind of question is the single failure here: the text expectation that was not met
    // must not be reported again when the prompt ends.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUserPrompt prompt;
            prompt.expectText("name", "Setting name");
            EXPECT_EQ(prompt.number("Count", "n", "Question", 1, 1, 6, nullptr), -1);
        },
        "the script expected the text question");
    // Nothing is asked, so the failure can only come from the end of the prompt's life.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedUserPrompt leftOver;
            leftOver.expectFile("/tmp/a.png");
        },
        "was never asked");
}

// Each argument reaches the program as it is: a shell would split the name at ';' and the blank.
TEST(PosixSpawnLauncher, HandsArgumentsOverWithoutShell)
{
    const std::string folder = temporaryFolder();
    const std::string name = folder + "/a b;touch c";
    PosixSpawnLauncher launcher;
    std::string error;
    const long pid = launcher.launch({"touch", name}, error);
    ASSERT_GT(pid, 0) << error;
    // launch() hands back the process id while the program may still be running; the folder is
    // read only after touch has ended. A shell would have left other names than the single "a
    // b;touch c".
    EXPECT_TRUE(isGoneSoon(pid));
    std::vector<std::string> created;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        created.push_back(entry.path().filename().string());
    EXPECT_EQ(created, std::vector<std::string>{"a b;touch c"});
    std::filesystem::remove_all(folder);
}

TEST(PosixSpawnLauncher, ReapsEveryChild)
{
    PosixSpawnLauncher launcher;
    std::vector<long> pids;
    // All four are started before the first is waited for, so the launcher has several children to
    // reap. A finished child keeps its /proc entry until its parent has waited for it.
    for (int i = 0; i < 4; ++i) {
        std::string error;
        pids.push_back(launcher.launch({"true"}, error));
        ASSERT_GT(pids.back(), 0) << error;
    }
    for (const long pid : pids)
        EXPECT_TRUE(isGoneSoon(pid)) << "process " << pid << " is left a zombie";
}

TEST(PosixSpawnLauncher, ReportsWhatCannotStart)
{
    PosixSpawnLauncher launcher;
    std::string error;
    EXPECT_EQ(launcher.launch({"tesselink-no-such-program"}, error), -1);
    EXPECT_NE(error.find("tesselink-no-such-program"), std::string::npos) << error;
    error.clear();
    // An empty argument list has no program to name, hence a message of its own; the cleared
    // string shows that it was set by this call.
    EXPECT_EQ(launcher.launch({}, error), -1);
    EXPECT_EQ(error, "launch: no program given");
}

} // namespace

namespace {

// One program run to its end: the arguments with the program first, the exit status expected and
// the exact standard output.
struct LauncherRunCase
{
    std::vector<std::string> argv;
    int status;
    const char* output;
};

TEST(PosixSpawnLauncher, RunsToTheEndAndHandsOverStandardOutput)
{
    PosixSpawnLauncher launcher;
    const LauncherRunCase cases[] = {
        {{"printf", "%s|%s\\n", "a b;c", "$HOME"}, 0, "a b;c|$HOME\n"},
        {{"false"}, 1, ""},
        // Standard input is empty: a reader ends at once.
        {{"cat"}, 0, ""},
        // Standard error is not captured.
        {{"ls", "/no/such/folder/anywhere"}, 2, ""},
    };
    for (const LauncherRunCase& entry : cases) {
        // The old content proves that run() replaces the output: "false" prints nothing, so the
        // string has to end up empty.
        std::string output = "stale";
        std::string error;
        EXPECT_EQ(launcher.run(entry.argv, output, error), entry.status) << entry.argv.front() << ": " << error;
        EXPECT_EQ(output, entry.output) << entry.argv.front();
    }
    std::string output;
    std::string error;
    // A program that can't be started gives -1, distinct from the exit statuses 1 and 2 of
    // programs that ran and failed.
    EXPECT_EQ(launcher.run({"no-such-program-of-the-viewer"}, output, error), -1);
    EXPECT_NE(error.find("no-such-program-of-the-viewer"), std::string::npos) << error;
    EXPECT_EQ(launcher.run({}, output, error), -1);
}

} // namespace
