#pragma once

#include "base/CallStatisticsCollector.h"
#include "gentlconsumer/GenICamAdapter.h"

#include <set>
#include <string>

namespace zv {

// The adapter over the remote device's node map: it counts the values written per feature (written to the
// statistics file statisticsName in the log directory when it is destroyed) and keeps the last known "Gain" and
// "ExposureTime" values (or their "Abs" forms).
class GenICamAdapterRemoteDevice : public GenICamAdapter
{
public:
    // pPort stays the caller's and must outlive the adapter.
    GenICamAdapterRemoteDevice(const std::string& description, bool boZipped, ILogMsgWriter* pLogWriter,
                               GenApi::IPort* pPort, const std::string& statisticsName);
    ~GenICamAdapterRemoteDevice() override;

    const std::set<std::string>& GetIgnoredFeatureNames() const override;
    const std::set<std::string>& GetHiddenFeatureNames() const override;
    const std::set<std::string>& GetNonSerializableFeatureNames() const override;
    const CategoryTable& GetCategoryTable() const override;
    void ResetFeatureWriteCount(HOBJ hComponent, uint32_t value) override;
    void IncrementFeatureWriteCount(HOBJ hComponent) override;
    void OnFloatFeatureWritten(GenApi::INode* pNode, double value) override;

    double GetGain() const { return m_gain; }
    double GetExposureTime() const { return m_exposureTime; }
    const GenApi::CFloatPtr& GetGainNode() const { return m_pGain; }
    const GenApi::CFloatPtr& GetExposureTimeNode() const { return m_pExposureTime; }

private:
    CallStatisticsCollector<std::string> m_callStatistics;
    std::set<std::string> m_chunkFeaturesToIgnore;
    GenApi::CFloatPtr m_pGain;
    double m_gain{0.0};
    GenApi::CFloatPtr m_pExposureTime;
    double m_exposureTime{0.0};
};

} // namespace zv
