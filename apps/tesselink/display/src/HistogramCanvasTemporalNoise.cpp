/*
 * Counts the differences between each analysed image and the one analysed before it. After every
 * count the image is copied and becomes the next reference, held in m_pCopy. Whenever the
 * reference is unusable or cannot be made, an empty record takes its place, so GetReference always
 * has a buffer to return.
 */
#include "HistogramCanvasTemporalNoise.h"

HistogramCanvasTemporalNoise::HistogramCanvasTemporalNoise(wxWindow* pParent, wxWindowID id, const wxPoint& position,
                                                           const wxSize& size, long style, const wxString& name,
                                                           bool isActive)
    : HistogramCanvas(pParent, kConfigName, id, position, size, style, name, isActive, true),
      m_emptyReference(1)
{
    for (int i = 0; i < kAnalysisChannelSlots; ++i)
        m_channelColours[static_cast<size_t>(i)].description = wxString::Format("C%d", i);
}

const ImageBuffer& HistogramCanvasTemporalNoise::GetReference() const
{
    return m_pCopy ? *m_pCopy : *m_emptyReference.getBuffer();
}

// Reached through PrepareHistogramBuffer on a reallocation, and called directly when the reference
// does not fit or the copy fails. Resetting m_pCopy releases the old copy through its deleter.
void HistogramCanvasTemporalNoise::CustomAlloc(int channelCount)
{
    m_pCopy.reset();
    m_emptyReference = Vexlor::acquire::ImageBufferDesc(channelCount);
    m_emptyReference.getBuffer()->pixelFormat = ibpfMono8;
}

void HistogramCanvasTemporalNoise::BeforeCount(const ImageBuffer& image, bool isReallocated)
{
    const ImageBuffer& reference = GetReference();
    // A reallocation has already dropped the reference, and an empty one has nothing to drop. The
    // call to CustomAlloc frees the buffer that reference is bound to, so it must not be read
    // afterwards.
    if (!isReallocated && (reference.iWidth > 0 || reference.iHeight > 0) &&
        !isUsableTemporalReference(image, reference))
        CustomAlloc(image.iChannelCount);
}

void HistogramCanvasTemporalNoise::RefreshData(const RequestData& data, int x, int y, int width, int height, bool force)
{
    wxMutexLocker lock(m_canvasMutex);
    bool isFormatChanged = false;
    const auto count = [this](const ImageBuffer& image, int parity) {
        // Has to come before the copy, or the image would be compared with itself. The copy
        // follows even when the count fails.
        const bool isCounted = countTemporalNoiseHistogram(image, GetReference(), m_aoi, parity, m_counts);
        // The image becomes the next one's reference; without a copy the next image has none.
        ImageBuffer* pCopy = nullptr;
        if (DMR_CopyImageBuffer(&image, &pCopy, 0) == 0 && pCopy != nullptr)
            m_pCopy.reset(pCopy, [](ImageBuffer* pBuffer) { DMR_ReleaseImageBuffer(&pBuffer); });
        else
            CustomAlloc(image.iChannelCount);
        return isCounted;
    };
    if (AnalyseImage(data, x, y, width, height, force, 1, false, count, &isFormatChanged))
        UpdateAnalysisOutput(isFormatChanged);
}
