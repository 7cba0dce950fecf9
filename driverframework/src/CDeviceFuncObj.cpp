/*
 * Gives a device function object its basic answers: acquisition, buffer preparation,
 * defective-pixel transfer and firmware calls do no work and return a fixed result code. Settings
 * are saved and loaded by passing the list handle on to a component accessor. Two methods register
 * properties with their limits, texts and start values; the transfer format property is remembered
 * by handle, so formats added later can extend its translations. Read callbacks are created on
 * first demand, kept in slots and deleted with the object, whose address they carry.
 */
#include "driverframework/CDeviceFuncObj.h"

#include <limits>

#include "driverframework/driverResultCodes.h"
#include "propertyTreeCalls.h"

namespace zv {

using namespace treecalls;

namespace {

// Reported as the upper limit by GetDefectivePixelMaxCount; it sizes nothing in this code.
constexpr int kDefaultDefectivePixelMaxCount = 1024;
// Loading a setting into a device end's list adds this to the caller's storage flags.
constexpr unsigned int kLoadStorageFlags = 0x8000;
constexpr int32_t kCallbackTypeRead = 1;
constexpr uint32_t kReadWriteFixed = cfReadAccess | cfWriteAccess | cfFixedSize;

} // namespace

CDeviceFuncObj::CDeviceFuncObj(CDriver* pDriver) : CFuncObj(pDriver, "Device") {}

CDeviceFuncObj::~CDeviceFuncObj()
{
    // Each callback was created with this object's address as its user record, so it has to be
    // gone before the object is. Empty slots were never requested and are skipped.
    for (std::optional<uint64_t>& callback : m_callbacks) {
        if (callback) {
            zvCompDeleteCallback(*callback, kCallerFlag);
            callback.reset();
        }
    }
}

int CDeviceFuncObj::PrepareBuffer(CProcHead& /*head*/)
{
    return kDmrFeatureNotAvailable;
}

int CDeviceFuncObj::DeviceControl(int32_t /*code*/, const int64_t* /*pArguments*/, int32_t /*argumentCount*/)
{
    return 0;
}

int CDeviceFuncObj::SaveSettings(HOBJ hList, const std::string& name, unsigned int storageFlags, int scope)
{
    CComponentAccessor(hList).exportToFile(name, storageFlags, scope);
    return 0;
}

int CDeviceFuncObj::LoadSettings(HOBJ hList, const std::string& name, unsigned int storageFlags, int scope)
{
    CComponentAccessor(hList).updateFromFile(name, storageFlags | kLoadStorageFlags, scope);
    return 0;
}

int CDeviceFuncObj::StartAcquisition()
{
    return kDmrFeatureNotAvailable;
}

int CDeviceFuncObj::StopAcquisition()
{
    return kDmrFeatureNotAvailable;
}

bool CDeviceFuncObj::IsDefectivePixelDataSupported(bool* pIsWritable)
{
    // The out parameter is optional; a caller interested only in the return value may pass null.
    if (pIsWritable) {
        *pIsWritable = false;
    }
    return false;
}

int CDeviceFuncObj::ReadDefectivePixelDataFromDevice(std::vector<int32_t>& /*x*/, std::vector<int32_t>& /*y*/)
{
    return kDmrFeatureNotAvailable;
}

int CDeviceFuncObj::WriteDefectivePixelDataToDevice(const std::vector<int32_t>& /*x*/,
                                                    const std::vector<int32_t>& /*y*/)
{
    return kDmrFeatureNotAvailable;
}

int CDeviceFuncObj::GetDefectivePixelMaxCount(uint32_t& count)
{
    count = kDefaultDefectivePixelMaxCount;
    return 0;
}

// Succeeds with a count of 0, so a caller sees an empty list here and not an error, unlike the
// read and write calls above.
int CDeviceFuncObj::GetDeviceSpecificDefectivePixelCount(uint32_t& count)
{
    count = 0;
    return 0;
}

int CDeviceFuncObj::UpdateFirmware()
{
    return kDmrFunctionNotImplemented;
}

int CDeviceFuncObj::VerifyFirmwareChecksum()
{
    return kDmrFunctionNotImplemented;
}

HOBJ CDeviceFuncObj::RegisterImageRequestTimeoutProperty(HOBJ hList, uint32_t index)
{
    const HOBJ hProp =
        registerProp(listOf(hList), "ImageRequestTimeout_ms", kTypeInt32, kReadWriteFixed, index, "%d ms");
    // The range runs from 0 to 2147483647 in steps of 1. The start value 0 is the one that never
    // elapses.
    writeInt32(hProp, 0, kLimitMinimum);
    writeInt32(hProp, std::numeric_limits<int32_t>::max(), kLimitMaximum);
    writeInt32(hProp, 1, kLimitStepWidth);
    writeInt32(hProp, 0);
    setVisibility(hProp, cvExpert);
    setUIntParam(hProp, pidRepresentation, prtRepresentation, crLogarithmic);
    setDocString(hProp,
                 "Defines the timeout for the request in ms. Once the timeout has elapsed the request object is "
                 "returned to the user even if no data has been captured into it. The timespan taken into account for "
                 "the measurement starts when the driver begins to capture data into this particular buffer! So when "
                 "queuing 4 buffers with a timeout of 3000 ms each and no data being transmitted by the device will "
                 "cause the last buffer to time out 3000*4 = 12000 ms AFTER the buffer has been queued and the "
                 "acquisition has been started. A timeout of 0 never elapses.");
    return hProp;
}

HOBJ CDeviceFuncObj::RegisterTransferPixelFormatProperty(HOBJ hList, uint32_t index)
{
    // A property that still exists is returned as it is, and hList and index are then ignored.
    // Once it is gone from the tree, the stale handle fails this test and a new property is
    // registered.
    if (existsAt(m_hTransferFormat)) {
        return m_hTransferFormat;
    }
    const HOBJ hProp = registerProp(listOf(hList), "PixelFormat", kTypeInt32, kReadWriteFixed, index, "");
    addTranslation(hProp, "Auto", kTransferFormatAuto);
    writeInt32(hProp, kTransferFormatAuto);
    setDocString(hProp, "Defines the transfer pixel format from the capture device into the host systems memory. This "
                        "can differ from the pixel format delivered to the user application if needed.");
    m_hTransferFormat = hProp;
    return hProp;
}

void CDeviceFuncObj::AddTransferPixelFormat(TImageBufferPixelFormat format)
{
    // The set keeps a format from being added to the property's translations a second time.
    if (m_transferFormats.count(format) != 0) {
        return;
    }
    if (existsAt(m_hTransferFormat)) {
        addTranslation(m_hTransferFormat, GetPixelFormatAsString_Stripped(format), format);
    }
    m_transferFormats.insert(format);
}

// Creates the callback of a slot once and returns the same handle from then on; a different
// pFunction passed later for a filled slot has no effect. A slot outside the array makes at()
// throw.
uint64_t CDeviceFuncObj::CreateCallback(TCallbackSlot slot, ZvMethodFunction pFunction)
{
    std::optional<uint64_t>& callback = m_callbacks.at(static_cast<size_t>(slot));
    if (!callback) {
        const ParamRecord self = pointerRecord(this);
        uint64_t hCallback = 0;
        check(CComponentAccessor(INVALID_ID),
              zvCompCreateCallback(kCallbackTypeRead, pFunction, &self, 1, &hCallback, kCallerFlag));
        // Stored only after the creation has been checked, so a failed attempt leaves the slot
        // empty and the destructor has nothing to delete for it.
        callback = hCallback;
    }
    return *callback;
}

} // namespace zv
