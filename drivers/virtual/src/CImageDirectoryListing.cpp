#include "virelo/CImageDirectoryListing.h"

#include "virelo/imageFiles.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace {

// Name patterns by "ImageType" bit; names match them in any case.
struct ImageTypePatterns
{
    int32_t bit;
    const char* pPatterns[2];
};

constexpr ImageTypePatterns kImageTypePatterns[] = {
    {0x01, {"*.bmp", nullptr}},  {0x02, {"*.pgm", nullptr}},  {0x04, {"*.png", nullptr}},
    {0x08, {"*.jpg", "*.jpeg"}}, {0x10, {"*.tif", "*.tiff"}},
};

// A directory changed within this time before it was listed may change again under the same modification time
// (file systems stamp coarsely); such a listing is not kept.
constexpr time_t kModificationTimeResolution_s = 2;

bool isSelected(const char* pName, int32_t imageType)
{
    for (const ImageTypePatterns& type : kImageTypePatterns) {
        if ((imageType & type.bit) == 0)
            continue;
        for (const char* pPattern : type.pPatterns) {
            if (pPattern != nullptr && fnmatch(pPattern, pName, FNM_CASEFOLD) == 0)
                return true;
        }
    }
    return false;
}

// Owns a directory stream.
class CDirectoryStream
{
public:
    explicit CDirectoryStream(DIR* pDirectory) : m_pDirectory(pDirectory) {}
    ~CDirectoryStream()
    {
        if (m_pDirectory != nullptr)
            closedir(m_pDirectory);
    }
    CDirectoryStream(const CDirectoryStream&) = delete;
    CDirectoryStream& operator=(const CDirectoryStream&) = delete;

    DIR* get() const { return m_pDirectory; }

private:
    DIR* m_pDirectory;
};

bool isRegularEntry(int directoryFd, const dirent& entry)
{
    if (entry.d_type == DT_REG)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;
    struct stat info = {};
    return fstatat(directoryFd, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

bool isBefore(const timespec& a, const timespec& b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

} // namespace

CImageDirectoryListing::Names CImageDirectoryListing::get(const std::string& directory, int32_t imageType)
{
    static const Names kNone = std::make_shared<const std::vector<std::string>>();
    if (directory.empty() || imageType == 0)
        return kNone;
    Source source;
    source.directory = directory;
    source.imageType = imageType;
    struct stat info = {};
    if (stat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return kNone;
    source.device = info.st_dev;
    source.inode = info.st_ino;
    source.modified = info.st_mtim;
    {
        std::scoped_lock lock(m_lock);
        if (m_isValid && isSameDirectory(m_source, source))
            return m_pNames;
    }
    bool isKept = false;
    Names pNames = list(source, isKept);
    std::scoped_lock lock(m_lock);
    m_isValid = isKept;
    if (isKept) {
        m_source = source;
        m_pNames = pNames;
    }
    return pNames;
}

CImageDirectoryListing::Names CImageDirectoryListing::list(const Source& source, bool& isKept)
{
    isKept = false;
    timespec listedAt{};
    clock_gettime(CLOCK_REALTIME, &listedAt);
    auto pNames = std::make_shared<std::vector<std::string>>();
    // A path that is no directory (a FIFO among them) fails here at once.
    const int fd = open(source.directory.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return pNames;
    const CDirectoryStream stream(fdopendir(fd));
    if (stream.get() == nullptr) {
        close(fd);
        return pNames;
    }
    struct stat info = {};
    // The listing belongs to the directory that was opened, whatever its path names when it is read.
    const bool isSame = fstat(fd, &info) == 0 && info.st_dev == source.device && info.st_ino == source.inode &&
                        info.st_mtim.tv_sec == source.modified.tv_sec &&
                        info.st_mtim.tv_nsec == source.modified.tv_nsec;
    bool isComplete = false;
    for (;;) {
        errno = 0;
        const dirent* const pEntry = readdir(stream.get());
        if (pEntry == nullptr) {
            isComplete = errno == 0;
            break;
        }
        if (isSelected(pEntry->d_name, source.imageType) && isRegularEntry(fd, *pEntry))
            pNames->emplace_back(pEntry->d_name);
    }
    // Names equal but for case keep one order from listing to listing.
    std::sort(pNames->begin(), pNames->end(), [](const std::string& a, const std::string& b) {
        return LessNoCase(a, b) || (!LessNoCase(b, a) && a < b);
    });
    timespec settled = source.modified;
    settled.tv_sec += kModificationTimeResolution_s;
    isKept = isSame && isComplete && isBefore(settled, listedAt);
    return pNames;
}

bool CImageDirectoryListing::isSameDirectory(const Source& a, const Source& b)
{
    return a.directory == b.directory && a.imageType == b.imageType && a.device == b.device && a.inode == b.inode &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

} // namespace zv
