// The wrapper classes of a generated header: one record per list, one member per feature below it.
#include "gentlcodegen/classCollection.h"

#include <cctype>
#include <cstdint>
#include <set>

#include "base/propertyTreeErrors.h"
#include "driverframework/CComponentAccessor.h"
#include "genapi/Interfaces.h"
#include "gentlcodegen/codeTextHelpers.h"
#include "gentlcodegen/enumerationCode.h"
#include "kelvane/kelvaneObjects.h"

namespace zv {

namespace {

constexpr const char* kSettingListType = "dltSetting";
constexpr uint32_t kSystemSettingsClassEntries[] = {14, 15, 18};

// Reads one parameter and raises the tree's exception on an error code, so callers use the result
// unchecked.
ParamRecord componentParam(HOBJ hObj, int32_t paramID)
{
    ParamRecord out{};
    const int code = zvCompGetParam(hObj, paramID, nullptr, 0, &out, 1, 1);
    if (code != 0)
        throwPropertyTreeError(hObj, code);
    return out;
}

// Unlike componentParam this never raises through an error code: an invalid handle or a failed
// query counts as "does not exist". That makes it fit to end the sibling loops below.
bool isExistingComponent(HOBJ hObj)
{
    ParamRecord out{};
    return hObj != INVALID_ID && zvCompGetParam(hObj, pidExists, nullptr, 0, &out, 1, 1) == 0 && out.value.uintRep != 0;
}

uint32_t componentType(HOBJ hObj)
{
    return componentParam(hObj, pidType).value.uintRep;
}

std::string componentName(HOBJ hObj)
{
    return CComponentAccessor(hObj).getStringParam(pidName);
}

// The node a component mirrors, null for one that mirrors nothing. The GenICam device layer keeps the GenApi value
// interface with a mirrored property and with a mirrored list (that of its category) alike.
GenApi::INode* storedNode(HOBJ hObj)
{
    // The parameter holds the pointer as a 64-bit integer. It must have been stored as a
    // GenApi::IValue pointer, since the cast back cannot check the type; zero becomes null.
    auto* pValue = reinterpret_cast<GenApi::IValue*>(
        static_cast<uintptr_t>(componentParam(hObj, pidSharedUserData).value.int64Rep));
    return pValue ? pValue->GetNode() : nullptr;
}

HOBJ firstEntry(HOBJ hListComponent)
{
    return componentParam(hListComponent, pidFirstChild).value.hObj;
}

// An empty list has no first entry to start the lookup from, so it gives INVALID_ID, which
// isExistingComponent turns down.
HOBJ entryOf(HOBJ hListComponent, uint32_t index)
{
    const HOBJ hFirst = firstEntry(hListComponent);
    return hFirst == INVALID_ID ? INVALID_ID : CComponentAccessor(hFirst).getListEntry(index);
}

// The type an enumerated member gets only while its enumeration's typedef is in the header: an enumeration node
// without entries, or a name whose block came from a feature of another value type, leaves the plain type.
std::string memberType(const std::string& typeName, const GeneratedCodeCollection& collection)
{
    static const std::string kPropertyI64 = "PropertyI64";
    static const std::string kPropertyI = "PropertyI";
    // The longer prefix is tested first because "PropertyI" also starts "PropertyI64". Otherwise
    // "PropertyI64Gain" would be split into "PropertyI" and an enumeration named "64Gain".
    const std::string& base = typeName.compare(0, kPropertyI64.size(), kPropertyI64) == 0 ? kPropertyI64 : kPropertyI;
    if (typeName.size() <= base.size() || typeName.compare(0, base.size(), base) != 0)
        return typeName;
    const auto block = collection.enumBlocks.find(typeName.substr(base.size()));
    // "PropertyI64Gain" looks up the block "Gain" and needs " PropertyI64Gain;" in it. If a 32-bit
    // feature recorded "Gain" first, the block ends in " PropertyIGain;" and the member becomes a
    // plain PropertyI64.
    if (block == collection.enumBlocks.end() || block->second.find(" " + typeName + ";\n") == std::string::npos)
        return base;
    return typeName;
}

// The enumeration of the member must be recorded in the collection before this call, because
// memberType decides by the blocks present at that moment.
void appendMember(GeneratedFeatureInfo& record, const std::string& typeName, const std::string& identifier,
                  const GeneratedCodeCollection& collection)
{
    record.members += '\t';
    record.members += memberType(typeName, collection);
    record.members += ' ';
    record.members += identifier;
    record.members += ";\n";
}

void writeCategoryCode(const ICodeGenerator& generator, GenApi::INode* pCategory, GeneratedFeatureInfo& record,
                       GeneratedCodeCollection& collection, std::set<GenApi::INode*>& path)
{
    // The cast gives null both for a null node and for a node that is no category.
    auto* pFeatures = dynamic_cast<GenApi::ICategory*>(pCategory);
    // A description may make a category its own descendant; it is walked once on each path.
    if (pFeatures == nullptr || !path.insert(pCategory).second)
        return;
    GenApi::FeatureList_t features;
    pFeatures->GetFeatures(features);
    for (GenApi::IValue* pValue : features) {
        GenApi::INode* pNode = pValue ? pValue->GetNode() : nullptr;
        if (pNode == nullptr)
            continue;
        if (dynamic_cast<GenApi::ICategory*>(pNode) != nullptr)
            writeCategoryCode(generator, pNode, record, collection, path);
        else
            WriteFeatureCode(generator, pNode, record, collection);
    }
    // Removing the node on the way out limits the check to the current path: a category that two
    // parents share is walked under both, and only a cycle is cut.
    path.erase(pCategory);
}

} // namespace

void WriteComponentLocatorCode(const ICodeGenerator& generator, HOBJ hList, GeneratedCodeCollection& collection,
                               const std::string& listType, const std::string& indexPrefix)
{
    GeneratedFeatureInfo record;
    record.hasSettingName = listType == kSettingListType;
    record.indexPrefix = indexPrefix;
    // For "dltSetting" the generated line ends in "locator(pDev, dltSetting, settingName);", for
    // the other list types the third argument is left out.
    record.locatorCode = "\t\tVexlor::acquire::DeviceComponentLocator locator(pDev, " + MakeIdentifier(listType) +
                         (record.hasSettingName ? ", settingName" : "") + ");\n";
    if (indexPrefix.empty()) {
        record.locatorCode += "\t\tlocator = Vexlor::acquire::DeviceComponentLocator(locator.findComponent( \"" +
                              EscapeStringLiteral(componentName(hList)) + "\" ));\n";
    } else {
        record.locatorCode += "\t\tstd::ostringstream oss;\n";
        // With the prefix "Stream" and index 0 the generated constructor looks for "Stream0", so
        // the instance is chosen when the object is created and not when the header is written.
        record.locatorCode += "\t\toss << \"" + EscapeStringLiteral(indexPrefix) + "\" << index;\n";
        record.locatorCode +=
            "\t\tlocator = Vexlor::acquire::DeviceComponentLocator(locator.findComponent( oss.str() ));\n";
    }
    if (isExistingComponent(hList) && componentType(hList) == ctList) {
        const std::string name = componentName(hList);
        record.brief = CComponentAccessor(hList).getStringParam(pidDocString);
        record.className = MakeUniqueIdentifier(MakeIdentifier(name), collection.usedClassNames);
        // The generated constructor names its members unqualified, so one called "locator" would
        // be hidden by the local variable, and one called like the class would not compile. A
        // feature "Locator" therefore becomes locator_2.
        record.usedIdentifiers = {"pDev",    "index",      "settingName",       "locator",       "oss",
                                  "dltInfo", "dltSetting", "dltSystemSettings", record.className};
        // A list that mirrors a category is filled from the node map alone; its entries in the
        // property tree are not walked as well, which would add features twice.
        if (GenApi::INode* pCategory = storedNode(hList))
            WriteCategoryCode(generator, pCategory, record, collection);
        else
            WriteComponentListCode(generator, firstEntry(hList), record, collection);
    }
    collection.classes.push_back(std::move(record));
}

void WriteComponentListCode(const ICodeGenerator& generator, HOBJ hFirstEntry, GeneratedFeatureInfo& record,
                            GeneratedCodeCollection& collection)
{
    // Sub-lists add to the same record, so the generated class is flat; equal names from different
    // sub-lists are told apart by the numbered identifiers. The walk ends at the first handle that
    // does not exist.
    for (HOBJ hObj = hFirstEntry; isExistingComponent(hObj); hObj = componentParam(hObj, pidNextSibling).value.hObj) {
        if (componentType(hObj) == ctList)
            WriteComponentListCode(generator, firstEntry(hObj), record, collection);
        else
            WriteComponentCode(generator, hObj, record, collection);
    }
}

void WriteComponentCode(const ICodeGenerator& generator, HOBJ hObj, GeneratedFeatureInfo& record,
                        GeneratedCodeCollection& collection)
{
    GenApi::INode* pNode = storedNode(hObj);
    const std::string name = componentName(hObj);
    const uint32_t type = componentType(hObj);
    const std::string typeName = GetComponentTypeName(hObj);
    // Leaving here, before anything is recorded, keeps a component without a member type from
    // leaving an enumeration or a bind line behind.
    if (typeName == kUnknownDataType)
        return;
    // The entries of the mirrored node take precedence over the property's dictionary. Either way
    // the enumeration is recorded before appendMember looks for it.
    if (pNode != nullptr && pNode->GetPrincipalInterfaceType() == GenApi::intfIEnumeration) {
        WriteGenICamEnumerationCode(generator, pNode, name, collection);
    } else if ((type & ctProp) != 0 && componentParam(hObj, pidDictSize).value.uintRep != 0) {
        WriteDictionaryEnumerationCode(generator, hObj, name, collection);
    }
    const std::string identifier = WriteComponentBinding(name, record);
    // The component's own doc string is used only when there is no node; a node with empty texts
    // does not fall back to it.
    if (!WriteNodeDocumentation(pNode, record))
        record.members += MakeDocComment(CComponentAccessor(hObj).getStringParam(pidDocString), "\t/// ", "\t/// ");
    appendMember(record, typeName, identifier, collection);
}

void WriteCategoryCode(const ICodeGenerator& generator, GenApi::INode* pCategory, GeneratedFeatureInfo& record,
                       GeneratedCodeCollection& collection)
{
    std::set<GenApi::INode*> path;
    writeCategoryCode(generator, pCategory, record, collection, path);
}

void WriteFeatureCode(const ICodeGenerator& generator, GenApi::INode* pNode, GeneratedFeatureInfo& record,
                      GeneratedCodeCollection& collection)
{
    // A null node yields the unknown type too, so this check must stay ahead of the first use of
    // pNode.
    const std::string typeName = GetNodeTypeName(pNode);
    if (typeName == kUnknownDataType)
        return;
    const GenApi::EInterfaceType interfaceType = pNode->GetPrincipalInterfaceType();
    // A command is bound as a method, whose component name carries the signature:
    // "AcquisitionStart" is looked up as "AcquisitionStart@i".
    const std::string name = interfaceType == GenApi::intfICommand ? pNode->GetName() + "@i" : pNode->GetName();
    if (interfaceType == GenApi::intfIEnumeration)
        WriteGenICamEnumerationCode(generator, pNode, name, collection);
    else if (interfaceType == GenApi::intfIBoolean)
        WriteBooleanEnumerationCode(generator, name, collection);
    const std::string identifier = WriteComponentBinding(name, record);
    WriteNodeDocumentation(pNode, record);
    appendMember(record, typeName, identifier, collection);
}

std::string WriteComponentBinding(const std::string& name, GeneratedFeatureInfo& record)
{
    std::string identifier = name;
    // "Width" becomes "width", while "LUTEnable" keeps its capital because the second letter is
    // upper case too. One-letter names stay as they are. The casts matter because the character
    // functions are undefined for negative char values.
    if (identifier.size() >= 2 && !std::isupper(static_cast<unsigned char>(identifier[1])))
        identifier[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(identifier[0])));
    // The first non-empty piece between "@" signs: a method name without its signature.
    const size_t start = identifier.find_first_not_of('@');
    // "acquisitionStart@i" gives "acquisitionStart". Without a further "@" the length runs past
    // the end and substr takes the rest; a name of nothing but "@" leaves an empty text, which
    // MakeIdentifier turns into "_".
    identifier =
        start == std::string::npos ? std::string() : identifier.substr(start, identifier.find('@', start) - start);
    identifier = MakeUniqueIdentifier(MakeIdentifier(identifier), record.usedIdentifiers);
    record.initialisers += ",\n\t\t" + identifier + "()";
    // The lookup string keeps the device's name, only escaped. A second feature "Width" is thus
    // declared as width_2 but still bound by "Width".
    record.bindings += "\t\tlocator.bindComponent( " + identifier + ", \"" + EscapeStringLiteral(name) + "\" );\n";
    return identifier;
}

bool WriteNodeDocumentation(GenApi::INode* pNode, GeneratedFeatureInfo& record)
{
    if (pNode == nullptr)
        return false;
    const std::string toolTip = pNode->GetToolTip();
    // A visible tool tip becomes the brief line, closed by a full stop and followed by an empty
    // doc line that separates it from the description.
    if (!IsEmptyDocText(toolTip))
        record.members += MakeDocComment(toolTip, "\t/// \\brief ", "\t/// ", ".") + "\t///\n";
    record.members += MakeDocComment(pNode->GetDescription(), "\t/// ", "\t/// ");
    // True means that a node was there, even if both texts were empty.
    return true;
}

void CollectGeneratedClasses(const ICodeGenerator& generator, HOBJ hDeviceInfoList, GeneratedCodeCollection& collection,
                             const std::function<void(GeneratedCodeCollection&)>& addLayoutClasses)
{
    // This class comes first, so it gets its name without a number when a layout class has the
    // same one.
    if (isExistingComponent(hDeviceInfoList))
        WriteComponentLocatorCode(generator, hDeviceInfoList, collection, "dltInfo", "");
    if (addLayoutClasses)
        addLayoutClasses(collection);
}

void AddGenICamLayoutClasses(const ICodeGenerator& generator, HOBJ hSetting, GeneratedCodeCollection& collection)
{
    const HOBJ hCamera = CComponentAccessor(hSetting).findComponent("Camera", 0, 0);
    if (!isExistingComponent(hCamera))
        return;
    // The order of the groups settles the order of the classes and their numbering: a list "Info"
    // in both groups gives Info for GenICam and Info_2 for GenTL.
    for (const char* pGroup : {"GenICam", "GenTL"}) {
        const HOBJ hGroup = CComponentAccessor(hCamera).findComponent(pGroup, 0, 0);
        if (!isExistingComponent(hGroup) || componentType(hGroup) != ctList)
            continue;
        for (HOBJ hObj = firstEntry(hGroup); isExistingComponent(hObj);
             hObj = componentParam(hObj, pidNextSibling).value.hObj) {
            if (componentType(hObj) != ctList)
                continue;
            if (componentName(hObj) != "DataStreams") {
                WriteComponentLocatorCode(generator, hObj, collection, kSettingListType, "");
                continue;
            }
            // The streams are not given a class each: the members come from the first one, and the
            // index passed to the generated constructor selects the stream.
            const HOBJ hFirstStream = firstEntry(hObj);
            if (isExistingComponent(hFirstStream) && componentType(hFirstStream) == ctList) {
                const HOBJ hStreamList = firstEntry(hFirstStream);
                if (isExistingComponent(hStreamList))
                    WriteComponentLocatorCode(generator, hStreamList, collection, kSettingListType, "Stream");
            }
        }
    }
}

void AddSystemSettingsLayoutClasses(const ICodeGenerator& generator, HOBJ hSystemSettings,
                                    GeneratedCodeCollection& collection)
{
    // A list that is empty or lacks an entry is no error; that class is left out and the remaining
    // entries are still tried.
    for (const uint32_t index : kSystemSettingsClassEntries) {
        const HOBJ hEntry = entryOf(hSystemSettings, index);
        if (isExistingComponent(hEntry))
            WriteComponentLocatorCode(generator, hEntry, collection, "dltSystemSettings", "");
    }
}

} // namespace zv
