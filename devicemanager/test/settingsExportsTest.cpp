// Lists by kind, list deletion, default settings, camera descriptions, controller programs and digital inputs on
// the fake plug-in's interface list; stored settings on the property tree's RAM store.
#include "quandorTestEnvironment.h"

#include "kelvane/kelvaneSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quandortest {
namespace {

// "%08x" in text stands for the driver handle.
std::string withHandle(const char* text, int32_t hDrv)
{
    // Eight hex digits and the end fit easily; the cast gives negative handles their unsigned
    // form, as in the library's texts.
    char hex[16];
    std::snprintf(hex, sizeof(hex), "%08x", static_cast<unsigned>(hDrv));
    std::string result = text;
    const size_t at = result.find("%08x");
    // The four characters of the mark give way to the eight digits. Only the first mark is
    // replaced, and a text without one is returned as it is.
    return at == std::string::npos ? result : result.replace(at, 4, hex);
}

// Tests set the knobs that shape the plug-in's lists, call open(), and then work with the two
// handles kept here. byPath() starts from the driver handle and is of use only after open().
class SettingsExports : public QuandorTest
{
protected:
    // Opens device 0 of zvArdex with the knobs set before.
    void open()
    {
        installPlugin("ardex_1_4_2");
        // The plug-in has to be in place before this, because drivers are loaded during
        // initialisation.
        init();
        // at() throws when no device was found, which ends the test with a clear failure instead
        // of a read past the end.
        m_hDev = devices().at(0);
        ASSERT_EQ(DMR_OpenDevice(m_hDev, &m_hDrv), 0) << lastErrorText();
    }
    // The component at path below the driver handle, INVALID_ID when there is none.
    HOBJ byPath(const std::string& path) const
    {
        ParamRecord in{};
        in.type = prtString;
        // The record's string member is not const although the path is only an input here; the
        // string outlives the call.
        in.value.pcRep = const_cast<char*>(path.c_str());
        ParamRecord out{};
        if (zvCompGetParam(static_cast<HOBJ>(m_hDrv), pidListByPath, &in, 1, &out, 1, 0) != 0)
            return INVALID_ID;
        return out.value.hObj;
    }

    int32_t m_hDev = -1;
    int32_t m_hDrv = -1;
};

// A case sets either path or text, depending on whether expected is 0; the other one stays empty.
struct FindListCase
{
    const char* name;
    int32_t type;
    // Selects the controller program: 3 leads to HRTCtrl_3. The cases of other kinds pass 0.
    int32_t listIndex;
    const char* pName;
    const char* omit;        // OMIT knob, null for none
    const char* rtcPrograms; // RTC_PROGRAMS knob, null for the default
    int expected;
    const char* path; // expected 0: the list found
    const char* text; // otherwise: the last error, "%08x" the driver handle
};

// Combines the device fixture with the table of cases.
class FindList : public SettingsExports, public ::testing::WithParamInterface<FindListCase>
{
};

TEST_P(FindList, FindsListOfKind)
{
    const FindListCase& c = GetParam();
    // The knobs must be set before open(), since they decide which lists the device has.
    if (c.omit != nullptr)
        setKnob("zvArdex", "OMIT", c.omit);
    if (c.rtcPrograms != nullptr)
        setKnob("zvArdex", "RTC_PROGRAMS", c.rtcPrograms);
    open();
    // A value that no lookup returns, so the failing cases can show that the output is left alone.
    int32_t hList = 1234;
    ASSERT_EQ(DMR_FindList(m_hDrv, c.pName, c.type, c.listIndex, &hList), c.expected) << lastErrorText();
    if (c.expected == 0) {
        // The path is checked on its own first: without this, a missing list on both sides would
        // compare as equal.
        ASSERT_NE(byPath(c.path), INVALID_ID) << c.path;
        EXPECT_EQ(static_cast<HOBJ>(hList), byPath(c.path));
    } else {
        EXPECT_EQ(hList, 1234);
        EXPECT_EQ(lastErrorText(), withHandle(c.text, m_hDrv));
    }
}

// For a controller program the index picks the list and a name is then looked up inside it, hence
// the error naming 'pName' as no member of HRTCtrl_3. If the imaging subsystem is absent, the
// message names it and not the memory manager sought below it. Types 10 and 11 are refused, with
// or without a name, and appear in the text as 0x0000000a and 0x0000000b.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindList,
    ::testing::Values(
        FindListCase{"BaseSetting", dltSetting, 0, "Base", nullptr, nullptr, 0, "ImagingSubsystem/Setting/Base", ""},
        FindListCase{"Settings", dltSetting, 0, nullptr, nullptr, nullptr, 0, "ImagingSubsystem/Setting", ""},
        FindListCase{"RequestControl", dltRequestCtrl, 0, "Base", nullptr, nullptr, 0,
                     "ImagingSubsystem/ImageRequestCtrl/Base", ""},
        FindListCase{"ControllerProgram", dltRTCtr, 3, nullptr, nullptr, "Program0,HRTCtrl_3", 0,
                     "IOSubSystem/HardwareRealTimeController/HRTCtrl_3", ""},
        FindListCase{"ControllerProgramEntry", dltRTCtr, 3, "pName", nullptr, "HRTCtrl_3", DMR_FEATURE_NOT_AVAILABLE,
                     "", "Component 'pName' is no member of list HRTCtrl_3"},
        FindListCase{"CameraDescriptions", dltCameraDescriptions, 0, nullptr, nullptr, nullptr, 0, "CameraDescriptions",
                     ""},
        FindListCase{"WithoutCameraDescriptions", dltCameraDescriptions, 0, nullptr, "CameraDescriptions", nullptr,
                     DMR_FEATURE_NOT_AVAILABLE, "", "'CameraDescriptions' list not found for driver handle 0x%08x"},
        FindListCase{"WithoutImageMemoryManager", dltImageMemoryManager, 0, nullptr, nullptr, nullptr,
                     DMR_FEATURE_NOT_AVAILABLE, "", "'ImageMemoryManager' list not found for driver handle 0x%08x"},
        FindListCase{"WithoutImagingSubsystem", dltImageMemoryManager, 0, nullptr, "ImagingSubsystem", nullptr,
                     DMR_FEATURE_NOT_AVAILABLE, "", "'ImagingSubsystem' list not found for driver handle 0x%08x"},
        FindListCase{"Type10", 10, 0, nullptr, nullptr, nullptr, DMR_INVALID_PARAMETER, "",
                     "Invalid list type (0x0000000a) for driver handle 0x%08x"},
        FindListCase{"Type11", 11, 0, "Base", nullptr, nullptr, DMR_INVALID_PARAMETER, "",
                     "Invalid list type (0x0000000b) for driver handle 0x%08x"}),
    [](const ::testing::TestParamInfo<FindListCase>& info) { return std::string(info.param.name); });

// For this kind the driver handle is not looked up, so -1 is accepted.
TEST_F(SettingsExports, FindListOfDriversNeedsNoDevice)
{
    installPlugin("ardex_1_4_2");
    init();
    int32_t hList = 0;
    ASSERT_EQ(DMR_FindList(-1, "zvArdex", dltDeviceDriver, 0, &hList), 0) << lastErrorText();
    EXPECT_EQ(static_cast<HOBJ>(hList), entryByName(listBehind(driversList()), "zvArdex"));
    // An unknown driver name is not an error: the call succeeds and the handle is -1. Callers must
    // test the handle as well as the result.
    ASSERT_EQ(DMR_FindList(-1, "NoSuchDriver", dltDeviceDriver, 0, &hList), 0);
    EXPECT_EQ(hList, -1);
}

TEST_F(SettingsExports, FindListRefusesNullOutAndUnknownDriverHandle)
{
    open();
    // Takes up what opening the device has logged, so that the next newLog() shows the lines of
    // the null call.
    newLog();
    EXPECT_EQ(DMR_FindList(m_hDrv, "Base", dltSetting, 0, nullptr), -2029);
    EXPECT_EQ(lastErrorText(), "'pHList' is invalid(NULL)");
    EXPECT_NE(newLog().find("'pHList' is invalid(NULL)"), std::string::npos);
    int32_t hList = 1234;
    // The next number after the open handle stands for a handle that belongs to no device.
    EXPECT_EQ(DMR_FindList(m_hDrv + 1, "Base", dltSetting, 0, &hList), DMR_DEV_NOT_FOUND);
    EXPECT_EQ(lastErrorText(), withHandle("Driver handle('hDrv') 0x%08x does not refer to a valid device", m_hDrv + 1));
    EXPECT_EQ(hList, 1234);
}

struct DeleteListCase
{
    const char* name;
    const char* pName;
    int32_t type;
    // In the cases with a usable name this is the list the call might have deleted; for the null
    // name it is another user setting.
    const char* keptPath; // still present afterwards
};

class DeleteListRefused : public SettingsExports, public ::testing::WithParamInterface<DeleteListCase>
{
};

TEST_P(DeleteListRefused, DeletesNothing)
{
    const DeleteListCase& c = GetParam();
    open();
    // A marker in the last error: the refusal is told by the return value only and must leave this
    // text in place.
    kelvaneSetLastError(-1, "before");
    EXPECT_EQ(DMR_DeleteList(m_hDrv, c.pName, c.type), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "before");
    EXPECT_NE(byPath(c.keptPath), INVALID_ID);
}

// "Base" is protected for settings and for request controls, and so is a path that leads below it.
// "Mine" can be deleted as a setting, as the next test shows, but not when the kind is dltRequest.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeleteListRefused,
    ::testing::Values(
        DeleteListCase{"BaseSetting", "Base", dltSetting, "ImagingSubsystem/Setting/Base"},
        DeleteListCase{"NullName", nullptr, dltSetting, "ImagingSubsystem/Setting/Mine"},
        DeleteListCase{"PathBelowBase", "Base/Camera", dltSetting, "ImagingSubsystem/Setting/Base/Camera"},
        DeleteListCase{"RequestList", "Mine", dltRequest, "ImagingSubsystem/Setting/Mine"},
        DeleteListCase{"BaseRequestControl", "Base", dltRequestCtrl, "ImagingSubsystem/ImageRequestCtrl/Base"}),
    [](const ::testing::TestParamInfo<DeleteListCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsExports, DeleteListRemovesUserSetting)
{
    open();
    // The wrong handle comes first, and the check after it shows that nothing was removed on its
    // account.
    EXPECT_EQ(DMR_DeleteList(m_hDrv + 1, "Mine", dltSetting), DMR_DEV_NOT_FOUND);
    ASSERT_NE(byPath("ImagingSubsystem/Setting/Mine"), INVALID_ID);
    ASSERT_EQ(DMR_DeleteList(m_hDrv, "Mine", dltSetting), 0) << lastErrorText();
    EXPECT_EQ(byPath("ImagingSubsystem/Setting/Mine"), INVALID_ID);
    EXPECT_NE(byPath("ImagingSubsystem/Setting/Base"), INVALID_ID);
    // The second deletion finds no such list. This code differs from the one for protected names,
    // so a caller can tell the two apart.
    EXPECT_EQ(DMR_DeleteList(m_hDrv, "Mine", dltSetting), DMR_FEATURE_NOT_AVAILABLE);
}

TEST_F(SettingsExports, CreateSettingHandsBackTheWrittenHandle)
{
    open();
    // Starts at 0, so the -1 expected below must have been written by the call.
    int32_t hList = 0;
    ASSERT_EQ(DMR_CreateSetting(m_hDrv, "New", "Base", &hList), 0);
    EXPECT_EQ(hList, -1) << "the method wrote no handle";
    // These knobs steer method calls and not the device's lists, so they take effect on a device
    // that is already open.
    setKnob("zvArdex", "CREATED_HANDLE", "0x00420007");
    setKnob("zvArdex", "METHOD_RESULTS", "CreateRequestControl@iss=-2114");
    EXPECT_EQ(DMR_CreateRequestControl(m_hDrv, "Ctrl", "Base", &hList), DEV_CREATE_SETTING_FAILED);
    // The handle is passed on even when the method fails, so a caller cannot take a changed handle
    // as a sign of success.
    EXPECT_EQ(hList, 0x00420007) << "written whatever the result";
    EXPECT_EQ(DMR_CreateSetting(m_hDrv, "NoOut", "Base", nullptr), 0);
    // Refused before the driver is involved: the journal below has three calls for the four made
    // with a name and this one adds no line.
    EXPECT_EQ(DMR_CreateSetting(m_hDrv, nullptr, "Base", &hList), DMR_INVALID_PARAMETER);
    // Each line ends in h-1: the method is handed a start value of -1 and not what the caller's
    // variable held, which was 0 at the first call.
    EXPECT_EQ(journalWith("Call Methods/Create"),
              (std::vector<std::string>{"zvArdex Call Methods/CreateSetting@iss 'New' 'Base' h-1",
                                        "zvArdex Call Methods/CreateRequestControl@iss 'Ctrl' 'Base' h-1",
                                        "zvArdex Call Methods/CreateSetting@iss 'NoOut' 'Base' h-1"}));
}

TEST_F(SettingsExports, DefaultSettingsAndTransfers)
{
    open();
    EXPECT_EQ(DMR_SaveSettingToDefault(m_hDrv + 1, 0), DMR_DEV_NOT_FOUND) << "the device lookup comes first";
    // Scope 0 is refused for saving, while loading accepts it a few lines below.
    EXPECT_EQ(DMR_SaveSettingToDefault(m_hDrv, 0), DEV_INPUT_PARAM_INVALID);
    EXPECT_EQ(lastErrorText(), "Only 'sUser' is supported for the 'scope' parameter");
    // The scope is checked before the driver's method is called.
    EXPECT_TRUE(journalWith("SaveSettingsToDefault").empty());
    // The driver's own result reaches the caller: -2129 comes back as DMR_FILE_NOT_FOUND, and the
    // last error names the method and the number.
    setKnob("zvArdex", "METHOD_RESULTS", "LoadSettingsFromDefault@i=-2129");
    EXPECT_EQ(DMR_SaveSettingToDefault(m_hDrv, sUser), 0);
    EXPECT_EQ(DMR_LoadSettingFromDefault(m_hDrv, 0), DMR_FILE_NOT_FOUND);
    EXPECT_EQ(lastErrorText(), "Calling function 'LoadSettingsFromDefault@i' returned -2129");
    EXPECT_EQ(DMR_SaveSetting(m_hDrv, "Mine", kRAMStore, sUser), 0);
    EXPECT_EQ(DMR_LoadSetting(m_hDrv, "Mine", kRAMStore, sGlobal), 0);
    // Location and scope are passed through as numbers: kRAMStore is 16384, sUser 1 and sGlobal 0.
    // The refused save with scope 0 has no line.
    EXPECT_EQ(journalWith("Call Methods/"),
              (std::vector<std::string>{"zvArdex Call Methods/SaveSettingsToDefault@i",
                                        "zvArdex Call Methods/LoadSettingsFromDefault@i",
                                        "zvArdex Call Methods/SaveSettings@isii 'Mine' 16384 1",
                                        "zvArdex Call Methods/LoadSettings@isii 'Mine' 16384 0"}));
}

// Where the driver's automatic load looks for the setting of a device text.
std::string deviceSettingPath(const std::string& text)
{
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    const char* const pDataDir = std::getenv("VEXLOR_RIRUVUR_DATA_DIR");
    return std::string(pDataDir != nullptr ? pDataDir : "") + "/settings/" + text;
}

// A native device text names the setting where the driver's automatic load looks, not one in the working directory;
// a name with a path is passed as given.
TEST_F(SettingsExports, NativeDeviceTextNamesTheSettingsFolder)
{
    open();
    EXPECT_EQ(DMR_SaveSetting(m_hDrv, "VD000001", sfNative, sUser), 0);
    // ':' and '*' are each replaced by '#', so "a:b*c" is looked for as "a#b#c". Saving and
    // loading must translate alike, or a stored setting would not be found again.
    EXPECT_EQ(DMR_LoadSetting(m_hDrv, "a:b*c", sfNative, sGlobal), 0);
    // The separator marks this name as a path, so neither the folder nor the replacement of
    // characters is applied.
    EXPECT_EQ(DMR_SaveSetting(m_hDrv, "dir/Mine", sfNative, sUser), 0);
    EXPECT_EQ(
        journalWith("Call Methods/"),
        (std::vector<std::string>{"zvArdex Call Methods/SaveSettings@isii '" + deviceSettingPath("VD000001") + "' 1 1",
                                  "zvArdex Call Methods/LoadSettings@isii '" + deviceSettingPath("a#b#c") + "' 1 0",
                                  "zvArdex Call Methods/SaveSettings@isii 'dir/Mine' 1 1"}));
}

TEST_F(SettingsExports, MissingDriverMethodIsNotAvailable)
{
    // Only the one method is left out; the device still opens, and the gap shows when the method
    // is needed.
    setKnob("zvArdex", "OMIT", "SaveSettings@isii");
    open();
    EXPECT_EQ(DMR_SaveSetting(m_hDrv, "Mine", kRAMStore, sUser), DMR_FEATURE_NOT_AVAILABLE);
    EXPECT_EQ(lastErrorText(), "Requested function is not available");
}

TEST_F(SettingsExports, CameraDescriptionMethodsRunOnDescriptionsOnly)
{
    open();
    const HOBJ hCustom = byPath("CameraDescriptions/Custom");
    // A valid handle from the same device but from another branch of the tree: existing is not
    // enough, the list has to be a camera description.
    const HOBJ hSetting = byPath("ImagingSubsystem/Setting/Base");
    EXPECT_EQ(DMR_ExportCameraDescription(m_hDrv, static_cast<int32_t>(hSetting)), DMR_CAMERA_DESCRIPTION_INVALID);
    EXPECT_EQ(lastErrorText(), withHandle("The provided handle(0x%08x) does NOT reference a camera description",
                                          static_cast<int32_t>(hSetting)));
    EXPECT_EQ(DMR_ExportCameraDescription(m_hDrv, static_cast<int32_t>(hCustom)), 0);
    EXPECT_EQ(DMR_CopyCameraDescription(m_hDrv, static_cast<int32_t>(hCustom), "Copied"), 0);
    // A positive result of the driver's method counts as well: 7 is handed back unchanged and
    // noted in the last error.
    setKnob("zvArdex", "METHOD_RESULTS", "Import@i=7");
    EXPECT_EQ(DMR_ImportCameraDescription(m_hDrv, static_cast<int32_t>(hCustom)), 7);
    EXPECT_EQ(lastErrorText(), "Calling function 'Import@i' returned 7");
    EXPECT_EQ(DMR_CopyCameraDescription(m_hDrv, static_cast<int32_t>(hCustom), nullptr), DMR_INVALID_PARAMETER);
    // Neither the setting's handle nor the null name leads to a driver call, so just the three
    // accepted calls are listed.
    EXPECT_EQ(journalWith("Call Custom/"),
              (std::vector<std::string>{"zvArdex Call Custom/Export@i", "zvArdex Call Custom/Copy@is 'Copied'",
                                        "zvArdex Call Custom/Import@i"}));
}

TEST_F(SettingsExports, CameraDescriptionsAbsent)
{
    setKnob("zvArdex", "OMIT", "CameraDescriptions");
    open();
    // The handle 0 is of no account here: the absence of the whole list is reported before the
    // handle is judged.
    EXPECT_EQ(DMR_ExportCameraDescription(m_hDrv, 0), DMR_FEATURE_NOT_AVAILABLE);
    EXPECT_EQ(lastErrorText(), "Camera descriptions are not supported by this device");
}

TEST_F(SettingsExports, ControllerProgramsCollectedAtOpenOnly)
{
    open();
    const HOBJ hProgram = byPath("IOSubSystem/HardwareRealTimeController/Program1");
    // An existing list that is no controller program, to show that the handle is checked for its
    // kind.
    const HOBJ hOther = byPath("CameraDescriptions/Custom");
    EXPECT_EQ(DMR_LoadRTCtrProgram(m_hDrv, static_cast<int32_t>(hOther)), DEV_INVALID_RTC_NUMBER);
    EXPECT_EQ(lastErrorText(), withHandle("Invalid RTC handle(0x%08x)", static_cast<int32_t>(hOther)));
    EXPECT_EQ(DMR_SaveRTCtrProgram(m_hDrv, static_cast<int32_t>(hProgram)), 0);
    EXPECT_EQ(DMR_LoadRTCtrProgram(m_hDrv, static_cast<int32_t>(hProgram)), 0);
    // The methods are called on the program's own list, as its name in the journal shows. The
    // refused handle caused no call.
    EXPECT_EQ(journalWith("Call Program"),
              (std::vector<std::string>{"zvArdex Call Program1/Save@i", "zvArdex Call Program1/Load@i"}));
}

struct DigitalInputsCase
{
    const char* name;
    const char* omit;
    // The number of journal lines expected for the driver's update method: 1 if it exists,
    // otherwise 0.
    size_t updateCalls;
};

class UpdateDigitalInputs : public SettingsExports, public ::testing::WithParamInterface<DigitalInputsCase>
{
};

// A device without digital inputs is not an error: the call returns 0 whether the subsystem or
// just its method is absent.
TEST_P(UpdateDigitalInputs, CallsUpdateWhenPresent)
{
    const DigitalInputsCase& c = GetParam();
    if (c.omit != nullptr)
        setKnob("zvArdex", "OMIT", c.omit);
    open();
    // The method is made to return 9, yet the export below gives 0: this driver result is not
    // passed on to the caller.
    setKnob("zvArdex", "METHOD_RESULTS", "Update@v=9");
    EXPECT_EQ(DMR_UpdateDigitalInputs(m_hDrv), 0);
    EXPECT_EQ(journalWith("Call IOSubSystem/Update@v").size(), c.updateCalls);
    // Only the unknown handle is reported, so the device lookup comes before the question whether
    // there is anything to update.
    EXPECT_EQ(DMR_UpdateDigitalInputs(m_hDrv + 1), DMR_DEV_NOT_FOUND);
}

INSTANTIATE_TEST_SUITE_P(Cases, UpdateDigitalInputs,
                         ::testing::Values(DigitalInputsCase{"WithIOSubSystem", nullptr, 1},
                                           DigitalInputsCase{"WithoutIOSubSystem", "IOSubSystem", 0},
                                           DigitalInputsCase{"WithoutUpdateMethod", "Update@v", 0}),
                         [](const ::testing::TestParamInfo<DigitalInputsCase>& info) {
                             return std::string(info.param.name);
                         });

// Stored settings need no device: a list exported to the RAM store stands for them.
class StoredSettings : public QuandorTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up before the list is created and taken down after the list is
        // deleted, so the list lives entirely within it.
        QuandorTest::SetUp();
        ASSERT_EQ(zvPropListCreate(&m_hList, "StoredSettingsTest", 0, cfReadAccess | cfWriteAccess, 1), 0);
    }
    void TearDown() override
    {
        // Removes what a test may have left in the store, so that no setting reaches the next
        // test. The results are ignored because often there is nothing to delete.
        for (const char* name : {"MySet", "MySet_SettingHierarchy"})
            zvDeleteSetting(name, kRAMStore, sUser, 1);
        zvPropListDelete(m_hList, 1);
        QuandorTest::TearDown();
    }
    // The content does not matter to these tests, so the same list is exported under whatever name
    // is needed.
    void store(const char* name) { ASSERT_EQ(zvPropListExport(m_hList, name, kRAMStore, sUser, 1), 0); }

    HOBJ m_hList = INVALID_ID;
};

TEST_F(StoredSettings, DeleteSettingRemovesHierarchyCompanionFirst)
{
    store("MySet");
    store("MySet_SettingHierarchy");
    // These queries return 0 when the setting exists and an error code otherwise; they must not be
    // read as a boolean.
    EXPECT_EQ(DMR_IsSettingAvailable("MySet_SettingHierarchy", kRAMStore, sUser), 0);
    ASSERT_EQ(DMR_DeleteSetting("MySet", kRAMStore, sUser), 0) << lastErrorText();
    EXPECT_NE(zvDoesSettingExist("MySet", kRAMStore, sUser, 1), 0);
    // Deleting "MySet" alone has to take the companion with it, whose name is the setting's name
    // plus "_SettingHierarchy".
    EXPECT_NE(zvDoesSettingExist("MySet_SettingHierarchy", kRAMStore, sUser, 1), 0);
}

TEST_F(StoredSettings, DeleteSettingWithoutCompanionKeepsLastError)
{
    store("MySet");
    kelvaneSetLastError(-1, "before");
    ASSERT_EQ(DMR_DeleteSetting("MySet", kRAMStore, sUser), 0);
    // Most settings need not have a companion, so failing to find one must not replace the error
    // text the caller had before.
    EXPECT_EQ(lastErrorText(), "before");
    EXPECT_NE(DMR_IsSettingAvailable("MySet", kRAMStore, sUser), 0);
}

// What the driver stored for a device text is found and deleted by that text; a file of that name in the working
// directory is neither.
TEST_F(StoredSettings, NativeDeviceTextIsFoundAndDeletedInTheSettingsFolder)
{
    // A leading '.' becomes '#' as well.
    const std::string stored = deviceSettingPath("#.#evil");
    // With an empty text the path is the folder itself. It has to exist before the export below
    // can write into it, and an existing folder is no error.
    std::filesystem::create_directories(deviceSettingPath(""));
    // Stored through the property tree under the finished path, so the translation of the device
    // text is done by the calls under test alone. "..#evil" becomes "#.#evil": only the first dot
    // is replaced.
    ASSERT_EQ(zvPropListExport(m_hList, stored.c_str(), sfNative, sUser, 1), 0);
    // The file that the untranslated name would reach in the working directory. If the text were
    // used as given, this file would be found and deleted instead.
    const std::string planted = std::filesystem::current_path().string() + "/..#evil.xml";
    std::ofstream(planted) << "<?xml version=\"1.0\"?>";
    EXPECT_EQ(DMR_IsSettingAvailable("..#evil", sfNative, sUser), 0) << lastErrorText();
    EXPECT_EQ(DMR_DeleteSetting("..#evil", sfNative, sUser), 0) << lastErrorText();
    // The tree adds ".xml" to the path it is given, so the file on disk carries that ending.
    EXPECT_FALSE(std::filesystem::exists(stored + ".xml"));
    EXPECT_TRUE(std::filesystem::exists(planted));
    // The planted file still exists at this point, so a lookup in the working directory would
    // wrongly succeed.
    EXPECT_NE(DMR_IsSettingAvailable("..#evil", sfNative, sUser), 0);
    // It lies in the working directory, which the fixture's clean-up of the RAM store does not
    // cover.
    std::filesystem::remove(planted);
}

TEST_F(StoredSettings, MissingSettingGivesTheTreesCodeAndText)
{
    EXPECT_EQ(DMR_IsSettingAvailable("MySet", kRAMStore, sUser), KELVANE_LIST_CANT_ACCESS_DATA);
    EXPECT_EQ(lastErrorCode(), KELVANE_LIST_CANT_ACCESS_DATA);
    // The text shows location and scope in hex: 0x00004000 is kRAMStore and 0x00000001 is sUser.
    EXPECT_EQ(lastErrorText(),
              "The setting 'MySet' does not exist at storage location 0x00004000 with scope 0x00000001");
    EXPECT_NE(DMR_DeleteSetting("MySet", kRAMStore, sUser), 0);
    EXPECT_FALSE(lastErrorText().empty());
    // A null name has a code of its own, different from the one for a setting that does not exist.
    EXPECT_EQ(DMR_DeleteSetting(nullptr, kRAMStore, sUser), KELVANE_INVALID_INPUT_PARAMETER);
}

} // namespace
} // namespace quandortest
