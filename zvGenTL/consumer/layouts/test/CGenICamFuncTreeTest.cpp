/*
 * Checks the component tree that the GenICam function object builds over a scripted GenTL
 * producer: the Camera list, the chunk list in the request info, the data for generated classes
 * and the cached format classes. Most tests call build(), with options where the default camera
 * description does not fit, then have the feature lists created, and look entries up by name from
 * GetCameraList(). Device state is changed behind the tree's back, through setRegister32 or the
 * scripted client. What the tree then reports, and how many port reads the client counted, shows
 * whether a value came from the device or from a cache.
 */
#include "genICamFuncFixture.h"

#include "driverframework/deviceControl.h"

#include <string>
#include <tuple>
#include <vector>

namespace zv::test {
namespace {

using namespace treecalls;

TEST_F(GenICamFuncTest, BuildsCameraWithGenICamGenTLAndTheTimeout)
{
    build();
    const HOBJ hCamera = func().GetCameraList();
    ASSERT_NE(hCamera, INVALID_ID);
    // The bits under kIndexMask hold an entry's position in its list, so positions can be compared
    // without knowing which list the handle belongs to.
    EXPECT_EQ(hCamera & kIndexMask, CGenICamFunc::kSettingCameraIndex);
    func().CreateFeatureLists(hCamera);

    EXPECT_EQ(entryNames(hCamera), (std::vector<std::string>{"GenICam", "GenTL", "ImageRequestTimeout_ms"}));
    const HOBJ hGenICam = child(hCamera, "GenICam");
    const HOBJ hGenTL = child(hCamera, "GenTL");
    EXPECT_EQ(hGenICam & kIndexMask, 0u);
    EXPECT_EQ(hGenTL & kIndexMask, 1u);
    EXPECT_EQ(child(hCamera, "ImageRequestTimeout_ms") & kIndexMask, 2u);
    // The function object reports the timeout's position itself, and it has to agree with the
    // tree: after GenICam at 0 and GenTL at 1 the timeout is at 2.
    EXPECT_EQ(func().GetTimeoutPropertyIndex(), 2u);
    EXPECT_EQ(entryNames(hGenTL), (std::vector<std::string>{"Device", "DataStreams"}));
    const HOBJ hStreams = child(hGenTL, "DataStreams");
    EXPECT_EQ(entryNames(hStreams), (std::vector<std::string>{"Stream0", "Stream1"}));

    // The comparison covers the low byte of the flags, so a difference in higher bits does not
    // fail here. The GenICam list is checked for one flag instead: cfDisallowSerialize must be
    // clear, or its features would drop out of saved settings.
    EXPECT_EQ(getParam(hGenTL, pidFlags).value.uintRep & 0xFF, 0x83u);
    EXPECT_EQ(getParam(hStreams, pidFlags).value.uintRep & 0xFF, 0x83u);
    EXPECT_EQ(getParam(hGenICam, pidFlags).value.uintRep & cfDisallowSerialize, 0u);
    EXPECT_EQ(CComponentAccessor(hCamera).getStringParam(pidDocString),
              "This list contains features to control the device");
    EXPECT_EQ(CComponentAccessor(hGenICam).getStringParam(pidDocString),
              "This list contains all features that have been extracted from the GenICam description file of the "
              "device");
    EXPECT_EQ(CComponentAccessor(hGenTL).getStringParam(pidDocString),
              "This list contains all 'Device' and 'DataStream' module specific GenICam GenTL related features that "
              "have been extracted from the GenTL producers GenICam description files");
    EXPECT_EQ(CComponentAccessor(hStreams).getStringParam(pidDocString),
              "This list contains one or multiple lists with features to control the different data streams of this "
              "driver instance");
    EXPECT_EQ(CComponentAccessor(hGenICam).getStringParam(pidContentDescriptor),
              "Features extracted from the GenICam description file of the device");
    EXPECT_EQ(entryNames(hGenICam), std::vector<std::string>{"AcquisitionControl"});
    EXPECT_EQ(readInt32(child(hCamera, "ImageRequestTimeout_ms")), 0);
}

TEST_F(GenICamFuncTest, ChunkInfoFeaturesStayOutOfTheGenICamList)
{
    CameraOptions options;
    // The feature and its category are added to the camera description together, so the node map
    // does contain ChunkWidth. Its absence from the list is then the work of the list builder and
    // not of a missing node.
    options.extra = integerXml("ChunkWidth", 0x90, "RO") +
                    "<Category Name=\"ChunkDataControl\"><pFeature>ChunkWidth</pFeature></Category>";
    // The chunk category is a root category of its own here.
    useProducer("full");
    build(options);
    func().CreateFeatureLists(func().GetCameraList());
    const HOBJ hGenICam = child(func().GetCameraList(), "GenICam");
    // The lookup starts at the GenICam list and is not limited to its direct entries, so a
    // ChunkWidth inside a nested category would be found as well.
    EXPECT_EQ(CComponentAccessor(hGenICam).findComponent("ChunkWidth", 0, -1), INVALID_ID);
}

TEST_F(GenICamFuncTest, SettingsExportLeavesTheGenTLListsOut)
{
    build();
    func().CreateFeatureLists(func().GetCameraList());
    const CComponentAccessor camera(func().GetCameraList());
    // The running test's name is part of the setting name, which keeps the stored setting apart
    // from one another test might leave under the same prefix.
    const std::string name =
        std::string("gcExport_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const HOBJ hTimeout = child(func().GetCameraList(), "ImageRequestTimeout_ms");
    // The exported value is 700, and 5 is written after the export. Reading 700 at the end
    // therefore proves that the load took place, which an unchanged value could not.
    writeInt32(hTimeout, 700);
    camera.exportToFile(name, sfRAM, 0);
    writeInt32(hTimeout, 5);
    // Deleting the GenTL lists must not keep the stored setting from loading: it does not hold them.
    CComponentAccessor(child(func().GetCameraList(), "GenTL")).deleteList();
    camera.updateFromFile(name, sfRAM, 0);
    EXPECT_EQ(readInt32(hTimeout), 700);
    // Loading the setting must not bring the deleted list back either.
    EXPECT_EQ(child(func().GetCameraList(), "GenTL"), INVALID_ID);
    // The setting is stored under its name and not in the camera list, so it is deleted by name
    // before the test ends.
    zvDeleteSetting(name.c_str(), sfRAM, 0, 1);
}

TEST_F(GenICamFuncTest, GeneratedClassesCoverEveryListAndTheFirstStreamWithItsPrefix)
{
    build();
    func().CreateFeatureLists(func().GetCameraList());
    CodeGenerationData data;
    func().WriteInfoListCode(data);
    const HOBJ hStream0 = child(child(child(func().GetCameraList(), "GenTL"), "DataStreams"), "Stream0");
    // The class for a stream is expected under the name of the first entry in the Stream0 list.
    // The name is read from the tree, so the test does not depend on what the producer's stream
    // description calls it.
    const std::string firstOfStream0 = CComponentAccessor(firstEntryOf(hStream0)).getStringParam(pidName);
    std::vector<std::tuple<std::string, bool, std::string>> classes;
    for (const GeneratedFeatureInfo& info : data.classes)
        classes.emplace_back(info.className, info.hasSettingName, info.indexPrefix);
    // One class is expected for each list of features, in tree order. The default build has
    // Stream0 and Stream1, yet one class stands for both: its prefix "Stream" is joined with an
    // index when the generated code runs.
    EXPECT_EQ(classes, (std::vector<std::tuple<std::string, bool, std::string>>{
                           {"AcquisitionControl", true, ""}, {"Device", true, ""}, {firstOfStream0, true, "Stream"}}));
    // The checks below index the vector up to 2, so a wrong count has to end the test here.
    ASSERT_EQ(data.classes.size(), 3u);
    // Both statements are searched as one string, which also fixes their order: the locator is
    // first bound to the device and the setting, and then narrowed to the list found by name.
    EXPECT_NE(data.classes[0].locatorCode.find("locator(pDev, dltSetting, settingName);\n"
                                               "\t\tlocator = Vexlor::acquire::DeviceComponentLocator("
                                               "locator.findComponent( \"AcquisitionControl\" ));"),
              std::string::npos)
        << data.classes[0].locatorCode;
    // The index is appended at run time, so index 1 yields "Stream1" and the one class reaches
    // every stream.
    EXPECT_NE(data.classes[2].locatorCode.find("oss << \"Stream\" << index;"), std::string::npos)
        << data.classes[2].locatorCode;
    // A mirrored list's members come from its category in the node map, commands bound as their methods.
    EXPECT_NE(data.classes[0].members.find("\tPropertyI64 width;\n"), std::string::npos) << data.classes[0].members;
    EXPECT_NE(data.classes[0].bindings.find("locator.bindComponent( triggerSoftware, \"TriggerSoftware@i\" );"),
              std::string::npos)
        << data.classes[0].bindings;
}

TEST_F(GenICamFuncTest, ChunkDataLandsAtEntryTenOfTheRequestInfo)
{
    CameraOptions options;
    options.extra =
        integerXml("ChunkWidth", 0x90, "RO") + integerXml("ChunkHeight", 0x94, "RO") +
        "<Category Name=\"ChunkDataControl\"><pFeature>ChunkWidth</pFeature><pFeature>ChunkHeight</pFeature>"
        "</Category>";
    build(options);
    // The chunk list belongs to the requests and not to the camera, so the test starts from the
    // Info list of the driver's request template.
    const HOBJ hInfo = CComponentAccessor(m_pDriver->GetRequestTemplate()).findComponent("Info", 0, 1);
    ASSERT_NE(hInfo, INVALID_ID);
    RequestInfoItems items;
    // The call registers straight into the given Info list. CreateFeatureLists is not needed for
    // it.
    func().RegisterAdditionalRequestProperties(hInfo, items);
    const HOBJ hChunk = child(hInfo, "ChunkData");
    ASSERT_NE(hChunk, INVALID_ID);
    // The entry has a fixed position in the Info list, whatever number of entries stands before
    // it.
    EXPECT_EQ(hChunk & kIndexMask, CGenICamFunc::kChunkDataInfoIndex);
    // The entries keep the order in which the category names its features.
    EXPECT_EQ(entryNames(hChunk), (std::vector<std::string>{"ChunkWidth", "ChunkHeight"}));
}

TEST_F(GenICamFuncTest, RawFormatIsWorkedOutOnceThenCached)
{
    build();
    EXPECT_EQ(func().GetRawFormat(), 1u);
    // A later change of the camera's format does not reach the cached class.
    setRegister32(kPixelFormatAddress, 0x01080009);
    // Invalidation makes the node map read the register again. The 1 that follows can therefore
    // not be blamed on a stale node: it is the class kept by the function object.
    func().GetGenICamAdapter()->InvalidateNodes();
    EXPECT_EQ(func().GetRawFormat(), 1u);
    // The pixel format callback derives the class again.
    func().OnPixelFormatChanged(nullptr);
    // The register has held 0x01080009 since before the last check, so the change from 1 to 0 is
    // due to the callback alone.
    EXPECT_EQ(func().GetRawFormat(), 0u);
}

// The Bayer conversion stage demosaics in its automatic mode when the transfer format is 2 or 3: before, the
// layout answered with the pixel format, so a Mono16 camera (ibpfMono16 = 2) was demosaiced and a Bayer camera was
// not.
TEST_F(GenICamFuncTest, TransferFormatIsTheRawColourClass)
{
    CameraOptions options;
    // The fixture's own PixelFormat node is left out because the extra XML defines one of the same
    // name with three formats.
    options.omitted = {"PixelFormat"};
    options.extra = intRegXml("PixelFormatReg", kPixelFormatAddress) +
                    "<Enumeration Name=\"PixelFormat\"><EnumEntry Name=\"Mono8\"><Value>17301505</Value></EnumEntry>"
                    "<EnumEntry Name=\"Mono16\"><Value>17825799</Value></EnumEntry>"
                    "<EnumEntry Name=\"BayerRG8\"><Value>17301513</Value></EnumEntry>"
                    "<pValue>PixelFormatReg</pValue></Enumeration>";
    build(options);
    // The cases are the enumeration's values in hexadecimal: 17301505 is 0x01080001 (Mono8),
    // 17825799 is 0x01100007 (Mono16) and 17301513 is 0x01080009 (BayerRG8). Both mono formats
    // share class 1 although their pixel sizes differ.
    const struct
    {
        uint32_t pixelFormat;
        int transferFormat;
    } cases[] = {{0x01080001, 1}, {0x01100007, 1}, {0x01080009, 2}};
    for (const auto& c : cases) {
        // All cases run in one test, so the trace puts the pixel format into a failure message.
        SCOPED_TRACE(c.pixelFormat);
        setRegister32(kPixelFormatAddress, c.pixelFormat);
        // Both steps are needed in each pass. The invalidation lets the node see the new register
        // value, and the callback replaces the cached class. Without the callback the Bayer case
        // would still get the 1 of the mono case before it.
        func().GetGenICamAdapter()->InvalidateNodes();
        func().OnPixelFormatChanged(nullptr);
        EXPECT_EQ(static_cast<int>(func().GetTransferFormat(m_pDriver->GetSettingTemplate())), c.transferFormat);
    }
}

TEST_F(GenICamFuncTest, DeviceModuleReadsReachThePortAgainAfterInvalidation)
{
    build();
    func().CreateFeatureLists(func().GetCameraList());
    ASSERT_NE(func().GetDeviceModuleAdapter(), nullptr);
    const HOBJ hDevice = child(child(func().GetCameraList(), "GenTL"), "Device");
    // The first readable integer of the module's tree.
    HOBJ hFeature = INVALID_ID;
    // The lists still to be searched. Nested lists found on the way are added at the back and
    // taken from there, so the walk needs no recursion and ends when a feature is found or no list
    // is left.
    std::vector<HOBJ> pending{hDevice};
    while (!pending.empty() && hFeature == INVALID_ID) {
        const HOBJ hList = pending.back();
        pending.pop_back();
        // Siblings are followed until the handle is INVALID_ID or has no component behind it. A
        // next-sibling handle is not enough on its own to prove that an entry exists.
        for (HOBJ hEntry = firstEntryOf(hList); hEntry != INVALID_ID && hasComponentAt(hEntry);
             hEntry = getHandleParam(hEntry, pidNextSibling)) {
            const uint32_t type = getParam(hEntry, pidType).value.uintRep;
            if (type == 0x20000)
                pending.push_back(hEntry);
            else if (hasFlag(hEntry, cfReadAccess)) {
                // The break leaves the inner loop, and the outer condition then sees the handle
                // and stops too.
                hFeature = hEntry;
                break;
            }
        }
    }
    // A tree without a readable feature would make the read counts below meaningless.
    ASSERT_NE(hFeature, INVALID_ID);
    // This read warms the cache before counting starts. The count taken after the next read is the
    // baseline that the read after the arrival event has to exceed.
    std::ignore = CComponentAccessor(hFeature).readValueAsString();
    const size_t before = client().callCount("GCReadPort");
    std::ignore = CComponentAccessor(hFeature).readValueAsString();
    const size_t cached = client().callCount("GCReadPort");
    // The arrival event is what invalidates the module's nodes. The value itself does not change,
    // so only the number of port reads can show it.
    EXPECT_EQ(func().DeviceControl(dcArrival, nullptr, 0), 0);
    std::ignore = CComponentAccessor(hFeature).readValueAsString();
    EXPECT_GT(client().callCount("GCReadPort"), cached);
    EXPECT_GE(cached, before);
}

// A driver that does not own its device end.
class PlainDriver : public CDriver
{
public:
    PlainDriver(DeviceBase& device, const ILogMsgWriter* pLog) : CDriver(device, Options{pLog, 1}) {}
};

TEST_F(GenICamFuncTest, DeviceModuleChangeMethodGoesWithTheLayout)
{
    // The device is put together by hand here instead of through build(), because the driver has
    // to outlive the function object. The producer is scripted completely before the device is
    // made from it.
    useProducer("full");
    // Without streams the scripted modules are the device module and the remote device, and the
    // method under test belongs to the first.
    client().setStreamCount(kPelkanDeviceID, 0);
    client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID, DEVICE_INFO_TLTYPE,
                     ScriptedValue::text("GEV"));
    describeModules(0);
    client().setDescription(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, "cam.xml",
                            describe({}, layoutCameraXml({}), {"AcquisitionControl"}));
    setRegister32(kPixelFormatAddress, kMono8);
    DevicePelkan& device = makeDevice(makeInfo());
    device.UpdateDescriptionFileLocations();
    PlainDriver driver(device, &m_log);
    // A unique_ptr lets the test end the life of the function object at a chosen point while the
    // driver, a local declared before it, stays.
    auto pFunc = std::make_unique<TestGenICamFunc>(&driver);
    pFunc->CreateFeatureLists(pFunc->GetCameraList());
    const HOBJ hMethod = pFunc->GetDeviceModuleMethod();
    ASSERT_NE(hMethod, INVALID_ID);
    // The method must be there first, or its absence at the end would prove nothing.
    EXPECT_TRUE(existsAt(hMethod));
    // The handle was copied out earlier, so it can still be asked for after the object that
    // registered the method is gone.
    pFunc->ReleaseInternalBuffers();
    pFunc.reset();
    // The driver lives on; the method that called into the module's adapter does not.
    EXPECT_FALSE(hasComponentAt(hMethod));
}

TEST_F(GenICamFuncTest, ListAccessBuildsTheFeatureListsUnderCamera)
{
    build({}, 2);
    // CreateFeatureLists is deliberately not called: asking for list access has to build the lists
    // by itself. No list is passed in, and they still appear under Camera.
    func().InitExternalListAccess(INVALID_ID);
    const HOBJ hGenTL = child(func().GetCameraList(), "GenTL");
    EXPECT_NE(child(func().GetCameraList(), "GenICam"), INVALID_ID);
    ASSERT_NE(hGenTL, INVALID_ID);
    EXPECT_EQ(entryNames(child(hGenTL, "DataStreams")).size(), 2u);
}

// The stream description in the test below spells this address out as 0x10, so the two have to be
// changed together.
constexpr uint64_t kStreamValueAddress = 0x10;

// A writable feature of a data stream's description is offered with access and reads and writes the stream's
// registers through the stream's port: the port name the producer reports connects the description to it.
TEST_F(GenICamFuncTest, DataStreamFeaturesReadAndWriteThroughTheStreamPort)
{
    // The hook is set before build(), so that the description and the register content are in
    // place when the streams are set up.
    m_beforeStreams = [this] {
        client().setDescription(
            SCRIPTED_MODULE_STREAM, streamID(0), "StreamModule.xml",
            "<RegisterDescription ModelName=\"ScriptedStream\" VendorName=\"Scripted\">"
            "<Category Name=\"Root\"><pFeature>StreamControl</pFeature></Category>"
            "<Category Name=\"StreamControl\"><pFeature>StreamValue</pFeature></Category>"
            "<IntReg Name=\"StreamValue\"><Address>0x10</Address><Length>4</Length><AccessMode>RW</AccessMode>"
            "<pPort>Device</pPort><Cachable>NoCache</Cachable><Sign>Unsigned</Sign>"
            "<Endianess>LittleEndian</Endianess></IntReg><Port Name=\"Device\"/></RegisterDescription>");
        // The register starts at 7, a value that a default of zero could not pass for.
        client().setRegisters(SCRIPTED_MODULE_STREAM, streamID(0), kStreamValueAddress, littleEndian(7));
    };
    build({}, 1);
    func().CreateFeatureLists(func().GetCameraList());
    const HOBJ hStream = child(child(child(func().GetCameraList(), "GenTL"), "DataStreams"), "Stream0");
    ASSERT_NE(hStream, INVALID_ID);
    // StreamValue sits inside the StreamControl category, one level below the stream's list, so it
    // is searched for and not taken as a direct entry.
    const HOBJ hValue = CComponentAccessor(hStream).findComponent("StreamValue", 0, -1);
    ASSERT_NE(hValue, INVALID_ID);
    EXPECT_TRUE(hasFlag(hValue, cfReadAccess));
    EXPECT_TRUE(hasFlag(hValue, cfWriteAccess));
    // A feature that could not reach its port would lose its access, so these flags already show
    // that the description is connected.
    EXPECT_FALSE(hasFlag(hValue, cfInvisible));
    EXPECT_EQ(readInt64(hValue), 7);
    writeInt64(hValue, 9);
    // The producer's registers are read directly. A read through the property could not tell a
    // written register from a value kept in the tree.
    EXPECT_EQ(client().readRegisters(SCRIPTED_MODULE_STREAM, streamID(0), kStreamValueAddress, 4), littleEndian(9));
    // A write the producer refuses reaches the caller; the register keeps its value.
    client().injectError("GCWritePort", 0, GC_ERR_IO);
    // The value 11 differs from the stored 9, so the register check that follows would notice a
    // write that got through despite the error.
    EXPECT_THROW(writeInt64(hValue, 11), Ezv);
    EXPECT_EQ(client().readRegisters(SCRIPTED_MODULE_STREAM, streamID(0), kStreamValueAddress, 4), littleEndian(9));
}

} // namespace
} // namespace zv::test
