/*
 * Times two networking helpers, each in its own benchmark: the Toeplitz hash over three 32-bit
 * words, and a UDP round trip through two sockets on the loopback interface. The hash run only
 * computes, while the datagram run sends and receives on one thread, so each packet is taken out
 * before the next one goes in. Datagram sizes come from the registered arguments, and socket
 * trouble ends that run with an error message instead of a figure.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "base/deviceNetworkHelpers.h"
#include "osAbstraction/Socket.h"

namespace {

constexpr uint8_t kKey[40] = {0x6d, 0x5a, 0x56, 0xda, 0x25, 0x5b, 0x0e, 0xc2, 0x41, 0x67, 0x25, 0x3d, 0x43, 0xa3,
                              0x8f, 0xb0, 0xd0, 0xca, 0x2b, 0xcb, 0xae, 0x7b, 0x30, 0xb4, 0x77, 0xcb, 0x2d, 0xa3,
                              0x80, 0x30, 0xf2, 0x0c, 0x6a, 0x42, 0xb7, 0x3b, 0xbe, 0xac, 0x01, 0xfa};
constexpr uint32_t kLoopback = 0x7F000001;
constexpr uint32_t kReceiveTimeoutMs = 1000;

void BM_ToeplitzHashOfFlow(benchmark::State& state)
{
    // The third word packs two 16-bit numbers, 2794 in the upper half and 1766 in the lower.
    uint32_t input[3] = {0x420995BB, 0xA18E6450, (2794u << 16) | 1766u};
    for (auto _ : state) {
        benchmark::DoNotOptimize(zv::calculateToeplitzHash(input, 3, kKey));
        // A new input for each iteration, so the hash cannot be computed once and reused; unsigned
        // wrap-around is harmless here.
        ++input[2];
    }
}
BENCHMARK(BM_ToeplitzHashOfFlow);

// One datagram sent and received again over 127.0.0.1, with the poll wait of receive.
void BM_LoopbackDatagramRoundTrip(benchmark::State& state)
{
    zv::Socket receiver(zv::Socket::kTypeUDP);
    zv::Socket sender(zv::Socket::kTypeUDP);
    // Port 0 lets the system choose a free port, so getLocalPort may be asked only after bind has
    // succeeded; the || keeps that order.
    if (receiver.bind(0, "127.0.0.1") != 0 || sender.connect(receiver.getLocalPort(), kLoopback) != 0) {
        state.SkipWithError("loopback sockets unavailable");
        return;
    }
    const std::vector<char> packet(static_cast<size_t>(state.range(0)), 'p');
    std::vector<char> buffer(packet.size());
    for (auto _ : state) {
        int result = 0;
        sender.send(packet.data(), static_cast<int>(packet.size()), &result);
        // The time limit turns a lost datagram into a reported error; without it the loop could
        // wait forever.
        if (!receiver.receive(buffer.data(), static_cast<int>(buffer.size()), kReceiveTimeoutMs, &result, true)) {
            state.SkipWithError("datagram lost on loopback");
            return;
        }
    }
    // The payload counts once per round trip, although it is both sent and received.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LoopbackDatagramRoundTrip)->Arg(576)->Arg(1500)->Arg(8192);

} // namespace

BENCHMARK_MAIN();
