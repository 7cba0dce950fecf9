// Generated producer reports through the layout fitting, as the layout-fitting fuzz target runs them: the request's
// layout never describes more than its memory, and the memory never moves.
#include "streamFuncFixture.h"

#include "layoutFittingFuzzing.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace zv::test {
namespace {

class LayoutFuzzReplay : public StreamFuncTest
{
};

TEST_F(LayoutFuzzReplay, GeneratedReportsStayInsideTheRequestsMemory)
{
    buildStreams("full", 1);
    func().CreateStreams(false);
    producer().m_boChunkDataSupported = true;
    ProcHeadGenTLConsumer& head = makeHead(fuzzing::kLayoutFuzzMemoryBytes);
    auto pContext = func().CreateChunkDecodingContext();
    std::vector<std::vector<uint8_t>> inputs = {{}, std::vector<uint8_t>(200, 0xFF), std::vector<uint8_t>(200, 0x00),
                                                std::vector<uint8_t>(200, 0x04)};
    std::mt19937 random(108);
    for (int i = 0; i < 1500; ++i) {
        std::vector<uint8_t> input(random() % 240);
        for (uint8_t& byte : input)
            byte = static_cast<uint8_t>(random());
        inputs.push_back(std::move(input));
    }
    for (const std::vector<uint8_t>& input : inputs)
        fuzzing::fuzzLayoutFitting(func(), head, *pContext, input.data(), input.size());
    SUCCEED();
}

} // namespace
} // namespace zv::test
