#pragma once

#include "gentlcommon/GenTL.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The GenTL conventions every module of both GenTL sides shares: turning a GenTL error code into its exception,
// handing a text to a caller's buffer, the pointer checks of the information queries, bounded formatting, the
// producer search path and the transport-layer type names. Callable from any thread.
namespace zv {

// Code 0 returns; -1001 .. -1023 throw the ETransportLayer subclass of the code with message; any other code
// throws ETransportLayer itself with message and code.
void ThrowTransportLayerException(const std::string& message, int32_t code);

// The GenTL string return: a null piSize throws ETLInvalidParameter "Invalid destination buffer size pointer". The
// size needed is the text's length plus the terminating NUL. A null pBuffer is a size query. A pBuffer smaller
// than that throws ETLBufferTooSmall "Buffer too small. Got <*piSize> while <needed> where needed" and writes
// nothing, *piSize included. Otherwise the text and its NUL are copied. *piSize = the size needed on success.
void CopyStringToUserBuffer(const std::string& text, char* pBuffer, size_t* piSize);

// The checks every information query starts with, data type pointer first; each throws ETLInvalidParameter.
void CheckInfoQueryPointers(const INFO_DATATYPE* piType, const size_t* piSize);
// A null pBuffer throws ETLInvalidParameter "Invalid pBuf parameter(NULL)".
void CheckBufferPointer(const void* pBuffer);

// vsnprintf into pBuffer of size bytes; returns the length of the whole text (which may not have fitted).
int FormatIntoBuffer(char* pBuffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Zeroes all size bytes of pBuffer, copies as much of pSource as fits before a NUL in the last byte and returns
// the length of pSource (a null pSource counts as empty). A size of 0 writes nothing.
int StringCopySafe(char* pBuffer, size_t size, const char* pSource);

// The directories of GENICAM_GENTL64_PATH (':'-separated, empty entries skipped) into paths (cleared first);
// returns their count.
size_t GetGenTLProducerSearchPath(std::vector<std::string>& paths);

// The TL type value of a GenTL TL type name ("Mixed" 0, "Custom" 1, "GEV" 2, "CL" 3, "IIDC" 4, "UVC" 5,
// "CXP" 6, "CLHS" 7, "U3V" 8, "Ethernet" 9, "PCI" 10), case-sensitive; 0xFFFFFFFF for any other text.
uint32_t TLTypeFromString(const std::string& tlType);

} // namespace zv
