#pragma once

#include <set>
#include <string>
#include <string_view>

// Device texts on their way into a generated C++ header: names made identifiers, names written into string
// literals, doc texts made comment lines. Device texts are outside input; what these return is always valid C++.
namespace zv {

// The line that separates the sections of generated code.
constexpr const char* kSeparatorLine =
    "//-----------------------------------------------------------------------------\n";
// The type written for a feature whose data type the code generator does not know.
constexpr const char* kUnknownDataType = "UNKNOWN-DATA_TYPE";

// True for the keywords and alternative tokens of C++20.
bool IsCppKeyword(std::string_view text);

// An identifier made of text: only [A-Za-z0-9_] kept, "_" before a leading digit, "_" after a keyword, "_" for a
// text that keeps nothing. A text that is an identifier already comes back unchanged.
std::string MakeIdentifier(std::string_view text);

// identifier when used does not hold it yet, else identifier followed by "_2", "_3" ... up to the first free one;
// the result is added to used.
std::string MakeUniqueIdentifier(const std::string& identifier, std::set<std::string>& used);

// The text to put between the double quotes of a string literal: '\' and '"' escaped, control characters as
// three-digit octal escapes.
std::string EscapeStringLiteral(std::string_view text);

// Comment lines of a doc text: one line per line of text (split at "\n", "\r\n" and "\r"), control characters
// dropped, trailing blanks and backslashes removed (a backslash would join the next line to the comment), empty
// lines at the end dropped. firstPrefix starts the first line, linePrefix every other, lastSuffix ends the last;
// every line ends in "\n". Empty when the text holds no visible character.
std::string MakeDocComment(std::string_view text, std::string_view firstPrefix, std::string_view linePrefix,
                           std::string_view lastSuffix = {});

// True when MakeDocComment writes no line for text.
bool IsEmptyDocText(std::string_view text);

} // namespace zv
