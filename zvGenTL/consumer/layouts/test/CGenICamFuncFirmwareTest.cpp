/*
 * Drives UpdateFirmware and VerifyFirmwareChecksum of the layout over a scripted camera that
 * reports version 1.0, with the family flows replaced by recorders so that no image is written to
 * a device. A test first builds the layout, which creates the firmware list, then writes an
 * archive and puts its path into that list's file name entry, and only then calls the method under
 * test. The update tests follow the way to a flow: access check, choice of the image, polling
 * stopped, dispatch by family. The verification tests put the device's hash into a register and
 * compare it with the hex texts in the archive. Outcomes are read from the return code, the status
 * entry of the firmware list and the log.
 */
#include "genICamFuncFixture.h"

#include "firmwareArchiveFixture.h"
#include "gentlconsumer/pollingScopes.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zv::test {
namespace {

using namespace treecalls;

// These must match no other register of the scripted camera. The hash code register is up to 20
// bytes long in these tests, so it lies apart from the other two.
constexpr uint64_t kHashAlgorithmAddress = 0xA0;
constexpr uint64_t kCalculateHashAddress = 0xA4;
constexpr uint64_t kHashCodeAddress = 0x100;

// Records the family flows instead of running them.
class FlowRecordingFunc : public TestGenICamFunc
{
public:
    using TestGenICamFunc::TestGenICamFunc;

    // Stays empty when UpdateFirmware returns before it reaches a family flow, which is how the
    // refusal tests tell that no flow ran.
    std::vector<std::string> flows;
    // A copy of the image, so it can be compared after UpdateFirmware has returned.
    std::string content;
    // Starts as true so that the check for false passes only if a flow ran and found polling
    // stopped.
    bool pollingActiveInFlow = true;

protected:
    int DoFirmwareUpdatePelkan(uint8_t** ppContent, uint64_t size, uint64_t, const CStopWatch&) override
    {
        return record("Pelkan", ppContent, size);
    }
    int DoFirmwareUpdateArdex3(uint8_t** ppContent, uint64_t size, uint64_t, const CStopWatch&) override
    {
        return record("Ardex3", ppContent, size);
    }
    // This flow is handed neither the third number nor the stopwatch that the other two get.
    int DoFirmwareUpdateHalvet(uint8_t** ppContent, uint64_t size) override
    {
        return record("Halvet", ppContent, size);
    }

private:
    // Takes down what the dispatch handed over at the moment of the call. The 7 is no code the
    // refusal tests expect, so a 7 from UpdateFirmware shows that the flow's own result was passed
    // through.
    int record(const char* pName, uint8_t** ppContent, uint64_t size)
    {
        flows.emplace_back(pName);
        // The explicit size keeps zero bytes of an image, where a plain C string would end at the
        // first one.
        content.assign(reinterpret_cast<const char*>(*ppContent), size);
        pollingActiveInFlow = GetGenICamAdapter()->IsPollingThreadActive();
        return 7;
    }
};

// The vendor hash features: algorithm entries in the order given, a done-at-once (or read-only) command and a hash
// register of hashLength bytes.
std::string hashFeaturesXml(const std::vector<std::string>& algorithms, unsigned hashLength,
                            const std::string& commandAccess = "WO")
{
    std::string xml = registerXml("zvDeviceFirmwareHashAlgorithmReg", kHashAlgorithmAddress) +
                      "<Enumeration Name=\"zvDeviceFirmwareHashAlgorithm\">";
    // The value of an entry is its position: {"zvSHA1", "zvCRC32b"} gives zvSHA1 the value 0 and
    // zvCRC32b the value 1.
    for (size_t i = 0; i < algorithms.size(); ++i)
        xml += "<EnumEntry Name=\"" + algorithms[i] + "\"><Value>" + std::to_string(i) + "</Value></EnumEntry>";
    xml += "<pValue>zvDeviceFirmwareHashAlgorithmReg</pValue></Enumeration>";
    // With "RO" the command node still exists but cannot be executed, which is a different failure
    // from a camera without the feature.
    xml += registerXml("zvCalculateHashCodeReg", kCalculateHashAddress, commandAccess) +
           "<Command Name=\"zvCalculateHashCode\"><pValue>zvCalculateHashCodeReg</pValue><CommandValue>1"
           "</CommandValue></Command>";
    xml += "<Register Name=\"zvDeviceFirmwareHashCode\"><Address>" + std::to_string(kHashCodeAddress) +
           "</Address><Length>" + std::to_string(hashLength) +
           "</Length><AccessMode>RO</AccessMode><pPort>Device</pPort></Register>";
    return xml;
}

// Two digits per byte, high half first: 0xA5 becomes "a5", or "A5" with upper set. The loop
// variable is unsigned because a negative char would index outside the digit table.
std::string hexText(const std::string& bytes, bool upper = false)
{
    static const char* const kLower = "0123456789abcdef";
    static const char* const kUpper = "0123456789ABCDEF";
    const char* const digits = upper ? kUpper : kLower;
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 0xF];
    }
    return text;
}

class GenICamFuncFirmwareTest : public GenICamFuncTest
{
protected:
    void TearDown() override
    {
        // The directory is removed after the base class has torn down. The error_code overload
        // keeps a failed removal from throwing, and tests that wrote no archive have an empty
        // m_root and skip it.
        GenICamFuncTest::TearDown();
        std::error_code ignored;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ignored);
    }

    // The layout (flows recorded) with its system settings built.
    FlowRecordingFunc& buildRecording(const CameraOptions& options = {})
    {
        // The order matters: the producer's tables and descriptions are filled before the device
        // is made from them, the driver is built over the device, and RegisterSystemSettings comes
        // before any use of the firmware list.
        useProducer("full");
        client().setStreamCount(kPelkanDeviceID, 0);
        client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID, DEVICE_INFO_TLTYPE,
                         ScriptedValue::text("GEV"));
        describeModules(0);
        client().setDescription(SCRIPTED_MODULE_REMOTE_DEVICE, kPelkanDeviceID, "cam.xml",
                                describe(options.omitted, layoutCameraXml(options), {"AcquisitionControl"}));
        setRegister32(kPixelFormatAddress, kMono8);
        DetectedDeviceInfo info = makeInfo();
        info.deviceFamily = options.family;
        info.version = "1.0";
        DevicePelkan& device = makeDevice(info);
        device.UpdateDescriptionFileLocations();
        // A negative value leaves the access mode as the device was created with.
        if (options.desiredAccess >= 0)
            writeInt32(entryOf(device, DevicePelkan::eiDesiredAccess), options.desiredAccess);
        m_pDevice = &device;
        TestDriverConfig config;
        config.pLogWriter = &m_log;
        // The driver takes ownership of the function object, so the raw pointers are picked up
        // here. Both point to the same object; m_pRecording keeps the derived type for access to
        // the recorded flows.
        config.makeDeviceHead = [this](CDriver* pDriver) {
            auto pFunc = std::make_unique<FlowRecordingFunc>(pDriver);
            m_pRecording = pFunc.get();
            m_pFunc = pFunc.get();
            return pFunc;
        };
        m_pDriver = std::make_unique<TestDriver>(device, config);
        m_pRecording->RegisterSystemSettings();
        // Pauses requested by the update are noted instead of slept, so no test waits for real
        // time.
        m_pRecording->SetFirmwareUpdateHooks(FirmwareUpdateHooks{[this](uint32_t ms) { m_sleeps.push_back(ms); },
                                                                 {}, {}});
        return *m_pRecording;
    }

    // Valid only after buildRecording. The tests address the entries by position: 5 is the file
    // name, 6 the choice to keep the user sets and 10 the status text.
    HOBJ firmwareList() const { return func().GetFirmwareUpdate().GetFirmwareUpdateList(); }
    HOBJ firmwareEntry(uint32_t index) const { return treecalls::entryOf(firmwareList(), index); }
    std::string status() const { return CComponentAccessor(firmwareEntry(10)).readString(); }

    std::string useArchive(const ArchiveEntries& entries)
    {
        // In parameterized tests the test name contains a slash, as in
        // "ReachesTheFlowOfTheFamily/F10002", so create_directories is needed to make both levels.
        // Further archives of the same test overwrite the first.
        if (m_root.empty()) {
            m_root = ::testing::TempDir() + "gcfw_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
            std::filesystem::create_directories(m_root);
        }
        const std::string path = m_root + "/fw.zvu";
        writeArchive(path, entries);
        // Writing the path into the list is what makes the update use this archive.
        writeString(firmwareEntry(CGenICamFirmwareFiles::kFirmwareFileNameIndex), path);
        return path;
    }

    // An archive with camera.fw at version for the test camera, and its companions where given.
    void useCameraArchive(const std::string& version, const std::string* pSha1 = nullptr,
                          const std::string* pCrc = nullptr)
    {
        ArchiveEntries entries{
            {"packageDescription.xml", packageDescription({{"camera.fw", version, {{"KRV*", "0.0", "99.0"}}}})},
            {"camera.fw", "IMAGE"}};
        if (pSha1 != nullptr)
            entries.emplace_back("camera.sha1", *pSha1);
        if (pCrc != nullptr)
            entries.emplace_back("camera.crc32b", *pCrc);
        useArchive(entries);
    }

    FlowRecordingFunc* m_pRecording = nullptr;
    std::vector<uint32_t> m_sleeps;
    std::string m_root;
};

// ---- Entry ----

TEST_F(GenICamFuncFirmwareTest, FileNameAndKeepUserSetsJoinTheFirmwareList)
{
    // The positions 5 and 6 are checked together with the names because other code reaches these
    // entries by index alone.
    buildRecording();
    const HOBJ hFileName = firmwareEntry(5);
    const HOBJ hKeep = firmwareEntry(6);
    EXPECT_EQ(CComponentAccessor(hFileName).getStringParam(pidName), "FileName");
    EXPECT_EQ(CComponentAccessor(hFileName).readString(), "");
    EXPECT_EQ(getParam(hFileName, pidVisibility).value.uintRep, static_cast<uint32_t>(cvGuru));
    EXPECT_EQ(CComponentAccessor(hKeep).getStringParam(pidName), "KeepUserSets");
    EXPECT_EQ(readInt32(hKeep), 1);
    EXPECT_EQ(getParam(hKeep, pidRepresentation).value.uintRep, static_cast<uint32_t>(crBoolean));
    EXPECT_EQ(getParam(hKeep, pidVisibility).value.uintRep, static_cast<uint32_t>(cvGuru));
    std::vector<std::pair<std::string, int32_t>> translations;
    CComponentAccessor(hKeep).getTranslationTable(translations);
    EXPECT_EQ(translations, (std::vector<std::pair<std::string, int32_t>>{{"No", 0}, {"Yes", 1}}));
}

TEST_F(GenICamFuncFirmwareTest, FamilyWithoutUpdateGetsNoFirmwareProperties)
{
    CameraOptions options;
    options.family = 0x50000;
    buildRecording(options);
    const HOBJ hFirmware = boundEntry(listOf(m_pDriver->GetSystemTemplate()), CGenICamFunc::kSystemFirmwareUpdateIndex);
    // Both outcomes are accepted: no firmware entry at all, or one that lacks the two update
    // properties.
    if (hFirmware != INVALID_ID) {
        EXPECT_EQ(child(hFirmware, "FileName"), INVALID_ID);
        EXPECT_EQ(child(hFirmware, "KeepUserSets"), INVALID_ID);
    }
}

TEST_F(GenICamFuncFirmwareTest, ReadOnlyAccessIsRefusedBeforeAnythingElse)
{
    CameraOptions options;
    options.desiredAccess = DEVICE_ACCESS_READONLY;
    buildRecording(options);
    // The archive is a usable one, so the refusal can only come from the access mode.
    useCameraArchive("1.0.1.0");
    EXPECT_EQ(func().UpdateFirmware(), -2128);
    EXPECT_TRUE(m_pRecording->flows.empty());
    EXPECT_NE(status().find("control or exclusive access"), std::string::npos);
    EXPECT_TRUE(logged('E', "UpdateDeviceFirmware("));
}

struct FamilyCase
{
    const char* name;
    uint32_t family;
    // An empty name means that the family must be refused without any flow being called.
    const char* flow;
    int result;
};

class FirmwareDispatch : public GenICamFuncFirmwareTest, public ::testing::WithParamInterface<FamilyCase>
{
};

// Each case uses the same valid archive, so the family alone decides the outcome. The recorded
// image must be the bytes of camera.fw and not those of the package description.
TEST_P(FirmwareDispatch, ReachesTheFlowOfTheFamily)
{
    CameraOptions options;
    options.family = GetParam().family;
    buildRecording(options);
    useCameraArchive("1.0.1.0");
    EXPECT_EQ(func().UpdateFirmware(), GetParam().result) << status();
    if (*GetParam().flow == '\0') {
        EXPECT_TRUE(m_pRecording->flows.empty());
    } else {
        EXPECT_EQ(m_pRecording->flows, std::vector<std::string>{GetParam().flow});
        EXPECT_EQ(m_pRecording->content, "IMAGE");
        EXPECT_FALSE(m_pRecording->pollingActiveInFlow);
    }
}

// The upper half of the number does not decide alone: 0x10003 and 0x10009 reach the Pelkan flow,
// but 0x10005 between them gives -2126.
INSTANTIATE_TEST_SUITE_P(Cases, FirmwareDispatch,
                         ::testing::Values(FamilyCase{"F10002", 0x10002, "Pelkan", 7},
                                           FamilyCase{"F10003", 0x10003, "Pelkan", 7},
                                           FamilyCase{"F10009", 0x10009, "Pelkan", 7},
                                           FamilyCase{"F1000D", 0x1000D, "Pelkan", 7},
                                           FamilyCase{"F20000", 0x20000, "Ardex3", 7},
                                           FamilyCase{"F30004", 0x30004, "Halvet", 7},
                                           FamilyCase{"F10005", 0x10005, "", -2126},
                                           FamilyCase{"F40000", 0x40000, "", -2126}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GenICamFuncFirmwareTest, SelectionFailureGivesInternalError)
{
    buildRecording();
    useCameraArchive("1.0.1.0");
    // An archive path without a zvu or zip extension selects nothing.
    writeString(firmwareEntry(CGenICamFirmwareFiles::kFirmwareFileNameIndex), m_root + "/fw.bin");
    // The archive itself still exists as fw.zvu; only the path in the list has changed.
    EXPECT_EQ(func().UpdateFirmware(), -2122);
    EXPECT_TRUE(m_pRecording->flows.empty());
}

TEST_F(GenICamFuncFirmwareTest, PollingRunsAgainAtItsOldIntervalAfterTheDispatch)
{
    buildRecording();
    useCameraArchive("1.0.1.0");
    PollingThreadControl control(*func().GetGenICamAdapter());
    // An interval set by the test, so that a restart of polling with some other value would show
    // up in the comparison below.
    control.SetInterval(333);
    EXPECT_EQ(func().UpdateFirmware(), 7);
    EXPECT_TRUE(control.IsActive());
    EXPECT_EQ(control.GetInterval(), 333u);
}

// ---- Verification ----

struct HashCase
{
    const char* name;
    std::vector<std::string> algorithms;
    // In bytes; the archive text needs twice as many hex digits, so 20 asks for 40 and 4 asks for
    // 8.
    unsigned registerLength;
    // Register bytes; the texts of the archive (null: no entry).
    std::string deviceHash;
    const char* sha1;
    const char* crc;
    int result;
    // Expected part of the status text; empty: "Idle" stays.
    const char* status;
    // Empty means that the log is not checked, not that it must be free of errors.
    const char* errorLine;
};

// The length is given because the value contains a zero byte at index 16; without it the string
// would end there. The cases keep c_str() pointers into the texts derived from these constants, so
// they have to live at namespace scope.
const std::string kHash20 = std::string("\x01\x23\x45\x67\x89\xAB\xCD\xEF\x10\x32\x54\x76\x98\xBA\xDC\xFE\x00\x11\x22\xA5", 20);
const std::string kHash4 = std::string("\xDE\xAD\x00\xEF", 4);
const std::string kSha1Lower = hexText(kHash20);
const std::string kSha1Upper = hexText(kHash20, true);
// 38 digits stand for 19 bytes, one short of the register, hence "40/38" in the expected status.
const std::string kSha1Short = kSha1Lower.substr(0, 38);
// Digits 10 and 11 belong to byte 5, which is 0xAB on the device, hence "index 5: ab/ff".
const std::string kSha1Changed = kSha1Lower.substr(0, 10) + "ff" + kSha1Lower.substr(12);
// Byte 16 is 0: "zz" converts to nothing that matches.
const std::string kSha1NotHex = kSha1Lower.substr(0, 32) + "zz" + kSha1Lower.substr(34);
const std::string kCrc = hexText(kHash4);
const std::string kEmpty;

class FirmwareHash : public GenICamFuncFirmwareTest, public ::testing::WithParamInterface<HashCase>
{
};

// Nothing in the test computes a hash: the register already holds the device's answer when the
// command runs. Polling must be active again after every outcome, including the failing ones.
TEST_P(FirmwareHash, ComparesTheDeviceHashWithTheArchive)
{
    const HashCase& c = GetParam();
    CameraOptions options;
    options.extra = hashFeaturesXml(c.algorithms, c.registerLength);
    buildRecording(options);
    setRegister(kHashCodeAddress, c.deviceHash);
    // Constructing a std::string from a null pointer is undefined, so null is replaced here and
    // passed on as a null pointer below.
    const std::string sha1 = c.sha1 != nullptr ? std::string(c.sha1) : std::string();
    const std::string crc = c.crc != nullptr ? std::string(c.crc) : std::string();
    useCameraArchive("1.0.0.0", c.sha1 != nullptr ? &sha1 : nullptr, c.crc != nullptr ? &crc : nullptr);
    EXPECT_EQ(func().VerifyFirmwareChecksum(), c.result);
    // A status text does not imply failure: when SHA1 fails on length and CRC then matches, the
    // result is 0 but the length message remains.
    if (*c.status == '\0') {
        EXPECT_EQ(status(), "Idle");
    } else {
        EXPECT_NE(status().find(c.status), std::string::npos) << status();
    }
    if (*c.errorLine != '\0') {
        EXPECT_TRUE(logged('E', c.errorLine));
    }
    EXPECT_TRUE(func().GetGenICamAdapter()->IsPollingThreadActive());
}

// A missing, empty or wrongly sized text moves on to the next algorithm. With a 4-byte register
// the SHA1 text gives "8/40" and zvCRC32b then decides; if no algorithm is left, the result is
// -2136.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwareHash,
    ::testing::Values(
        HashCase{"LowerCaseSha1Matches", {"zvSHA1", "zvCRC32b"}, 20, kHash20, kSha1Lower.c_str(), nullptr, 0, "", ""},
        HashCase{"UpperCaseSha1Matches", {"zvSHA1"}, 20, kHash20, kSha1Upper.c_str(), nullptr, 0, "", ""},
        HashCase{"CrcOnlyArchiveSkipsSha1Silently", {"zvSHA1", "zvCRC32b"}, 4, kHash4, nullptr, kCrc.c_str(), 0, "",
                 ""},
        HashCase{"EmptySha1TextTriesTheNextAlgorithm", {"zvSHA1", "zvCRC32b"}, 4, kHash4, kEmpty.c_str(),
                 kCrc.c_str(), 0, "", "could not be extracted from archive"},
        HashCase{"ShortTextIsALengthMismatch", {"zvSHA1"}, 20, kHash20, kSha1Short.c_str(), nullptr, -2136,
                 "(Length mismatch: 40/38)", "VerifyFirmwareChecksum("},
        HashCase{"DifferingByteIsADataMismatch", {"zvSHA1"}, 20, kHash20, kSha1Changed.c_str(), nullptr, -2136,
                 "Data mismatch at index 5: ab/ff", "VerifyFirmwareChecksum("},
        HashCase{"NonHexPairNeverMatchesAZeroByte", {"zvSHA1"}, 20, kHash20, kSha1NotHex.c_str(), nullptr, -2136,
                 "Data mismatch at index 16", "VerifyFirmwareChecksum("},
        HashCase{"LengthMismatchThenTheNextAlgorithmDecides", {"zvSHA1", "zvCRC32b"}, 4, kHash4, kSha1Lower.c_str(),
                 kCrc.c_str(), 0, "Length mismatch: 8/40", ""},
        HashCase{"NoAlgorithmReachingALengthMatchFails", {"zvCRC32b"}, 4, kHash4, nullptr, kSha1Lower.c_str(), -2136,
                 "Length mismatch: 8/40", "Length mismatch: 8/40"},
        HashCase{"NoUsableTextFails", {"zvCRC32b"}, 4, kHash4, nullptr, kEmpty.c_str(), -2136,
                 "No hash of the archive could be compared", "could not be extracted from archive"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GenICamFuncFirmwareTest, MissingHashFeaturesFailTheVerification)
{
    // Built without the hash features, so the archive's valid SHA1 text has nothing to be compared
    // with.
    buildRecording();
    const std::string sha1 = kSha1Lower;
    useCameraArchive("1.0.0.0", &sha1);
    EXPECT_EQ(func().VerifyFirmwareChecksum(), -2136);
    EXPECT_NE(status().find("lacking the appropriate feature set"), std::string::npos);
}

TEST_F(GenICamFuncFirmwareTest, UnwritableHashCommandFailsTheVerification)
{
    CameraOptions options;
    options.extra = hashFeaturesXml({"zvSHA1"}, 20, "RO");
    buildRecording(options);
    setRegister(kHashCodeAddress, kHash20);
    const std::string sha1 = kSha1Lower;
    useCameraArchive("1.0.0.0", &sha1);
    EXPECT_EQ(func().VerifyFirmwareChecksum(), -2136);
    EXPECT_NE(status().find("Calling 'zvCalculateHashCode' did return error"), std::string::npos);
}

TEST_F(GenICamFuncFirmwareTest, NoEntryForTheRunningVersionGivesTheSelectionsCode)
{
    CameraOptions options;
    options.extra = hashFeaturesXml({"zvSHA1"}, 20);
    buildRecording(options);
    const std::string sha1 = kSha1Lower;
    useCameraArchive("1.0.1.0", &sha1);
    EXPECT_EQ(func().VerifyFirmwareChecksum(), -2129);
}

struct CompareCase
{
    const char* name;
    std::string device;
    std::string text;
    int result;
};

class FirmwareHashCompare : public ::testing::TestWithParam<CompareCase>
{
};

// The results are 0 for a match, 1 for a length mismatch and 2 for differing data. The failure
// text must be filled exactly when the result is not 0.
TEST_P(FirmwareHashCompare, GivesTheOutcome)
{
    std::string failure;
    const CompareCase& c = GetParam();
    EXPECT_EQ(CompareFirmwareHash(reinterpret_cast<const uint8_t*>(c.device.data()), c.device.size(), c.text.data(),
                                  c.text.size(), failure),
              c.result);
    EXPECT_EQ(failure.empty(), c.result == 0);
}

// Spaces and "-0" are what a lenient number parser would turn into 0, so they are set against a
// zero byte to prove that only real hex digits match. "000" has three digits where one byte needs
// two.
INSTANTIATE_TEST_SUITE_P(Cases, FirmwareHashCompare,
                         ::testing::Values(CompareCase{"Empty", "", "", 0},
                                           CompareCase{"OddText", std::string(1, '\0'), "000", 1},
                                           CompareCase{"ZeroAgainstSpaces", std::string(1, '\0'), "  ", 2},
                                           CompareCase{"ZeroAgainstSign", std::string(1, '\0'), "-0", 2},
                                           CompareCase{"Match", std::string("\xA5", 1), "a5", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test
