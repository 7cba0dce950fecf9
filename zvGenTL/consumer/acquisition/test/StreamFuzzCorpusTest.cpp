// Replays the seeds of the layout-fitting and buffer-information fuzz targets through their bodies, on the set-up
// the fuzz targets build.
#include "bufferInfoFuzzing.h"
#include "layoutFittingFuzzing.h"
#include "loggerTestEnvironment.h"
#include "streamFuzzRig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using zv::fuzzing::StreamFuzzRig;

std::map<std::string, std::vector<uint8_t>> readCorpus(const char* pDirectory)
{
    std::map<std::string, std::vector<uint8_t>> seeds;
    for (const auto& entry : std::filesystem::directory_iterator(pDirectory)) {
        std::ifstream in(entry.path(), std::ios::binary);
        seeds[entry.path().filename().string()] =
            std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return seeds;
}

class StreamFuzzCorpus : public zvtest::LoggerTestEnvironment
{
};

TEST_F(StreamFuzzCorpus, LayoutSeedsStayInsideTheRequestsMemory)
{
    StreamFuzzRig rig(ZV_SCRIPTED_PRODUCER_DIR, "full", zv::fuzzing::kLayoutFuzzMemoryBytes);
    const auto seeds = readCorpus(ZV_LAYOUT_FITTING_CORPUS_DIR);
    EXPECT_GE(seeds.size(), 4u);
    zv::CImageLayout2D& layout = rig.head().GetCaptureLayout();
    const void* const pMemory = layout.GetBuffer()->GetRawPointer();
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        zv::fuzzing::fuzzLayoutFitting(rig.func(), rig.head(), rig.chunkContext(), bytes.data(), bytes.size());
        EXPECT_EQ(layout.GetBuffer()->GetRawPointer(), pMemory);
        EXPECT_LE(layout.GetImageSize(), layout.GetBuffer()->GetAllocatedSize());
    }
}

// valid, payload type, parts, chunks of the first description of a seed.
using Description = std::tuple<bool, uint64_t, size_t, size_t>;

TEST_F(StreamFuzzCorpus, BufferInfoSeedsReadOnlyTheAnnouncedMemory)
{
    StreamFuzzRig rig(ZV_SCRIPTED_PRODUCER_DIR, "full", zv::fuzzing::kBufferInfoFuzzMemoryBytes);
    const BUFFER_HANDLE hBuf = rig.deliverHead();
    ASSERT_NE(hBuf, nullptr);
    const PDSGetBufferInfo pProducersGetBufferInfo = rig.producer().pDSGetBufferInfo_;
    std::map<std::string, Description> described;
    for (const auto& [name, bytes] : readCorpus(ZV_BUFFER_INFO_CORPUS_DIR)) {
        const zv::fuzzing::BufferInfoFuzzResult result =
            zv::fuzzing::fuzzBufferInfo(rig, hBuf, bytes.data(), bytes.size());
        described[name] = {result.valid, result.payloadType, result.partCount, result.chunkCount};
    }
    // The producer's own functions are back after every input.
    EXPECT_EQ(rig.producer().pDSGetBufferInfo_, pProducersGetBufferInfo);
    const std::map<std::string, Description> expected = {
        {"all_ones", {true, PAYLOAD_TYPE_IMAGE, 0, 0}},
        // Chunk and part counts beyond the limit are refused; a chunk list that shrinks is cut.
        {"chunks_count_huge", {false, PAYLOAD_TYPE_IMAGE, 0, 0}},
        {"chunks_fewer_on_second_call", {true, PAYLOAD_TYPE_IMAGE, 0, 2}},
        {"empty", {true, PAYLOAD_TYPE_IMAGE, 0, 0}},
        {"failing_answers", {false, PAYLOAD_TYPE_CHUNK_ONLY, 0, 0}},
        // A container is described only inside the memory behind the buffer, and only by producers that know it.
        {"gendc_inside", {true, PAYLOAD_TYPE_GENDC, 1, 0}},
        {"gendc_old_producer", {true, PAYLOAD_TYPE_GENDC, 0, 0}},
        {"gendc_past_memory", {false, PAYLOAD_TYPE_GENDC, 0, 0}},
        {"gendc_size_all_ones", {true, PAYLOAD_TYPE_GENDC, 1, 0}},
        {"image_sizes_lie", {false, PAYLOAD_TYPE_RAW_DATA, 0, 0}},
        {"jpeg_size_all_ones", {true, PAYLOAD_TYPE_JPEG, 1, 0}},
        {"multipart_count_all_ones", {false, PAYLOAD_TYPE_MULTI_PART, 0, 0}},
        {"multipart_three", {true, PAYLOAD_TYPE_MULTI_PART, 3, 0}},
        // Its second block describes no part; the three of the first lay anywhere.
        {"stale_parts_on_the_next_block", {false, PAYLOAD_TYPE_MULTI_PART, 3, 0}},
    };
    EXPECT_EQ(described, expected);
}

} // namespace
