/*
 * One constant table drives both lookups, so a new letter takes a single row and its type name and
 * conversion stay together.
 */
#include "signatureLetters.h"

namespace {

struct SignatureLetter
{
    char letter;
    const char* pType;
    const char* pFormat;
};

constexpr SignatureLetter kSignatureLetters[] = {{'i', "int", "%d"},   {'I', "int64", "%lld"}, {'f', "float", "%f"},
                                                 {'s', "char*", "%s"}, {'p', "void*", "%p"},   {'v', "void", ""}};

const SignatureLetter* findLetter(int letter)
{
    for (const SignatureLetter& entry : kSignatureLetters)
        if (entry.letter == letter)
            return &entry;
    // The callers turn this null into an empty string, so charToFormat gives the same result for
    // 'v' as for an unlisted letter.
    return nullptr;
}

} // namespace

std::string charToType(int letter)
{
    const SignatureLetter* const pEntry = findLetter(letter);
    return pEntry != nullptr ? pEntry->pType : "";
}

std::string charToFormat(int letter)
{
    const SignatureLetter* const pEntry = findLetter(letter);
    return pEntry != nullptr ? pEntry->pFormat : "";
}
