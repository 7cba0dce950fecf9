#include "VersionNumbers.h"

#include <cerrno>
#include <cwchar>
#include <string>

bool GetNextVersionNumber(wxString& rest, long& number)
{
    const std::wstring part = rest.BeforeFirst('.').ToStdWstring();
    rest = rest.AfterFirst('.');
    const wchar_t* const pStart = part.c_str();
    wchar_t* pEnd = nullptr;
    // Cleared first because wcstol sets errno only on failure; an old ERANGE would make a valid
    // part look out of range.
    errno = 0;
    // Saturates at LONG_MIN and LONG_MAX with ERANGE.
    number = std::wcstol(pStart, &pEnd, 10);
    const bool isInRange = errno != ERANGE;
    return pEnd != pStart && *pEnd == L'\0' && isInRange;
}

VersionNumbers VersionFromString(const wxString& text)
{
    VersionNumbers version;
    wxString rest = text;
    int64_t* const fields[] = {&version.major, &version.minor, &version.subMinor, &version.build};
    for (int64_t* const pField : fields) {
        long number = 0;
        GetNextVersionNumber(rest, number);
        *pField = number;
        if (rest.empty())
            break;
    }
    return version;
}
