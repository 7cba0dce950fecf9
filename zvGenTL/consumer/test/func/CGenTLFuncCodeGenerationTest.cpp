// The wrapper header of "GenerateCode@i": file checks, the frame, the result text and the function object's own
// part of the collection.
#include "deviceHeadFixture.h"

#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace zv::test {
namespace {

using namespace treecalls;
namespace fs = std::filesystem;

const char* const kEmptyEnumerationBlock = "\n#if !defined(DOXYGEN_SHOULD_SKIP_THIS) && !defined(WRAP_ANY)\n"
                                           "#endif // #if !defined(DOXYGEN_SHOULD_SKIP_THIS) && !defined(WRAP_ANY)\n\n";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string lastErrorText(int32_t& code)
{
    char text[1024] = {};
    size_t size = sizeof(text);
    kelvaneGetLastError(&code, text, &size);
    return text;
}

class CodeGenerationTest : public DeviceHeadTest
{
protected:
    void SetUp() override
    {
        DeviceHeadTest::SetUp();
        m_dir = fs::temp_directory_path() /
                ("codegen_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        DeviceHeadTest::TearDown();
        fs::remove_all(m_dir);
    }

    // The head with its system settings; the description's root element as given.
    void prepare(const std::string& vendor = "Test", const std::string& model = "Test")
    {
        std::string xml = describe();
        const std::string from = "ModelName=\"Test\" VendorName=\"Test\"";
        xml.replace(xml.find(from), from.size(), "ModelName=\"" + model + "\" VendorName=\"" + vendor + "\"");
        buildHead("full", 1, xml);
        head().RegisterSystemSettings();
        m_hFirst = firstEntryOf(systemSetting(CGenTLFunc::kSettingCodeGeneration));
    }

    HOBJ method() const { return treecalls::entryOf(m_hFirst, CGenTLFunc::kCodeGenerationGenerateCode); }
    std::string lastResult() const
    {
        return CComponentAccessor(treecalls::entryOf(m_hFirst, CGenTLFunc::kCodeGenerationLastResult)).readString();
    }
    void setFileName(const std::string& name) const
    {
        writeString(treecalls::entryOf(m_hFirst, CGenTLFunc::kCodeGenerationOutputFileName), name);
    }
    // Runs the method through the property tree; its result.
    int64_t generate() const
    {
        int64_t result = 0;
        EXPECT_EQ(zvMethCall(method(), nullptr, 0, &result, 1), 0);
        return result;
    }

    // One class record of every constructor form and one enumeration, as the header generator hands them over.
    static void addRecords(CodeGenerationData& data)
    {
        data.enumBlocks["Mode"] = "enum TMode\n{\n\tMode_Off = 0,\n\tMode_On = 1\n};\n";
        GeneratedFeatureInfo plain;
        plain.brief = "A class with the device only";
        plain.className = "CPlain";
        plain.members = "\tint value = 0;\n";
        GeneratedFeatureInfo full;
        full.brief = "A class with index and setting";
        full.className = "CFull";
        full.indexPrefix = "Stream";
        full.hasSettingName = true;
        full.initialisers = ", mode(Mode_On)";
        full.locatorCode = "\t\t(void)index;\n";
        full.bindings = "\t\t(void)settingName;\n";
        full.members = "\tTMode mode;\n";
        data.classes.push_back(plain);
        data.classes.push_back(full);
    }

    fs::path m_dir;
    HOBJ m_hFirst = INVALID_ID;
};

TEST_F(CodeGenerationTest, EmptyFileNameCreatesNothingAndReportsIt)
{
    prepare();
    setFileName("");
    EXPECT_EQ(generate(), -2029);
    EXPECT_EQ(lastResult(), "No file name specified");
    int32_t code = 0;
    EXPECT_EQ(lastErrorText(code), "No file name specified");
    EXPECT_EQ(code, -2029);
    EXPECT_TRUE(fs::is_empty(m_dir));
    EXPECT_NE(messages('E').back().find("No file name specified.\n"), std::string::npos);
}

TEST_F(CodeGenerationTest, MissingDirectoryIsReportedWithThePath)
{
    prepare();
    const std::string path = (m_dir / "missing" / "Cam.h").string();
    setFileName(path);
    EXPECT_EQ(generate(), -2029);
    EXPECT_EQ(lastResult(), "Failed to create file " + path);
}

TEST_F(CodeGenerationTest, SuccessWritesTheFrameAndReportsTheFile)
{
    prepare();
    const fs::path path = m_dir / "MyCam_v2.h";
    setFileName(path.string());
    EXPECT_EQ(generate(), 0);
    EXPECT_EQ(lastResult(), "Successfully generated code. Result has been written to file " + path.string());
    const std::string text = readFile(path);
    const std::string layout =
        CComponentAccessor(m_pDevice->GetEntryHandle(DeviceBase::eiInterfaceLayout)).readValueAsString();
    EXPECT_EQ(text.rfind("//-----------------------------------------------------------------------------\n"
                         "#ifndef MY_CAM_V2_H_\n#ifndef DOXYGEN_SHOULD_SKIP_THIS\n#\tdefine MY_CAM_V2_H_ MY_CAM_V2_H_\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("namespace Vexlor {\n\tnamespace acquire {\n\t\tnamespace " + layout +
                        " {\n\t\t\tnamespace Test_Test_1 {\n\n"),
              std::string::npos)
        << text;
    // Without enumerations the typedef block stays, empty.
    EXPECT_NE(text.find(kEmptyEnumerationBlock), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - std::string("#endif // MY_CAM_V2_H_\n").size()), "#endif // MY_CAM_V2_H_\n");

    // A second run overwrites the file.
    fs::resize_file(path, 3);
    EXPECT_EQ(generate(), 0);
    EXPECT_EQ(readFile(path), text);
}

TEST_F(CodeGenerationTest, BackslashAndSlashSeparatorsGiveTheSameGuard)
{
    prepare();
    fs::create_directories(m_dir / "a");
    setFileName((m_dir / "a\\MyCam_v2.h").string());
    EXPECT_EQ(generate(), 0);
    EXPECT_NE(readFile(m_dir / "a\\MyCam_v2.h").find("#ifndef MY_CAM_V2_H_\n"), std::string::npos);
    setFileName((m_dir / "a" / "MyCam_v2.h").string());
    EXPECT_EQ(generate(), 0);
    EXPECT_NE(readFile(m_dir / "a" / "MyCam_v2.h").find("#ifndef MY_CAM_V2_H_\n"), std::string::npos);
}

TEST_F(CodeGenerationTest, ClassLinesCarryOnePercentEach)
{
    prepare();
    head().m_settingListCode = [](CodeGenerationData& data) { addRecords(data); };
    const fs::path path = m_dir / "Cam.h";
    setFileName(path.string());
    EXPECT_EQ(generate(), 0);
    const std::string text = readFile(path);
    EXPECT_NE(text.find("\tPYTHON_OR_JAVA_ONLY(%immutable;)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tPYTHON_OR_JAVA_ONLY(%mutable;)\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("%%"), std::string::npos) << text;
    EXPECT_NE(text.find("\ttypedef enum TMode TMode;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("class CPlain : public Vexlor::acquire::ComponentCollection\n"), std::string::npos);
}

TEST_F(CodeGenerationTest, GenICamExceptionBecomesAnInternalErrorWithItsText)
{
    prepare();
    head().m_settingListCode = [](CodeGenerationData&) { throw GenICam::GenericException("node map gone"); };
    setFileName((m_dir / "Cam.h").string());
    EXPECT_EQ(generate(), -2122);
    EXPECT_EQ(lastResult(), "node map gone");
    int32_t code = 0;
    EXPECT_EQ(lastErrorText(code), "node map gone");
    EXPECT_EQ(code, -2122);
}

TEST_F(CodeGenerationTest, MethodWithoutTheObjectRecordCallsNothing)
{
    prepare();
    setFileName((m_dir / "Cam.h").string());
    ParamRecord record{};
    record.type = static_cast<TParamRecordType>(1);
    EXPECT_EQ(CGenTLFunc::GenerateCodeMethod(method(), INVALID_ID, &record, 1, nullptr, 0), -2111);
    EXPECT_TRUE(fs::is_empty(m_dir));
}

TEST_F(CodeGenerationTest, InformationListComesBeforeTheLayoutsLists)
{
    prepare();
    const HOBJ hControl =
        CComponentAccessor(m_pStreamDriver->GetDriverRootList()).createList("DeviceControl", 0, cfReadAccess);
    registerProp(listOf(hControl), "Gain", kTypeInt32, cfReadAccess | cfWriteAccess, 0);
    head().m_hDeviceControlList = hControl;
    head().m_settingListCode = [](CodeGenerationData& data) { addRecords(data); };
    CodeGenerationData data;
    head().WriteInfoListCode(data);
    ASSERT_EQ(data.classes.size(), 3u);
    EXPECT_EQ(data.classes[0].className, "DeviceControl");
    EXPECT_NE(data.classes[0].bindings.find("\"Gain\""), std::string::npos) << data.classes[0].bindings;
    EXPECT_NE(data.classes[0].locatorCode.find("dltInfo"), std::string::npos) << data.classes[0].locatorCode;
    EXPECT_EQ(data.classes[1].className, "CPlain");

    // Without the list only the layout's records.
    head().m_hDeviceControlList = INVALID_ID;
    CodeGenerationData layoutOnly;
    head().WriteInfoListCode(layoutOnly);
    EXPECT_EQ(layoutOnly.classes.size(), 2u);
}

// The exit status of the compiler's syntax check of header, or -1 when no compiler could be started.
int checkSyntax(const fs::path& includeDir, const fs::path& header)
{
    const std::string include = "-I" + includeDir.string();
    const std::string file = header.string();
    std::vector<std::string> arguments = {"g++", "-std=c++20", "-fsyntax-only", include, "-x", "c++", file};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "g++", nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

// A vendor with a blank and a dash, and a model starting with a digit, still give a header that compiles.
TEST_F(CodeGenerationTest, HeaderOfAnOddlyNamedDeviceCompiles)
{
    prepare("My-Cam 2", "3D-Eye");
    head().m_settingListCode = [](CodeGenerationData& data) { addRecords(data); };
    const fs::path stubDir = m_dir / "include" / "Vexlor_CPP";
    fs::create_directories(stubDir);
    std::ofstream(stubDir / "Vexlor_riruvur.h") << "#pragma once\n#include <string>\n"
                                                   "#define PYTHON_OR_JAVA_ONLY(X)\n"
                                                   "namespace Vexlor { namespace acquire {\n"
                                                   "class Device;\n"
                                                   "class ComponentCollection\n{\npublic:\n"
                                                   "\texplicit ComponentCollection(Device*) {}\n};\n"
                                                   "} }\n";
    const fs::path header = m_dir / "My-Cam 2_3D-Eye.h";
    setFileName(header.string());
    ASSERT_EQ(generate(), 0);
    EXPECT_NE(readFile(header).find("namespace MyCam2_3DEye_1 {"), std::string::npos);
    const int status = checkSyntax(m_dir / "include", header);
    if (status == -1)
        GTEST_SKIP() << "g++ could not be started";
    EXPECT_EQ(status, 0) << readFile(header);
}

} // namespace
} // namespace zv::test
