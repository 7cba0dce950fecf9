#pragma once

#include "gentlcodegen/GeneratedCodeCollection.h"

#include <functional>
#include <ostream>
#include <string>

// The frame of a generated feature header and the names around it.
namespace zv {

// The include guard of a header file name: the base name (after the last '/' or '\'), '.' as '_', '_' before
// every upper-case letter but the first, all upper case, a final '_'. Characters that cannot stand in a macro name
// are dropped, and a leading digit gets '_' before it.
std::string MakeIncludeGuard(const std::string& fileName);

// The device namespace "<vendor>_<model>_<major>" of a device description, made an identifier: a name from a
// device becomes no path and no code.
std::string MakeDeviceNamespace(const std::string& vendorName, const std::string& modelName, int descriptionMajor);

// "<dir>/Vexlor_CPP/Vexlor_riruvur_<layout>_<device>.h", dir the value of VEXLOR_RIRUVUR_DIR, or of
// VEXLOR_RIRUVUR_SOURCE_DIR when that is unset or empty (both empty: the path starts at "/"). Both namespaces are
// made identifiers, so the name stays in <dir>/Vexlor_CPP/.
std::string MakeDefaultCodeOutputFileName(const std::string& layoutNamespace, const std::string& deviceNamespace);

// Writes the header for collection.fileName and collection.layoutNamespace to out: the frame, and between its
// opening and closing lines the enumerations and classes that collectClasses adds to the collection (its
// includeGuard is set first). An exception of collectClasses passes to the caller, with out written up to the
// opened namespaces.
void WriteGeneratedHeader(std::ostream& out, GeneratedCodeCollection& collection, const ICodeGenerator& generator,
                          const std::function<void(GeneratedCodeCollection&)>& collectClasses);

} // namespace zv
