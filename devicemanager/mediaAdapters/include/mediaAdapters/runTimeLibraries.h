#pragma once

#include "base/Exceptions.h"
#include "osAbstraction/CLibrary.h"

#include <string>

// The binding of the libraries the media adapters load at run time.
namespace zv {

// The address of symbol in library as TFunction. A missing symbol throws EExportedSymbolNotFound (-2109) naming
// description, or the library's path when description is empty.
template <typename TFunction>
TFunction resolveRequiredSymbol(const CLibrary& library, const char* symbol, const std::string& description = {})
{
    void* address = library.resolve(symbol);
    if (address == nullptr) {
        throw EExportedSymbolNotFound(symbol, description.empty() ? std::string(library.getPath()) : description);
    }
    return reinterpret_cast<TFunction>(address);
}

// Throws ELibraryNotFound (-2125) "Dynamic Library <name> not found on the system".
[[noreturn]] void throwLibraryNotFound(const std::string& name);

} // namespace zv
