#include "driverframework/DeviceBase.h"

#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "driverframework/NotificationSuppressionScope.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace zv {

namespace {

using treecalls::kAppendIndex;
using treecalls::kCallerFlag;
using treecalls::kFirstFreeIndex;
using treecalls::kIndexMask;
using treecalls::kListIDMask;
using treecalls::kTypeString;
constexpr int32_t kIntType = treecalls::kTypeInt32;

constexpr int32_t kValidationFailed = KELVANE_PROP_VALIDATION_FAILED;

constexpr int32_t kHWUpdateUserDataTooLong = 9;
constexpr int32_t kHWUpdateUserDataWriteError = 10;
constexpr int32_t kStatePresent = 1;
constexpr int32_t kCapabilityHotplugable = 0x1;
constexpr int32_t kReconnectKeepCachedData = 0;

// Indexes of "UserData" and of one entry list.
constexpr uint32_t kIndexEntries = 0;
constexpr uint32_t kIndexReconnectBehaviour = 1;
constexpr uint32_t kIndexCreateEntry = 2;
constexpr uint32_t kIndexDeleteEntry = 3;
constexpr uint32_t kIndexWriteToHardware = 4;
constexpr uint32_t kIndexMemoryAvailable = 5;
constexpr uint32_t kIndexMemoryConsumed = 6;
// First index behind the fixed entries: the change handler goes there when it lives in "UserData" itself.
constexpr uint32_t kIndexHandlerInUserData = 7;

constexpr uint32_t kIndexName = 0;
constexpr uint32_t kIndexData = 1;
constexpr uint32_t kIndexAccess = 2;
constexpr uint32_t kIndexPassword = 3;
constexpr uint32_t kIndexValidated = 4;

// "MemoryConsumed_bytes" counts from this base.
constexpr int32_t kMemoryConsumedBaseBytes = 10;

constexpr uint32_t kListFlags = cfReadAccess | cfWriteAccess;
constexpr const char* kForbiddenFirstCharacters = "!";

constexpr const char* kReconnectBehaviourDocString =
    "Controls the reconnect behaviour for Plug'n'Play devices. When a device is unplugged and the reconnected either "
    "the user data will be queried from the device again or the current state will be preserved(but then it might "
    "be necessary to write it back to the hardware in order to make it permanent";

using treecalls::addTranslation;
using treecalls::check;
using treecalls::entryOf;
using treecalls::getHandleParam;
using treecalls::registerProp;
using treecalls::setFlag;

using treecalls::hasComponentAt;
using treecalls::readInt32;
using treecalls::writeInt32;
using treecalls::writeString;

// The text up to its first zero byte, copied straight into secret storage under the component access lock.
SecretString readSecret(HOBJ hProp)
{
    SecretString secret;
    CCompAccessLockScope lock;
    ZvValSlot slot{};
    ZvValBufferView view{kTypeString, 1, &slot};
    const int code = zvPropGetVal(hProp, &view, 0, kCallerFlag);
    if (code == 0 && slot.textVal) {
        secret.assign(slot.textVal);
    }
    if (code != 0) {
        throwPropertyTreeError(CComponentAccessor(hProp), code);
    }
    return secret;
}

// A device serial as part of a method name: '@' would start the signature, '/' separates paths.
std::string methodNamePart(const std::string& text)
{
    std::string part = text;
    for (char& c : part) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '@' || c == '/' || byte < 0x20 || byte == 0x7F) {
            c = '_';
        }
    }
    return part;
}

// Whether access is one of the six modes that "Access" offers: read and write alone or together, each with or
// without password.
bool isUserDataAccessMode(int32_t access)
{
    const int32_t readWrite = access & (kUserDataAccessRead | kUserDataAccessWrite);
    return readWrite != 0 && (access & ~(kUserDataAccessRead | kUserDataAccessWrite | kUserDataAccessPassword)) == 0;
}

// Takes out the records whose access mode "Access" cannot hold, each logged for pFunction: one such record of a
// device's memory must not cost the others.
void dropRecordsWithoutAccessMode(std::vector<UserDataRecord>& records, const ILogMsgWriter& log, const char* pFunction)
{
    size_t index = 0;
    std::erase_if(records, [&](const UserDataRecord& record) {
        const bool isDropped = !isUserDataAccessMode(record.access);
        if (isDropped) {
            log.writeError("%s: user data record %zu('%s') has the access mode 0x%02x, which is none of the six "
                           "modes; the record is skipped.\n",
                           pFunction, index, record.name.c_str(), static_cast<unsigned>(record.access));
        }
        ++index;
        return isDropped;
    });
}

DeviceBase* deviceFrom(const ParamRecord* pUserRecords, size_t userRecordCount)
{
    return static_cast<DeviceBase*>(ObjectFromUserRecords(pUserRecords, userRecordCount));
}

struct EntryProps
{
    HOBJ hName;
    HOBJ hData;
    HOBJ hAccess;
    HOBJ hPassword;
    HOBJ hValidated;
};

EntryProps propsOf(HOBJ hEntry)
{
    const HOBJ hList = treecalls::listOf(hEntry);
    return EntryProps{entryOf(hList, kIndexName), entryOf(hList, kIndexData), entryOf(hList, kIndexAccess),
                      entryOf(hList, kIndexPassword), entryOf(hList, kIndexValidated)};
}

// The entry lists of "Entries" (given as its component) in slot order.
std::vector<HOBJ> entriesOf(HOBJ hEntries)
{
    std::vector<HOBJ> entries;
    const HOBJ hEntriesList = treecalls::listOf(hEntries);
    const uint32_t count = getHandleParam(hEntries, pidEntryCount);
    for (uint32_t slot = 0; slot < count; ++slot) {
        const HOBJ hEntry = entryOf(hEntriesList, slot);
        if (hasComponentAt(hEntry)) {
            entries.push_back(hEntry);
        }
    }
    return entries;
}

} // namespace

void DeviceBase::LogAndSetLastError(const char* pFunction, int line, int code, const std::string& text) const
{
    m_pLogWriter->writeError("%s(%d): %s.\n", pFunction, line, text.c_str());
    kelvaneSetLastError(code, text.c_str());
}

HOBJ DeviceBase::UserDataEntries() const
{
    if (!hasComponentAt(m_hUserDataEntries)) {
        throw EInvalidListID();
    }
    return m_hUserDataEntries;
}

void DeviceBase::CreateUserDataList(const void* pImage, size_t sizeBytes)
{
    DeleteUserDataList();

    m_hUserData = m_hDeviceListEntry.createList("UserData", 0, kListFlags, eiUserData);
    CComponentAccessor(m_hUserData).setDocString("This list contains non-volatile user data access features");
    const HOBJ hUserDataList = treecalls::listOf(m_hUserData);

    m_hEntries.setHObj(CComponentAccessor(m_hUserData).createList("Entries", 0, kListFlags, kIndexEntries));
    m_hEntries.setDocString("This list will contain individual records of non-volatile user data");

    const int32_t capabilities = readInt32(GetEntry(eiCapabilities));
    uint32_t reconnectFlags = cfReadAccess | cfWriteAccess | cfFixedSize;
    if ((capabilities & kCapabilityHotplugable) == 0) {
        reconnectFlags |= cfInvisible;
    }
    const HOBJ hReconnect =
        registerProp(hUserDataList, "ReconnectBehaviour", kIntType, reconnectFlags, kIndexReconnectBehaviour);
    addTranslation(hReconnect, "KeepCachedData", 0);
    addTranslation(hReconnect, "UpdateFromDeviceData", 1);
    writeInt32(hReconnect, kReconnectKeepCachedData);
    CComponentAccessor(hReconnect).setDocString(kReconnectBehaviourDocString);

    CComponentAccessor(treecalls::registerMethod(hUserDataList, "CreateUserDataEntry@i", &CreateUserDataEntryStub, this,
                                      cfReadAccess, kIndexCreateEntry))
        .setDocString("Will create a new user data entry");
    CComponentAccessor(treecalls::registerMethod(hUserDataList, "DeleteUserDataEntry@ii", &DeleteUserDataEntryStub, this,
                                      cfReadAccess, kIndexDeleteEntry))
        .setDocString("Pass the index of the entry you want to delete to this function. Entries which are protected "
                      "by a password can only be deleted if the correct password is currently been set in the "
                      "'Password' property");
    CComponentAccessor(treecalls::registerMethod(hUserDataList, "WriteUserDataToHardware@i", &WriteUserDataToHardwareStub, this,
                                      cfReadAccess, kIndexWriteToHardware))
        .setDocString("All changes applied to the user data entries will not become permanent until this function "
                      "has been called");

    RegisterUserDataHandler();

    const ParamRecord self = treecalls::pointerRecord(this);
    uint64_t hCallback = 0;
    check(CComponentAccessor(m_hUserData),
          zvCompCreateCallback(ctPropWrite, &ValidateUserDataStub, &self, 1, &hCallback, kCallerFlag));
    m_pUserDataValidationCallback = std::make_unique<uint64_t>(hCallback);

    const HOBJ hAvailable = registerProp(hUserDataList, "MemoryAvailable_bytes", kIntType, cfReadAccess | cfFixedSize,
                                         kIndexMemoryAvailable);
    writeInt32(hAvailable, GetUserDataMemorySize());
    CComponentAccessor(hAvailable)
        .setDocString("An integer property containing the number of bytes of user accessible, non-volatile memory "
                      "this device has available");
    m_hMemoryConsumed.setHObj(registerProp(hUserDataList, "MemoryConsumed_bytes", kIntType, cfReadAccess | cfFixedSize,
                                           kIndexMemoryConsumed));
    writeInt32(m_hMemoryConsumed.hObj(), static_cast<int32_t>(std::min<size_t>(sizeBytes, INT32_MAX)));
    m_hMemoryConsumed.setDocString("An integer property containing the number of bytes of user accessible, "
                                   "non-volatile memory currently consumed by user data");
    m_hUserDataEntries = CComponentAccessor(m_hUserData).getParam34();

    OnUserDataReceived(pImage, sizeBytes);
    std::vector<UserDataRecord> records;
    InterpretUserData(pImage, sizeBytes, records);
    dropRecordsWithoutAccessMode(records, *m_pLogWriter, "CreateUserDataList");
    for (size_t i = 0; i < records.size(); ++i) {
        const UserDataRecord& record = records[i];
        RegisterUserDataEntry(record.name, record.data, record.password, record.access, record.validated != 0,
                              static_cast<uint32_t>(i));
    }
    check(m_hEntries, zvCompRegisterCallback(m_hEntries.hObj(), m_hUpdateUserDataHandler, ctChanged, kCallerFlag));
    UpdateUserData();
}

void DeviceBase::RegisterUserDataHandler()
{
    const HOBJ hCallbackList = treecalls::listOf(GetCallbackListHandle(m_hUserData));
    // Behind the fixed entries when the handler lives in "UserData" itself, so that it takes none of their slots.
    const bool inUserData = (hCallbackList & kListIDMask) == (treecalls::listOf(m_hUserData) & kListIDMask);
    char address[2 + 2 * sizeof(uintptr_t) + 1];
    std::snprintf(address, sizeof(address), "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(this));
    const std::string serial = methodNamePart(CComponentAccessor(GetEntry(eiSerial)).readValueAsString());
    const std::string name = serial + "_" + address + "_UpdateUserData@i";
    m_hUpdateUserDataHandler =
        treecalls::registerMethod(hCallbackList, name, &UpdateUserDataStub, this, cfReadAccess | cfInvisible,
                       inUserData ? kIndexHandlerInUserData : kAppendIndex);
    CComponentAccessor(m_hUpdateUserDataHandler).setDocString("Internal callback handler");
}

void DeviceBase::DeleteUserDataList() noexcept
{
    try {
        if (m_hUserData != INVALID_ID && m_hUserData != 0 && hasComponentAt(m_hUserData)) {
            CComponentAccessor(m_hUserData).deleteList();
        }
    } catch (const Ezv&) {
        // The tree refused; nothing is left to clean up here.
    }
    m_hUserData = 0;
    if (hasComponentAt(m_hUpdateUserDataHandler)) {
        zvPropListRemoveComp(m_hUpdateUserDataHandler, kCallerFlag);
    }
    m_hUpdateUserDataHandler = INVALID_ID;
    if (m_pUserDataValidationCallback) {
        zvCompDeleteCallback(*m_pUserDataValidationCallback, kCallerFlag);
        m_pUserDataValidationCallback.reset();
    }
    m_typedUserDataPasswords.clear();
}

HOBJ DeviceBase::RegisterUserDataEntry(const std::string& name, const std::string& data, const SecretString& password,
                                       int32_t access, bool validated, uint32_t slot)
{
    const HOBJ hEntries = UserDataEntries();
    NotificationSuppressionScope suppression(m_hEntries.hObj());
    if (slot == kFirstFreeIndex) {
        slot = getHandleParam(hEntries, pidFirstFreeIndex) & kIndexMask;
        if (slot == kAppendIndex) {
            slot = getHandleParam(hEntries, pidEntryCount);
        }
    }
    const HOBJ hEntry = m_hEntries.createList("Entry" + std::to_string(slot), 0, kListFlags, slot);
    const HOBJ hNewList = treecalls::listOf(hEntry);

    const uint32_t writeFlag = (access & kUserDataAccessWrite) != 0 ? cfWriteAccess : 0;
    const HOBJ hName = registerProp(hNewList, "Name", kTypeString, cfReadAccess | cfFixedSize | writeFlag, kIndexName);
    writeString(hName, name);
    if (m_pUserDataValidationCallback) {
        check(CComponentAccessor(hName), zvCompAttachCallback(hName, *m_pUserDataValidationCallback, kCallerFlag));
    }
    const HOBJ hData = registerProp(hNewList, "Data", kTypeString,
                                    cfReadAccess | cfFixedSize | cfContainsBinaryData | writeFlag, kIndexData);
    writeString(hData, data);
    const HOBJ hAccess =
        registerProp(hNewList, "Access", kIntType, cfReadAccess | cfFixedSize | writeFlag, kIndexAccess);
    if (validated) {
        addTranslation(hAccess, "Read with password", 5);
        addTranslation(hAccess, "Write with password", 6);
        addTranslation(hAccess, "Read", 1);
        addTranslation(hAccess, "Write", 2);
        if (writeFlag != 0) {
            setFlag(hAccess, cfWriteAccess, false);
        }
    }
    addTranslation(hAccess, "Read/Write with password", 7);
    addTranslation(hAccess, "Read/Write", 3);
    writeInt32(hAccess, access);
    registerProp(hNewList, "Password", kTypeString, cfReadAccess | cfWriteAccess | cfFixedSize | cfInvisible,
                 kIndexPassword);
    const HOBJ hValidated =
        registerProp(hNewList, "ValidatedEntry", kIntType, cfReadAccess | cfFixedSize | cfInvisible, kIndexValidated);
    addTranslation(hValidated, "No", 0);
    addTranslation(hValidated, "Yes", 1);
    writeInt32(hValidated, validated ? 1 : 0);

    m_userDataPasswords[hEntry] = password;
    m_typedUserDataPasswords.erase(hEntry);
    return hEntry;
}

const SecretString& DeviceBase::TakeTypedPassword(HOBJ hEntry)
{
    SecretString& typed = m_typedUserDataPasswords[hEntry];
    const HOBJ hPassword = propsOf(hEntry).hPassword;
    SecretString fresh = readSecret(hPassword);
    if (!fresh.empty()) {
        typed = std::move(fresh);
        // Emptying is a change of "Entries" too; the handler that may be running already sees the moved text.
        NotificationSuppressionScope suppression(m_hEntries.hObj());
        writeString(hPassword, std::string());
    }
    return typed;
}

int DeviceBase::CreateUserDataEntry(HOBJ* phEntry)
{
    try {
        NotificationSuppressionScope suppression(m_hEntries.hObj());
        const HOBJ hEntry =
            RegisterUserDataEntry(std::string(), std::string(), SecretString(), 7, false, kFirstFreeIndex);
        if (phEntry) {
            *phEntry = hEntry;
        }
        return 0;
    } catch (const Ezv& error) {
        LogAndSetLastError("CreateUserDataEntry", __LINE__, kDmrInternalError,
                           sprintf("Internal exception: %d(%s)", error.getErrorCode(), error.getErrorString().c_str()));
        return kDmrInternalError;
    }
}

int DeviceBase::DeleteUserDataEntry(int index)
{
    try {
        const HOBJ hEntry = entryOf(treecalls::listOf(UserDataEntries()), static_cast<uint32_t>(index) & kIndexMask);
        if (!hasComponentAt(hEntry)) {
            LogAndSetLastError("DeleteUserDataEntry", __LINE__, kDevInputParamInvalid,
                               sprintf("Invalid user data entry index(%d)", index));
            return kDevInputParamInvalid;
        }
        const int32_t access = readInt32(propsOf(hEntry).hAccess);
        if ((access & kUserDataAccessPassword) != 0) {
            const auto stored = m_userDataPasswords.find(hEntry);
            if (stored == m_userDataPasswords.end()) {
                LogAndSetLastError("DeleteUserDataEntry", __LINE__, kDmrInternalError, "User data table corrupted");
                return kDmrInternalError;
            }
            if (!TakeTypedPassword(hEntry).equals(stored->second)) {
                return kDmrExecutionProhibited;
            }
        }
        int result = 0;
        const auto stored = m_userDataPasswords.find(hEntry);
        if (stored == m_userDataPasswords.end()) {
            LogAndSetLastError("DeleteUserDataEntry", __LINE__, kDmrInternalError,
                               "User data table corrupted during delete");
            result = kDmrInternalError;
        } else {
            m_userDataPasswords.erase(stored);
        }
        m_typedUserDataPasswords.erase(hEntry);
        CComponentAccessor(hEntry).deleteList();
        UpdateMemoryConsumed();
        return result;
    } catch (const Ezv& error) {
        LogAndSetLastError("DeleteUserDataEntry", __LINE__, kDmrInternalError,
                           sprintf("Internal exception: %d(%s)", error.getErrorCode(), error.getErrorString().c_str()));
        return kDmrInternalError;
    }
}

int DeviceBase::UpdateUserData()
{
    try {
        int result = 0;
        for (const HOBJ hEntry : entriesOf(UserDataEntries())) {
            const EntryProps props = propsOf(hEntry);
            const int32_t access = readInt32(props.hAccess);
            const bool hasPassword = (access & kUserDataAccessPassword) != 0;
            setFlag(props.hPassword, cfInvisible, !hasPassword);
            const bool validated = readInt32(props.hValidated) != 0;
            const SecretString& typed = TakeTypedPassword(hEntry);
            bool unlocked = !validated;
            const auto stored = m_userDataPasswords.find(hEntry);
            if (stored == m_userDataPasswords.end()) {
                LogAndSetLastError("UpdateUserData", __LINE__, kDmrInternalError, "User data table corrupted");
                result = kDmrInternalError;
            } else {
                unlocked = typed.equals(stored->second) || !validated;
                if (hasPassword && !validated) {
                    stored->second = typed;
                }
            }
            const bool contentsWritable = unlocked && access != kUserDataAccessRead;
            setFlag(props.hName, cfWriteAccess, contentsWritable);
            setFlag(props.hData, cfWriteAccess, contentsWritable);
            setFlag(props.hAccess, cfWriteAccess, !validated);
        }
        UpdateMemoryConsumed();
        return result;
    } catch (const Ezv& error) {
        LogAndSetLastError("UpdateUserData", __LINE__, kDevInternalError,
                           sprintf("Internal exception: %d(%s)", error.getErrorCode(), error.getErrorString().c_str()));
        return kDevInternalError;
    }
}

int DeviceBase::ValidateUserData(HOBJ hProp, const ParamRecord* pValues, size_t valueCount)
{
    for (size_t i = 0; i < valueCount; ++i) {
        const ParamRecord& value = pValues[i];
        std::string failure;
        if (value.type != prtString) {
            failure = "Only string input is allowed. Value " + std::to_string(i) + " contains data of type " +
                      std::to_string(static_cast<int>(value.type));
        } else if (!value.value.pcRep) {
            failure = "Unassigned pointer detected for value " + std::to_string(i);
        } else if (value.value.pcRep[0] != '\0' && std::strchr(kForbiddenFirstCharacters, value.value.pcRep[0])) {
            failure = std::string("The value passed to this property is not allowed to start with any of these "
                                  "characters: ") +
                      kForbiddenFirstCharacters;
        }
        if (!failure.empty()) {
            const std::string listName =
                CComponentAccessor(getHandleParam(hProp, pidParentList)).getStringParam(pidName);
            const std::string propName = CComponentAccessor(hProp).getStringParam(pidName);
            LogAndSetLastError("ValidateUserData", __LINE__, kValidationFailed,
                               "Validation failed for " + listName + "(Property " + propName + "). " + failure);
            return kValidationFailed;
        }
    }
    return 0;
}

int DeviceBase::WriteUserDataToHardware()
{
    try {
        const int memoryBytes = GetUserDataMemorySize();
        // Memories smaller than the header cannot hold an image.
        if (memoryBytes <= 0 || static_cast<size_t>(memoryBytes) < kUserDataHeaderBytes) {
            return kDmrFeatureNotAvailable;
        }
        UserDataImageWriter writer(static_cast<size_t>(memoryBytes));
        int result = 0;
        int32_t pendingUpdateResult = 0;
        for (const HOBJ hEntry : entriesOf(UserDataEntries())) {
            const EntryProps props = propsOf(hEntry);
            UserDataRecord record;
            record.name = CComponentAccessor(props.hName).readString();
            record.data = CComponentAccessor(props.hData).readString();
            record.access = readInt32(props.hAccess);
            if ((record.access & kUserDataAccessPassword) != 0) {
                const auto stored = m_userDataPasswords.find(hEntry);
                if (stored == m_userDataPasswords.end()) {
                    LogAndSetLastError("WriteUserDataToHardware", __LINE__, kDmrInternalError,
                                       "Internal error! Data table corrupt");
                    result = kDmrInternalError;
                    pendingUpdateResult = kHWUpdateUserDataWriteError;
                } else {
                    record.password = stored->second;
                }
            }
            if (!writer.append(record)) {
                m_pLogWriter->writeError("%s: Entry %d(%s) does not fit in the memory. Bytes needed: %d, available: "
                                         "%d. Skipping remaining data.\n",
                                         "WriteUserDataToHardware", static_cast<int>(hEntry & kIndexMask),
                                         record.name.c_str(), static_cast<int>(userDataRecordBytes(record)),
                                         static_cast<int>(writer.availableBytes()));
                pendingUpdateResult = kHWUpdateUserDataTooLong;
                break;
            }
            writeInt32(props.hValidated, 1);
        }
        const bool hasHWUpdateResult = hasComponentAt(m_hHWUpdateResult.hObj());
        if (pendingUpdateResult != 0) {
            if (hasHWUpdateResult) {
                writeInt32(m_hHWUpdateResult.hObj(), pendingUpdateResult);
            }
            return result;
        }
        if (hasComponentAt(m_hState.hObj()) && readInt32(m_hState.hObj()) != kStatePresent) {
            if (hasHWUpdateResult) {
                writeInt32(m_hHWUpdateResult.hObj(), kHWUpdateUserDataWriteError);
            }
            return 0;
        }
        const int crcError = writer.seal();
        if (crcError != 0) {
            m_pLogWriter->writeError("%s: ERROR!!! Could not calculate checksum. Error code: %d. Didn't write data.\n",
                                     "WriteUserDataToHardware", crcError);
            return 0;
        }
        return WriteToHardware(writer.image().data(), writer.image().size());
    } catch (const Ezv& error) {
        LogAndSetLastError("WriteUserDataToHardware", __LINE__, kDevInternalError,
                           sprintf("Internal exception: %d(%s)", error.getErrorCode(), error.getErrorString().c_str()));
        return kDevInternalError;
    }
}

void DeviceBase::UpdateMemoryConsumed()
{
    if (m_hMemoryConsumed.hObj() == 0 || !hasComponentAt(m_hMemoryConsumed.hObj()) ||
        m_hUserDataEntries == INVALID_ID) {
        return;
    }
    int64_t consumed = kMemoryConsumedBaseBytes;
    for (const HOBJ hEntry : entriesOf(UserDataEntries())) {
        const EntryProps props = propsOf(hEntry);
        consumed += static_cast<int64_t>(CComponentAccessor(props.hName).readString().size()) +
                    static_cast<int64_t>(CComponentAccessor(props.hData).readString().size()) + 4;
        if ((readInt32(props.hAccess) & kUserDataAccessPassword) != 0) {
            // What was typed counts, as the property would hold it.
            const auto typed = m_typedUserDataPasswords.find(hEntry);
            consumed += 1 + static_cast<int64_t>(typed == m_typedUserDataPasswords.end() ? 0 : typed->second.size());
        }
    }
    writeInt32(m_hMemoryConsumed.hObj(), static_cast<int32_t>(std::min<int64_t>(consumed, INT32_MAX)));
}

void DeviceBase::InterpretUserData(const void* pImage, size_t sizeBytes, std::vector<UserDataRecord>& records)
{
    readUserDataImage(static_cast<const uint8_t*>(pImage), sizeBytes, records, *m_pLogWriter);
    UpdateMemoryConsumed();
}

void DeviceBase::RefreshUserData(const void* pImage, size_t sizeBytes)
{
    if (m_hUserData == INVALID_ID || m_hUserData == 0 || !hasComponentAt(m_hUserData)) {
        return;
    }
    const HOBJ hUserDataList = treecalls::listOf(m_hUserData);
    if (readInt32(entryOf(hUserDataList, kIndexReconnectBehaviour)) == kReconnectKeepCachedData) {
        return;
    }
    {
        NotificationSuppressionScope suppression(m_hEntries.hObj());
        std::vector<UserDataRecord> records;
        InterpretUserData(pImage, sizeBytes, records);
        dropRecordsWithoutAccessMode(records, *m_pLogWriter, "RefreshUserData");
        const std::vector<HOBJ> entries = entriesOf(UserDataEntries());
        for (size_t i = records.size(); i < entries.size(); ++i) {
            m_userDataPasswords.erase(entries[i]);
            m_typedUserDataPasswords.erase(entries[i]);
            CComponentAccessor(entries[i]).deleteList();
        }
        const size_t kept = std::min(records.size(), entries.size());
        for (size_t i = 0; i < kept; ++i) {
            if (!hasComponentAt(entries[i])) {
                m_pLogWriter->writeError("%s: Internal error as this action targets an invalid element.\n",
                                         "RefreshUserData");
                break;
            }
            const EntryProps props = propsOf(entries[i]);
            const UserDataRecord& record = records[i];
            writeString(props.hData, record.data);
            writeString(props.hName, record.name);
            writeInt32(props.hAccess, record.access);
            if ((record.access & kUserDataAccessPassword) != 0) {
                m_userDataPasswords[entries[i]] = record.password;
            }
            writeInt32(props.hValidated, record.validated);
        }
        for (size_t i = kept; i < records.size(); ++i) {
            const UserDataRecord& record = records[i];
            RegisterUserDataEntry(record.name, record.data, record.password, record.access, record.validated != 0,
                                  kFirstFreeIndex);
        }
    }
    UpdateUserData();
}

int DeviceBase::CreateUserDataEntryStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                        ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    DeviceBase* pDevice = deviceFrom(pUserRecords, userRecordCount);
    if (!pDevice) {
        return kDevHandleInvalid;
    }
    HOBJ hEntry = INVALID_ID;
    const int result = pDevice->CreateUserDataEntry(&hEntry);
    if (result == 0 && pCallerRecords && callerRecordCount > 0) {
        pCallerRecords[0].value.hObj = hEntry;
    }
    return result;
}

int DeviceBase::DeleteUserDataEntryStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                        ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    if (callerRecordCount == 0) {
        return kDevWrongInputParamCount;
    }
    if (!pCallerRecords || pCallerRecords[0].type != prtInt) {
        return kDevInputParamInvalid;
    }
    DeviceBase* pDevice = deviceFrom(pUserRecords, userRecordCount);
    if (!pDevice) {
        return kDevHandleInvalid;
    }
    return pDevice->DeleteUserDataEntry(pCallerRecords[0].value.intRep);
}

int DeviceBase::WriteUserDataToHardwareStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*,
                                            size_t)
{
    return ObjectHandlerCall<DeviceBase>(&DeviceBase::WriteUserDataToHardware, 0, pUserRecords, userRecordCount);
}

int DeviceBase::UpdateUserDataStub(HOBJ, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount, ParamRecord*, size_t)
{
    return ObjectHandlerCall<DeviceBase>(&DeviceBase::UpdateUserData, 0, pUserRecords, userRecordCount);
}

int DeviceBase::ValidateUserDataStub(HOBJ hCall, HOBJ, ParamRecord* pUserRecords, size_t userRecordCount,
                                     ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    DeviceBase* pDevice = deviceFrom(pUserRecords, userRecordCount);
    if (!pDevice) {
        return kDevHandleInvalid;
    }
    return pDevice->ValidateUserData(hCall, pCallerRecords, callerRecordCount);
}

} // namespace zv
