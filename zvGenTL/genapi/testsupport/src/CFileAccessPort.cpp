/*
 * Simulates a device's file access through registers, with the files held in memory. A client sets
 * the file, operation, open mode, offset and length, puts data into the buffer for a write, and
 * then writes 1 to the execute register. That write runs the operation at once, so status, result
 * and any data read are in place when it returns. describe gives the matching feature nodes, whose
 * enumeration values are the indexes into the name lists used here. Each operation is also logged,
 * and chosen ones can be made to fail.
 */
#include <genapitest/CFileAccessPort.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace zv::GenApi::test {

namespace {

constexpr int64_t kFileSelectorAddress = 0x10000;
constexpr int64_t kOperationSelectorAddress = 0x10004;
constexpr int64_t kOpenModeAddress = 0x10008;
constexpr int64_t kOffsetAddress = 0x1000C;
constexpr int64_t kLengthAddress = 0x10010;
constexpr int64_t kStatusAddress = 0x10014;
constexpr int64_t kResultAddress = 0x10018;
constexpr int64_t kExecuteAddress = 0x10020;
// The buffer comes last, so its size can vary without moving a register. The constructor reserves
// memory up to its end.
constexpr int64_t kBufferAddress = 0x11000;

// The position is the register value: Read is 2. Reordering the names changes the description and
// the decoding in run together, but run also compares the names themselves.
const char* const kOperations[] = {"Open", "Close", "Read", "Write", "Delete"};
const char* const kOpenModes[] = {"Read", "Write", "ReadWrite"};

std::string entries(const char* const* pNames, size_t count)
{
    std::string text;
    for (size_t index = 0; index < count; ++index)
        text += std::string("<EnumEntry Name=\"") + pNames[index] + "\"><Value>" + std::to_string(index) +
                "</Value></EnumEntry>";
    return text;
}

} // namespace

CFileAccessPort::CFileAccessPort(std::vector<std::string> fileNames, int64_t bufferBytes)
    : CMemoryPort(static_cast<size_t>(kBufferAddress + bufferBytes)), m_fileNames(std::move(fileNames)),
      m_bufferBytes(bufferBytes)
{
}

void CFileAccessPort::describe(CDescriptionBuilder& builder) const
{
    // The pointers refer to the strings in m_fileNames and are used only during this call.
    std::vector<const char*> names;
    for (const std::string& name : m_fileNames)
        names.push_back(name.c_str());
    // The port changes status, result, execute and buffer by itself, so these must not be cached.
    // The other registers change through client writes.
    const std::string noCache = "<Cachable>NoCache</Cachable>";
    builder.intReg("FileSelectorRegister", kFileSelectorAddress, 4)
        .add("<Enumeration Name=\"FileSelector\">" + entries(names.data(), names.size()) +
             "<pValue>FileSelectorRegister</pValue></Enumeration>")
        .intReg("FileOperationSelectorRegister", kOperationSelectorAddress, 4)
        .add("<Enumeration Name=\"FileOperationSelector\">" + entries(kOperations, std::size(kOperations)) +
             "<pValue>FileOperationSelectorRegister</pValue></Enumeration>")
        .intReg("FileOpenModeRegister", kOpenModeAddress, 4)
        .add("<Enumeration Name=\"FileOpenMode\">" + entries(kOpenModes, std::size(kOpenModes)) +
             "<pValue>FileOpenModeRegister</pValue></Enumeration>")
        .intReg("FileAccessOffsetRegister", kOffsetAddress, 4)
        .integer("FileAccessOffset", "FileAccessOffsetRegister")
        .intReg("FileAccessLengthRegister", kLengthAddress, 4)
        .integer("FileAccessLength", "FileAccessLengthRegister")
        .intReg("FileOperationStatusRegister", kStatusAddress, 4, "RO", false, false, noCache)
        .add("<Enumeration Name=\"FileOperationStatus\"><EnumEntry Name=\"Success\"><Value>0</Value></EnumEntry>"
             "<EnumEntry Name=\"Failure\"><Value>1</Value></EnumEntry><pValue>FileOperationStatusRegister</pValue>"
             "</Enumeration>")
        .intReg("FileOperationResultRegister", kResultAddress, 4, "RO", false, false, noCache)
        .integer("FileOperationResult", "FileOperationResultRegister")
        .intReg("FileOperationExecuteRegister", kExecuteAddress, 4, "RW", false, false, noCache)
        .add("<Command Name=\"FileOperationExecute\"><pValue>FileOperationExecuteRegister</pValue>"
             "<CommandValue>1</CommandValue></Command>")
        .add("<Register Name=\"FileAccessBuffer\"><Address>" + std::to_string(kBufferAddress) + "</Address><Length>" +
             std::to_string(m_bufferBytes) +
             "</Length><AccessMode>RW</AccessMode><pPort>Device</pPort><Cachable>NoCache</Cachable></Register>");
}

void CFileAccessPort::Write(const void* pBuffer, int64_t address, int64_t length)
{
    CMemoryPort::Write(pBuffer, address, length);
    // The value is read back from memory, so this works after the base class has stored it. Values
    // other than 1 start nothing.
    if (address == kExecuteAddress && peek(kExecuteAddress, 4, false) == 1) {
        run();
        // Cleared after run, so a client that sees 0 here finds the status and result already set.
        poke(kExecuteAddress, 0, 4, false);
    }
}

void CFileAccessPort::run()
{
    const uint64_t fileIndex = peek(kFileSelectorAddress, 4, false);
    const uint64_t operationIndex = peek(kOperationSelectorAddress, 4, false);
    // An index past the end of a list becomes a question mark, so the lists aren't read out of
    // range.
    const std::string file = fileIndex < m_fileNames.size() ? m_fileNames[fileIndex] : "?";
    const std::string name = operationIndex < std::size(kOperations) ? kOperations[operationIndex] : "?";
    const uint64_t modeIndex = peek(kOpenModeAddress, 4, false);
    const std::string mode = modeIndex < std::size(kOpenModes) ? kOpenModes[modeIndex] : "?";
    const auto offset = static_cast<int64_t>(peek(kOffsetAddress, 4, false));
    const auto length = static_cast<int64_t>(peek(kLengthAddress, 4, false));
    // Counts from 0 for each operation name and includes failed attempts. The third Write has
    // count 2, so a pair of Write and 2 in m_failures makes that one fail.
    const size_t count = m_counts[name]++;
    const bool isData = name == "Read" || name == "Write";
    // Logged before the outcome is known, so failed operations appear too. Offset and length are
    // logged as 0 for operations that don't use them.
    m_operations.push_back({name == "Open" ? "Open " + mode : name, file, isData ? offset : 0, isData ? length : 0});

    bool isSuccess = std::find(m_failures.begin(), m_failures.end(), std::make_pair(name, count)) == m_failures.end();
    int64_t result = 0;
    auto open = m_openModes.find(file);
    // A requested failure skips the operation: files and open modes stay as they were, and the
    // result is 0.
    if (!isSuccess) {
    } else if (name == "Open") {
        // A file can't be opened twice without a Close, and Read needs an existing file.
        if (open != m_openModes.end() || (mode == "Read" && m_files.count(file) == 0))
            isSuccess = false;
        else {
            // Write mode empties the file or creates it empty. ReadWrite keeps the content.
            if (mode == "Write")
                m_files[file].clear();
            m_openModes[file] = mode;
        }
    } else if (name == "Close") {
        isSuccess = open != m_openModes.end();
        if (isSuccess)
            m_openModes.erase(open);
    } else if (name == "Write") {
        // The length is checked against the buffer before the copy, so a larger request fails
        // without touching the file.
        isSuccess = open != m_openModes.end() && open->second != "Read" && length <= m_bufferBytes;
        if (isSuccess) {
            std::vector<uint8_t>& data = m_files[file];
            // The file grows if needed but doesn't shrink. Writing 4 bytes at offset 16 to a
            // 10-byte file makes it 20 bytes long, with zeros in bytes 10 to 15.
            data.resize(std::max(data.size(), static_cast<size_t>(offset + length)));
            if (length > 0)
                std::memcpy(data.data() + offset, memory().data() + kBufferAddress, static_cast<size_t>(length));
            result = length;
        }
    } else if (name == "Read") {
        isSuccess = open != m_openModes.end() && open->second != "Write" && length <= m_bufferBytes;
        if (isSuccess) {
            const std::vector<uint8_t>& data = m_files[file];
            // A read past the end is cut short and still succeeds: 4 bytes at offset 8 of a
            // 10-byte file give 2, and an offset of 10 or more gives 0.
            const int64_t available =
                offset < static_cast<int64_t>(data.size()) ? static_cast<int64_t>(data.size()) - offset : 0;
            result = std::min(length, available);
            if (result > 0)
                std::memcpy(memory().data() + kBufferAddress, data.data() + offset, static_cast<size_t>(result));
        }
    } else {
        // Delete and unknown operations end here and report Failure.
        isSuccess = false;
    }
    // Changes the reported count alone; the bytes were already moved with the real length.
    if (isSuccess && isData && m_resultOverride)
        result = *m_resultOverride;
    poke(kStatusAddress, isSuccess ? 0 : 1, 4, false);
    poke(kResultAddress, static_cast<uint64_t>(result), 4, false);
}

} // namespace zv::GenApi::test
