#pragma once

#include "osAbstraction/CCriticalSection.h"

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zv {

// The image files of one directory, as the image directory mode of a simulated camera delivers them: the regular
// files whose names match the patterns of the "ImageType" bits, sorted with LessNoCase. A listing is kept while the
// directory, the image type bits and the directory's modification time stay the same, so that a request lists a
// large directory only when it changed. Any thread; the directory is read without a lock held.
class CImageDirectoryListing
{
public:
    using Names = std::shared_ptr<const std::vector<std::string>>;

    // The file names (without the directory) in directory, a path ending in a separator; none for an empty path or
    // a directory that cannot be read. Only regular files, also behind symbolic links, are listed: a FIFO or a
    // device would block the reader.
    Names get(const std::string& directory, int32_t imageType);

private:
    // What a listing was made of.
    struct Source
    {
        std::string directory;
        int32_t imageType = 0;
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
    };

    // Lists the directory whose state is source and tells whether the listing may be kept.
    static Names list(const Source& source, bool& isKept);
    static bool isSameDirectory(const Source& a, const Source& b);

    // Guards m_source, m_pNames and m_isValid.
    CCriticalSection m_lock;
    Source m_source;
    Names m_pNames;
    bool m_isValid = false;
};

} // namespace zv
