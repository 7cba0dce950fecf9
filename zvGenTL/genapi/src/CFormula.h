#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zv::GenApi {

// A formula parsed once into a tree and evaluated as 64-bit integers or as doubles. Operators, by rising
// precedence: ?: || && | ^ & (= <>) (< <= > >=) (<< >>) (+ -) (* / %) ** and the unary - + ~ !; literals in
// decimal, hexadecimal (0x) and floating point; the functions SGN NEG ATAN COS SIN TAN ABS EXP LN LG SQRT TRUNC
// FLOOR CEIL ROUND ASIN ACOS and the constants PI and E. Every fault throws GenericException naming the owner.
class CFormula
{
public:
    // Maps a variable name to its index, or -1 for a name that is no variable.
    using Resolver = std::function<int(const std::string&)>;
    template <class T> using Variables = std::function<T(int)>;

    CFormula() = default;
    // Throws for a syntax error, an unknown variable, or a text or tree over the limits.
    CFormula(const std::string& text, const Resolver& resolver, const std::string& owner, size_t maxLength,
             size_t maxDepth);

    bool isEmpty() const { return m_terms.empty(); }
    const std::string& text() const { return m_text; }

    // What integer arithmetic does past 64 bits: values wrap; limits saturate, so that a limit far out stays far
    // out.
    enum class Overflow : uint8_t
    {
        Wrap,
        Saturate
    };
    // Variables are integers. Terms of integers are computed as integers; a term with a fractional literal or a
    // function of real numbers (SQRT, LN, ...) is computed as a double and the result truncated towards zero.
    // Division or modulo by 0, INT64_MIN / -1, a shift count outside 0..63 and a result outside 64 bits (when
    // wrapping) throw.
    int64_t evaluateInt(const Variables<int64_t>& variables, Overflow overflow = Overflow::Wrap) const;
    double evaluateFloat(const Variables<double>& variables) const;

    enum class Op : uint8_t
    {
        Literal,
        Variable,
        Negate,
        Plus,
        BitNot,
        LogicalNot,
        Add,
        Subtract,
        Multiply,
        Divide,
        Modulo,
        Power,
        BitAnd,
        BitOr,
        BitXor,
        ShiftLeft,
        ShiftRight,
        Equal,
        NotEqual,
        Less,
        LessEqual,
        Greater,
        GreaterEqual,
        LogicalAnd,
        LogicalOr,
        Conditional,
        Function
    };
    enum class Function : uint8_t
    {
        Sgn,
        Neg,
        Atan,
        Cos,
        Sin,
        Tan,
        Abs,
        Exp,
        Ln,
        Lg,
        Sqrt,
        Trunc,
        Floor,
        Ceil,
        Round,
        Asin,
        Acos
    };
    struct Term
    {
        Op op;
        Function function{};
        bool isIntegerLiteral{true};
        int32_t a{-1}, b{-1}, c{-1};
        int64_t intValue{0};
        double floatValue{0.0};
        int variable{-1};
    };

private:
    // A value of an integer formula: an integer, or a double once a real number took part.
    struct Number
    {
        bool isInteger;
        int64_t integer;
        double real;
        double asDouble() const { return isInteger ? static_cast<double>(integer) : real; }
    };
    template <class T> T evaluate(int index, const Variables<T>& variables) const;
    Number evaluateNumber(int index, const Variables<int64_t>& variables, bool isSaturating) const;
    [[noreturn]] void fail(const std::string& what) const;
    int64_t toInt(double value) const;
    int64_t toInt(const Number& value, bool isSaturating) const;

    std::string m_text;
    std::string m_owner;
    std::vector<Term> m_terms;
    int m_root{-1};
};

} // namespace zv::GenApi
