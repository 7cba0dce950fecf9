/*
 * Checks the names and the text of generated headers without running a compiler. The first tests
 * call the naming functions directly with odd vendor, model and file names. The GeneratedHeader
 * tests then write whole headers and compare them with golden files or search them for exact
 * fragments, tabs and newlines included, so a mere change of layout in the writer can fail here.
 */
#include "gentlcodegen/headerWriter.h"

#include "headerFixtures.h"
#include "loggerTestEnvironment.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using namespace zv::test;

struct GuardCase
{
    const char* name;
    std::string fileName;
    std::string guard;
};

class MakeIncludeGuard : public ::testing::TestWithParam<GuardCase>
{
};

TEST_P(MakeIncludeGuard, BuildsTheGuardFromTheBaseName)
{
    EXPECT_EQ(zv::MakeIncludeGuard(GetParam().fileName), GetParam().guard);
}

// In MyCamera.h the C follows other letters and gets an underscore in front, the dot becomes one
// and a last one is added: MY_CAMERA_H_. The rule also applies after an existing underscore, so
// a_B.h gives two in a row, A__B_H_.
INSTANTIATE_TEST_SUITE_P(Cases, MakeIncludeGuard,
                         ::testing::Values(GuardCase{"CamelCase", "/tmp/MyCamera.h", "MY_CAMERA_H_"},
                                           GuardCase{"UnderscoreBeforeUpperCase", "a_B.h", "A__B_H_"},
                                           GuardCase{"Backslashes", "C:\\dir\\Abc.hpp", "ABC_HPP_"},
                                           GuardCase{"Digits", "/x/MyCam_v2.h", "MY_CAM_V2_H_"},
                                           GuardCase{"TrailingSlashes", "dir/Cam.h//", "CAM_H_"},
                                           // Characters no macro name may hold are dropped.
                                           GuardCase{"Dash", "/x/my-cam.h", "MYCAM_H_"},
                                           GuardCase{"LeadingDigit", "3d.h", "_3D_H_"}, GuardCase{"Empty", "", "_"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MakeDeviceNamespace, MakesAnIdentifierOfVendorModelAndVersion)
{
    EXPECT_EQ(zv::MakeDeviceNamespace("Riruvur", "TestCam", 1), "Riruvur_TestCam_1");
    // Dash, blank, dots and slashes are dropped, and only the joining underscores are added:
    // My-Cam 2 becomes MyCam2 and ../../x/3D Cam becomes x3DCam.
    EXPECT_EQ(zv::MakeDeviceNamespace("My-Cam 2", "../../x/3D Cam", 1), "MyCam2_x3DCam_1");
    EXPECT_EQ(zv::MakeDeviceNamespace("3D", "", -2), "_3D__2");
}

class DefaultOutputFileName : public zvtest::LoggerTestEnvironment
{
};

TEST_F(DefaultOutputFileName, TakesTheInstallationThenTheSourceDirectory)
{
    {
        zvtest::ScopedEnvironmentVariable dir("VEXLOR_RIRUVUR_DIR", "/opt/riruvur");
        zvtest::ScopedEnvironmentVariable source("VEXLOR_RIRUVUR_SOURCE_DIR", "/src/riruvur");
        EXPECT_EQ(zv::MakeDefaultCodeOutputFileName("GenICam", "Riruvur_TestCam_1"),
                  "/opt/riruvur/Vexlor_CPP/Vexlor_riruvur_GenICam_Riruvur_TestCam_1.h");
    }
    {
        zvtest::ScopedEnvironmentVariable dir("VEXLOR_RIRUVUR_DIR", "");
        zvtest::ScopedEnvironmentVariable source("VEXLOR_RIRUVUR_SOURCE_DIR", "/src/riruvur");
        EXPECT_EQ(zv::MakeDefaultCodeOutputFileName("DeviceSpecific", "A_B_2"),
                  "/src/riruvur/Vexlor_CPP/Vexlor_riruvur_DeviceSpecific_A_B_2.h");
    }
    // With neither directory given, the path starts at /Vexlor_CPP.
    zvtest::ScopedEnvironmentVariable dir("VEXLOR_RIRUVUR_DIR", nullptr);
    zvtest::ScopedEnvironmentVariable source("VEXLOR_RIRUVUR_SOURCE_DIR", nullptr);
    EXPECT_EQ(zv::MakeDefaultCodeOutputFileName("GenICam", "A_B_1"), "/Vexlor_CPP/Vexlor_riruvur_GenICam_A_B_1.h");
    // Names from a device cannot lead out of the folder.
    EXPECT_EQ(zv::MakeDefaultCodeOutputFileName("../x", "../../etc/passwd"),
              "/Vexlor_CPP/Vexlor_riruvur_x_etcpasswd.h");
}

class GeneratedHeader : public HeaderTest
{
protected:
    void expectGolden(const std::string& text, const std::string& goldenName)
    {
        const std::string golden = readTextFile(std::string(ZV_CODEGEN_GOLDEN_DIR) + "/" + goldenName);
        // Keeps a golden file that could not be read from being taken for a mere difference in the
        // text.
        EXPECT_FALSE(golden.empty()) << goldenName;
        EXPECT_EQ(text, golden) << goldenName;
    }
};

TEST_F(GeneratedHeader, ADeviceWithoutClassesGetsTheFrameAlone)
{
    expectGolden(header(nullptr), "emptyFrame.h");
}

TEST_F(GeneratedHeader, WritesEnumerationsAndClassesInTheirOrder)
{
    expectGolden(fullHeader(), "fullHeader.h");
    // fullHeader never sets the guard; the writer stores it in the collection.
    EXPECT_EQ(m_collection.includeGuard, "MY_CAMERA_H_");
}

TEST_F(GeneratedHeader, AClassWithoutIndexOrSettingTakesOnlyTheDevice)
{
    const std::string text = header([&](zv::GeneratedCodeCollection& collection) {
        zv::WriteComponentLocatorCode(m_generator, root("Info"), collection, "dltInfo", "");
    });
    // Info has no features, so the initializer list ends after the base class, without the comma
    // that members would bring.
    EXPECT_NE(text.find("\t\t\t\t\t\t\tVexlor::acquire::Device* pDev ) : Vexlor::acquire::ComponentCollection(pDev)\n"
                        "\t{\n"),
              std::string::npos)
        << text;
}

TEST_F(GeneratedHeader, ARecordWithoutClassIsNotWritten)
{
    const std::string text = header([&](zv::GeneratedCodeCollection& collection) {
        zv::WriteComponentLocatorCode(m_generator, addFeature(root("Info"), "Gain"), collection, "dltInfo", "");
    });
    // The locator call adds a record for a plain feature too; the writer is what leaves it out of
    // the text.
    EXPECT_EQ(m_collection.classes.size(), 1u);
    EXPECT_EQ(text.find("class "), std::string::npos) << text;
}

TEST_F(GeneratedHeader, AFailingCollectionLeavesTheOpeningLines)
{
    // Calls the writer directly because header would lose its stream, and the text in it, with the
    // exception.
    m_collection.fileName = "/tmp/MyCamera.h";
    std::ostringstream out;
    EXPECT_THROW(zv::WriteGeneratedHeader(out, m_collection, m_generator,
                                          [](zv::GeneratedCodeCollection&) { throw std::runtime_error("lost"); }),
                 std::runtime_error);
    const std::string text = out.str();
    const std::string last = "\t\t\tnamespace Riruvur_TestCam_1 {\n\n";
    // Without this check a shorter text would make the unsigned subtraction below wrap around.
    ASSERT_GT(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

TEST_F(GeneratedHeader, HostileTextsStayCommentsLiteralsAndIdentifiers)
{
    const std::string text = hostileHeader("/tmp/Hostile.h");
    // Each line of the tool tip gets its own comment marker. The trailing backslash has to go, as
    // it would join the next source line to the comment.
    EXPECT_NE(text.find("\t/// \\brief Width\n\t/// }; int injected = \"1\";.\n\t///\n\t/// ends in a backslash\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("/// \\brief Brief\n/// #error injected\nclass Hostile "), std::string::npos);
    EXPECT_NE(text.find("namespace GenICam {\n\t\t\tnamespace MyCam2_x3DCam_1 {"), std::string::npos);
    EXPECT_NE(text.find("class class_ : public"), std::string::npos);
    // The keyword class becomes class_, but this member sits in a class of that name, so it moves
    // on to class__2. The literal keeps the device's own name for the lookup.
    EXPECT_NE(text.find("\t\tlocator.bindComponent( class__2, \"class\" );\n"), std::string::npos);
    EXPECT_NE(text.find("class _3DList : public"), std::string::npos);
    EXPECT_NE(text.find("\tPixelSize_12_bit = 0,\n\tPixelSize_12bit = 1,\n\tPixelSize_ = 2,\n\tPixelSize__2 = 3,\n"
                        "\tPixelSize__3 = 4\n"),
              std::string::npos);
    EXPECT_NE(text.find("locator.bindComponent( doc, \"Doc\\\"\\\\\" );"), std::string::npos);
    EXPECT_NE(text.find("\t/// doc\n\t/// */ \"\n\tPropertyI doc;\n"), std::string::npos);
}

} // namespace
