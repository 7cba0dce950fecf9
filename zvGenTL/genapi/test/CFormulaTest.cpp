/*
 * Checks the formula evaluator from the outside: each test builds a description around one
 * formula, loads it into a node map and reads the node K. Two tables compare results, one in
 * 64-bit integers and one in doubles. Two more expect exceptions and separate faults that depend
 * on values, which appear on reading, from faults in the formula's text, which already make
 * loading fail. The last tests probe the limits on length and depth.
 */
#include <genapi/GenApi.h>

#include <genapitest/CDescriptionBuilder.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace zv::GenApi;
using zv::GenApi::test::CDescriptionBuilder;

namespace {

// A description with the integers A = 5, B = 3, M = INT64_MIN, N = -1 and F = 2.5, and the formula as an
// IntSwissKnife (isInteger) or a SwissKnife named K.
std::string formulaDescription(const std::string& formula, bool isInteger)
{
    // The same variables are offered to both kinds, so a formula can move between the tables
    // unchanged.
    const char* kind = isInteger ? "IntSwissKnife" : "SwissKnife";
    CDescriptionBuilder builder;
    // A alone is given limits and an increment, for formulas that read A.Min, A.Max and A.Inc.
    builder.add("<Integer Name=\"A\"><Value>5</Value><Min>0</Min><Max>9</Max><Inc>1</Inc></Integer>")
        .add("<Integer Name=\"B\"><Value>3</Value></Integer>")
        .add("<Integer Name=\"M\"><Value>-9223372036854775808</Value></Integer>")
        .add("<Integer Name=\"N\"><Value>-1</Value></Integer>")
        .add("<Float Name=\"F\"><Value>2.5</Value></Float>")
        .add(std::string("<") + kind + " Name=\"K\"><pVariable Name=\"A\">A</pVariable><pVariable Name=\"B\">B" +
             "</pVariable><pVariable Name=\"M\">M</pVariable><pVariable Name=\"N\">N</pVariable>" +
             "<pVariable Name=\"F\">F</pVariable><Constant Name=\"C\">10</Constant>" +
             "<Expression Name=\"X\">A*C</Expression><Formula><![CDATA[" + formula + "]]></Formula></" + kind + ">");
    return builder.xml();
}

struct IntegerFormulaCase
{
    const char* name;
    const char* formula;
    int64_t expected;
};

class IntegerFormula : public ::testing::TestWithParam<IntegerFormulaCase>
{
};

struct FloatFormulaCase
{
    const char* name;
    const char* formula;
    double expected;
};

class FloatFormula : public ::testing::TestWithParam<FloatFormulaCase>
{
};

// Shared by the read and load tables; what differs is the step at which the exception has to come.
struct FaultCase
{
    const char* name;
    const char* formula;
    // Part of the exception's description.
    const char* fault;
};

class FormulaReadFault : public ::testing::TestWithParam<FaultCase>
{
};

class FormulaLoadFault : public ::testing::TestWithParam<FaultCase>
{
};

// Reads K as an integer node, so the intermediate results are integers as well.
TEST_P(IntegerFormula, EvaluatesInSixtyFourBits)
{
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(formulaDescription(GetParam().formula, true));
    EXPECT_EQ(CIntegerPtr(nodeMap._GetNode("K"))->GetValue(), GetParam().expected);
}

// Several rows tell two readings apart. 2**3**2 is 2**9 = 512, not 8**2 = 64. 1<<4|1 is 16|1 = 17,
// not 1<<5 = 32. -7/2 drops the fraction to -3, and -7%3 keeps the sign of the dividend. F*2 is 4
// because 2.5 becomes 2 before the multiplication, not after it. A.Max*100+A.Min*10+A.Inc is
// 900+0+1. M-1 wraps round to the largest value instead of failing.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerFormula,
    ::testing::Values(
        IntegerFormulaCase{"Precedence", "1+2*3", 7}, IntegerFormulaCase{"Parentheses", "(1+2)*3", 9},
        IntegerFormulaCase{"Power", "2**10", 1024}, IntegerFormulaCase{"PowerRightAssociative", "2**3**2", 512},
        IntegerFormulaCase{"Hexadecimal", "0x10+0XfF", 271}, IntegerFormulaCase{"DivisionTruncates", "-7/2", -3},
        IntegerFormulaCase{"ModuloSign", "-7%3", -1}, IntegerFormulaCase{"ShiftBeforeOr", "1<<4|1", 17},
        IntegerFormulaCase{"ShiftRight", "A<<8>>4", 80}, IntegerFormulaCase{"Equality", "A=5", 1},
        IntegerFormulaCase{"Inequality", "A<>5", 0}, IntegerFormulaCase{"LessOrEqual", "B<=A", 1},
        IntegerFormulaCase{"NotAndComplement", "!0+~0", 0}, IntegerFormulaCase{"Logical", "3&&0||1", 1},
        IntegerFormulaCase{"XorBeforeOr", "6^3|8", 13}, IntegerFormulaCase{"Conditional", "A>B ? A-B : B-A", 2},
        IntegerFormulaCase{"NestedConditional", "A<B ? 1 : A=5 ? 2 : 3", 2},
        IntegerFormulaCase{"Functions", "ABS(-5)+SGN(-3)+NEG(2)", 2},
        IntegerFormulaCase{"VariableLimits", "A.Max*100+A.Min*10+A.Inc", 901},
        IntegerFormulaCase{"ConstantAndExpression", "X+C", 60}, IntegerFormulaCase{"FloatVariableTruncates", "F*2", 4},
        IntegerFormulaCase{"WrapsOnOverflow", "M-1", INT64_MAX},
        IntegerFormulaCase{"SmallestModuloMinusOne", "M%1", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(FloatFormula, EvaluatesInDoubles)
{
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(formulaDescription(GetParam().formula, false));
    // The tolerance allows for rounding in the logarithms and trigonometric functions.
    EXPECT_NEAR(CFloatPtr(nodeMap._GetNode("K"))->GetValue(), GetParam().expected, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FloatFormula,
    ::testing::Values(FloatFormulaCase{"Division", "10/4", 2.5}, FloatFormulaCase{"Pi", "PI", std::numbers::pi},
                      FloatFormulaCase{"E", "LN(E)", 1.0}, FloatFormulaCase{"SquareRoot", "SQRT(2)", std::sqrt(2.0)},
                      FloatFormulaCase{"Round", "ROUND(2.5)", 3.0},
                      FloatFormulaCase{"RoundToPlaces", "ROUND(F/3, 2)", 0.83},
                      FloatFormulaCase{"Floor", "FLOOR(-1.5)", -2.0}, FloatFormulaCase{"Ceil", "CEIL(1.2)", 2.0},
                      FloatFormulaCase{"Trunc", "TRUNC(-1.7)", -1.0}, FloatFormulaCase{"Lg", "LG(1000)", 3.0},
                      FloatFormulaCase{"Trigonometry", "ATAN(1)*4+SIN(0)+COS(0)+TAN(0)", std::numbers::pi + 1.0},
                      FloatFormulaCase{"InverseTrigonometry", "ASIN(1)+ACOS(1)", std::numbers::pi / 2},
                      FloatFormulaCase{"Exponent", "1.5e3+EXP(0)", 1501.0},
                      FloatFormulaCase{"FractionalPower", "4**0.5", 2.0},
                      FloatFormulaCase{"FloatVariable", "F*A", 12.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(FormulaReadFault, ThrowsNamingTheNode)
{
    CNodeMapRef nodeMap;
    // Loading stays outside the try block: these formulas are well formed, so an exception at this
    // point is a failure of the test.
    nodeMap._LoadXMLFromString(formulaDescription(GetParam().formula, true));
    CIntegerPtr formula(nodeMap._GetNode("K"));
    try {
        formula->GetValue();
        // Reached when the read returns normally. The macro records the failure and returns, so
        // the handler below does not run.
        FAIL() << "no exception";
    } catch (const zv::GenICam::GenericException& exception) {
        const std::string description = exception.GetDescription();
        EXPECT_NE(description.find("'K'"), std::string::npos) << description;
        EXPECT_NE(description.find(GetParam().fault), std::string::npos) << description;
    }
}

// B-3 is 0 only once B has been read. Dividing the smallest integer by -1 would give 2 to the
// power 63, one more than the largest value, so it is reported instead of wrapping as M-1 does;
// the modulo is treated alike. Shift counts have to lie between 0 and 63, which 64 and -1 both
// miss.
INSTANTIATE_TEST_SUITE_P(Cases, FormulaReadFault,
                         ::testing::Values(FaultCase{"DivisionByZero", "A/(B-3)", "division by zero"},
                                           FaultCase{"ModuloByZero", "A%(B-3)", "modulo by zero"},
                                           FaultCase{"SmallestByMinusOne", "M/N", "overflow"},
                                           FaultCase{"SmallestModuloMinusOne", "M%N", "overflow"},
                                           FaultCase{"ShiftTooFar", "1<<64", "shift count"},
                                           FaultCase{"NegativeShift", "1>>N", "shift count"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(FormulaLoadFault, RefusesTheDescription)
{
    CNodeMapRef nodeMap;
    try {
        nodeMap._LoadXMLFromString(formulaDescription(GetParam().formula, true));
        FAIL() << "loaded";
    } catch (const zv::GenICam::GenericException& exception) {
        const std::string description = exception.GetDescription();
        EXPECT_NE(description.find("'K'"), std::string::npos) << description;
        EXPECT_NE(description.find(GetParam().fault), std::string::npos) << description;
    }
    // After a refused description the node map must not pass for a loaded one.
    EXPECT_FALSE(nodeMap._IsValid());
}

// Names are resolved while loading, so the unknown Q is found without a read. The whole text has
// to be used up, which is why the B after A is an error. The hexadecimal number needs more than 64
// bits and is refused rather than cut. The row of parentheses exceeds the nesting limit.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormulaLoadFault,
    ::testing::Values(FaultCase{"UnknownVariable", "A+Q", "unknown variable 'Q'"},
                      FaultCase{"DanglingOperator", "A+", "unexpected end"},
                      FaultCase{"UnclosedParenthesis", "(A+1", "expected ')'"},
                      FaultCase{"TrailingText", "A B", "unexpected 'B'"},
                      FaultCase{"HexadecimalTooLarge", "0x1FFFFFFFFFFFFFFFF", "too large"},
                      FaultCase{"NestedTooDeeply",
                                "((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((((1)))))))))))))))"
                                ")))))))))))))))))))))))))))))))))))))))))))))))))))))))",
                                "nested"},
                      FaultCase{"Empty", "", "unexpected end"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormulaLimits, RefusesAFormulaOverTheLengthLimit)
{
    std::string formula = "1";
    // Grows the sum until it first passes the limit, so the formula is valid in form and too long
    // by no more than two characters.
    while (formula.size() <= DescriptionLimits::kMaxFormulaLength)
        formula += "+1";
    CNodeMapRef nodeMap;
    EXPECT_THROW(nodeMap._LoadXMLFromString(formulaDescription(formula, true)), zv::GenICam::GenericException);
}

TEST(FormulaLimits, ALongFlatSumStaysWithinTheTreeDepth)
{
    // A left-leaning tree of 200 terms lies within the depth limit that bounds the evaluation's recursion.
    std::string formula = "1";
    // 199 additions to the leading 1 make 200 terms, and so the sum is 200.
    for (int index = 0; index < 199; ++index)
        formula += "+1";
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(formulaDescription(formula, true));
    EXPECT_EQ(CIntegerPtr(nodeMap._GetNode("K"))->GetValue(), 200);
}

} // namespace
