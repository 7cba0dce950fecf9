// A firmware archive: its package description, the images that fit a product and its highest version.
#include "gentlconsumer/zvuFirmwareArchive.h"

#include "base/CZipFile.h"
#include "base/textHelpers.h"
#include "gentlconsumer/PackageDescriptionFileParser.h"
#include "gentlconsumer/firmwareArchiveNames.h"

#include <algorithm>
#include <bitset>
#include <cctype>
#include <cinttypes>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace zv {

namespace {

// Picks from an archive the firmware entries that suit a device and reports the highest version
// found. GetCompatibleFirmwareEntryFromZVU reads and parses the package description, has
// FindInvalidProductKey compile the product keys, sorts the entries by falling version and filters
// them by product name and hardware revision. A key becomes a pattern in ProductKeyToPattern, is
// compiled by KeyPattern into a small program and is then run over the name. A KeyPattern must
// have compiled successfully before it may match, and none is kept between calls, so a key is
// compiled anew for each comparison.
constexpr const char* kFunctionName = "GetCompatibleFirmwareEntryFromZVU";
constexpr const char* kFirmwareType = "Firmware";
// Package description versions above this one give their product keys as regular expressions.
constexpr VersionNumber kLastWildcardPackageVersion{1, 0, 0, 0};

// atoi's value, saturated instead of overflowing, as its 32-bit pattern.
int64_t versionPart(const std::string& text)
{
    // Text without leading digits gives 0, and "3000000000" is held at 2147483647.
    const long long value = std::clamp<long long>(std::strtoll(text.c_str(), nullptr, 10), INT_MIN, INT_MAX);
    // The step through uint32_t stops the sign from spreading into the upper half: -1 is stored as
    // 4294967295 and so ranks as a very high version, not a low one.
    return static_cast<int64_t>(static_cast<uint32_t>(static_cast<int32_t>(value)));
}

bool isArchivePath(const std::string& path)
{
    return path.find("zvu") != std::string::npos || path.find("zip") != std::string::npos;
}

// pText has to end with the opening quote of the path, because the closing one is added here.
std::string archiveMessage(const char* pText, const std::string& archivePath)
{
    return std::string(kFunctionName) + pText + archivePath + "'";
}

// A product key pattern, run as a Thompson automaton: a match costs at most the text's length times the program's
// length, whatever the key nests, where a backtracking matcher takes exponential time on keys such as "(a*)*b". It
// takes the ECMAScript grammar without the constructs that need backtracking or lookahead (back-references,
// lookaheads, word boundaries): alternatives, groups "(...)" and "(?:...)", the quantifiers *, +, ?, {n}, {n,} and
// {n,m} (also lazy, which a whole match does not tell apart), ".", character classes with ranges and negation, the
// class escapes \d \D \w \W \s \S, the escapes \t \n \v \f \r \0 \cX \xHH \uHHHH (up to 00FF) and of any
// other character that is no letter or digit, and the assertions ^ and $. Texts are bytes, compared as they are
// (case matters); "." matches every byte but the line terminators \n and \r.
class KeyPattern
{
public:
    // Programs above this many instructions are refused: counted repetitions multiply their operand.
    static constexpr size_t kMaxInstructions = 20000;
    static constexpr uint32_t kMaxRepeatCount = 1000;

    // false with the reason when pattern is not of the grammar above or too large.
    bool compile(const std::string& pattern, std::string& reason)
    {
        // The pattern is borrowed for the length of this call, so a temporary string will do.
        // Clearing the rest lets one object compile several patterns in turn.
        m_pattern = &pattern;
        m_position = 0;
        m_reason.clear();
        m_program.clear();
        m_sets.clear();
        Node root;
        // At depth 0 nothing takes a ')', so parsing "a)b" stops at position 1 with text left
        // over, and that is an error.
        if (parseDisjunction(root, 0) && m_position < pattern.size())
            fail(pattern[m_position] == ')' ? "unmatched ')'" : "unexpected character");
        // Match is appended last and past the limit in push(). It guarantees that the counter
        // after any other instruction, and any jump to the end, is a valid index. The pattern "ab"
        // becomes 0 Set a, 1 Set b, 2 Match.
        if (m_reason.empty() && emit(root))
            m_program.push_back({Op::Match, 0, 0});
        reason = m_reason;
        m_pattern = nullptr;
        return m_reason.empty();
    }

    // Whether the whole of text matches.
    bool matchesWhole(const std::string& text) const
    {
        // Needs a program from a successful compile(), since counter 0 is looked up at once. With
        // "ab*" the program is 0 Set a, 1 Split 2/4, 2 Set b, 3 Jump 1, 4 Match. For the text "ab"
        // the threads go from {0} to {2, 4} after 'a' and again to {2, 4} after 'b', and the 4
        // among them makes it a match. For "ac" no thread survives the 'c'.
        std::vector<uint32_t> current;
        std::vector<uint32_t> next;
        std::vector<uint32_t> marks(m_program.size(), 0);
        // The marks start at 0, so counting from 1 leaves every counter unvisited. Raising the
        // generation for each byte then saves clearing the whole vector.
        uint32_t generation = 1;
        addClosure(current, 0, 0, text.size(), marks, generation);
        for (size_t position = 0; position < text.size() && !current.empty(); ++position) {
            const auto byte = static_cast<unsigned char>(text[position]);
            next.clear();
            ++generation;
            for (const uint32_t pc : current) {
                const Instruction& instruction = m_program[pc];
                // A thread that stands on Match before the text has ended takes no byte and is
                // dropped here, which is what makes the match cover the whole text rather than a
                // prefix.
                if (instruction.op == Op::Set && m_sets[instruction.x].test(byte))
                    addClosure(next, pc + 1, position + 1, text.size(), marks, generation);
            }
            current.swap(next);
        }
        return std::any_of(current.begin(), current.end(),
                           [this](uint32_t pc) { return m_program[pc].op == Op::Match; });
    }

private:
    using ByteSet = std::bitset<256>;
    static constexpr uint32_t kUnbounded = UINT32_MAX;

    enum class Op
    {
        Set,
        Split,
        Jump,
        TextStart,
        TextEnd,
        Match
    };
    // Set: x is the set's index. Split: threads go on at x and y. Jump: at x.
    struct Instruction
    {
        Op op;
        uint32_t x;
        uint32_t y;
    };

    // A node of the parse tree that emit() turns into instructions. set has a meaning for
    // Kind::Set alone, min and max for Kind::Repeat, which holds its operand as its one child. A
    // Sequence without children matches the empty text.
    struct Node
    {
        enum class Kind
        {
            Sequence,
            Alternatives,
            Set,
            Repeat,
            TextStart,
            TextEnd
        };
        Kind kind = Kind::Sequence;
        uint32_t set = 0;
        uint32_t min = 0;
        uint32_t max = 0;
        std::vector<Node> children;
    };

    // The threads at the program counters reachable from pc without taking a byte, at position of a text of length
    // bytes; each counter once per generation.
    void addClosure(std::vector<uint32_t>& threads, uint32_t pc, size_t position, size_t length,
                    std::vector<uint32_t>& marks, uint32_t generation) const
    {
        // An explicit stack keeps the depth of the call stack independent of the length of the
        // program.
        std::vector<uint32_t> pending{pc};
        while (!pending.empty()) {
            const uint32_t at = pending.back();
            pending.pop_back();
            // Besides removing duplicates, this ends loops that take no byte. "(a*)*" compiles to
            // 0 Split 1/5, 1 Split 2/4, 2 Set a, 3 Jump 1, 4 Jump 0, 5 Match, where 0, 1, 4 and 0
            // again would otherwise be followed forever.
            if (marks[at] == generation)
                continue;
            marks[at] = generation;
            const Instruction& instruction = m_program[at];
            switch (instruction.op) {
            case Op::Jump:
                pending.push_back(instruction.x);
                break;
            case Op::Split:
                pending.push_back(instruction.y);
                pending.push_back(instruction.x);
                break;
            case Op::TextStart:
                // A thread that fails an assertion simply ends, so "a^b" compiles but matches no
                // text.
                if (position == 0)
                    pending.push_back(at + 1);
                break;
            case Op::TextEnd:
                if (position == length)
                    pending.push_back(at + 1);
                break;
            case Op::Set:
            case Op::Match:
                threads.push_back(at);
                break;
            }
        }
    }

    // Keeps the first reason, which lies nearest to the cause, and returns false so that a parse
    // step can report and leave in one statement.
    bool fail(const std::string& reason)
    {
        if (m_reason.empty())
            m_reason = reason;
        return false;
    }
    bool atEnd() const { return m_position >= m_pattern->size(); }
    // Must not be called at the end of the pattern; callers test atEnd() first.
    char peek() const { return (*m_pattern)[m_position]; }

    uint32_t addSet(const ByteSet& set)
    {
        // Instructions refer to a set by index, so an operand that is emitted many times by a
        // repetition still uses one set.
        m_sets.push_back(set);
        return static_cast<uint32_t>(m_sets.size() - 1);
    }
    static Node setNode(uint32_t set)
    {
        Node node;
        node.kind = Node::Kind::Set;
        node.set = set;
        return node;
    }

    // Disjunction := Alternative ("|" Alternative)*; depth counts the groups around it.
    bool parseDisjunction(Node& node, size_t depth)
    {
        // There is at least one child, and a child may be empty: "a|" matches "a" as well as the
        // empty text.
        node.kind = Node::Kind::Alternatives;
        node.children.emplace_back();
        if (!parseAlternative(node.children.back(), depth))
            return false;
        while (!atEnd() && peek() == '|') {
            ++m_position;
            node.children.emplace_back();
            if (!parseAlternative(node.children.back(), depth))
                return false;
        }
        return true;
    }

    // Stops in front of '|' and ')' without taking them, since the caller decides what they mean:
    // the next alternative, the end of a group or an error.
    bool parseAlternative(Node& node, size_t depth)
    {
        node.kind = Node::Kind::Sequence;
        while (!atEnd() && peek() != '|' && peek() != ')') {
            Node term;
            if (!parseTerm(term, depth))
                return false;
            node.children.push_back(std::move(term));
        }
        return true;
    }

    bool parseTerm(Node& node, size_t depth)
    {
        const char c = peek();
        if (c == '^' || c == '$') {
            ++m_position;
            node.kind = c == '^' ? Node::Kind::TextStart : Node::Kind::TextEnd;
            // An assertion takes no text, so "^*" is refused here instead of being given a
            // repetition.
            if (!atEnd() && isQuantifierStart())
                return fail("nothing to repeat");
            return true;
        }
        if (!parseAtom(node, depth))
            return false;
        return atEnd() || !isQuantifierStart() || parseQuantifier(node);
    }

    bool isQuantifierStart() const
    {
        const char c = peek();
        return c == '*' || c == '+' || c == '?' || c == '{';
    }

    // Returns false when no digit stands at the position, which is how "{,3}" comes to be refused.
    bool parseNumber(uint32_t& value)
    {
        const size_t start = m_position;
        uint64_t number = 0;
        while (!atEnd() && std::isdigit(static_cast<unsigned char>(peek())) != 0) {
            // The value stops at UINT32_MAX, so a long row of digits cannot wrap round to a small
            // count that would look acceptable.
            number = std::min<uint64_t>(number * 10 + static_cast<uint64_t>(peek() - '0'), uint64_t{UINT32_MAX});
            ++m_position;
        }
        value = static_cast<uint32_t>(number);
        return m_position != start;
    }

    bool parseQuantifier(Node& node)
    {
        // These starting values already describe '*', which therefore needs no branch below.
        uint32_t min = 0;
        uint32_t max = kUnbounded;
        const char c = peek();
        ++m_position;
        if (c == '+') {
            min = 1;
        } else if (c == '?') {
            max = 1;
        } else if (c == '{') {
            if (!parseNumber(min))
                return fail("a '{' that starts no repetition count");
            // "{2}" gives 2 and 2, "{2,}" gives 2 and unbounded, and "{2,5}" gives 2 and 5.
            max = min;
            if (!atEnd() && peek() == ',') {
                ++m_position;
                max = kUnbounded;
                if (!atEnd() && peek() != '}' && !parseNumber(max))
                    return fail("a repetition count that is no number");
            }
            if (atEnd() || peek() != '}')
                return fail("a repetition count without '}'");
            ++m_position;
            if (min > kMaxRepeatCount || (max != kUnbounded && max > kMaxRepeatCount))
                return fail(sprintf("a repetition count above %u", kMaxRepeatCount));
            if (max < min)
                return fail("repetition counts out of order");
        }
        // The '?' of a lazy quantifier is skipped. One more quantifier after it is an error, so
        // "a+?" passes while "a**" does not.
        if (!atEnd() && peek() == '?')
            ++m_position;
        if (!atEnd() && isQuantifierStart())
            return fail("nothing to repeat");
        // The operand is moved into a separate node first, because node is both the source of the
        // child and the place for its new parent.
        Node repeat;
        repeat.kind = Node::Kind::Repeat;
        repeat.min = min;
        repeat.max = max;
        repeat.children.push_back(std::move(node));
        node = std::move(repeat);
        return true;
    }

    bool parseAtom(Node& node, size_t depth)
    {
        const char c = peek();
        switch (c) {
        case '*':
        case '+':
        case '?':
        case '{':
            return fail("nothing to repeat");
        case '(': {
            ++m_position;
            // The position is at most the pattern's size here, so compare() cannot throw, and near
            // the end it sees a shorter piece that is not equal. Both kinds of group give the same
            // tree, as nothing is captured.
            if (m_pattern->compare(m_position, 2, "?:") == 0) {
                m_position += 2;
            } else if (!atEnd() && peek() == '?') {
                return fail("a lookahead or named group");
            }
            if (!parseDisjunction(node, depth + 1))
                return false;
            // parseDisjunction also succeeds at the end of the pattern, so a group that was never
            // closed shows up here.
            if (atEnd() || peek() != ')')
                return fail("a '(' without ')'");
            ++m_position;
            return true;
        }
        case '.': {
            ++m_position;
            ByteSet set;
            set.set();
            set.reset('\n');
            set.reset('\r');
            node = setNode(addSet(set));
            return true;
        }
        case '[':
            return parseClass(node);
        case '\\': {
            ++m_position;
            ByteSet set;
            if (!parseEscape(set, false))
                return false;
            node = setNode(addSet(set));
            return true;
        }
        // '|' and ')' do not get here, as parseAlternative stops at them, nor do '^' and '$',
        // which parseTerm takes. A ']' or '}' outside its construct is an ordinary byte.
        default: {
            ++m_position;
            ByteSet set;
            set.set(static_cast<unsigned char>(c));
            node = setNode(addSet(set));
            return true;
        }
        }
    }

    static bool hexValue(char c, uint32_t& value)
    {
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0)
            return false;
        value = static_cast<uint32_t>(std::isdigit(static_cast<unsigned char>(c)) != 0
                                          ? c - '0'
                                          : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        return true;
    }

    bool parseHex(size_t digits, uint32_t& value)
    {
        value = 0;
        for (size_t i = 0; i < digits; ++i) {
            uint32_t digit = 0;
            if (atEnd() || !hexValue(peek(), digit))
                return fail("an escape without its hexadecimal digits");
            // For "\x41" the value goes from 4 to 4 * 16 + 1 = 65, the letter 'A'. Callers ask for
            // at most four digits, so it cannot overflow.
            value = value * 16 + digit;
            ++m_position;
        }
        return true;
    }

    // The escape after a '\' into set; isInClass: "\b" is the backspace there.
    bool parseEscape(ByteSet& set, bool isInClass)
    {
        if (atEnd())
            return fail("a '\\' at the end");
        const char c = peek();
        ++m_position;
        const auto range = [&set](unsigned char from, unsigned char to) {
            for (unsigned value = from; value <= to; ++value)
                set.set(value);
        };
        // Class escapes leave the switch with break, so that their capital forms can be inverted
        // below; escapes for one byte return directly and skip that step.
        switch (c) {
        case 'd':
        case 'D':
            range('0', '9');
            break;
        case 'w':
        case 'W':
            range('0', '9');
            range('A', 'Z');
            range('a', 'z');
            set.set('_');
            break;
        case 's':
        case 'S':
            for (const char space : {' ', '\t', '\n', '\v', '\f', '\r'})
                set.set(static_cast<unsigned char>(space));
            break;
        case 't':
            set.set('\t');
            return true;
        case 'n':
            set.set('\n');
            return true;
        case 'v':
            set.set('\v');
            return true;
        case 'f':
            set.set('\f');
            return true;
        case 'r':
            set.set('\r');
            return true;
        case 'b':
            if (!isInClass)
                return fail("a word boundary");
            set.set('\b');
            return true;
        case 'c':
            if (atEnd() || std::isalpha(static_cast<unsigned char>(peek())) == 0)
                return fail("a '\\c' without its letter");
            // Upper and lower case give the same control character: 'J' is 74 and 'j' is 106, and
            // both leave 10, the line feed.
            set.set(static_cast<unsigned char>(peek()) % 32);
            ++m_position;
            return true;
        case 'x':
        case 'u': {
            uint32_t value = 0;
            if (!parseHex(c == 'x' ? 2 : 4, value))
                return false;
            // A ByteSet has 256 bits, and set() throws for an index beyond them.
            if (value > 0xFF)
                return fail("a character above \\u00FF");
            set.set(value);
            return true;
        }
        case '0':
            if (!atEnd() && std::isdigit(static_cast<unsigned char>(peek())) != 0)
                return fail("an octal escape");
            set.set(0);
            return true;
        default:
            // The digit 0 has its own case, so 1 to 9 remain. Refusing unknown letters makes a
            // mistyped escape an error, while "\." or "\-" yields the character itself.
            if (std::isdigit(static_cast<unsigned char>(c)) != 0)
                return fail("a back-reference");
            if (std::isalpha(static_cast<unsigned char>(c)) != 0)
                return fail(sprintf("the unknown escape '\\%c'", c));
            set.set(static_cast<unsigned char>(c));
            return true;
        }
        // "\D" starts from the ten digits and ends up with the other 246 byte values.
        if (std::isupper(static_cast<unsigned char>(c)) != 0)
            set.flip();
        return true;
    }

    // One class member at the position: a byte (isSingle) or the set of a class escape.
    bool parseClassAtom(ByteSet& set, bool& isSingle, unsigned char& byte)
    {
        // The caller makes sure that a character is left. A plain byte is returned in byte alone,
        // with set left untouched, so the caller must look at isSingle before it uses either.
        const char c = peek();
        ++m_position;
        if (c != '\\') {
            isSingle = true;
            byte = static_cast<unsigned char>(c);
            return true;
        }
        ByteSet escaped;
        if (!parseEscape(escaped, true))
            return false;
        // Counting the bits tells "\n", which may bound a range, from "\d", which may not.
        isSingle = escaped.count() == 1;
        if (isSingle) {
            for (unsigned value = 0; value < 256; ++value)
                if (escaped.test(value))
                    byte = static_cast<unsigned char>(value);
        }
        set |= escaped;
        return true;
    }

    bool parseClass(Node& node)
    {
        ++m_position;
        const bool isNegated = !atEnd() && peek() == '^';
        if (isNegated)
            ++m_position;
        ByteSet set;
        // A ']' ends the class even in first place: "[]" is a set that matches no byte, and "[^]"
        // one that matches any.
        while (!atEnd() && peek() != ']') {
            ByteSet first;
            bool isSingle = false;
            unsigned char from = 0;
            if (!parseClassAtom(first, isSingle, from))
                return false;
            // A '-' makes a range only when something other than ']' follows it. "[a-c]" holds
            // three letters, whereas "[a-]" holds 'a' and the hyphen itself.
            if (isSingle && m_position + 1 < m_pattern->size() && peek() == '-' &&
                (*m_pattern)[m_position + 1] != ']') {
                ++m_position;
                ByteSet last;
                bool isLastSingle = false;
                unsigned char to = 0;
                if (!parseClassAtom(last, isLastSingle, to))
                    return false;
                if (!isLastSingle)
                    return fail("a range that ends in a class escape");
                if (to < from)
                    return fail("a character range out of order");
                // The counter is wider than a byte on purpose: with to at 255 an unsigned char
                // would wrap to 0 and the loop would not end.
                for (unsigned value = from; value <= to; ++value)
                    set.set(value);
                continue;
            }
            // "[\d-z]" has no lower bound and is refused, but in "[\d-]" the hyphen is an ordinary
            // member.
            if (!isSingle && !atEnd() && peek() == '-' && m_position + 1 < m_pattern->size() &&
                (*m_pattern)[m_position + 1] != ']')
                return fail("a range that begins with a class escape");
            set |= isSingle ? ByteSet().set(from) : first;
        }
        if (atEnd())
            return fail("a '[' without ']'");
        ++m_position;
        // The inversion covers all 256 values, so a negated class also matches \n and \r unless it
        // names them, unlike ".".
        if (isNegated)
            set.flip();
        node = setNode(addSet(set));
        return true;
    }

    bool push(Instruction instruction)
    {
        // The test comes before the program grows, so "(a{1000}){1000}" fails after 20000
        // instructions instead of building a million.
        if (m_program.size() >= kMaxInstructions)
            return fail(sprintf("more than %zu steps to match", kMaxInstructions));
        m_program.push_back(instruction);
        return true;
    }
    // The index that the next instruction will get, and so the target for a jump to whatever is
    // emitted next.
    uint32_t here() const { return static_cast<uint32_t>(m_program.size()); }

    // Appends the instructions for node and leaves the tree unchanged, so that a repetition can
    // emit its operand several times. After false the program is incomplete, and compile() reports
    // failure.
    bool emit(const Node& node)
    {
        switch (node.kind) {
        case Node::Kind::Set:
            return push({Op::Set, node.set, 0});
        case Node::Kind::TextStart:
            return push({Op::TextStart, 0, 0});
        case Node::Kind::TextEnd:
            return push({Op::TextEnd, 0, 0});
        case Node::Kind::Sequence:
            for (const Node& child : node.children)
                if (!emit(child))
                    return false;
            return true;
        case Node::Kind::Alternatives: {
            // Split to this one or the next; the jumps to the end are patched once it is known.
            std::vector<uint32_t> jumps;
            // "a|b" becomes 0 Split 1/3, 1 Set a, 2 Jump 4, 3 Set b, with 4 the instruction that
            // follows. The last alternative needs neither a Split nor a Jump, as it runs on into
            // the end.
            for (size_t i = 0; i < node.children.size(); ++i) {
                const bool isLast = i + 1 == node.children.size();
                const uint32_t split = here();
                if (!isLast && !push({Op::Split, split + 1, 0}))
                    return false;
                if (!emit(node.children[i]))
                    return false;
                if (!isLast) {
                    jumps.push_back(here());
                    if (!push({Op::Jump, 0, 0}))
                        return false;
                    m_program[split].y = here();
                }
            }
            for (const uint32_t jump : jumps)
                m_program[jump].x = here();
            return true;
        }
        case Node::Kind::Repeat: {
            const Node& operand = node.children.front();
            // The required repetitions are written out as copies, since the program has no
            // counters.
            for (uint32_t i = 0; i < node.min; ++i)
                if (!emit(operand))
                    return false;
            if (node.max == kUnbounded) {
                // "a+" becomes 0 Set a, 1 Split 2/4, 2 Set a, 3 Jump 1. The Split either enters
                // the operand once more or leaves to 4.
                const uint32_t loop = here();
                if (!push({Op::Split, loop + 1, 0}) || !emit(operand) || !push({Op::Jump, loop, 0}))
                    return false;
                m_program[loop].y = here();
                return true;
            }
            // Each optional copy gets a Split in front that can leave for the common end. "a{2,4}"
            // becomes 0 Set a, 1 Set a, 2 Split 3/6, 3 Set a, 4 Split 5/6, 5 Set a.
            std::vector<uint32_t> splits;
            for (uint32_t i = node.min; i < node.max; ++i) {
                splits.push_back(here());
                if (!push({Op::Split, here() + 1, 0}) || !emit(operand))
                    return false;
            }
            for (const uint32_t split : splits)
                m_program[split].y = here();
            return true;
        }
        }
        return false;
    }

    // Points to the caller's string while compile() runs and is null otherwise, so the parse
    // methods may be used only from there.
    const std::string* m_pattern = nullptr;
    size_t m_position = 0;
    std::string m_reason;
    std::vector<Instruction> m_program;
    std::vector<ByteSet> m_sets;
};

// The pattern of productKey compiled; false with the reason for one that is no pattern of KeyPattern's grammar.
bool compileProductKey(const FirmwarePackageEntry& entry, const std::string& productKey, KeyPattern& pattern,
                       std::string& reason)
{
    return pattern.compile(ProductKeyToPattern(entry, productKey), reason);
}

} // namespace

// Parts after the fourth are ignored, and missing ones keep the values of a new VersionNumber.
// "2.10.x" sets 2, 10 and 0, so the call has no way to report bad text.
VersionNumber ParseVersionString(const std::string& text)
{
    std::vector<std::string> parts;
    splitString(text, ".", parts);
    VersionNumber version;
    int64_t* const fields[] = {&version.major, &version.minor, &version.subMinor, &version.build};
    for (size_t i = 0; i < parts.size() && i < std::size(fields); ++i)
        *fields[i] = versionPart(parts[i]);
    return version;
}

std::string VersionToHighestVersionText(const VersionNumber& version)
{
    return sprintf("%" PRId64 ".%" PRId64 ".%" PRId64, version.major, version.minor, version.subMinor);
}

std::string VersionToText(const VersionNumber& version)
{
    // The casts undo the 32-bit pattern made by versionPart, so a part stored as 4294967295 is
    // printed as -1 again.
    return sprintf("%d.%d.%d.%d", static_cast<int32_t>(version.major), static_cast<int32_t>(version.minor),
                   static_cast<int32_t>(version.subMinor), static_cast<int32_t>(version.build));
}

std::string ProductKeyToPattern(const FirmwarePackageEntry& entry, const std::string& productKey)
{
    if (entry.packageDescriptionVersion > kLastWildcardPackageVersion)
        return productKey;
    // The wildcard key "AB-?0*" becomes "AB-.0.*". Other characters pass through unchanged and
    // keep the meaning they have in a KeyPattern.
    std::string pattern = productKey;
    ReplaceAll(pattern, "?", ".");
    ReplaceAll(pattern, "*", ".*");
    return pattern;
}

// Returns an empty string for a usable key and the reason otherwise. The length is that of the key
// as written, before the wildcards are expanded.
std::string ValidateProductKey(const FirmwarePackageEntry& entry, const std::string& productKey)
{
    if (productKey.size() > kMaxProductKeyLength)
        return sprintf("longer than %zu characters", kMaxProductKeyLength);
    KeyPattern pattern;
    std::string reason;
    if (!compileProductKey(entry, productKey, pattern, reason))
        return "no valid regular expression: " + reason;
    return std::string();
}

// A key that is too long or does not compile gives false just like one that does not fit. A caller
// who needs to tell these apart has to run ValidateProductKey or FindInvalidProductKey first.
bool IsMatchingProductKey(const FirmwarePackageEntry& entry, const std::string& productKey, const std::string& text)
{
    if (productKey.size() > kMaxProductKeyLength)
        return false;
    KeyPattern pattern;
    std::string reason;
    return compileProductKey(entry, productKey, pattern, reason) && pattern.matchesWhole(text);
}

// Stops at the first bad key and names it with its file; an empty result means that none was
// found.
std::string FindInvalidProductKey(const std::vector<FirmwarePackageEntry>& entries)
{
    for (const FirmwarePackageEntry& entry : entries) {
        for (const auto& [keyName, key] : entry.suitableProductKeys) {
            const std::string reason = ValidateProductKey(entry, keyName);
            if (!reason.empty())
                return "Invalid product key '" + keyName + "' of file '" + entry.name + "' (" + reason + ")";
        }
    }
    return std::string();
}

// The pointers lead into entry, so they hold only while it lives and its keys are left alone. A
// key that fits both names is listed twice.
std::vector<const SuitableProductKey*> GetMatchingSuitableProductKeys(const FirmwarePackageEntry& entry,
                                                                      const std::string& productName,
                                                                      const std::string& alternativeProductKey)
{
    std::vector<const SuitableProductKey*> matching;
    // An empty alternative key means that there is none. Without this test a key such as "*" would
    // fit the empty text.
    if (!alternativeProductKey.empty()) {
        for (const auto& [keyName, key] : entry.suitableProductKeys) {
            if (IsMatchingProductKey(entry, keyName, alternativeProductKey))
                matching.push_back(&key);
        }
    }
    for (const auto& [keyName, key] : entry.suitableProductKeys) {
        if (IsMatchingProductKey(entry, keyName, productName))
            matching.push_back(&key);
    }
    return matching;
}

std::vector<FirmwarePackageEntry> SelectCompatibleFirmwareEntries(const std::vector<FirmwarePackageEntry>& entries,
                                                                  const std::string& productName,
                                                                  const std::string& alternativeProductKey,
                                                                  const VersionNumber& hardwareRevision)
{
    std::vector<FirmwarePackageEntry> compatible;
    for (const FirmwarePackageEntry& entry : entries) {
        const std::vector<const SuitableProductKey*> keys =
            GetMatchingSuitableProductKeys(entry, productName, alternativeProductKey);
        if (entry.type != kFirmwareType)
            continue;
        // Both ends of the range count as suitable, and the range has to come from a key that fits
        // the name. One such key is enough.
        const bool isSuitable = std::any_of(keys.begin(), keys.end(), [&](const SuitableProductKey* pKey) {
            return pKey->revisionMin <= hardwareRevision && hardwareRevision <= pKey->revisionMax;
        });
        if (isSuitable)
            compatible.push_back(entry);
    }
    return compatible;
}

// On failure errorMessage is set, while compatibleEntries and highestVersion keep their old
// contents. Success does not promise a match: compatibleEntries may come back empty when no entry
// suits the device.
bool GetCompatibleFirmwareEntryFromZVU(const std::string& archivePath, const std::string& productName,
                                       const VersionNumber& hardwareRevision, const CZipFile& archive,
                                       const std::string& alternativeProductKey,
                                       std::vector<FirmwarePackageEntry>& compatibleEntries,
                                       std::string& highestVersion, std::string& errorMessage)
{
    if (!isArchivePath(archivePath)) {
        errorMessage = archiveMessage(": Error: Invalid file format of ZVU-file '", archivePath);
        return false;
    }
    const std::vector<std::string>& names = archive.getEntryNames();
    if (std::find(names.begin(), names.end(), kPackageDescriptionName) == names.end()) {
        errorMessage = archiveMessage(": Error: No 'packageDescription.xml' in ZVU-file '", archivePath);
        return false;
    }
    // The size is the archive directory's claim: a larger one is refused before anything is allocated.
    std::string text;
    if (archive.getEntrySize(kPackageDescriptionName) > kMaxPackageDescriptionBytes ||
        !archive.readEntry(kPackageDescriptionName, text)) {
        errorMessage = archiveMessage(": Error while reading 'packageDescription.xml' of ZVU-file '", archivePath);
        return false;
    }
    PackageDescriptionFileParser parser;
    if (!parser.ParseDocument(text)) {
        errorMessage = archiveMessage(": Error while parsing 'packageDescription.xml' of ZVU-file '", archivePath);
        return false;
    }
    // Well-formed XML can still carry a wrong version or an incomplete file, which the parser
    // notes without stopping. Entries gathered up to then are not used.
    if (!parser.m_lastError.empty()) {
        errorMessage = std::string(kFunctionName) +
                       ": Package description file parser error (last error: " + parser.m_lastError + ")";
        return false;
    }
    // This test also protects entries.front() below, which needs at least one element.
    if (parser.m_entries.empty()) {
        errorMessage =
            archiveMessage(": No device entries found in 'packageDescription.xml' of ZVU-file '", archivePath);
        return false;
    }
    // Every key is compiled before one is matched: a key that cannot be compiled fails the whole archive, named.
    const std::string invalidKey = FindInvalidProductKey(parser.m_entries);
    if (!invalidKey.empty()) {
        errorMessage = std::string(kFunctionName) + ": Error: " + invalidKey +
                       " in 'packageDescription.xml' of ZVU-file '" + archivePath + "'";
        return false;
    }
    std::vector<FirmwarePackageEntry>& entries = parser.m_entries;
    // Entries of equal version keep their order in the document. The selection copies in this
    // order, so its result runs from the newest to the oldest as well.
    std::stable_sort(entries.begin(), entries.end(), [](const FirmwarePackageEntry& a, const FirmwarePackageEntry& b) {
        return a.version > b.version;
    });
    std::vector<FirmwarePackageEntry> compatible =
        SelectCompatibleFirmwareEntries(entries, productName, alternativeProductKey, hardwareRevision);
    // Taken from the full list and not from the selection, so it may belong to an entry for
    // another product or of another type.
    highestVersion = VersionToHighestVersionText(entries.front().version);
    compatibleEntries = std::move(compatible);
    return true;
}

} // namespace zv
