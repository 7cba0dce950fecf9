#pragma once

#include "OkAndCancelDlg.h"

class PropGridFrameBase;
class wxComboBox;
class wxFileName;
class wxSpinCtrl;

// Asks how a headerless ".raw" file is to be read: pixel format, Bayer parity, width and height, filled in from the
// file's name where it follows "<base>.<width>x<height>.<format>[(BayerParity=<parity>)]". A name that does not is
// reported in the parent's log. Made on the caller's stack, shown modally, read after ShowModal. GUI thread.
class RawImageImportDlg : public OkAndCancelDlg
{
public:
    RawImageImportDlg(PropGridFrameBase* pParent, const wxString& title, const wxFileName& fileName);

    // The format list's text, then "(BayerParity: <parity>)" unless the parity is "Undefined".
    wxString GetFormat() const;
    int GetWidth() const;
    int GetHeight() const;
    // Read by the caller besides the getters; owned by the dialog's panel.
    wxComboBox* GetPixelFormatComboBox() const { return m_pCOPixelFormat; }
    wxComboBox* GetBayerParityComboBox() const { return m_pCOBayerParity; }

private:
    // Used for its WriteLogMessage only.
    PropGridFrameBase* m_pParent;
    wxComboBox* m_pCOPixelFormat = nullptr;
    wxComboBox* m_pCOBayerParity = nullptr;
    wxSpinCtrl* m_pSCWidth = nullptr;
    wxSpinCtrl* m_pSCHeight = nullptr;
};
