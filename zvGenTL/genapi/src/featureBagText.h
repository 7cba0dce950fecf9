#pragma once

#include <genapi/Interfaces.h>

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

// The text form shared by the feature bag and the bagger.
namespace zv::GenApi::bagtext {

// Reads at most maxBytes of the rest of the stream; isOversized tells whether more followed.
std::string readCapped(std::istream& in, size_t maxBytes, bool& isOversized);

// Lines of a text, without their line breaks (a "\r" before "\n" is dropped too).
class CLineReader
{
public:
    CLineReader(const std::string& text, size_t begin, size_t end) : m_text(text), m_position(begin), m_end(end) {}
    // False at the end. lineNumber counts from 1 over the whole text given at construction.
    bool next(std::string_view& line);
    size_t lineNumber() const { return m_lineNumber; }
    size_t position() const { return m_position; }
    // Line numbers of a reader that starts inside a text.
    void setLineNumber(size_t lineNumber) { m_lineNumber = lineNumber; }

private:
    const std::string& m_text;
    size_t m_position;
    size_t m_end;
    size_t m_lineNumber{0};
};

// Checks the two header lines read next; false with one error entry (prefix first) when they are broken.
bool checkHeader(CLineReader& reader, const char* headerLine, const char* versionPrefix, const std::string& prefix,
                 gcstring_vector& errors);

// Applies the feature lines the reader gives (header read already); every fault is one error entry with prefix.
// Returns true when every line was applied.
bool applyLines(INodeMap& nodeMap, CLineReader& reader, bool verify, const std::string& prefix,
                gcstring_vector& errors);

// A text from outside shown in an error text: clipped, control characters replaced.
std::string shown(std::string_view text);

} // namespace zv::GenApi::bagtext
