#pragma once

// The body of the description fuzz target, shared with the test that replays its seeds.
#include <genapi/GenApi.h>

#include <genapitest/CMemoryPort.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace zv::GenApi::fuzzing {

constexpr size_t kMaxDescriptionInputBytes = 1 << 20;
constexpr size_t kFuzzPortBytes = 0x10000;

// Loads the bytes as a description (zipped when they begin with a zip signature), connects a memory port, reads
// every node and stores a feature bag. Returns a sum of what was read, so that nothing is optimised away.
inline uint64_t fuzzDescription(const uint8_t* data, size_t size)
{
    if (size > kMaxDescriptionInputBytes)
        return 0;
    uint64_t sum = 0;
    CNodeMapRef nodeMap;
    try {
        CNodeMapFactory factory(ContentType_Auto, data, size);
        nodeMap._Create(factory);
    } catch (const GenICam::GenericException&) {
        return 0;
    }
    test::CMemoryPort port(kFuzzPortBytes);
    for (size_t index = 0; index < kFuzzPortBytes; ++index)
        port.memory()[index] = static_cast<uint8_t>(index * 7);
    nodeMap._Connect(&port);
    NodeList_t nodes;
    nodeMap._GetNodeMap()->GetNodes(nodes);
    for (INode* pNode : nodes) {
        try {
            sum += static_cast<uint64_t>(pNode->GetAccessMode()) + pNode->GetName().size() +
                   static_cast<uint64_t>(pNode->GetCachingMode());
            if (CValuePtr value = pNode; value.IsValid()) {
                sum += value->IsValueCacheValid() ? 1 : 0;
                if (IsReadable(pNode->GetAccessMode()))
                    sum += value->ToString().size();
            }
            if (CSelectorPtr selector = pNode; selector.IsValid()) {
                FeatureList_t features;
                selector->GetSelectingFeatures(features);
                sum += features.size();
            }
            if (CIntegerPtr integer = pNode; integer.IsValid())
                sum += static_cast<uint64_t>(integer->GetMin() ^ integer->GetMax() ^ integer->GetInc()) +
                       integer->GetUnit().size() + static_cast<uint64_t>(integer->GetRepresentation());
            if (CFloatPtr floating = pNode; floating.IsValid())
                sum += static_cast<uint64_t>(floating->GetMin() < floating->GetMax()) + floating->GetUnit().size();
            if (CEnumerationPtr enumeration = pNode; enumeration.IsValid()) {
                gcstring_vector symbolics;
                enumeration->GetSymbolics(symbolics);
                sum += symbolics.size();
            }
        } catch (const GenICam::GenericException&) {
            ++sum;
        }
    }
    nodeMap._Poll(1000);
    // The bag walks every selector the description declares.
    try {
        CFeatureBag bag;
        sum += static_cast<uint64_t>(bag.StoreToBag(nodeMap._GetNodeMap())) + bag.text().size();
    } catch (const GenICam::GenericException&) {
        ++sum;
    }
    return sum;
}

} // namespace zv::GenApi::fuzzing
