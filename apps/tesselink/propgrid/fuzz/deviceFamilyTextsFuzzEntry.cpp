/*
 * Feeds one fuzz input to the ZV format test, the type test and the product code split, and aborts
 * when their results disagree. The entry function cuts the input into a type length and a text,
 * and checkFamilyText compares the functions with each other and with a second, simpler reading of
 * the format.
 */
#include "deviceFamilyTextsFuzzEntry.h"

#include "deviceFamilyRules.h"

#include <cstdlib>
#include <string>

namespace {

// Device texts are short; a GenICam string register holds at most a few kilobytes.
constexpr size_t kMaxFamilyTextInputBytes = 8192;
constexpr size_t kZVTextPieces = 4;
constexpr size_t kZVTextPieceLengths[kZVTextPieces] = {3, 6, 6, 4};

// Aborts instead of using assert, which disappears when NDEBUG is defined.
void requireFamilyText(bool condition)
{
    if (!condition)
        std::abort();
}

void checkFamilyText(const wxString& text, const wxString& type)
{
    wxArrayString parts;
    const bool isZV = usesZVFormat(text, &parts);
    size_t partChars = 0;
    for (const wxString& part : parts)
        partChars += part.length();
    // The pieces hold the text's characters but the separators and escapes, nothing else.
    requireFamilyText(partChars <= text.length());
    // The length is only looked at when there are exactly four pieces, so parts[i] stays in range.
    bool hasShape = parts.size() == kZVTextPieces;
    for (size_t i = 0; hasShape && i < kZVTextPieces; ++i)
        hasShape = parts[i].length() == kZVTextPieceLengths[i];
    requireFamilyText(isZV == hasShape);
    requireFamilyText(usesZVFormat(text, nullptr) == isZV);

    const bool isType = isSpecificType(text, type);
    requireFamilyText(!isType || isZV);
    // An empty type must match every ZV text and no other.
    requireFamilyText(isSpecificType(text, wxString()) == isZV);
    if (isType)
        requireFamilyText(parts[kZVTextPieces - 1].StartsWith(type));

    const wxString product = productFromManufacturerInfo(text);
    requireFamilyText(product.length() <= text.length());
    if (!product.empty())
        requireFamilyText(splitEscaped(product, '=').size() == 1);
}

} // namespace

int deviceFamilyTextsFuzzEntry(const uint8_t* data, size_t size)
{
    if (size == 0 || size > kMaxFamilyTextInputBytes)
        return 0;
    // Gives 0 to 5, so also one character more than the last piece's four.
    const size_t typeLength = data[0] % 6;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const wxString utf8 = wxString::FromUTF8(text.data(), text.size());
    const wxString bytes = wxString::From8BitData(text.data(), text.size());
    checkFamilyText(utf8, utf8.Right(typeLength));
    checkFamilyText(bytes, bytes.Left(typeLength));
    checkFamilyText(bytes, "XAS");
    return 0;
}
