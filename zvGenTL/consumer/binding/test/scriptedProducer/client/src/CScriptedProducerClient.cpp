/*
 * Drives a scripted GenTL producer from a test by sending filled-in request structures to one
 * control function resolved from the producer's library. The scripting calls build a request,
 * point it at the caller's strings and pass it to a common sender that turns a refusal into an
 * exception. The state they script is held by the producer, which is reset when a client is
 * constructed and again when it is destroyed. Values read back come through a size query followed
 * by a copy, and the two logs are then split into lines and parsed. A separate group of helpers
 * generates the GenICam XML that describes the registers of a file device.
 */
#include "scriptedProducerClient/CScriptedProducerClient.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace zv::test {

namespace {

// Everything a command does not set stays null or 0, because the structure is value-initialised.
// The two reported sizes are the exception: there 0 would be a size to report, so they start at
// -1, which means the honest size.
SCRIPTED_REQUEST request(int32_t command)
{
    SCRIPTED_REQUEST request{};
    request.iCommand = command;
    request.iSizeForQuery = -1;
    request.iSizeAfterData = -1;
    return request;
}

// Copies the object representation, so the bytes are in host order and their count is the width of
// the deduced type. int32(5) gives the four bytes 05 00 00 00 on a little-endian host. TValue has
// to be trivially copyable.
template <typename TValue> ScriptedValue valueOf(INFO_DATATYPE type, TValue value)
{
    return ScriptedValue::raw(type, std::string(reinterpret_cast<const char*>(&value), sizeof(value)));
}

} // namespace

// The terminator is made part of the bytes because setInfo sends bytes.size(), which does not
// count the hidden one of std::string: "ab" is sent as 3 bytes.
ScriptedValue ScriptedValue::text(const std::string& text)
{
    return raw(INFO_DATATYPE_STRING, text + '\0');
}

ScriptedValue ScriptedValue::raw(INFO_DATATYPE type, const std::string& bytes)
{
    ScriptedValue value;
    value.type = type;
    value.bytes = bytes;
    return value;
}

// Makes the producer report sizes that need not match the bytes: 4 bytes with a sizeForQuery of
// 100 announce 100 to a size query. Pass -1 for a size that should stay honest.
ScriptedValue ScriptedValue::sized(INFO_DATATYPE type, const std::string& bytes, int64_t sizeForQuery,
                                   int64_t sizeAfterData)
{
    ScriptedValue value = raw(type, bytes);
    value.sizeForQuery = sizeForQuery;
    value.sizeAfterData = sizeAfterData;
    return value;
}

ScriptedValue ScriptedValue::int32(int32_t value)
{
    return valueOf(INFO_DATATYPE_INT32, value);
}

ScriptedValue ScriptedValue::uint64(uint64_t value)
{
    return valueOf(INFO_DATATYPE_UINT64, value);
}

// The width follows the platform's size_t, 8 bytes in a 64-bit build and 4 in a 32-bit one, so
// this is not interchangeable with uint64.
ScriptedValue ScriptedValue::sizeT(size_t value)
{
    return valueOf(INFO_DATATYPE_SIZET, value);
}

// Resolving the entry uses m_library, so the class has to declare m_library before m_pControl:
// members are initialised in declaration order, whatever the order of this list.
CScriptedProducerClient::CScriptedProducerClient(const std::string& path)
    : m_path(path), m_library(path.c_str(), false),
      m_pControl(reinterpret_cast<PScriptedProducerControl>(m_library.resolve(SCRIPTED_CONTROL_ENTRY_NAME)))
{
    if (m_pControl == nullptr)
        throw std::runtime_error("CScriptedProducerClient: no scripted producer at " + path);
    // Clears whatever an earlier user of the same loaded library left behind. If this throws, the
    // destructor does not run, as the object was never completed.
    reset();
}

// Calls the control entry directly and ignores its result, since send could throw and an exception
// leaving a destructor ends the program. The members are destroyed only after this body, so
// m_library still exists during the call.
CScriptedProducerClient::~CScriptedProducerClient()
{
    SCRIPTED_REQUEST resetRequest = request(SCRIPTED_CMD_RESET);
    m_pControl(&resetRequest);
}

// The request only borrows its pointers. Callers fill it from their own reference arguments, which
// outlive this call, so a request must not be kept and sent again after the calling method has
// returned.
void CScriptedProducerClient::send(SCRIPTED_REQUEST& scriptedRequest, const char* what) const
{
    const GC_ERROR result = m_pControl(&scriptedRequest);
    if (result != GC_ERR_SUCCESS)
        throw std::runtime_error(std::string("CScriptedProducerClient: ") + what + " refused with " +
                                 std::to_string(result));
}

void CScriptedProducerClient::reset()
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_RESET);
    send(scriptedRequest, "reset");
}

void CScriptedProducerClient::addInterface(const std::string& interfaceID, bool allowDuplicate)
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_ADD_INTERFACE);
    scriptedRequest.pID = interfaceID.c_str();
    scriptedRequest.iCode = allowDuplicate ? 1 : 0;
    send(scriptedRequest, "addInterface");
}

void CScriptedProducerClient::removeModule(int32_t module, const std::string& id)
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_REMOVE_MODULE);
    scriptedRequest.iModule = module;
    scriptedRequest.pID = id.c_str();
    send(scriptedRequest, "removeModule");
}

void CScriptedProducerClient::setDelay(const std::string& function, uint64_t delay_ms)
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_SET_DELAY);
    scriptedRequest.pName = function.c_str();
    // The 64-bit address field carries the milliseconds for this command; 0 takes the delay away
    // again.
    scriptedRequest.iAddress = delay_ms;
    send(scriptedRequest, "setDelay");
}

// c_str() is never null, so this can set an empty version but cannot bring back the null one that
// the producer has by default.
void CScriptedProducerClient::setVersion(const std::string& version)
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_SET_VERSION);
    scriptedRequest.pData = version.c_str();
    send(scriptedRequest, "setVersion");
}

// Works on files alone and needs no request. The error_code overload keeps copy_file from throwing
// its own exception for file-system failures, so these surface as a runtime_error naming both
// paths.
void CScriptedProducerClient::copyProducer(const std::string& sourcePath, const std::string& destinationPath)
{
    std::error_code error;
    std::filesystem::copy_file(sourcePath, destinationPath, std::filesystem::copy_options::overwrite_existing, error);
    if (error)
        throw std::runtime_error("CScriptedProducerClient: cannot copy " + sourcePath + " to " + destinationPath +
                                 ": " + error.message());
}

// The interface has to be added first, since the device is attached to the one named here.
void CScriptedProducerClient::addDevice(const std::string& interfaceID, const std::string& deviceID)
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_ADD_DEVICE);
    scriptedRequest.pParentID = interfaceID.c_str();
    scriptedRequest.pID = deviceID.c_str();
    send(scriptedRequest, "addDevice");
}

// What index means depends on the table: a URL index, an event type or a buffer part. The value
// goes by pointer and length, so zero bytes inside it survive.
void CScriptedProducerClient::setInfo(int32_t table, int32_t module, const std::string& id, int32_t command,
                                      const ScriptedValue& value, uint32_t index)
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_SET_INFO);
    scriptedRequest.iTable = table;
    scriptedRequest.iModule = module;
    scriptedRequest.pID = id.c_str();
    scriptedRequest.iInfoCmd = command;
    scriptedRequest.iIndex = index;
    scriptedRequest.iDataType = value.type;
    scriptedRequest.pData = value.bytes.data();
    scriptedRequest.iDataSize = value.bytes.size();
    scriptedRequest.iSizeForQuery = value.sizeForQuery;
    scriptedRequest.iSizeAfterData = value.sizeAfterData;
    send(scriptedRequest, "setInfo");
}

// Calls are counted from this request on: callNumber 1 fails the next call, 3 lets two through and
// fails the third, and 0 fails every one.
void CScriptedProducerClient::injectError(const std::string& function, uint32_t callNumber, GC_ERROR code,
                                          const std::string& lastError)
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_INJECT_ERROR);
    scriptedRequest.pName = function.c_str();
    scriptedRequest.iIndex = callNumber;
    scriptedRequest.iCode = code;
    scriptedRequest.pData = lastError.c_str();
    send(scriptedRequest, "injectError");
}

void CScriptedProducerClient::setRegisters(int32_t module, const std::string& id, uint64_t address,
                                           const std::string& bytes)
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_SET_REGISTERS);
    scriptedRequest.iModule = module;
    scriptedRequest.pID = id.c_str();
    scriptedRequest.iAddress = address;
    scriptedRequest.pData = bytes.data();
    scriptedRequest.iDataSize = bytes.size();
    send(scriptedRequest, "setRegisters");
}

// The description is passed with its length rather than as terminated text, because a zipped one
// can contain zero bytes.
void CScriptedProducerClient::setDescription(int32_t module, const std::string& id, const std::string& fileName,
                                             const std::string& description)
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_SET_DESCRIPTION);
    scriptedRequest.iModule = module;
    scriptedRequest.pID = id.c_str();
    scriptedRequest.pName = fileName.c_str();
    scriptedRequest.pData = description.data();
    scriptedRequest.iDataSize = description.size();
    send(scriptedRequest, "setDescription");
}

// The consumer must have registered the error event on this module before; until then the producer
// refuses the request and this throws.
void CScriptedProducerClient::pushErrorEvent(int32_t module, const std::string& id, int32_t code,
                                             const std::string& text)
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_PUSH_EVENT);
    scriptedRequest.iModule = module;
    scriptedRequest.pID = id.c_str();
    // For this command the index field holds the event type.
    scriptedRequest.iIndex = EVENT_ERROR;
    scriptedRequest.iCode = code;
    scriptedRequest.pData = text.c_str();
    send(scriptedRequest, "pushErrorEvent");
}

// The event is raised on the device module, not on the remote device module. It throws while no
// such event is registered there.
void CScriptedProducerClient::pushRemoteDeviceEvent(const std::string& deviceID, uint64_t eventID,
                                                    const std::string& data, int64_t sizeAfterData)
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_PUSH_EVENT);
    scriptedRequest.iModule = SCRIPTED_MODULE_DEVICE;
    scriptedRequest.pID = deviceID.c_str();
    scriptedRequest.iIndex = EVENT_REMOTE_DEVICE;
    scriptedRequest.iAddress = eventID;
    scriptedRequest.pData = data.data();
    scriptedRequest.iDataSize = data.size();
    scriptedRequest.iSizeAfterData = sizeAfterData;
    send(scriptedRequest, "pushRemoteDeviceEvent");
}

void CScriptedProducerClient::setStreamCount(const std::string& deviceID, uint32_t count)
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_SET_STREAM_COUNT);
    scriptedRequest.pID = deviceID.c_str();
    scriptedRequest.iIndex = count;
    send(scriptedRequest, "setStreamCount");
}

// Bypasses send so that a stream without a queued buffer gives false instead of an exception. Any
// other refusal, such as one for an unknown stream, also reads as false. The ID is the module id,
// "<device>/Stream<n>", not the bare stream ID.
bool CScriptedProducerClient::deliverBuffer(const std::string& streamModuleID)
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_DELIVER_BUFFER);
    scriptedRequest.pID = streamModuleID.c_str();
    return m_pControl(&scriptedRequest) == GC_ERR_SUCCESS;
}

// Switches the access log together with the call log, so accessLog and callCount both miss what
// happens while it is off.
void CScriptedProducerClient::setCallLogging(bool isOn)
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_SET_CALL_LOG);
    scriptedRequest.iCode = isOn ? 1 : 0;
    send(scriptedRequest, "setCallLogging");
}

// With sizeAfterRead 2, a 4-byte read succeeds but copies and reports only 2 bytes; -1 makes the
// port honest again.
void CScriptedProducerClient::setReadReport(int32_t module, const std::string& id, int64_t sizeAfterRead)
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_SET_READ_REPORT);
    scriptedRequest.iModule = module;
    scriptedRequest.pID = id.c_str();
    scriptedRequest.iSizeAfterData = sizeAfterRead;
    send(scriptedRequest, "setReadReport");
}

// With updatesAway 2 the device stays missing for two list updates of its interface after a reset;
// 0 counts as 1.
void CScriptedProducerClient::setFileDevice(const std::string& deviceID, uint32_t updatesAway)
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_SET_FILE_DEVICE);
    scriptedRequest.pID = deviceID.c_str();
    scriptedRequest.iIndex = updatesAway;
    send(scriptedRequest, "setFileDevice");
}

// The feature registers must already lie in the port's first register range. Set n is stored at
// SCRIPTED_SEQUENCER_SET_STORE + n * size: with a size of 0x100, set 2 lies at 0x200200.
void CScriptedProducerClient::setSequencerDevice(const std::string& deviceID, uint64_t address, size_t size,
                                                 uint32_t setCount)
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_SET_SEQUENCER_DEVICE);
    scriptedRequest.pID = deviceID.c_str();
    scriptedRequest.iAddress = address;
    scriptedRequest.iDataSize = size;
    scriptedRequest.iIndex = setCount;
    send(scriptedRequest, "setSequencerDevice");
}

// Throws unless the device is away after a reset. The device reappears at the interface's next
// list update, not at once.
void CScriptedProducerClient::restoreDevice(const std::string& deviceID)
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_RESTORE_DEVICE);
    scriptedRequest.pID = deviceID.c_str();
    send(scriptedRequest, "restoreDevice");
}

// Sends the same request twice, first without a buffer to learn the size, then with one of that
// size. Data that grows in between makes the second call fail and throw; the logs, which can grow
// at any time, go through logLines instead.
std::string CScriptedProducerClient::bytesOf(SCRIPTED_REQUEST& scriptedRequest, const char* what) const
{
    size_t size = 0;
    // Points at a local variable, so the request is not usable after this method returns.
    scriptedRequest.piOutSize = &size;
    scriptedRequest.pOut = nullptr;
    send(scriptedRequest, what);
    std::string bytes(size, '\0');
    if (size == 0)
        return bytes;
    scriptedRequest.pOut = bytes.data();
    send(scriptedRequest, what);
    // The second call may report fewer bytes than the query did.
    bytes.resize(size);
    return bytes;
}

// A file that does not exist, or was never flashed when flashed is set, throws. An empty result
// therefore means a file that is there with no bytes.
std::string CScriptedProducerClient::deviceFile(const std::string& deviceID, const std::string& file,
                                                bool flashed) const
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_GET_DEVICE_FILE);
    scriptedRequest.pID = deviceID.c_str();
    scriptedRequest.pName = file.c_str();
    scriptedRequest.iCode = flashed ? 1 : 0;
    return bytesOf(scriptedRequest, "deviceFile");
}

std::string CScriptedProducerClient::readRegisters(int32_t module, const std::string& id, uint64_t address,
                                                   size_t size) const
{
    SCRIPTED_REQUEST scriptedRequest = request(SCRIPTED_CMD_GET_REGISTERS);
    scriptedRequest.iModule = module;
    scriptedRequest.pID = id.c_str();
    scriptedRequest.iAddress = address;
    // Here the data size is the number of bytes to read, and pData stays null. A range that is not
    // stored whole is refused, so no partial result comes back.
    scriptedRequest.iDataSize = size;
    return bytesOf(scriptedRequest, "readRegisters");
}

namespace {

// Describes a 4-byte unsigned little-endian register, the layout the file device uses. The address
// is written in decimal: 0x8000 becomes 32768. NoCache is for registers the device changes by
// itself, where a cached value would go stale.
std::string registerNode(const std::string& name, uint64_t address, const std::string& access, bool noCache)
{
    return "<IntReg Name=\"" + name + "\"><Address>" + std::to_string(address) +
           "</Address><Length>4</Length><AccessMode>" + access + "</AccessMode><pPort>Device</pPort>" +
           (noCache ? "<Cachable>NoCache</Cachable>" : "") +
           "<Sign>Unsigned</Sign><Endianess>LittleEndian</Endianess></IntReg>";
}

// An entry's value is its position in the list, so the order must match the values the producer
// gives the register: {"Read", "Write", "ReadWrite"} makes ReadWrite 2.
std::string enumerationNode(const std::string& name, uint64_t address, const std::vector<std::string>& entries,
                            const std::string& access = "RW", bool noCache = false)
{
    std::string xml = registerNode(name + "Reg", address, access, noCache) + "<Enumeration Name=\"" + name + "\">";
    for (size_t index = 0; index < entries.size(); ++index)
        xml += "<EnumEntry Name=\"" + entries[index] + "\"><Value>" + std::to_string(index) + "</Value></EnumEntry>";
    return xml + "<pValue>" + name + "Reg</pValue></Enumeration>";
}

// Read-only registers are left uncached, because only the device changes them.
std::string integerNode(const std::string& name, uint64_t address, const std::string& access, bool streamable)
{
    return registerNode(name + "Reg", address, access, access == "RO") + "<Integer Name=\"" + name + "\">" +
           (streamable ? "<Streamable>Yes</Streamable>" : "") + "<pValue>" + name + "Reg</pValue></Integer>";
}

// A command whose register reads 0 once done (noCache), or one on a write-only register (done at once).
std::string commandNode(const std::string& name, uint64_t address, bool readable)
{
    return registerNode(name + "Reg", address, readable ? "RW" : "WO", readable) + "<Command Name=\"" + name +
           "\"><pValue>" + name + "Reg</pValue><CommandValue>1</CommandValue></Command>";
}

} // namespace

// Returns bare nodes without a root element or the "Device" port they refer to; the caller has to
// embed them in a description that has both.
std::string CScriptedProducerClient::fileDeviceXml()
{
    return enumerationNode("FileSelector", SCRIPTED_FILE_SELECTOR, {"DeviceFirmware", "FPGA"}) +
           enumerationNode("FileOperationSelector", SCRIPTED_FILE_OPERATION_SELECTOR,
                           {"Open", "Close", "Read", "Write", "Delete", "ZvFlashWrite"}) +
           enumerationNode("FileOpenMode", SCRIPTED_FILE_OPEN_MODE, {"Read", "Write", "ReadWrite"}) +
           integerNode("FileAccessOffset", SCRIPTED_FILE_ACCESS_OFFSET, "RW", false) +
           integerNode("FileAccessLength", SCRIPTED_FILE_ACCESS_LENGTH, "RW", false) +
           enumerationNode("FileOperationStatus", SCRIPTED_FILE_OPERATION_STATUS, {"Success", "Failure"}, "RO", true) +
           integerNode("FileOperationResult", SCRIPTED_FILE_OPERATION_RESULT, "RO", false) +
           commandNode("FileOperationExecute", SCRIPTED_FILE_OPERATION_EXECUTE, true) +
           integerNode("FileSize", SCRIPTED_FILE_SIZE, "RO", false) + "<Register Name=\"FileAccessBuffer\"><Address>" +
           std::to_string(SCRIPTED_FILE_ACCESS_BUFFER) + "</Address><Length>" +
           std::to_string(SCRIPTED_FILE_ACCESS_BUFFER_SIZE) +
           "</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Cachable>NoCache</Cachable></Register>" +
           commandNode("DeviceReset", SCRIPTED_FILE_DEVICE_RESET, false) +
           enumerationNode("UserSetSelector", SCRIPTED_FILE_USER_SET_SELECTOR, {"Default", "UserSet1", "UserSet2"}) +
           commandNode("UserSetLoad", SCRIPTED_FILE_USER_SET_LOAD, false) +
           commandNode("UserSetSave", SCRIPTED_FILE_USER_SET_SAVE, false) +
           integerNode("UserValue", SCRIPTED_FILE_USER_VALUE, "RW", true);
}

// Has to be kept in step with fileDeviceXml. The helper nodes ending in "Reg" are left out, as
// they only back the features.
std::vector<std::string> CScriptedProducerClient::fileDeviceFeatures()
{
    return {
        "FileSelector",        "FileOperationSelector", "FileOpenMode",         "FileAccessOffset", "FileAccessLength",
        "FileOperationStatus", "FileOperationResult",   "FileOperationExecute", "FileAccessBuffer", "DeviceReset",
        "UserSetSelector",     "UserSetLoad",           "UserSetSave",          "UserValue",        "FileSize"};
}

std::vector<std::string> CScriptedProducerClient::logLines(int32_t command, const char* what) const
{
    // Threads of the consumer may add calls between the size query and the copy: room for more, until it fits.
    std::string text;
    // Each round queries the size again and offers the larger of it and room. With 5000 bytes
    // logged, the first round offers exactly 5000; if a call is logged before the copy, that is
    // refused and the next round offers 8192.
    for (size_t room = 4096;; room *= 2) {
        size_t size = 0;
        // A fresh request has a null pOut, which makes the first send of the round a pure size
        // query.
        SCRIPTED_REQUEST scriptedRequest = request(command);
        scriptedRequest.piOutSize = &size;
        send(scriptedRequest, what);
        text.assign(std::max(size, room), '\0');
        // Now tells the producer the capacity of the buffer rather than the size it reported.
        size = text.size();
        scriptedRequest.pOut = text.data();
        if (m_pControl(&scriptedRequest) == GC_ERR_SUCCESS)
            break;
        // Ends the doubling. The last attempt goes through send, so a lasting refusal throws with
        // its code instead of looping forever.
        if (room > (size_t{1} << 30)) {
            send(scriptedRequest, what);
            break;
        }
    }
    std::vector<std::string> lines;
    // The text ends at the first zero byte; the rest of the buffer is padding. An empty log gives
    // no lines at all.
    std::istringstream stream(text.substr(0, text.find('\0')));
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> CScriptedProducerClient::callLog() const
{
    return logLines(SCRIPTED_CMD_GET_CALL_LOG, "callLog");
}

std::vector<AccessRecord> CScriptedProducerClient::accessLog() const
{
    std::vector<AccessRecord> records;
    for (const std::string& line : logLines(SCRIPTED_CMD_GET_ACCESS_LOG, "accessLog")) {
        std::istringstream fields(line);
        AccessRecord record;
        std::string hexBytes;
        // std::hex affects only the two numbers, as the other fields are strings. "GCWritePort D1
        // 8000 4 01000000" gives number 0x8000, size 4 and the hex text of four bytes. Fields are
        // split at blanks, so module ids must not contain any.
        fields >> record.function >> record.moduleID >> std::hex >> record.number >> record.size >> hexBytes;
        // Two digits make one byte: "01ff" gives 01 and FF. A lone "-" stands for no bytes and is
        // skipped.
        for (size_t i = 0; hexBytes != "-" && i + 1 < hexBytes.size(); i += 2)
            record.bytes += static_cast<char>(std::stoi(hexBytes.substr(i, 2), nullptr, 16));
        records.push_back(std::move(record));
    }
    return records;
}

std::vector<AccessRecord> CScriptedProducerClient::accesses(const std::string& function) const
{
    std::vector<AccessRecord> found;
    // The temporary vector lives until the loop ends, so its records can be moved out. Their order
    // in the log is kept.
    for (AccessRecord& record : accessLog()) {
        if (record.function == function)
            found.push_back(std::move(record));
    }
    return found;
}

// Compares whole lines, so the "<function> returned" line that a delayed call adds is not counted
// as a second call.
size_t CScriptedProducerClient::callCount(const std::string& function) const
{
    const std::vector<std::string> log = callLog();
    return static_cast<size_t>(std::count(log.begin(), log.end(), function));
}

} // namespace zv::test
