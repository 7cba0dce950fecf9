#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zv {

// The two kinds of file the camera's flash takes, and their regions.
constexpr int kFlashKindDescription = 1;
constexpr int kFlashKindFpgaImage = 2;
constexpr uint32_t kFlashPageSize = 0x20000;
constexpr size_t kFlashDescriptionPageCount = 3;
constexpr size_t kFlashFpgaImagePageCount = 24;
constexpr uint32_t kFlashDescriptionFirstPage = 0x41280000;
constexpr uint32_t kFlashFpgaImageFirstPage = 0x41300000;
// Size of each GenICam URL register.
constexpr size_t kFlashURLRegisterSize = 512;
// Lowest camera firmware version that takes an FPGA image this way.
constexpr uint64_t kFlashMinimumFirmwareVersion = 10002;

// The part of path after its last '/' or '\\'; the whole path without either.
std::string FlashFileNamePart(const std::string& path);
// The kind of the source path by its last four characters (".xml", ".zip": 1; ".fpg": 2; any case), or -2108
// (DMR_INVALID_PARAMETER) for any other name, and for a file name part that is empty or holds a character outside
// [A-Za-z0-9._-] (it goes into ';'-separated URL texts).
int FlashFileKind(const std::string& sourcePath);
// The page count of a kind; 0 for an unknown kind.
size_t FlashPageCount(int kind);
// The start address of page index of a kind.
uint32_t FlashPageAddress(int kind, size_t index);
// 0 when fileSize bytes, rounded up to 4, fit the kind's pages; -2108 otherwise.
int CheckFlashFileSize(int kind, uint64_t fileSize);
// "Local:<f>;41280000;<size in lower-case hex>".
std::string FlashLocalDescriptionURL(const std::string& fileName, uint64_t fileSize);
// "http://<host>//Frame_Grabber/CameraDescriptions/<f>".
std::string FlashDownloadDescriptionURL(const std::string& host, const std::string& fileName);
// 0 when both URL texts of fileName leave room for a terminating zero in their 512-byte registers; -2108 otherwise.
int CheckFlashURLLengths(const std::string& fileName, uint64_t fileSize, const std::string& host);
// The firmware version gate of an FPGA image: 0 from version 10002 on; -2127 (DMR_FEATURE_NOT_AVAILABLE) below
// with the camera's message in message; -2122 (DMR_INTERNAL_ERROR) for a text that is no number.
int CheckFlashFirmwareVersion(const std::string& versionText, std::string& message);

// What the upload needs from the installation: the camera's manufacturer-mode key and commit value, and the host
// of the description download server. Never logged.
struct FlashUploadSettings
{
    bool hasKey = false;
    uint32_t manufacturerModeKey = 0;
    bool hasCommitValue = false;
    uint32_t commitValue = 0;
    std::string descriptionServerHost;
};

// Default location of the settings file.
constexpr const char* kFlashUploadSettingsPath = "/etc/zv/pelkanFlash.conf";

// Reads "ManufacturerModeKey=", "CommitValue=" (decimal or 0x hexadecimal) and "DescriptionServerHost=" lines from
// path. The file must be a regular file owned by requiredOwner and closed to group and others; otherwise, or when
// it cannot be read, settings stays empty and the answer is false. A host with a character outside
// [A-Za-z0-9.:-] is not taken.
bool ReadFlashUploadSettings(const std::string& path, FlashUploadSettings& settings, uid_t requiredOwner = 0);

} // namespace zv

class ILogMsgWriter;

namespace zv {

// The camera and producer as the flash upload reaches them. Addresses are in the camera's register space.
class IFlashUploadTarget
{
public:
    virtual ~IFlashUploadTarget() = default;
    // GenTL results: 0 on success.
    virtual int32_t WritePort(uint64_t address, const void* pBuffer, size_t size) = 0;
    virtual int32_t ReadPort(uint64_t address, void* pBuffer, size_t size) = 0;
    // The producer's GVCP message timeout; false when the producer refuses.
    virtual bool GetMessageTimeout(uint32_t& timeout_ms) = 0;
    virtual bool SetMessageTimeout(uint32_t timeout_ms) = 0;
    // The camera's "DeviceFirmwareVersion" text: 0, or -2122 with the message of the failure.
    virtual int ReadFirmwareVersion(std::string& versionText, std::string& message) = 0;
    // Called before the commit that restarts the camera: stops listening for device errors.
    virtual void PrepareRestart() {}
    // Waits until the restarting camera answers again; its result.
    virtual int WaitForRestart() = 0;
};

// Camera registers of the upload.
constexpr uint32_t kFlashManufacturerModeRegister = 0xB6054010;
constexpr uint32_t kFlashPageEraseRegister = 0xB000006C;
constexpr uint32_t kFlashDescriptionSaveRegister = 0xB0000070;
constexpr uint32_t kFlashFpgaImageSaveRegister = 0xB0000080;
constexpr uint32_t kFlashBootstrapMirror = 0xB0000000;
constexpr uint32_t kFlashFirstURLOffset = 0x200;
constexpr uint32_t kFlashSecondURLOffset = 0x400;
constexpr uint32_t kFlashUploadMessageTimeout_ms = 5000;

struct FlashUploadRequest
{
    std::string sourcePath;
    // Whether the producer is the maker's own, and its library path for the refusal text.
    bool isOwnProducer = false;
    std::string producerPath;
    bool hasWriteAccess = false;
};

// Writes the file of request.sourcePath into the camera's flash: checks, manufacturer mode, erase, write, read-back,
// then the description locations and save (kind 1) or the commit and the restart wait (kind 2). 0 or a negative
// driver code; lastResult gets the text. Manufacturer mode and message timeout are restored on every exit but a
// committed FPGA image, after which the camera restarts. pLog may be null; the key is never logged.
int UploadFileToFlash(IFlashUploadTarget& target, const FlashUploadRequest& request,
                      const FlashUploadSettings& settings, const ILogMsgWriter* pLog, std::string& lastResult);

} // namespace zv
