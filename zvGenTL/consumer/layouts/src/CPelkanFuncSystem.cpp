// The classic layout's system lists and settings, and its setting lists in the wrapper header.
#include "gentlconsumer/CPelkanFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlcodegen/classCollection.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/componentFlagSets.h"
#include "kelvane/kelvane.h"

#include <string>

namespace zv {
namespace {

using namespace treecalls;

// Category index of "TransportLayerControl".
constexpr int kTransportLayerCategoryIndex = 7;
constexpr uint32_t kFlagsBinary = kFlagsWritable | cfContainsBinaryData;

// The properties whose write access the acquisition locks, with their fallback names.
struct TLParamName
{
    const char* pName;
    const char* pFallback;
};

constexpr TLParamName kTLParamNames[CPelkanFunc::kTLParamCount] = {
    {"GevSCPInterfaceIndex", ""}, {"GevSCPHostPort", ""},   {"GevSCPSFireTestPacket", ""},
    {"GevSCPSDoNotFragment", ""}, {"GevSCPSBigEndian", ""}, {"GevSCPSPacketSize", ""},
    {"GevSCDA", ""},              {"GevSCPD", ""},          {"zvGevSCBW", "GevSCBW"},
    {"zvGevSCBWControl", "GevSCBWControl"},
};

void setDisallowSerialize(HOBJ hList)
{
    if (hList != INVALID_ID && hasComponentAt(hList))
        setFlag(hList, cfDisallowSerialize, true);
}

// The component of name in the list hListEntry, -1 when it holds none. An invalid list throws.
HOBJ entryNamed(HOBJ hListEntry, const char* pName)
{
    return CComponentAccessor(hListEntry).findComponent(pName, 0, -1);
}

HOBJ registerText(HOBJ hList, const char* pName, uint32_t flags, uint32_t index, const char* pDocString)
{
    const HOBJ hProp = registerProp(hList, pName, kTypeString, flags, index, "");
    writeString(hProp, "");
    if (pDocString != nullptr)
        setDocString(hProp, pDocString);
    return hProp;
}

} // namespace

void CPelkanFunc::RegisterSystemSettings()
{
    try {
        CreateCustomSystemElementsSteps();
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: ERROR!!! An exception occurred: %s(%d)\n", "CreateCustomSystemElements",
                                  e.getErrorString().c_str(), e.getErrorCode());
        for (HOBJ* phList : {&m_hGenTLList, &m_hTransportLayerList, &m_hFileExchangeList}) {
            try {
                CComponentAccessor(*phList).deleteList();
            } catch (const Ezv&) {
                // A list that cannot go any more must not hide the error being reported.
            }
            *phList = INVALID_ID;
        }
        throw;
    }
}

void CPelkanFunc::CreateCustomSystemElementsSteps()
{
    CGenTLFunc::RegisterSystemSettings();
    const HOBJ hSystem = GetDriver()->GetSystemList();
    if (hSystem == INVALID_ID)
        throw EInvalidListID();
    m_hGenTLList = CComponentAccessor(hSystem).createList("GenTL", 0, kListReadWriteNoSerialize, kSystemGenTLIndex);
    GetStreamChannels().ForEach(
        [this](StreamChannelData& channel, uint32_t) { channel.CreateFeatureTree(0, m_hGenTLList); });

    m_hTransportLayerList =
        GetGenICamAdapter()->CreateCategoryList(hSystem, kTransportLayerCategoryIndex, GetPropertyChangedStub(),
                                                "TransportLayer", kSystemTransportLayerIndex, {});
    if (m_hTransportLayerList == INVALID_ID)
        throw EFeatureNotAvailable("The device has no category 'TransportLayerControl', which the 'DeviceSpecific' "
                                   "interface layout needs");
    setDisallowSerialize(m_hTransportLayerList);

    for (size_t i = 0; i < kTLParamCount; ++i) {
        HOBJ hFound = entryNamed(m_hTransportLayerList, kTLParamNames[i].pName);
        if (hFound == INVALID_ID && *kTLParamNames[i].pFallback != '\0')
            hFound = entryNamed(m_hTransportLayerList, kTLParamNames[i].pFallback);
        m_tlParamIndex[i] = static_cast<uint16_t>(hFound & kIndexMask);
    }

    RegisterAcquisitionModeProperty(listOf(GetDriver()->GetSystemTemplate()), kSystemAcquisitionModeIndex);
    m_hFileExchangeList = CreateFileExchangeList();
    setDisallowSerialize(GetGenICamAdapter()->CreateListFromCategory(
        hSystem, "DeviceSpecificParameters", GetPropertyChangedStub(), "DeviceSpecificParameters",
        kSystemDeviceSpecificParametersIndex, {}));
    setDisallowSerialize(GetGenICamAdapter()->CreateListFromCategory(
        hSystem, "AdvancedSettings", GetPropertyChangedStub(), "AdvancedSettings", kSystemAdvancedSettingsIndex, {}));
}

HOBJ CPelkanFunc::CreateFileExchangeList()
{
    const HOBJ hBase = GetDriver()->GetSystemTemplate();
    if (hBase == INVALID_ID)
        throw EInvalidListID();
    const HOBJ hEntry = CComponentAccessor(hBase).createList("FileExchange", 0, kListReadWrite, kSystemFileExchangeIndex);
    const HOBJ hList = listOf(hEntry);

    const HOBJ hSource = registerText(hList, "SourceFileName", kFlagsWritable, kFileExchangeSourceFileName,
                                      "The name and full path of for the source file");
    setUIntParam(hSource, pidRepresentation, prtRepresentation, crFileName);
    const HOBJ hDestination =
        registerText(hList, "DestinationFileName", kFlagsWritable, kFileExchangeDestinationFileName,
                     "The name and full path for the destination file");
    setUIntParam(hDestination, pidRepresentation, prtRepresentation, crFileName);

    const HOBJ hMode = registerProp(hList, "TransferMode", kTypeInt32, kFlagsWritable, kFileExchangeTransferMode, "");
    addTranslation(hMode, "Binary", 1);
    addTranslation(hMode, "Text", 0);
    writeInt32(hMode, 1);

    registerProp(hList, "TransferBuffer", kTypeString, kFlagsBinary, kFileExchangeTransferBuffer, "");
    registerText(hList, "ExecutionCommand", kFlagsWritable, kFileExchangeExecutionCommand,
                 "The command to execute on the device");

    struct MethodEntry
    {
        const char* pName;
        ZvMethodFunction pFunction;
        uint32_t index;
        const char* pDocString;
    };
    const MethodEntry methods[] = {
        {"DoFileUpload@i", &CPelkanFunc::DoFileUploadCall, kFileExchangeDoFileUpload,
         "Calling this function will upload the file selected by the SourceFileName property to the device and will "
         "store the file under the path and name as selected by the DestinationFileName property as seen from the "
         "device"},
        {"DoFileDownload@i", &CPelkanFunc::DoFileDownloadCall, kFileExchangeDoFileDownload,
         "Calling this function will download the file selected by the SourceFileName property from the device and "
         "will store the file under the path and name as selected by the DestinationFileName as seen from the host "
         "computer"},
        {"DoInstallFile@i", &CPelkanFunc::DoInstallFileCall, kFileExchangeDoInstallFile,
         "Calling this function will try to install the file selected by the property DestinationFileName on the "
         "device"},
        {"DoExecuteFile@i", &CPelkanFunc::DoExecuteFileCall, kFileExchangeDoExecuteFile,
         "Calling this function will try to execute the command selected by the property ExecutionCommand on the "
         "device"},
        {"DoFirmwareUpdate@i", &CPelkanFunc::DoFirmwareUpdateCall, kFileExchangeDoFirmwareUpdate,
         "Calling this function will try to upload and install the firmware file selected by the SourceFileName "
         "property on the device"},
    };
    for (const MethodEntry& method : methods) {
        const HOBJ hMethod = registerMethod(hList, method.pName, method.pFunction, this, kMethodFlags, method.index);
        setDocString(hMethod, method.pDocString);
    }

    const HOBJ hLastResult =
        registerProp(hList, "LastResult", kTypeString, kFlagsReadOnly, kFileExchangeLastResult, "");
    writeString(hLastResult, "No error");

    if (hasComponentAt(hEntry)) {
        setVisibility(hEntry, cvExpert);
        for (HOBJ h = firstEntryOf(hEntry); h != INVALID_ID && hasComponentAt(h); h = getHandleParam(h, pidNextSibling))
            setVisibility(h, cvExpert);
    }
    return hEntry;
}

int CPelkanFunc::UpdateSystemSettings(HOBJ hSystemList)
{
    std::string text;
    try {
        const int result = CGenTLFunc::UpdateSystemSettings(hSystemList);
        const HOBJ hFirst = firstEntryOf(hSystemList);
        const HOBJ hMode = hFirst == INVALID_ID ? INVALID_ID : entryOf(hFirst, kSystemAcquisitionModeIndex);
        const int32_t mode = readInt32(hasComponentAt(hMode) ? hMode : INVALID_ID);
        const GenApi::CEnumerationPtr& pMode = GetMandatoryFeatures().m_pAcquisitionMode;
        if (IsNodeWritable(pMode))
            pMode->SetIntValue(static_cast<int64_t>(mode), true);
        return result;
    } catch (const Ezv& e) {
        text = sprintf("ERROR: %s(%d)", e.getErrorString().c_str(), e.getErrorCode());
        GetLogWriter().writeError("%s(%d): %s.\n", "UpdateSystemSettings", __LINE__, text.c_str());
        kelvaneSetLastError(kDmrExecutionFailed, text.c_str());
        return e.getErrorCode();
    } catch (const GenICam::GenericException& e) {
        text = e.GetDescription();
        GetLogWriter().writeError("%s(%d): %s.\n", "UpdateSystemSettings", __LINE__, text.c_str());
        kelvaneSetLastError(kDmrInternalError, text.c_str());
        return kDmrInternalError;
    }
}

void CPelkanFunc::WriteSettingListCode(CodeGenerationData& output)
{
    AddSystemSettingsLayoutClasses(*this, GetDriver()->GetSystemList(), output);
}

} // namespace zv
