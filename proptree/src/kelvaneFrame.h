#pragma once

#include "CCompAccessLock.h"
#include "base/Exceptions.h"
#include "kelvane/kelvane.h"

#include <cstdint>
#include <exception>
#include <new>
#include <stdexcept>
#include <type_traits>

namespace zv {

class CAccessToken;
class CComponent;
class CMethod;
class CPropList;
class CProperty;

// Text of an std::out_of_range failure (code KELVANE_COMPONENT_ID_INVALID).
inline constexpr const char* kArrayIndexOutOfRangeText = "Array index out of range";

// The calling thread's last error. Initially code 0 and "No error".
int32_t lastErrorCode();
// Zero-terminated, at most KELVANE_MAX_LAST_ERROR_TEXT_LENGTH characters.
const char* lastErrorText();
// Stores code and, when pText is not null, the first KELVANE_MAX_LAST_ERROR_TEXT_LENGTH characters of pText as
// the calling thread's last error. Never throws.
void setLastError(int32_t code, const char* pText) noexcept;
// Back to code 0 and "No error" for the calling thread.
void resetLastError() noexcept;

namespace detail {

// Stores "<function>: <what>" as the calling thread's last error without allocating.
void setUnexpectedLastError(int32_t code, const char* function, const char* what) noexcept;

// Runs body and turns whatever it throws into a code; with storeLastError a non-zero code and its text become the
// thread's last error. function names the export in the texts of failures outside the Ezv hierarchy.
template <typename F> int runGuarded(const char* function, F& body, bool storeLastError) noexcept
{
    static_assert(std::is_void_v<decltype(body())>, "the body reports failures by throwing");
    int32_t code = 0;
    try {
        body();
        return 0;
    } catch (const Ezv& e) {
        code = e.getErrorCode();
        if (storeLastError)
            setLastError(code, e.getErrorString().c_str());
    } catch (const std::out_of_range&) {
        code = KELVANE_COMPONENT_ID_INVALID;
        if (storeLastError)
            setLastError(code, kArrayIndexOutOfRangeText);
    } catch (const std::bad_alloc&) {
        code = KELVANE_OUT_OF_MEMORY;
        if (storeLastError)
            setUnexpectedLastError(code, function, "out of memory");
    } catch (const std::exception& e) {
        code = KELVANE_UNEXPECTED_FAILURE;
        if (storeLastError)
            setUnexpectedLastError(code, function, e.what());
    } catch (...) {
        code = KELVANE_UNEXPECTED_FAILURE;
        if (storeLastError)
            setUnexpectedLastError(code, function, "unknown exception");
    }
    return code;
}

} // namespace detail

// The frame of every export: holds the component access lock while body runs, returns 0 when body returns, else
// the code of what it threw (an Ezv its own code, std::out_of_range KELVANE_COMPONENT_ID_INVALID, std::bad_alloc
// KELVANE_OUT_OF_MEMORY, anything else KELVANE_UNEXPECTED_FAILURE) and stores code and text as the calling
// thread's last error. Nothing escapes. Usage: return zv::cFrame(__func__, [&] { ... });
template <typename F> int cFrame(const char* function, F&& body) noexcept
{
    CCompAccessGuard guard;
    return detail::runGuarded(function, body, true);
}

// As cFrame, but leaves the last error alone (the last-error functions themselves).
template <typename F> int cFrameKeepingLastError(const char* function, F&& body) noexcept
{
    CCompAccessGuard guard;
    return detail::runGuarded(function, body, false);
}

// Throws EInvalidInputParameter "Invalid pointer ('<name>' must not be 0)" for a null p.
void requireNotNull(const void* p, const char* name);

// The token of the trailing access selector: non-zero full access, 0 the user token.
const CAccessToken& accessTokenOf(int accessSelector);

// Handle decoding; the registry is created first when none exists. Component results are owned by their lists.

// The list of the handle's list ID (bits 16-31); EInvalidListID "Invalid list ID(0x%08x)" with the whole handle.
CPropList& decodeList(HOBJ hList);
// The component at index of list, after its requestUpdate when requestUpdate is set. std::out_of_range for an index
// not below the entry count (0xFFFF included); EComponentIDInvalid "Invalid component ID(list %s, 0x%08x)" for an
// entry without component.
CComponent& decodeComponent(CPropList& list, uint16_t index, bool requestUpdate = false);
// As decodeComponent, and the component must be a property (ENotAProperty), a list (ENotAList) or a method
// (ENotAMethod).
CProperty& decodeProperty(CPropList& list, uint16_t index, bool requestUpdate = false);
CPropList& decodeListComponent(CPropList& list, uint16_t index, bool requestUpdate = false);
CMethod& decodeMethod(CPropList& list, uint16_t index, bool requestUpdate = false);
// The component at index or null for an entry without one; std::out_of_range beyond the entries.
CComponent* componentAt(CPropList& list, uint16_t index, bool requestUpdate = false);

// The same for an entry handle: decodeList of the handle, then the entry of its bits 0-15.
CComponent& decodeComponent(HOBJ hObj, bool requestUpdate = false);
CProperty& decodeProperty(HOBJ hObj, bool requestUpdate = false);
CPropList& decodeListComponent(HOBJ hObj, bool requestUpdate = false);
CMethod& decodeMethod(HOBJ hObj, bool requestUpdate = false);

} // namespace zv
