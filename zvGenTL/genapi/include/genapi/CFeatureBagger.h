#pragma once

#include <genapi/CFeatureBag.h>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace zv::GenApi {

// Feature bags of a node map's live state and of each of its user sets and sequencer sets, as one text. Each bag
// follows a line "# Bag: <name>": "Current" for the live state, "UserSetSelector=<entry>" and
// "SequencerSetSelector=<value>" for the sets. The live state comes last, so that unbagging ends with it.
class CFeatureBagger
{
public:
    static constexpr const char* kHeaderLine = "# {4709CB3C-7322-4460-84C3-DA11DDA09939}";
    static constexpr const char* kVersionLinePrefix = "# GenApi CFeatureBagger persistence file (version ";
    static constexpr const char* kBagLinePrefix = "# Bag: ";
    static constexpr const char* kCurrentBagName = "Current";

    // Replaces the bags. handleDefault stores the live state; handleUserSets a bag per user set the device can save
    // to (UserSetSelector, UserSetLoad, UserSetSave; "Default" is the factory's and left out); handleSequencerSets a
    // bag per sequencer set (SequencerSetSelector, SequencerSetLoad, SequencerSetSave, configured with
    // SequencerConfigurationMode "On"). Each set is loaded into the device to be stored; afterwards the selectors,
    // the configuration mode and the live state are written back. maxEntries limits each bag. Returns the number
    // of bags.
    size_t Bag(INodeMap* pNodeMap, bool handleDefault = true, bool handleUserSets = true,
               bool handleSequencerSets = true, int64_t maxEntries = -1);

    // Applies the bags in order: a set's bag is loaded, then its set is selected and saved; the selectors and the
    // configuration mode get back their values before the live state is applied. Every fault is one entry of
    // pErrorList (see CFeatureBag::LoadFromBag), prefixed by the bag's name; returns true when there was none.
    // Without an error list the errors are thrown together as one RuntimeException at the end. A text that does
    // not begin with kHeaderLine is no bagger text: RuntimeException, nothing applied (the caller may load it as a
    // plain bag).
    bool UnBag(INodeMap* pNodeMap, bool verify = true, gcstring_vector* pErrorList = nullptr);

    const std::string& text() const { return m_text; }

    friend std::ostream& operator<<(std::ostream& out, const CFeatureBagger& bagger);
    // Reads the rest of the stream, at most CFeatureBag::kMaxTextBytes of it.
    friend std::istream& operator>>(std::istream& in, CFeatureBagger& bagger);

private:
    std::string m_text;
    bool m_isOversized{false};
};

} // namespace zv::GenApi
