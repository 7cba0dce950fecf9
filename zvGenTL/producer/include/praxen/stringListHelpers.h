#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zv {

// The GenTL string list: every string followed by a NUL, and one more NUL at the end; an empty list is the single
// closing NUL. A null piSize throws ETLInvalidParameter "Invalid destination buffer size pointer". With a buffer,
// a size below the bytes needed throws ETLBufferTooSmall "Buffer too small. Got <*piSize> while <needed> where
// needed" and writes nothing; otherwise the whole buffer is zeroed and the list copied. A null pBuffer is a size
// query. *piSize = the bytes needed on success.
void CopyStringListToUserBuffer(char* pBuffer, size_t* piSize, const std::vector<std::string>& list);

} // namespace zv

// The string-list bytes of list as one string that holds every NUL; an empty list gives an empty string.
std::string BuildStringList(const std::vector<std::string>& list);
