#pragma once

#include "gentlconsumer/pelkanFlashUpload.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The maker's camera as the flash upload sees it: flash pages, erase, save and URL registers, manufacturer mode,
// the producer's message timeout and the restart. Every address and value the tests use is named here; the key
// and the commit value are made up.
namespace zv::test::flashmodel {

constexpr uint32_t kManufacturerModeRegister = 0xB6054010;
constexpr uint32_t kPageEraseRegister = 0xB000006C;
constexpr uint32_t kDescriptionSaveRegister = 0xB0000070;
constexpr uint32_t kFpgaImageSaveRegister = 0xB0000080;
constexpr uint32_t kFirstURLRegister = 0xB0000200;
constexpr uint32_t kSecondURLRegister = 0xB0000400;
constexpr uint32_t kURLRegisterSize = 512;
constexpr uint32_t kDescriptionPages[] = {0x41280000, 0x412A0000, 0x412C0000};
constexpr uint32_t kFpgaImageFirstPage = 0x41300000;
constexpr uint32_t kFpgaImageLastPage = 0x415E0000;
constexpr uint32_t kPageSize = 0x20000;
constexpr uint32_t kTestManufacturerModeKey = 0x5A17C0DE;
constexpr uint32_t kTestCommitValue = 0x00C0FFEE;
constexpr const char* kTestServerHost = "descriptions.test";
constexpr uint32_t kInitialMessageTimeout_ms = 1000;
constexpr uint32_t kUploadMessageTimeout_ms = 5000;
constexpr int32_t kGenTLError = -1005;

// One port write: address and bytes.
struct PortWrite
{
    uint64_t address;
    std::string bytes;
};

inline uint32_t networkValue(const std::string& bytes)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4 && i < bytes.size(); ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[i]);
    return value;
}

class FlashRegisterModel : public IFlashUploadTarget
{
public:
    int32_t WritePort(uint64_t address, const void* pBuffer, size_t size) override
    {
        const std::string bytes(static_cast<const char*>(pBuffer), size);
        writes.push_back({address, bytes});
        if (failWriteAt.count(address) != 0)
            return kGenTLError;
        if (address == kManufacturerModeRegister && size == 4)
            manufacturerMode = networkValue(bytes) == kTestManufacturerModeKey;
        memory[address] = bytes;
        return 0;
    }
    int32_t ReadPort(uint64_t address, void* pBuffer, size_t size) override
    {
        ++reads;
        if (failRead)
            return kGenTLError;
        std::string bytes = memory[address];
        bytes.resize(size, '\0');
        if (corruptReadBack && !bytes.empty())
            bytes[0] = static_cast<char>(bytes[0] ^ 0x55);
        std::memcpy(pBuffer, bytes.data(), size);
        return 0;
    }
    bool GetMessageTimeout(uint32_t& timeout_ms) override
    {
        if (failTimeoutRead)
            return false;
        timeout_ms = messageTimeout_ms;
        return true;
    }
    bool SetMessageTimeout(uint32_t timeout_ms) override
    {
        messageTimeout_ms = timeout_ms;
        timeoutHistory.push_back(timeout_ms);
        return true;
    }
    int ReadFirmwareVersion(std::string& versionText, std::string&) override
    {
        versionText = firmwareVersion;
        return 0;
    }
    void PrepareRestart() override { restartPreparedAfterWrite.push_back(writes.size()); }
    int WaitForRestart() override
    {
        restartWaitsAfterWrite.push_back(writes.size());
        return restartResult;
    }

    // The written values of one register, as 32-bit words.
    std::vector<uint32_t> wordsAt(uint64_t address) const
    {
        std::vector<uint32_t> values;
        for (const PortWrite& write : writes)
            if (write.address == address)
                values.push_back(networkValue(write.bytes));
        return values;
    }
    const PortWrite* lastWriteAt(uint64_t address) const
    {
        const PortWrite* pFound = nullptr;
        for (const PortWrite& write : writes)
            if (write.address == address)
                pFound = &write;
        return pFound;
    }

    std::vector<PortWrite> writes;
    std::map<uint64_t, std::string> memory;
    std::map<uint64_t, bool> failWriteAt;
    bool failRead = false;
    bool failTimeoutRead = false;
    bool corruptReadBack = false;
    size_t reads = 0;
    bool manufacturerMode = false;
    uint32_t messageTimeout_ms = kInitialMessageTimeout_ms;
    std::vector<uint32_t> timeoutHistory;
    std::string firmwareVersion = "10002";
    std::vector<size_t> restartPreparedAfterWrite;
    std::vector<size_t> restartWaitsAfterWrite;
    int restartResult = 0;
};

inline FlashUploadSettings testSettings()
{
    FlashUploadSettings settings;
    settings.hasKey = true;
    settings.manufacturerModeKey = kTestManufacturerModeKey;
    settings.hasCommitValue = true;
    settings.commitValue = kTestCommitValue;
    settings.descriptionServerHost = kTestServerHost;
    return settings;
}

} // namespace zv::test::flashmodel
