/*
 * Adds a "PseudoFeatures" list to a camera entry, with sample properties that cover flags, limits,
 * translations, vectors, binary data and pointers, plus two callable methods.
 * RegisterPseudoFeatures creates the entries at fixed indices and registers both methods with this
 * object as their user data. On a call, a static stub recovers the object from the user records.
 * PseudoMethodStub then writes its parameters as text into a string property of the same list,
 * while PseudoSleepMethodStub forwards to PseudoSleepMethod.
 */
#include "virelo/CVirtualDeviceFunc.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "cameraComponentFlags.h"
#include "driverframework/ObjectHandlerCall.h"
#include "driverframework/driverResultCodes.h"
#include "driverframework/propertyTreeCalls.h"
#include "osAbstraction/dataDirectories.h"
#include "osAbstraction/timeHelpers.h"

namespace zv {

using namespace treecalls;

namespace {

using cameraflags::kReadWrite;
using cameraflags::kReadWriteFixed;
constexpr uint32_t kFixedVector = kReadWriteFixed | cfShouldBeDisplayedAsList;
constexpr uint32_t kVariableVector = kReadWrite | cfShouldBeDisplayedAsList;
constexpr uint32_t kCombinableFlags = kReadWriteFixed | cfAllowValueCombinations | cfAlwaysForceClone;
constexpr uint32_t kBinaryFlags = kReadWrite | cfContainsBinaryData;
// Passed as the value index, in the same place as kLimitMinimum and kLimitMaximum, so that a write
// addresses the default and not an element.
constexpr int kLimitDefault = -4;
constexpr uint32_t kPseudoFeaturesIndex = 17;
constexpr uint32_t kMaxBinaryBytes = 512;
constexpr uint32_t kLogDirectoryBufferBytes = 256;
// 2^51.
constexpr int64_t kPseudoInt64Maximum = int64_t{1} << 51;
// 192.168.0.0 read as a number.
constexpr int64_t kPseudoIPAddress = 3232235520;
constexpr int kPseudoMethodParameterCount = 4;

constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// A property of count values at index of hList; the entry handle.
HOBJ registerVector(HOBJ hList, const char* pName, int valueType, unsigned int count, uint32_t flags, uint32_t index,
                    const char* pFormat)
{
    // The variable works both ways: it goes in holding the wanted index and comes back holding the
    // handle of the new entry.
    HOBJ cell = index;
    check(hList, zvPropListRegisterProp(hList, pName, valueType, count, flags, pFormat, &cell, kCallerFlag));
    return cell;
}

// TValue alone selects the slot member that is filled, so type has to name the matching property
// type. Anything but int32_t, int64_t and double lands in the last branch and must convert to a
// pointer.
template <typename TValue> void writeValues(HOBJ hProp, int type, const std::vector<TValue>& values)
{
    std::vector<ZvValSlot> slots(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        if constexpr (std::is_same_v<TValue, int32_t>) {
            slots[i].intVal = values[i];
        } else if constexpr (std::is_same_v<TValue, int64_t>) {
            slots[i].int64Val = values[i];
        } else if constexpr (std::is_same_v<TValue, double>) {
            slots[i].doubleVal = values[i];
        } else {
            slots[i].ptrVal = values[i];
        }
    }
    // The whole vector goes out in one call starting at element 0, so the number of values should
    // match the count the property was registered with.
    writeSlots(hProp, type, slots.data(), slots.size(), 0);
}

void writeInt64Limits(HOBJ hProp, int64_t minimum, int64_t maximum)
{
    writeInt64(hProp, minimum, kLimitMinimum);
    writeInt64(hProp, maximum, kLimitMaximum);
}

// The value of an integer record of either width.
int64_t integerOf(const ParamRecord& record)
{
    switch (record.type) {
    case prtInt:
        // Read through the signed member so that a negative number survives the widening: -1 stays
        // -1 in the int64_t result.
        return record.value.intRep;
    case prtInt64:
    case prtUserData:
        return record.value.int64Rep;
    default:
        return record.value.uintRep;
    }
}

} // namespace

void CVirtualDeviceFunc::RegisterPseudoFeatures(HOBJ hCameraEntry)
{
    const HOBJ hEntry =
        CComponentAccessor(hCameraEntry).createList("PseudoFeatures", 0, kReadWrite, kPseudoFeaturesIndex);
    setDocString(hEntry, "This list contains a lot of pretty useless features that are meant to check GUI behaviour "
                         "etc.");
    const HOBJ hList = listOf(hEntry);

    // The non-zero values below are single bits, so each combination has its own sum: Apple and
    // Peach give 1 + 4 = 5, which no other choice yields.
    const HOBJ hCombinable = registerProp(hList, "PseudoCombinableProperty", kTypeInt32, kCombinableFlags, 0);
    for (const auto& [pName, value] : {std::pair{"Nothing", 0}, std::pair{"Apple", 1}, std::pair{"Orange", 2},
                                       std::pair{"Peach", 4}, std::pair{"Kiwi", 8}}) {
        addTranslation(hCombinable, pName, value);
    }
    writeInt32(hCombinable, 8);
    // Value and default are separate writes; both are set to Kiwi, so the property starts out at
    // its default.
    writeInt32(hCombinable, 8, kLimitDefault);

    // Zero-filled, so writeString gets terminated text even if getLogDirectory leaves the buffer
    // untouched.
    char logDirectory[kLogDirectoryBufferBytes] = {};
    getLogDirectory(logDirectory, sizeof(logDirectory));
    writeString(registerProp(hList, "PseudoFileNameProperty", kTypeString, kReadWriteFixed, 1), logDirectory);

    const HOBJ hInt64 = registerProp(hList, "Pseudo64BitIntProp", kTypeInt64, kReadWriteFixed, 2);
    writeInt64Limits(hInt64, -10000, kPseudoInt64Maximum);
    writeInt64(hInt64, 0);
    const HOBJ hInt64Hex = registerProp(hList, "Pseudo64BitIntHexProp", kTypeInt64, kReadWriteFixed, 3, "0x%lx");
    writeInt64Limits(hInt64Hex, 0, kPseudoInt64Maximum);
    writeInt64(hInt64Hex, 0);
    const HOBJ hIP = registerProp(hList, "Pseudo64BitIPProp", kTypeInt64, kReadWriteFixed, 4, "0x%lx");
    writeInt64Limits(hIP, kInt64Min, kInt64Max);
    // At 3232235520 the address lies above the int32_t maximum of 2147483647, so the property has
    // to be a 64-bit one.
    writeInt64(hIP, kPseudoIPAddress);

    const HOBJ hBinary = registerProp(hList, "PseudoBinaryProp", kTypeString, kBinaryFlags, 5, "%s");
    setUIntParam(hBinary, pidMaxBinaryDataSize, prtUInt, kMaxBinaryBytes);
    {
        static const char kBinaryValue[] = "DEADBEEF";
        ZvValSlot slot{};
        slot.textVal = kBinaryValue;
        const ZvValBufferView view{kTypeString, 1, &slot};
        ParamRecord size{};
        size.type = prtUInt;
        // Binary data may contain zero bytes, so its length travels in an extra record instead of
        // being found by a terminator. sizeof counts the closing NUL of the literal, hence 9 - 1 =
        // 8 bytes.
        size.value.uintRep = sizeof(kBinaryValue) - 1;
        check(hBinary, zvPropSetVal(hBinary, &view, 0, 2, &size, 1, kCallerFlag));
    }
    setDocString(hBinary, "This property can be used to store binary data(up to 512 bytes)");

    const HOBJ hIntVector = registerVector(hList, "PseudoIntVectorProp", kTypeInt32, 5, kFixedVector, 6, "%d");
    writeInt32(hIntVector, 0, kLimitMinimum);
    writeInt32(hIntVector, std::numeric_limits<int32_t>::max(), kLimitMaximum);
    writeValues<int32_t>(hIntVector, kTypeInt32, {0, 1, 512, 1000000000, 666});

    const HOBJ hIntEnumVector = registerVector(hList, "PseudoIntEnumVectorProp", kTypeInt32, 5, kFixedVector, 7, "%d");
    addTranslation(hIntEnumVector, "First", 0);
    addTranslation(hIntEnumVector, "Second", 2);
    addTranslation(hIntEnumVector, "Third", 77);
    // Each element is one of the three translated values 0, 2 and 77; repeats are fine because the
    // elements are independent of each other.
    writeValues<int32_t>(hIntEnumVector, kTypeInt32, {0, 0, 2, 77, 77});

    const HOBJ hInt64Vector = registerVector(hList, "PseudoInt64VectorProp", kTypeInt64, 3, kFixedVector, 8, "%ld");
    writeInt64Limits(hInt64Vector, kInt64Min, kInt64Max);
    writeValues<int64_t>(hInt64Vector, kTypeInt64, {kInt64Min, 0, kInt64Max});

    const HOBJ hFloatVector = registerVector(hList, "PseudoFloatVectorProp", kTypeDouble, 3, kFixedVector, 9, "%.5f");
    writeDouble(hFloatVector, 0.0, kLimitMinimum);
    writeDouble(hFloatVector, std::numeric_limits<double>::max(), kLimitMaximum);
    writeValues<double>(hFloatVector, kTypeDouble, {1.0, 10.0, 1000.0});

    const HOBJ hFloatEnum = registerProp(hList, "PseudoFloatEnumProp", kTypeDouble, kReadWriteFixed, 10, "%.4f");
    // Translations take an integer, so the double's bit pattern is passed on unchanged; a plain
    // conversion would turn 3.1416 into 3. The same holds for the two entries below.
    addTranslation(hFloatEnum, "Pi", std::bit_cast<int64_t>(3.1416));
    addTranslation(hFloatEnum, "SquareRootOfTwo", std::bit_cast<int64_t>(1.4142));
    addTranslation(hFloatEnum, "SquareRootOfThree", std::bit_cast<int64_t>(1.7321));
    // Has to be the very literal used for "Pi" above: a more precise value would have other bits
    // and match no translation.
    writeDouble(hFloatEnum, 3.1416);

    const HOBJ hStringVector =
        registerVector(hList, "PseudoStringVectorProp", kTypeString, 3, kVariableVector, 11, "%s");
    writeStringArray(hStringVector, {"Hello\nBrave New", "World", "!"});
    setDocString(hStringVector, "This is a string vector property of variable size");

    const HOBJ hPointers = registerVector(hList, "PseudoPointerVectorProp", kTypePointer, 2, kFixedVector, 12, "%p");
    // Real addresses, of this object and of its driver, so they mean something just as long as
    // both exist.
    writeValues<void*>(hPointers, kTypePointer, {static_cast<void*>(this), static_cast<void*>(GetDriver())});

    setDocString(
        registerMethod(hList, "PseudoMethod@iiIfs", &CVirtualDeviceFunc::PseudoMethodStub, this, cfReadAccess, 13),
        "Calling this function will write the parameters passed to the function converted into their actual "
        "type and then back into a string to 'PseudoMethodStringBuffer'");
    // Registered with read access alone, as its text is meant to come from PseudoMethodStub. The
    // stub finds the property through the same index constant, so both must keep using it.
    writeString(registerProp(hList, "PseudoMethodStringBuffer", kTypeString, cfReadAccess,
                             kPseudoMethodStringBufferIndex, "%s"),
                "");
    setDocString(registerMethod(hList, "PseudoSleepMethod@i", &CVirtualDeviceFunc::PseudoSleepMethodStub, this,
                                cfReadAccess, 15),
                 "Calling this function will simply block the calling thread for 2000 ms");
}

// Sleeps on the thread that made the call, so a caller such as a GUI thread stands still until the
// time is up.
int CVirtualDeviceFunc::PseudoSleepMethod()
{
    sleepMs(kPseudoSleepTimeMs);
    return 0;
}

// Turns the caller's records into one line of text and stores it in the string property next to
// the method. The result code tells the cases apart: no object in the user records, too few
// parameters, a failed property call, or 0 for success.
int CVirtualDeviceFunc::PseudoMethodStub(HOBJ hCall, HOBJ /*hOwner*/, ParamRecord* pUserRecords, size_t userRecordCount,
                                         ParamRecord* pCallerRecords, size_t callerRecordCount)
{
    auto* pSelf = static_cast<CVirtualDeviceFunc*>(ObjectFromUserRecords(pUserRecords, userRecordCount));
    if (!pSelf) {
        return kDevHandleInvalid;
    }
    // Guards the reads of records 0 to 3 below. Surplus records are accepted and ignored.
    if (!pCallerRecords || callerRecordCount < kPseudoMethodParameterCount) {
        return kDmrInvalidParameter;
    }
    try {
        // Looked up from the handle of the called method, so the text lands in the list that this
        // method belongs to.
        const HOBJ hBuffer = boundEntry(hCall, kPseudoMethodStringBufferIndex);
        const char* pText = pCallerRecords[3].value.pcRep;
        // The casts give each variadic argument the exact type its format specifier expects.
        // Parameters 5, 7, 1.5 and "abc" become "5 7 1.500000 abc"; a null string is replaced
        // first, because %s must not get a null pointer.
        writeString(hBuffer, sprintf("%d %ld %f %s", static_cast<int32_t>(integerOf(pCallerRecords[0])),
                                     static_cast<long>(integerOf(pCallerRecords[1])), pCallerRecords[2].value.doubleRep,
                                     pText ? pText : ""));
        return 0;
    } catch (const Ezv& error) {
        // The error ends here as a log line and a result code, so an Ezv does not travel on into
        // the code that invoked the callback.
        pSelf->GetLogWriter().writeError("%s: Exception: %s(%d)\n", "PseudoMethodStub", error.getErrorString().c_str(),
                                         error.getErrorCode());
        return kDevInternalError;
    }
}

int CVirtualDeviceFunc::PseudoSleepMethodStub(HOBJ /*hCall*/, HOBJ /*hOwner*/, ParamRecord* pUserRecords,
                                              size_t userRecordCount, ParamRecord* /*pCallerRecords*/,
                                              size_t /*callerRecordCount*/)
{
    // The method takes no parameters, so the caller's records are ignored and the user records
    // alone are needed to reach the object.
    return ObjectHandlerCall(&CVirtualDeviceFunc::PseudoSleepMethod, 0, pUserRecords, userRecordCount);
}

} // namespace zv
