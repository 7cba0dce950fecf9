// Saving and loading settings of the "GenICam" layout: feature bags, legacy and unrolled settings.
#include "gentlconsumer/CGenICamFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/GenTLPortRemoteDevice.h"
#include "gentlconsumer/componentFlagSets.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneSettings.h"

#include <genapi/CFeatureBag.h>
#include <genapi/CFeatureBagger.h>

#include <sstream>
#include <string>
#include <vector>

namespace zv {

// Saves and loads settings through temporary copies of the setting list, in which the GenICam
// sub-list is replaced by another form of the same features. SaveSettings writes the node map as
// text into one property of such a copy and exports the copy. LoadSettings compares the stored
// content descriptor with the driver's: on a match the text goes back to the device through the
// GenApi bag classes, otherwise an unrolled list is loaded and its values are written to the live
// features one by one. Both refuse while the device reports its transport-layer parameters as
// locked.
const std::string CGenICamFunc::FeatureBagPropertyName = "GenICamFeatureBag_91473E04-B76B-422d-8F52-A5D5A768C984";

namespace {

using namespace treecalls;

// These two bits of the storage flags make SaveSettings use the bagger instead of a single feature
// bag.
constexpr unsigned kBaggerUserSets = 0x80000;
constexpr unsigned kBaggerSequencerSets = 0x40000;
// Added to the caller's flags in every updateFromFile call of the two load paths.
constexpr unsigned kUpdateFlag = 0x8000;
constexpr uint32_t kComponentTypeList = 0x20000;
// Size of the first attempt in valueText; longer values cost a second call.
constexpr size_t kValueTextStart = 8192;
// A stored setting's descriptor is short; a bigger answer is no descriptor.
constexpr size_t kMaxDescriptorBytes = 64 * 1024;

bool isList(HOBJ hObj)
{
    // The list type is a bit in the type code, so it is tested with a mask and not by equality.
    return (getParam(hObj, pidType).value.uintRep & kComponentTypeList) != 0;
}

std::string nameOf(HOBJ hObj)
{
    return CComponentAccessor(hObj).getStringParam(pidName);
}

// The component of name directly in the list behind hListEntry; INVALID_ID when it holds none.
HOBJ childNamed(HOBJ hListEntry, const std::string& name)
{
    return CComponentAccessor(hListEntry).findComponent(name, 0, 1);
}

// Whether hProp takes text as its value 0.
bool acceptsText(HOBJ hProp, const std::string& text)
{
    ZvValSlot slot{};
    // The slot only borrows the text, which must stay alive until the validation has returned.
    slot.textVal = text.c_str();
    const ZvValBufferView view{kTypeString, 1, &slot};
    // A refusal shows as a nonzero code, so the caller can skip a value that does not fit before
    // trying to write it.
    return zvPropValidateVal(hProp, &view, 0, 1, nullptr, 0, kCallerFlag) == 0;
}

// The value of hProp as text, whatever its length.
std::string valueText(HOBJ hProp)
{
    std::vector<char> buffer(kValueTextStart, '\0');
    for (;;) {
        // Set again in each round because the call overwrites it with the size it needs.
        size_t size = buffer.size();
        const int code = zvPropGetValAsStringEx(hProp, "", buffer.data(), &size, 0, kCallerFlag);
        if (code == 0)
            return std::string(buffer.data());
        // -2031: the buffer is too small; size holds the size needed.
        if (code != -2031 || size <= buffer.size())
            throwPropertyTreeError(hProp, code);
        // The next round uses exactly the size asked for: if 8192 is too small and the answer is
        // 20000, the buffer becomes 20000 characters.
        buffer.assign(size, '\0');
    }
}

// Switches the remote port's error reporting off for its lifetime.
class PortErrorReportingScope
{
public:
    // A null port is accepted and turns the whole scope into a no-op.
    explicit PortErrorReportingScope(GenTLPort* pPort) : m_pPort(pPort)
    {
        if (m_pPort != nullptr)
            m_pPort->SetReportErrors(false);
    }
    // Reporting is switched on whatever it was before, so these scopes must not be nested: the
    // inner one would end the silence of the outer.
    ~PortErrorReportingScope()
    {
        if (m_pPort != nullptr)
            m_pPort->SetReportErrors(true);
    }
    // Copying is ruled out because the end of a copy would switch reporting on too early.
    PortErrorReportingScope(const PortErrorReportingScope&) = delete;
    PortErrorReportingScope& operator=(const PortErrorReportingScope&) = delete;

private:
    GenTLPort* m_pPort;
};

// Deletes a temporary list on every way out.
struct TemporaryList
{
    // Passed by reference to the functions that make the copy, which set it as soon as the copy
    // exists; the list is therefore deleted even when a later step throws.
    HOBJ hList = INVALID_ID;
    ~TemporaryList()
    {
        try {
            // Runs even when no list was made. An Ezv must not leave the destructor, since that
            // would end the program while another exception is under way.
            CComponentAccessor(hList).deleteList();
        } catch (const Ezv&) {
            // The outcome being reported matters more than a copy that cannot go.
        }
    }
};

} // namespace

// Asks for the size first and for the text in a second call. The descriptor argument is changed
// only when 0 is returned.
int GetSettingContentDescriptor(const std::string& name, std::string& descriptor, unsigned int storageFlags, int scope)
{
    size_t size = 0;
    int code = zvSettingGetContentDescriptor(name.c_str(), storageFlags, scope, nullptr, &size, kCallerFlag);
    if (code != 0)
        return code;
    // An empty answer and one above 64 KiB both return -2034 before anything is allocated.
    if (size == 0 || size > kMaxDescriptorBytes)
        return -2034;
    // The extra zero byte ends the string even if the call fills all of the size it reported.
    std::vector<char> buffer(size + 1, '\0');
    code = zvSettingGetContentDescriptor(name.c_str(), storageFlags, scope, buffer.data(), &size, kCallerFlag);
    if (code != 0)
        return code;
    descriptor.assign(buffer.data());
    return 0;
}

// Asks the device's node and not m_boTLParamsLocked, so a lock that was not set through this
// object is noticed too. Without the node the parameters count as unlocked.
bool CGenICamFunc::AreTLParamsLockedOnDevice() const
{
    const GenApi::CIntegerPtr& pNode = m_pTLParamNodes ? m_pTLParamNodes->m_pTLParamsLocked : GenApi::CIntegerPtr();
    if (!pNode)
        return false;
    // The value is read only in the two readable access modes; in any other mode the answer is
    // false.
    const GenApi::EAccessMode mode = pNode->GetAccessMode();
    return (mode == GenApi::RO || mode == GenApi::RW) && pNode->GetValue(false, false) != 0;
}

// Goes down the first entry twice, then finds Base by name and the camera list by its position. A
// missing Base throws EComponentNotFound. The result is the list's entry, so callers apply listOf
// to reach its contents.
HOBJ CGenICamFunc::FindSettingCameraList(HOBJ hSettingList)
{
    const HOBJ hFirst = firstEntryOf(hSettingList);
    const HOBJ hSettings = firstEntryOf(hFirst);
    const HOBJ hBase = childNamed(hSettings, "Base");
    if (hBase == INVALID_ID)
        throw EComponentNotFound("Base");
    return entryOf(listOf(hBase), kSettingCameraIndex);
}

HOBJ CGenICamFunc::CloneSettingWithoutGenICam(HOBJ hSettingList, HOBJ& hCopy)
{
    // The handle is stored in the caller's variable before anything else can throw, so the
    // caller's TemporaryList can delete the copy. The copy is placed in the driver's hidden list.
    hCopy = CComponentAccessor::cloneListInto(listOf(GetDriver()->GetHiddenList()), listOf(hSettingList), "",
                                              kFirstFreeIndex);
    const HOBJ hCamera = FindSettingCameraList(hCopy);
    const HOBJ hGenICam = childNamed(hCamera, "GenICam");
    // The copy carries the features in another form, so its own GenICam list goes; a setting
    // without one is accepted.
    if (hGenICam != INVALID_ID)
        CComponentAccessor(hGenICam).deleteList();
    return hCamera;
}

// Saving and loading both build their copy here. That gives the property the same name and place
// on both sides, so that the load can find what the save has written.
HOBJ CGenICamFunc::PrepareFeatureBagSetting(HOBJ hSettingList, HOBJ& hCopy)
{
    const HOBJ hCamera = CloneSettingWithoutGenICam(hSettingList, hCopy);
    const HOBJ hProp =
        registerProp(listOf(hCamera), FeatureBagPropertyName.c_str(), kTypeString, kFlagsWritable, kAppendIndex, "");
    setDocString(hProp, "This property contains all features that have been extracted from the GenICam description "
                        "file for this device in a GenApi compatible format");
    return hProp;
}

// Replaces the GenICam list in the copy by one that holds the selected features separately below
// each selector value, the form read by UpdateSettingFromUnrolledRepresentation.
void CGenICamFunc::PrepareUnrolledSetting(HOBJ hSettingList, HOBJ& hCopy)
{
    const HOBJ hCamera = CloneSettingWithoutGenICam(hSettingList, hCopy);
    const HOBJ hUnrolled = CComponentAccessor(hCamera).createList("GenICamUnrolled", 0, kListReadWrite, 0);
    CComponentAccessor(hUnrolled)
        .setDocString("This list contains all features that have been extracted from the GenICam description file of "
                      "the device")
        .setContentDescriptor("Features extracted from the GenICam description file of the device");
    // A copy of the adapter's set, so the names added below do not change the adapter's own list.
    std::set<std::string> excluded = GetGenICamAdapter()->GetIgnoredFeatureNames();
    excluded.insert({"TransportLayerControl", "FileAccessControl", "GenICamControl"});
    const std::set<std::string>& chunks = GetGenICamAdapter()->GetChunkInfoFeatureNames();
    excluded.insert(chunks.begin(), chunks.end());
    // Polling is off while the lists are built. The value returned here decides what is set again
    // on both ways out, with and without an exception.
    const bool wasDisabled = GetGenICamAdapter()->SetPollingEnabled(false);
    try {
        GetGenICamAdapter()->CreateFeatureListsFromRootCategories(hUnrolled, GetPropertyChangedStub(), true, excluded);
    } catch (...) {
        GetGenICamAdapter()->SetPollingEnabled(!wasDisabled);
        throw;
    }
    GetGenICamAdapter()->SetPollingEnabled(!wasDisabled);
}

// Does more than log: any error in the list ends in ECantSerializeData, so the caller goes on only
// with an empty list.
void CGenICamFunc::LogFeatureBagErrors(const GenApi::gcstring_vector& errors)
{
    if (errors.empty())
        return;
    std::string joined;
    for (const auto& error : errors) {
        joined += error.c_str();
        joined += '\n';
    }
    GetLogWriter().writeInformation("%s: Loading from the feature bag resulted in the following errors: %s.\n",
                                    "LogFeatureBagErrors", joined.c_str());
    throw ECantSerializeData("Failed to load setting (GenApi runtime error): " + joined, false);
}

// Writes the entries from hFirst onwards to the features of the same name under hDestination.
// Plain values are copied, plain lists are descended into, and selectors are worked through value
// by value. For a selector with the lists Red and Blue that each hold Gain, the order is Red,
// Gain, Blue, Gain and at last the selector's earlier value.
void CGenICamFunc::UpdateSettingFromUnrolledRepresentation(HOBJ hDestination, HOBJ hFirst)
{
    for (HOBJ hEntry = hFirst; hEntry != INVALID_ID && hasComponentAt(hEntry);
         hEntry = getHandleParam(hEntry, pidNextSibling)) {
        const std::string name = nameOf(hEntry);
        const HOBJ hTarget = CComponentAccessor(hDestination).findComponent(name, 0, -1);
        if (hTarget == INVALID_ID) {
            GetLogWriter().writeError("%s: Internal error! Feature %s detected, that can only be found in the "
                                      "unrolled representation of the setting. Skipped.\n",
                                      "UpdateSettingFromUnrolledRepresentation", name.c_str());
            continue;
        }
        // The feature's GenApi object is kept as user data of the component, and the cast relies
        // on its being stored as IValue. A component without it is handled as no selector.
        auto* pValue = static_cast<GenApi::IValue*>(getParam(hTarget, pidSharedUserData).value.ptrRep);
        GenApi::CSelectorPtr pSelector(pValue != nullptr ? pValue->GetNode() : nullptr);
        if (!pSelector || !pSelector->IsSelector()) {
            if (isList(hEntry)) {
                // The destination stays the same on the way down, because features are found by
                // name and not by a matching path.
                UpdateSettingFromUnrolledRepresentation(hDestination, firstEntryOf(hEntry));
            } else {
                const std::string text = valueText(hEntry);
                // A value the feature refuses is left out without a log entry, and the feature
                // keeps what it had.
                if (acceptsText(hTarget, text))
                    writeString(hTarget, text);
            }
            continue;
        }
        // Walking the values below changes the selector, so its present value is kept to be
        // written back.
        const std::string saved = valueText(hTarget);
        for (HOBJ hValue = firstEntryOf(hEntry); hValue != INVALID_ID && hasComponentAt(hValue);
             hValue = getHandleParam(hValue, pidNextSibling)) {
            // Each child list is named after a selector value. The selector must be set before the
            // features below are written, since they then stand for that value.
            writeString(hTarget, nameOf(hValue));
            for (HOBJ hSelected = firstEntryOf(hValue); hSelected != INVALID_ID && hasComponentAt(hSelected);
                 hSelected = getHandleParam(hSelected, pidNextSibling)) {
                if (isList(hSelected)) {
                    // A list below a selector value is handled while this value is still set, so
                    // its features are written for the same selection.
                    UpdateSettingFromUnrolledRepresentation(hDestination, firstEntryOf(hSelected));
                    continue;
                }
                const std::string selectedName = nameOf(hSelected);
                const HOBJ hFeature = CComponentAccessor(hDestination).findComponent(selectedName, 0, -1);
                if (hFeature == INVALID_ID) {
                    GetLogWriter().writeError("%s: Internal error! Feature %s (selected by %s) detected, that can "
                                              "only be found in the unrolled representation of the setting. "
                                              "Skipped.\n",
                                              "UpdateSettingFromUnrolledRepresentation", selectedName.c_str(),
                                              name.c_str());
                    continue;
                }
                const std::string text = valueText(hSelected);
                if (acceptsText(hFeature, text))
                    writeString(hFeature, text);
            }
        }
        // Puts the selector back once all its values are done; otherwise it would stay on the last
        // one in the list.
        writeString(hTarget, saved);
    }
}

// Works on a clone, so the list passed in keeps its GenICam entry. A locked device and a failed
// clone are reported by return code; GenICam errors become ECantSerializeData and other framework
// errors reach the caller as they are.
int CGenICamFunc::SaveSettings(HOBJ hList, const std::string& name, unsigned int storageFlags, int scope)
{
    if (AreTLParamsLockedOnDevice()) {
        const char* pText = "This device interface layout(GenICam) does not support exporting of a setting while "
                            "transport layer specific parameters are locked";
        GetLogWriter().writeError("%s(%d): %s.\n", "SaveSettings", __LINE__, pText);
        kelvaneSetLastError(kDmrExecutionProhibited, pText);
        return kDmrExecutionProhibited;
    }
    // Declared outside the try blocks because the copy must live until the export is done.
    TemporaryList copy;
    HOBJ hProp = INVALID_ID;
    try {
        hProp = PrepareFeatureBagSetting(hList, copy.hList);
    } catch (const Ezv&) {
        // An error after the copy was made is passed on. One raised before it leaves the handle
        // invalid and leads to kDmrFeatureNotAvailable below.
        if (copy.hList != INVALID_ID)
            throw;
    }
    if (copy.hList == INVALID_ID || !hasComponentAt(copy.hList)) {
        const char* pText = "Internal error: This branch should be unreachable as only during load operations the "
                            "old backward compatible setting entry point will be used";
        GetLogWriter().writeError("%s(%d): %s.\n", "SaveSettings", __LINE__, pText);
        kelvaneSetLastError(kDmrFeatureNotAvailable, pText);
        return kDmrFeatureNotAvailable;
    }
    try {
        std::ostringstream text;
        GenApi::INodeMap* pNodeMap = GetGenICamAdapter()->GetNodeMap()._GetNodeMap();
        // Without either flag a single bag is stored, otherwise the bagger with the requested
        // kinds of sets. The two write different text, which is why LoadFeatureBagSetting is
        // prepared for both.
        if ((storageFlags & (kBaggerUserSets | kBaggerSequencerSets)) == 0) {
            GenApi::CFeatureBag bag;
            const int64_t count = bag.StoreToBag(pNodeMap, -1, nullptr);
            GetLogWriter().writeInformation("%s: %ld entries have been stored in the feature bag.\n", "SaveSettings",
                                            static_cast<long>(count));
            text << bag;
        } else {
            GenApi::CFeatureBagger bagger;
            const size_t count = bagger.Bag(pNodeMap, true, (storageFlags & kBaggerUserSets) != 0,
                                            (storageFlags & kBaggerSequencerSets) != 0, -1);
            GetLogWriter().writeInformation("%s: %zu bags have been stored by the bagger.\n", "SaveSettings", count);
            text << bagger;
        }
        // The text must be in the property before the export, which writes the copy and not the
        // caller's list.
        writeString(hProp, text.str());
        CComponentAccessor(copy.hList).exportToFile(name, storageFlags, scope);
        return 0;
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, "SaveSettings", __LINE__, GetLogWriter());
        throw ECantSerializeData("Failed to save setting: " + FormatGenICamException(e, ""), false);
    }
}

int CGenICamFunc::LoadSettings(HOBJ hList, const std::string& name, unsigned int storageFlags, int scope)
{
    // Tested before the lock, so this list gets the same answer whether or not the device is
    // locked.
    if (nameOf(hList) == "Setting") {
        kelvaneSetLastError(kDmrFeatureNotAvailable, "Check for old way of storing settings detected. This interface "
                                                  "was not available at that time thus does not support it");
        return kDmrFeatureNotAvailable;
    }
    if (AreTLParamsLockedOnDevice()) {
        const char* pText = "This device interface layout(GenICam) does not support importing a setting while "
                            "transport layer specific parameters are locked";
        GetLogWriter().writeError("%s(%d): %s.\n", "LoadSettings", __LINE__, pText);
        kelvaneSetLastError(kDmrExecutionProhibited, pText);
        return kDmrExecutionProhibited;
    }
    // Picks the storage place for the descriptor query: 0x1000 by default, 0x4000 if that bit is
    // set, and bit 0x1 overrides both while keeping bit 0x2. So 0x2 alone gives 0x1000, 0x4000
    // gives 0x4000 and 0x4003 gives 0x3.
    unsigned int queryFlags = 0x1000;
    if ((storageFlags & 0x4000) != 0)
        queryFlags = 0x4000;
    if ((storageFlags & 0x1) != 0)
        queryFlags = (storageFlags & 0x2) | 0x1;
    std::string stored;
    // A descriptor that cannot be read counts as different, so such a setting goes the legacy way.
    const bool sameDescriptor =
        GetSettingContentDescriptor(name, stored, queryFlags, scope) == 0 &&
        stored == CComponentAccessor(GetDriver()->GetDriverData()).getStringParam(pidContentDescriptor);
    try {
        return sameDescriptor ? LoadFeatureBagSetting(hList, name, storageFlags, scope)
                              : LoadLegacySetting(hList, name, storageFlags, scope);
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, "LoadSettings", __LINE__, GetLogWriter());
        throw ECantSerializeData("Failed to load setting: " + FormatGenICamException(e, ""), false);
    }
}

int CGenICamFunc::LoadFeatureBagSetting(HOBJ hList, const std::string& name, unsigned int storageFlags, int scope)
{
    // The stored setting is applied twice: here to the live list for the ordinary properties, and
    // below to the copy, which has the property for the feature text.
    CComponentAccessor(hList).updateFromFile(name, storageFlags | kUpdateFlag, scope);
    TemporaryList copy;
    const HOBJ hProp = PrepareFeatureBagSetting(hList, copy.hList);
    CComponentAccessor(copy.hList).updateFromFile(name, storageFlags | kUpdateFlag, scope);
    // Stays in force over both attempts below and ends on return or exception.
    const PortErrorReportingScope quietPort(GetRemoteDevicePort());
    // Kept as a string because each attempt has to parse it from the start with a stream of its
    // own.
    const std::string text = CComponentAccessor(hProp).readString();
    GenApi::INodeMap* pNodeMap = GetGenICamAdapter()->GetNodeMap()._GetNodeMap();
    GenApi::gcstring_vector errors;
    try {
        GenApi::CFeatureBagger bagger;
        std::istringstream in(text);
        in >> bagger;
        bagger.UnBag(pNodeMap, false, &errors);
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, "LoadSettings", __LINE__, GetLogWriter());
        // The text may hold a single bag, as SaveSettings writes without the set flags. Errors
        // collected by the failed attempt must go, or LogFeatureBagErrors would reject a fallback
        // that worked.
        errors.clear();
        GenApi::CFeatureBag bag;
        std::istringstream in(text);
        in >> bag;
        // A GenICam exception from this second attempt is not caught here; LoadSettings turns it
        // into ECantSerializeData.
        bag.LoadFromBag(pNodeMap, false, &errors);
    }
    LogFeatureBagErrors(errors);
    return 0;
}

// The order matters: the descriptor is shortened first so that it can match the older stored form,
// then the live list and the unrolled copy are filled, and at last the unrolled values are written
// to the live features.
int CGenICamFunc::LoadLegacySetting(HOBJ hList, const std::string& name, unsigned int storageFlags, int scope)
{
    // The driver's descriptor in its legacy form for the load; the current form comes back on every way out.
    struct DescriptorScope
    {
        CDriver& driver;
        // Both the source of the shortened form and the text put back at the end.
        std::string current;
        ~DescriptorScope()
        {
            try {
                driver.SetDriverDataDescriptor(current);
            } catch (const Ezv&) {
                // Nothing better to do than keep the load's own outcome.
            }
        }
    } descriptor{*GetDriver(), CComponentAccessor(GetDriver()->GetDriverData()).getStringParam(pidContentDescriptor)};
    // When the marker is missing, find returns npos and substr keeps the whole text. With it,
    // "Device (interface layout:X)" becomes "Device " including the blank.
    const size_t layoutPart = descriptor.current.find("(interface layout:");
    GetDriver()->SetDriverDataDescriptor(descriptor.current.substr(0, layoutPart));

    CComponentAccessor(hList).updateFromFile(name, storageFlags | kUpdateFlag, scope);
    GetLogWriter().writeInformation(
        "%s: No FeatureBag content detected. Will attempt 'legacy' loading. This may cause some settings which are "
        "stored under selectors, not to be loaded as intended. See documentation for the 'loadSetting' function for "
        "details.\n",
        "LoadSettings");
    // Declared after the descriptor scope, so the copy is deleted before the current descriptor
    // comes back.
    TemporaryList copy;
    PrepareUnrolledSetting(hList, copy.hList);
    CComponentAccessor(copy.hList).updateFromFile(name, storageFlags | kUpdateFlag, scope);
    // Both feature lists are taken from position 0 of their camera list: the live one for writing,
    // the copy's unrolled one for reading.
    const HOBJ hDestination = entryOf(listOf(FindSettingCameraList(hList)), 0);
    const HOBJ hUnrolled = entryOf(listOf(FindSettingCameraList(copy.hList)), 0);
    UpdateSettingFromUnrolledRepresentation(hDestination, firstEntryOf(hUnrolled));
    return 0;
}

} // namespace zv
