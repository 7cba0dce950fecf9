#pragma once

#include <cstdint>

namespace zv::GenApi {

enum EAccessMode
{
    NI = 0,
    NA = 1,
    WO = 2,
    RO = 3,
    RW = 4,
    _UndefinedAccesMode = 5,
    // The access mode of a node whose access depends on itself.
    _CycleDetectAccessMode = 6
};

enum EInterfaceType
{
    intfIValue = 0,
    intfIBase = 1,
    intfIInteger = 2,
    intfIBoolean = 3,
    intfICommand = 4,
    intfIFloat = 5,
    intfIString = 6,
    intfIRegister = 7,
    intfICategory = 8,
    intfIEnumeration = 9,
    intfIEnumEntry = 10,
    intfIPort = 11
};

enum EVisibility
{
    Beginner = 0,
    Expert = 1,
    Guru = 2,
    Invisible = 3,
    _UndefinedVisibility = 99
};

enum ECachingMode
{
    NoCache = 0,
    WriteThrough = 1,
    WriteAround = 2,
    _UndefinedCachingMode = 3
};

enum ERepresentation
{
    Linear = 0,
    Logarithmic = 1,
    Boolean = 2,
    PureNumber = 3,
    HexNumber = 4,
    IPV4Address = 5,
    MACAddress = 6,
    _UndefinedRepresentation = 7
};

enum ENameSpace
{
    Custom = 0,
    Standard = 1,
    _UndefinedNameSpace = 2
};

enum EEndianess
{
    BigEndian = 0,
    LittleEndian = 1
};

enum ESign
{
    Signed = 0,
    Unsigned = 1
};

enum ESlope
{
    Increasing = 0,
    Decreasing = 1,
    Varying = 2,
    Automatic = 3
};

enum ECallbackType
{
    // Called while the node map's lock is held, right after the change.
    cbPostInsideLock = 1,
    // Called after the outermost holder released the node map's lock: the callback may use the node map and
    // other locks freely.
    cbPostOutsideLock = 2
};

using CallbackHandleType = intptr_t;

inline bool IsReadable(EAccessMode mode)
{
    return mode == RO || mode == RW;
}
inline bool IsWritable(EAccessMode mode)
{
    return mode == WO || mode == RW;
}
inline bool IsImplemented(EAccessMode mode)
{
    return mode != NI;
}
inline bool IsAvailable(EAccessMode mode)
{
    return mode != NI && mode != NA;
}

// The text of an access mode ("NI", "NA", "WO", "RO", "RW"); "(undefined)" otherwise.
const char* AccessModeName(EAccessMode mode);

} // namespace zv::GenApi
