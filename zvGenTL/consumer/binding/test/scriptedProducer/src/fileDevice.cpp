// The file device of the scripted producer: file access over registers, user sets, and a reset that takes the
// device off its interface's list for a while.
#include "CScriptedProducer.h"

#include <algorithm>
#include <cstring>

namespace scripted {

namespace {

// These values go into the status register at the end of runFileOperation. A reader of that
// register sees 1 for a refused operation of whatever kind, without a reason.
constexpr uint32_t kStatusSuccess = 0;
constexpr uint32_t kStatusFailure = 1;
// The modes count up without a gap and ReadWrite is the largest, which is what lets the open
// operation check the range with a single comparison.
constexpr uint32_t kModeRead = 0;
constexpr uint32_t kModeWrite = 1;
constexpr uint32_t kModeReadWrite = 2;
// The file selector register is an index into this array, and the names are the keys of
// FileDevice::files. Index 2 or above selects no file: its size reads as 0 and operations on it
// fail.
const char* const kFileNames[] = {"DeviceFirmware", "FPGA"};

enum Operation : uint32_t
{
    opOpen = 0,
    opClose = 1,
    opRead = 2,
    opWrite = 3,
    opDelete = 4,
    opFlashWrite = 5
};

// Reads a little-endian register: the bytes 01 02 00 00 give 513. An address without registers
// gives 0, the same as a register that holds 0.
uint32_t read32(const Module& port, uint64_t address)
{
    uint8_t bytes[4] = {};
    if (!port.registers.read(address, bytes, sizeof(bytes)))
        return 0;
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// The counterpart of read32 in byte order. It uses store rather than write, so a register that
// lies in no range yet gets one instead of the value being refused.
void write32(Module& port, uint64_t address, uint32_t value)
{
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    port.registers.store(address, bytes, sizeof(bytes));
}

// Asks whether the first byte of the register lies in the written range: a write of 8 bytes at
// 0x100 touches 0x104 but not 0x108. The comparison comes first because the unsigned difference
// would wrap for a register below address.
bool touches(uint64_t address, size_t size, uint64_t registerAddress)
{
    return address <= registerAddress && registerAddress - address < size;
}

} // namespace

// The command registers act when the write covered them and they now hold 1. They are set back to
// 0, so a later write elsewhere does not repeat the command.
void CScriptedProducer::afterFileDeviceWrite(Module& port, uint64_t address, size_t size)
{
    if (!port.pFileDevice)
        return;
    if (touches(address, size, SCRIPTED_FILE_OPERATION_EXECUTE) && read32(port, SCRIPTED_FILE_OPERATION_EXECUTE) == 1) {
        runFileOperation(port);
        write32(port, SCRIPTED_FILE_OPERATION_EXECUTE, 0);
    }
    const uint32_t set = read32(port, SCRIPTED_FILE_USER_SET_SELECTOR);
    // Each set has one 4-byte slot, so set 2 lies 8 bytes after set 0. An out-of-range selector
    // gives an address too, hence the check of set before each use.
    const uint64_t stored = SCRIPTED_FILE_USER_SET_STORE + uint64_t{4} * set;
    if (touches(address, size, SCRIPTED_FILE_USER_SET_LOAD) && read32(port, SCRIPTED_FILE_USER_SET_LOAD) == 1) {
        write32(port, SCRIPTED_FILE_USER_SET_LOAD, 0);
        if (set < SCRIPTED_FILE_USER_SET_COUNT)
            write32(port, SCRIPTED_FILE_USER_VALUE, read32(port, stored));
    }
    if (touches(address, size, SCRIPTED_FILE_USER_SET_SAVE) && read32(port, SCRIPTED_FILE_USER_SET_SAVE) == 1) {
        write32(port, SCRIPTED_FILE_USER_SET_SAVE, 0);
        // The factory's set stays as it is.
        if (set != 0 && set < SCRIPTED_FILE_USER_SET_COUNT)
            write32(port, stored, read32(port, SCRIPTED_FILE_USER_VALUE));
    }
    if (touches(address, size, SCRIPTED_FILE_DEVICE_RESET) && read32(port, SCRIPTED_FILE_DEVICE_RESET) == 1) {
        write32(port, SCRIPTED_FILE_DEVICE_RESET, 0);
        resetFileDevice(port);
    }
    // The size is worked out after each write, not just after one to the selector, because the
    // operation above may have changed the file's length.
    const uint32_t fileIndex = read32(port, SCRIPTED_FILE_SELECTOR);
    uint32_t fileSize = 0;
    if (fileIndex < sizeof(kFileNames) / sizeof(kFileNames[0])) {
        const auto file = port.pFileDevice->files.find(kFileNames[fileIndex]);
        if (file != port.pFileDevice->files.end())
            fileSize = static_cast<uint32_t>(file->second.size());
    }
    write32(port, SCRIPTED_FILE_SIZE, fileSize);
}

// Runs the operation chosen by the selector registers on the chosen file. Each path ends in the
// two writes at the bottom; a failed operation leaves 0 as its result.
void CScriptedProducer::runFileOperation(Module& port)
{
    FileDevice& device = *port.pFileDevice;
    const uint32_t fileIndex = read32(port, SCRIPTED_FILE_SELECTOR);
    const uint32_t operation = read32(port, SCRIPTED_FILE_OPERATION_SELECTOR);
    const uint32_t mode = read32(port, SCRIPTED_FILE_OPEN_MODE);
    const uint32_t offset = read32(port, SCRIPTED_FILE_ACCESS_OFFSET);
    const uint32_t length = read32(port, SCRIPTED_FILE_ACCESS_LENGTH);
    bool isSuccess = fileIndex < sizeof(kFileNames) / sizeof(kFileNames[0]);
    uint32_t result = 0;
    const std::string file = isSuccess ? kFileNames[fileIndex] : std::string();
    const auto open = device.openModes.find(file);
    const bool isOpen = open != device.openModes.end();
    if (!isSuccess) {
    } else if (operation == opOpen) {
        // A file opens once at a time. Read needs an existing file, while the other modes create
        // it; Write also empties it, and ReadWrite keeps its contents.
        isSuccess = !isOpen && mode <= kModeReadWrite && (mode != kModeRead || device.files.count(file) != 0);
        if (isSuccess) {
            if (mode == kModeWrite)
                device.files[file].clear();
            else
                device.files[file];
            device.openModes[file] = mode;
        }
    } else if (operation == opClose) {
        isSuccess = isOpen;
        if (isSuccess)
            device.openModes.erase(open);
    } else if (operation == opWrite) {
        // The sum is taken in 64 bits: offset 0xFFFFFFFF with length 2 would wrap to 1 in 32 bits
        // and pass the limit.
        const uint64_t end = uint64_t{offset} + length;
        isSuccess = isOpen && open->second != kModeRead && length <= SCRIPTED_FILE_ACCESS_BUFFER_SIZE &&
                    end <= SCRIPTED_FILE_SIZE_MAX;
        std::vector<uint8_t> block(length);
        isSuccess = isSuccess && port.registers.read(SCRIPTED_FILE_ACCESS_BUFFER, block.data(), block.size());
        if (isSuccess) {
            std::vector<uint8_t>& data = device.files[file];
            // The file grows but never shrinks here, and a gap is filled with zeros: 2 bytes at
            // offset 10 of a 4-byte file make it 12 bytes long.
            data.resize(std::max<size_t>(data.size(), static_cast<size_t>(end)));
            std::copy(block.begin(), block.end(), data.begin() + static_cast<ptrdiff_t>(offset));
            result = length;
        }
    } else if (operation == opRead) {
        isSuccess = isOpen && open->second != kModeWrite && length <= SCRIPTED_FILE_ACCESS_BUFFER_SIZE;
        if (isSuccess) {
            const std::vector<uint8_t>& data = device.files[file];
            // A read past the end is cut, not refused: of a 10-byte file, offset 8 and length 4
            // give start 8 and a result of 2. At or beyond the end it succeeds with 0.
            const size_t start = std::min<size_t>(offset, data.size());
            const size_t count = std::min<size_t>(length, data.size() - start);
            if (count != 0)
                port.registers.write(SCRIPTED_FILE_ACCESS_BUFFER, data.data() + start, count);
            result = static_cast<uint32_t>(count);
        }
    } else if (operation == opDelete) {
        // Deleting a file that does not exist succeeds as well, since erase then finds nothing.
        isSuccess = !isOpen;
        if (isSuccess)
            device.files.erase(file);
    } else if (operation == opFlashWrite) {
        // Copies the closed file into flashed, where later writes to the file do not reach it;
        // getDeviceFile returns that copy for iCode 1.
        isSuccess = !isOpen && device.files.count(file) != 0;
        if (isSuccess)
            device.flashed[file] = device.files[file];
    } else {
        isSuccess = false;
    }
    write32(port, SCRIPTED_FILE_OPERATION_STATUS, isSuccess ? kStatusSuccess : kStatusFailure);
    write32(port, SCRIPTED_FILE_OPERATION_RESULT, result);
}

void CScriptedProducer::resetFileDevice(Module& port)
{
    FileDevice& device = *port.pFileDevice;
    // A restart closes the files and starts from the factory's settings.
    device.openModes.clear();
    for (uint32_t set = 0; set < SCRIPTED_FILE_USER_SET_COUNT; ++set)
        write32(port, SCRIPTED_FILE_USER_SET_STORE + uint64_t{4} * set, 0);
    write32(port, SCRIPTED_FILE_USER_VALUE, 0);
    write32(port, SCRIPTED_FILE_USER_SET_SELECTOR, 0);
    // port is the remote device, so the interface is two steps up.
    Module* pDevice = port.pParent;
    Module* pInterface = pDevice != nullptr ? pDevice->pParent : nullptr;
    if (pInterface == nullptr)
        return;
    auto& siblings = pInterface->children;
    const auto it = std::find_if(siblings.begin(), siblings.end(),
                                 [&](const std::unique_ptr<Module>& pChild) { return pChild.get() == pDevice; });
    // Reset again while away: it just stays away.
    if (it == siblings.end())
        return;
    // The Module moves with its unique_ptr and keeps its address, so port stays valid for the
    // caller. The slot left null is erased at once.
    pInterface->away.emplace_back(std::move(*it), std::max<uint32_t>(device.updatesAway, 1));
    siblings.erase(it);
    pInterface->hasDeviceListChanged = true;
}

// With updatesAway 2, the first update reports the loss, the second reports no change, and the
// third brings the device back and reports that.
bool CScriptedProducer::updateDeviceList(Module& interface)
{
    for (auto it = interface.away.begin(); it != interface.away.end();) {
        if (it->second > 0) {
            --it->second;
            ++it;
            continue;
        }
        // The device returns at the end of the list, so its index may differ from before.
        interface.children.push_back(std::move(it->first));
        it = interface.away.erase(it);
        interface.hasDeviceListChanged = true;
    }
    const bool hasChanged = interface.hasDeviceListChanged;
    interface.hasDeviceListChanged = false;
    return hasChanged;
}

GC_ERROR CScriptedProducer::getDeviceFile(const SCRIPTED_REQUEST& request)
{
    Module* pPort = moduleOf(SCRIPTED_MODULE_REMOTE_DEVICE, request.pID);
    if (pPort == nullptr || !pPort->pFileDevice || request.pName == nullptr)
        return GC_ERR_INVALID_ID;
    const auto& files = request.iCode == 1 ? pPort->pFileDevice->flashed : pPort->pFileDevice->files;
    const auto it = files.find(request.pName);
    if (it == files.end())
        return GC_ERR_INVALID_ID;
    InfoReply reply;
    reply.type = INFO_DATATYPE_BUFFER;
    reply.bytes.assign(it->second.begin(), it->second.end());
    return replyInfo(reply, nullptr, request.pOut, request.piOutSize);
}

GC_ERROR CScriptedProducer::getRegisters(const SCRIPTED_REQUEST& request)
{
    Module* pPort = moduleOf(request.iModule, request.pID);
    if (pPort == nullptr)
        return GC_ERR_INVALID_ID;
    // Checked before the resize, so that the request cannot ask for an allocation of arbitrary
    // size.
    if (request.iDataSize > SCRIPTED_FILE_SIZE_MAX)
        return GC_ERR_INVALID_PARAMETER;
    InfoReply reply;
    reply.type = INFO_DATATYPE_BUFFER;
    reply.bytes.resize(request.iDataSize);
    if (!pPort->registers.read(request.iAddress, reply.bytes.data(), reply.bytes.size()))
        return GC_ERR_INVALID_ADDRESS;
    return replyInfo(reply, nullptr, request.pOut, request.piOutSize);
}

GC_ERROR CScriptedProducer::restoreDevice(const SCRIPTED_REQUEST& request)
{
    const std::string id = request.pID != nullptr ? request.pID : "";
    for (auto& pInterface : system.children) {
        for (auto& away : pInterface->away) {
            if (away.first->id == id) {
                // The device does not return here but with the next updateDeviceList, which takes
                // a count of 0 as time served.
                away.second = 0;
                return GC_ERR_SUCCESS;
            }
        }
    }
    return GC_ERR_INVALID_ID;
}

} // namespace scripted
