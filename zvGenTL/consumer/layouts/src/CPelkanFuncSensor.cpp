// The classic layout's sensor update: a request's setting written to the camera.
#include "gentlconsumer/CPelkanFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/driverResultCodes.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/pelkanListIndices.h"

#include <algorithm>
#include <cmath>

namespace zv {
namespace {

bool isDifferentGain(double value, double applied)
{
    return value != applied || std::isnan(value) || std::isnan(applied);
}

// The maximum of the *Max feature, else that of the size feature itself.
int64_t maximumOf(const GenApi::CIntegerPtr& pMax, const GenApi::CIntegerPtr& pSize)
{
    return pMax ? pMax->GetValue() : pSize->GetMax();
}

} // namespace

int CPelkanFunc::UpdateSensor(CData& data, CProcHead& head)
{
    const ILogMsgWriter& log = GetLogWriter();
    try {
        if (UpdateSensorPrologue())
            return 0;
        WaitForStreamsIdle();
        if (GetAcquisitionRun().IsStarted() || IsAnyStreamChannelGrabbing()) {
            if (IsNodeWritable(GetSourceSelector()))
                StopAcquisition_MultiSource(true);
            else
                StopAcquisition_Standard(false, true, false);
        }

        if (IsNodeWritable(m_features.BinningHorizontal) && data.m_binningH != m_appliedSetting.m_binningH)
            m_features.BinningHorizontal->SetValue(data.m_binningH, true);
        if (IsNodeWritable(m_features.BinningVertical) && data.m_binningV != m_appliedSetting.m_binningV)
            m_features.BinningVertical->SetValue(data.m_binningV, true);

        const GenApi::CIntegerPtr& pWidth = GetMandatoryFeatures().m_pWidth;
        const GenApi::CIntegerPtr& pHeight = GetMandatoryFeatures().m_pHeight;
        const int64_t maxW = maximumOf(m_features.WidthMax, pWidth);
        const int64_t maxH = maximumOf(m_features.HeightMax, pHeight);
        const int64_t w = std::min<int64_t>(data.m_aoiWidth, maxW - data.m_aoiOffsetX);
        const int64_t h = std::min<int64_t>(data.m_aoiHeight, maxH - data.m_aoiOffsetY);
        const bool isOffsetXWritable = IsNodeWritable(m_features.OffsetX);
        const bool isOffsetYWritable = IsNodeWritable(m_features.OffsetY);
        // The offsets go to 0 first, so that the new size always fits.
        if (isOffsetXWritable && m_features.OffsetX->GetValue() != data.m_aoiOffsetX)
            m_features.OffsetX->SetValue(0, true);
        if (isOffsetYWritable && m_features.OffsetY->GetValue() != data.m_aoiOffsetY)
            m_features.OffsetY->SetValue(0, true);
        if (IsNodeWritable(pHeight) && pHeight->GetValue() != h)
            pHeight->SetValue(h, true);
        if (IsNodeWritable(pWidth) && pWidth->GetValue() != w)
            pWidth->SetValue(w, true);
        if (isOffsetXWritable && m_features.OffsetX->GetValue() != data.m_aoiOffsetX)
            m_features.OffsetX->SetValue(data.m_aoiOffsetX, true);
        if (isOffsetYWritable && m_features.OffsetY->GetValue() != data.m_aoiOffsetY)
            m_features.OffsetY->SetValue(data.m_aoiOffsetY, true);

        // A camera without a selector has its one gain written directly.
        if (!m_features.GainSelector && IsNodeWritable(m_features.Gain) &&
            isDifferentGain(data.m_gain_dB[0], m_appliedSetting.m_gain_dB[0]))
            m_features.Gain->SetValue(data.m_gain_dB[0], true);
        const size_t gainCount = std::min(m_gainSelectorValues.size(), CData::kGainCount);
        for (size_t i = 0; i < gainCount; ++i) {
            if (IsNodeWritable(m_features.GainSelector))
                m_features.GainSelector->SetIntValue(m_gainSelectorValues[i], true);
            if (IsNodeWritable(m_features.Gain) && isDifferentGain(data.m_gain_dB[i], m_appliedSetting.m_gain_dB[i]))
                m_features.Gain->SetValue(data.m_gain_dB[i], true);
        }

        if (data.m_offset_pc != m_appliedSetting.m_offset_pc) {
            const double scaled = (data.m_offset_pc - m_offsetMin_pc) * m_offsetScale;
            if (IsNodeWritable(m_features.BlackLevel)) {
                const double fmin = m_features.BlackLevel->GetMin();
                const double fmax = m_features.BlackLevel->GetMax();
                m_features.BlackLevel->SetValue(std::clamp(fmin + scaled, fmin, fmax), true);
            } else if (IsNodeWritable(m_features.BlackLevelRaw)) {
                const int64_t fmin = m_features.BlackLevelRaw->GetMin();
                const int64_t fmax = m_features.BlackLevelRaw->GetMax();
                // In doubles, then bounded: a scale from the camera's range must not overflow the integer.
                const double value = std::clamp(static_cast<double>(fmin) + std::trunc(scaled),
                                                static_cast<double>(fmin), static_cast<double>(fmax));
                m_features.BlackLevelRaw->SetValue(std::clamp(static_cast<int64_t>(value), fmin, fmax), true);
            }
        }

        int32_t appliedExposeMode = m_appliedSetting.m_exposeMode;
        int32_t appliedExpose_us = m_appliedSetting.m_expose_us;
        if (data.m_exposeMode == kExposeModeStandard) {
            if (IsNodeWritable(m_features.ExposureTime) && data.m_expose_us != m_appliedSetting.m_expose_us)
                m_features.ExposureTime->SetValue(static_cast<double>(data.m_expose_us), true);
            appliedExpose_us = data.m_expose_us;
        }
        // The mode is recorded too, or a setting outside mode 0 would never count as applied.
        appliedExposeMode = data.m_exposeMode;

        if (IsNodeWritable(m_features.TestImageSelector) && data.m_testMode != m_appliedSetting.m_testMode)
            m_features.TestImageSelector->SetIntValue(data.m_testMode, true);

        if (GetChunkFeatures().IsChunkControlSupported() && data.m_chunkEnable != m_appliedSetting.m_chunkEnable) {
            const GenApi::CEnumerationPtr pSelector = GetChunkFeatures().ChunkSelector();
            const GenApi::CBooleanPtr pEnable = GetChunkFeatures().ChunkEnable();
            const auto pass = [&](bool enable) {
                for (GenApi::IEnumEntry* pEntry : GetChunkFeatures().GetSelectorEntries()) {
                    if (!IsNodeReadable(pEntry))
                        continue;
                    const int64_t value = pEntry->GetValue();
                    // Only 32 flags: a selector value outside them has none to follow.
                    if (value < 0 || value >= static_cast<int64_t>(CData::kChunkEnableCount))
                        continue;
                    if ((data.m_chunkEnable[static_cast<size_t>(value)] != 0) != enable)
                        continue;
                    pSelector->SetIntValue(value, true);
                    if (IsNodeWritable(pEnable))
                        pEnable->SetValue(enable, true);
                }
            };
            pass(false);
            pass(true);
            const GenApi::CBooleanPtr pModeActive = GetChunkFeatures().ChunkModeActive();
            if (IsNodeWritable(pModeActive))
                pModeActive->SetValue(data.m_chunkModeActive != 0, true);
        }

        UpdateSensorCustom(data, head);

        m_appliedSetting.m_leadingValue = data.m_leadingValue;
        m_appliedSetting.m_aoiOffsetX = data.m_aoiOffsetX;
        m_appliedSetting.m_aoiOffsetY = data.m_aoiOffsetY;
        m_appliedSetting.m_aoiWidth = data.m_aoiWidth;
        m_appliedSetting.m_aoiHeight = data.m_aoiHeight;
        m_appliedSetting.m_gain_dB = data.m_gain_dB;
        m_appliedSetting.m_offset_pc = data.m_offset_pc;
        m_appliedSetting.m_binningH = data.m_binningH;
        m_appliedSetting.m_binningV = data.m_binningV;
        m_appliedSetting.m_testMode = data.m_testMode;
        m_appliedSetting.m_pixelClock = data.m_pixelClock;
        m_appliedSetting.m_burstFrameCount = data.m_burstFrameCount;
        m_appliedSetting.m_hdrEnable = data.m_hdrEnable;
        m_appliedSetting.m_hdrMode = data.m_hdrMode;
        m_appliedSetting.m_kneePointVoltage_mV = data.m_kneePointVoltage_mV;
        m_appliedSetting.m_kneePointExposure_ppm = data.m_kneePointExposure_ppm;
        m_appliedSetting.m_chunkModeActive = data.m_chunkModeActive;
        m_appliedSetting.m_chunkEnable = data.m_chunkEnable;
        m_appliedSetting.m_lutActive = data.m_lutActive;
        m_appliedSetting.m_luts = data.m_luts;
        m_appliedSetting.m_exposeMode = appliedExposeMode;
        m_appliedSetting.m_expose_us = appliedExpose_us;
        return 0;
    } catch (const Ezv& e) {
        log.writeError("%s: ERROR: %s(%d)\n", "UpdateSensor", e.getErrorString().c_str(), e.getErrorCode());
        return e.getErrorCode() != 0 ? e.getErrorCode() : kDmrInternalError;
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, "UpdateSensor", __LINE__, log);
        return kDmrInternalError;
    }
}

} // namespace zv
