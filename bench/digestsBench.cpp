// Throughput of the base library's CRC-32 and SHA-1 against zlib's CRC-32.
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "base/CCRC32.h"
#include "base/CSHA1.h"

namespace {

// Byte i is (i * 31 + 7) mod 256, so the data starts 7, 38, 69 and repeats after 256 bytes; runs
// of one size hash the same input.
std::vector<uint8_t> makeData(int64_t size)
{
    std::vector<uint8_t> data(static_cast<size_t>(size));
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 31 + 7);
    return data;
}

void BM_CCRC32(benchmark::State& state)
{
    // Built before the timed loop, so filling the buffer is not measured.
    const std::vector<uint8_t> data = makeData(state.range(0));
    const zv::CCRC32 crc32;
    uint32_t crc = 0;
    for (auto _ : state) {
        crc32.calculate(data.data(), static_cast<uint32_t>(data.size()), &crc);
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ZlibCrc32(benchmark::State& state)
{
    const std::vector<uint8_t> data = makeData(state.range(0));
    for (auto _ : state) {
        // Restarts from zlib's initial value 0, so an iteration does not depend on the one before.
        uLong crc = ::crc32(0L, data.data(), static_cast<uInt>(data.size()));
        benchmark::DoNotOptimize(crc);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_CSHA1(benchmark::State& state)
{
    const std::vector<uint8_t> data = makeData(state.range(0));
    uint8_t hash[zv::CSHA1::kDigestBytes];
    for (auto _ : state) {
        // Construction and finalize are timed too. They weigh most at 64 bytes, where SHA-1's
        // padding adds a second 64-byte block.
        zv::CSHA1 sha;
        sha.update(data.data(), data.size());
        sha.finalize();
        sha.getHash(hash);
        benchmark::DoNotOptimize(hash);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

// 1 << 20 is 1048576 bytes.
BENCHMARK(BM_CCRC32)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_ZlibCrc32)->Arg(64)->Arg(4096)->Arg(1 << 20);
BENCHMARK(BM_CSHA1)->Arg(64)->Arg(4096)->Arg(1 << 20);

BENCHMARK_MAIN();
