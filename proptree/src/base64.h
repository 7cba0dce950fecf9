#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zv {

// Base64 of RFC 4648 with the line breaks of RFC 2045: a CR LF follows every 76 characters of complete groups,
// never the final padded group. Returns a zero-terminated text owned by the caller; an empty input gives "".
std::unique_ptr<char[]> base64Encode(const uint8_t* bytes, size_t length);

// Decodes at most `length` characters of text (less when the text ends earlier). "=" ends decoding; characters
// outside the alphabet are skipped, and any of them other than CR and LF sets invalidCharacter (never cleared).
// On return `length` holds the number of decoded bytes. A null text or one shorter than four characters gives
// no block and length 0; otherwise the caller owns the returned block of input length + 1 bytes.
std::unique_ptr<uint8_t[]> base64Decode(const char* text, size_t& length, bool& invalidCharacter);

// The text that the zero-terminated base64 text encodes, up to its first zero byte, as every text of the tree
// ends there. std::nullopt for a character outside the alphabet other than CR and LF, and for a text of one to
// three characters; an empty text gives "".
std::optional<std::string> base64DecodeText(const char* text);

} // namespace zv
