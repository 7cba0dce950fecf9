/*
 * Searches for the largest IP packet size that gets from a device to this host unfragmented and
 * intact, and writes it to the device's packet size register. Each round sets a size, reads it
 * back, fires a test packet and lets the length, block ID and optional test pattern of what
 * arrives choose the next size. Coarse steps come first, then ever smaller ones above the last
 * size that worked. Every way out of the loop leads to one final register write: the size found,
 * or the device's initial value if a link call failed or nothing arrived.
 */
#include "gev/packetSizeNegotiation.h"

#include "base/LogMsgWriter.h"
#include "gentlcommon/gigEVisionProtocol.h"
#include "gentlcommon/gvcpPackets.h"
#include "gevStatusText.h"

#include <algorithm>
#include <optional>

namespace zv {

namespace {

constexpr const char* kFunction = "AutoNegotiateOptimalSCPSValue";
constexpr const char* kConfigureFunction = "AutoNegotiateOptimalSCPSValue_ConfigurePacketSizeRegister";
constexpr uint32_t kFireTestPacket = 0x80000000;
constexpr uint32_t kDoNotFragment = 0x40000000;
constexpr uint32_t kSizeMask = 0xFFFF;
constexpr uint32_t kSmallestSize = 576;
constexpr uint32_t kIPAndUDPBytes = 28;
// The 28 bytes of IP and UDP headers plus the 8 bytes of a standard GVSP header.
constexpr uint32_t kTestPacketOverhead = 36;
constexpr size_t kGVSPHeaderBytes = 8;
constexpr size_t kExtendedHeaderBytes = 20;
constexpr uint32_t kAssumedMtu = 8000;
// The largest IP packet: the size field of SCPSx has 16 bits.
constexpr uint32_t kLargestMtu = 0xFFFF;
constexpr uint32_t kOtherMakerMtuLoss = 12;
constexpr uint32_t kWaitMs = 20;
constexpr uint32_t kAttempts = 2;
constexpr uint32_t kNarrowestWindow = 100;
constexpr uint32_t kGrowAbove = 547;
constexpr uint32_t kRecommendedAtLeast = 4000;
constexpr uint16_t kStatusInvalidParameter = 0x8002;
// The largest UDP payload over IPv4: 65535 less 28 bytes of headers. It also sizes the pattern, so
// one pattern covers whatever can arrive.
constexpr size_t kReceiveBytes = 65507;

uint32_t alignDown(uint32_t value)
{
    // Clears the two lowest bits: 1430 becomes 1428.
    return value & ~3u;
}

// Writes a size and, with fire set, requests a test packet of that size. A size the device refuses
// still counts as success, because the search then goes on through the value read back or the
// packet that fails to arrive. At the smallest size there is nothing lower to try, so there a
// refusal is a failure.
bool configure(PacketSizeNegotiationLink& link, const PacketSizeNegotiationSettings& settings, const ILogMsgWriter& log,
               uint32_t size, bool fire)
{
    // The don't-fragment bit goes with every size; otherwise an oversized packet could arrive in
    // pieces and pass as good. The size must fit into 16 bits, or it would spill into the bits
    // above its field.
    const uint32_t value = kDoNotFragment | size | (fire ? kFireTestPacket : 0);
    uint16_t status = 0;
    if (!link.WritePacketSizeRegister(value, &status)) {
        log.writeError("%s: Failed to set up packet size register(stream index %d) at adapter %s (value: 0x%x).\n",
                       kConfigureFunction, static_cast<int>(settings.streamIndex), settings.adapterAddress.c_str(),
                       value);
        return false;
    }
    if (status == 0)
        return true;
    if (status == kStatusInvalidParameter && size > kSmallestSize) {
        log.writeInformation("%s: Packet size %d is not supported by stream channel %d of the device.\n",
                             kConfigureFunction, static_cast<int>(size), static_cast<int>(settings.streamIndex));
        return true;
    }
    log.writeError("%s: Failed to set up packet size register(status: %s, stream index %d) at adapter %s (value: "
                   "0x%x).\n",
                   kConfigureFunction, statusText(status).c_str(), static_cast<int>(settings.streamIndex),
                   settings.adapterAddress.c_str(), value);
    return false;
}

// The block ID of a test packet; nullopt for a datagram too short to carry one.
std::optional<uint64_t> blockIdOf(const uint8_t* p, size_t length)
{
    if (length < kGVSPHeaderBytes)
        return std::nullopt;
    // The same flag that ParseGVSPHeader tests as bit 31 of the word at offset 4. With it set, the
    // block ID has 64 bits and starts at byte 8 instead of 16 bits at byte 2.
    if ((p[4] & 0x80) != 0) {
        if (length < kExtendedHeaderBytes)
            return std::nullopt;
        return (uint64_t{GigEVision::getUInt32(p + 8)} << 32) | GigEVision::getUInt32(p + 12);
    }
    return GigEVision::getUInt16(p + 2);
}

} // namespace

// Produces the bytes a test packet should carry, from a 16-bit shift register that gives its low
// byte and then moves one step. From 0xFFFF the states run 0xFFFF, 0xFFE9, 0xFFE2, 0x7FF1, so the
// bytes start FF E9 E2 F1. A shorter pattern is a prefix of a longer one, which is why a single
// one serves for all sizes.
std::vector<uint8_t> TestPacketPattern(size_t size)
{
    std::vector<uint8_t> pattern(size);
    uint16_t lfsr = 0xFFFF;
    for (uint8_t& byte : pattern) {
        byte = static_cast<uint8_t>(lfsr);
        lfsr = (lfsr & 1) != 0 ? static_cast<uint16_t>((lfsr >> 1) ^ 0x8016) : static_cast<uint16_t>(lfsr >> 1);
    }
    return pattern;
}

uint16_t NegotiatePacketSize(PacketSizeNegotiationLink& link, const PacketSizeNegotiationSettings& settings,
                             const ILogMsgWriter& log)
{
    const int channel = static_cast<int>(settings.streamIndex);
    uint32_t initialValue = 0;
    uint16_t status = 0;
    // This read must come before any write: it provides the value to put back if the search fails.
    // Without it the function gives up and leaves the register alone.
    if (!link.ReadPacketSizeRegister(&initialValue, &status)) {
        log.writeError("%s: Failed to read packet size register of stream channel %d.\n", kFunction, channel);
        return kSmallestSize;
    }
    if (status != 0) {
        log.writeError("%s: Failed to read packet size register of stream channel %d (status: %s).\n", kFunction,
                       channel, statusText(status).c_str());
        return kSmallestSize;
    }
    uint32_t mtu = settings.interfaceMtu;
    if (mtu == 0) {
        log.writeInformation("%s: Interface %s reported a MTU size of %d bytes.\n", kFunction,
                             settings.interfaceName.c_str(), 0);
        mtu = kAssumedMtu;
    } else if (mtu < kSmallestSize) {
        mtu = kSmallestSize;
    }
    // Kept before the deduction below, so that the hints at the end quote the MTU as reported, or
    // the assumed 8000 if the interface gave 0.
    const uint32_t reportedMtu = mtu;
    if (!settings.makerDevice)
        mtu -= kOtherMakerMtuLoss;
    // The upper end of the search. For an MTU of 1500 it is 1500 with makerDevice set and 1488
    // without; the cap keeps it within the 16-bit size field, at most 65532.
    const uint32_t mtuAligned = alignDown(std::min(mtu, kLargestMtu));
    std::vector<uint8_t> pattern;
    if (settings.useTestData)
        pattern = TestPacketPattern(kReceiveBytes);
    std::vector<uint8_t> received(kReceiveBytes);

    // Starting at the top ends the search with the first intact packet if the whole path supports
    // the MTU. Starting small works upwards from 576 instead.
    uint32_t size = settings.startSmall ? kSmallestSize : mtuAligned;
    bool grow = settings.startSmall;
    // True during the coarse phase, in which sizes double or halve; grow is its direction. Once
    // false, the search only refines between known sizes.
    bool doubling = true;
    // The last size that arrived intact, or 576 as long as none has. It is the fallback result for
    // most of the early exits.
    uint32_t low = kSmallestSize;
    uint32_t misses = 0;
    // Once set, this stays set for the rest of the search.
    bool roundedUp = false;
    bool hadDataErrors = false;
    uint32_t lastReadBack = 0;
    std::optional<uint32_t> finished;
    bool restore = false;
    // A search without a single datagram learnt nothing of the path: its sizes are guesses.
    bool hasAnyArrived = false;

    // Example with a limit of 8000 here and a path that carries 1500: 8000, 4288, 2432 and 1504
    // are lost, 1040 arrives, 2080 and 1560 are lost, then 1300, 1428 and 1492 arrive. The search
    // ends with 1492, as that is less than 100 above 1428.
    while (!finished && !restore) {
        bool takeReadBack = false;
        // A repeat after a first miss uses the same size, so the register needs no new setup and
        // only the test packet is fired again.
        if (misses == 0) {
            if (!configure(link, settings, log, size, false)) {
                restore = true;
                break;
            }
            uint32_t readBack = 0;
            uint16_t readStatus = 0;
            if (!link.ReadPacketSizeRegister(&readBack, &readStatus)) {
                log.writeError("%s(%d): Failed to read back the packet size register of stream channel %d.\n",
                               kFunction, __LINE__, channel);
            } else if (readStatus != 0) {
                log.writeError("%s(%d): Failed to read back the packet size register of stream channel %d (status: "
                               "%s).\n",
                               kFunction, __LINE__, channel, statusText(readStatus).c_str());
            } else {
                const uint32_t value = readBack & kSizeMask;
                // A device may round the size or keep its old one, and the search must go on with
                // what it really uses. A value equal to the last size that worked is not adopted,
                // since testing it again would bring no progress.
                if (value != size && value != (lastReadBack & kSizeMask)) {
                    if (size > mtuAligned) {
                        size = mtuAligned;
                    } else {
                        if (value > size)
                            roundedUp = true;
                        else if (size == mtuAligned)
                            takeReadBack = true;
                        size = value;
                    }
                }
            }
        }
        if (!configure(link, settings, log, size, true)) {
            restore = true;
            break;
        }
        int error = 0;
        const int length = link.ReceiveTestPacket(received.data(), received.size(), kWaitMs, &error);
        if (length < 0) {
            log.writeInformation("%s: Reading from socket returned %d.\n", kFunction, error);
            restore = true;
            break;
        }
        if (length == 0) {
            // One lost packet proves little, so a size fails only after the second miss in a row.
            if (++misses < kAttempts)
                continue;
            // Less than 100 bytes lie between the size that failed and the one that worked; a
            // closer search is not worth its waiting time.
            if (size < low + kNarrowestWindow) {
                finished = low;
                break;
            }
            // A smaller request would be rounded up to the same failing size again, so halving
            // cannot help.
            if (roundedUp) {
                log.writeInformation("%s: The device did round up the packet size to the closest value it actually "
                                     "supports (%d) and such a packet has not been received successfully. There is "
                                     "nothing more we can do as this seems to be the smallest packet size the device "
                                     "can deal with in the current setup. As this most likely will not work you might "
                                     "need to change network setup or components.\n",
                                     kFunction, static_cast<int>(size));
                finished = size;
                break;
            }
            if (size == kSmallestSize)
                log.writeInformation("%s: No test packet received even with the smallest MTU size: %d.\n", kFunction,
                                     static_cast<int>(size));
            // Back to 0 so that the next pass writes the new size to the register before firing.
            misses = 0;
            // Continues halfway between the last good size and the failed one: 576 and 8000 give
            // 4288.
            size = size > low ? alignDown(low + (size - low) / 2) : low;
            // A miss on the way up means the limit lies between low and the failed size, so the
            // coarse phase ends. On the way down no good size above the start is known yet, and it
            // goes on.
            doubling = doubling && !grow;
            continue;
        }
        hasAnyArrived = true;
        const size_t bytes = static_cast<size_t>(length);
        // The register counts the whole IP packet, the socket delivers only the UDP payload: 1472
        // bytes received stand for a size of 1500.
        const uint32_t arrived = static_cast<uint32_t>(bytes) + kIPAndUDPBytes;
        const std::optional<uint64_t> blockId = blockIdOf(received.data(), bytes);
        // Shorter than its header: a length mismatch, with nothing to compare.
        if (!blockId) {
            log.writeError("%s: Got test packet with %d bytes while requesting %d bytes. Stopping here as the device "
                           "is behaving in a strange way.\n",
                           kFunction, length, static_cast<int>(size));
            finished = low;
            break;
        }
        // Test packets carry block ID 0, so this datagram says nothing about the size. During the
        // coarse phase the search starts again from 576; at 576 or during refinement it settles
        // for low.
        if (*blockId != 0) {
            if (size <= kSmallestSize || !doubling) {
                log.writeError("%s: Got test packet with %d bytes however the packet did contain an invalid block "
                               "ID(0x%lx). Stopping here as either the device or another network component is "
                               "behaving in a strange way.\n",
                               kFunction, length, static_cast<unsigned long>(*blockId));
                finished = low;
                break;
            }
            log.writeError("%s: Got test packet with %d bytes however the packet didn't contain a block ID 0 required "
                           "for test data but 0x%lx instead. Will try packet size %u now.\n",
                           kFunction, length, static_cast<unsigned long>(*blockId), kSmallestSize);
            size = kSmallestSize;
            doubling = true;
            continue;
        }
        std::optional<size_t> firstBad;
        if (settings.useTestData) {
            // Only the bytes that arrived are compared.
            const size_t compared = std::min(bytes - kGVSPHeaderBytes, pattern.size());
            bool reported = false;
            for (size_t i = 0; i < compared; ++i) {
                const uint8_t actual = received[kGVSPHeaderBytes + i];
                if (actual == pattern[i])
                    continue;
                if (!reported) {
                    log.writeError("%s: Test packet validation failed.\n", kFunction);
                    reported = true;
                }
                log.writeError("%s:   Test packet validation failed: Byte %d of the actual payload is 0x%02x but "
                               "should be 0x%02x.\n",
                               kFunction, static_cast<int>(i), actual, pattern[i]);
                if (!firstBad)
                    firstBad = i;
            }
            // Remembered beyond this round: the next intact packet then ends the search instead of
            // growing back into the sizes that got damaged.
            if (firstBad)
                hadDataErrors = true;
        }
        // Checked after the pattern, because the result depends on whether the bytes that did
        // arrive were intact.
        if (arrived != size) {
            log.writeError("%s: Got test packet with %d bytes while requesting %d bytes. Stopping here as the device "
                           "is behaving in a strange way.\n",
                           kFunction, length, static_cast<int>(size));
            // What arrived intact, unless that is below the smallest size.
            finished = firstBad || arrived < kSmallestSize ? low : arrived;
            break;
        }
        if (firstBad) {
            if (!doubling) {
                log.writeError("%s: Got test packet with %d bytes however the packet did contain invalid test data. "
                               "Stopping here as either the device or another network component is behaving in a "
                               "strange way.\n",
                               kFunction, length);
                finished = low;
                break;
            }
            // Everything before the first bad byte was good, so the size that ends there is the
            // next try: a first bad byte at 1400 gives 1400 + 36 = 1436.
            const size_t retry = *firstBad + kTestPacketOverhead;
            if ((retry & ~size_t{3}) <= kSmallestSize) {
                log.writeError("%s: Got test packet with %d bytes however the packet did contain invalid test data "
                               "starting at byte %zu. This would result in streaming smaller than the default packet "
                               "size of %u. Assuming general error and setting packet size to the default value "
                               "now.\n",
                               kFunction, length, *firstBad, kSmallestSize);
                finished = low;
                break;
            }
            size = alignDown(static_cast<uint32_t>(retry));
            log.writeWarning("%s: Got test packet with %d bytes however the packet did contain invalid test data "
                             "starting at byte %zu. Will try packet size %u now.\n",
                             kFunction, length, *firstBad, size);
            doubling = true;
            continue;
        }
        bool finishing = false;
        // The upper end of the search got through, so no larger size is left to try.
        if (size == mtuAligned) {
            finishing = true;
        } else if (hadDataErrors) {
            log.writeInformation("%s: Stopping here as this seems to be the maximum packet size the host interface or "
                                 "the device can deliver without packet validation errors.\n",
                                 kFunction);
            finishing = true;
        } else if (doubling && size > kGrowAbove) {
            // A size that works during the coarse phase turns the direction upwards, also for a
            // search that came down from the top.
            grow = true;
        }
        // Saved because the next line overwrites low; the gain over the previous good size sets
        // the next step.
        const uint32_t previousLow = low;
        low = arrived;
        lastReadBack = size;
        if (finishing || takeReadBack) {
            finished = low;
            break;
        }
        if (doubling) {
            const uint32_t next = (grow ? size * 2 : size / 2) & kSizeMask;
            // Doubling is capped at the host's limit: 4288 would give 8576 and becomes 8000.
            // Halving does not go below 576.
            size = next > mtuAligned ? mtuAligned : std::max(next, kSmallestSize);
        } else if (size < previousLow + kNarrowestWindow) {
            finished = low;
        } else {
            // Steps up by half of the last gain: after 1040 and then 1300 the next size is 1300 +
            // 130 = 1430, aligned to 1428. The gain shrinks with each round, so the search comes
            // to an end.
            size = alignDown(size + (size - previousLow) / 2);
        }
    }

    // The device's own value stays when the search failed or saw nothing; a fire bit read back is not repeated.
    const uint32_t deviceValue = initialValue & ~kFireTestPacket;
    const bool keepsDeviceValue = !restore && !hasAnyArrived;
    // The loop ends only with restore or finished set, so finished holds a value whenever it is
    // read here. The fire bit is absent from both values, so this last write sends no further test
    // packet.
    const uint32_t value = restore || keepsDeviceValue ? deviceValue : (kDoNotFragment | *finished);
    uint16_t writeStatus = 0;
    // A failure here is only logged; the return value does not reflect it.
    if (!link.WritePacketSizeRegister(value, &writeStatus)) {
        log.writeError("%s: Failed to set up optimal packet size(stream index %d) at adapter %s (value: 0x%x).\n",
                       kFunction, channel, settings.adapterAddress.c_str(), value);
    } else if (writeStatus != 0) {
        log.writeError("%s: Failed to set up optimal packet size(status: %s, stream index %d) at adapter %s (value: "
                       "0x%x).\n",
                       kFunction, statusText(writeStatus).c_str(), channel, settings.adapterAddress.c_str(), value);
    } else if (keepsDeviceValue) {
        log.writeWarning("%s: Not one test packet of stream %d reached adapter %s, so the search learnt nothing "
                         "about the path (the device may not send test packets). Keeping the device's packet "
                         "size of %u bytes.\n",
                         kFunction, channel, settings.adapterAddress.c_str(), static_cast<unsigned>(value & kSizeMask));
    } else {
        const uint32_t result = value & kSizeMask;
        log.writeInformation("%s: Optimal packet size for stream %d at adapter %s as a result from the negotiation "
                             "algorithm: %d.\n",
                             kFunction, channel, settings.adapterAddress.c_str(), static_cast<int>(result));
        // At most one hint is given. A small MTU at this host is named first, since nothing on the
        // path could make up for it; otherwise a small result points to the network between.
        if (reportedMtu < kRecommendedAtLeast)
            log.writeInformation("%s: The NIC has reported its MTU as %u bytes. For optimal performance, a value of "
                                 "8000 bytes or higher is recommended! Please make sure that your NIC support jumbo "
                                 "frames and is configured accordingly.",
                                 kFunction, reportedMtu);
        else if (result < kRecommendedAtLeast)
            log.writeInformation("%s: The packet size negotiated between the device and the host system has been "
                                 "reported as %u bytes while the NIC claims to support %u bytes. For optimal "
                                 "performance, a value of 8000 bytes or higher is recommended. Please make sure that "
                                 "your Ethernet routers/switches support jumbo frames and are configured "
                                 "accordingly.\n",
                                 kFunction, result, reportedMtu);
    }
    // The caller gets the bare size without the flag bits of the register.
    if (keepsDeviceValue)
        return static_cast<uint16_t>(deviceValue & kSizeMask);
    return static_cast<uint16_t>(restore ? low : *finished);
}

} // namespace zv
