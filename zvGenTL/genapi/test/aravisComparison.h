/*
 * Walks the feature trees of two GenICam engines, ours and aravis's, and checks that a feature
 * looks the same in both. The two listing functions give names in the same order, so their results
 * can be compared directly or used to look up matching nodes. expectSameFeature then takes one
 * such pair, checks kind and access mode, and sends each typed read through expectSameRead, which
 * turns our exceptions and aravis's GError into one notion of failure. Differences are reported as
 * non-fatal gtest expectations, so one call can report several.
 */
#pragma once

// Compares our node map with aravis's, feature by feature, on the same description and device memory.
#include "aravisPeer.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zv::GenApi::test {

// Names of every feature below the category, depth first.
inline std::vector<std::string> ourFeatures(const CNodeMapRef& nodeMap, const std::string& category)
{
    std::vector<std::string> names;
    // A named std::function, captured by reference, lets the lambda call itself for nested
    // categories.
    std::function<void(ICategory*)> walk = [&](ICategory* pCategory) {
        FeatureList_t features;
        pCategory->GetFeatures(features);
        for (IValue* pValue : features) {
            // The name goes in before the descent, so a category precedes its own features. A
            // feature listed in two categories appears twice.
            names.push_back(pValue->GetNode()->GetName());
            if (auto* pInner = dynamic_cast<ICategory*>(pValue))
                walk(pInner);
        }
    };
    // The starting category's own name is not in the result, only what lies below it.
    walk(CCategoryPtr(nodeMap._GetNode(category)).get());
    return names;
}

// Must keep the visiting order of ourFeatures: each name first, then, for a category, its
// contents. Otherwise equal trees would give different lists.
inline std::vector<std::string> aravisFeatures(ArvGc* pGc, const std::string& category)
{
    std::vector<std::string> names;
    std::function<void(ArvGcCategory*)> walk = [&](ArvGcCategory* pCategory) {
        // aravis lists features as name strings, not nodes, so each one has to be looked up before
        // its type can be tested.
        for (const GSList* pItem = arv_gc_category_get_features(pCategory); pItem != nullptr; pItem = pItem->next) {
            const char* pName = static_cast<const char*>(pItem->data);
            names.emplace_back(pName);
            // A name without a node gives null here. It stays in the list but is not descended
            // into.
            ArvGcNode* pNode = arv_gc_get_node(pGc, pName);
            if (pNode != nullptr && ARV_IS_GC_CATEGORY(pNode))
                walk(ARV_GC_CATEGORY(pNode));
        }
    };
    walk(ARV_GC_CATEGORY(arv_gc_get_node(pGc, category.c_str())));
    return names;
}

// The kind aravis gives a node, in our principal interface types.
inline EInterfaceType aravisKind(ArvGcFeatureNode* pNode)
{
    // The first match decides, so the order matters: an aravis node can implement several of these
    // interfaces. One that is both an integer and a register is reported as intfIInteger, because
    // the register test comes last.
    if (ARV_IS_GC_CATEGORY(pNode))
        return intfICategory;
    if (ARV_IS_GC_ENUMERATION(pNode))
        return intfIEnumeration;
    if (ARV_IS_GC_COMMAND(pNode))
        return intfICommand;
    if (ARV_IS_GC_BOOLEAN(pNode))
        return intfIBoolean;
    if (ARV_IS_GC_STRING(pNode))
        return intfIString;
    if (ARV_IS_GC_FLOAT(pNode))
        return intfIFloat;
    if (ARV_IS_GC_INTEGER(pNode))
        return intfIInteger;
    if (ARV_IS_GC_REGISTER(pNode))
        return intfIRegister;
    return intfIBase;
}

enum class ReadRule
{
    // Both engines read, or both fail.
    BothOrNeither,
    // Compared only where both read (aravis gives no limits for some kinds).
    WhereBothRead
};

// One read on each engine, compared.
template <class Value, class TheirValue>
void expectSameRead(const std::function<Value()>& ours, const std::function<TheirValue(GError**)>& theirs,
                    const std::function<void(const Value&, const TheirValue&)>& compare, ReadRule rule,
                    const char* what)
{
    // Stays empty when our read throws, which keeps a failure distinct from a value such as 0 or
    // an empty string.
    std::optional<Value> ourValue;
    std::string ourFault;
    // Only GenericException counts as a failed read; any other exception leaves the function and
    // reaches the test.
    try {
        ourValue = ours();
    } catch (const GenICam::GenericException& exception) {
        ourFault = exception.GetDescription();
    }
    // Must start as null: GLib's convention is that a callee sets the error only on failure.
    GError* pError = nullptr;
    const TheirValue theirValue = theirs(&pError);
    // Takes the text and frees the error. An empty text means that aravis succeeded, and only then
    // is theirValue compared.
    const std::string theirFault = takeError(pError);
    if (ourValue && theirFault.empty()) {
        compare(*ourValue, theirValue);
    } else if (rule == ReadRule::BothOrNeither) {
        // Reached when at least one side failed. If we read 5 and aravis reports an error, true is
        // compared with false and the test fails; if both failed, false equals false and it
        // passes. Under WhereBothRead nothing is checked here.
        EXPECT_EQ(ourValue.has_value(), theirFault.empty())
            << what << ": ours '" << ourFault << "', aravis '" << theirFault << "'";
    }
}

// Kind, access mode, value, limits and entries of one feature in both engines.
inline void expectSameFeature(INode* pOurs, ArvGcFeatureNode* pTheirs)
{
    const EInterfaceType kind = pOurs->GetPrincipalInterfaceType();
    EXPECT_EQ(kind, aravisKind(pTheirs));
    EXPECT_EQ(AccessModeName(pOurs->GetAccessMode()), aravisAccessText(pTheirs));
    // A feature we cannot read, such as one that is WO or NA, is compared by kind and access mode
    // only.
    if (!IsReadable(pOurs->GetAccessMode()))
        return;
    const auto same = [](const auto& ours, const auto& theirs) { EXPECT_EQ(ours, theirs); };
    // Allows a difference of a few units in the last place, so that rounding in the two engines'
    // arithmetic does not count as a mismatch.
    const auto sameDouble = [](const double& ours, const double& theirs) { EXPECT_DOUBLE_EQ(ours, theirs); };
    switch (kind) {
    case intfIInteger: {
        CIntegerPtr ours(pOurs);
        ArvGcInteger* pInteger = ARV_GC_INTEGER(pTheirs);
        using Read = std::function<gint64(GError**)>;
        // The value types are spelled out because a lambda cannot be deduced as a std::function
        // parameter.
        expectSameRead<int64_t, gint64>([&] { return ours->GetValue(); }, Read([&](GError** ppError) {
                                            return arv_gc_integer_get_value(pInteger, ppError);
                                        }),
                                        same, ReadRule::BothOrNeither, "value");
        expectSameRead<int64_t, gint64>([&] { return ours->GetMin(); }, Read([&](GError** ppError) {
                                            return arv_gc_integer_get_min(pInteger, ppError);
                                        }),
                                        same, ReadRule::WhereBothRead, "minimum");
        expectSameRead<int64_t, gint64>([&] { return ours->GetMax(); }, Read([&](GError** ppError) {
                                            return arv_gc_integer_get_max(pInteger, ppError);
                                        }),
                                        same, ReadRule::WhereBothRead, "maximum");
        expectSameRead<int64_t, gint64>([&] { return ours->GetInc(); }, Read([&](GError** ppError) {
                                            return arv_gc_integer_get_inc(pInteger, ppError);
                                        }),
                                        same, ReadRule::WhereBothRead, "increment");
        break;
    }
    case intfIFloat: {
        CFloatPtr ours(pOurs);
        ArvGcFloat* pFloat = ARV_GC_FLOAT(pTheirs);
        using Read = std::function<double(GError**)>;
        expectSameRead<double, double>([&] { return ours->GetValue(); },
                                       Read([&](GError** ppError) { return arv_gc_float_get_value(pFloat, ppError); }),
                                       sameDouble, ReadRule::BothOrNeither, "value");
        expectSameRead<double, double>([&] { return ours->GetMin(); },
                                       Read([&](GError** ppError) { return arv_gc_float_get_min(pFloat, ppError); }),
                                       sameDouble, ReadRule::WhereBothRead, "minimum");
        expectSameRead<double, double>([&] { return ours->GetMax(); },
                                       Read([&](GError** ppError) { return arv_gc_float_get_max(pFloat, ppError); }),
                                       sameDouble, ReadRule::WhereBothRead, "maximum");
        break;
    }
    case intfIString:
        expectSameRead<std::string, std::string>([&] { return CStringPtr(pOurs)->GetValue(); },
                                                 [&](GError** ppError) {
                                                     const char* pText =
                                                         arv_gc_string_get_value(ARV_GC_STRING(pTheirs), ppError);
                                                     // A std::string must not be built from null. On
                                                     // failure the empty text is not compared, since the
                                                     // error decides.
                                                     return std::string(pText != nullptr ? pText : "");
                                                 },
                                                 same, ReadRule::BothOrNeither, "value");
        break;
    case intfIBoolean:
        expectSameRead<bool, bool>(
            [&] { return CBooleanPtr(pOurs)->GetValue(); },
            [&](GError** ppError) { return arv_gc_boolean_get_value(ARV_GC_BOOLEAN(pTheirs), ppError) != 0; }, same,
            ReadRule::BothOrNeither, "value");
        break;
    case intfIEnumeration: {
        CEnumerationPtr ours(pOurs);
        ArvGcEnumeration* pEnumeration = ARV_GC_ENUMERATION(pTheirs);
        // Compares the selected entry by its symbolic name, not by its number.
        expectSameRead<std::string, std::string>(
            [&] { return ours->ToString(); },
            [&](GError** ppError) {
                // aravis answers a value that is no entry with no text and no error: that is its failure.
                const char* pText = arv_gc_enumeration_get_string_value(pEnumeration, ppError);
                // The error set here makes expectSameRead see a failure, so our ToString has to
                // fail as well. Reading *ppError relies on expectSameRead passing the address of
                // its own pointer.
                if (pText == nullptr && *ppError == nullptr)
                    g_set_error_literal(ppError, g_quark_from_static_string("test"), 0, "no entry");
                return std::string(pText != nullptr ? pText : "");
            },
            same, ReadRule::BothOrNeither, "entry");
        // The lists are compared element by element, so the order of the entries counts too.
        expectSameRead<gcstring_vector, gcstring_vector>(
            [&] {
                gcstring_vector symbolics;
                ours->GetSymbolics(symbolics);
                return symbolics;
            },
            [&](GError** ppError) {
                guint count = 0;
                const char** pSymbolics = arv_gc_enumeration_dup_available_string_values(pEnumeration, &count, ppError);
                // Built before the array is freed. With a null array and a count of 0 the range is
                // empty, and g_free accepts null.
                gcstring_vector symbolics(pSymbolics, pSymbolics + count);
                // Frees the array alone; the strings in it still belong to aravis.
                g_free(pSymbolics);
                return symbolics;
            },
            same, ReadRule::BothOrNeither, "entries");
        break;
    }
    // Categories, commands and plain registers have no value compared here; kind and access mode
    // were checked above.
    default:
        break;
    }
}

} // namespace zv::GenApi::test
