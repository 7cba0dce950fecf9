// "GenerateCode@i" through the whole stack: libquandor, the GenTL driver plug-in and the own GenTL producer, in this
// program's own network with only `lo` up, where aravis's fake camera answers on 127.0.0.1:3956. The header it
// writes builds a program that reads "Width" as the C interface does.
#include "headerCompiler.h"
#include "privateNetwork.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace va = Vexlor::acquire;
using zv::test::buildGeneratedCodeProgram;

// Used for the device opened here and as the argument of the built program, so both read the same
// camera.
constexpr const char* kSerial = "GV01";

// Returns an empty string when the file cannot be opened; the checks on the text then fail in the
// caller.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text between the first "<prefix>" after start and the next end, empty when there is none.
std::string textAfter(const std::string& text, const std::string& prefix, const std::string& end, size_t start = 0)
{
    // With prefix "\n\t\tnamespace " and end " {\n", the text "\n\t\tnamespace GenICam {\n" gives
    // "GenICam".
    const size_t begin = text.find(prefix, start);
    if (begin == std::string::npos)
        return {};
    const size_t stop = text.find(end, begin + prefix.size());
    return stop == std::string::npos ? std::string() : text.substr(begin + prefix.size(), stop - begin - prefix.size());
}

// Runs program with the one argument; its exit code (-1 when it did not exit), its output in *pOutput.
int runProgram(const std::string& program, const std::string& argument, const fs::path& outputFile,
               std::string* pOutput)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // The actions run in the order they were added: stdout is the file by now, so stderr joins it
    // and error messages land in the same output.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    // posix_spawn takes an argv of non-const char pointers, hence the local copies, which must
    // live until the call returns.
    std::string name = program;
    std::string value = argument;
    char* argv[] = {name.data(), value.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    // A signal may interrupt the wait with EINTR; the child is still running then, so the wait is
    // repeated.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    *pOutput = readFile(outputFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class GenerateCodeEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
#ifndef ZV_TREVANT_PLUGIN_FILE
        GTEST_SKIP() << "the GenTL driver plug-in libtrevant is not built";
#else
        if (!zvtest::isInPrivateNetwork())
            GTEST_SKIP() << "no network namespace of its own";
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/zvCodegenE2E.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
#endif
    }
    void TearDown() override
    {
        // TearDown also runs after a skipped or failed SetUp. m_dir is still empty then, and
        // nothing is removed.
        if (!m_dir.empty())
            fs::remove_all(m_dir);
    }

    fs::path m_dir;
};

TEST_F(GenerateCodeEndToEnd, HeaderOfTheFakeCameraReadsWidthAsTheCInterfaceDoes)
{
    const fs::path header = m_dir / "FakeCamera.h";
    int64_t width = -1;
    {
        // The manager lives only in this block, so it is gone before the built program opens the
        // same camera. The width read here is kept outside for the comparison at the end.
        va::DeviceManager manager;
        va::Device* pDev = manager.getDevice(va::dmdsmSerial, kSerial);
        ASSERT_NE(pDev, nullptr) << kSerial;
        pDev->open();
        va::DeviceComponentLocator locator(pDev, va::dltSystemSettings);
        locator = va::DeviceComponentLocator(locator.findComponent("CodeGeneration"));
        va::PropertyS outputFileName;
        va::PropertyS lastResult;
        va::Method generateCode;
        locator.bindComponent(outputFileName, "OutputFileName");
        locator.bindComponent(lastResult, "LastResult");
        locator.bindComponent(generateCode, "GenerateCode@i");
        outputFileName.write(header.string());
        EXPECT_EQ(generateCode.call(), 0);
        EXPECT_EQ(lastResult.read(), "Successfully generated code. Result has been written to file " + header.string());
        const int hWidth = va::DeviceComponentLocator(pDev, va::dltSetting, "Base").findComponent("Width");
        ASSERT_EQ(OBJ_GetI64(hWidth, &width, 0), 0);
    }

    // The header's namespaces, and the class that binds "Width".
    const std::string text = readFile(header);
    // The tabs tell the levels apart: the layout namespace is indented by two and the device
    // namespace by three. The two-tab prefix cannot match the deeper line, where a third tab
    // stands in place of "namespace".
    const std::string layout = textAfter(text, "\n\t\tnamespace ", " {\n");
    const std::string device = textAfter(text, "\n\t\t\tnamespace ", " {\n");
    const size_t binding = text.find("\t\tlocator.bindComponent( width, \"Width\" );\n");
    ASSERT_NE(binding, std::string::npos) << text;
    // A header may hold several classes. Searching backwards from the bind line finds the nearest
    // class start before it, which is the class that owns the "width" member.
    const size_t classLine = text.rfind("\nclass ", binding);
    ASSERT_NE(classLine, std::string::npos);
    const std::string widthClass = textAfter(text, "\nclass ", " :", classLine);
    ASSERT_FALSE(layout.empty() || device.empty() || widthClass.empty()) << text;

    const std::string program = (m_dir / "generatedWidthReader").string();
    std::string messages;
    // The reader's source names neither the header nor its class, so the names found in the text
    // are passed in as macros and the header is included from the command line.
    ASSERT_EQ(buildGeneratedCodeProgram(ZV_CODEGEN_WIDTH_READER_SOURCE,
                                        {"-include", header.string(),
                                         "-DZV_GENERATED_NAMESPACE=Vexlor::acquire::" + layout + "::" + device,
                                         "-DZV_WIDTH_CLASS=" + widthClass},
                                        program, m_dir.string(), &messages),
              0)
        << messages;
    std::string output;
    EXPECT_EQ(runProgram(program, kSerial, m_dir / "output.txt", &output), 0) << output;
    // For a width of 640 the program has to print "Width 640 640": the class value, then the C
    // value, both equal to the one read in this process.
    EXPECT_EQ(output, "Width " + std::to_string(width) + " " + std::to_string(width) + "\n");
}

} // namespace
