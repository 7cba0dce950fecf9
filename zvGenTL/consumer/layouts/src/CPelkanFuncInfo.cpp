// The classic layout's information lists.
#include "gentlconsumer/CPelkanFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/GenICamAdapter.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "kelvane/kelvane.h"

#include <array>
#include <cstdint>
#include <string>

namespace zv {
namespace {

using namespace treecalls;

// Position of the "Camera" list in the driver's information list, used both when the list comes
// from the category and when it is created by hand.
constexpr uint32_t kInfoCameraIndex = 8;
constexpr uint32_t kFlagsInfo = cfReadAccess | cfFixedSize;
constexpr const char* kFunction = "CreateCustomInfoElements";

struct ColorModeEntry
{
    const char* pText;
    int32_t value;
};
// The values must match the results of classicColorMode, which are 0, 1, 2 and 4. There is no 3.
constexpr std::array<ColorModeEntry, 4> kColorModes{{{"Unknown", 0}, {"Grey", 1}, {"BayerMosaic", 2}, {"NearInfraRed", 4}}};
// Values 0 to 3 are the parities BayerParityFromPixelFormatNames returns. That is why unknown is 4
// here and not 0 as in the colour modes.
constexpr std::array<ColorModeEntry, 5> kColorPatterns{
    {{"Unknown", 4}, {"Green-red", 0}, {"Red-green", 1}, {"Blue-green", 2}, {"Green-blue", 3}}};
constexpr int32_t kColorPatternUnknown = 4;

// The device's colour mode value as the classic one: grey, Bayer mosaic, near infra-red, else unknown.
int32_t classicColorMode(int64_t deviceValue)
{
    // The numbers are not passed through: device value 0 becomes 1 and device value 2 becomes 4.
    // Anything else, negative values included, gives 0.
    switch (deviceValue) {
    case 0:
        return 1;
    case 1:
        return 2;
    case 2:
        return 4;
    default:
        return 0;
    }
}

// The entry named name in hList's list, INVALID_ID when there is none.
HOBJ namedEntry(HOBJ hList, const char* pName)
{
    return CComponentAccessor(hList).findComponent(pName, 0, -1);
}

template <typename TPtr> TPtr namedNode(const GenApi::CNodeMapRef& nodeMap, const char* pName)
{
    // A node that is missing or has another interface type gives an empty pointer, so callers must
    // test the result before they use it.
    return TPtr(nodeMap._GetNode(pName));
}

} // namespace

// Returns the parity of the first name that contains a Bayer pattern, or -1 if there is none. For
// "Mono8", "BayerRG8" the first is skipped and the second gives 1. The order of the names decides
// when several patterns occur.
int32_t BayerParityFromPixelFormatNames(const std::vector<std::string>& names)
{
    static constexpr std::array<std::pair<const char*, int32_t>, 4> kPatterns{
        {{"BayerGR", 0}, {"BayerRG", 1}, {"BayerGB", 3}, {"BayerBG", 2}}};
    for (const std::string& name : names) {
        // The patterns have 7 characters, so a name of 6 or fewer cannot contain one.
        if (name.size() <= 6)
            continue;
        for (const auto& [pText, parity] : kPatterns)
            if (name.find(pText) != std::string::npos)
                return parity;
    }
    return -1;
}

void CPelkanFunc::CreateDeviceSpecificLists()
{
    CreateCustomInfoElements();
}

// Builds the "Camera" information list and fills it with values read once from the device. On an
// exception the list is removed again, so no half-filled list stays behind.
void CPelkanFunc::CreateCustomInfoElements()
{
    const ILogMsgWriter& log = GetLogWriter();
    // Without a driver this is INVALID_ID, which leads to EInvalidListID below if the list has to
    // be created by hand.
    const HOBJ hInfo = GetDriver() != nullptr ? GetDriver()->GetInfoList() : INVALID_ID;
    try {
        SetDeviceControlList(GetGenICamAdapter()->CreateListFromCategory(
            hInfo, "DeviceControl", GetPropertyChangedStub(), "Camera", kInfoCameraIndex, {"SensorColorMode"}));
        // The category gave no list. One is created by hand if the camera has at least one of the
        // three sensor features; otherwise the function ends without a list and without an error.
        if (!hasComponentAt(GetDeviceControlList())) {
            SetDeviceControlList(INVALID_ID);
            if (!m_features.SensorWidth && !m_features.SensorHeight && !m_features.PixelColorFilter)
                return;
            if (hInfo == INVALID_ID)
                throw EInvalidListID();
            SetDeviceControlList(
                CComponentAccessor(hInfo).createList("Camera", 0, cfReadAccess | cfWriteAccess, kInfoCameraIndex));
            setDocString(GetDeviceControlList(), "This list contains features to obtain information about the device");
        }
        const HOBJ hList = listOf(GetDeviceControlList());
        const GenApi::CNodeMapRef& nodeMap = GetGenICamAdapter()->GetNodeMap();

        // Property and node are looked up separately under the same name. Each value is written
        // further down only if both were found.
        const HOBJ hScanType = namedEntry(GetDeviceControlList(), "DeviceScanType");
        const HOBJ hRegistersValid = namedEntry(GetDeviceControlList(), "DeviceRegistersValid");
        const HOBJ hSensorRevision = namedEntry(GetDeviceControlList(), "DeviceSensorRevision");
        const HOBJ hSensorType = namedEntry(GetDeviceControlList(), "SensorType");
        const auto pScanType = namedNode<GenApi::CEnumerationPtr>(nodeMap, "DeviceScanType");
        const auto pRegistersValid = namedNode<GenApi::CBooleanPtr>(nodeMap, "DeviceRegistersValid");
        const auto pSensorRevision = namedNode<GenApi::CIntegerPtr>(nodeMap, "DeviceSensorRevision");
        const auto pSensorType = namedNode<GenApi::CEnumerationPtr>(nodeMap, "SensorType");

        // The handles stay INVALID_ID when the feature is missing. The checks with present()
        // before the writes rely on this, because they guard the use of SensorWidth and
        // SensorHeight too.
        HOBJ hXRes = INVALID_ID;
        HOBJ hYRes = INVALID_ID;
        if (m_features.SensorWidth) {
            hXRes = registerProp(hList, "SensorXRes", kTypeInt32, kFlagsInfo, kFirstFreeIndex, "");
            ApplyNodeInfoToComponent(hXRes, m_features.SensorWidth->GetNode());
        } else {
            log.writeWarning("%s(%d): SensorWidth feature not found. Please update your firmware.\n", kFunction,
                             __LINE__);
        }
        if (m_features.SensorHeight) {
            hYRes = registerProp(hList, "SensorYRes", kTypeInt32, kFlagsInfo, kFirstFreeIndex, "");
            ApplyNodeInfoToComponent(hYRes, m_features.SensorHeight->GetNode());
        } else {
            log.writeWarning("%s(%d): SensorHeight feature not found. Please update your firmware.\n", kFunction,
                             __LINE__);
        }

        // Registered for every camera that gets a list. Without a DeviceSensorColorMode feature it
        // shows 0, "Unknown".
        const HOBJ hColorMode = registerProp(hList, "SensorColorMode", kTypeInt32, kFlagsInfo, kFirstFreeIndex, "");
        for (const ColorModeEntry& entry : kColorModes)
            addTranslation(hColorMode, entry.pText, entry.value);
        setDocString(hColorMode, "The color mode of the sensor of the device");

        // Kept as a member, unlike the other handles, so it must be reset wherever the list is
        // deleted.
        m_hSensorColorPattern = registerProp(hList, "SensorColorPattern", kTypeInt32, kFlagsInfo, kFirstFreeIndex, "");
        for (const ColorModeEntry& entry : kColorPatterns)
            addTranslation(m_hSensorColorPattern, entry.pText, entry.value);
        if (m_features.PixelColorFilter)
            ApplyNodeInfoToComponent(m_hSensorColorPattern, m_features.PixelColorFilter->GetNode());
        else
            setDocString(m_hSensorColorPattern, "The sensor color pattern of the sensor of the device");

        const auto present = [](HOBJ hProp) { return hProp != INVALID_ID && hasComponentAt(hProp); };
        if (present(hScanType) && pScanType)
            writeString(hScanType, std::string(pScanType->ToString().c_str()));
        if (present(hRegistersValid) && pRegistersValid)
            writeInt32(hRegistersValid, pRegistersValid->GetValue() ? 1 : 0);
        if (present(hSensorRevision) && pSensorRevision)
            writeInt64(hSensorRevision, pSensorRevision->GetValue());
        if (present(hSensorType) && pSensorType)
            writeString(hSensorType, std::string(pSensorType->ToString().c_str()));
        // A valid handle implies that the feature exists, so the pointer can be used. The 64-bit
        // value is cut to its low 32 bits for the property.
        if (present(hXRes))
            writeInt32(hXRes, static_cast<int32_t>(static_cast<uint32_t>(m_features.SensorWidth->GetValue())));
        if (present(hYRes))
            writeInt32(hYRes, static_cast<int32_t>(static_cast<uint32_t>(m_features.SensorHeight->GetValue())));
        writeInt32(hColorMode, m_features.DeviceSensorColorMode
                                   ? classicColorMode(m_features.DeviceSensorColorMode->GetIntValue())
                                   : 0);

        const GenApi::CEnumerationPtr& pPixelFormat = GetMandatoryFeatures().m_pPixelFormat;
        // PixelFormat is required. The exception is handled below like any other GenICam error, so
        // the list built so far is deleted.
        if (!pPixelFormat)
            throw GenICam::LogicalErrorException("Node 'PixelFormat' does not exist");
        GenICam::gcstring_vector names;
        pPixelFormat->GetSymbolics(names);
        const int32_t parity = BayerParityFromPixelFormatNames(names);
        // m_bayerParity changes only if a Bayer format was found, while the property is always
        // written. A camera with just "Mono8" leaves the member as it was and shows 4, "Unknown".
        if (parity >= 0)
            m_bayerParity = parity;
        writeInt32(m_hSensorColorPattern, parity >= 0 ? parity : kColorPatternUnknown);

        const HOBJ hConnection =
            registerProp(hList, "ClientConnectionState", kTypeInt32, kFlagsInfo, kFirstFreeIndex, "");
        writeInt32(hConnection, 1);
        setVisibility(hConnection, cvExpert);
        setDocString(hConnection,
                     "An integer property providing information about the current connection state of a remote client");
    } catch (const Ezv& e) {
        log.writeError("%s: ERROR!!! An exception occurred: %s(%d)\n", kFunction, e.getErrorString().c_str(),
                       e.getErrorCode());
        // Undoes the work before passing the error on. Both stored handles are reset, because they
        // would otherwise refer to deleted components.
        CComponentAccessor(GetDeviceControlList()).deleteList();
        SetDeviceControlList(INVALID_ID);
        m_hSensorColorPattern = INVALID_ID;
        throw;
    } catch (const GenICam::GenericException& e) {
        CComponentAccessor(GetDeviceControlList()).deleteList();
        SetDeviceControlList(INVALID_ID);
        m_hSensorColorPattern = INVALID_ID;
        // Same clean-up as above, but the GenICam exception is turned into an EInternalError with
        // its text, so callers need not handle GenICam types.
        throw EInternalError(FormatGenICamException(e, ""));
    }
}

} // namespace zv
