#pragma once

#include "base/CallStatisticsCollector.h"
#include "gentlconsumer/GenICamAdapter.h"

#include <atomic>
#include <set>
#include <string>

namespace zv {

// The adapter over the remote device's node map: it counts the values written per feature (written to the
// statistics file statisticsName in the log directory when it is destroyed), keeps the last "Gain" and
// "ExposureTime" values (or their "Abs" forms) written through the tree, and finds the device's chunk info
// features, which the feature lists leave out.
class GenICamAdapterRemoteDevice : public GenICamAdapter
{
public:
    // pPort stays the caller's and must outlive the adapter. Throws what the base and the node map throw.
    GenICamAdapterRemoteDevice(const std::string& description, bool boZipped, ILogMsgWriter* pLogWriter,
                               GenApi::IPort* pPort, const std::string& statisticsName);
    // Stops a running polling thread before anything it uses goes.
    ~GenICamAdapterRemoteDevice() override;

    const std::set<std::string>& GetIgnoredFeatureNames() const override;
    const std::set<std::string>& GetHiddenFeatureNames() const override;
    const std::set<std::string>& GetNonSerializableFeatureNames() const override;
    const CategoryTable& GetCategoryTable() const override;
    void ResetPropertyWriteCount(HOBJ hComponent) override;
    void CountPropertyWrite(HOBJ hComponent) override;
    void OnFloatFeatureWritten(GenApi::INode* pNode, double value) override;

    // Fills the chunk info feature names once: the features below the chunk category (or, for a device that files
    // them elsewhere, below the first category holding "ChunkWidth", which then becomes the chunk category), without
    // the chunk control features.
    void PopulateChunkFeatureIgnoreLists();
    // Adds the names of the features of pCategory, depth first (categories too), but the chunk control features.
    void CollectChunkInfoFeatures(std::set<std::string>& names, GenApi::ICategory* pCategory);
    const std::set<std::string>& GetChunkInfoFeatureNames() const { return m_chunkFeaturesToIgnore; }

    // Written by the writing threads, read by the request processing.
    double GetGain() const { return m_gain.load(); }
    double GetExposureTime() const { return m_exposureTime.load(); }
    const GenApi::CFloatPtr& GetGainNode() const { return m_pGain; }
    const GenApi::CFloatPtr& GetExposureTimeNode() const { return m_pExposureTime; }

private:
    void CollectChunkInfoFeatures(std::set<std::string>& names, GenApi::ICategory* pCategory, size_t depth);

    CallStatisticsCollector<std::string> m_callStatistics;
    std::set<std::string> m_chunkFeaturesToIgnore;
    GenApi::CFloatPtr m_pGain;
    std::atomic<double> m_gain{0.0};
    GenApi::CFloatPtr m_pExposureTime;
    std::atomic<double> m_exposureTime{0.0};
};

} // namespace zv
