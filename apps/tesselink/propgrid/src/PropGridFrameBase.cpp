#include "PropGridFrameBase.h"

#include "PropData.h"
#include "imageFileFormats.h"
#include "videoStreamFormats.h"

#include <wx/propgrid/manager.h>

PropGridFrameBase::PropGridFrameBase(wxWindowID id, const wxString& title, const wxPoint& position, const wxSize& size)
    : wxFrame(nullptr, id, title, position, size), m_propGridUpdateTimer(this, kPropertyGridTimerId)
{
}

PropGridFrameBase::~PropGridFrameBase()
{
    m_propGridUpdateTimer.Stop();
}

void PropGridFrameBase::SelectPropertyInPropertyGrid(PropData* pItem)
{
    if (pItem == nullptr || m_pPropGridManager == nullptr)
        return;
    wxPGProperty* const pProperty = pItem->GetGridItem();
    if (pProperty == nullptr || pProperty->GetParentState() == nullptr)
        return;
    const int page = m_pPropGridManager->GetPageByState(pProperty->GetParentState());
    if (page < 0)
        return;
    if (page != m_pPropGridManager->GetSelectedPage())
        m_pPropGridManager->SelectPage(page);
    for (wxPGProperty* pParent = pProperty->GetParent(); pParent != nullptr && !pParent->IsRoot();
         pParent = pParent->GetParent())
        m_pPropGridManager->Expand(pParent);
    m_pPropGridManager->Expand(pProperty);
    m_pPropGridManager->SelectProperty(pProperty);
}

wxString PropGridFrameBase::GetStringRepresentationFromImageFileFormat(TImageFileFormat format)
{
    return imageFileFormatExtension(format);
}

TImageFileFormat PropGridFrameBase::GetImageFileFormatFromFileFilterIndex(int index)
{
    return static_cast<TImageFileFormat>(imageFileFormatFromFilterIndex(index));
}

int PropGridFrameBase::GetImageFileFormatIndexFromFileFormat(TImageFileFormat format)
{
    return filterIndexFromImageFileFormat(format);
}

Vexlor::acquire::TImageDestinationPixelFormat PropGridFrameBase::GetPixelFormatFromFileFilterIndex(int index)
{
    return videoPixelFormatFromFilterIndex(index);
}

TVideoCodec PropGridFrameBase::GetVideoCodecFromFileFilterIndex(int index)
{
    return videoCodecFromFilterIndex(index);
}
