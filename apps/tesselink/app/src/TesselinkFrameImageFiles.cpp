// Loading and saving single images.
#include "TesselinkFrame.h"

#include "ConvertedString.h"
#include "DevicePropertyHandler.h"
#include "ImageCanvas.h"
#include "PlotCanvasImageAnalysis.h"
#include "RawImageImportDlg.h"
#include "Seams.h"
#include "imageFileFormats.h"
#include "imageFiles.h"

#include <wx/combobox.h>
#include <wx/file.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/settings.h>
#include <wx/spinctrl.h>

#include <algorithm>
#include <cstring>

#include "Vexlor_CPP/Vexlor_riruvur.h"

namespace va = Vexlor::acquire;

namespace {

// The part before the bar is the text shown, the part after it the pattern list. All patterns
// share one entry, so the dialog offers no choice by format.
constexpr const char* kLoadImageFileFilter =
    "Supported image files (*.bmp;*.gif;*.jpeg;*.jpg;*.png;*.tif;*.raw)|*.bmp;*.gif;*.jpeg;*.jpg;*.png;*.tif;*.raw";

// Looked up on each call, so a line logged after a change of the system colours uses the new one.
wxTextAttr imageFilesNormalStyle()
{
    return wxTextAttr(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
}

// A copy of the device manager's loaded buffer as an image of the object API; the loaded one is released.
bool adoptLoadedBuffer(ImageBuffer*& pLoaded, va::ImageBufferDesc& image)
{
    bool isAdopted = false;
    try {
        // The object API works out the size of its buffer from format and dimensions, so it can
        // differ from the loaded one. If the constructor throws, image is still untouched.
        va::ImageBufferDesc copy(pLoaded->pixelFormat, pLoaded->iWidth, pLoaded->iHeight);
        ImageBuffer* const pTarget = copy.getBuffer();
        if (pTarget != nullptr && pTarget->vpData != nullptr && pLoaded->vpData != nullptr) {
            // Copies the smaller of both sizes: 3072 and 3000 give 3000 bytes. A negative size
            // becomes 0 before the cast, which would otherwise turn it into a huge count.
            std::memcpy(pTarget->vpData, pLoaded->vpData,
                        static_cast<size_t>(std::max(std::min(pTarget->iSize, pLoaded->iSize), 0)));
            image = std::move(copy);
            isAdopted = true;
        }
    } catch (const va::VexlorRiruvurException&) {
    }
    // Reached after success, after missing pixel data and after the caught exception. The pixels
    // have to be copied before this line.
    DMR_ReleaseImageBuffer(&pLoaded);
    return isAdopted;
}

} // namespace

void TesselinkFrame::OnLoadImage(wxCommandEvent&)
{
    const wxString path = Seams::prompt().file("Select a file", wxEmptyString, wxEmptyString, kLoadImageFileFilter,
                                               wxFD_OPEN | wxFD_FILE_MUST_EXIST, this);
    if (!path.empty())
        SetCurrentImage(wxFileName(path), m_pSelectedDisplay);
}

void TesselinkFrame::OnSaveImage(wxCommandEvent&)
{
    // The prompt works on a local copy, so a cancelled or nameless choice leaves
    // m_isMetaDataSavingWanted as it was.
    bool isMetaDataWanted = m_isMetaDataSavingWanted;
    int filterIndex = 0;
    const wxString path = Seams::prompt().imageFile(
        "Select a filename", kImageFileFilter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT, isMetaDataWanted, filterIndex, this);
    if (path.empty())
        return;
    wxFileName file(path);
    if (file.GetName().empty())
        return;
    m_isMetaDataSavingWanted = isMetaDataWanted;
    // The selected filter decides the format, not the typed extension: "shot.png" is passed on as
    // "shot" together with the filter's format, and SaveImage adds the matching extension.
    file.ClearExt();
    SaveImage(file.GetFullPath(), GetImageFileFormatFromFileFilterIndex(filterIndex), isMetaDataWanted);
}

// Fills a local RequestData by one of three routes: the raw import dialog, the device manager or,
// if that one fails, wxImage. Returns false if none delivers an image or if the selected index has
// no display data.
bool TesselinkFrame::SetCurrentImage(const wxFileName& file, ImageCanvas* pCanvas)
{
    const wxString path = file.GetFullPath();
    if (path.empty())
        return false;
    RequestData loaded;
    if (isRawImageFile(file)) {
        if (!ImportRawImage(file, loaded))
            return false;
    } else {
        ImageBuffer* pBuffer = nullptr;
        // The converted path must live until the call below has returned, hence a named buffer and
        // not a bare pointer.
        const wxScopedCharBuffer localPath = path.mb_str(wxConvLibc);
        const int result = DMR_LoadImageBuffer(&pBuffer, localPath.data(), static_cast<TImageFileFormat>(iffAuto));
        // Evaluated from left to right: a buffer is adopted only after a load that reported
        // success and delivered one. If any part fails, the toolkit's loader gets its turn.
        if (result == DMR_NO_ERROR && pBuffer != nullptr && adoptLoadedBuffer(pBuffer, loaded.image)) {
            loaded.pixelFormatName = StringFromPixelFormat(loaded.image.getBuffer()->pixelFormat);
            // A file loaded this way brings no parity along; ImportRawImage takes one from its
            // dialog instead.
            loaded.bayerMosaicParity = -1;
        } else {
            if (pBuffer != nullptr)
                DMR_ReleaseImageBuffer(&pBuffer);
            wxImage image;
            bool isLoaded = false;
            {
                // The toolkit's own complaints would open boxes of their own.
                const wxLogNull noLog;
                // With wxBITMAP_TYPE_ANY wxWidgets tries its registered image handlers, so a
                // format is recognised here only if its handler was added beforehand.
                isLoaded = image.LoadFile(path, wxBITMAP_TYPE_ANY) && image.IsOk();
            }
            if (!isLoaded) {
                WriteErrorMessage(wxString::Format("Failed to load file '%s'.\n", path));
                return false;
            }
            wxString errorText;
            // Stays false when the conversion throws, so a refusal and an exception end in the
            // same message, each with its own errorText.
            bool isSet = false;
            try {
                isSet = SetRequestDataFromWxImage(loaded, image, &errorText);
            } catch (const va::VexlorRiruvurException& e) {
                errorText = ConvertedString(e.getErrorString());
            }
            if (!isSet) {
                WriteErrorMessage(wxString::Format("Failed to set request data from wxImage while loading file '%s': "
                                                   "Internal error message from framework: %s.\n",
                                                   path, errorText));
                return false;
            }
        }
    }

    // Only a loaded image changes the display: it takes the current one's place and keeps its request number,
    // which the display update gives back.
    SearchAndSelectImageCanvas(pCanvas);
    // Looked up after the canvas selection, so that the index already belongs to the display that
    // receives the image.
    RequestData* const pData =
        m_selectedDisplayIndex >= 0 && static_cast<size_t>(m_selectedDisplayIndex) < m_displayData.size()
            ? &m_displayData[static_cast<size_t>(m_selectedDisplayIndex)]
            : nullptr;
    if (pData == nullptr)
        return false;
    // Read before the move below, which replaces the whole record.
    const int requestNr = pData->requestNr;
    *pData = std::move(loaded);
    pData->requestNr = requestNr;
    m_loadedImagePath = path;
    // Has to follow the move, which would replace the lines again. SaveImageMetaData later writes
    // these lines when the image is saved.
    SetRequestInfoStringFromMetaFile(file, pData->infoLines);

    WriteLogMessage(wxString::Format("file '%s' successfully imported.\n", path), imageFilesNormalStyle());
    m_isImageFromFile = true;
    UpdateData(idrmDefault, false, false, false);
    const int plot = GetAnalysisControlIndex();
    // GetAnalysisControlIndex returns -1 when no plot belongs to the selected page. Only an active
    // plot is refreshed, with the area taken from its spin controls.
    if (plot >= 0 && plot < kAnalysisPlotSlotCount) {
        const ImageAnalysisPlotControls& controls = m_analysisControls[static_cast<size_t>(plot)];
        if (controls.pPlot != nullptr && controls.pPlot->IsActive())
            controls.pPlot->RefreshData(*pData, controls.pSCAOIx->GetValue(), controls.pSCAOIy->GetValue(),
                                        controls.pSCAOIw->GetValue(), controls.pSCAOIh->GetValue(), true);
    }
    return true;
}

// The file is opened before the dialog is shown, so an unreadable one is reported without asking
// for a format first. On failure loaded may be partly filled; SetCurrentImage then drops it.
bool TesselinkFrame::ImportRawImage(const wxFileName& file, RequestData& loaded)
{
    const wxString path = file.GetFullPath();
    wxFile in;
    {
        const wxLogNull noLog;
        if (!in.Open(path, wxFile::read)) {
            WriteErrorMessage(wxString::Format("Failed to open file '%s'.\n", path));
            return false;
        }
    }
    RawImageImportDlg dialog(this, "Raw Image Import", file);
    if (dialog.ShowModal() != wxID_OK) {
        WriteLogMessage(wxString::Format("Import of file '%s' canceled.\n", path), imageFilesNormalStyle());
        return false;
    }
    const wxString format = dialog.GetFormat();
    const wxString pixelFormat = dialog.GetPixelFormatComboBox()->GetValue();
    const wxString parity = dialog.GetBayerParityComboBox()->GetValue();
    if (format.empty() || pixelFormat.empty() || parity.empty()) {
        WriteErrorMessage(wxString::Format("Invalid pixel format selection while importing file '%s'.\n", path));
        return false;
    }
    const long width = dialog.GetWidth();
    const long height = dialog.GetHeight();
    // Shared by three rejections: a dimension below 1, a refused allocation and a descriptor
    // without pixel memory.
    const auto reportDimensions = [&]() {
        WriteErrorMessage(wxString::Format("Invalid image dimensions(%ldx%ld) selected while importing file '%s'.\n",
                                           width, height, path));
    };
    if (width < 1 || height < 1) {
        reportDimensions();
        return false;
    }
    // The device manager refuses images above INT_MAX bytes: no display changes then.
    try {
        // PixelFormatFromString answers an unknown name with a message and ibpfMono8, so the
        // import then goes on with that format.
        loaded.image =
            va::ImageBufferDesc(PixelFormatFromString(pixelFormat), static_cast<int>(width), static_cast<int>(height));
    } catch (const va::VexlorRiruvurException&) {
        reportDimensions();
        return false;
    }
    ImageBuffer* const pBuffer = loaded.image.getBuffer();
    if (pBuffer == nullptr || pBuffer->vpData == nullptr) {
        reportDimensions();
        return false;
    }
    loaded.pixelFormatName = format;
    loaded.bayerMosaicParity = static_cast<int>(BayerParityFromString(parity));
    const wxLogNull noLog;
    const wxFileOffset length = in.Length();
    // With a buffer of 307200 bytes and a file of 310000, 307200 bytes are read. A negative
    // length, which wxFile returns on failure, counts as 0.
    const size_t wanted =
        std::min(static_cast<size_t>(std::max<wxFileOffset>(length, 0)), static_cast<size_t>(pBuffer->iSize));
    size_t copied = 0;
    // One Read may deliver fewer bytes than requested, so the loop goes on behind those already
    // copied. End of file or an error ends it, and the import keeps what was read.
    while (copied < wanted) {
        const ssize_t read = in.Read(static_cast<char*>(pBuffer->vpData) + copied, wanted - copied);
        if (read <= 0)
            break;
        copied += static_cast<size_t>(read);
    }
    in.Close();
    return true;
}
