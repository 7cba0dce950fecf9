// Creating one property, method or list for a node, with the node's documentation.
#include "gentlconsumer/GenICamAdapter.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/propertyTreeValues.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/genICamAdapterValues.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/nodeMapLookups.h"

#include <bit>
#include <sstream>
#include <vector>

namespace zv {

namespace {

// Writes with kValueIndexCurrent set the value itself, those with kValueIndexDefault its default.
// CreateElement stores the same number under both for integers, floats, booleans and enumerations,
// so the default is whatever the node held when its property was made. Strings get just the
// current value.
constexpr int kValueIndexCurrent = 0;
constexpr int kValueIndexDefault = -4;

// The result is handed over when an integer property is registered. The two address formats pad
// with zeros to a fixed width: the IPv4 value 167772161 prints as 0x0a000001, and a MAC address
// fills twelve digits. Every other representation gives an empty format.
const char* integerFormat(GenApi::ERepresentation representation)
{
    switch (representation) {
    case GenApi::HexNumber:
        return "0x%lx";
    case GenApi::IPV4Address:
        return "0x%08llx";
    case GenApi::MACAddress:
        return "0x%012llx";
    default:
        return "";
    }
}

// Gives the dictionary name of a valid float value. A default stream writes no trailing zeros, so
// 20.0 becomes "20" and 0.5 becomes "0.5".
std::string doubleText(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// Whether the property accepts value at index 0 (its dictionary allows it).
bool dictionaryAllowsInt64(HOBJ hProp, int64_t value)
{
    ZvValSlot slot{};
    slot.int64Val = value;
    const ZvValBufferView view{treecalls::kTypeInt64, 1, &slot};
    // Zero from the validation means accepted, hence the comparison. The view points at the slot
    // on this stack frame and must not be used after the call.
    return zvPropValidateVal(hProp, &view, 0, 1, nullptr, 0, treecalls::kCallerFlag) == 0;
}

} // namespace

// The adapter's enumeration follows GenApi's order with crUndefined placed in front, so the value
// moves up by one: Linear, which is 0, becomes 1. The range test comes before the cast, so that
// GenApi's undefined representation, which lies behind MACAddress, ends as crUndefined. A change
// in either order breaks this mapping.
TComponentRepresentation GenApiRepresentationToComponentRepresentation(int representation)
{
    if (representation < GenApi::Linear || representation > GenApi::MACAddress)
        return crUndefined;
    return static_cast<TComponentRepresentation>(representation + 1);
}

TComponentRepresentation GetNodeRepresentation(GenApi::INode* pNode)
{
    if (pNode == nullptr)
        return crUndefined;
    // Only the float and integer interfaces are asked for a representation. A boolean gets a fixed
    // one, and strings, enumerations, registers and commands end as undefined.
    switch (pNode->GetPrincipalInterfaceType()) {
    case GenApi::intfIFloat:
        return GenApiRepresentationToComponentRepresentation(GenApi::CFloatPtr(pNode)->GetRepresentation());
    case GenApi::intfIInteger:
        return GenApiRepresentationToComponentRepresentation(GenApi::CIntegerPtr(pNode)->GetRepresentation());
    case GenApi::intfIBoolean:
        return crBoolean;
    default:
        return crUndefined;
    }
}

TComponentVisibility GetNodeVisibility(GenApi::INode* pNode)
{
    if (pNode == nullptr)
        return cvInvisible;
    // A number outside the known range hides the component instead of showing it: 7 or -1 becomes
    // cvInvisible, the same result as for a null node.
    const int visibility = static_cast<int>(pNode->GetVisibility());
    return static_cast<TComponentVisibility>(visibility < 0 || visibility > cvInvisible ? cvInvisible : visibility);
}

// Builds the whole text first and stores it with one call. The text starts with the description,
// or with the tooltip if that is empty, and then gets either the unit or the list of enumeration
// entries. A null node leaves the component untouched.
void ApplyNodeInfoToComponent(HOBJ hComponent, GenApi::INode* pNode)
{
    if (pNode == nullptr)
        return;
    std::string documentation = pNode->GetDescription();
    if (documentation.empty())
        documentation = pNode->GetToolTip();
    // The smart pointers are valid only if the node has the interface in question, so the chain
    // picks the first that fits. A float described as "Exposure time" with the unit "us" is
    // documented as "Exposure time (us)".
    if (GenApi::CIntegerPtr pInteger(pNode); pInteger.IsValid()) {
        if (const std::string unit = pInteger->GetUnit(); !unit.empty())
            documentation.append(" (").append(unit).append(")");
    } else if (GenApi::CFloatPtr pFloat(pNode); pFloat.IsValid()) {
        if (const std::string unit = pFloat->GetUnit(); !unit.empty())
            documentation.append(" (").append(unit).append(")");
    } else if (GenApi::CEnumerationPtr pEnum(pNode); pEnum.IsValid()) {
        GenApi::gcstring_vector symbolics;
        pEnum->GetSymbolics(symbolics);
        for (const std::string& symbolic : symbolics) {
            // An entry that cannot be found by its name is left out and the others still follow.
            // Each one found adds a line of its own with its symbolic name, a colon and its text.
            GenApi::CEnumEntryPtr pEntry(pEnum->GetEntryByName(symbolic));
            if (!pEntry.IsValid())
                continue;
            std::string entryText = pEntry->GetNode()->GetDescription();
            if (entryText.empty())
                entryText = pNode->GetToolTip();
            documentation.append("\n").append(pEntry->GetSymbolic()).append(": ").append(entryText);
        }
    }
    treecalls::setDocString(hComponent, documentation.c_str());
    // An empty display name is not stored, so it cannot replace what the component already has
    // there.
    if (const std::string displayName = pNode->GetDisplayName(); !displayName.empty())
        treecalls::setTextParam(hComponent, pidDisplayName, displayName.c_str());
    treecalls::setVisibility(hComponent, GetNodeVisibility(pNode));
    treecalls::setUIntParam(hComponent, pidRepresentation, prtRepresentation, GetNodeRepresentation(pNode));
}

void GenICamAdapter::CopyNodeDocumentation(HOBJ hComponent, GenApi::INode* pNode) const
{
    ApplyNodeInfoToComponent(hComponent, pNode);
}

// There are three results: true with a handle for a new element, true with INVALID_ID for a node
// skipped on purpose, and false with INVALID_ID for a failure. A caller must therefore test the
// handle as well as the result; phComponent may be null. The steps are registering, limits and
// values, documentation, node pointer and, last, callbacks.
bool GenICamAdapter::CreateElement(HOBJ hList, GenApi::INode* pNode, HOBJ hChangedHandler, uint32_t position,
                                   const std::string& name, bool boAttachNode, HOBJ* phComponent,
                                   bool boRegisterCallbacks)
{
    const auto fail = [phComponent] {
        if (phComponent)
            *phComponent = INVALID_ID;
        return false;
    };
    if (pNode == nullptr) {
        m_pLogWriter->writeError("%s: Unassigned pointer detected.\n", "CreateElement");
        return fail();
    }
    GenApi::CValuePtr pValue(pNode);
    if (!pValue.IsValid()) {
        m_pLogWriter->writeError("%s: Node %s is not a value node.\n", "CreateElement", pNode->GetName().c_str());
        return fail();
    }
    const std::string nodeName = pNode->GetName();
    // Grows with each step and goes into the error messages, so a log entry such as
    // "Gain;IFloat;Min=0,Max=24" shows how far the creation came. Text appended before a tree call
    // names the numbers that the call was given.
    std::ostringstream info;
    // The handle and the name are declared outside the try block because the catch blocks need
    // them to remove a component that was already registered.
    HOBJ hComponent = INVALID_ID;
    std::string componentName;
    try {
        const HOBJ hTargetList = treecalls::listOf(hList);
        const uint32_t flags = GetComponentFlagsFromNode(pNode);
        componentName = name.empty() ? nodeName : name;
        info << nodeName << ";";
        // This test precedes any registration, so a skipped node leaves nothing behind. The
        // ignored names are compared with the component's name, which is the caller's name if one
        // was passed and the node's name otherwise.
        if (((flags & cfNotImplemented) != 0 && !m_boCreateNotImplementedFeatures) ||
            GetIgnoredFeatureNames().count(componentName) != 0) {
            if (phComponent)
                *phComponent = INVALID_ID;
            return true;
        }
        const bool isReadable = GenApi::IsReadable(pNode->GetAccessMode());
        // The inner try block is there for EValTooLarge alone: that error costs a warning, and the
        // component made so far still gets its documentation and callbacks below. Any other
        // exception passes to the outer handlers, which remove the component.
        try {
            switch (pNode->GetPrincipalInterfaceType()) {
            case GenApi::intfIInteger: {
                GenApi::CIntegerPtr pInteger(pNode);
                hComponent = treecalls::registerProp(hTargetList, componentName.c_str(), treecalls::kTypeInt64, flags,
                                                     position, integerFormat(pInteger->GetRepresentation()));
                const int64_t maximum = GetIntegerNodeMax(pInteger);
                const int64_t minimum = GetIntegerNodeMin(pInteger);
                const int64_t increment = GetIntIncOrDefault(pInteger);
                // All three limits are noted before the first of them is written, so an error
                // during the writes is logged with the complete range. The limits are stored even
                // if the node cannot be read; the value is not.
                info << "IInteger;Min=" << minimum << ",Max=" << maximum << ",Inc=" << increment;
                treecalls::writeInt64(hComponent, maximum, treecalls::kLimitMaximum);
                treecalls::writeInt64(hComponent, minimum, treecalls::kLimitMinimum);
                treecalls::writeInt64(hComponent, increment, treecalls::kLimitStepWidth);
                if (isReadable) {
                    // Each valid value enters the dictionary under its own decimal text, 8 as "8".
                    // With an empty list this loop adds no entry, and just the limits describe the
                    // property.
                    for (const int64_t validValue : pInteger->GetListOfValidValues(true)) {
                        info << validValue << ",";
                        treecalls::addTranslation(hComponent, std::to_string(validValue).c_str(), validValue);
                    }
                    // The two false arguments switch off verification and allow the node map's
                    // cache to answer, so creating many elements need not cost a device access for
                    // each value.
                    const int64_t value = pInteger->GetValue(false, false);
                    info << ",Val=" << value;
                    treecalls::writeInt64(hComponent, value, kValueIndexCurrent);
                    treecalls::writeInt64(hComponent, value, kValueIndexDefault);
                }
                break;
            }
            case GenApi::intfIFloat: {
                GenApi::CFloatPtr pFloat(pNode);
                hComponent = treecalls::registerProp(hTargetList, componentName.c_str(), treecalls::kTypeDouble, flags,
                                                     position, "%.3f");
                const double minimum = GetFloatMinOrDefault(pFloat);
                const double maximum = GetFloatNodeMax(pFloat);
                info << "IFloat;Min=" << minimum << ",Max=" << maximum;
                treecalls::writeDouble(hComponent, maximum, treecalls::kLimitMaximum);
                treecalls::writeDouble(hComponent, minimum, treecalls::kLimitMinimum);
                if (IsFloatReadable(pFloat)) {
                    for (const double validValue : pFloat->GetListOfValidValues(true)) {
                        info << validValue << ",";
                        // The dictionary takes 64-bit integers, so the bits of the double are
                        // passed on unchanged: 0.5 travels as 0x3fe0000000000000. A numeric cast
                        // would turn it into 0.
                        treecalls::addTranslation(hComponent, doubleText(validValue).c_str(),
                                                  std::bit_cast<int64_t>(validValue));
                    }
                    // A float node may have no increment, and GetInc may be asked only if HasInc
                    // confirms one. Without it, no step width is written.
                    if (pFloat->HasInc()) {
                        const double increment = pFloat->GetInc();
                        info << ",Inc=" << increment;
                        treecalls::writeDouble(hComponent, increment, treecalls::kLimitStepWidth);
                    }
                    const double value = pFloat->GetValue(false, false);
                    info << ",Val=" << value;
                    treecalls::writeDouble(hComponent, value, kValueIndexCurrent);
                    treecalls::writeDouble(hComponent, value, kValueIndexDefault);
                }
                break;
            }
            case GenApi::intfIBoolean: {
                GenApi::CBooleanPtr pBoolean(pNode);
                hComponent = treecalls::registerProp(hTargetList, componentName.c_str(), treecalls::kTypeInt32, flags,
                                                     position, "");
                treecalls::addTranslation(hComponent, "0", 0);
                treecalls::addTranslation(hComponent, "1", 1);
                info << "IBoolean;";
                if (isReadable) {
                    const int32_t value = pBoolean->GetValue(false, false) ? 1 : 0;
                    info << "Val=" << value;
                    treecalls::writeInt32(hComponent, value, kValueIndexCurrent);
                    treecalls::writeInt32(hComponent, value, kValueIndexDefault);
                }
                break;
            }
            case GenApi::intfIEnumeration: {
                GenApi::CEnumerationPtr pEnum(pNode);
                hComponent = treecalls::registerProp(hTargetList, componentName.c_str(), treecalls::kTypeInt64,
                                                     flags | cfShouldBeDisplayedAsEnumeration, position, "");
                info << "IEnumeration;";
                GenApi::gcstring_vector symbolics;
                pEnum->GetSymbolics(symbolics);
                // The dictionary has to be complete before the current value is tested below,
                // because dictionaryAllowsInt64 judges the value by these entries.
                for (const std::string& symbolic : symbolics) {
                    GenApi::CEnumEntryPtr pEntry(pEnum->GetEntryByName(symbolic));
                    const std::string entrySymbolic = pEntry->GetSymbolic();
                    const int64_t entryValue = pEntry->GetValue();
                    info << entrySymbolic << "(" << entryValue << "),";
                    treecalls::addTranslation(hComponent, entrySymbolic.c_str(), entryValue);
                }
                if (isReadable) {
                    const int64_t value = pEnum->GetIntValue(false, false);
                    info << "Val=" << value;
                    // The value is tested before it is written, so that one outside the dictionary
                    // costs a warning and not the whole property. With entries 0 and 1 and a
                    // current value of 5, the property is created with its dictionary but without
                    // this value.
                    if (dictionaryAllowsInt64(hComponent, value)) {
                        treecalls::writeInt64(hComponent, value, kValueIndexCurrent);
                        treecalls::writeInt64(hComponent, value, kValueIndexDefault);
                    } else {
                        m_pLogWriter->writeWarning(
                            "%s: Feature %s has a current value of %ld which is not part of the valid enum range.\n",
                            "CreateElement", nodeName.c_str(), static_cast<long>(value));
                    }
                }
                break;
            }
            case GenApi::intfIString: {
                hComponent = treecalls::registerProp(hTargetList, componentName.c_str(), treecalls::kTypeString, flags,
                                                     position, "");
                info << "IString;";
                if (isReadable) {
                    const std::string text = pValue->ToString(false, false);
                    info << "Val=" << text;
                    treecalls::writeString(hComponent, text, kValueIndexCurrent);
                }
                break;
            }
            case GenApi::intfIRegister: {
                GenApi::CRegisterPtr pRegister(pNode);
                hComponent = treecalls::registerProp(hTargetList, componentName.c_str(), treecalls::kTypeString, flags,
                                                     position, "");
                info << "IRegister;";
                if (isReadable) {
                    const int64_t length = pRegister->GetLength();
                    // The length is checked before the buffer is allocated. The break leaves only
                    // the switch: the property stays, without a value, and still gets its
                    // documentation and callbacks.
                    if (length <= 0 || length > kMaxMirroredRegisterLengthBytes) {
                        m_pLogWriter->writeWarning("%s: Register %s has a length of %ld bytes; it is mirrored "
                                                   "without a value.\n",
                                                   "CreateElement", nodeName.c_str(), static_cast<long>(length));
                        break;
                    }
                    std::vector<uint8_t> bytes(static_cast<size_t>(length));
                    pRegister->Get(bytes.data(), length, false, false);
                    adaptervalues::writeBinary(hComponent, bytes);
                    treecalls::setUIntParam(hComponent, pidMaxBinaryDataSize, prtUInt, static_cast<uint32_t>(length));
                    info << "Val=" << readPropertyValueAsText(hComponent, "", kValueIndexCurrent);
                }
                break;
            }
            case GenApi::intfICommand: {
                info << "ICommand;";
                // A command is registered under its node name with "@i" appended, as in
                // "AcquisitionStart@i"; a name passed by the caller is not used for it. Resetting
                // componentName makes a later removal message name the node.
                componentName = nodeName;
                const std::string methodName = std::string(nodeName).append("@i");
                const auto custom = m_featureWriteHooks.find(nodeName);
                // A hook registered for this name takes the place of CommandMethod instead of
                // running in addition to it. It is looked up here once, so it must be registered
                // before the element is created.
                if (custom != m_featureWriteHooks.end()) {
                    const FeatureWriteHook& desc = *custom->second;
                    hComponent = RegisterMethod(hTargetList, methodName, desc.pFunction, desc.pParams.get(),
                                                static_cast<size_t>(desc.paramCount), flags, position);
                } else {
                    // The adapter passes itself as the method's only parameter, so this object has
                    // to outlive the registered method.
                    const ParamRecord self = treecalls::pointerRecord(this);
                    hComponent = RegisterMethod(hTargetList, methodName, &GenICamAdapter::CommandMethod, &self, 1,
                                                flags, position);
                }
                break;
            }
            default:
                m_pLogWriter->writeWarning("%s: Unsupported node(%s) ignored.\n", "CreateElement", nodeName.c_str());
                // Nothing has been registered on this path, so there is no component to remove.
                return fail();
            }
        } catch (const EValTooLarge& error) {
            m_pLogWriter->writeWarning("%s: %s(%d) while accessing node %s(collected feature info so far: %s).\n",
                                       "CreateElement", error.getErrorString().c_str(), error.getErrorCode(),
                                       nodeName.c_str(), info.str().c_str());
        }

        if (hComponent != INVALID_ID && treecalls::hasComponentAt(hComponent)) {
            CopyNodeDocumentation(hComponent, pNode);
            if (boAttachNode) {
                ParamRecord userData{};
                userData.type = prtPointer;
                // The pointer is stored as IValue* because NodeOfComponent casts the untyped
                // pointer back to exactly that type. Storing the INode* could give another
                // address, as the two are separate interfaces of one object.
                userData.value.ptrRep = static_cast<GenApi::IValue*>(pValue);
                treecalls::check(hComponent,
                                 zvCompSetParam(hComponent, pidSharedUserData, &userData, 1, treecalls::kCallerFlag));
            }
            // The callbacks come last, so the initial values above are stored before the handlers
            // are attached. RegisterNodeCallback throws for a node that already has a callback, so
            // a second element for the same node must be created with boRegisterCallbacks false.
            if (boRegisterCallbacks) {
                RegisterNodeCallback(pNode, hComponent);
                treecalls::check(hComponent,
                                 zvCompAttachCallback(hComponent, *m_phOnRefreshCallback, treecalls::kCallerFlag));
                // The refresh callback goes to methods as well as properties. The read callback,
                // and the changed callback if a handler was passed, go to properties only.
                const uint32_t componentType = treecalls::getParam(hComponent, pidType).value.uintRep;
                if ((componentType & ctProp) != 0) {
                    treecalls::check(hComponent, zvCompAttachCallback(hComponent, *m_phOnPropertyReadCallback,
                                                                      treecalls::kCallerFlag));
                    if (treecalls::hasComponentAt(hChangedHandler))
                        treecalls::check(hComponent, zvCompRegisterCallback(hComponent, hChangedHandler, ctChanged,
                                                                            treecalls::kCallerFlag));
                }
            }
        }
    } catch (const Ezv& error) {
        m_pLogWriter->writeError("%s: %s(%d) Info: %s.\n", "CreateElement", error.getErrorString().c_str(),
                                 error.getErrorCode(), info.str().c_str());
        // The component goes before the failure is returned, so the list does not keep a property
        // with half of its settings and the caller gets no handle to it.
        RemoveHalfMadeComponent(hComponent, componentName);
        return fail();
    } catch (const GenICam::GenericException& exception) {
        const std::string context = std::string(" Info: ").append(info.str()).append(".");
        LogGenICamException(exception, "CreateElement", __LINE__, *m_pLogWriter, context);
        RemoveHalfMadeComponent(hComponent, componentName);
        return fail();
    }
    if (phComponent)
        *phComponent = hComponent;
    // Only elements that reach this point are counted, not skipped or failed ones. The write count
    // is reset after the initial values were stored, so it starts fresh for later writes.
    ++m_createdElementCount;
    ResetPropertyWriteCount(hComponent);
    return true;
}

// Runs inside the catch blocks of CreateElement, so it must keep tree errors to itself: one that
// escaped would leave CreateElement in place of its false result. If the failure came before
// registration, the handle leads to no component and nothing happens.
void GenICamAdapter::RemoveHalfMadeComponent(HOBJ hComponent, const std::string& componentName)
{
    try {
        if (treecalls::hasComponentAt(hComponent))
            CComponentAccessor(hComponent).unregister();
    } catch (const Ezv& error) {
        m_pLogWriter->writeError("%s: Cannot remove %s(%s(%d)).\n", "CreateElement", componentName.c_str(),
                                 error.getErrorString().c_str(), error.getErrorCode());
    }
}

} // namespace zv
