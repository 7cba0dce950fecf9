// The wrapper header of "GenerateCode@i": file checks, the frame, the result text and the function object's own
// part of the collection.
#include "deviceHeadFixture.h"

#include "gentlcodegen/classCollection.h"
#include "headerCompiler.h"
#include "kelvane/kelvane.h"
#include "loggerTestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using namespace treecalls;
namespace fs = std::filesystem;

// The enumeration part of the header when nothing was collected: the guard opens and closes with
// nothing between. It is compared verbatim, so the leading and the doubled trailing newline count
// as well.
const char* const kEmptyEnumerationBlock = "\n#if !defined(DOXYGEN_SHOULD_SKIP_THIS) && !defined(WRAP_ANY)\n"
                                           "#endif // #if !defined(DOXYGEN_SHOULD_SKIP_THIS) && !defined(WRAP_ANY)\n\n";

// A file that cannot be opened gives an empty string and no failure here; the caller's own
// expectation on the text then fails.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The size goes in as the capacity of the buffer. The buffer starts zeroed, so the text is empty
// when the call writes nothing. The error code comes back through the parameter, so check it in a
// statement after the one that checks the text.
std::string lastErrorText(int32_t& code)
{
    char text[1024] = {};
    size_t size = sizeof(text);
    kelvaneGetLastError(&code, text, &size);
    return text;
}

// Gives each test its own empty directory and runs the code generation method of a device head as
// an application would, through the property tree. SetUp() builds no head: a test calls prepare()
// itself, since vendor and model must be known before the description is built. Hooks such as
// m_settingListCode are set on the head after that.
class CodeGenerationTest : public DeviceHeadTest
{
protected:
    void SetUp() override
    {
        DeviceHeadTest::SetUp();
        // Process id and test name keep simultaneous runs apart. The directory is removed before
        // it is created, so leftovers of an earlier run cannot satisfy or break the checks for an
        // empty directory.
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
        // This needs the exact attribute text in what describe() returns. If it is not there,
        // find() gives npos and replace() throws std::out_of_range, so the test stops here instead
        // of running with the wrong names.
        xml.replace(xml.find(from), from.size(), "ModelName=\"" + model + "\" VendorName=\"" + vendor + "\"");
        buildHead("full", 1, xml);
        head().RegisterSystemSettings();
        // The helpers below find the method, its last result and the file name relative to this
        // entry, so none of them may be used before prepare().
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
        // Two values are in play: the return value of zvMethCall tells whether the call got
        // through, and the result slot carries what the method reports. A failed generation still
        // expects 0 from the call, with for instance -2029 in the slot.
        int64_t result = 0;
        EXPECT_EQ(zvMethCall(method(), nullptr, 0, &result, 1), 0);
        return result;
    }

    // One class record of every constructor form and one enumeration, as the header generator hands them over.
    static void addRecords(CodeGenerationData& data)
    {
        // The key is the plain name and the text declares the type with a leading T; the typedef
        // line expected in the header names TMode.
        data.enumBlocks["Mode"] = "enum TMode\n{\n\tMode_Off = 0,\n\tMode_On = 1\n};\n";
        GeneratedFeatureInfo plain;
        plain.brief = "A class with the device only";
        plain.className = "CPlain";
        plain.members = "\tint value = 0;\n";
        GeneratedFeatureInfo full;
        full.brief = "A class with index and setting";
        full.className = "CFull";
        // Index prefix and setting name are both set because the code fragments below use the
        // variables index and settingName, which the generated constructor has to declare. The
        // initialiser also uses Mode_On, so this class depends on the enumeration above being
        // written too.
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
    // Stays invalid until prepare() has registered the system settings.
    HOBJ m_hFirst = INVALID_ID;
};

// The same text must show up in three places: the last result property, the last error of the
// calling thread's API and the error log. The directory is empty after SetUp(), so any file in it
// would come from this call.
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

// The parent directory is left out on purpose: the generator does not create it. The code is the
// same as for an empty name, so only the text, which holds the full path, tells the two failures
// apart.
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
    // Searching backwards from position 0 can match only at the very start, so this checks what
    // the file begins with. The guard comes from the file name alone: MyCam_v2.h gets an
    // underscore before the inner capital, upper case letters, an underscore for the dot and one
    // at the end, which gives MY_CAM_V2_H_.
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
    // Compares the tail of the file, so nothing may follow the closing guard line.
    EXPECT_EQ(text.substr(text.size() - std::string("#endif // MY_CAM_V2_H_\n").size()), "#endif // MY_CAM_V2_H_\n");

    // A second run overwrites the file.
    fs::resize_file(path, 3);
    // The file was cut to three bytes just before, so equal text proves that the second run wrote
    // all of it again, and neither kept nor appended to the old content.
    EXPECT_EQ(generate(), 0);
    EXPECT_EQ(readFile(path), text);
}

// The guard must start after the last separator of either kind. Where a backslash is an ordinary
// character of a file name, the first file lies directly in the test directory under a name that
// contains it, and its guard still must not include the part before it.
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
    // The head calls this hook while it collects classes, so the records reach the header through
    // the normal generation path.
    head().m_settingListCode = [](CodeGenerationData& data) { addRecords(data); };
    const fs::path path = m_dir / "Cam.h";
    setFileName(path.string());
    EXPECT_EQ(generate(), 0);
    const std::string text = readFile(path);
    EXPECT_NE(text.find("\tPYTHON_OR_JAVA_ONLY(%immutable;)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\tPYTHON_OR_JAVA_ONLY(%mutable;)\n"), std::string::npos) << text;
    // A percent sign that is doubled for formatted output must be reduced to one on its way into
    // the file; a pair left over would spoil the directives checked above.
    EXPECT_EQ(text.find("%%"), std::string::npos) << text;
    EXPECT_NE(text.find("\ttypedef enum TMode TMode;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("class CPlain : public Vexlor::acquire::ComponentCollection\n"), std::string::npos);
}

// The exception is thrown in the middle of the collection and must not leave the method: the call
// itself still succeeds, and the exception's text becomes both the last result and the last error,
// without any addition.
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
    // Calls the static entry point directly, past the property tree, with a record that does not
    // carry the object. No result slot is passed, so the code arrives as the return value. The
    // file name is valid, so the empty directory shows that generation never began.
    EXPECT_EQ(CGenTLFunc::GenerateCodeMethod(method(), INVALID_ID, &record, 1, nullptr, 0), -2111);
    EXPECT_TRUE(fs::is_empty(m_dir));
}

TEST_F(CodeGenerationTest, InformationListComesBeforeTheLayoutsLists)
{
    prepare();
    const HOBJ hControl =
        CComponentAccessor(m_pStreamDriver->GetDriverRootList()).createList("DeviceControl", 0, cfReadAccess);
    registerProp(listOf(hControl), "Gain", kTypeInt32, cfReadAccess | cfWriteAccess, 0);
    head().SetDeviceControlList(hControl);
    head().m_settingListCode = [](CodeGenerationData& data) { addRecords(data); };
    CodeGenerationData data;
    head().WriteInfoListCode(data);
    // Stops the test on a mismatch because the lines below index into the vector. Three is one
    // class for the information list plus the two from addRecords().
    ASSERT_EQ(data.classes.size(), 3u);
    EXPECT_EQ(data.classes[0].className, "DeviceControl");
    EXPECT_NE(data.classes[0].bindings.find("\"Gain\""), std::string::npos) << data.classes[0].bindings;
    EXPECT_NE(data.classes[0].locatorCode.find("dltInfo"), std::string::npos) << data.classes[0].locatorCode;
    EXPECT_EQ(data.classes[1].className, "CPlain");

    // Without the list only the layout's records.
    head().SetDeviceControlList(INVALID_ID);
    // A fresh collection is needed, since records are appended and the three from above would
    // otherwise be counted again.
    CodeGenerationData layoutOnly;
    head().WriteInfoListCode(layoutOnly);
    EXPECT_EQ(layoutOnly.classes.size(), 2u);
}

// Vendor and model with "/" and "..", a doc text that would end its comment, names with '-', ' ', a leading digit
// and a keyword, through the function object's own lists and the default file name: the header is the one file
// in the intended folder, and a program that uses its classes compiles against the object API.
TEST_F(CodeGenerationTest, HeaderOfAHostileDeviceLandsInItsFolderAndCompiles)
{
    // No output file name is set in this test, so the default path applies, and the header is
    // expected below the directory this variable names.
    const zvtest::ScopedEnvironmentVariable sdk("VEXLOR_RIRUVUR_DIR", m_dir.c_str());
    prepare("../../My-Cam 2", "x/../3D Eye");
    // Created by the test because a missing directory makes the generation fail.
    fs::create_directories(m_dir / "Vexlor_CPP");
    const HOBJ hRoot = m_pStreamDriver->GetDriverRootList();
    const HOBJ hControl = CComponentAccessor(hRoot).createList("DeviceControl", 0, cfReadAccess);
    CComponentAccessor(registerProp(listOf(hControl), "Gain-Raw", kTypeInt32, cfReadAccess | cfWriteAccess, 0))
        .setDocString("Width\n}; int injected = \"1\"; \\");
    registerProp(listOf(hControl), "Black Level", kTypeDouble, cfReadAccess, 1);
    const HOBJ hMode = registerProp(listOf(hControl), "3D-Mode", kTypeInt64, cfReadAccess | cfWriteAccess, 2);
    addTranslation(hMode, "12-bit", 0);
    addTranslation(hMode, "Off", -1);
    registerProp(listOf(hControl), "class", kTypeString, cfReadAccess, 3);
    const HOBJ hSetting = CComponentAccessor(hRoot).createList("3D-List", 0, cfReadAccess);
    registerProp(listOf(hSetting), "Exposure\"Time\\", kTypeDouble, cfReadAccess | cfWriteAccess, 0);
    head().SetDeviceControlList(hControl);
    head().m_settingListCode = [&](CodeGenerationData& data) {
        // The same list is written twice, once without and once with an index. Both would be named
        // _3DList, so the second becomes _3DList_2; the program below constructs the first with a
        // setting name and the second with an index.
        WriteComponentLocatorCode(head(), hSetting, data, "dltSetting", "");
        WriteComponentLocatorCode(head(), hSetting, data, "dltSetting", "Stream");
    };

    ASSERT_EQ(generate(), 0) << lastResult();
    const std::string layout =
        CComponentAccessor(m_pDevice->GetEntryHandle(DeviceBase::eiInterfaceLayout)).readValueAsString();
    const std::string deviceNamespace = head().GetCodeGenerationNamespace();
    // Vendor comes first, then the model, each without separators, dots, blanks and hyphens:
    // "../../My-Cam 2" gives MyCam2 and "x/../3D Eye" gives x3DEye.
    EXPECT_EQ(deviceNamespace, "MyCam2_x3DEye_1");
    const fs::path header = m_dir / "Vexlor_CPP" / ("Vexlor_riruvur_" + layout + "_" + deviceNamespace + ".h");
    EXPECT_EQ(lastResult(), "Successfully generated code. Result has been written to file " + header.string());
    std::vector<fs::path> written;
    for (const auto& entry : fs::recursive_directory_iterator(m_dir))
        written.push_back(entry.path());
    // The folder and the header must be the only two entries. This has to run before use.cpp is
    // written, which would add a third.
    EXPECT_EQ(written, (std::vector<fs::path>{m_dir / "Vexlor_CPP", header}));

    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the compiler reads it. The program names each generated member by its cleaned-up
    // form: "3D-Mode" becomes _3DMode, "class" becomes class_, and the value "12-bit" becomes
    // 12_bit behind its prefix.
    std::ofstream(m_dir / "use.cpp") << "#include \"" << header.string() << "\"\n"
                                     << "namespace generated = Vexlor::acquire::" << layout << "::"
                                     << deviceNamespace << ";\n"
                                        "static_assert(generated::_3DMode_Off == -1);\n"
                                        "static_assert(generated::_3DMode_12_bit == 0);\n"
                                        "void use(Vexlor::acquire::Device* pDev);\n"
                                        "void use(Vexlor::acquire::Device* pDev)\n"
                                        "{\n"
                                        "    generated::DeviceControl control(pDev);\n"
                                        "    Vexlor::acquire::PropertyI gain = control.gainRaw;\n"
                                        "    Vexlor::acquire::PropertyF black = control.blackLevel;\n"
                                        "    generated::PropertyI64_3DMode mode = control._3DMode;\n"
                                        "    Vexlor::acquire::PropertyS name = control.class_;\n"
                                        "    generated::_3DList setting(pDev, \"Base\");\n"
                                        "    generated::_3DList_2 stream(pDev, 1);\n"
                                        "    Vexlor::acquire::PropertyF exposure = stream.exposureTime;\n"
                                        "    (void)gain; (void)black; (void)mode; (void)name; (void)setting;\n"
                                        "    (void)exposure;\n"
                                        "}\n";
    std::string messages;
    EXPECT_EQ(compileGeneratedCode((m_dir / "use.cpp").string(), m_dir.string(), &messages), 0)
        << messages << readFile(header);
}

} // namespace
} // namespace zv::test
