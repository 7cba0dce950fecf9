// Device texts made identifiers, string literals and comment lines of a generated header.
#include "gentlcodegen/codeTextHelpers.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace zv {

namespace {

// The keywords and alternative tokens of C++20, and the operator _Pragma.
constexpr std::string_view kCppKeywords[] = {
    "alignas",     "alignof",   "and",        "and_eq",    "asm",      "auto",         "bitand",
    "bitor",       "bool",      "break",      "case",      "catch",    "char",         "char8_t",
    "char16_t",    "char32_t",  "class",      "compl",     "concept",  "const",        "consteval",
    "constexpr",   "constinit", "const_cast", "continue",  "co_await", "co_return",    "co_yield",
    "decltype",    "default",   "delete",     "do",        "double",   "dynamic_cast", "else",
    "enum",        "explicit",  "export",     "extern",    "false",    "float",        "for",
    "friend",      "goto",      "if",         "inline",    "int",      "long",         "mutable",
    "namespace",   "new",       "noexcept",   "not",       "not_eq",   "nullptr",      "operator",
    "or",          "or_eq",     "private",    "protected", "public",   "register",     "reinterpret_cast",
    "requires",    "return",    "short",      "signed",    "sizeof",   "static",       "static_assert",
    "static_cast", "struct",    "switch",     "template",  "this",     "thread_local", "throw",
    "true",        "try",       "typedef",    "typeid",    "typename", "union",        "unsigned",
    "using",       "virtual",   "void",       "volatile",  "wchar_t",  "while",        "xor",
    "xor_eq",      "_Pragma"};

bool isIdentifierCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool isControlCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

std::vector<std::string> docLines(std::string_view text)
{
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.emplace_back();
        } else if (!isControlCharacter(c)) {
            lines.back() += c;
        }
    }
    for (std::string& line : lines) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\\'))
            line.pop_back();
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

} // namespace

bool IsCppKeyword(std::string_view text)
{
    return std::find(std::begin(kCppKeywords), std::end(kCppKeywords), text) != std::end(kCppKeywords);
}

std::string MakeIdentifier(std::string_view text)
{
    std::string identifier;
    identifier.reserve(text.size() + 1);
    for (const char c : text) {
        if (isIdentifierCharacter(c))
            identifier += c;
    }
    if (identifier.empty())
        return "_";
    if (identifier[0] >= '0' && identifier[0] <= '9')
        identifier.insert(identifier.begin(), '_');
    if (IsCppKeyword(identifier))
        identifier += '_';
    return identifier;
}

std::string MakeUniqueIdentifier(const std::string& identifier, std::set<std::string>& used)
{
    std::string candidate = identifier;
    for (unsigned long number = 2; used.count(candidate) != 0; ++number)
        candidate = identifier + "_" + std::to_string(number);
    used.insert(candidate);
    return candidate;
}

std::string EscapeStringLiteral(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '\\' || c == '"') {
            escaped += '\\';
            escaped += c;
        } else if (isControlCharacter(c)) {
            char octal[8];
            std::snprintf(octal, sizeof(octal), "\\%03o", static_cast<unsigned>(static_cast<unsigned char>(c)));
            escaped += octal;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string MakeDocComment(std::string_view text, std::string_view firstPrefix, std::string_view linePrefix,
                           std::string_view lastSuffix)
{
    const std::vector<std::string> lines = docLines(text);
    std::string comment;
    for (size_t i = 0; i < lines.size(); ++i) {
        comment += i == 0 ? firstPrefix : linePrefix;
        comment += lines[i];
        if (i + 1 == lines.size())
            comment += lastSuffix;
        comment += '\n';
    }
    return comment;
}

bool IsEmptyDocText(std::string_view text)
{
    return docLines(text).empty();
}

} // namespace zv
