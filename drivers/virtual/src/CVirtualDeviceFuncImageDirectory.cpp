/*
 * Serves images from a directory: ChooseImageFile picks the next file and returns the pixel format
 * to deliver, and LoadDirectoryImage reads that file into the request's main layout. The two hand
 * over through CData, which carries the path, the index and the last-file flag, while
 * m_nextFileIndex is shared by requests and changed under m_fileIndexLock.
 */
#include "virelo/CVirtualDeviceFunc.h"

#include "base/textHelpers.h"
#include "virelo/imageFiles.h"

#include <mutex>

namespace zv {

namespace {

constexpr uint16_t kRGBBitsPerPixel = 24;
constexpr uint16_t kRGBxBitsPerPixel = 32;

} // namespace

TImageBufferPixelFormat CVirtualDeviceFunc::ChooseImageFile(CData& data)
{
    const CImageDirectoryListing::Names pNames = m_imageDirectoryListing.get(data.m_imageDirectory, data.m_imageType);
    const std::vector<std::string>& names = *pNames;
    if (names.empty()) {
        data.m_imageFilePath.clear();
        data.m_isLastFile = false;
        // No file is read: "FrameID" counts frames instead of naming a stale position.
        data.m_imageIndex = -1;
    } else {
        int64_t index = 0;
        {
            std::scoped_lock lock(m_fileIndexLock);
            // Wraps after the last file, and also when the listing has shrunk below the stored
            // position. With three files, requests get 0, 1 and 2; then 3 >= 3 starts again at 0.
            if (m_nextFileIndex < 0 || m_nextFileIndex >= static_cast<int64_t>(names.size())) {
                m_nextFileIndex = 0;
            }
            index = m_nextFileIndex++;
        }
        // Joined without a separator, so m_imageDirectory must already end in one.
        data.m_imageFilePath = data.m_imageDirectory + names[static_cast<size_t>(index)];
        data.m_isLastFile = index == static_cast<int64_t>(names.size()) - 1;
        data.m_imageIndex = index;
    }
    switch (GetImageFileBitsPerPixel(data.m_imageFilePath)) {
    case kRGBBitsPerPixel:
        return ibpfRGB888Packed;
    case kRGBxBitsPerPixel:
        return ibpfRGBx888Packed;
    default:
        return ibpfMono8;
    }
}

bool CVirtualDeviceFunc::LoadDirectoryImage(CData& data, CImageLayout2D*& pLayout)
{
    // Replaces the strings read from the setting. Entry 0 becomes the path or the error text and
    // entry 1 the last-file flag, even when reading fails.
    data.m_userData.clear();
    pLayout = &data.m_layout;
    const bool isRead = ReadImageFromFile(*this, data.m_imageFilePath, data.m_layout, data.m_offsetX, data.m_offsetY,
                                          data.m_width, data.m_height, data.m_aoiMode);
    data.m_userData.push_back(isRead ? data.m_imageFilePath
                                     : sprintf("Failed to load '%s'. Will return test image instead",
                                               data.m_imageFilePath.c_str()));
    data.m_userData.emplace_back(data.m_isLastFile ? "True" : "False");
    return isRead;
}

} // namespace zv
