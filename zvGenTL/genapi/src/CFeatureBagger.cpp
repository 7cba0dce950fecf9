#include <genapi/CFeatureBagger.h>

#include "commandHelpers.h"
#include "featureBagText.h"

#include <genapi/CPointer.h>

#include <algorithm>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>

namespace zv::GenApi {

namespace {

// Sets selected by one selector, each loaded and saved by a command.
struct SetFamily
{
    const char* selector;
    const char* load;
    const char* save;
    // The enumeration that must be "On" while sets are loaded or saved; null when there is none.
    const char* configurationMode;
    // A set the family can load but never save.
    const char* readOnlySet;
};

constexpr SetFamily kUserSets{"UserSetSelector", "UserSetLoad", "UserSetSave", nullptr, "Default"};
constexpr SetFamily kSequencerSets{"SequencerSetSelector", "SequencerSetLoad", "SequencerSetSave",
                                   "SequencerConfigurationMode", nullptr};
constexpr SetFamily kFamilies[] = {kUserSets, kSequencerSets};
// Sets of an integer selector walked at most.
constexpr int64_t kMaxSetCount = 1024;

std::vector<std::string> setValues(INode* pSelector)
{
    std::vector<std::string> values;
    if (CEnumerationPtr enumeration = pSelector; enumeration) {
        enumeration->GetSymbolics(values);
        return values;
    }
    CIntegerPtr integer(pSelector);
    if (!integer)
        return values;
    const int64_t increment = std::max<int64_t>(integer->GetInc(), 1);
    const int64_t maximum = integer->GetMax();
    for (int64_t value = integer->GetMin(); value <= maximum && static_cast<int64_t>(values.size()) < kMaxSetCount;) {
        values.push_back(std::to_string(value));
        if (__builtin_add_overflow(value, increment, &value))
            break;
    }
    return values;
}

// The features of one family in a node map; a family the node map lacks is not complete.
struct FamilyNodes
{
    FamilyNodes(INodeMap& nodeMap, const SetFamily& family)
        : selector(nodeMap.GetNode(family.selector)), load(nodeMap.GetNode(family.load)),
          save(nodeMap.GetNode(family.save)),
          mode(family.configurationMode != nullptr ? nodeMap.GetNode(family.configurationMode) : nullptr)
    {
    }
    bool isComplete() const { return selector && load && save; }

    CValuePtr selector;
    CCommandPtr load;
    CCommandPtr save;
    CValuePtr mode;
};

// Puts the selector and configuration mode of a family back as they were; then switches the mode on.
class CFamilyScope
{
public:
    CFamilyScope(FamilyNodes& nodes) : m_nodes(nodes)
    {
        m_selector = nodes.selector->ToString();
        if (nodes.mode) {
            m_mode = nodes.mode->ToString();
            nodes.mode->FromString("On");
        }
    }
    ~CFamilyScope()
    {
        try {
            m_nodes.selector->FromString(m_selector);
        } catch (const GenICam::GenericException&) {
        }
        try {
            if (m_mode)
                m_nodes.mode->FromString(*m_mode);
        } catch (const GenICam::GenericException&) {
        }
    }
    CFamilyScope(const CFamilyScope&) = delete;
    CFamilyScope& operator=(const CFamilyScope&) = delete;

private:
    FamilyNodes& m_nodes;
    std::string m_selector;
    std::optional<std::string> m_mode;
};

struct NamedBag
{
    std::string name;
    CFeatureBag bag;
};

void bagFamily(INodeMap& nodeMap, const SetFamily& family, int64_t maxEntries, std::vector<NamedBag>& bags)
{
    FamilyNodes nodes(nodeMap, family);
    if (!nodes.isComplete() || !IsReadable(nodes.selector->GetAccessMode()) ||
        !IsWritable(nodes.selector->GetAccessMode()))
        return;
    gcstring_vector filter{family.selector, family.load, family.save};
    if (family.configurationMode != nullptr)
        filter.emplace_back(family.configurationMode);
    CFamilyScope scope(nodes);
    for (const std::string& value : setValues(nodes.selector->GetNode())) {
        if (family.readOnlySet != nullptr && value == family.readOnlySet)
            continue;
        try {
            nodes.selector->FromString(value);
        } catch (const GenICam::GenericException&) {
            continue;
        }
        if (!IsWritable(nodes.load->GetAccessMode()) || !IsWritable(nodes.save->GetAccessMode()))
            continue;
        if (!executeAndWait(*nodes.load))
            throw GenICam::RuntimeException(std::string("Bag: ") + family.load + " of " + family.selector + "=" +
                                            value + " did not finish");
        // The device changed the values behind the node map's caches.
        nodeMap.InvalidateNodes();
        NamedBag named{std::string(family.selector) + "=" + value, {}};
        named.bag.StoreToBag(&nodeMap, maxEntries, &filter);
        bags.push_back(std::move(named));
    }
}

const SetFamily* familyNamed(std::string_view selector)
{
    for (const SetFamily& family : kFamilies) {
        if (selector == family.selector)
            return &family;
    }
    return nullptr;
}

// One section of a bagger text: the bag's name and the range of its text.
struct Section
{
    std::string name;
    size_t begin;
    size_t end;
    size_t lineNumber;
};

// The family whose scope is open while its sets are applied.
class COpenFamily
{
public:
    explicit COpenFamily(INodeMap& nodeMap) : m_nodeMap(nodeMap) {}
    // The nodes of the family, with the family's scope open; null when the node map lacks them.
    FamilyNodes* open(const SetFamily& family)
    {
        if (m_pFamily == &family)
            return m_nodes.get();
        close();
        auto nodes = std::make_unique<FamilyNodes>(m_nodeMap, family);
        if (!nodes->isComplete())
            return nullptr;
        auto scope = std::make_unique<CFamilyScope>(*nodes);
        m_pFamily = &family;
        m_nodes = std::move(nodes);
        m_scope = std::move(scope);
        return m_nodes.get();
    }
    void close()
    {
        m_scope.reset();
        m_nodes.reset();
        m_pFamily = nullptr;
    }

private:
    INodeMap& m_nodeMap;
    const SetFamily* m_pFamily{nullptr};
    std::unique_ptr<FamilyNodes> m_nodes;
    std::unique_ptr<CFamilyScope> m_scope;
};

void applySection(INodeMap& nodeMap, const std::string& text, const Section& section, bool verify,
                  COpenFamily& openFamily, gcstring_vector& errors)
{
    const std::string prefix = "bag '" + bagtext::shown(section.name) + "': ";
    const SetFamily* pFamily = nullptr;
    std::string setValue;
    if (section.name != CFeatureBagger::kCurrentBagName) {
        const size_t equals = section.name.find('=');
        pFamily = equals == std::string::npos ? nullptr : familyNamed(std::string_view(section.name).substr(0, equals));
        if (pFamily == nullptr) {
            errors.push_back(prefix + "no bag of that name is known; skipped");
            return;
        }
        setValue = section.name.substr(equals + 1);
        if (pFamily->readOnlySet != nullptr && setValue == pFamily->readOnlySet) {
            errors.push_back(prefix + "the set " + setValue + " is the factory's and never saved; skipped");
            return;
        }
    }
    FamilyNodes* pNodes = nullptr;
    try {
        if (pFamily == nullptr)
            openFamily.close();
        else if ((pNodes = openFamily.open(*pFamily)) == nullptr) {
            errors.push_back(prefix + "the device has no " + pFamily->selector + ", " + pFamily->load + " and " +
                             pFamily->save + "; skipped");
            return;
        }
    } catch (const GenICam::GenericException& exception) {
        errors.push_back(prefix + "cannot prepare the sets: " + exception.GetDescription() + "; skipped");
        return;
    }
    bagtext::CLineReader reader(text, section.begin, section.end);
    reader.setLineNumber(section.lineNumber);
    if (!bagtext::checkHeader(reader, CFeatureBag::kHeaderLine, CFeatureBag::kVersionLinePrefix, prefix, errors))
        return;
    bagtext::applyLines(nodeMap, reader, verify, prefix, errors);
    if (pNodes == nullptr)
        return;
    try {
        pNodes->selector->FromString(setValue);
        if (!executeAndWait(*pNodes->save))
            errors.push_back(prefix + pFamily->save + " did not finish");
    } catch (const GenICam::GenericException& exception) {
        errors.push_back(prefix + "cannot save the set: " + exception.GetDescription());
    }
}

} // namespace

size_t CFeatureBagger::Bag(INodeMap* pNodeMap, bool handleDefault, bool handleUserSets, bool handleSequencerSets,
                           int64_t maxEntries)
{
    if (pNodeMap == nullptr)
        throw GenICam::InvalidArgumentException("Bag: null node map");
    CFeatureBag current;
    current.StoreToBag(pNodeMap, maxEntries);
    std::vector<NamedBag> bags;
    // Loading the sets changes the live state: it is written back, also when a set fails. What cannot be written
    // back stays as the last set left it.
    const auto restoreLiveState = [&] {
        gcstring_vector ignored;
        current.LoadFromBag(pNodeMap, false, &ignored);
    };
    try {
        if (handleUserSets)
            bagFamily(*pNodeMap, kUserSets, maxEntries, bags);
        if (handleSequencerSets)
            bagFamily(*pNodeMap, kSequencerSets, maxEntries, bags);
    } catch (const GenICam::GenericException&) {
        restoreLiveState();
        throw;
    }
    if (!bags.empty())
        restoreLiveState();
    if (handleDefault)
        bags.push_back({kCurrentBagName, std::move(current)});
    std::string text = std::string(kHeaderLine) + '\n' + kVersionLinePrefix + CFeatureBag::kVersion + ")\n";
    for (const NamedBag& named : bags) {
        if (named.bag.text().size() + named.name.size() + 16 > CFeatureBag::kMaxTextBytes - text.size())
            throw GenICam::RuntimeException("Bag: the bags exceed " + std::to_string(CFeatureBag::kMaxTextBytes) +
                                            " bytes");
        text += kBagLinePrefix + named.name + '\n' + named.bag.text();
    }
    m_text = std::move(text);
    m_isOversized = false;
    return bags.size();
}

bool CFeatureBagger::UnBag(INodeMap* pNodeMap, bool verify, gcstring_vector* pErrorList)
{
    if (pNodeMap == nullptr)
        throw GenICam::InvalidArgumentException("UnBag: null node map");
    bagtext::CLineReader reader(m_text, 0, m_text.size());
    std::string_view line;
    if (!reader.next(line) || line != kHeaderLine)
        throw GenICam::RuntimeException(std::string("UnBag: the text does not begin with '") + kHeaderLine + "'");
    gcstring_vector errors;
    if (m_isOversized) {
        errors.push_back("feature bagger: the text exceeds " + std::to_string(CFeatureBag::kMaxTextBytes) +
                         " bytes; nothing was loaded");
    } else {
        bagtext::CLineReader header(m_text, 0, m_text.size());
        if (bagtext::checkHeader(header, kHeaderLine, kVersionLinePrefix, "feature bagger: ", errors)) {
            std::vector<Section> sections;
            const std::string_view bagPrefix(kBagLinePrefix);
            size_t lineStart = header.position();
            while (header.next(line)) {
                if (line.substr(0, bagPrefix.size()) == bagPrefix) {
                    if (!sections.empty())
                        sections.back().end = lineStart;
                    sections.push_back({std::string(line.substr(bagPrefix.size())), header.position(), m_text.size(),
                                        header.lineNumber()});
                } else if (sections.empty() && !line.empty() && line.front() != '#') {
                    errors.push_back("feature bagger: line " + std::to_string(header.lineNumber()) +
                                     ": outside every bag: '" + bagtext::shown(line) + "'");
                }
                lineStart = header.position();
            }
            COpenFamily openFamily(*pNodeMap);
            for (const Section& section : sections)
                applySection(*pNodeMap, m_text, section, verify, openFamily, errors);
            openFamily.close();
        }
    }
    if (pErrorList != nullptr) {
        pErrorList->insert(pErrorList->end(), errors.begin(), errors.end());
        return errors.empty();
    }
    if (!errors.empty()) {
        std::string joined;
        for (const std::string& error : errors)
            joined += error + '\n';
        throw GenICam::RuntimeException("UnBag: " + joined);
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const CFeatureBagger& bagger)
{
    return out << bagger.m_text;
}

std::istream& operator>>(std::istream& in, CFeatureBagger& bagger)
{
    bagger.m_text = bagtext::readCapped(in, CFeatureBag::kMaxTextBytes, bagger.m_isOversized);
    return in;
}

} // namespace zv::GenApi
