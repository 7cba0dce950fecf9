#pragma once

#include <wx/frame.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include "quandor/quandor.h"

class PropData;
class wxPropertyGridManager;
namespace Vexlor::acquire {
enum TImageDestinationPixelFormat : int;
}

// The frame around the property grid: it owns the refresh timer (id 0) and leaves the log output and the actions on
// grid items to the concrete frame.
class PropGridFrameBase : public wxFrame
{
public:
    PropGridFrameBase(wxWindowID id, const wxString& title, const wxPoint& position, const wxSize& size);
    // Stops the refresh timer before the windows go.
    ~PropGridFrameBase() override;

    // Appends text to the log window in style; nothing while there is no log window. GUI thread.
    virtual void WriteLogMessage(const wxString& text, const wxTextAttr& style) = 0;
    // WriteLogMessage in the frame's error style.
    virtual void WriteErrorMessage(const wxString& text) = 0;

    // Shows the grid item of pItem: switches to its page when another one is shown, expands its parents and itself,
    // and selects it. Nothing for a null item, one without grid item or page, or without a grid manager.
    void SelectPropertyInPropertyGrid(PropData* pItem);

    // The file extension of an image file format ("bmp", "jpg", "png", "tif", "raw" for -1).
    static wxString GetStringRepresentationFromImageFileFormat(TImageFileFormat format);
    // The format of an entry of the image file filters: 0 BMP, 1 TIFF, 2 PNG, 3 JPEG, -1 (raw) for any other index.
    static TImageFileFormat GetImageFileFormatFromFileFilterIndex(int index);
    // The filter entry of BMP, TIFF, PNG and JPEG; -1 for raw and any other value.
    static int GetImageFileFormatIndexFromFileFormat(TImageFileFormat format);
    // The video stream set-up's lists: "YUV422Planar" for 1, else "YUV422Packed"; "H.265" for 1, else "H.264".
    static Vexlor::acquire::TImageDestinationPixelFormat GetPixelFormatFromFileFilterIndex(int index);
    static TVideoCodec GetVideoCodecFromFileFilterIndex(int index);

    wxPropertyGridManager* GetPropertyGridManager() const { return m_pPropGridManager; }
    const wxTimer& GetPropertyGridTimer() const { return m_propGridUpdateTimer; }

    static constexpr int kPropertyGridTimerId = 0;
    static constexpr int kPropertyGridTimerIntervalMs = 750;

protected:
    // Created by the concrete frame (window id 6001); owned by its parent window.
    wxPropertyGridManager* m_pPropGridManager = nullptr;
    wxTimer m_propGridUpdateTimer;
};
