#pragma once

#include "HistogramCanvas.h"

#include <memory>

// Differences to the image analysed before; configuration name "TemporalNoiseHistogram".
class HistogramCanvasTemporalNoise : public HistogramCanvas
{
public:
    // The group of its settings in the configuration store.
    static constexpr const char* kConfigName = "TemporalNoiseHistogram";

    HistogramCanvasTemporalNoise(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size,
                                 long style, const wxString& name, bool isActive);

    void RefreshData(const RequestData& data, int x, int y, int width, int height, bool force) override;

    // The copy of the image analysed last, or an empty record (width and height 0): no reference.
    const ImageBuffer& GetReference() const;

protected:
    // Drops the reference: an empty record of channelCount channels.
    void CustomAlloc(int channelCount) override;
    // A reference of another format, size or channel count is dropped.
    void BeforeCount(const ImageBuffer& image, bool isReallocated) override;

private:
    Vexlor::acquire::ImageBufferDesc m_emptyReference;
    // The copy DMR_CopyImageBuffer made, released with DMR_ReleaseImageBuffer; null: none.
    std::shared_ptr<ImageBuffer> m_pCopy;
};
