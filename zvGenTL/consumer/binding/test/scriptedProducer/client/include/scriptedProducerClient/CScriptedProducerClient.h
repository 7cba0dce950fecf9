#pragma once

#include "osAbstraction/CLibrary.h"
#include "scriptedProducer/scriptedProducerControl.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zv::test {

// One scripted answer: type and bytes, and what the producer tells a size query (sizeForQuery) and reports after
// copying (sizeAfterData); -1 keeps either honest.
struct ScriptedValue
{
    INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
    std::string bytes;
    int64_t sizeForQuery = -1;
    int64_t sizeAfterData = -1;

    // The text with its zero byte.
    static ScriptedValue text(const std::string& text);
    // Bytes as they are (a text without zero byte, a buffer).
    static ScriptedValue raw(INFO_DATATYPE type, const std::string& bytes);
    // Bytes with the sizes the producer tells.
    static ScriptedValue sized(INFO_DATATYPE type, const std::string& bytes, int64_t sizeForQuery,
                               int64_t sizeAfterData);
    static ScriptedValue int32(int32_t value);
    static ScriptedValue uint64(uint64_t value);
    static ScriptedValue sizeT(size_t value);
};

// One line of the access log: a register access, a device open or close, or a vendor setting.
struct AccessRecord
{
    std::string function;
    std::string moduleID;
    // The address, the access flags or the information command.
    uint64_t number = 0;
    uint64_t size = 0;
    // The bytes written or set; empty for reads, opens and closes.
    std::string bytes;

    bool operator==(const AccessRecord&) const = default;
};

// The test's end of the scripted producer at path: keeps the library loaded for its own life (so that the script
// and the call log survive the producer adapters under test), resets the script when it starts and ends. Every
// failing request throws std::runtime_error naming it.
class CScriptedProducerClient
{
public:
    explicit CScriptedProducerClient(const std::string& path);
    ~CScriptedProducerClient();
    CScriptedProducerClient(const CScriptedProducerClient&) = delete;
    CScriptedProducerClient& operator=(const CScriptedProducerClient&) = delete;

    const std::string& path() const { return m_path; }

    void reset();
    // With allowDuplicate a second interface of a known ID is added, so that the list names the ID twice.
    void addInterface(const std::string& interfaceID, bool allowDuplicate = false);
    // Drops the interface or device from its parent's list; an open one stays open.
    void removeModule(int32_t module, const std::string& id);
    // Every later call of function waits delay_ms first, beside the other threads' calls.
    void setDelay(const std::string& function, uint64_t delay_ms);
    // What GetVersion returns.
    void setVersion(const std::string& version);
    void addDevice(const std::string& interfaceID, const std::string& deviceID);
    // Module ids: "" for the system, the interface or device id otherwise (the device id for its remote device).
    void setInfo(int32_t table, int32_t module, const std::string& id, int32_t command, const ScriptedValue& value,
                 uint32_t index = 0);
    // callNumber 1: the function's next call fails; 0: every call fails. 0 with GC_ERR_SUCCESS: the function's calls
    // succeed again.
    void injectError(const std::string& function, uint32_t callNumber, GC_ERROR code,
                     const std::string& lastError = std::string());
    void setRegisters(int32_t module, const std::string& id, uint64_t address, const std::string& bytes);
    void setDescription(int32_t module, const std::string& id, const std::string& fileName,
                        const std::string& description);
    void pushErrorEvent(int32_t module, const std::string& id, int32_t code, const std::string& text);
    void pushRemoteDeviceEvent(const std::string& deviceID, uint64_t eventID, const std::string& data,
                               int64_t sizeAfterData = -1);
    void setCallLogging(bool isOn);
    // The device's number of data streams ("Stream<n>", module ids streamModuleID(deviceID, n)).
    void setStreamCount(const std::string& deviceID, uint32_t count);
    // Hands the stream's oldest queued buffer to its new-buffer event; false when none is queued.
    bool deliverBuffer(const std::string& streamModuleID);
    static std::string streamModuleID(const std::string& deviceID, uint32_t index)
    {
        return deviceID + "/Stream" + std::to_string(index);
    }
    // The size GCReadPort on the port reports after a read; -1 keeps it honest.
    void setReadReport(int32_t module, const std::string& id, int64_t sizeAfterRead);

    // Makes the device's remote device a file device (file access, user sets, a reset that takes the device off the
    // list for updatesAway device-list updates of its interface).
    void setFileDevice(const std::string& deviceID, uint32_t updatesAway = 1);
    // Makes the device's remote device a sequencer device: setCount sequencer sets of its feature registers
    // [address, address + size), loaded and saved over the SCRIPTED_SEQUENCER_* registers.
    void setSequencerDevice(const std::string& deviceID, uint64_t address, size_t size, uint32_t setCount);
    // A file device missing after its reset is back at the next device-list update of its interface.
    void restoreDevice(const std::string& deviceID);
    // A file of a file device; flashed: what its last "ZvFlashWrite" flashed. Throws when there is none.
    std::string deviceFile(const std::string& deviceID, const std::string& file, bool flashed = false) const;
    // Bytes of a port's registers, as the producer holds them now.
    std::string readRegisters(int32_t module, const std::string& id, uint64_t address, size_t size) const;
    // The features of a file device for its remote device's description, and their names.
    static std::string fileDeviceXml();
    static std::vector<std::string> fileDeviceFeatures();

    std::vector<std::string> callLog() const;
    std::vector<AccessRecord> accessLog() const;
    // The access records of one function, in order.
    std::vector<AccessRecord> accesses(const std::string& function) const;
    size_t callCount(const std::string& function) const;

    // Copies the flavour file at sourcePath to destinationPath (replacing a file there): a library of its own, with a
    // script of its own once loaded. Throws std::runtime_error when the copy fails.
    static void copyProducer(const std::string& sourcePath, const std::string& destinationPath);

private:
    void send(SCRIPTED_REQUEST& request, const char* what) const;
    std::vector<std::string> logLines(int32_t command, const char* what) const;
    std::string bytesOf(SCRIPTED_REQUEST& request, const char* what) const;

    std::string m_path;
    CLibrary m_library;
    PScriptedProducerControl m_pControl;
};

} // namespace zv::test
