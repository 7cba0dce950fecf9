#pragma once

#include <string>

// The letters of a method signature ("fiIpsv"): the first names the result, the others the parameters.

// The C type name of a letter ("int", "int64", "float", "char*", "void*", "void"); empty for any other letter.
std::string charToType(int letter);
// The printf conversion of a letter ("%d", "%lld", "%f", "%s", "%p"); empty for 'v' and any other letter.
std::string charToFormat(int letter);
