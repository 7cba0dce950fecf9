// The mirrored tree of aravis's fake camera against what aravis's own node map reports for the same description.
#include "aravisPeer.h"
#include "genICamAdapterFixture.h"

#include <functional>
#include <optional>

namespace zv::test {
namespace {

using GenApi::test::aravisAccessText;
using GenApi::test::CAravisDevicePort;
using GenApi::test::CFakeDevice;

// Runs one aravis call and turns its GError into an empty optional, so that callers compare only
// values aravis could really read. The return type comes from read(nullptr) inside decltype, which
// is never executed.
template <typename TRead> auto aravisRead(TRead read) -> std::optional<decltype(read(nullptr))>
{
    GError* pError = nullptr;
    const auto value = read(&pError);
    if (pError != nullptr) {
        // The error belongs to the caller and has to be freed before it is dropped.
        g_clear_error(&pError);
        return std::nullopt;
    }
    return value;
}

// Reads one 64-bit value of a property; a failed call gives an empty optional. The test below uses
// the negative indices for attributes: -1 is the maximum, -2 the minimum and -3 the step width.
std::optional<int64_t> treeInt64(HOBJ hProp, int index)
{
    ZvValSlot slot{};
    ZvValBufferView view{treecalls::kTypeInt64, 1, &slot};
    if (zvPropGetVal(hProp, &view, index, 1) != 0)
        return std::nullopt;
    return slot.int64Val;
}

std::optional<double> treeDouble(HOBJ hProp, int index)
{
    ZvValSlot slot{};
    ZvValBufferView view{treecalls::kTypeDouble, 1, &slot};
    if (zvPropGetVal(hProp, &view, index, 1) != 0)
        return std::nullopt;
    return slot.doubleVal;
}

// Returns the texts of the translation table in table order. The size is asked for first because
// both views need buffers of that length; without a dictionary, or when the call fails, the result
// is empty.
std::vector<std::string> dictionaryOf(HOBJ hProp)
{
    const uint32_t size = queryParam(hProp, pidDictSize).value.uintRep;
    std::vector<ZvValSlot> names(size);
    std::vector<ZvValSlot> values(size);
    ZvValBufferView nameView{treecalls::kTypeString, size, names.data()};
    ZvValBufferView valueView{treecalls::kTypeInt64, size, values.data()};
    std::vector<std::string> texts;
    if (size != 0 && zvPropGetTranslationTable(hProp, &nameView, &valueView, 1) == 0)
        for (const ZvValSlot& name : names)
            texts.emplace_back(name.textVal);
    return texts;
}

// Every property below hListEntry, depth first.
void collectProperties(HOBJ hListEntry, std::vector<HOBJ>& properties)
{
    HOBJ hEntry = queryParam(hListEntry, pidFirstChild).value.hObj;
    // The walk over the siblings ends at an invalid handle, at one whose low 16 bits are all set,
    // or at one that names no existing component.
    while (hEntry != INVALID_ID && (hEntry & 0xFFFF) != 0xFFFF && exists(hEntry)) {
        const uint32_t type = queryParam(hEntry, pidType).value.uintRep;
        // Lists are descended into before the next sibling is read, which gives the depth-first
        // order. Entries that are neither list nor property, such as methods, are passed over.
        if (type == ctList)
            collectProperties(hEntry, properties);
        else if ((type & ctProp) != 0)
            properties.push_back(hEntry);
        hEntry = queryParam(hEntry, pidNextSibling).value.hObj;
    }
}

// Builds the tree from the fake camera's own description and checks each mirrored property against
// the aravis node of the same name: first the access flags, then dictionary or limits.
TEST(GenICamAdapterAravisCrossCheck, MirroredFakeCameraMatchesAravis)
{
    CFakeDevice fake;
    if (fake.device() == nullptr)
        GTEST_SKIP() << "aravis cannot create its fake device";
    ArvGc* pGc = arv_device_get_genicam(fake.device());
    // Port and log are declared before the adapter, which receives their addresses, so they are
    // destroyed after it.
    CAravisDevicePort port(fake.device());
    CDropAllLogWriter log;
    GenICamAdapterRemoteDevice adapter(fake.xml(), false, &log, &port, "statistics.aravis.txt");
    AdapterTree tree;
    adapter.CreateFeatureListsFromRootCategories(tree.hFeaturesEntry, INVALID_ID, false, {});
    std::vector<HOBJ> properties;
    collectProperties(tree.hFeaturesEntry, properties);
    // Stops the test from passing on an empty or nearly empty tree, where the loop below would
    // check little or nothing.
    ASSERT_GT(properties.size(), 20u);

    size_t compared = 0;
    for (const HOBJ hProp : properties) {
        const std::string name = nameOf(hProp);
        SCOPED_TRACE(name);
        ArvGcNode* pTheirs = arv_gc_get_node(pGc, name.c_str());
        ASSERT_NE(pTheirs, nullptr);
        ASSERT_TRUE(ARV_IS_GC_FEATURE_NODE(pTheirs));
        const std::string access = aravisAccessText(ARV_GC_FEATURE_NODE(pTheirs));
        const uint32_t flags = flagsOf(hProp);
        const std::string ours = (flags & cfReadAccess) != 0 && (flags & cfWriteAccess) != 0 ? "RW"
                                 : (flags & cfWriteAccess) != 0                              ? "WO"
                                 : (flags & cfReadAccess) != 0                               ? "RO"
                                                                                             : "?";
        if (access == "NA") {
            // A node that aravis reports as not available keeps its read flag in the tree but is
            // invisible and not writable.
            EXPECT_EQ(flags & (cfReadAccess | cfWriteAccess | cfInvisible), uint32_t{cfReadAccess | cfInvisible});
        } else {
            EXPECT_EQ(ours, access);
        }
        // Limits and entries are compared only where aravis can read the node; write-only and
        // unavailable ones end here.
        if (access != "RO" && access != "RW")
            continue;
        ++compared;
        // Enumerations come first because aravis enumerations also offer the integer interface and
        // would otherwise be compared by their limits.
        if (ARV_IS_GC_ENUMERATION(pTheirs)) {
            const auto entries = aravisRead([&](GError** ppError) {
                guint count = 0;
                const char** pSymbolics =
                    arv_gc_enumeration_dup_available_string_values(ARV_GC_ENUMERATION(pTheirs), &count, ppError);
                std::vector<std::string> symbolics(pSymbolics, pSymbolics + count);
                // Only the array is freed; the strings stay with the aravis node and have been
                // copied into the vector by then.
                g_free(pSymbolics);
                return symbolics;
            });
            if (entries) {
                EXPECT_EQ(dictionaryOf(hProp), *entries);
            }
        } else if (ARV_IS_GC_FLOAT(pTheirs)) {
            auto* pFloat = ARV_GC_FLOAT(pTheirs);
            if (const auto maximum = aravisRead([&](GError** e) { return arv_gc_float_get_max(pFloat, e); })) {
                // A maximum missing from the tree is compared as 0.0. The integer checks below
                // compare optionals, so there a missing value fails against any number.
                EXPECT_DOUBLE_EQ(treeDouble(hProp, -1).value_or(0.0), *maximum);
            }
            if (const auto minimum = aravisRead([&](GError** e) { return arv_gc_float_get_min(pFloat, e); })) {
                EXPECT_DOUBLE_EQ(treeDouble(hProp, -2).value_or(0.0), *minimum);
            }
        } else if (ARV_IS_GC_INTEGER(pTheirs) && !ARV_IS_GC_BOOLEAN(pTheirs)) {
            auto* pInteger = ARV_GC_INTEGER(pTheirs);
            if (const auto maximum = aravisRead([&](GError** e) { return arv_gc_integer_get_max(pInteger, e); })) {
                EXPECT_EQ(treeInt64(hProp, -1), std::optional<int64_t>(*maximum));
            }
            if (const auto minimum = aravisRead([&](GError** e) { return arv_gc_integer_get_min(pInteger, e); })) {
                EXPECT_EQ(treeInt64(hProp, -2), std::optional<int64_t>(*minimum));
            }
            if (const auto increment = aravisRead([&](GError** e) { return arv_gc_integer_get_inc(pInteger, e); })) {
                // The tree never shows a step below 1, so an aravis increment of 0 is expected as
                // 1.
                EXPECT_EQ(treeInt64(hProp, -3), std::optional<int64_t>(std::max<int64_t>(*increment, 1)));
            }
        }
    }
    // Guards against a run in which nearly all nodes were skipped as unreadable.
    EXPECT_GT(compared, 10u);
}

} // namespace
} // namespace zv::test
