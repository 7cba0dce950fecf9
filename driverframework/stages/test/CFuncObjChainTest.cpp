#include "driverframework/CFuncObjChain.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/Exceptions.h"
#include "capturingLogger.h"
#include "chainTestStages.h"
#include "driverframework/chainStages.h"

namespace zv::test {
namespace {

class CFuncObjChainAssembly : public ::testing::Test
{
protected:
    void build(bool withDecoupler)
    {
        m_chain.Build(std::make_unique<CTraceStage>("Device", m_trace, &m_destroyedCount), nullptr, 0, withDecoupler,
                      CreateChainStage);
    }

    // Names along the successor links from the device head, checking every back link on the way.
    std::vector<std::string> chainNames() const
    {
        std::vector<std::string> names;
        const CFuncObj* pPrevious = nullptr;
        for (const CFuncObj* pStage = m_chain.GetDeviceHead(); pStage; pStage = pStage->GetSuccessor()) {
            EXPECT_EQ(pStage->GetPredecessor(), pPrevious) << pStage->GetName();
            names.push_back(pStage->GetName());
            pPrevious = pStage;
        }
        return names;
    }

    std::vector<std::string> errors() const { return m_logger.messagesOfLevel('E'); }

    CCapturingLogger m_logger;
    int m_destroyedCount = 0;
    std::vector<std::string> m_trace;
    CFuncObjChain m_chain{&m_logger};
};

struct ChainCase
{
    const char* name;
    bool withDecoupler;
    std::vector<int32_t> keysInChainOrder;
};

class CFuncObjChainBuild : public CFuncObjChainAssembly, public ::testing::WithParamInterface<ChainCase>
{
};

TEST_P(CFuncObjChainBuild, LinksTheStandardStagesAndNumbersThemBehindTheHead)
{
    build(GetParam().withDecoupler);
    m_chain.NumberStages();

    const std::vector<int32_t>& keys = GetParam().keysInChainOrder;
    ASSERT_EQ(m_chain.GetStageCount(), keys.size());
    std::vector<std::string> expectedNames = kStandardChainNames;
    if (GetParam().withDecoupler) {
        expectedNames.insert(expectedNames.begin() + 1, "Decoupler");
    }
    EXPECT_EQ(chainNames(), expectedNames);
    const CFuncObj* pStage = m_chain.GetDeviceHead();
    EXPECT_EQ(pStage->GetChainIndex(), CFuncObj::kNoChainIndex);
    for (size_t position = 0; position < keys.size(); ++position, pStage = pStage->GetSuccessor()) {
        ASSERT_NE(pStage, nullptr);
        EXPECT_EQ(m_chain.Find(keys[position]), pStage) << "key " << keys[position];
        if (position > 0) {
            EXPECT_EQ(pStage->GetChainIndex(), position - 1) << pStage->GetName();
        }
    }
    EXPECT_EQ(m_chain.GetLastStage(), m_chain.Find(ckBuffer));
    EXPECT_EQ(m_chain.GetLastStage()->GetSuccessor(), nullptr);
    EXPECT_TRUE(errors().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CFuncObjChainBuild,
    ::testing::Values(ChainCase{"WithoutDecoupler", false, {0, 2, 3, 4, 5, 6, 9, 14, 8, 10, 11, 7, 13, 12, 15}},
                      ChainCase{"WithDecoupler", true, {0, 1, 2, 3, 4, 5, 6, 9, 14, 8, 10, 11, 7, 13, 12, 15}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CFuncObjChainAssembly, WalksTheStagesInKeyOrder)
{
    build(false);
    std::vector<std::string> names;
    m_chain.ForEachStage([&names](CFuncObj& stage) { names.push_back(stage.GetName()); });
    // LUT (key 7) before the mirror (key 8) although the mirror runs first.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Device", "FormatConvertInternal", "FormatReinterpreter",
                                        "DefectivePixelsFilter", "DarkCurrentFilter", "FlatFieldFilter",
                                        "LUTOperations", "Mirror", "GainOffsetKnee", "ColorProcessing", "ColorTwist",
                                        "FormatConvert", "ChannelSplit", "PolarizedDataExtraction", "Buffer"}));
}

TEST_F(CFuncObjChainAssembly, InsertsAValidRecordBehindItsAnchor)
{
    build(false);
    EXPECT_TRUE(
        m_chain.Insert({std::make_unique<CTraceStage>("TapSort", m_trace, &m_destroyedCount), ckFlatField, 16}));
    m_chain.NumberStages();

    std::vector<std::string> expected = kStandardChainNames;
    expected.insert(expected.begin() + 6, "TapSort");
    EXPECT_EQ(chainNames(), expected);
    EXPECT_EQ(m_chain.Find(16)->GetChainIndex(), 5);
    EXPECT_EQ(m_chain.Find(ckGainOffsetKnee)->GetChainIndex(), 6);
    EXPECT_EQ(m_chain.GetLastStage(), m_chain.Find(ckBuffer));
    EXPECT_TRUE(errors().empty());
}

TEST_F(CFuncObjChainAssembly, InsertsBehindTheLastStageAndMakesItTheLast)
{
    build(false);
    EXPECT_TRUE(m_chain.Insert({std::make_unique<CTraceStage>("Tail", m_trace, &m_destroyedCount), ckBuffer, 20}));
    EXPECT_EQ(m_chain.GetLastStage(), m_chain.Find(20));
    EXPECT_EQ(m_chain.Find(20)->GetPredecessor(), m_chain.Find(ckBuffer));
}

struct ChainRefusalCase
{
    const char* name;
    bool hasStage;
    int32_t insertBehindKey;
    int32_t key;
    const char* message;
};

class CFuncObjChainRefusal : public CFuncObjChainAssembly, public ::testing::WithParamInterface<ChainRefusalCase>
{
};

TEST_P(CFuncObjChainRefusal, LogsDeletesTheStageAndLeavesTheChain)
{
    build(false);
    CFuncObj* pFormatConvert = m_chain.Find(ckFormatConvert);
    const int destroyedBefore = m_destroyedCount;
    std::unique_ptr<CFuncObj> pStage;
    if (GetParam().hasStage) {
        pStage = std::make_unique<CTraceStage>("Custom", m_trace, &m_destroyedCount);
    }

    EXPECT_FALSE(m_chain.Insert({std::move(pStage), GetParam().insertBehindKey, GetParam().key}));

    EXPECT_EQ(errors(), std::vector<std::string>{GetParam().message});
    EXPECT_EQ(chainNames(), kStandardChainNames);
    EXPECT_EQ(m_chain.GetStageCount(), kStandardChainNames.size());
    // A taken key keeps its stage in the map.
    EXPECT_EQ(m_chain.Find(ckFormatConvert), pFormatConvert);
    EXPECT_EQ(m_chain.GetLastStage(), m_chain.Find(ckBuffer));
    EXPECT_EQ(m_destroyedCount - destroyedBefore, GetParam().hasStage ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CFuncObjChainRefusal,
    ::testing::Values(
        ChainRefusalCase{"NullStage", false, ckFlatField, 16,
                         "InsertCustomFuncObject: Invalid custom filter pointer detected!\n"},
        ChainRefusalCase{"UnknownAnchor", true, 42, 16,
                         "InsertCustomFuncObject: Invalid insertion position(42) for custom filter detected!\n"},
        // Stored under a taken key the stage stayed linked but out of reach of every walk and of the clean-up.
        ChainRefusalCase{"TakenKey", true, ckFlatField, ckFormatConvert,
                         "InsertCustomFuncObject: Custom filter key 12 is already in use!\n"},
        ChainRefusalCase{"KeyOfItsAnchor", true, ckMirror, ckMirror,
                         "InsertCustomFuncObject: Custom filter key 8 is already in use!\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CFuncObjChainAssembly, DumpsTheMapWhenTheLinksAreBrokenAndKeepsTheLastStage)
{
    build(false);
    CFuncObj* pBuffer = m_chain.Find(ckBuffer);
    m_chain.Find(ckMirror)->SetPredecessor(nullptr);

    EXPECT_TRUE(m_chain.Insert({std::make_unique<CTraceStage>("Tail", m_trace, &m_destroyedCount), ckBuffer, 20}));

    const std::vector<std::string> lines = errors();
    ASSERT_EQ(lines.size(), 1 + kStandardChainNames.size() + 1);
    EXPECT_EQ(lines[0], "InsertCustomFuncObject: List of function objects has been corrupted! Dump:\n");
    EXPECT_EQ(lines[1].rfind("InsertCustomFuncObject: 0: ", 0), 0U) << lines[1];
    EXPECT_NE(lines[1].find(" Device "), std::string::npos) << lines[1];
    EXPECT_EQ(lines.back().rfind("InsertCustomFuncObject: 20: ", 0), 0U) << lines.back();
    EXPECT_EQ(m_chain.GetLastStage(), pBuffer);
}

TEST_F(CFuncObjChainAssembly, RefusesToTrustAHeadWithAPredecessor)
{
    build(false);
    CFuncObj* pBuffer = m_chain.Find(ckBuffer);
    m_chain.GetDeviceHead()->SetPredecessor(pBuffer);

    m_chain.Insert({std::make_unique<CTraceStage>("Tail", m_trace, &m_destroyedCount), ckBuffer, 20});

    EXPECT_EQ(errors(), std::vector<std::string>{"InsertCustomFuncObject: Internal error: A device function object "
                                                 "should NEVER have a predecessor!\n"});
    EXPECT_EQ(m_chain.GetLastStage(), pBuffer);
    m_chain.GetDeviceHead()->SetPredecessor(nullptr);
}

TEST_F(CFuncObjChainAssembly, ClearDeletesEveryStageTheHeadIncluded)
{
    build(false);
    m_chain.Insert({std::make_unique<CTraceStage>("TapSort", m_trace, &m_destroyedCount), ckFlatField, 16});
    m_chain.Clear();
    EXPECT_EQ(m_destroyedCount, 2);
    EXPECT_EQ(m_chain.GetStageCount(), 0U);
    EXPECT_EQ(m_chain.GetDeviceHead(), nullptr);
    EXPECT_EQ(m_chain.GetLastStage(), nullptr);
}

TEST(ChainStages, PassThroughStagesForwardAndTheBufferIsNamed)
{
    EXPECT_EQ(CreateChainStage(ckBuffer, nullptr, 0)->GetName(), "Buffer");
    EXPECT_EQ(CreateChainStage(ckBuffer, nullptr, 0)->CreateData(), nullptr);
    EXPECT_THROW(CreateChainStage(ckDevice, nullptr, 0), EInternalError);
    EXPECT_THROW(CreateChainStage(16, nullptr, 0), EInternalError);
}

} // namespace
} // namespace zv::test
