#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Number and string helpers of the GenICam side (URLs, device texts). Stateless; callable from any thread.
namespace zv {

// *pValue = the number text starts with: decimal, or hexadecimal when hexadecimal is set or the text begins "0x"
// or "0X" (skipped). Conversion stops at the first character that is not a digit of the base; an empty text is 0.
// StringToInt64 also takes a leading '-' (the number after it, "0x" allowed, is negated). Returns 0, or -1 for a
// hexadecimal number of more digits than the type holds (the wrapped value is stored) and for a null pValue.
int StringToInt64(const std::string& text, int64_t* pValue, bool hexadecimal);
int StringToUInt64(const std::string& text, uint64_t* pValue, bool hexadecimal);
int StringToUInt32(const std::string& text, uint32_t* pValue, bool hexadecimal);

// Splits text at every occurrence of the whole separator into pieces (cleared first) and returns their count.
// Empty pieces are kept, also the one after a trailing separator: a text without the separator (or an empty
// separator) gives one piece.
size_t SplitString(const std::string& text, const std::string& separator, std::vector<std::string>& pieces);

// Removes the characters of the set from both ends of text.
void TrimString(std::string& text, const std::string& characters);

} // namespace zv
