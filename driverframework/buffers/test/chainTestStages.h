/*
 * Gives chain tests the expected order of the standard stages and a stage that records how a chain
 * is walked. The stage writes to a trace that the test owns, so stages sharing one trace show the
 * order of their calls. Execute passes control on to the successor, whereas Update and
 * ReleaseInternalBuffers note only their own stage and do not walk on.
 */
#pragma once

#include "driverframework/CFuncObj.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {

// Stage names of the standard chain in chain order, the device head first.
inline const std::vector<std::string> kStandardChainNames = {"Device",
                                                             "FormatConvertInternal",
                                                             "FormatReinterpreter",
                                                             "DefectivePixelsFilter",
                                                             "DarkCurrentFilter",
                                                             "FlatFieldFilter",
                                                             "GainOffsetKnee",
                                                             "PolarizedDataExtraction",
                                                             "Mirror",
                                                             "ColorProcessing",
                                                             "ColorTwist",
                                                             "LUTOperations",
                                                             "ChannelSplit",
                                                             "FormatConvert",
                                                             "Buffer"};

// A stage of a driver's own: notes every call of the chain walks in the trace ("Execute:<name>", "Update:<name>",
// "Release:<name>"), counts its destruction and answers Execute with m_executeResult unless that is 0.
class CTraceStage : public CFuncObj
{
public:
    // The trace and the counter belong to the caller and must outlive the stage: the destructor
    // still writes to the counter.
    CTraceStage(std::string name, std::vector<std::string>& trace, int* pDestroyedCount = nullptr)
        : CFuncObj(nullptr, std::move(name)), m_trace(trace), m_pDestroyedCount(pDestroyedCount)
    {
    }
    ~CTraceStage() override
    {
        if (m_pDestroyedCount) {
            ++*m_pDestroyedCount;
        }
    }

    int Execute(CProcHead& head) override
    {
        m_trace.push_back("Execute:" + GetName());
        // The call is noted before this test, so a stopping stage still appears in the trace: in a
        // chain A, B, C with B set to -5, the trace ends at Execute:B and Execute of A returns -5.
        if (m_executeResult != 0) {
            return m_executeResult;
        }
        // The last stage ends the walk with 0.
        return GetSuccessor() ? GetSuccessor()->Execute(head) : 0;
    }
    std::unique_ptr<CFuncObjData> CreateData() override { return nullptr; }
    void Update() override { m_trace.push_back("Update:" + GetName()); }
    void ReleaseInternalBuffers() override { m_trace.push_back("Release:" + GetName()); }

    int m_executeResult = 0;

private:
    std::vector<std::string>& m_trace;
    int* m_pDestroyedCount;
};

} // namespace zv::test
