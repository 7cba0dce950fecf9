/*
 * Writes three generated headers into a temporary directory and runs the compiler of this build
 * over a source file that includes them all, which must pass with warnings as errors. The headers
 * share the fixture's collection, generator and object tree, so the test resets the collection and
 * generator before each further header. A second test without a fixture feeds the same compiler
 * call a broken text and expects it to be refused.
 */
#include "headerCompiler.h"
#include "headerFixtures.h"
#include "loggerTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace zv::test;

class GeneratedHeaderCompiles : public HeaderTest
{
protected:
    void SetUp() override
    {
        HeaderTest::SetUp();
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/zvCodegenTest.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_dir);
        HeaderTest::TearDown();
    }
    // The temporary stream closes the file at the end of the statement, before the compiler reads
    // it. It creates no directories, so the parent of path must exist.
    void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    void newCollection()
    {
        m_collection = zv::GeneratedCodeCollection();
        m_collection.layoutNamespace = "GenICam";
        m_generator = FixedNamespaceGenerator();
    }

    std::string m_dir;
};

TEST_F(GeneratedHeaderCompiles, EveryHeaderOfTheFixturesCompilesAndItsClassesConstruct)
{
    // The guard comes from the file name. The default name would give MY_CAMERA_H_ here too, and
    // the preprocessor would then skip the second header in use.cpp.
    write(m_dir + "/EmptyFrame.h", header(nullptr, m_dir + "/EmptyFrame.h"));
    newCollection();
    write(m_dir + "/MyCamera.h", fullHeader());
    // fullHeader left its Camera list under the base setting, and hostileHeader adds one of the
    // same name there.
    ASSERT_TRUE(
        zv::CComponentAccessor(zv::CComponentAccessor(baseSetting()).findComponent("Camera", 0, 0)).deleteList());
    newCollection();

    std::filesystem::create_directories(m_dir + "/Vexlor_CPP");
    std::string hostileFile;
    {
        zvtest::ScopedEnvironmentVariable dir("VEXLOR_RIRUVUR_DIR", m_dir.c_str());
        hostileFile =
            zv::MakeDefaultCodeOutputFileName("GenICam", zv::MakeDeviceNamespace("My-Cam 2", "../../x/3D Cam", 1));
    }
    write(hostileFile, hostileHeader(hostileFile));
    // The model's "/" and ".." lead nowhere: the header is the only file in the intended folder.
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir + "/Vexlor_CPP"))
        written.push_back(entry.path().filename().string());
    EXPECT_EQ(written, std::vector<std::string>{"Vexlor_riruvur_GenICam_MyCam2_x3DCam_1.h"});

    // MyCamera.h comes twice to try its guard, and the static_asserts check enumerator values at
    // compile time. Vexlor_2 and dltSetting_2 carry a suffix because the plain names would hide
    // the namespace Vexlor and the dltSetting argument used in the generated constructor.
    write(m_dir + "/use.cpp",
          "#include \"EmptyFrame.h\"\n"
          "#include \"MyCamera.h\"\n"
          "#include \"Vexlor_CPP/Vexlor_riruvur_GenICam_MyCam2_x3DCam_1.h\"\n"
          "#include \"MyCamera.h\"\n"
          "namespace full = Vexlor::acquire::GenICam::Riruvur_TestCam_1;\n"
          "namespace hostile = Vexlor::acquire::GenICam::MyCam2_x3DCam_1;\n"
          "static_assert(full::PixelFormat_Mono12_Packed == 2 && full::PixelFormat_RGB8 == -1);\n"
          "static_assert(full::StreamMode_Smallest == INT64_MIN && full::StreamMode_Largest == INT64_MAX);\n"
          "static_assert(hostile::PixelSize__3 == 4 && hostile::Enabled_1 == 1 && hostile::Mode_Half_On == 1);\n"
          "void use(Vexlor::acquire::Device* pDev);\n"
          "void use(Vexlor::acquire::Device* pDev)\n"
          "{\n"
          "    full::DeviceControl info(pDev);\n"
          "    full::ImageFormatControl format(pDev, \"Base\");\n"
          "    full::StreamInformation stream(pDev, 1);\n"
          "    full::PropertyI64StreamMode mode = stream.streamMode;\n"
          "    full::PropertyIPixelFormat pixelFormat = format.pixelFormat;\n"
          "    hostile::Hostile mirrored(pDev);\n"
          "    hostile::class_ names(pDev);\n"
          "    hostile::_3DList empty(pDev);\n"
          "    hostile::Vexlor_2 hiding(pDev);\n"
          "    hiding.dltSetting_2.isValid();\n"
          "    hostile::PropertyI64Mode hostileMode = mirrored.mode;\n"
          "    (void)info; (void)mode; (void)pixelFormat; (void)names; (void)empty; (void)hostileMode;\n"
          "}\n");
    std::string messages;
    EXPECT_EQ(compileGeneratedCode(m_dir + "/use.cpp", m_dir, &messages), 0) << messages;
}

} // namespace

namespace {

// The check above means something only when the compiler refuses what a header written as the device gives it
// would hold.
TEST(GeneratedHeaderCompilerCheck, RefusesATextThatLeftItsComment)
{
    char pattern[] = "/tmp/zvCodegenTest.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    // The newline ends the comment, so the closing brace stands at file scope and cannot be
    // parsed.
    std::ofstream(dir + "/broken.cpp") << "\t/// \\brief Width\n}; int injected = \"1\"; \\\n.\n";
    std::string messages;
    EXPECT_NE(compileGeneratedCode(dir + "/broken.cpp", dir, &messages), 0) << messages;
    std::filesystem::remove_all(dir);
}

} // namespace
