/*
 * Feeds one number per request into the value histories of the base class, spread over curves by
 * the setting that produced the request. SetupPlotIdentifiers builds the curves and the map from
 * setting index to curve. RefreshData looks the curve up, records the value and trims the
 * histories; MustUpdate only decides whether that is also repainted.
 */
#include "PlotCanvasInfo.h"

#include "ConvertedString.h"
#include "RequestInfoData.h"

PlotCanvasInfo::PlotCanvasInfo(wxWindow* pParent, wxWindowID id, const wxPoint& position, const wxSize& size,
                               long style, const wxString& name, bool isActive)
    : PlotCanvasInfoBase(pParent, id, position, size, style, name, isActive)
{
}

const wxString& PlotCanvasInfo::GetPlotIdentifierPrefix() const
{
    static const wxString prefix("Setting");
    return prefix;
}

void PlotCanvasInfo::SetupPlotIdentifiers(const std::vector<std::pair<std::string, int>>& settings)
{
    wxMutexLocker lock(m_canvasMutex);
    AllocateDataBuffer(static_cast<unsigned int>(settings.size()));
    m_settingToCurve.clear();
    // A repeated index still takes up a curve, but emplace keeps the first mapping: with the
    // indices 0, 1, 0 the third curve stays empty.
    for (size_t i = 0; i < settings.size(); ++i) {
        m_settingToCurve.emplace(settings[i].second, static_cast<int>(i));
        m_plotIdentifiers[i] = ConvertedString(settings[i].first);
    }
    Refresh(true, nullptr);
}

bool PlotCanvasInfo::MustUpdate(bool force)
{
    // Counted before force is looked at, so forced requests advance the count too.
    const bool isDue = CountOfferedImage();
    return force || isDue;
}

void PlotCanvasInfo::RefreshData(const RequestInfoData& info, bool force)
{
    wxMutexLocker lock(m_canvasMutex);
    if (!IsActive())
        return;
    double value = 0.0;
    switch (info.valueType) {
    case 0x10005:
        value = static_cast<double>(info.value.i64);
        break;
    case 0x10002:
        value = info.value.d;
        break;
    case 0x10001:
        value = info.value.i;
        break;
    default:
        return;
    }
    m_valueType = info.valueType;
    const auto it = m_settingToCurve.find(info.settingUsed);
    RecordValue(it != m_settingToCurve.end() ? static_cast<size_t>(it->second) : 0, value);
    const bool isChanged = RefreshPlotData();
    if (MustUpdate(force))
        Refresh(isChanged, nullptr);
}
