// "GenerateCode@i" through the whole stack: libquandor, the GenTL driver plug-in and the own GenTL producer on
// aravis's fake camera. The header it writes builds a program that reads "Width" as the C interface does.
#include "headerCompiler.h"
#include "trevantPluginFixture.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quandortest {
namespace {

namespace fs = std::filesystem;
using zv::test::buildGeneratedCodeProgram;

constexpr const char* kSerial = "GV01";

std::string readWholeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text between the first prefix at or after start and the next end; empty when there is none.
std::string textAfter(const std::string& text, const std::string& prefix, const std::string& end, size_t start = 0)
{
    const size_t begin = text.find(prefix, start);
    if (begin == std::string::npos)
        return {};
    const size_t stop = text.find(end, begin + prefix.size());
    return stop == std::string::npos ? std::string() : text.substr(begin + prefix.size(), stop - begin - prefix.size());
}

// Runs program with one argument, without a shell; its exit code (-1 when it did not exit), its output in *pOutput.
int runProgram(const std::string& program, const std::string& argument, const fs::path& outputFile,
               std::string* pOutput)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::string name = program;
    std::string value = argument;
    char* argv[] = {name.data(), value.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    *pOutput = readWholeFile(outputFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A component below the list entry hList, found by name as the object API's locator finds it.
int32_t componentBelow(int32_t hList, const char* pName)
{
    int32_t hObj = -1;
    EXPECT_EQ(OBJ_GetHandleEx(hList, pName, &hObj, 0, -1), 0) << pName;
    return hObj;
}

std::string stringOf(int32_t hObj)
{
    std::vector<char> text(4096, '\0');
    EXPECT_EQ(OBJ_GetS(hObj, text.data(), text.size(), 0), 0);
    text.back() = '\0';
    return text.data();
}

class TrevantGenerateCode : public TrevantCamera
{
protected:
    void SetUp() override
    {
        TrevantCamera::SetUp();
        if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure())
            return;
        m_dir = fs::path(sandbox()) / "generated";
        fs::create_directories(m_dir);
    }

    fs::path m_dir;
};

TEST_F(TrevantGenerateCode, HeaderOfTheFakeCameraBuildsAProgramThatReadsWidthAsTheCInterfaceDoes)
{
    const fs::path header = m_dir / "FakeCamera.h";
    const int32_t hDrv = openCamera();
    ASSERT_GE(hDrv, 0);
    int32_t hCodeGeneration = -1;
    ASSERT_EQ(DMR_FindList(hDrv, "CodeGeneration", dltSystemSettings, 0, &hCodeGeneration), 0) << newLog();
    ASSERT_EQ(OBJ_SetS(componentBelow(hCodeGeneration, "OutputFileName"), header.c_str(), 0), 0);
    int32_t result = -1;
    ASSERT_EQ(OBJ_Execute(componentBelow(hCodeGeneration, "GenerateCode@i"), "", "", &result), 0);
    EXPECT_EQ(result, 0) << newLog();
    EXPECT_EQ(stringOf(componentBelow(hCodeGeneration, "LastResult")),
              "Successfully generated code. Result has been written to file " + header.string());
    int32_t hBase = -1;
    ASSERT_EQ(DMR_FindList(hDrv, "Base", dltSetting, 0, &hBase), 0);
    int64_t width = -1;
    ASSERT_EQ(OBJ_GetI64(componentBelow(hBase, "Width"), &width, 0), 0);
    // The program opens the camera itself.
    EXPECT_EQ(DMR_CloseDevice(hDrv, m_hDev), 0);
    EXPECT_EQ(DMR_Close(), 0);

    // The header's namespaces, and the class that binds "Width".
    const std::string text = readWholeFile(header);
    const std::string layout = textAfter(text, "\n\t\tnamespace ", " {\n");
    const std::string device = textAfter(text, "\n\t\t\tnamespace ", " {\n");
    const size_t binding = text.find("\t\tlocator.bindComponent( width, \"Width\" );\n");
    ASSERT_NE(binding, std::string::npos) << text;
    const size_t classLine = text.rfind("\nclass ", binding);
    ASSERT_NE(classLine, std::string::npos);
    const std::string widthClass = textAfter(text, "\nclass ", " :", classLine);
    ASSERT_FALSE(layout.empty() || device.empty() || widthClass.empty()) << text;
    EXPECT_EQ(layout, "GenICam");

    const std::string program = (m_dir / "generatedWidthReader").string();
    std::string messages;
    ASSERT_EQ(buildGeneratedCodeProgram(ZV_CODEGEN_WIDTH_READER_SOURCE,
                                        {"-include", header.string(),
                                         "-DZV_GENERATED_NAMESPACE=Vexlor::acquire::" + layout + "::" + device,
                                         "-DZV_WIDTH_CLASS=" + widthClass},
                                        program, m_dir.string(), &messages),
              0)
        << messages;
    std::string output;
    EXPECT_EQ(runProgram(program, kSerial, m_dir / "output.txt", &output), 0) << output;
    EXPECT_EQ(output, "Width " + std::to_string(width) + " " + std::to_string(width) + "\n");
}

} // namespace
} // namespace quandortest
