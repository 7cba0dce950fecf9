#pragma once

// The body of the category-list fuzz target, shared with the test that replays its seeds.
#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GenICamAdapterTLI.h"

#include <genapi/GenApi.h>
#include <genapitest/CMemoryPort.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zv::fuzzing {

constexpr size_t kMaxCategoryListInputBytes = 256 * 1024;
constexpr size_t kCategoryListPortBytes = 0x10000;

// Entries below hListEntry, all levels, with their names' lengths.
inline uint64_t sumEntries(HOBJ hListEntry, int depth)
{
    uint64_t sum = 0;
    HOBJ hEntry = treecalls::getParam(hListEntry, pidFirstChild).value.hObj;
    while (depth < 256 && hEntry != INVALID_ID && (hEntry & 0xFFFF) != 0xFFFF && treecalls::hasComponentAt(hEntry)) {
        sum += 1 + CComponentAccessor(hEntry).getStringParam(pidName).size();
        if (treecalls::getParam(hEntry, pidType).value.uintRep == ctList)
            sum += sumEntries(hEntry, depth + 1);
        hEntry = treecalls::getParam(hEntry, pidNextSibling).value.hObj;
    }
    return sum;
}

// Loads the bytes as a description over a memory port and builds its feature lists classic and unrolled. Returns a
// sum of what was built, so that nothing is optimised away; 0 when the description is refused.
inline uint64_t fuzzCategoryLists(const uint8_t* data, size_t size)
{
    if (size > kMaxCategoryListInputBytes)
        return 0;
    static std::atomic<int> s_serial{0};
    CDropAllLogWriter log;
    GenApi::test::CMemoryPort port(kCategoryListPortBytes);
    for (size_t index = 0; index < kCategoryListPortBytes; ++index)
        port.memory()[index] = static_cast<uint8_t>(index * 13);
    uint64_t sum = 0;
    try {
        GenICamAdapterTLI adapter(std::string(reinterpret_cast<const char*>(data), size), false, &log);
        adapter.GetNodeMap()._Connect(&port);
        for (const bool unrolled : {false, true}) {
            // A free slot of the root list: deleted lists leave their slots empty, and a list holds at most 0xFFFF.
            const HOBJ hRoot = CComponentAccessor(0).createList("CategoryFuzz" + std::to_string(++s_serial), 0, 3,
                                                                treecalls::kFirstFreeIndex);
            try {
                adapter.CreateFeatureListsFromRootCategories(hRoot, INVALID_ID, unrolled, {});
                sum += sumEntries(hRoot, 0);
            } catch (const Ezv&) {
            } catch (const GenICam::GenericException&) {
            }
            CComponentAccessor(hRoot).deleteList();
        }
    } catch (const Ezv&) {
    } catch (const GenICam::GenericException&) {
    }
    return sum;
}

} // namespace zv::fuzzing
