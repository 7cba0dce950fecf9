/*
 * Simulates in plain memory a device whose firmware is updated through GenICam file access.
 * description() yields the XML whose features refer to the address constants, and a node map built
 * from it reaches the device through Read() and Write(). A client sets the selectors, offset,
 * length and buffer first and then writes 1 to the execute register, which makes run() carry out
 * one operation on the in-memory files. The status, the result and the cleared execute register
 * are the answer. Tests choose failures beforehand and look at the recorded operations, the
 * flashed bytes and the reset count afterwards.
 */
#pragma once

#include <genapitest/CDescriptionBuilder.h>
#include <genapitest/CMemoryPort.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

// A firmware-updatable device for the update tests: a file store behind the file access features (with the
// operation "ZvFlashWrite"), "zvDeviceFirmwareSource" and "DeviceReset", each optional, with knobs for what fails.
namespace zv::test {

class CFirmwareDevicePort : public GenApi::test::CMemoryPort
{
public:
    static constexpr int64_t kFileSelectorAddress = 0x10000;
    static constexpr int64_t kOperationSelectorAddress = 0x10004;
    static constexpr int64_t kOpenModeAddress = 0x10008;
    static constexpr int64_t kOffsetAddress = 0x1000C;
    static constexpr int64_t kLengthAddress = 0x10010;
    static constexpr int64_t kStatusAddress = 0x10014;
    static constexpr int64_t kResultAddress = 0x10018;
    static constexpr int64_t kExecuteAddress = 0x10020;
    static constexpr int64_t kSourceAddress = 0x10030;
    static constexpr int64_t kResetAddress = 0x10034;
    // The buffer comes last because its size varies: the port's memory ends where the buffer ends,
    // so a register added behind it would overlap it or lie outside the memory.
    static constexpr int64_t kBufferAddress = 0x11000;

    struct Options
    {
        // The position in this list is the FileSelector value, so by default 0 selects
        // "DeviceFirmware" and 2 selects "UserFile".
        std::vector<std::string> files = {"DeviceFirmware", "FPGA", "UserFile"};
        // Length of the FileAccessBuffer register, and also the length run() assumes when
        // FileAccessLength is 0.
        int64_t bufferBytes = 1024;
        // "RW", "RO" (pinned to the entry in pinnedFile) or "" (no FileSelector at all).
        std::string fileSelectorAccess = "RW";
        std::string pinnedFile = "DeviceFirmware";
        // "" (none), "Application" or "BootSection".
        std::string firmwareSource = "Application";
        bool withReset = true;
    };

    // One executed command, kept whether it succeeded or not. Offset and data are filled for
    // "Write"; other operations leave them 0 and empty.
    struct Operation
    {
        // The operation's entry name, except that opening a file also carries the mode, as in
        // "Open Write".
        std::string name;
        std::string file;
        int64_t offset;
        std::vector<uint8_t> data;
    };

    // The base class is initialised first, so bufferBytes is read before options is moved from.
    // With the default of 1024 the memory has 0x11000 + 1024 = 70656 bytes.
    explicit CFirmwareDevicePort(Options options)
        : CMemoryPort(static_cast<size_t>(kBufferAddress + options.bufferBytes)), m_options(std::move(options))
    {
        // A client cannot write a read-only selector, so the pinned file's index has to be in the
        // register from the start.
        if (m_options.fileSelectorAccess == "RO")
            poke(kFileSelectorAddress, fileIndex(m_options.pinnedFile), 4, false);
        // The values follow the order of the zvDeviceFirmwareSource entries in description(): 0 is
        // "Application", 1 is "BootSection".
        poke(kSourceAddress, m_options.firmwareSource == "BootSection" ? 1 : 0, 4, false);
    }

    // Builds the XML from the same options and name lists that run() uses to decode the registers,
    // so an enumeration value is the position of its name on both sides.
    std::string description() const
    {
        GenApi::test::CDescriptionBuilder builder;
        const std::string noCache = "<Cachable>NoCache</Cachable>";
        if (!m_options.fileSelectorAccess.empty())
            builder.intReg("FileSelectorRegister", kFileSelectorAddress, 4, m_options.fileSelectorAccess)
                .add("<Enumeration Name=\"FileSelector\">" + entries(m_options.files) +
                     "<pValue>FileSelectorRegister</pValue></Enumeration>");
        // Status, result and execute are marked NoCache because the port changes them itself; a
        // node map that cached them would go on showing the values from before the command.
        builder.intReg("FileOperationSelectorRegister", kOperationSelectorAddress, 4)
            .add("<Enumeration Name=\"FileOperationSelector\">" + entries(operationEntries()) +
                 "<pValue>FileOperationSelectorRegister</pValue></Enumeration>")
            .intReg("FileOpenModeRegister", kOpenModeAddress, 4)
            .add("<Enumeration Name=\"FileOpenMode\">" + entries({"Read", "Write", "ReadWrite"}) +
                 "<pValue>FileOpenModeRegister</pValue></Enumeration>")
            .intReg("FileAccessOffsetRegister", kOffsetAddress, 4)
            .integer("FileAccessOffset", "FileAccessOffsetRegister")
            .intReg("FileAccessLengthRegister", kLengthAddress, 4)
            .integer("FileAccessLength", "FileAccessLengthRegister")
            .intReg("FileOperationStatusRegister", kStatusAddress, 4, "RO", false, false, noCache)
            .add("<Enumeration Name=\"FileOperationStatus\">" + entries({"Success", "Failure", "Busy"}) +
                 "<pValue>FileOperationStatusRegister</pValue></Enumeration>")
            .intReg("FileOperationResultRegister", kResultAddress, 4, "RO", false, false, noCache)
            .integer("FileOperationResult", "FileOperationResultRegister")
            .intReg("FileOperationExecuteRegister", kExecuteAddress, 4, "RW", false, false, noCache)
            .add("<Command Name=\"FileOperationExecute\"><pValue>FileOperationExecuteRegister</pValue>"
                 "<CommandValue>1</CommandValue></Command>")
            .add("<Register Name=\"FileAccessBuffer\"><Address>" + std::to_string(kBufferAddress) +
                 "</Address><Length>" + std::to_string(m_options.bufferBytes) +
                 "</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Cachable>NoCache</Cachable></Register>");
        if (!m_options.firmwareSource.empty())
            builder.intReg("FirmwareSourceRegister", kSourceAddress, 4, "RO")
                .add("<Enumeration Name=\"zvDeviceFirmwareSource\">" + entries({"Application", "BootSection"}) +
                     "<pValue>FirmwareSourceRegister</pValue></Enumeration>");
        if (m_options.withReset)
            builder.intReg("DeviceResetRegister", kResetAddress, 4, "RW", false, false, noCache)
                .add("<Command Name=\"DeviceReset\"><pValue>DeviceResetRegister</pValue>"
                     "<CommandValue>1</CommandValue></Command>");
        builder.category("Root", "<pFeature>FileOperationSelector</pFeature>");
        return builder.xml();
    }

    void Read(void* pBuffer, int64_t address, int64_t length) override
    {
        // Counts polls of the command's done state; flashPolls() reports the difference to the
        // count noted when the flash write started.
        if (address == kExecuteAddress)
            ++m_executeReads;
        CMemoryPort::Read(pBuffer, address, length);
    }

    void Write(const void* pBuffer, int64_t address, int64_t length) override
    {
        // The bytes are stored first, so that peek() below sees the new register value and an
        // operation finds its parameters in memory.
        CMemoryPort::Write(pBuffer, address, length);
        if (address == kExecuteAddress && peek(kExecuteAddress, 4, false) == 1) {
            // A command counts as done once its register no longer reads as the command value 1.
            // Leaving the 1 in place therefore makes the client go on polling.
            const bool isDone = run();
            if (isDone)
                poke(kExecuteAddress, 0, 4, false);
        } else if (address == kResetAddress && peek(kResetAddress, 4, false) == 1) {
            ++m_resetCount;
            // The register is cleared before the callback runs, so whatever the callback starts
            // finds the reset command already completed.
            if (!m_resetNeverDone)
                poke(kResetAddress, 0, 4, false);
            if (m_onReset)
                m_onReset();
        }
    }

    std::map<std::string, std::vector<uint8_t>>& files() { return m_files; }
    const std::vector<Operation>& operations() const { return m_operations; }
    // Names in the order of execution; an empty file name selects the operations on all files.
    std::vector<std::string> operationNames(const std::string& file = std::string()) const
    {
        std::vector<std::string> names;
        for (const Operation& operation : m_operations)
            if (file.empty() || operation.file == file)
                names.push_back(operation.name);
        return names;
    }
    // The index-th operation (from 0) of that name reports "Failure" (the file stays as it was); index -1: all.
    void failOperation(const std::string& name, int64_t index) { m_failures.insert({name, index}); }
    // The flash write never reports done.
    void setFlashNeverDone() { m_flashNeverDone = true; }
    void setResetNeverDone() { m_resetNeverDone = true; }
    void setOnReset(std::function<void()> onReset) { m_onReset = std::move(onReset); }
    int resetCount() const { return m_resetCount; }
    // What the last "ZvFlashWrite" found in its file.
    const std::vector<uint8_t>& flashed() const { return m_flashed; }
    // Reads of the operation's done state since the last "ZvFlashWrite" started.
    int64_t flashPolls() const { return m_executeReads - m_flashPollBase; }
    // Counts started flash writes, including those made to fail, because run() raises the counter
    // before it looks at the failures.
    int flashCount() const
    {
        return static_cast<int>(m_counts.count("ZvFlashWrite") ? m_counts.at("ZvFlashWrite") : 0);
    }

private:
    // The order fixes the values of FileOperationSelector: "Open" is 0 and "ZvFlashWrite" is 5.
    // The XML and run() both take it from here.
    static std::vector<std::string> operationEntries()
    {
        return {"Open", "Close", "Read", "Write", "Delete", "ZvFlashWrite"};
    }
    // Numbers the names from 0: {"Read", "Write"} gives an entry "Read" with value 0 and an entry
    // "Write" with value 1.
    static std::string entries(const std::vector<std::string>& names)
    {
        std::string text;
        for (size_t index = 0; index < names.size(); ++index)
            text += "<EnumEntry Name=\"" + names[index] + "\"><Value>" + std::to_string(index) + "</Value></EnumEntry>";
        return text;
    }
    // Position of the name in the options' files. An unknown name gives files.size(), which run()
    // treats as out of range and records as "?".
    uint64_t fileIndex(const std::string& name) const
    {
        return static_cast<uint64_t>(
            std::distance(m_options.files.begin(), std::find(m_options.files.begin(), m_options.files.end(), name)));
    }

    // Runs the selected operation; whether the command reports done.
    bool run()
    {
        const uint64_t fileIndexValue = peek(kFileSelectorAddress, 4, false);
        const uint64_t operationIndex = peek(kOperationSelectorAddress, 4, false);
        const std::vector<std::string> operations = operationEntries();
        const std::string file = fileIndexValue < m_options.files.size() ? m_options.files[fileIndexValue] : "?";
        const std::string name = operationIndex < operations.size() ? operations[operationIndex] : "?";
        // Value 1 is the "Write" entry of FileOpenMode; the other values, "ReadWrite" included,
        // are handled as "Read".
        const std::string mode = peek(kOpenModeAddress, 4, false) == 1 ? "Write" : "Read";
        const auto offset = static_cast<int64_t>(peek(kOffsetAddress, 4, false));
        const auto requested = static_cast<int64_t>(peek(kLengthAddress, 4, false));
        // A length of 0 stands for the whole buffer, 1024 bytes by default.
        const int64_t length = requested != 0 ? requested : m_options.bufferBytes;
        // The post-increment gives the index from 0 of this call among those of the same name,
        // counted over all files. failOperation("Write", 2) thus hits the third write.
        const int64_t count = m_counts[name]++;
        // The mode goes into the record alone; counters and failures use the bare "Open".
        Operation record{name == "Open" ? "Open " + mode : name, file, 0, {}};

        bool isSuccess = m_failures.count({name, count}) == 0 && m_failures.count({name, -1}) == 0;
        int64_t result = 0;
        auto open = m_openModes.find(file);
        // A failure asked for by the test skips every action, so files, open modes and flashed
        // bytes stay as they were, yet the attempt is still recorded below.
        if (!isSuccess) {
        } else if (name == "Open") {
            // A file that is open in either mode cannot be opened again, and reading needs an
            // existing file. Opening for writing creates the file or empties it.
            isSuccess = open == m_openModes.end() && (mode == "Write" || m_files.count(file) != 0);
            if (isSuccess) {
                if (mode == "Write")
                    m_files[file].clear();
                m_openModes[file] = mode;
            }
        } else if (name == "Close") {
            isSuccess = open != m_openModes.end();
            if (isSuccess)
                m_openModes.erase(open);
        } else if (name == "Delete") {
            // Deleting a file that does not exist succeeds too.
            m_files.erase(file);
        } else if (name == "Write") {
            isSuccess = open != m_openModes.end() && open->second == "Write" && length <= m_options.bufferBytes;
            if (isSuccess) {
                std::vector<uint8_t>& data = m_files[file];
                // Grows the file to the end of this block but does not shrink it: 512 bytes at
                // offset 1024 make it at least 1536 bytes long, with any gap filled by zeros.
                data.resize(std::max(data.size(), static_cast<size_t>(offset + length)));
                std::memcpy(data.data() + offset, memory().data() + kBufferAddress, static_cast<size_t>(length));
                result = length;
            }
        } else if (name == "ZvFlashWrite") {
            // A copy, so later changes to the file do not alter what flashed() returns.
            m_flashed = m_files[file];
            m_flashPollBase = m_executeReads;
        } else {
            // "Read" and values outside the list end here and report "Failure".
            isSuccess = false;
        }
        // Taken from the buffer rather than from the file, so a write that failed also shows the
        // bytes the client sent.
        if (name == "Write") {
            record.offset = offset;
            record.data.assign(memory().begin() + kBufferAddress, memory().begin() + kBufferAddress + length);
        }
        m_operations.push_back(std::move(record));
        // Status and result are in place before Write() clears the execute register, so a client
        // that sees the command done reads the final values. 0 is "Success" and 1 is "Failure".
        poke(kStatusAddress, isSuccess ? 0 : 1, 4, false);
        poke(kResultAddress, static_cast<uint64_t>(result), 4, false);
        return !(name == "ZvFlashWrite" && m_flashNeverDone);
    }

    Options m_options;
    std::map<std::string, std::vector<uint8_t>> m_files;
    // Holds the files that are open now, each with "Read" or "Write"; a closed file has no entry.
    std::map<std::string, std::string> m_openModes;
    std::vector<Operation> m_operations;
    std::map<std::string, int64_t> m_counts;
    // Pairs of operation name and index from 0, where index -1 covers every call of that name.
    std::set<std::pair<std::string, int64_t>> m_failures;
    std::vector<uint8_t> m_flashed;
    bool m_flashNeverDone = false;
    bool m_resetNeverDone = false;
    int m_resetCount = 0;
    int64_t m_executeReads = 0;
    int64_t m_flashPollBase = 0;
    std::function<void()> m_onReset;
};

} // namespace zv::test
