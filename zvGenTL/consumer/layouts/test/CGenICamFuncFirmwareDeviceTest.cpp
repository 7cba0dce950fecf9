// The firmware update of the "GenICam" layout on a file device of the scripted producer: the image travels through
// the file-access registers, the reset takes the device off its interface's list, a connection pass like the
// enumerator's sees it go and come back, and the user sets return.
#include "genICamFuncFixture.h"

#include "firmwareArchiveFixture.h"
#include "gentlconsumer/pollingScopes.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using namespace treecalls;

constexpr int32_t kStateAbsent = 0;
constexpr int32_t kStatePresent = 1;

std::string fileDeviceFeatureList()
{
    std::string features;
    for (const std::string& name : CScriptedProducerClient::fileDeviceFeatures())
        features += "<pFeature>" + name + "</pFeature>";
    return features;
}

// An image that is no multiple of the access buffer, with bytes that show a shifted block.
std::string firmwareImage()
{
    std::string image(3 * SCRIPTED_FILE_ACCESS_BUFFER_SIZE + 77, '\0');
    for (size_t index = 0; index < image.size(); ++index)
        image[index] = static_cast<char>((index * 131 + 7) & 0xFF);
    return image;
}

class GenICamFuncFirmwareDeviceTest : public GenICamFuncTest
{
protected:
    void TearDown() override
    {
        GenICamFuncTest::TearDown();
        std::error_code ignored;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ignored);
    }

    // The layout over a file device that stays away for updatesAway device-list updates after its reset.
    TestGenICamFunc& buildOnFileDevice(uint32_t updatesAway)
    {
        useProducer("full");
        client().setStreamCount(kPelkanDeviceID, 0);
        client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID, DEVICE_INFO_TLTYPE,
                         ScriptedValue::text("GEV"));
        describeModules(0);
        CameraOptions options;
        options.extra = CScriptedProducerClient::fileDeviceXml();
        options.extraFeatures = fileDeviceFeatureList();
        client().setDescription(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, "cam.xml",
                                describe({}, layoutCameraXml(options), {"AcquisitionControl"}));
        client().setFileDevice(kPelkanDeviceID, updatesAway);
        setRegister32(kPixelFormatAddress, kMono8);
        DetectedDeviceInfo info = makeInfo();
        info.version = "1.0";
        DevicePelkan& device = makeDevice(info);
        device.UpdateDescriptionFileLocations();
        m_pDevice = &device;
        TestDriverConfig config;
        config.pLogWriter = &m_log;
        config.makeDeviceHead = [this](CDriver* pDriver) {
            auto pFunc = std::make_unique<TestGenICamFunc>(pDriver);
            m_pFunc = pFunc.get();
            return pFunc;
        };
        m_pDriver = std::make_unique<TestDriver>(device, config);
        func().RegisterSystemSettings();
        // Every pause of the update is one pass of the connection handling.
        func().SetFirmwareUpdateHooks(FirmwareUpdateHooks{[this](uint32_t ms) {
                                                              m_sleeps.push_back(ms);
                                                              connectionPass();
                                                          },
                                                          {},
                                                          {}});
        return func();
    }

    // What the enumerator does with the device on one pass: the interface's list is updated; a device missing
    // from it is removed, one on it is validated.
    void connectionPass()
    {
        const IF_HANDLE hInterface = m_enumerator.interfaces.at(kPelkanInterfaceID);
        bool8_t changed = 0;
        ASSERT_EQ(producer().pIFUpdateDeviceList_(hInterface, &changed, 0), GC_ERR_SUCCESS);
        uint32_t count = 0;
        ASSERT_EQ(producer().pIFGetNumDevices_(hInterface, &count), GC_ERR_SUCCESS);
        bool isListed = false;
        for (uint32_t index = 0; index < count; ++index) {
            char id[64] = {};
            size_t size = sizeof(id);
            ASSERT_EQ(producer().pIFGetDeviceID_(hInterface, index, id, &size), GC_ERR_SUCCESS);
            isListed = isListed || std::string(id) == kPelkanDeviceID;
        }
        m_passes.push_back(isListed);
        if (isListed)
            m_pDevice->ValidateConnection("");
        else
            m_pDevice->OnDeviceRemoved();
    }

    HOBJ firmwareList() { return func().GetFirmwareUpdate().GetFirmwareUpdateList(); }
    std::string status() { return CComponentAccessor(treecalls::entryOf(firmwareList(), 10)).readString(); }

    void useArchive(const std::string& image)
    {
        m_root = ::testing::TempDir() + "gcfwdev_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(m_root);
        const std::string path = m_root + "/fw" + std::to_string(++m_archiveCount) + ".zvu";
        writeArchive(path, {{"packageDescription.xml",
                             packageDescription({{"camera.fw", "1.0.1.0", {{"KRV*", "0.0", "99.0"}}}})},
                            {"camera.fw", image}});
        writeString(treecalls::entryOf(firmwareList(), CGenICamFirmwareFiles::kFirmwareFileNameIndex), path);
    }

    // The user sets as the device stores them (the factory's first).
    std::vector<uint32_t> storedUserSets() const
    {
        const std::string bytes = m_pClient->readRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID,
                                                           SCRIPTED_FILE_USER_SET_STORE, 4 * SCRIPTED_FILE_USER_SET_COUNT);
        std::vector<uint32_t> values;
        for (size_t offset = 0; offset + 4 <= bytes.size(); offset += 4)
            values.push_back(fromLittleEndian(bytes.substr(offset, 4)));
        return values;
    }

    // Stores value as user set on the device through the node map.
    void saveUserSet(const char* pSet, int64_t value)
    {
        GenApi::CNodeMapRef& nodeMap = func().GetGenICamAdapter()->GetNodeMap();
        GenApi::CEnumerationPtr(nodeMap._GetNode("UserSetSelector"))->FromString(pSet);
        GenApi::CIntegerPtr(nodeMap._GetNode("UserValue"))->SetValue(value);
        GenApi::CCommandPtr(nodeMap._GetNode("UserSetSave"))->Execute();
    }

    int callUpdateMethod()
    {
        int64_t result = -1;
        const int callResult = zvMethCall(treecalls::entryOf(firmwareList(), 0), nullptr, 0, &result, 1);
        EXPECT_EQ(callResult, 0);
        return static_cast<int>(result);
    }

    int32_t state() const { return readInt32(entryOf(*m_pDevice, DevicePelkan::eiState)); }

    std::vector<uint32_t> m_sleeps;
    std::vector<bool> m_passes;
    std::string m_root;
    int m_archiveCount = 0;
};

struct DeviceUpdateCase
{
    const char* name;
    int32_t keepUserSets;
    uint32_t updatesAway;
    int result;
    const char* status;
    std::vector<uint32_t> userSetsAfter;
    // Device-list passes: whether the device was listed on each.
    std::vector<bool> passes;
};

void PrintTo(const DeviceUpdateCase& c, std::ostream* pOut)
{
    *pOut << c.name;
}

class FileDeviceUpdate : public GenICamFuncFirmwareDeviceTest, public ::testing::WithParamInterface<DeviceUpdateCase>
{
};

TEST_P(FileDeviceUpdate, MovesTheImageAndRestartsTheDevice)
{
    const DeviceUpdateCase& c = GetParam();
    buildOnFileDevice(c.updatesAway);
    const std::string image = firmwareImage();
    useArchive(image);
    writeInt32(treecalls::entryOf(firmwareList(), 6), c.keepUserSets);
    saveUserSet("UserSet1", 11);
    saveUserSet("UserSet2", 22);
    ASSERT_EQ(storedUserSets(), (std::vector<uint32_t>{0, 11, 22}));
    PollingThreadControl control(*func().GetGenICamAdapter());
    control.SetInterval(333);

    EXPECT_EQ(callUpdateMethod(), c.result) << status();

    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(client().deviceFile(kPelkanDeviceID, "DeviceFirmware"), image);
    EXPECT_EQ(client().deviceFile(kPelkanDeviceID, "DeviceFirmware", true), image);
    EXPECT_EQ(writesAt(SCRIPTED_FILE_DEVICE_RESET), std::vector<uint32_t>{1});
    EXPECT_EQ(storedUserSets(), c.userSetsAfter);
    EXPECT_EQ(m_passes, c.passes);
    EXPECT_EQ(state(), c.result == 0 ? kStatePresent : kStateAbsent);
    EXPECT_TRUE(control.IsActive());
    EXPECT_EQ(control.GetInterval(), 333u);
}

const std::vector<bool> kAwayOnce{false, true};
const std::vector<bool> kNeverBack = [] {
    // Phase 1 sees the device gone after one pass; phase 2 gives up after 182 readings, 181 passes.
    return std::vector<bool>(182, false);
}();

INSTANTIATE_TEST_SUITE_P(
    Cases, FileDeviceUpdate,
    ::testing::Values(
        DeviceUpdateCase{"UserSetsKept", 1, 1, 0, "Firmware update finished successfully.", {0, 11, 22}, kAwayOnce},
        DeviceUpdateCase{"UserSetsDropped", 0, 1, 0, "Firmware update finished successfully.", {0, 0, 0},
                         kAwayOnce},
        DeviceUpdateCase{"AwayForTwoPasses", 1, 2, 0, "Firmware update finished successfully.", {0, 11, 22},
                         {false, false, true}},
        DeviceUpdateCase{"NeverBack", 1, 100000, -2136,
                         "ERROR: The device did not reappear within the expected duration", {0, 0, 0}, kNeverBack}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GenICamFuncFirmwareDeviceTest, TheFileDeviceKeepsItsFilesAcrossAReset)
{
    buildOnFileDevice(1);
    const std::string image = firmwareImage();
    useArchive(image);
    ASSERT_EQ(callUpdateMethod(), 0) << status();
    // A second update over the first: the file is written anew, not appended to.
    const std::string shorter = image.substr(0, 100);
    useArchive(shorter);
    m_passes.clear();
    EXPECT_EQ(callUpdateMethod(), 0) << status();
    EXPECT_EQ(client().deviceFile(kPelkanDeviceID, "DeviceFirmware"), shorter);
    EXPECT_EQ(m_passes, kAwayOnce);
}

} // namespace
} // namespace zv::test
