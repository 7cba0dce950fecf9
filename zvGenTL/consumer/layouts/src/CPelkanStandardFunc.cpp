// The standard layout of the maker's cameras: construction, binning and raw format.
#include "gentlconsumer/CPelkanStandardFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/CFuncObj.h"
#include "driverframework/imageProcessingLists.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/componentFlagSets.h"
#include "gentlconsumer/genICamExceptionLog.h"
#include "gentlconsumer/pelkanListIndices.h"
#include "kelvane/kelvane.h"

#include <array>
#include <string>

namespace zv {
namespace {

using namespace treecalls;

constexpr uint32_t kDestinationPixelFormatIndex = 0;
constexpr int32_t kRawMono = 1;
constexpr int32_t kRawBayer = 2;
constexpr int32_t kRawRGB = 4;
constexpr int32_t kRawYUV = 5;

// Watched "Camera" entries, in the order their callbacks are registered.
constexpr std::array<uint32_t, 9> kWatchedCameraEntries{3, 4, 9, 14, 10, 17, 16, 18, 19};

// The entry at index of hList's list when a component is there, else INVALID_ID.
HOBJ existingEntry(HOBJ hList, uint32_t index)
{
    if (!hasComponentAt(hList))
        return INVALID_ID;
    const HOBJ hEntry = entryOf(firstEntryOf(hList), index);
    return hasComponentAt(hEntry) ? hEntry : INVALID_ID;
}

// Raw class of an image buffer pixel format the camera transfers from a colour sensor.
uint32_t rawClassOfColourTransfer(int32_t format)
{
    switch (format) {
    case ibpfRGB888Packed:
    case ibpfBGR888Packed:
        return kRawRGB;
    case ibpfYUV422Packed:
    case ibpfYUV422Planar:
    case ibpfYUV422_UYVYPacked:
        return kRawYUV;
    default:
        return kRawBayer;
    }
}

} // namespace

CPelkanStandardFunc::CPelkanStandardFunc(CDriver* pDriver) : CPelkanFunc(pDriver)
{
    // The base's constructor reached only its own part.
    InvalidateAppliedSetting();
}

std::pair<int32_t, int32_t> CPelkanStandardFunc::BinningFactorsFromMode(int32_t mode)
{
    switch (mode) {
    case 1:
        return {2, 1};
    case 2:
        return {1, 2};
    case 3:
        return {2, 2};
    case 16:
        return {4, 1};
    case 32:
        return {1, 4};
    case 48:
        return {4, 4};
    default:
        return {1, 1};
    }
}

void CPelkanStandardFunc::Construct()
{
    try {
        CreateBase("Camera");
        CreateConnector(GetDriver()->GetSettingTemplate(), "Connector", 1);
        CreateCustomInfoElements();
        // The streams and the thread that completes their buffers: without them no request reaches the device.
        StartPostProcessingThread();
        CreateIOSubSystem();
        RegisterCameraPropertyCallbacks();
        if (IsNodeWritable(m_features.ALCAdjustMode))
            m_features.ALCAdjustMode->FromString("On", true);
        if (IsNodeWritable(m_features.TapCalibrationMode))
            m_features.TapCalibrationMode->FromString("Auto", true);
    } catch (const GenICam::GenericException& e) {
        // The thread calls into the concrete layout, whose construction ends here.
        StopAllAcquisitionActivity();
        LogGenICamException(e, "Construct", __LINE__, GetLogWriter());
        throw EInternalError(FormatGenICamException(e, ""));
    } catch (...) {
        StopAllAcquisitionActivity();
        throw;
    }
}

void CPelkanStandardFunc::CreateConnector(HOBJ hParent, const std::string& name, int32_t videoChannelCount)
{
    if (hParent == INVALID_ID)
        throw EInvalidListID();
    // Deletes the new list itself when its registration fails.
    const HOBJ hEntry =
        CComponentAccessor(hParent).createList(name, 0, cfReadAccess | cfWriteAccess, kSettingConnectorIndex);
    try {
        m_hConnectorList = hEntry;
        const HOBJ hList = listOf(hEntry);
        const HOBJ hChannel =
            registerProp(hList, "VideoChannel", kTypeInt32, kFlagsWritable, kConnectorVideoChannel, "");
        writeInt32(hChannel, 0);
        writeInt32(hChannel, videoChannelCount > 0 ? videoChannelCount - 1 : 0, kLimitMaximum);
        writeInt32(hChannel, 0, kLimitMinimum);
        writeInt32(hChannel, 1, kLimitStepWidth);

        const HOBJ hPin = registerProp(hList, "PinDescription", kTypeString, kFlagsReadOnly, kConnectorPinDescription, "");
        writeString(hPin, "SensorHead0");

        const HOBJ hOutput =
            registerProp(hList, "CameraOutputUsed", kTypeInt32, kFlagsWritable, kConnectorCameraOutputUsed, "");
        addTranslation(hOutput, "Auto", 0);
        addTranslation(hOutput, "Digital", 3);
        writeInt32(hOutput, 0);
        setDocString(hOutput, "The camera output used to transmit the image to the capture device");
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: Exception %s(%d)\n", "CreateConnector", e.getErrorString().c_str(),
                                  e.getErrorCode());
    }
}

void CPelkanStandardFunc::RegisterCameraPropertyCallbacks()
{
    const HOBJ hCamera = GetCameraSettingsList();
    if (!hasComponentAt(hCamera) || !hasComponentAt(m_hCameraPropChangedMethod))
        return;
    for (const uint32_t index : kWatchedCameraEntries) {
        const HOBJ hEntry = existingEntry(hCamera, index);
        if (hEntry != INVALID_ID)
            check(hEntry, zvCompRegisterCallback(hEntry, m_hCameraPropChangedMethod, ctChanged, kCallerFlag));
    }
}

uint32_t CPelkanStandardFunc::GetRawFormat(HOBJ hSetting)
{
    try {
        const GenApi::CEnumerationPtr& pPixelFormat = GetMandatoryFeatures().m_pPixelFormat;
        if (IsNodeWritable(pPixelFormat)) {
            const HOBJ hDestination =
                existingEntry(existingEntry(hSetting, kSettingImageDestinationIndex), kDestinationPixelFormatIndex);
            if (hDestination == INVALID_ID)
                return 0;
            if (m_bayerParity == -1)
                return kRawMono;
            const HOBJ hTransfer =
                existingEntry(existingEntry(hSetting, kSettingCameraIndex), kCameraPixelFormatIndex);
            if (hTransfer == INVALID_ID)
                return kRawBayer;
            int32_t format = readInt32(hTransfer);
            if (format == -1)
                format = CFuncObj::ToBufferFormat(readInt32(hDestination));
            return rawClassOfColourTransfer(format);
        }
        return GetRawFormatFromGenICamPixelFormat(true);
    } catch (const Ezv& e) {
        GetLogWriter().writeError("%s: %s(%d).\n", "GetRawFormat", e.getErrorString().c_str(), e.getErrorCode());
    } catch (const GenICam::GenericException& e) {
        LogGenICamException(e, "GetRawFormat", __LINE__, GetLogWriter());
    }
    return 0;
}

int CPelkanStandardFunc::SyncAutoGainControlFromDevice(HOBJ hSetting)
{
    if (!IsNodeReadable(m_features.GainAuto))
        return 0;
    const GenApi::IEnumEntry* pEntry = m_features.GainAuto->GetCurrentEntry();
    const int32_t agc = pEntry != nullptr && std::string(pEntry->GetSymbolic().c_str()) == "Continuous" ? 1 : 0;
    const HOBJ hCamera = existingEntry(hSetting, kSettingCameraIndex);
    const HOBJ hAgc = existingEntry(hCamera, kCameraAutoGainControlIndex);
    const HOBJ hMode = existingEntry(hCamera, kCameraAutoControlModeIndex);
    if (hAgc != INVALID_ID && hMode != INVALID_ID && readInt32(hAgc) != agc && readInt32(hMode) == 1)
        writeInt32(hAgc, agc);
    return 0;
}

} // namespace zv
