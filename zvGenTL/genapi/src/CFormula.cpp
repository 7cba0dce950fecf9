#include "CFormula.h"

#include <genapi/GCException.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace zv::GenApi {

namespace {

struct FunctionName
{
    const char* name;
    CFormula::Function function;
};

constexpr FunctionName kFunctions[] = {
    {"SGN", CFormula::Function::Sgn},     {"NEG", CFormula::Function::Neg},   {"ATAN", CFormula::Function::Atan},
    {"COS", CFormula::Function::Cos},     {"SIN", CFormula::Function::Sin},   {"TAN", CFormula::Function::Tan},
    {"ABS", CFormula::Function::Abs},     {"EXP", CFormula::Function::Exp},   {"LN", CFormula::Function::Ln},
    {"LG", CFormula::Function::Lg},       {"SQRT", CFormula::Function::Sqrt}, {"TRUNC", CFormula::Function::Trunc},
    {"FLOOR", CFormula::Function::Floor}, {"CEIL", CFormula::Function::Ceil}, {"ROUND", CFormula::Function::Round},
    {"ASIN", CFormula::Function::Asin},   {"ACOS", CFormula::Function::Acos}};

struct BinaryOperator
{
    const char* text;
    CFormula::Op op;
};

// Binary operators by precedence level, lowest first; longer texts before their prefixes.
const std::vector<std::vector<BinaryOperator>> kLevels = {
    {{"||", CFormula::Op::LogicalOr}},
    {{"&&", CFormula::Op::LogicalAnd}},
    {{"|", CFormula::Op::BitOr}},
    {{"^", CFormula::Op::BitXor}},
    {{"&", CFormula::Op::BitAnd}},
    {{"<>", CFormula::Op::NotEqual}, {"=", CFormula::Op::Equal}},
    {{"<=", CFormula::Op::LessEqual},
     {">=", CFormula::Op::GreaterEqual},
     {"<", CFormula::Op::Less},
     {">", CFormula::Op::Greater}},
    {{"<<", CFormula::Op::ShiftLeft}, {">>", CFormula::Op::ShiftRight}},
    {{"+", CFormula::Op::Add}, {"-", CFormula::Op::Subtract}},
    {{"*", CFormula::Op::Multiply}, {"/", CFormula::Op::Divide}, {"%", CFormula::Op::Modulo}},
};

class Parser
{
public:
    Parser(const std::string& text, const CFormula::Resolver& resolver, std::vector<CFormula::Term>& terms,
           size_t maxDepth, const std::function<void(const std::string&)>& failure)
        : m_text(text), m_resolver(resolver), m_terms(terms), m_maxDepth(maxDepth), m_fail(failure)
    {
    }

    [[noreturn]] void fail(const std::string& what) const
    {
        m_fail(what);
        throw std::logic_error(what);
    }

    int parse()
    {
        const int root = parseConditional();
        skipSpace();
        if (m_pos != m_text.size())
            fail("unexpected '" + m_text.substr(m_pos, 8) + "' at " + std::to_string(m_pos));
        return root;
    }

private:
    struct DepthGuard
    {
        DepthGuard(Parser& parser) : m_parser(parser)
        {
            if (++m_parser.m_depth > m_parser.m_maxDepth)
                m_parser.fail("nested too deeply");
        }
        ~DepthGuard() { --m_parser.m_depth; }
        Parser& m_parser;
    };

    void skipSpace()
    {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
    }
    bool accept(const char* token)
    {
        skipSpace();
        const size_t length = std::strlen(token);
        if (m_text.compare(m_pos, length, token) != 0)
            return false;
        m_pos += length;
        return true;
    }
    void expect(const char* token)
    {
        if (!accept(token))
            fail(std::string("expected '") + token + "' at " + std::to_string(m_pos));
    }
    int add(CFormula::Term term, int a = -1, int b = -1, int c = -1)
    {
        term.a = a;
        term.b = b;
        term.c = c;
        // The depth of the tree bounds the evaluation's recursion.
        const size_t depth = 1 + std::max({depthOf(a), depthOf(b), depthOf(c)});
        if (depth > m_maxDepth * 4)
            fail("nested too deeply");
        m_terms.push_back(term);
        m_depths.push_back(depth);
        return static_cast<int>(m_terms.size() - 1);
    }
    size_t depthOf(int index) const { return index < 0 ? 0 : m_depths[static_cast<size_t>(index)]; }

    int parseConditional()
    {
        DepthGuard guard(*this);
        const int condition = parseBinary(0);
        if (!accept("?"))
            return condition;
        const int whenTrue = parseConditional();
        expect(":");
        const int whenFalse = parseConditional();
        return add({CFormula::Op::Conditional}, condition, whenTrue, whenFalse);
    }

    // A '<' of "<<", a '|' of "||" and so on belong to the longer operator of another level.
    bool acceptOperator(const BinaryOperator& candidate)
    {
        skipSpace();
        const size_t length = std::strlen(candidate.text);
        if (m_text.compare(m_pos, length, candidate.text) != 0)
            return false;
        const char next = m_pos + length < m_text.size() ? m_text[m_pos + length] : '\0';
        const char first = candidate.text[0];
        if (length == 1 && ((first == '|' && next == '|') || (first == '&' && next == '&') ||
                            (first == '<' && (next == '<' || next == '>' || next == '=')) ||
                            (first == '>' && (next == '>' || next == '=')) || (first == '*' && next == '*')))
            return false;
        if (length == 2 && candidate.op == CFormula::Op::LessEqual && next == '>')
            return false;
        m_pos += length;
        return true;
    }

    int parseBinary(size_t level)
    {
        if (level == kLevels.size())
            return parsePower();
        int left = parseBinary(level + 1);
        for (;;) {
            const BinaryOperator* found = nullptr;
            for (const BinaryOperator& candidate : kLevels[level]) {
                if (acceptOperator(candidate)) {
                    found = &candidate;
                    break;
                }
            }
            if (found == nullptr)
                return left;
            const int right = parseBinary(level + 1);
            left = add({found->op}, left, right);
        }
    }

    int parsePower()
    {
        const int base = parseUnary();
        if (!accept("**"))
            return base;
        DepthGuard guard(*this);
        const int exponent = parsePower();
        return add({CFormula::Op::Power}, base, exponent);
    }

    int parseUnary()
    {
        skipSpace();
        CFormula::Op op;
        if (accept("-"))
            op = CFormula::Op::Negate;
        else if (accept("+"))
            op = CFormula::Op::Plus;
        else if (accept("~"))
            op = CFormula::Op::BitNot;
        else if (accept("!"))
            op = CFormula::Op::LogicalNot;
        else
            return parsePrimary();
        DepthGuard guard(*this);
        const int operand = parseUnary();
        return add({op}, operand);
    }

    int parseNumber()
    {
        CFormula::Term term{CFormula::Op::Literal};
        const char* begin = m_text.c_str() + m_pos;
        if (m_text.compare(m_pos, 2, "0x") == 0 || m_text.compare(m_pos, 2, "0X") == 0) {
            size_t end = m_pos + 2;
            uint64_t value = 0;
            while (end < m_text.size() && std::isxdigit(static_cast<unsigned char>(m_text[end]))) {
                if (value > (std::numeric_limits<uint64_t>::max() >> 4))
                    fail("hexadecimal literal too large");
                const char digit = static_cast<char>(std::tolower(static_cast<unsigned char>(m_text[end])));
                value = (value << 4) | static_cast<uint64_t>(digit <= '9' ? digit - '0' : digit - 'a' + 10);
                ++end;
            }
            if (end == m_pos + 2)
                fail("malformed hexadecimal literal");
            m_pos = end;
            term.intValue = static_cast<int64_t>(value);
            term.floatValue = static_cast<double>(value);
            return add(term);
        }
        size_t end = m_pos;
        while (end < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[end])))
            ++end;
        bool isFloat = false;
        if (end < m_text.size() && m_text[end] == '.') {
            isFloat = true;
            ++end;
            while (end < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[end])))
                ++end;
        }
        if (end < m_text.size() && (m_text[end] == 'e' || m_text[end] == 'E')) {
            size_t exponent = end + 1;
            if (exponent < m_text.size() && (m_text[exponent] == '+' || m_text[exponent] == '-'))
                ++exponent;
            if (exponent < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[exponent]))) {
                isFloat = true;
                end = exponent;
                while (end < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[end])))
                    ++end;
            }
        }
        const std::string literal(begin, end - m_pos);
        m_pos = end;
        if (isFloat) {
            term.isIntegerLiteral = false;
            term.floatValue = std::strtod(literal.c_str(), nullptr);
            term.intValue = std::isfinite(term.floatValue) && std::fabs(term.floatValue) < 9.2e18
                                ? static_cast<int64_t>(term.floatValue)
                                : 0;
            return add(term);
        }
        errno = 0;
        const unsigned long long value = std::strtoull(literal.c_str(), nullptr, 10);
        if (errno == ERANGE)
            fail("literal too large: " + literal);
        term.intValue = static_cast<int64_t>(value);
        term.floatValue = static_cast<double>(value);
        return add(term);
    }

    int parsePrimary()
    {
        skipSpace();
        if (m_pos >= m_text.size())
            fail("unexpected end");
        const char first = m_text[m_pos];
        if (first == '(') {
            ++m_pos;
            const int inner = parseConditional();
            expect(")");
            return inner;
        }
        if (std::isdigit(static_cast<unsigned char>(first)) || first == '.')
            return parseNumber();
        if (!std::isalpha(static_cast<unsigned char>(first)) && first != '_')
            fail(std::string("unexpected '") + first + "' at " + std::to_string(m_pos));
        size_t end = m_pos;
        while (end < m_text.size() &&
               (std::isalnum(static_cast<unsigned char>(m_text[end])) || m_text[end] == '_' || m_text[end] == '.'))
            ++end;
        const std::string name = m_text.substr(m_pos, end - m_pos);
        m_pos = end;
        const int variable = m_resolver ? m_resolver(name) : -1;
        if (variable >= 0) {
            CFormula::Term term{CFormula::Op::Variable};
            term.variable = variable;
            return add(term);
        }
        for (const FunctionName& candidate : kFunctions) {
            if (name == candidate.name) {
                DepthGuard guard(*this);
                expect("(");
                const int argument = parseConditional();
                int precision = -1;
                if (candidate.function == CFormula::Function::Round && accept(","))
                    precision = parseConditional();
                expect(")");
                CFormula::Term term{CFormula::Op::Function};
                term.function = candidate.function;
                return add(term, argument, precision);
            }
        }
        if (name == "PI" || name == "E") {
            CFormula::Term term{CFormula::Op::Literal};
            term.isIntegerLiteral = false;
            term.floatValue = name == "PI" ? std::numbers::pi : std::numbers::e;
            term.intValue = static_cast<int64_t>(term.floatValue);
            return add(term);
        }
        fail("unknown variable '" + name + "'");
    }

    const std::string& m_text;
    const CFormula::Resolver& m_resolver;
    std::vector<CFormula::Term>& m_terms;
    std::vector<size_t> m_depths;
    size_t m_maxDepth;
    const std::function<void(const std::string&)>& m_fail;
    size_t m_pos{0};
    size_t m_depth{0};
};

int64_t wrap(uint64_t value)
{
    return static_cast<int64_t>(value);
}

double applyFunction(CFormula::Function function, double x)
{
    switch (function) {
    case CFormula::Function::Sgn:
        return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
    case CFormula::Function::Neg:
        return -x;
    case CFormula::Function::Atan:
        return std::atan(x);
    case CFormula::Function::Cos:
        return std::cos(x);
    case CFormula::Function::Sin:
        return std::sin(x);
    case CFormula::Function::Tan:
        return std::tan(x);
    case CFormula::Function::Abs:
        return std::fabs(x);
    case CFormula::Function::Exp:
        return std::exp(x);
    case CFormula::Function::Ln:
        return std::log(x);
    case CFormula::Function::Lg:
        return std::log10(x);
    case CFormula::Function::Sqrt:
        return std::sqrt(x);
    case CFormula::Function::Trunc:
        return std::trunc(x);
    case CFormula::Function::Floor:
        return std::floor(x);
    case CFormula::Function::Ceil:
        return std::ceil(x);
    case CFormula::Function::Round:
        return std::round(x);
    case CFormula::Function::Asin:
        return std::asin(x);
    case CFormula::Function::Acos:
        return std::acos(x);
    }
    return x;
}

} // namespace

CFormula::CFormula(const std::string& text, const Resolver& resolver, const std::string& owner, size_t maxLength,
                   size_t maxDepth)
    : m_text(text), m_owner(owner)
{
    if (text.size() > maxLength)
        fail("formula longer than " + std::to_string(maxLength) + " characters");
    const std::function<void(const std::string&)> failure = [this](const std::string& what) { fail(what); };
    Parser parser(m_text, resolver, m_terms, maxDepth, failure);
    m_root = parser.parse();
}

int64_t CFormula::toInt(double value) const
{
    if (!std::isfinite(value) || value < -9.223372036854775808e18 || value >= 9.223372036854775808e18)
        fail("value out of the 64-bit range");
    return static_cast<int64_t>(value);
}

void CFormula::fail(const std::string& what) const
{
    throw GenICam::GenericException("Node '" + m_owner + "': formula '" + m_text.substr(0, 80) + "': " + what);
}

int64_t CFormula::evaluateInt(const Variables<int64_t>& variables, Overflow overflow) const
{
    if (m_root < 0)
        fail("empty formula");
    const bool isSaturating = overflow == Overflow::Saturate;
    return toInt(evaluateNumber(m_root, variables, isSaturating), isSaturating);
}

int64_t CFormula::toInt(const Number& value, bool isSaturating) const
{
    if (value.isInteger)
        return value.integer;
    const double truncated = std::trunc(value.real);
    if (isSaturating && !std::isnan(truncated)) {
        if (truncated < -9.223372036854775808e18)
            return std::numeric_limits<int64_t>::min();
        if (truncated >= 9.223372036854775808e18)
            return std::numeric_limits<int64_t>::max();
    }
    return toInt(truncated);
}

namespace {

int64_t saturated(bool isNegative)
{
    return isNegative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
}

} // namespace

CFormula::Number CFormula::evaluateNumber(int index, const Variables<int64_t>& variables, bool isSaturating) const
{
    const Term& term = m_terms[static_cast<size_t>(index)];
    auto integer = [](int64_t value) { return Number{true, value, 0.0}; };
    auto real = [](double value) { return Number{false, 0, value}; };
    auto operand = [&](int child) { return evaluateNumber(child, variables, isSaturating); };
    auto isTrue = [](const Number& value) { return value.isInteger ? value.integer != 0 : value.real != 0.0; };
    auto asInt = [&](const Number& value) { return value.isInteger ? value.integer : toInt(std::trunc(value.real)); };
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    switch (term.op) {
    case Op::Literal:
        return term.isIntegerLiteral ? integer(term.intValue) : real(term.floatValue);
    case Op::Variable:
        return integer(variables(term.variable));
    case Op::Negate: {
        const Number value = operand(term.a);
        if (!value.isInteger)
            return real(-value.real);
        if (value.integer == kMin && isSaturating)
            return integer(std::numeric_limits<int64_t>::max());
        return integer(wrap(0 - static_cast<uint64_t>(value.integer)));
    }
    case Op::Plus:
        return operand(term.a);
    case Op::BitNot:
        return integer(~asInt(operand(term.a)));
    case Op::LogicalNot:
        return integer(isTrue(operand(term.a)) ? 0 : 1);
    case Op::Conditional:
        return isTrue(operand(term.a)) ? operand(term.b) : operand(term.c);
    case Op::LogicalAnd:
        return integer(isTrue(operand(term.a)) && isTrue(operand(term.b)) ? 1 : 0);
    case Op::LogicalOr:
        return integer(isTrue(operand(term.a)) || isTrue(operand(term.b)) ? 1 : 0);
    case Op::Function: {
        const Number argument = operand(term.a);
        if (argument.isInteger) {
            const int64_t value = argument.integer;
            switch (term.function) {
            case Function::Abs:
            case Function::Neg:
                if (value == kMin) {
                    if (!isSaturating)
                        fail("value out of the 64-bit range");
                    return integer(std::numeric_limits<int64_t>::max());
                }
                return integer(term.function == Function::Neg || value < 0 ? -value : value);
            case Function::Sgn:
                return integer(value > 0 ? 1 : (value < 0 ? -1 : 0));
            case Function::Trunc:
            case Function::Floor:
            case Function::Ceil:
            case Function::Round:
                return argument;
            default:
                return real(applyFunction(term.function, static_cast<double>(value)));
            }
        }
        if (term.function == Function::Round && term.b >= 0) {
            const double scale = std::pow(10.0, operand(term.b).asDouble());
            return real(std::round(argument.real * scale) / scale);
        }
        return real(applyFunction(term.function, argument.real));
    }
    default:
        break;
    }
    const Number left = operand(term.a);
    const Number right = operand(term.b);
    const bool isIntegral = left.isInteger && right.isInteger;
    const int64_t a = left.integer;
    const int64_t b = right.integer;
    switch (term.op) {
    case Op::Add:
    case Op::Subtract:
    case Op::Multiply: {
        if (!isIntegral) {
            const double x = left.asDouble();
            const double y = right.asDouble();
            return real(term.op == Op::Add ? x + y : (term.op == Op::Subtract ? x - y : x * y));
        }
        int64_t result = 0;
        const bool isOverflow = term.op == Op::Add        ? __builtin_add_overflow(a, b, &result)
                                : term.op == Op::Subtract ? __builtin_sub_overflow(a, b, &result)
                                                          : __builtin_mul_overflow(a, b, &result);
        if (!isOverflow || !isSaturating)
            return integer(result);
        const bool isNegative = term.op == Op::Add ? a < 0 : (term.op == Op::Subtract ? a < b : ((a < 0) != (b < 0)));
        return integer(saturated(isNegative));
    }
    case Op::Divide:
    case Op::Modulo:
        if (!isIntegral) {
            const double x = left.asDouble();
            const double y = right.asDouble();
            return real(term.op == Op::Divide ? x / y : std::fmod(x, y));
        }
        if (b == 0)
            fail(term.op == Op::Divide ? "division by zero" : "modulo by zero");
        if (a == kMin && b == -1) {
            if (!isSaturating)
                fail("integer overflow in division");
            return integer(term.op == Op::Divide ? std::numeric_limits<int64_t>::max() : 0);
        }
        return integer(term.op == Op::Divide ? a / b : a % b);
    case Op::Power: {
        if (!isIntegral)
            return real(std::pow(left.asDouble(), right.asDouble()));
        if (b < 0)
            return integer(a == 1 ? 1 : (a == -1 ? ((b & 1) != 0 ? -1 : 1) : 0));
        int64_t result = 1;
        int64_t base = a;
        bool isOverflow = false;
        for (int64_t exponent = b; exponent > 0; exponent >>= 1) {
            if ((exponent & 1) != 0)
                isOverflow |= __builtin_mul_overflow(result, base, &result);
            if (exponent > 1)
                isOverflow |= __builtin_mul_overflow(base, base, &base);
        }
        if (isOverflow && isSaturating)
            return integer(saturated(a < 0 && (b & 1) != 0));
        if (isOverflow) {
            uint64_t wrapped = 1;
            uint64_t power = static_cast<uint64_t>(a);
            for (int64_t exponent = b; exponent > 0; exponent >>= 1) {
                if ((exponent & 1) != 0)
                    wrapped *= power;
                power *= power;
            }
            return integer(wrap(wrapped));
        }
        return integer(result);
    }
    case Op::BitAnd:
        return integer(asInt(left) & asInt(right));
    case Op::BitOr:
        return integer(asInt(left) | asInt(right));
    case Op::BitXor:
        return integer(asInt(left) ^ asInt(right));
    case Op::ShiftLeft:
    case Op::ShiftRight: {
        const int64_t value = asInt(left);
        const int64_t count = asInt(right);
        if (count < 0 || count > 63)
            fail("shift count " + std::to_string(count) + " outside 0..63");
        if (term.op == Op::ShiftLeft)
            return integer(wrap(static_cast<uint64_t>(value) << count));
        return integer(value >> count);
    }
    default:
        break;
    }
    // Comparisons: exact between integers.
    const double x = left.asDouble();
    const double y = right.asDouble();
    switch (term.op) {
    case Op::Equal:
        return integer((isIntegral ? a == b : x == y) ? 1 : 0);
    case Op::NotEqual:
        return integer((isIntegral ? a != b : x != y) ? 1 : 0);
    case Op::Less:
        return integer((isIntegral ? a < b : x < y) ? 1 : 0);
    case Op::LessEqual:
        return integer((isIntegral ? a <= b : x <= y) ? 1 : 0);
    case Op::Greater:
        return integer((isIntegral ? a > b : x > y) ? 1 : 0);
    case Op::GreaterEqual:
        return integer((isIntegral ? a >= b : x >= y) ? 1 : 0);
    default:
        fail("bad term");
    }
}

double CFormula::evaluateFloat(const Variables<double>& variables) const
{
    if (m_root < 0)
        fail("empty formula");
    return evaluate<double>(m_root, variables);
}

template <class T> T CFormula::evaluate(int index, const Variables<T>& variables) const
{
    const Term& term = m_terms[static_cast<size_t>(index)];
    constexpr bool isInt = std::is_same_v<T, int64_t>;
    auto asInt = [&](T value) -> int64_t {
        if constexpr (isInt)
            return value;
        else
            return toInt(value);
    };
    auto operand = [&](int child) { return evaluate<T>(child, variables); };
    switch (term.op) {
    case Op::Literal:
        if constexpr (isInt)
            return term.isIntegerLiteral ? term.intValue : toInt(std::trunc(term.floatValue));
        else
            return term.floatValue;
    case Op::Variable:
        return variables(term.variable);
    case Op::Negate:
        if constexpr (isInt)
            return wrap(0 - static_cast<uint64_t>(operand(term.a)));
        else
            return -operand(term.a);
    case Op::Plus:
        return operand(term.a);
    case Op::BitNot:
        return static_cast<T>(~asInt(operand(term.a)));
    case Op::LogicalNot:
        return operand(term.a) == 0 ? 1 : 0;
    case Op::Conditional:
        return operand(term.a) != 0 ? operand(term.b) : operand(term.c);
    case Op::LogicalAnd:
        return (operand(term.a) != 0 && operand(term.b) != 0) ? 1 : 0;
    case Op::LogicalOr:
        return (operand(term.a) != 0 || operand(term.b) != 0) ? 1 : 0;
    case Op::Function: {
        const T argument = operand(term.a);
        if constexpr (isInt) {
            switch (term.function) {
            case Function::Abs:
            case Function::Neg:
                if (argument == std::numeric_limits<int64_t>::min())
                    fail("value out of the 64-bit range");
                return term.function == Function::Neg || argument < 0 ? -argument : argument;
            case Function::Sgn:
                return argument > 0 ? 1 : (argument < 0 ? -1 : 0);
            case Function::Trunc:
            case Function::Floor:
            case Function::Ceil:
            case Function::Round:
                return argument;
            default:
                return toInt(applyFunction(term.function, static_cast<double>(argument)));
            }
        } else {
            if (term.function == Function::Round && term.b >= 0) {
                const double scale = std::pow(10.0, operand(term.b));
                return std::round(argument * scale) / scale;
            }
            return applyFunction(term.function, argument);
        }
    }
    default:
        break;
    }
    const T left = operand(term.a);
    const T right = operand(term.b);
    switch (term.op) {
    case Op::Add:
        if constexpr (isInt)
            return wrap(static_cast<uint64_t>(left) + static_cast<uint64_t>(right));
        else
            return left + right;
    case Op::Subtract:
        if constexpr (isInt)
            return wrap(static_cast<uint64_t>(left) - static_cast<uint64_t>(right));
        else
            return left - right;
    case Op::Multiply:
        if constexpr (isInt)
            return wrap(static_cast<uint64_t>(left) * static_cast<uint64_t>(right));
        else
            return left * right;
    case Op::Divide:
    case Op::Modulo:
        if constexpr (isInt) {
            if (right == 0)
                fail(term.op == Op::Divide ? "division by zero" : "modulo by zero");
            if (left == std::numeric_limits<int64_t>::min() && right == -1)
                fail("integer overflow in division");
            return term.op == Op::Divide ? left / right : left % right;
        } else {
            return term.op == Op::Divide ? left / right : std::fmod(left, right);
        }
    case Op::Power:
        if constexpr (isInt) {
            if (right < 0)
                return left == 1 ? 1 : (left == -1 ? ((right & 1) != 0 ? -1 : 1) : 0);
            uint64_t result = 1;
            uint64_t base = static_cast<uint64_t>(left);
            for (int64_t exponent = right; exponent > 0; exponent >>= 1) {
                if ((exponent & 1) != 0)
                    result *= base;
                base *= base;
            }
            return wrap(result);
        } else {
            return std::pow(left, right);
        }
    case Op::BitAnd:
        return static_cast<T>(asInt(left) & asInt(right));
    case Op::BitOr:
        return static_cast<T>(asInt(left) | asInt(right));
    case Op::BitXor:
        return static_cast<T>(asInt(left) ^ asInt(right));
    case Op::ShiftLeft:
    case Op::ShiftRight: {
        const int64_t value = asInt(left);
        const int64_t count = asInt(right);
        if (count < 0 || count > 63)
            fail("shift count " + std::to_string(count) + " outside 0..63");
        if (term.op == Op::ShiftLeft)
            return static_cast<T>(wrap(static_cast<uint64_t>(value) << count));
        return static_cast<T>(value >> count);
    }
    case Op::Equal:
        return left == right ? 1 : 0;
    case Op::NotEqual:
        return left != right ? 1 : 0;
    case Op::Less:
        return left < right ? 1 : 0;
    case Op::LessEqual:
        return left <= right ? 1 : 0;
    case Op::Greater:
        return left > right ? 1 : 0;
    case Op::GreaterEqual:
        return left >= right ? 1 : 0;
    default:
        fail("bad term");
    }
}

template double CFormula::evaluate<double>(int, const Variables<double>&) const;

} // namespace zv::GenApi
