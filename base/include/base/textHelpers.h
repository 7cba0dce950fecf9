#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Stateless text, number, path and MAC helpers; callable from any thread. None of them throws beyond the
// allocation and length errors of std::string.
namespace zv {

// printf-style formatting into a std::string; every message of the system is built with these. "0x%p" prints the
// address once behind "0x" (%p brings its own), "(nil)" for null.
std::string sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Assigns the formatted text to out and returns its new length.
size_t sprintfAssign(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same with a va_list, which it does not consume. A text of 256 bytes or more is formatted a second time into
// exactly its length; an encoding error gives an empty text.
size_t vsprintfAssign(std::string& out, const char* format, va_list args) __attribute__((format(printf, 2, 0)));

// Value of a hexadecimal digit in either case (0..15); -1 for any other character.
int hexDigitValue(char c);

// Splits text at any of the delimiter characters into tokens (cleared first) and returns the token count.
// Runs of delimiters give no empty tokens; an empty delimiter set gives the whole text as one token.
size_t splitString(const std::string& text, const std::string& delimiters, std::vector<std::string>& tokens);

// Removes the leading characters of text that belong to characters and returns how many were removed.
size_t TrimLeft(std::string& text, const std::string& characters);

// Case-insensitive comparison of the toupper forms: -1, 0 or 1; a proper prefix is less.
int compareNoCase(const std::string& a, const std::string& b);

// a + "_" + b.
std::string joinWithUnderscore(const std::string& a, const std::string& b);

// The decimal text of value, or "Unknown" for 0.
std::string numberToStringOrUnknown(int value);

// Bit width of the running process (64 here).
int getProcessBitness();

// Adds the number that starts at text[start] to *accumulator, in decimal or hexadecimal (no "0x" prefix),
// wrapping around in the type. Parsing stops at the first character that is not a digit of the base.
// Returns -1 when a hexadecimal number has more digits than the type holds (the wrapped value is still
// added), -1 for a null accumulator, else 0.
int parseNumber8(const std::string& text, uint8_t* accumulator, bool hexadecimal, size_t start);
int parseNumber32(const std::string& text, uint32_t* accumulator, bool hexadecimal, size_t start);
int parseNumber64(const std::string& text, uint64_t* accumulator, bool hexadecimal, size_t start);

// Parses text into *out (set to 0 first). "0x"/"0X" forces hexadecimal; a leading "-" negates the value in
// two's complement. Returns the result of the parse (0 or -1); an empty text gives 0 with *out = 0.
int stringToUInt8(const std::string& text, uint8_t* out, bool hexadecimal);
int stringToUInt32(const std::string& text, uint32_t* out, bool hexadecimal);

// The file name of a shared library: "lib" in front of the last path component unless it begins with
// "lib", and ".so" appended unless the name ends with it ("/opt/x/camera" gives "/opt/x/libcamera.so").
std::string makeLibraryFileName(const std::string& name);

// Appends "/" unless path is empty or already ends with "/" or "\".
void appendPathSeparator(std::string& path);

// directory (backslashes turned into "/") + separator + fileName.
std::string buildPath(const std::string& directory, const std::string& fileName);
// buildPath(directory, makeLibraryFileName(name)).
std::string buildLibraryPath(const std::string& directory, const std::string& name);

// Turns every "\" into "/" and returns the number of replacements.
size_t replaceBackslashes(std::string& text);

// The nine characters no file name may hold: < > : " / \ | ? *
const std::string& getInvalidFileNameCharacters();
// Replaces every invalid file-name character in place and returns how many were replaced.
size_t replaceInvalidFileNameCharacters(std::string& text, char replacement);

// Decodes "%XX" escapes of two hexadecimal digits; any other "%" is kept as it is.
std::string urlDecode(const std::string& text);
// Turns "\" into "/", then escapes every byte below 33 or above 127 and the characters \ " ^ & ` < > [ ] { }
// as "%xx" (lower-case hexadecimal).
std::string urlEncode(const std::string& text);

// Replaces every occurrence of find (non-empty) by replacement, scanning on behind each inserted
// replacement, and returns the number of replacements; an empty find text changes nothing.
uint32_t ReplaceAll(std::string& text, const std::string& find, const std::string& replacement);

// text with &, <, >, " and the blanks tab, line feed and carriage return written as references, so that an
// XML reader returns it unchanged from an attribute value.
std::string escapeXMLAttribute(const std::string& text);
// True when text is valid UTF-8 of characters that XML 1.0 can carry (tab, line feed and carriage return are
// the only control characters it allows, also as references).
bool isXMLCharacterText(const std::string& text);

// MAC addresses travel as the low 48 bits of a uint64_t, first octet in bits 40..47.
// Formats "xx:xx:xx:xx:xx:xx" in lower-case hexadecimal, first octet first.
std::string macToString(uint64_t mac);
// The same from a 16-bit high part (octets 0 and 1) and a 32-bit low part (octets 2 to 5).
std::string macToString(uint16_t high, uint32_t low);
// Parses six ":"-separated fields of one or two hexadecimal digits; 0 for any other text.
uint64_t macStringToUInt64(const std::string& text);
// (high << 32) | low, and its inverse.
uint64_t makeUInt64(uint32_t high, uint32_t low);
void splitUInt64(uint64_t value, uint32_t& high, uint32_t& low);

} // namespace zv
