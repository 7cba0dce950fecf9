// The "GenICam" layout's firmware update and verification.
#include "gentlconsumer/CGenICamFunc.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/CComponentAccessor.h"
#include "driverframework/CDriver.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "gentlconsumer/CGenICamFirmwareUpdate.h"
#include "gentlconsumer/DevicePelkan.h"
#include "gentlconsumer/GenICamAdapterRemoteDevice.h"
#include "gentlconsumer/GenICamAdapterTLI.h"
#include "gentlconsumer/componentFlagSets.h"
#include "gentlconsumer/firmwareHashText.h"
#include "gentlconsumer/nodeMapLookups.h"
#include "gentlconsumer/pollingScopes.h"
#include "kelvane/kelvane.h"
#include "osAbstraction/CStopWatch.h"
#include "osAbstraction/timeHelpers.h"

#include <memory>
#include <string>
#include <vector>

namespace zv {
namespace {

using namespace treecalls;

// Registers the firmware settings of a device, uploads a selected firmware file and checks the
// device's own firmware hash against the hashes from the archive. UpdateFirmware and
// VerifyFirmwareChecksum both read the archive through one lazily built CGenICamFirmwareUpdate
// object and then suspend the polling thread while they work on the device. The family code
// selects the upload routine. ReportFirmwareFailure puts a failure into the status property, the
// log and the last error. Arrays handed over by the archive reader are owned by local ArrayOwner
// objects.
constexpr uint32_t kFamilyWithoutFirmwareUpdate = 0x50000;
constexpr uint32_t kFamilyArdex3 = 0x20000;
constexpr uint32_t kFamilyHalvet = 0x30004;
// Handed to the Pelkan and Ardex3 routines; the Halvet routine takes no block size.
constexpr uint64_t kFirmwareBlockSize = 4096;
// Positions inside the firmware update list. RegisterSystemSettings registers the first two under
// these indexes and UpdateFirmware reads the three force options by them, so a changed number must
// be changed on both sides.
constexpr uint32_t kFileNameIndex = 5;
constexpr uint32_t kKeepUserSetsIndex = 6;
constexpr uint32_t kForceBreakingChangeIndex = 7;
constexpr uint32_t kForceOverrideSameVersionIndex = 8;
constexpr uint32_t kForceDowngradeIndex = 9;
// Used together when the device calculates a hash: 30 retries with a pause of 1000 ms come to
// about 30 seconds.
constexpr uint32_t kHashCommandRetries = 30;
constexpr uint32_t kHashCommandInterval_ms = 1000;

// Accepts 0x10002, 0x10003 and the closed range 0x10009 to 0x1000D. A code in the gap, such as
// 0x10004, matches no family in UpdateFirmware and ends in kDmrFunctionNotImplemented.
bool isPelkanFamily(uint32_t family)
{
    return family == 0x10002 || family == 0x10003 || (family >= 0x10009 && family <= 0x1000D);
}

// Frees an array made by the archive reader on every way out.
struct ArrayOwner
{
    // Stays null when the reader delivers nothing, and deleting null is harmless. The struct must
    // not be copied, because both copies would free the same array.
    uint8_t* p = nullptr;
    ~ArrayOwner() { delete[] p; }
};

} // namespace

// Extends the base class's system settings by the firmware file name and the choice to keep user
// sets. Family 0x50000 keeps just the base settings.
void CGenICamFunc::RegisterSystemSettings()
{
    CGenTLFunc::RegisterSystemSettings();
    if (GetDevicePelkan()->GetFamilyCode() == kFamilyWithoutFirmwareUpdate)
        return;
    CreateFirmwareUpdateList(true, true, true);
    // The list is looked up by position, so CreateFirmwareUpdateList must have run before.
    const HOBJ hList = listOf(entryOf(listOf(GetDriver()->GetSystemTemplate()), kSystemFirmwareUpdateIndex));
    const HOBJ hFileName = registerProp(hList, "FileName", kTypeString, kFlagsWritable, kFileNameIndex, "");
    writeString(hFileName, "");
    setVisibility(hFileName, cvGuru);
    setDocString(hFileName, "Defines the file which should be used to update the firmware of the device");
    const HOBJ hKeep = registerProp(hList, "KeepUserSets", kTypeInt32, kFlagsWritable, kKeepUserSetsIndex, "");
    addTranslation(hKeep, "No", 0);
    addTranslation(hKeep, "Yes", 1);
    // 1 is the value named Yes above, so keeping the user sets is the default.
    writeInt32(hKeep, 1);
    // The property is stored as an integer with two named values; this asks for it to be presented
    // as a boolean.
    setUIntParam(hKeep, pidRepresentation, prtRepresentation, crBoolean);
    setVisibility(hKeep, cvGuru);
    setDocString(hKeep, "A boolean property to define whether user sets shall be saved and reapplied after a firmware "
                        "update. If not selected user sets will be lost during the update.");
}

// The object is built on first use and again whenever the device module's node map has a different
// address, because it receives that pointer when constructed. A rebuild destroys the previous
// object, so callers should fetch the reference anew and not store it. Without a device module
// adapter the pointer is null.
CGenICamFirmwareUpdate& CGenICamFunc::GetFirmwareUpdate()
{
    GenApi::CNodeMapRef* pModuleMap = m_pDeviceModuleAdapter ? &m_pDeviceModuleAdapter->GetNodeMap() : nullptr;
    if (!m_pFirmwareUpdate || m_pFirmwareModuleMap != pModuleMap) {
        m_pFirmwareUpdate =
            std::make_unique<CGenICamFirmwareUpdate>(*GetDriver(), *GetGenICamAdapter(), pModuleMap, m_firmwareHooks);
        m_pFirmwareModuleMap = pModuleMap;
    }
    return *m_pFirmwareUpdate;
}

void CGenICamFunc::SetFirmwareUpdateHooks(FirmwareUpdateHooks hooks)
{
    m_firmwareHooks = std::move(hooks);
    // The existing object was constructed with the old hooks. Dropping it makes the next
    // GetFirmwareUpdate build one with the new hooks.
    m_pFirmwareUpdate.reset();
}

// The text goes to all three places, the code just to the last error. pFunction and line name the
// place of the failure in the log.
void CGenICamFunc::ReportFirmwareFailure(const char* pFunction, int line, int code, const std::string& text)
{
    const HOBJ hStatus = entryOf(GetFirmwareUpdate().GetFirmwareUpdateList(), CGenICamFirmwareFiles::kFirmwareStatusMessageIndex);
    // The status entry may not exist; the failure is then still logged and set as last error.
    if (hasComponentAt(hStatus))
        writeString(hStatus, text);
    GetLogWriter().writeError("%s(%d): %s.\n", pFunction, line, text.c_str());
    kelvaneSetLastError(code, text.c_str());
}

int CGenICamFunc::UpdateFirmware()
{
    // Uploading firmware changes the device for every other client: only an owner with control may do it.
    if (!GetDevicePelkan()->HasWriteAccess()) {
        ReportFirmwareFailure("UpdateDeviceFirmware", __LINE__, kDmrExecutionProhibited,
                              "The firmware of a device can only be updated when the device has been opened with "
                              "control or exclusive access");
        return kDmrExecutionProhibited;
    }
    // Started before the archive is read, so the time passed on to the upload routines includes
    // the reading.
    const CStopWatch updateTimer;
    CGenICamFirmwareUpdate& firmware = GetFirmwareUpdate();
    const HOBJ hList = firmware.GetFirmwareUpdateList();
    FirmwareVersionRestrictions restrictions;
    // The force options are read from the settings list at the moment of the update; any nonzero
    // value counts as set.
    restrictions.forceDowngrade = readInt32(entryOf(hList, kForceDowngradeIndex)) != 0;
    restrictions.forceOverrideSameVersion = readInt32(entryOf(hList, kForceOverrideSameVersionIndex)) != 0;
    restrictions.forceBreakingChange = readInt32(entryOf(hList, kForceBreakingChangeIndex)) != 0;
    // A newer version needs none of the force options.
    restrictions.allowNewerVersion = true;
    // The reader and the upload routines get the address of the pointer, so whatever pointer they
    // leave there is the one freed at the end.
    ArrayOwner content;
    size_t size = 0;
    // The four null arguments stand for the two hashes and their sizes, which an upload does not
    // need. Any failure of the reader becomes kDmrInternalError here, unlike in
    // VerifyFirmwareChecksum, which passes the reader's code on.
    if (firmware.GetSelectedFirmwareUpdateFileContent(&content.p, &size, nullptr, nullptr, nullptr, nullptr,
                                                      updateTimer, restrictions) != 0)
        return kDmrInternalError;
    const uint32_t family = GetDevicePelkan()->GetFamilyCode();
    // Must be declared before the scope that uses it: locals are destroyed in reverse order, so
    // the scope ends while the control object still exists.
    PollingThreadControl control(*GetGenICamAdapter());
    const PollingThreadSuspendScope suspend(control, GetDriver()->GetDevice().GetSerial());
    if (isPelkanFamily(family))
        return DoFirmwareUpdatePelkan(&content.p, size, kFirmwareBlockSize, updateTimer);
    if (family == kFamilyArdex3)
        return DoFirmwareUpdateArdex3(&content.p, size, kFirmwareBlockSize, updateTimer);
    if (family == kFamilyHalvet)
        return DoFirmwareUpdateHalvet(&content.p, size);
    // An unknown family is noticed only here, after the file was read and polling suspended;
    // nothing has been uploaded.
    return kDmrFunctionNotImplemented;
}

int CGenICamFunc::DoFirmwareUpdatePelkan(uint8_t** ppContent, uint64_t size, uint64_t blockSize,
                                         const CStopWatch& updateTimer)
{
    return GetFirmwareUpdate().DoFirmwareUpdatePelkan(ppContent, size, blockSize, updateTimer);
}

int CGenICamFunc::DoFirmwareUpdateArdex3(uint8_t** ppContent, uint64_t size, uint64_t blockSize,
                                         const CStopWatch& updateTimer)
{
    return GetFirmwareUpdate().DoFirmwareUpdateArdex3(ppContent, size, blockSize, updateTimer);
}

int CGenICamFunc::DoFirmwareUpdateHalvet(uint8_t** ppContent, uint64_t size)
{
    return GetFirmwareUpdate().DoFirmwareUpdateHalvet(ppContent, size);
}

// Goes through the hash algorithms the device offers and lets the device calculate each one for
// which the archive has a text. The first match returns 0 and a real difference ends with an
// error; an algorithm that could not be compared passes the turn to the next.
int CGenICamFunc::VerifyFirmwareChecksum()
{
    const CStopWatch updateTimer;
    CGenICamFirmwareUpdate& firmware = GetFirmwareUpdate();
    ArrayOwner sha1;
    ArrayOwner crc32b;
    size_t sha1Size = 0;
    size_t crc32bSize = 0;
    FirmwareVersionRestrictions restrictions;
    // An archive being verified normally holds the version already on the device, so the rule
    // against the same version must not reject it.
    restrictions.forceOverrideSameVersion = true;
    // No image is read: only the companions.
    const int selection = firmware.GetSelectedFirmwareUpdateFileContent(nullptr, nullptr, &sha1.p, &sha1Size,
                                                                        &crc32b.p, &crc32bSize, updateTimer,
                                                                        restrictions);
    if (selection != 0)
        return selection;

    PollingThreadControl control(*GetGenICamAdapter());
    const PollingThreadSuspendScope suspend(control, GetDriver()->GetDevice().GetSerial());
    try {
        const GenApi::CNodeMapRef& nodeMap = GetGenICamAdapter()->GetNodeMap();
        // The smart pointers are empty when a feature is missing or has another interface type;
        // the test below covers both cases.
        GenApi::CRegisterPtr pHash(GetImplementedNode(nodeMap, "zvDeviceFirmwareHashCode"));
        GenApi::CCommandPtr pCalculate(GetImplementedNode(nodeMap, "zvCalculateHashCode"));
        GenApi::CEnumerationPtr pAlgorithm(GetImplementedNode(nodeMap, "zvDeviceFirmwareHashAlgorithm"));
        if (!pHash || !pCalculate || !pAlgorithm) {
            ReportFirmwareFailure("VerifyFirmwareChecksum", __LINE__, kDmrExecutionFailed,
                                  "Firmware hash cannot be verified since the device is lacking the appropriate "
                                  "feature set");
            return kDmrExecutionFailed;
        }
        // Remembers that a specific message has been reported, so that the general one after the
        // loop does not replace it.
        bool lengthMismatchReported = false;
        GenApi::gcstring_vector symbolics;
        // The order of these names decides which algorithm is tried first.
        pAlgorithm->GetSymbolics(symbolics);
        for (const auto& symbolic : symbolics) {
            const std::string name(symbolic.c_str());
            const uint8_t* pText = nullptr;
            size_t textSize = 0;
            if (name == "zvSHA1") {
                pText = sha1.p;
                textSize = sha1Size;
            } else if (name == "zvCRC32b") {
                pText = crc32b.p;
                textSize = crc32bSize;
            } else {
                continue;
            }
            // A null pointer means that there is no hash of this kind and is skipped silently; a
            // hash that is present but empty is logged first.
            if (pText == nullptr)
                continue;
            if (textSize == 0) {
                GetLogWriter().writeError("%s: Firmware hash for could not be extracted from archive.\n",
                                          "VerifyFirmwareChecksum");
                continue;
            }
            // The algorithm must be selected before the command runs, since the command takes no
            // argument that names it.
            pAlgorithm->FromString(name.c_str(), true);
            // A sleep hook, when set, replaces the real pause. The explicit std::function gives
            // both arms of the conditional the same type.
            if (!ExecuteCommandAndWait(pCalculate, kHashCommandRetries, kHashCommandInterval_ms,
                                       m_firmwareHooks.sleep ? m_firmwareHooks.sleep
                                                             : std::function<void(uint32_t)>(sleepMs))) {
                ReportFirmwareFailure("VerifyFirmwareChecksum", __LINE__, kDmrExecutionFailed,
                                      "Failed to verify firmware hash! Calling 'zvCalculateHashCode' did return "
                                      "error");
                return kDmrExecutionFailed;
            }
            const int64_t length = pHash->GetLength();
            // The length comes from the device and sizes the buffer below, so negative and
            // oversized values are turned away before the allocation.
            if (length < 0 || static_cast<uint64_t>(length) > kMaxFirmwareHashBytes) {
                ReportFirmwareFailure(
                    "VerifyFirmwareChecksum", __LINE__, kDmrExecutionFailed,
                    sprintf("The firmware hash register declares %lld bytes", static_cast<long long>(length)));
                return kDmrExecutionFailed;
            }
            std::vector<uint8_t> hash(static_cast<size_t>(length), 0);
            // A register of length 0 is not read; the comparison then gets an empty hash.
            if (!hash.empty())
                pHash->Get(hash.data(), length, false, false);
            std::string failure;
            // The code tells three outcomes apart: 1 moves on to the next algorithm, 2 ends the
            // verification as failed and anything else counts as a match.
            const int comparison = CompareFirmwareHash(hash.data(), hash.size(),
                                                       reinterpret_cast<const char*>(pText), textSize, failure);
            if (comparison == 1) {
                ReportFirmwareFailure("VerifyFirmwareChecksum", __LINE__, kDmrExecutionFailed, failure);
                lengthMismatchReported = true;
                continue;
            }
            if (comparison == 2) {
                ReportFirmwareFailure("VerifyFirmwareChecksum", __LINE__, kDmrExecutionFailed, failure);
                return kDmrExecutionFailed;
            }
            return 0;
        }
        // Nothing could be compared: that is no verification.
        if (lengthMismatchReported)
            return kDmrExecutionFailed;
        // Reached when no offered algorithm had a usable hash in the archive, for example when the
        // device lists neither of the two known names.
        const std::string text = "Firmware hash verification did fail! No hash of the archive could be compared with "
                                 "the device's hash";
        ReportFirmwareFailure("VerifyFirmwareChecksum", __LINE__, kDmrExecutionFailed, text);
        return kDmrExecutionFailed;
    } catch (const Ezv& e) {
        const std::string text = sprintf("ERROR: %s(%d)", e.getErrorString().c_str(), e.getErrorCode());
        GetLogWriter().writeError("%s(%d): %s.\n", "VerifyFirmwareChecksum", __LINE__, text.c_str());
        kelvaneSetLastError(e.getErrorCode(), text.c_str());
        // The framework's exceptions carry a result code that can be returned as it is; GenICam
        // exceptions below have none and become kDmrInternalError.
        return e.getErrorCode();
    } catch (const GenICam::GenericException& e) {
        GetLogWriter().writeError("%s(%d): %s.\n", "VerifyFirmwareChecksum", __LINE__, e.GetDescription());
        kelvaneSetLastError(kDmrInternalError, e.GetDescription());
        return kDmrInternalError;
    }
}

} // namespace zv
