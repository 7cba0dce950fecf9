#include "codeTextFuzzEntry.h"

#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "gentlcodegen/GeneratedCodeCollection.h"
#include "gentlcodegen/classCollection.h"
#include "gentlcodegen/codeTextHelpers.h"
#include "gentlcodegen/enumerationCode.h"
#include "gentlcodegen/headerWriter.h"

namespace zv {

namespace {

// Device names and texts are short; a tool tip of a few kilobytes is already unusual.
constexpr size_t kMaxCodeTextInputBytes = 16 * 1024;

bool isIdentifier(std::string_view text)
{
    if (text.empty() || IsCppKeyword(text) || (text[0] >= '0' && text[0] <= '9'))
        return false;
    for (const char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

// Every line starts with the prefix and ends in "\n", holds no control character and does not end in '\'.
bool isCommentBlock(const std::string& comment, std::string_view prefix)
{
    size_t start = 0;
    while (start < comment.size()) {
        const size_t end = comment.find('\n', start);
        if (end == std::string::npos)
            return false;
        const std::string_view line(comment.data() + start, end - start);
        if (line.compare(0, prefix.size(), prefix) != 0)
            return false;
        for (const char c : line.substr(prefix.size())) {
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return false;
        }
        // A backslash before the line's end, blanks between or not, joins the next line to the comment.
        const size_t last = line.find_last_not_of(" \t");
        if (last != std::string_view::npos && line[last] == '\\')
            return false;
        start = end + 1;
    }
    return true;
}

bool isLiteralBody(const std::string& body)
{
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '"')
            return false;
        if (c == '\\') {
            if (i + 1 >= body.size())
                return false;
            const char next = body[++i];
            if (next >= '0' && next <= '7')
                i += 2;
            else if (next != '\\' && next != '"')
                return false;
        }
    }
    return true;
}

// The folder MakeDefaultCodeOutputFileName writes to, from the same environment.
std::string defaultOutputFolder()
{
    const char* pDir = std::getenv("VEXLOR_RIRUVUR_DIR");
    if (pDir == nullptr || *pDir == '\0')
        pDir = std::getenv("VEXLOR_RIRUVUR_SOURCE_DIR");
    return std::string(pDir == nullptr ? "" : pDir) + "/Vexlor_CPP/Vexlor_riruvur_";
}

} // namespace

bool fuzzCodeText(const uint8_t* pData, size_t size)
{
    if (size > kMaxCodeTextInputBytes)
        return true;
    const std::string text(reinterpret_cast<const char*>(pData), size);

    const std::string identifier = MakeIdentifier(text);
    if (!isIdentifier(identifier) || MakeIdentifier(identifier) != identifier)
        return false;
    std::set<std::string> used = {identifier};
    if (!isIdentifier(MakeUniqueIdentifier(identifier, used)))
        return false;
    const std::string deviceNamespace = MakeDeviceNamespace(text, text, static_cast<int>(size));
    if (!isIdentifier(deviceNamespace))
        return false;
    // The default file name stays in the folder, whatever layout and device names it is made of.
    const std::string fileName = MakeDefaultCodeOutputFileName(text, deviceNamespace);
    const std::string folder = defaultOutputFolder();
    if (fileName.compare(0, folder.size(), folder) != 0 || fileName.find('/', folder.size()) != std::string::npos ||
        fileName.find("..", folder.size()) != std::string::npos)
        return false;

    GeneratedFeatureInfo record;
    record.usedIdentifiers = {"pDev", "index", "settingName", "locator", "oss"};
    if (!isIdentifier(WriteComponentBinding(text, record)))
        return false;

    if (!isCommentBlock(MakeDocComment(text, "\t/// \\brief ", "\t/// ", "."), "\t/// ") ||
        !isCommentBlock(MakeDocComment(text, "/// ", "/// "), "/// "))
        return false;
    if (!isLiteralBody(EscapeStringLiteral(text)))
        return false;

    // The enumerators of an entry text: the line "\t<identifier> = 1".
    std::vector<TranslationEntryI> entries = {{text, 1}};
    std::string block;
    WriteEnumBody(block, entries, text, "I", "Q");
    const size_t start = block.find("\n\t");
    const size_t end = block.find(" = ", start);
    if (start == std::string::npos || end == std::string::npos ||
        !isIdentifier(block.substr(start + 2, end - start - 2)))
        return false;

    const std::string guard = MakeIncludeGuard(text);
    if (guard.empty() || (guard[0] >= '0' && guard[0] <= '9') ||
        guard.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos)
        return false;
    return true;
}

} // namespace zv
