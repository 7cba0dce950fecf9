#include "PropGridFrameBase.h"

#include "imageFileFormats.h"

PropGridFrameBase::PropGridFrameBase(wxWindowID id, const wxString& title, const wxPoint& position, const wxSize& size)
    : wxFrame(nullptr, id, title, position, size), m_propGridUpdateTimer(this, kPropertyGridTimerId)
{
}

PropGridFrameBase::~PropGridFrameBase()
{
    m_propGridUpdateTimer.Stop();
}

wxString PropGridFrameBase::GetStringRepresentationFromImageFileFormat(TImageFileFormat format)
{
    return imageFileFormatExtension(format);
}
