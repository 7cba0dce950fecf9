// The flash upload of the maker's cameras: file kinds, names, versions and the transfer.
#include "gentlconsumer/pelkanFlashUpload.h"

#include "base/LogMsgWriter.h"
#include "driverframework/driverResultCodes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>
#include <cctype>
#include <cstdio>
#include <limits>
#include <string>

namespace zv {
namespace {

constexpr int kInvalidParameter = -2108;
constexpr uint64_t kNoUpdateBelow = 9200;
// Larger settings files are refused.
constexpr size_t kMaxSettingsBytes = 4096;

bool isNameCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '_' || c == '-';
}

bool isHostCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == ':';
}

bool endsWithNoCase(const std::string& text, const char* pSuffix)
{
    const std::string suffix(pSuffix);
    if (text.size() < suffix.size())
        return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

// A whole decimal or 0x-hexadecimal number of at most 64 bits.
bool parseUInt64(const std::string& text, uint64_t& value)
{
    size_t position = 0;
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        position = 2;
    }
    if (position >= text.size())
        return false;
    uint64_t result = 0;
    for (; position < text.size(); ++position) {
        const char c = text[position];
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return false;
        if (result > (std::numeric_limits<uint64_t>::max() - digit) / base)
            return false;
        result = result * base + digit;
    }
    value = result;
    return true;
}

bool parseUInt32(const std::string& text, uint32_t& value)
{
    uint64_t wide = 0;
    if (!parseUInt64(text, wide) || wide > std::numeric_limits<uint32_t>::max())
        return false;
    value = static_cast<uint32_t>(wide);
    return true;
}

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    const size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

std::string FlashFileNamePart(const std::string& path)
{
    const size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

int FlashFileKind(const std::string& sourcePath)
{
    const std::string name = FlashFileNamePart(sourcePath);
    if (name.empty() || !std::all_of(name.begin(), name.end(), isNameCharacter))
        return kInvalidParameter;
    if (endsWithNoCase(sourcePath, ".zip") || endsWithNoCase(sourcePath, ".xml"))
        return kFlashKindDescription;
    if (endsWithNoCase(sourcePath, ".fpg"))
        return kFlashKindFpgaImage;
    return kInvalidParameter;
}

size_t FlashPageCount(int kind)
{
    if (kind == kFlashKindDescription)
        return kFlashDescriptionPageCount;
    if (kind == kFlashKindFpgaImage)
        return kFlashFpgaImagePageCount;
    return 0;
}

uint32_t FlashPageAddress(int kind, size_t index)
{
    const uint32_t first = kind == kFlashKindFpgaImage ? kFlashFpgaImageFirstPage : kFlashDescriptionFirstPage;
    return first + static_cast<uint32_t>(index) * kFlashPageSize;
}

int CheckFlashFileSize(int kind, uint64_t fileSize)
{
    const uint64_t capacity = static_cast<uint64_t>(FlashPageCount(kind)) * kFlashPageSize;
    if (fileSize > capacity)
        return kInvalidParameter;
    // The rounded-up size stays in the region: the capacity is a multiple of 4.
    return 0;
}

std::string FlashLocalDescriptionURL(const std::string& fileName, uint64_t fileSize)
{
    char size[24];
    std::snprintf(size, sizeof(size), "%llx", static_cast<unsigned long long>(fileSize));
    return "Local:" + fileName + ";41280000;" + size;
}

std::string FlashDownloadDescriptionURL(const std::string& host, const std::string& fileName)
{
    return "http://" + host + "//Frame_Grabber/CameraDescriptions/" + fileName;
}

int CheckFlashURLLengths(const std::string& fileName, uint64_t fileSize, const std::string& host)
{
    if (FlashLocalDescriptionURL(fileName, fileSize).size() >= kFlashURLRegisterSize ||
        FlashDownloadDescriptionURL(host, fileName).size() >= kFlashURLRegisterSize)
        return kInvalidParameter;
    return 0;
}

int CheckFlashFirmwareVersion(const std::string& versionText, std::string& message)
{
    uint64_t version = 0;
    if (!parseUInt64(versionText, version)) {
        message = "ERROR: Failed to convert 'DeviceFirmwareVersion' feature to 64 bit integer(string value: " +
                  versionText + ")";
        return kDmrInternalError;
    }
    if (version >= kFlashMinimumFirmwareVersion)
        return 0;
    if (version < kNoUpdateBelow)
        message = "ERROR: This device does not support firmware updates. Min version required: 010002, version "
                  "detected: " +
                  versionText;
    else
        message = "ERROR: This device supports a deprecated firmware update procedure that this driver does not "
                  "support. Min version required: 010002, version detected: " +
                  versionText;
    return kDmrFeatureNotAvailable;
}

bool ReadFlashUploadSettings(const std::string& path, FlashUploadSettings& settings, uid_t requiredOwner)
{
    settings = FlashUploadSettings{};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status
    {
    };
    std::string content;
    bool isAcceptable = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == requiredOwner &&
                        (status.st_mode & (S_IRWXG | S_IRWXO)) == 0 &&
                        static_cast<uint64_t>(status.st_size) <= kMaxSettingsBytes;
    if (isAcceptable) {
        char buffer[kMaxSettingsBytes + 1];
        size_t total = 0;
        for (;;) {
            const ssize_t count = ::read(fd, buffer + total, sizeof(buffer) - total);
            if (count < 0) {
                isAcceptable = false;
                break;
            }
            if (count == 0)
                break;
            total += static_cast<size_t>(count);
            if (total > kMaxSettingsBytes) {
                isAcceptable = false;
                break;
            }
        }
        content.assign(buffer, isAcceptable ? total : 0);
    }
    ::close(fd);
    if (!isAcceptable)
        return false;

    FlashUploadSettings read;
    size_t start = 0;
    while (start <= content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        const std::string line = trimmed(content.substr(start, end - start));
        start = end + 1;
        const size_t equals = line.find('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos)
            continue;
        const std::string key = trimmed(line.substr(0, equals));
        const std::string value = trimmed(line.substr(equals + 1));
        if (key == "ManufacturerModeKey")
            read.hasKey = parseUInt32(value, read.manufacturerModeKey);
        else if (key == "CommitValue")
            read.hasCommitValue = parseUInt32(value, read.commitValue);
        else if (key == "DescriptionServerHost" && !value.empty() &&
                 std::all_of(value.begin(), value.end(), isHostCharacter))
            read.descriptionServerHost = value;
    }
    settings = read;
    return true;
}

namespace {

constexpr const char* kUpload = "OnDoFileUpload";

std::array<uint8_t, 4> networkWord(uint32_t value)
{
    return {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
            static_cast<uint8_t>(value)};
}

int32_t writeWord(IFlashUploadTarget& target, uint32_t address, uint32_t value)
{
    const std::array<uint8_t, 4> word = networkWord(value);
    return target.WritePort(address, word.data(), word.size());
}

// before, the value in decimal, then ")".
std::string withCode(const char* pBefore, int value)
{
    return pBefore + std::to_string(value) + ")";
}

// Switches manufacturer mode off and puts the message timeout back when it leaves, unless released.
class ManufacturerModeScope
{
public:
    ManufacturerModeScope(IFlashUploadTarget& target, const ILogMsgWriter* pLog) : m_target(target), m_pLog(pLog) {}
    ~ManufacturerModeScope()
    {
        if (m_isActive)
            Restore();
    }
    ManufacturerModeScope(const ManufacturerModeScope&) = delete;
    ManufacturerModeScope& operator=(const ManufacturerModeScope&) = delete;

    void SetOldTimeout(uint32_t timeout_ms)
    {
        m_oldTimeout_ms = timeout_ms;
        m_isOldTimeoutKnown = true;
    }
    void Release() { m_isActive = false; }
    // An old timeout that could not be read is not restored: 0 would make every later command time out.
    void RestoreTimeout()
    {
        if (!m_isOldTimeoutKnown)
            return;
        if (!m_target.SetMessageTimeout(m_oldTimeout_ms) && m_pLog != nullptr)
            m_pLog->writeError("%s: ERROR while restoring the message timeout.\n", kUpload);
    }
    // 0, or -2122 when the mode could not be switched off.
    int Restore()
    {
        m_isActive = false;
        int result = 0;
        const int32_t r = writeWord(m_target, kFlashManufacturerModeRegister, 0);
        if (r != 0) {
            if (m_pLog != nullptr)
                m_pLog->writeError("%s: ERROR: Failed to switch off manufacturer mode(%d).\n", kUpload, r);
            result = kDmrInternalError;
        }
        RestoreTimeout();
        return result;
    }

private:
    IFlashUploadTarget& m_target;
    const ILogMsgWriter* m_pLog;
    uint32_t m_oldTimeout_ms = 0;
    bool m_isOldTimeoutKnown = false;
    bool m_isActive = true;
};

struct FileCloser
{
    void operator()(std::FILE* pFile) const { std::fclose(pFile); }
};

int32_t writeURLRegister(IFlashUploadTarget& target, uint32_t offset, const std::string& url, std::string& text,
                         const ILogMsgWriter* pLog)
{
    // The caller checked the length; the text always keeps a terminating zero.
    std::vector<uint8_t> buffer(kFlashURLRegisterSize, 0);
    std::memcpy(buffer.data(), url.data(), std::min(url.size(), kFlashURLRegisterSize - 1));
    const int32_t r = target.WritePort(kFlashBootstrapMirror + offset, buffer.data(), buffer.size());
    if (r != 0) {
        char message[160];
        std::snprintf(message, sizeof(message), "ERROR: Failed to write URL to device(%d) at address 0x%x.", r,
                      offset);
        text = message;
        if (pLog != nullptr)
            pLog->writeError("%s: %s\n", "WriteURLRegister", text.c_str());
    }
    return r;
}

} // namespace

int UploadFileToFlash(IFlashUploadTarget& target, const FlashUploadRequest& request,
                      const FlashUploadSettings& settings, const ILogMsgWriter* pLog, std::string& lastResult)
{
    std::string text = "No error";
    const auto fail = [&](int code, bool log = true) {
        lastResult = text;
        if (log && pLog != nullptr)
            pLog->writeError("%s: %s.\n", kUpload, text.c_str());
        return code;
    };

    if (!request.isOwnProducer) {
        text = "ERROR: GenTL producer '" + request.producerPath +
               "' does not support this feature(custom symbol could not be located)";
        return fail(kDmrFeatureNotAvailable);
    }
    if (!request.hasWriteAccess) {
        text = "ERROR: No write access to the device";
        return fail(kDmrExecutionProhibited);
    }
    if (request.sourcePath.empty()) {
        text = "ERROR: No file selected for uploading";
        return fail(kDmrFileNotFound);
    }
    const int kind = FlashFileKind(request.sourcePath);
    if (kind < 0) {
        text = "ERROR: Invalid file type selected for uploading";
        return fail(kInvalidParameter);
    }
    if (!settings.hasKey || (kind == kFlashKindFpgaImage && !settings.hasCommitValue) ||
        (kind == kFlashKindDescription && settings.descriptionServerHost.empty())) {
        text = "ERROR: The flash upload is not configured on this system";
        return fail(kDmrFeatureNotAvailable);
    }

    const std::unique_ptr<std::FILE, FileCloser> pFile(std::fopen(request.sourcePath.c_str(), "rb"));
    if (!pFile) {
        text = "ERROR: Cannot open file " + request.sourcePath + ".";
        return fail(kDmrFileNotFound);
    }
    struct stat status
    {
    };
    if (::fstat(::fileno(pFile.get()), &status) != 0 || !S_ISREG(status.st_mode)) {
        text = "ERROR: Cannot open file " + request.sourcePath + ".";
        return fail(kDmrFileNotFound);
    }
    const uint64_t size = static_cast<uint64_t>(status.st_size);
    if (size == 0) {
        text = "ERROR: File " + request.sourcePath + " does not contain any data.";
        return fail(kDmrFileAccessError);
    }
    const std::string fileName = FlashFileNamePart(request.sourcePath);
    if (CheckFlashFileSize(kind, size) != 0 ||
        (kind == kFlashKindDescription &&
         CheckFlashURLLengths(fileName, size, settings.descriptionServerHost) != 0)) {
        text = "ERROR: File " + request.sourcePath + " does not fit the device's flash region";
        return fail(kInvalidParameter);
    }
    // Within the region, so the rounded size fits size_t.
    const size_t padded = static_cast<size_t>((size + 3) & ~uint64_t{3});
    std::vector<uint8_t> buffer(padded, 0);
    if (std::fread(buffer.data(), 1, static_cast<size_t>(size), pFile.get()) != size) {
        text = "Failed to read " + std::to_string(size) + " bytes from file " + request.sourcePath;
        return fail(kDmrFileAccessError, false);
    }

    if (kind == kFlashKindFpgaImage) {
        std::string version;
        std::string message;
        int gate = target.ReadFirmwareVersion(version, message);
        if (gate == 0)
            gate = CheckFlashFirmwareVersion(version, message);
        if (gate != 0) {
            text = message;
            return fail(gate);
        }
    }

    const int32_t modeResult = writeWord(target, kFlashManufacturerModeRegister, settings.manufacturerModeKey);
    if (modeResult != 0) {
        text = withCode("ERROR: Failed to switch to manufacturer mode(", modeResult);
        return fail(kDmrInternalError);
    }
    ManufacturerModeScope scope(target, pLog);
    uint32_t oldTimeout_ms = 0;
    if (target.GetMessageTimeout(oldTimeout_ms))
        scope.SetOldTimeout(oldTimeout_ms);
    else if (pLog != nullptr)
        pLog->writeError("%s: ERROR while reading the message timeout.\n", kUpload);
    if (!target.SetMessageTimeout(kFlashUploadMessageTimeout_ms) && pLog != nullptr)
        pLog->writeError("%s: ERROR while raising the message timeout.\n", kUpload);

    const size_t pageCount = FlashPageCount(kind);
    for (size_t i = 0; i < pageCount; ++i) {
        const int32_t r = writeWord(target, kFlashPageEraseRegister, FlashPageAddress(kind, i));
        if (r != 0) {
            char message[128];
            std::snprintf(message, sizeof(message), "ERROR: Failed to erase flash page %d(zero-based)(%d)",
                          static_cast<int>(i), r);
            text = message;
            return fail(kDmrInternalError);
        }
    }
    const uint32_t firstPage = FlashPageAddress(kind, 0);
    int32_t r = target.WritePort(firstPage, buffer.data(), buffer.size());
    if (r != 0) {
        text = withCode("ERROR: Failed to upload the file to flash(", r);
        return fail(kDmrInternalError);
    }
    std::vector<uint8_t> readBack(padded, 0);
    r = target.ReadPort(firstPage, readBack.data(), readBack.size());
    if (r != 0) {
        text = withCode("ERROR: Failed to download the uploaded file for verification(", r);
        return fail(kDmrInternalError);
    }
    if (readBack != buffer) {
        text = "ERROR: The file uploaded file and the file downloaded for verification don't match. Try again";
        return fail(kDmrInternalError);
    }

    int result = 0;
    if (kind == kFlashKindDescription) {
        if (writeURLRegister(target, kFlashFirstURLOffset, FlashLocalDescriptionURL(fileName, size), text, pLog) !=
                0 ||
            writeURLRegister(target, kFlashSecondURLOffset,
                             FlashDownloadDescriptionURL(settings.descriptionServerHost, fileName), text, pLog) != 0) {
            result = kDmrInternalError;
        } else {
            r = writeWord(target, kFlashDescriptionSaveRegister, 1);
            if (r != 0) {
                text = withCode("ERROR: Failed to save the changes applied to flash(", r);
                if (pLog != nullptr)
                    pLog->writeError("%s: %s.\n", "DoDescriptionFileUpdate", text.c_str());
                result = kDmrInternalError;
            }
        }
        if (scope.Restore() != 0)
            result = kDmrInternalError;
    } else {
        // The camera restarts with the new image: manufacturer mode ends with it.
        scope.RestoreTimeout();
        scope.Release();
        target.PrepareRestart();
        writeWord(target, kFlashFpgaImageSaveRegister, settings.commitValue);
        result = target.WaitForRestart();
    }
    lastResult = text;
    return result;
}

} // namespace zv
