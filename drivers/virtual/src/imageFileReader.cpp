#include "virelo/imageFileReader.h"

#include "base/LogMsgWriter.h"
#include "driverframework/CImageLayout2D.h"
#include "virelo/imageFiles.h"

#include <cctype>
#include <cstring>

namespace zv {

bool LessNoCase(const std::string& a, const std::string& b)
{
    if (a.empty() || b.empty())
        return a.size() < b.size();
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        const int ua = std::toupper(static_cast<unsigned char>(a[i]));
        const int ub = std::toupper(static_cast<unsigned char>(b[i]));
        if (ua != ub)
            return ua < ub;
    }
    return a.size() < b.size();
}

uint16_t GetImageFileBitsPerPixel(const std::string&)
{
    return 0;
}

int PrepareFileImageLayout(IImageFileTarget&, CImageLayout2D&, TImageBufferPixelFormat, int, int, int, int, int&,
                           int&, int)
{
    return 0;
}

bool ReadImageFile(IImageFileTarget&, const std::string&, CImageLayout2D&, int32_t, int32_t, int32_t, int32_t,
                   int32_t)
{
    return false;
}

} // namespace zv
