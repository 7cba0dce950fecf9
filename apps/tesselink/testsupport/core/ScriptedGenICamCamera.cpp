/*
 * Plays a GenICam camera by filling a private copy of the scripted producer with a device, its XML
 * description, its registers and the information its buffers report. The constructor puts the
 * plug-in and the producer in place, scripts the device and only then sets the environment
 * variables that lead to the producer. The addresses in the description and the bytes
 * scriptDevice() writes must agree, as nothing checks one against the other. Afterwards the
 * setters change what the stream's buffers report, and deliverFrame() hands them out one at a
 * time.
 */
#include "ScriptedGenICamCamera.h"

#include "gentlcommon/GenTL.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

using zv::test::CScriptedProducerClient;
using zv::test::ScriptedValue;

constexpr const char* kInterfaceID = "ScriptedIF";
constexpr const char* kDeviceID = "GCDEV167";
// PFNC Mono8.
constexpr uint32_t kMono8 = 0x01080001;

std::string littleEndian32(uint32_t value)
{
    // Lowest byte first whatever the host's byte order, to match the LittleEndian the register
    // nodes declare: 64 becomes 40 00 00 00 in hex.
    const char bytes[] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                          static_cast<char>(value >> 24)};
    return std::string(bytes, sizeof(bytes));
}

std::string intRegister(const std::string& name, uint64_t address)
{
    // Each register is 4 bytes long, so addresses must lie at least 4 apart.
    return "<IntReg Name=\"" + name + "\"><Address>" + std::to_string(address) +
           "</Address><Length>4</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Sign>Unsigned</Sign>"
           "<Endianess>LittleEndian</Endianess></IntReg>";
}

std::string command(const std::string& name, uint64_t address)
{
    // Makes two nodes: executing the command writes its CommandValue 1 to the register, so
    // "AcquisitionStart" at 0x10 puts 1 into AcquisitionStartReg.
    return intRegister(name + "Reg", address) + "<Command Name=\"" + name + "\"><pValue>" + name +
           "Reg</pValue><CommandValue>1</CommandValue></Command>";
}

using ScriptedEnumEntries = std::vector<std::pair<std::string, uint32_t>>;

// The entries a test named, or the one the camera has without.
ScriptedEnumEntries scriptedEntriesOr(const ScriptedEnumEntries& named, ScriptedEnumEntries fallback)
{
    // The fallback must not be empty, because scriptDevice() takes the front entry as the
    // register's first value.
    return named.empty() ? fallback : named;
}

ScriptedEnumEntries pixelFormatsOf(const ScriptedGenICamCamera::Script& script)
{
    return scriptedEntriesOr(script.pixelFormats, {{"Mono8", kMono8}});
}

ScriptedEnumEntries acquisitionModesOf(const ScriptedGenICamCamera::Script& script)
{
    return scriptedEntriesOr(script.acquisitionModes, {{"Continuous", 0}});
}

// attributes follow the entry's name, e.g. a name space.
std::string scriptedEnumEntries(const ScriptedEnumEntries& entries, const std::string& attributes)
{
    // Names and attributes go into the XML as they are, so attributes needs its own leading space.
    std::string text;
    for (const auto& [name, value] : entries)
        text += "<EnumEntry Name=\"" + name + "\"" + attributes + "><Value>" + std::to_string(value) +
                "</Value></EnumEntry>";
    return text;
}

// The script's features and rootCategories become mere references here; the nodes they name must
// come from script.nodes, which is inserted unchanged. The fixed features occupy 0x0 to 0x1B in
// steps of 4, so a test's own registers must stay clear of that range.
std::string description(const ScriptedGenICamCamera::Script& script)
{
    std::string features;
    for (const std::string& name : script.features)
        features += "<pFeature>" + name + "</pFeature>";
    std::string rootCategories;
    for (const std::string& name : script.rootCategories)
        rootCategories += "<pFeature>" + name + "</pFeature>";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<RegisterDescription ModelName=\"Scripted Camera\" VendorName=\"Scripted\" StandardNameSpace=\"None\" "
           "SchemaMajorVersion=\"1\" SchemaMinorVersion=\"1\" SchemaSubMinorVersion=\"0\" MajorVersion=\"1\" "
           "MinorVersion=\"0\" SubMinorVersion=\"0\" ProductGuid=\"0\" VersionGuid=\"0\" "
           "xmlns=\"http://www.genicam.org/GenApi/Version_1_1\">\n"
           "<Category Name=\"Root\"><pFeature>Camera</pFeature>" +
           rootCategories +
           "</Category>"
           "<Category Name=\"Camera\"><pFeature>Width</pFeature><pFeature>Height</pFeature>"
           "<pFeature>PixelFormat</pFeature><pFeature>PayloadSize</pFeature><pFeature>AcquisitionMode</pFeature>"
           "<pFeature>AcquisitionStart</pFeature><pFeature>AcquisitionStop</pFeature>"
           "<pFeature>DeviceRegistersValid</pFeature>" +
           features + "</Category>" + script.nodes + intRegister("WidthReg", 0x0) +
           "<Integer Name=\"Width\"><pValue>WidthReg</pValue></Integer>" + intRegister("HeightReg", 0x4) +
           "<Integer Name=\"Height\"><pValue>HeightReg</pValue></Integer>" + intRegister("PixelFormatReg", 0x8) +
           "<Enumeration Name=\"PixelFormat\">" +
           scriptedEnumEntries(pixelFormatsOf(script), " NameSpace=\"Standard\"") +
           "<pValue>PixelFormatReg</pValue></Enumeration>"
           "<IntSwissKnife Name=\"PayloadSize\"><pVariable Name=\"W\">Width</pVariable><pVariable Name=\"H\">Height"
           "</pVariable><Formula>W*H</Formula></IntSwissKnife>" +
           intRegister("AcquisitionModeReg", 0xC) + "<Enumeration Name=\"AcquisitionMode\">" +
           scriptedEnumEntries(acquisitionModesOf(script), "") + "<pValue>AcquisitionModeReg</pValue></Enumeration>" +
           command("AcquisitionStart", 0x10) + command("AcquisitionStop", 0x14) +
           intRegister("DeviceRegistersValidReg", 0x18) +
           "<Boolean Name=\"DeviceRegistersValid\"><pValue>DeviceRegistersValidReg</pValue><OnValue>1</OnValue>"
           "<OffValue>0</OffValue></Boolean>"
           "<Port Name=\"Device\"/>\n</RegisterDescription>\n";
}

ScriptedValue flag(bool isSet)
{
    // GenTL's 8-bit boolean: a single byte holding 1 or 0.
    return ScriptedValue::raw(INFO_DATATYPE_BOOL8, std::string(1, isSet ? 1 : 0));
}

} // namespace

ScriptedGenICamCamera::ScriptedGenICamCamera() : ScriptedGenICamCamera(Script()) {}

ScriptedGenICamCamera::ScriptedGenICamCamera(const Script& script)
{
    const std::string root = quandortest::sandbox();
    const std::filesystem::path plugin(ZV_TREVANT_PLUGIN_FILE);
    const std::filesystem::path link = std::filesystem::path(quandortest::pluginFolder()) / plugin.filename();
    // create_symlink() throws when the name is taken, so a link left by an earlier camera in the
    // same sandbox goes first. remove() deletes the link and not the plug-in behind it, and does
    // not mind if there is none.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(plugin, link);
    // The driver's own producer keeps away from the network.
    std::ofstream(root + "/data/logs/ignoredInterfaces.txt") << "GEV=I\n";
    // GENICAM_GENTL64_PATH names folders to search for .cti files, not a file, hence a folder that
    // is given this one producer.
    const std::string producerFolder = root + "/scriptedGenICamProducer";
    std::filesystem::create_directories(producerFolder);
    const std::string producerPath = producerFolder + "/scriptedCamera.cti";
    CScriptedProducerClient::copyProducer(ZV_SCRIPTED_PRODUCER_DIR "/scriptedProducer_full.cti", producerPath);
    // The client gets the path of the copy, the same file the environment variable leads to. It
    // must exist before scriptDevice(), which works through m_pClient.
    m_pClient = std::make_unique<CScriptedProducerClient>(producerPath);
    scriptDevice(script);
    m_producerPath.emplace("GENICAM_GENTL64_PATH", producerFolder.c_str());
    m_genICamRoot.emplace("GENICAM_ROOT", root.c_str());
}

// Members end in reverse order of declaration: the two environment variable holders first, the
// client last.
ScriptedGenICamCamera::~ScriptedGenICamCamera() = default;

std::string ScriptedGenICamCamera::streamID() const
{
    // Index 0 is the one stream that scriptDevice() gives the device.
    return CScriptedProducerClient::streamModuleID(kDeviceID, 0);
}

void ScriptedGenICamCamera::scriptDevice(const Script& script)
{
    CScriptedProducerClient& client = *m_pClient;
    // The interface comes before the device that is placed on it; the calls below address the
    // device by its ID.
    client.addInterface(kInterfaceID);
    client.addDevice(kInterfaceID, kDeviceID);
    const auto deviceInfo = [&](int32_t info, const std::string& text) {
        client.setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kDeviceID, info, ScriptedValue::text(text));
    };
    deviceInfo(DEVICE_INFO_VENDOR, script.vendor);
    deviceInfo(DEVICE_INFO_MODEL, script.model);
    deviceInfo(DEVICE_INFO_SERIAL_NUMBER, kSerial);
    client.setStreamCount(kDeviceID, 1);
    if (script.isFileDevice)
        client.setFileDevice(kDeviceID);
    client.setDescription(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, "camera.xml", description(script));
    // Covers 0x1000 to 0x1FFF, well above the fixed registers.
    client.setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, kFirstFeatureRegister,
                        std::string(kFeatureRegisterBytes, '\0'));
    // The sequencer sets span just the test's feature registers, so Width, Height and the other
    // fixed registers are not part of them.
    if (script.sequencerSetCount != 0)
        client.setSequencerDevice(kDeviceID, kFirstFeatureRegister, kFeatureRegisterBytes, script.sequencerSetCount);
    // One write fills seven adjacent registers, in the order of their addresses in description():
    // Width, Height, PixelFormat, AcquisitionMode, AcquisitionStart, AcquisitionStop,
    // DeviceRegistersValid. A register added or moved there must be added or moved here too.
    client.setRegisters(SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, 0x0,
                        littleEndian32(kWidth) + littleEndian32(kHeight) +
                            littleEndian32(pixelFormatsOf(script).front().second) +
                            littleEndian32(acquisitionModesOf(script).front().second) + littleEndian32(0) +
                            littleEndian32(0) + littleEndian32(0));
    // Buffer information is set for the stream, not for a single buffer, so a value holds for each
    // delivery until it is set again.
    const std::string stream = streamID();
    const auto bufferInfo = [&](int32_t info, const ScriptedValue& value) {
        client.setInfo(SCRIPTED_TABLE_BUFFER_INFO, SCRIPTED_MODULE_STREAM, stream, info, value);
    };
    bufferInfo(BUFFER_INFO_NEW_DATA, flag(true));
    bufferInfo(BUFFER_INFO_IS_INCOMPLETE, flag(false));
    // One byte per pixel: 64 * 48 = 3072, which is also what the PayloadSize formula W*H gives for
    // the initial registers.
    bufferInfo(BUFFER_INFO_SIZE_FILLED, ScriptedValue::sizeT(size_t{kWidth} * kHeight));
    bufferInfo(BUFFER_INFO_PAYLOADTYPE, ScriptedValue::sizeT(PAYLOAD_TYPE_IMAGE));
    bufferInfo(BUFFER_INFO_IMAGEPRESENT, flag(true));
    // Stays Mono8 whichever entries the script names for PixelFormat.
    bufferInfo(BUFFER_INFO_PIXELFORMAT, ScriptedValue::uint64(kMono8));
    // Tells the reader of the buffer to take the pixel format value as a PFNC code.
    bufferInfo(BUFFER_INFO_PIXELFORMAT_NAMESPACE, ScriptedValue::uint64(PIXELFORMAT_NAMESPACE_PFNC_32BIT));
    bufferInfo(BUFFER_INFO_WIDTH, ScriptedValue::sizeT(kWidth));
    bufferInfo(BUFFER_INFO_HEIGHT, ScriptedValue::sizeT(kHeight));
    // The same 3072 bytes, this time as information of the stream module, which can be asked for
    // before there is a buffer.
    client.setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_STREAM, stream, STREAM_INFO_PAYLOAD_SIZE,
                   ScriptedValue::sizeT(size_t{kWidth} * kHeight));
}

void ScriptedGenICamCamera::setIncomplete(bool isIncomplete)
{
    // Only the flag changes; the filled size still reports the full 3072 bytes.
    m_pClient->setInfo(SCRIPTED_TABLE_BUFFER_INFO, SCRIPTED_MODULE_STREAM, streamID(), BUFFER_INFO_IS_INCOMPLETE,
                       flag(isIncomplete));
}

void ScriptedGenICamCamera::setReportedWidth(uint32_t width)
{
    // The Width register, the height and the filled size stay as they are. A width of 128, for
    // example, claims 128 * 48 = 6144 bytes where 3072 are filled.
    m_pClient->setInfo(SCRIPTED_TABLE_BUFFER_INFO, SCRIPTED_MODULE_STREAM, streamID(), BUFFER_INFO_WIDTH,
                       ScriptedValue::sizeT(width));
}

bool ScriptedGenICamCamera::deliverFrame(int timeoutMs)
{
    // The first frame gets ID 1. The number is taken before the wait, so a call that times out
    // uses it up and the next frame delivered shows a gap.
    m_pClient->setInfo(SCRIPTED_TABLE_BUFFER_INFO, SCRIPTED_MODULE_STREAM, streamID(), BUFFER_INFO_FRAMEID,
                       ScriptedValue::uint64(++m_frameID));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The driver queues its buffer a moment after the request: polled, as the producer offers no signal for it.
    while (!m_pClient->deliverBuffer(streamID())) {
        // Checked after a failed attempt, so even a timeout of 0 tries once.
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
