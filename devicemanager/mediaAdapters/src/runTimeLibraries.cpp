/*
 * Turns a missing library's name into a thrown ELibraryNotFound.
 */
#include "mediaAdapters/runTimeLibraries.h"

namespace zv {

void throwLibraryNotFound(const std::string& name)
{
    throw ELibraryNotFound(name);
}

} // namespace zv
