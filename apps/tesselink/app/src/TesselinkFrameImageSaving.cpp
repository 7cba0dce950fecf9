// Saving the current display's image with its meta data, and the pixel format and Bayer parity names.
#include "TesselinkFrame.h"

#include "AdditionalCheckBoxForMetaDataStorage.h"
#include "CaptureThread.h"
#include "DevicePropertyHandler.h"
#include "ImageCanvas.h"
#include "dialogHelpers.h"
#include "imageSaving.h"
#include "pixelFormatNames.h"

#include <wx/settings.h>

#include <cstdio>

namespace {

constexpr const char* kImageSavingProductName = "Vexlor Diridor";

wxTextAttr imageSavingInfoStyle()
{
    return wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
}

// A buffer that can be written: a record with pixel data, both dimensions, a size and channels.
bool isStorableImage(const ImageBuffer* pBuffer)
{
    return pBuffer != nullptr && pBuffer->vpData != nullptr && pBuffer->iWidth != 0 && pBuffer->iHeight != 0 &&
           pBuffer->iSize != 0 && pBuffer->iChannelCount != 0;
}

} // namespace

// The wxWidgets parent destroys its children, so the caller must not delete the returned window.
wxWindow* createAdditionalCheckBoxForMetaDataStorage(wxWindow* pParent)
{
    return new AdditionalCheckBoxForMetaDataStorage(pParent);
}

// The pointer leads into m_displayData and must not be kept while that container is resized. It is
// nullptr when the selected index has no entry, which SaveImage treats like a missing image.
const RequestData* TesselinkFrame::GetCurrentDisplayData() const
{
    if (m_selectedDisplayIndex < 0 || static_cast<size_t>(m_selectedDisplayIndex) >= m_displayData.size())
        return nullptr;
    return &m_displayData[static_cast<size_t>(m_selectedDisplayIndex)];
}

// Expects a path without extension, as OnSaveImage prepares it. Raw data is written as it lies in
// memory; other formats go to the device manager first and to the selected canvas if that fails.
void TesselinkFrame::SaveImage(const wxString& path, TImageFileFormat format, bool storeMetaData)
{
    const RequestData* const pData = GetCurrentDisplayData();
    const ImageBuffer* const pBuffer = pData != nullptr ? pData->image.getBuffer() : nullptr;
    if (!isStorableImage(pBuffer)) {
        WriteErrorMessage("There currently is no valid image to store!\n");
        return;
    }

    const wxString extension = GetStringRepresentationFromImageFileFormat(format);
    if (extension == "raw") {
        // Raw bytes have no header, so the file name carries width, height and pixel format;
        // without them the file could not be interpreted later.
        const wxFileName target =
            rawFileTarget(path, rawFileSuffix(pBuffer->iWidth, pBuffer->iHeight, pData->pixelFormatName));
        WriteFile(pBuffer->vpData, static_cast<size_t>(pBuffer->iSize), target.GetFullPath(), m_pLogWindow);
        if (storeMetaData)
            SaveImageMetaData(target);
        return;
    }

    const wxFileName target = imageFileTarget(path, extension);
    const wxString fullPath = target.GetFullPath();
    const wxScopedCharBuffer localPath = fullPath.mb_str(wxConvLibc);
    const int result = DMR_SaveImageBuffer(pBuffer, localPath.data(), format);
    // Done before the result is examined, so the meta data also accompanies an image that only the
    // fallback method manages to store.
    if (storeMetaData)
        SaveImageMetaData(target);
    if (result == 0) {
        WriteLogMessage(wxString::Format("Successfully stored '%s'.\n", fullPath), imageSavingInfoStyle());
        return;
    }
    WriteErrorMessage(wxString::Format(
        "Storing of '%s' failed using the %s internal method. Last error: "
        "%s(numerical error representation: %d (%s)). Trying to use fallback method.\n",
        fullPath, kImageSavingProductName, wxString::FromUTF8(Vexlor::acquire::ExceptionFactory::getLastErrorString()),
        result, wxString::FromUTF8(Vexlor::acquire::VexlorRiruvurException::getErrorCodeAsString(result))));
    // Without a selected canvas the value is 1, which the switch below reports as a missing image.
    // 0 means stored and 2 means failed; another value, such as 3, is logged with its number.
    const int fallbackResult =
        m_pSelectedDisplay != nullptr ? m_pSelectedDisplay->SaveCurrentImage(fullPath, extension) : 1;
    switch (fallbackResult) {
    case 0:
        WriteLogMessage(wxString::Format("Successfully stored '%s' using the fallback method.\n", fullPath),
                        imageSavingInfoStyle());
        break;
    case 1:
        WriteErrorMessage("There is no valid image to store!\n");
        break;
    case 2:
        WriteErrorMessage(wxString::Format("Storing of '%s' failed using the fallback method.\n", fullPath));
        break;
    default:
        WriteLogMessage(
            wxString::Format("Storing of '%s' using the fallback method returned and unexpected value: %d.\n", fullPath,
                             fallbackResult),
            imageSavingInfoStyle());
    }
}

// The lines come from the display data or, if there are none, from the active device's capture
// thread. The file is placed where metaDataFileOf derives it from the image's name, while the XML
// receives the image's own path.
void TesselinkFrame::SaveImageMetaData(wxFileName imageFile)
{
    const wxString imagePath = imageFile.GetFullPath();
    const wxString xmlPath = metaDataFileOf(imageFile).GetFullPath();

    // The lines of the saved request itself; the capture thread's newest request may be another one by now.
    const RequestData* const pData = GetCurrentDisplayData();
    // A copy, so that the capture thread can fill the same vector below without changing the
    // display data.
    std::vector<wxString> lines;
    if (pData != nullptr)
        lines = pData->infoLines;
    if (lines.empty()) {
        // Stays null without a property handler, so the one check below covers that case as well
        // as a device without a capture thread.
        CaptureThread* pCaptureThread = nullptr;
        if (m_pDevicePropertyHandler != nullptr)
            m_pDevicePropertyHandler->GetActiveDevice(nullptr, nullptr, &pCaptureThread);
        if (pCaptureThread == nullptr) {
            WriteErrorMessage("Failed to get meta data for current image. No output generated.");
            return;
        }
        pCaptureThread->GetImageInfo(lines);
    }

    // Mode "w" empties an existing file as soon as it is opened. The source of the lines is
    // therefore settled first: a missing capture thread leaves an older file untouched.
    std::FILE* const pFile = std::fopen(xmlPath.fn_str(), "w");
    if (pFile == nullptr) {
        WriteErrorMessage(
            wxString::Format("Error while creating the meta data file '%s'. No output generated.", xmlPath));
        return;
    }
    // Lines that could not be parsed come back separately. They cost a log message each, but do
    // not stop the file from being written.
    const ImageMetaData metaData = imageMetaDataXml(imagePath, lines);
    for (const wxString& line : metaData.skippedLines)
        WriteLogMessage(wxString::Format("Not able to parse '%s'. Data will be skipped.\n", line),
                        imageSavingInfoStyle());
    // The length counts bytes, not characters: an "ä" takes two in UTF-8. The comparison with the
    // result of fwrite, which writes items of size 1, therefore detects a short write.
    const wxScopedCharBuffer utf8 = metaData.xml.utf8_str();
    if (std::fwrite(utf8.data(), 1, utf8.length(), pFile) == utf8.length())
        WriteLogMessage(wxString::Format("Successfully stored meta data: '%s'.\n", xmlPath), imageSavingInfoStyle());
    else
        WriteErrorMessage(wxString::Format("Error while writing meta data file '%s'!\n", xmlPath));
    // Closing flushes what the C library still buffers, so a write problem may show up only here.
    // The result is checked on its own for that reason.
    if (std::fclose(pFile) != 0)
        WriteErrorMessage(wxString::Format("Error while closing meta data file '%s'!\n", xmlPath));
}

// An unknown format gives a message and the text "Unknown", so callers receive a printable name in
// either case.
wxString TesselinkFrame::StringFromPixelFormat(TImageBufferPixelFormat format)
{
    const std::optional<wxString> name = pixelFormatName(format);
    if (name)
        return *name;
    WriteErrorMessage(wxString::Format("Unsupported pixel format(%d).\n", static_cast<int>(format)));
    return "Unknown";
}

// The reverse direction has no value for "unknown": after the message callers get ibpfMono8 and
// cannot tell it from a real Mono8 selection.
TImageBufferPixelFormat TesselinkFrame::PixelFormatFromString(const wxString& name)
{
    const std::optional<int> format = pixelFormatFromName(name);
    if (format)
        return static_cast<TImageBufferPixelFormat>(*format);
    WriteErrorMessage(wxString::Format("Unsupported pixel format(%s).\n", name));
    return ibpfMono8;
}

Vexlor::acquire::TBayerMosaicParity TesselinkFrame::BayerParityFromString(const wxString& name)
{
    const std::optional<int> parity = bayerParityFromName(name);
    if (!parity)
        WriteErrorMessage(wxString::Format("Unsupported Bayer parity(%s).\n", name));
    // An unknown name becomes bmpUndefined after the message. The lookup works with plain
    // integers, hence the cast back to the enumeration.
    return static_cast<Vexlor::acquire::TBayerMosaicParity>(parity.value_or(Vexlor::acquire::bmpUndefined));
}
