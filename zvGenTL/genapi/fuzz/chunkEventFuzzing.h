/*
 * Drives four GenApi adapters with arbitrary bytes and then reads the nodes of a fixed description
 * as text. The first input byte picks the adapter, and the rest becomes its buffer, preceded by a
 * chunk list for the generic one. The node map is loaded once and shared by all calls in the
 * process, whereas adapters and buffer are made anew for each input. The adapter has to be
 * attached, or the event delivered, before the nodes are read, and it lives until the reading is
 * over.
 */
#pragma once

// The body of the chunk and event fuzz target, shared with the test that replays its seeds.
#include <genapi/GenApi.h>

#include <genapitest/CDescriptionBuilder.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zv::GenApi::fuzzing {

// Longer inputs are ignored, not cut. It also keeps the buffer size within the uint32_t that
// DeliverMessage takes.
constexpr size_t kMaxChunkInputBytes = 64 * 1024;
constexpr size_t kMaxListEntries = 16;

// Built on the first call and kept, so the returned reference stays valid.
inline const std::string& chunkEventDescription()
{
    static const std::string kDescription = [] {
        test::CDescriptionBuilder builder;
        const char* ports[][2] = {{"ChunkAPort", "1001"}, {"ChunkBPort", "1002"}, {"ChunkCPort", "1003"}};
        for (const auto& [port, id] : ports) {
            builder.add(std::string("<Port Name=\"") + port + "\"><ChunkID>" + id + "</ChunkID></Port>");
            // The integer covers bytes 2 to 9 and the string below bytes 0 to 11, so a chunk of 10
            // bytes holds the first in full but not the second.
            builder.add(std::string("<IntReg Name=\"") + port +
                        "Value\"><Address>2</Address><Length>8</Length>"
                        "<AccessMode>RO</AccessMode><pPort>" +
                        port +
                        "</pPort><Endianess>BigEndian</Endianess>"
                        "</IntReg>");
            builder.add(std::string("<StringReg Name=\"") + port +
                        "Text\"><Address>0</Address><Length>12</Length>"
                        "<AccessMode>RO</AccessMode><pPort>" +
                        port + "</pPort></StringReg>");
        }
        builder.add("<Port Name=\"EventPort\"><EventID>9001</EventID></Port>")
            .add("<IntReg Name=\"EventA\"><Address>6</Address><Length>2</Length><AccessMode>RO</AccessMode>"
                 "<pPort>EventPort</pPort><Endianess>BigEndian</Endianess></IntReg>")
            .add("<MaskedIntReg Name=\"EventB\"><Address>8</Address><Length>8</Length><AccessMode>RO</AccessMode>"
                 "<pPort>EventPort</pPort><LSB>4</LSB><MSB>40</MSB></MaskedIntReg>");
        return builder.xml();
    }();
    return kDescription;
}

// Input: one byte choosing the adapter (GigE Vision, GenDC, generic list, event), for the list a count byte and
// that many SINGLE_CHUNK_DATA records, then the buffer. Every feature is read afterwards; returns their sum.
inline uint64_t fuzzChunksAndEvents(const uint8_t* data, size_t size)
{
    // An empty input has no byte to choose the adapter with.
    if (size < 1 || size > kMaxChunkInputBytes)
        return 0;
    static CNodeMapRef nodeMap;
    static const bool isLoaded = [] {
        nodeMap._LoadXMLFromString(chunkEventDescription());
        return true;
    }();
    (void)isLoaded;
    CNodeMapRef* pNodeMap = &nodeMap;
    // The remainder makes each byte valid: 6 selects 2, the generic list.
    const uint8_t mode = data[0] % 4;
    size_t at = 1;
    std::vector<SingleChunkData> list;
    if (mode == 2 && at < size) {
        const size_t count = std::min<size_t>(data[at++], kMaxListEntries);
        // Stops at the first incomplete record; its bytes go to the buffer. A count byte of 200 is
        // capped at 16. As at never exceeds size, the subtraction cannot wrap.
        for (size_t index = 0; index < count && size - at >= sizeof(SingleChunkData); ++index) {
            SingleChunkData entry;
            // Copied because the input may not be aligned for the record; IDs, offsets and lengths
            // stay as they come.
            std::memcpy(&entry, data + at, sizeof(entry));
            list.push_back(entry);
            at += sizeof(entry);
        }
    }
    // An exact-size copy: a read past the buffer is caught.
    const std::vector<uint8_t> buffer(data + at, data + size);
    uint64_t sum = 0;
    {
        CChunkAdapterGEV gev;
        CChunkAdapterGenDC genDC;
        CChunkAdapterGeneric generic;
        CEventAdapterGeneric events(pNodeMap->_GetNodeMap());
        switch (mode) {
        case 0:
            gev.AttachNodeMap(pNodeMap->_GetNodeMap());
            gev.AttachBuffer(buffer.data(), static_cast<int64_t>(buffer.size()));
            break;
        case 1:
            genDC.AttachNodeMap(pNodeMap->_GetNodeMap());
            genDC.AttachBuffer(buffer.data(), static_cast<int64_t>(buffer.size()));
            break;
        case 2:
            generic.AttachNodeMap(pNodeMap->_GetNodeMap());
            generic.AttachBuffer(buffer.data(), static_cast<int64_t>(buffer.size()), list.data(),
                                 static_cast<int64_t>(list.size()));
            break;
        default:
            // The ID matches EventPort, so the message is addressed to EventA and EventB.
            events.DeliverMessage(buffer.data(), static_cast<uint32_t>(buffer.size()), "9001");
            break;
        }
        NodeList_t nodes;
        pNodeMap->_GetNodeMap()->GetNodes(nodes);
        for (INode* pNode : nodes) {
            try {
                // Nodes that are not values, such as ports, give an invalid pointer and are
                // skipped.
                if (CValuePtr value = pNode; value.IsValid() && IsReadable(pNode->GetAccessMode()))
                    for (const char c : value->ToString())
                        sum += static_cast<unsigned char>(c);
            } catch (const GenICam::GenericException&) {
                // A failed read counts as 1 and the loop goes on with the next node.
                ++sum;
            }
        }
    }
    return sum;
}

} // namespace zv::GenApi::fuzzing
