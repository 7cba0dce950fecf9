#pragma once

#include <genapi/Interfaces.h>

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

namespace zv::GenApi {

// The settings of a node map as text: after two header lines, its streamable features in node-map order, one line
// "<name>\t<value>" each, the value escaped ("\\", "\n", "\r", "\t"); lines beginning with "#" are comments. A
// selector is walked value by value: a line that selects the value precedes the lines of the features it selects,
// and a last line selects the value it had. Integers, floats, Booleans, strings and enumerations are stored;
// commands and registers never. Texts read back come from setting files: they are capped (kMaxTextBytes,
// kMaxLineBytes) and every fault is an error entry, never a throw. One thread at a time.
class CFeatureBag
{
public:
    static constexpr const char* kHeaderLine = "# {05D8C294-F295-4dfb-9D01-096BD04049F4}";
    static constexpr const char* kVersionLinePrefix = "# GenApi persistence file (version ";
    static constexpr const char* kVersion = "3.5.0";
    static constexpr size_t kMaxTextBytes = 16 * 1024 * 1024;
    static constexpr size_t kMaxLineBytes = 1024 * 1024;
    // Values an integer selector is walked through at most.
    static constexpr int64_t kMaxSelectorValues = 65536;

    CFeatureBag() = default;
    // A bag of the given text (capped like a text read from a stream).
    explicit CFeatureBag(const std::string& text);

    // Replaces the bag by the streamable features of the node map that are readable and writable, each selector
    // walked; features named in pFeatureFilter are left out. maxEntries < 0 stores all. Selectors get back the
    // values they had. Returns the number of lines stored. Features that fail to read are left out.
    int64_t StoreToBag(INodeMap* pNodeMap, int64_t maxEntries = -1, const gcstring_vector* pFeatureFilter = nullptr);

    // Writes the lines of the bag into the node map in order, verify passed to every write. Each line that cannot be
    // applied (unknown or not writable feature, a command or register, a value rejected, a malformed or too long
    // line) is one entry of pErrorList and the rest is applied; a rejected selector value also skips the lines of the
    // features it selects until the selector's next line. A broken header or a text over kMaxTextBytes is one entry and nothing is
    // applied. Returns true when every line was applied. Without an error list the errors are thrown together as
    // one RuntimeException after the rest was applied.
    bool LoadFromBag(INodeMap* pNodeMap, bool verify = true, gcstring_vector* pErrorList = nullptr);

    const std::string& text() const { return m_text; }
    // True when the text read exceeded kMaxTextBytes (the text holds its start only).
    bool isOversized() const { return m_isOversized; }

    friend std::ostream& operator<<(std::ostream& out, const CFeatureBag& bag);
    // Reads the rest of the stream, at most kMaxTextBytes of it.
    friend std::istream& operator>>(std::istream& in, CFeatureBag& bag);

private:
    friend class CFeatureBagger;

    void assign(std::string text, bool isOversized);

    std::string m_text;
    bool m_isOversized{false};
};

} // namespace zv::GenApi
