/*
 * Evaluates feature nodes whose value is a constant from the XML or a reference to another node:
 * numbers, booleans, commands, strings and enumerations, along with the categories that group
 * features. Loading stores constants and names, resolving turns the names into node pointers, and
 * evaluation relies on both having run. Public interface calls take the node map lock, and the
 * internal methods beneath them run under it and pass reads and writes on to the referenced node.
 * Numeric nodes can also pick their value from an indexed table, so their value, access mode and
 * inherited limits follow the index's current value.
 */
#include "CValueNodes.h"

#include "CNodeMap.h"

#include <cmath>
#include <limits>

namespace zv::GenApi {

namespace {

// Shared by integer and float nodes, so both treat the four element pairs alike. A pair missing
// from the XML leaves its reference unset, which the getters take as "no own limit".
void readLimits(const CNode& owner, const XmlElement& element, CLoadContext& context, ValueRef& value, ValueRef& min,
                ValueRef& max, ValueRef& inc, bool isFloat)
{
    context.readRef(owner, element, "Value", "pValue", value, isFloat);
    context.readRef(owner, element, "Min", "pMin", min, isFloat);
    context.readRef(owner, element, "Max", "pMax", max, isFloat);
    context.readRef(owner, element, "Inc", "pInc", inc, isFloat);
}

} // namespace

// ---- Indexed values

void CIndexedValues::load(const CNode& owner, const XmlElement& element, CLoadContext& context, bool isFloat)
{
    for (const XmlElement& child : element.children) {
        const std::string& tag = child.name;
        // The index is read as an integer even when the values are floats, because it is compared
        // with the integer Index attributes.
        if (tag == "pIndex") {
            context.readRefElement(owner, child, true, index, false);
        } else if (tag == "ValueIndexed" || tag == "pValueIndexed") {
            const std::string* indexText = child.attribute("Index");
            int64_t indexValue = 0;
            if (indexText == nullptr || !parseInteger(*indexText, indexValue))
                throw GenICam::GenericException("Node '" + owner.name() + "': " + tag + " without an integer Index");
            ValueRef value;
            // A leading p in the tag marks a reference to a node, otherwise the text is a
            // constant. Entries keep the order of the XML, which matters for duplicate indexes.
            context.readRefElement(owner, child, tag[0] == 'p', value, isFloat);
            entries.emplace_back(indexValue, std::move(value));
        } else if (tag == "ValueDefault" || tag == "pValueDefault") {
            context.readRefElement(owner, child, tag[0] == 'p', defaultValue, isFloat);
        }
    }
    // Checked after the loop, since pIndex may follow the entries it belongs to. A default value
    // on its own passes without an index.
    if (!entries.empty() && !index.isSet())
        throw GenICam::GenericException("Node '" + owner.name() + "': indexed values without pIndex");
}

void CIndexedValues::resolve(CNode& owner, CLoadContext& context)
{
    context.resolve(owner, index, "pIndex");
    for (auto& [indexValue, value] : entries)
        context.resolve(owner, value, "pValueIndexed");
    context.resolve(owner, defaultValue, "pValueDefault");
}

const ValueRef* CIndexedValues::firstNode() const
{
    // Returns the first reference in XML order, with the default last, and does not evaluate the
    // index.
    for (const auto& [indexValue, value] : entries) {
        if (value.isNode())
            return &value;
    }
    return defaultValue.isNode() ? &defaultValue : nullptr;
}

namespace {

// The indexed value that the index's value selects; GenericException naming the owner for none.
const ValueRef& selectIndexed(const CNode& owner, const CIndexedValues& indexed)
{
    const int64_t index = indexed.index.isNode() ? indexed.index.node->getInt(false, false) : indexed.index.intValue;
    // The first match wins if an Index occurs twice. With entries for 0 and 2 and the index at 1,
    // the default is used, or the call throws if there is none.
    for (const auto& [indexValue, value] : indexed.entries) {
        if (indexValue == index)
            return value;
    }
    if (!indexed.defaultValue.isSet())
        throw GenICam::GenericException("Node '" + owner.name() + "': no value for index " + std::to_string(index));
    return indexed.defaultValue;
}

// The access mode of an indexed value: the index must be readable, and the chosen value decides.
EAccessMode indexedAccess(const CNode& owner, const CIndexedValues& indexed)
{
    const EAccessMode indexMode = indexed.index.isNode() ? indexed.index.node->accessMode() : RO;
    // An unreadable index leaves the choice open, so the value is not available. The cycle marker
    // is passed on unchanged, so that callers can tell a detected cycle from a plain NA.
    if (!IsReadable(indexMode))
        return indexMode == _CycleDetectAccessMode ? indexMode : NA;
    try {
        const ValueRef& value = selectIndexed(owner, indexed);
        // A constant counts as readable and writable, as writes change the stored reference
        // itself.
        return value.isNode() ? value.node->accessMode() : RW;
    } catch (const CEvaluationLimitException&) {
        throw;
    } catch (const GenICam::GenericException&) {
        // This NA comes from a failed evaluation and not from a stable state, so results built on
        // it must not be cached.
        owner.nodeMap().markUncacheable();
        return NA;
    }
}

// Returned by reference from structuralValue, so it has to outlive the call; a local object would
// dangle.
const ValueRef kNoValue;

void loadIndexed(const CNode& owner, const XmlElement& element, CLoadContext& context, bool isFloat,
                 std::unique_ptr<CIndexedValues>& indexed)
{
    // Filled in a temporary first, so that m_indexed stays null for nodes without indexed values.
    // The nodes use that null to choose between the single value and the table.
    auto values = std::make_unique<CIndexedValues>();
    values->load(owner, element, context, isFloat);
    if (values->isSet())
        indexed = std::move(values);
}

} // namespace

// ---- Integer

void CIntegerNode::load(const XmlElement& element, CLoadContext& context)
{
    CValueNode::load(element, context);
    readLimits(*this, element, context, m_value, m_min, m_max, m_inc, false);
    loadIndexed(*this, element, context, false, m_indexed);
    // Exactly one source must exist: a node with neither has nothing to read, and one with both
    // would be ambiguous.
    if (!m_value.isSet() && m_indexed == nullptr)
        fail("has neither Value nor pValue");
    if (m_value.isSet() && m_indexed != nullptr)
        fail("has both a value and indexed values");
    // Catches a constant increment while loading. One that comes from a node is checked in
    // doGetIntInc, when its value is known.
    if (m_inc.isSet() && !m_inc.isNode() && m_inc.intValue <= 0)
        fail("increment " + std::to_string(m_inc.intValue) + " is not positive");
}

void CIntegerNode::resolve(CLoadContext& context)
{
    CValueNode::resolve(context);
    context.resolve(*this, m_value, "pValue");
    if (m_indexed)
        m_indexed->resolve(*this, context);
    context.resolve(*this, m_min, "pMin");
    context.resolve(*this, m_max, "pMax");
    context.resolve(*this, m_inc, "pInc");
}

ValueRef& CIntegerNode::value()
{
    // The table belongs to this node and is not const itself, so the cast is legal. It is needed
    // because doSetInt may store a new constant in the selected entry.
    return m_indexed != nullptr ? const_cast<ValueRef&>(selectIndexed(*this, *m_indexed)) : m_value;
}

const ValueRef& CIntegerNode::structuralValue() const
{
    // Stands in for the value where caching mode, representation and unit are asked for. It avoids
    // reading the index, so these properties do not change with it; with several references the
    // first one speaks for the table.
    if (m_indexed == nullptr)
        return m_value;
    const ValueRef* pFirst = m_indexed->firstNode();
    return pFirst != nullptr ? *pFirst : kNoValue;
}

EAccessMode CIntegerNode::ownAccessMode() const
{
    // For a table both the index and the selected entry count, so the mode can change when the
    // index does.
    return m_indexed != nullptr ? indexedAccess(*this, *m_indexed) : refAccess(m_value);
}

ECachingMode CIntegerNode::ownCachingMode() const
{
    const ValueRef& value = structuralValue();
    return value.isNode() ? value.node->cachingMode() : WriteThrough;
}

int64_t CIntegerNode::doGetInt(bool verify, bool ignoreCache)
{
    return refInt(value(), verify, ignoreCache);
}

void CIntegerNode::doSetInt(int64_t newValue, bool verify)
{
    setRefInt(value(), newValue, verify);
}

int64_t CIntegerNode::doGetIntMin()
{
    // An own Min takes precedence over the referenced node's limit and is not compared with it.
    // Without it the limit comes from the node selected now, or from the type for a constant.
    if (m_min.isSet())
        return refInt(m_min, false, false);
    const ValueRef& current = value();
    return current.isNode() ? current.node->getIntMin() : std::numeric_limits<int64_t>::min();
}

int64_t CIntegerNode::doGetIntMax()
{
    if (m_max.isSet())
        return refInt(m_max, false, false);
    const ValueRef& current = value();
    return current.isNode() ? current.node->getIntMax() : std::numeric_limits<int64_t>::max();
}

std::pair<int64_t, int64_t> CIntegerNode::doGetIntRange()
{
    // With one own limit the other is still found the usual way: Min 10 and a constant value give
    // 10 up to the largest int64_t.
    if (m_min.isSet() || m_max.isSet())
        return {doGetIntMin(), doGetIntMax()};
    const ValueRef& current = value();
    if (!current.isNode())
        return {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()};
    // Asks the target for both limits at once, so the index is evaluated a single time and both
    // limits come from the same entry.
    return current.node->getIntRange();
}

int64_t CIntegerNode::doGetIntInc()
{
    // Without Inc the step is 1; the increment of a referenced node is not taken over.
    const int64_t inc = m_inc.isSet() ? refInt(m_inc, false, false) : 1;
    if (inc <= 0)
        fail("increment " + std::to_string(inc) + " is not positive");
    return inc;
}

ERepresentation CIntegerNode::ownRepresentation() const
{
    const ValueRef& value = structuralValue();
    // An own representation wins. Otherwise the referenced node's is used, which may in turn come
    // from further down the chain.
    if (m_representation == _UndefinedRepresentation && value.isNode())
        return value.node->representation();
    return m_representation;
}

std::string CIntegerNode::ownUnit() const
{
    const ValueRef& value = structuralValue();
    if (unitText().empty() && value.isNode())
        return value.node->unit();
    return unitText();
}

// ---- Float

void CFloatNode::load(const XmlElement& element, CLoadContext& context)
{
    CValueNode::load(element, context);
    readLimits(*this, element, context, m_value, m_min, m_max, m_inc, true);
    loadIndexed(*this, element, context, true, m_indexed);
    if (!m_value.isSet() && m_indexed == nullptr)
        fail("has neither Value nor pValue");
    if (m_value.isSet() && m_indexed != nullptr)
        fail("has both a value and indexed values");
}

void CFloatNode::resolve(CLoadContext& context)
{
    CValueNode::resolve(context);
    context.resolve(*this, m_value, "pValue");
    if (m_indexed)
        m_indexed->resolve(*this, context);
    context.resolve(*this, m_min, "pMin");
    context.resolve(*this, m_max, "pMax");
    context.resolve(*this, m_inc, "pInc");
}

ValueRef& CFloatNode::value()
{
    // Selects anew on each call, so a read and a later write can reach different entries if the
    // index changed in between.
    return m_indexed != nullptr ? const_cast<ValueRef&>(selectIndexed(*this, *m_indexed)) : m_value;
}

const ValueRef& CFloatNode::structuralValue() const
{
    if (m_indexed == nullptr)
        return m_value;
    const ValueRef* pFirst = m_indexed->firstNode();
    return pFirst != nullptr ? *pFirst : kNoValue;
}

EAccessMode CFloatNode::ownAccessMode() const
{
    return m_indexed != nullptr ? indexedAccess(*this, *m_indexed) : refAccess(m_value);
}

ECachingMode CFloatNode::ownCachingMode() const
{
    // Follows the first reference of a table, not the selected entry, so that the mode is known
    // without reading the index.
    const ValueRef& value = structuralValue();
    return value.isNode() ? value.node->cachingMode() : WriteThrough;
}

double CFloatNode::doGetFloat(bool verify, bool ignoreCache)
{
    return refFloat(value(), verify, ignoreCache);
}

void CFloatNode::doSetFloat(double newValue, bool verify)
{
    setRefFloat(value(), newValue, verify);
}

double CFloatNode::doGetFloatMin()
{
    if (m_min.isSet())
        return refFloat(m_min, false, false);
    const ValueRef& current = value();
    // Uses the negated maximum as the lowest finite value, since min() would be a tiny positive
    // number for double.
    return current.isNode() ? current.node->getFloatMin() : -std::numeric_limits<double>::max();
}

double CFloatNode::doGetFloatMax()
{
    if (m_max.isSet())
        return refFloat(m_max, false, false);
    const ValueRef& current = value();
    return current.isNode() ? current.node->getFloatMax() : std::numeric_limits<double>::max();
}

std::pair<double, double> CFloatNode::doGetFloatRange()
{
    // As for integers, an own limit on either side makes the two sides independent. Without one,
    // both come from a single call to the target.
    if (m_min.isSet() || m_max.isSet())
        return {doGetFloatMin(), doGetFloatMax()};
    const ValueRef& current = value();
    if (!current.isNode())
        return {-std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
    return current.node->getFloatRange();
}

double CFloatNode::floatInc()
{
    // 0.0 stands for "no increment", whereas an integer node falls back to a step of 1.
    return m_inc.isSet() ? refFloat(m_inc, false, false) : 0.0;
}

std::string CFloatNode::ownUnit() const
{
    const ValueRef& value = structuralValue();
    if (unitText().empty() && value.isNode())
        return value.node->unit();
    return unitText();
}

// ---- Boolean

void CBooleanNode::load(const XmlElement& element, CLoadContext& context)
{
    CValueNode::load(element, context);
    context.readRef(*this, element, "Value", "pValue", m_value);
    if (!m_value.isSet())
        fail("has neither Value nor pValue");
    if (const XmlElement* on = element.child("OnValue"))
        m_onValue = context.readInteger(*this, *on);
    if (const XmlElement* off = element.child("OffValue"))
        m_offValue = context.readInteger(*this, *off);
    // Runs after both overrides, so it also catches one given value that equals the other's
    // default. With equal values a read could not tell on from off.
    if (m_onValue == m_offValue)
        fail("OnValue equals OffValue");
}

void CBooleanNode::resolve(CLoadContext& context)
{
    CValueNode::resolve(context);
    context.resolve(*this, m_value, "pValue");
}

ECachingMode CBooleanNode::ownCachingMode() const
{
    return m_value.isNode() ? m_value.node->cachingMode() : WriteThrough;
}

bool CBooleanNode::boolValue(bool verify, bool ignoreCache)
{
    // Compares with the configured numbers and not with zero. With OnValue 5 and OffValue 0,
    // reading 5 gives true, 0 gives false and 1 fails.
    const int64_t value = refInt(m_value, verify, ignoreCache);
    if (value == m_onValue)
        return true;
    if (value == m_offValue)
        return false;
    fail("value " + std::to_string(value) + " is neither OnValue nor OffValue");
}

int64_t CBooleanNode::doGetInt(bool verify, bool ignoreCache)
{
    return boolValue(verify, ignoreCache) ? 1 : 0;
}

void CBooleanNode::doSetInt(int64_t value, bool verify)
{
    // Maps any non-zero number to OnValue, so callers work with 0 and 1: with OnValue 5, setting 1
    // writes 5.
    setRefInt(m_value, value != 0 ? m_onValue : m_offValue, verify);
}

std::string CBooleanNode::valueText(bool ignoreCache)
{
    return boolValue(false, ignoreCache) ? "1" : "0";
}

void CBooleanNode::fromText(const std::string& valueText, bool verify)
{
    // Accepts exactly these spellings; others such as "TRUE" throw and nothing is written.
    if (valueText == "1" || valueText == "true" || valueText == "True")
        return setInt(1, verify);
    if (valueText == "0" || valueText == "false" || valueText == "False")
        return setInt(0, verify);
    throw GenICam::InvalidArgumentException("Node '" + name() + "': '" + valueText + "' is no Boolean");
}

void CBooleanNode::SetValue(bool value, bool verify)
{
    CNodeMap::Lock lock(nodeMap());
    requireWritable();
    setInt(value ? 1 : 0, verify);
}

bool CBooleanNode::GetValue(bool verify, bool ignoreCache)
{
    CNodeMap::Lock lock(nodeMap());
    requireReadable();
    return getInt(verify, ignoreCache) != 0;
}

// ---- Command

void CCommandNode::load(const XmlElement& element, CLoadContext& context)
{
    CValueNode::load(element, context);
    context.readRef(*this, element, "Value", "pValue", m_value);
    context.readRef(*this, element, "CommandValue", "pCommandValue", m_commandValue);
    if (!m_value.isSet())
        fail("has neither Value nor pValue");
    if (!m_commandValue.isSet())
        fail("has neither CommandValue nor pCommandValue");
}

void CCommandNode::resolve(CLoadContext& context)
{
    CValueNode::resolve(context);
    context.resolve(*this, m_value, "pValue");
    context.resolve(*this, m_commandValue, "pCommandValue");
}

void CCommandNode::Execute(bool verify)
{
    CNodeMap::Lock lock(nodeMap());
    requireWritable();
    // The command value is evaluated before the write starts, so a failure there leaves the target
    // untouched.
    setRefInt(m_value, refInt(m_commandValue, false, false), verify);
}

bool CCommandNode::IsDone(bool /*verify*/)
{
    CNodeMap::Lock lock(nodeMap());
    // A value the device does not let us read cannot tell; such commands finish at once.
    if (!IsReadable(refAccess(m_value)))
        return true;
    // Bypasses the cache, because the device changes the value by itself and a cached copy would
    // still show what Execute wrote. With command value 1, reading 1 means still running and
    // reading 0 means done.
    return refInt(m_value, false, true) != refInt(m_commandValue, false, false);
}

std::string CCommandNode::valueText(bool ignoreCache)
{
    // Gives empty text instead of an error for a command whose value cannot be read.
    return IsReadable(refAccess(m_value)) ? std::to_string(refInt(m_value, false, ignoreCache)) : std::string();
}

void CCommandNode::fromText(const std::string& /*valueText*/, bool verify)
{
    // The text is ignored: setting any text runs the command. Execute takes the lock and checks
    // write access itself.
    Execute(verify);
}

// ---- String

void CStringNode::load(const XmlElement& element, CLoadContext& context)
{
    CValueNode::load(element, context);
    const XmlElement* value = element.child("Value");
    const XmlElement* pValue = element.child("pValue");
    if (value == nullptr && pValue == nullptr)
        fail("has neither Value nor pValue");
    if (value != nullptr && pValue != nullptr)
        fail("has both Value and pValue");
    if (value != nullptr)
        m_text = value->text;
    else
        m_valueName = pValue->text;
}

void CStringNode::resolve(CLoadContext& context)
{
    CValueNode::resolve(context);
    // No name means the text is held in this node, so m_pValue stays null. The other methods use
    // that null to tell the two cases apart.
    if (m_valueName.empty())
        return;
    CNode* pNode = context.findNode(*this, m_valueName, "pValue");
    m_pValue = dynamic_cast<CValueNode*>(pNode);
    // Both casts are needed: CValueNode gives access to the text and caching methods, IString to
    // GetMaxLength. A null pNode fails here too.
    if (m_pValue == nullptr || dynamic_cast<IString*>(pNode) == nullptr)
        fail("pValue '" + m_valueName + "' is no string");
    addReference(m_pValue);
}

ECachingMode CStringNode::ownCachingMode() const
{
    return m_pValue != nullptr ? m_pValue->cachingMode() : WriteThrough;
}

std::string CStringNode::valueText(bool ignoreCache)
{
    return m_pValue != nullptr ? m_pValue->valueText(ignoreCache) : m_text;
}

void CStringNode::SetValue(const gcstring& value, bool verify)
{
    CNodeMap::Lock lock(nodeMap());
    requireWritable();
    fromText(value, verify);
}

gcstring CStringNode::GetValue(bool /*verify*/, bool ignoreCache)
{
    CNodeMap::Lock lock(nodeMap());
    requireReadable();
    return valueText(ignoreCache);
}

int64_t CStringNode::GetMaxLength()
{
    CNodeMap::Lock lock(nodeMap());
    if (m_pValue != nullptr)
        return dynamic_cast<IString&>(*m_pValue).GetMaxLength();
    return std::numeric_limits<int64_t>::max();
}

void CStringNode::fromText(const std::string& valueText, bool verify)
{
    // A referenced node gets the text and handles the change itself. For own text the new value is
    // stored before the notification, so nodes that react to it read the new text.
    if (m_pValue != nullptr)
        return m_pValue->setFromText(valueText, verify);
    m_text = valueText;
    nodeMap().notifyChanged(this);
}

// ---- Category

void CCategoryNode::load(const XmlElement& element, CLoadContext& context)
{
    CValueNode::load(element, context);
    for (const XmlElement& child : element.children) {
        if (child.name == "pFeature")
            m_featureNames.push_back(child.text);
    }
}

void CCategoryNode::resolve(CLoadContext& context)
{
    CValueNode::resolve(context);
    for (const std::string& featureName : m_featureNames) {
        CNode* pFeature = context.findNode(*this, featureName, "pFeature");
        // A null result is stored too; GetFeatures drops it, since dynamic_cast turns null into
        // null.
        m_features.push_back(pFeature);
        if (pFeature != nullptr)
            pFeature->addCategory(this);
    }
}

void CCategoryNode::GetFeatures(FeatureList_t& features)
{
    CNodeMap::Lock lock(nodeMap());
    features.clear();
    for (CNode* pFeature : m_features) {
        // Features that do not offer IValue are left out, so the list can be shorter than the one
        // in the XML.
        if (auto* pValue = dynamic_cast<IValue*>(pFeature))
            features.push_back(pValue);
    }
}

// ---- Enumeration

void CEnumerationNode::load(const XmlElement& element, CLoadContext& context)
{
    CValueNode::load(element, context);
    context.readRef(*this, element, "Value", "pValue", m_value);
    if (!m_value.isSet())
        fail("has neither Value nor pValue");
}

void CEnumerationNode::resolve(CLoadContext& context)
{
    CValueNode::resolve(context);
    context.resolve(*this, m_value, "pValue");
    // m_entries must be filled by now, because an entry added later would not be recorded as a
    // reference.
    for (CEnumEntryNode* pEntry : m_entries)
        addReference(pEntry);
}

ECachingMode CEnumerationNode::ownCachingMode() const
{
    return m_value.isNode() ? m_value.node->cachingMode() : WriteThrough;
}

CEnumEntryNode* CEnumerationNode::entryOf(int64_t value) const
{
    // The device's value names its entry even where the entry is not implemented; an implemented entry of the
    // same value comes first.
    CEnumEntryNode* pFound = nullptr;
    for (CEnumEntryNode* pEntry : m_entries) {
        if (pEntry->value() != value)
            continue;
        if (IsImplemented(pEntry->accessMode()))
            return pEntry;
        // Remembers the first match as a fallback. If two entries share value 3 and just the
        // second is implemented, the second is returned; if neither is, the first.
        if (pFound == nullptr)
            pFound = pEntry;
    }
    return pFound;
}

CEnumEntryNode* CEnumerationNode::entryNamed(const std::string& symbolic) const
{
    for (CEnumEntryNode* pEntry : m_entries) {
        if (pEntry->symbolic() == symbolic)
            return pEntry;
    }
    return nullptr;
}

int64_t CEnumerationNode::doGetInt(bool verify, bool ignoreCache)
{
    return refInt(m_value, verify, ignoreCache);
}

void CEnumerationNode::doSetInt(int64_t value, bool verify)
{
    CEnumEntryNode* pEntry = entryOf(value);
    // Checked before the write, so a number without an available entry does not reach the device.
    if (pEntry == nullptr || !IsAvailable(pEntry->accessMode()))
        failRange("value " + std::to_string(value) + " is no available entry");
    setRefInt(m_value, value, verify);
}

std::string CEnumerationNode::valueText(bool ignoreCache)
{
    const int64_t value = refInt(m_value, false, ignoreCache);
    const CEnumEntryNode* pEntry = entryOf(value);
    // Reading is more lenient than writing: the entry gives its name even if it is not available,
    // and just a number without entry fails.
    if (pEntry == nullptr)
        fail("value " + std::to_string(value) + " is no entry");
    return pEntry->symbolic();
}

void CEnumerationNode::fromText(const std::string& valueText, bool verify)
{
    const CEnumEntryNode* pEntry = entryNamed(valueText);
    if (pEntry == nullptr || !IsAvailable(pEntry->accessMode()))
        throw GenICam::InvalidArgumentException("Node '" + name() + "': '" + valueText + "' is no available entry");
    // Writes the named entry's number directly. A second lookup by number could end at another
    // entry with the same value.
    setRefInt(m_value, pEntry->value(), verify);
}

void CEnumerationNode::GetSymbolics(gcstring_vector& symbolics)
{
    CNodeMap::Lock lock(nodeMap());
    symbolics.clear();
    for (CEnumEntryNode* pEntry : m_entries) {
        // Lists what can be chosen at the moment, so the result may differ between calls, while
        // GetEntries returns the full set regardless of access.
        if (IsAvailable(pEntry->accessMode()))
            symbolics.push_back(pEntry->symbolic());
    }
}

void CEnumerationNode::GetEntries(NodeList_t& entries)
{
    CNodeMap::Lock lock(nodeMap());
    entries.assign(m_entries.begin(), m_entries.end());
}

void CEnumerationNode::SetIntValue(int64_t value, bool verify)
{
    CNodeMap::Lock lock(nodeMap());
    requireWritable();
    setInt(value, verify);
}

int64_t CEnumerationNode::GetIntValue(bool verify, bool ignoreCache)
{
    CNodeMap::Lock lock(nodeMap());
    requireReadable();
    return getInt(verify, ignoreCache);
}

IEnumEntry* CEnumerationNode::GetEntryByName(const gcstring& symbolic)
{
    CNodeMap::Lock lock(nodeMap());
    // Returns null for an unknown name, so callers have to test the result.
    return entryNamed(symbolic);
}

IEnumEntry* CEnumerationNode::GetEntry(int64_t intValue)
{
    CNodeMap::Lock lock(nodeMap());
    return entryOf(intValue);
}

IEnumEntry* CEnumerationNode::GetCurrentEntry(bool verify, bool ignoreCache)
{
    CNodeMap::Lock lock(nodeMap());
    requireReadable();
    // A current value that matches no entry gives null here, whereas reading it as text fails.
    return entryOf(getInt(verify, ignoreCache));
}

// ---- EnumEntry

void CEnumEntryNode::load(const XmlElement& element, CLoadContext& context)
{
    CValueNode::load(element, context);
    const XmlElement* value = element.child("Value");
    if (value == nullptr)
        fail("has no Value");
    m_value = context.readInteger(*this, *value);
    if (const XmlElement* numeric = element.child("NumericValue")) {
        double numericValue = 0.0;
        if (!parseFloat(numeric->text, numericValue))
            fail("NumericValue '" + numeric->text + "' is no number");
        // Set only when the element exists and parses, so GetNumericValue can tell a given 0.0
        // from a missing value.
        m_numericValue = numericValue;
    }
    // The comparison is exact: "Yes" sets the flag, other spellings leave it false.
    if (const XmlElement* selfClearing = element.child("IsSelfClearing"))
        m_isSelfClearing = selfClearing->text == "Yes";
}

int64_t CEnumEntryNode::GetValue()
{
    CNodeMap::Lock lock(nodeMap());
    return m_value;
}

double CEnumEntryNode::GetNumericValue()
{
    CNodeMap::Lock lock(nodeMap());
    // Without a NumericValue the integer stands in: an entry with Value 4 reports 4.0. Integers
    // beyond 2^53 may be rounded by the conversion.
    return m_numericValue ? *m_numericValue : static_cast<double>(m_value);
}

} // namespace zv::GenApi
