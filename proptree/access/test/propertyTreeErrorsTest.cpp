/*
 * Checks how an error code and a component handle become a thrown exception: its dynamic class,
 * its code and its text. A parameterised test runs once per table row against a component named
 * Gain, filling the expected text from that name or from the last error. Separate tests cover an
 * empty last-error text and a handle without a component.
 */
#include "base/propertyTreeErrors.h"

#include "kelvaneFrame.h"
#include "kelvaneTestHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

namespace zv::test {
namespace {

enum class TMessage
{
    name,
    lastError,
    fixed
};

struct ErrorCase
{
    const char* name;
    int32_t code;
    const std::type_info* type;
    TMessage message;
    const char* text; // expected message; "%" stands for the component name or the last-error text
};

class throwPropertyTreeErrorFixture : public CPropTreeTest
{
};

class throwPropertyTreeError : public CPropTreeTest, public ::testing::WithParamInterface<ErrorCase>
{
};

TEST_P(throwPropertyTreeError, ThrowsTheClassOfTheCode)
{
    const ErrorCase& c = GetParam();
    CPropList& list = addList("cam");
    CTestComponent& leaf = addLeaf(list, "Gain");
    // Set for every row, so the name and fixed rows also show that the last-error text does not
    // leak into their messages.
    zv::setLastError(c.code, "the last error");
    std::string expected = c.text;
    // For NoReadRights the expected text becomes "No read rights for component 'Gain'"; fixed rows
    // have no mark and stay unchanged.
    const size_t mark = expected.find('%');
    if (mark != std::string::npos)
        expected.replace(mark, 1, c.message == TMessage::name ? "Gain" : "the last error");
    try {
        // The qualifier is needed because the plain name finds the fixture class here.
        zv::throwPropertyTreeError(leaf.handle(), c.code);
    } catch (const Ezv& e) {
        // typeid on the reference gives the dynamic class, so a plain Ezv thrown for a code with
        // its own class fails here although the handler catches it.
        EXPECT_EQ(typeid(e), *c.type);
        EXPECT_EQ(e.getErrorCode(), c.code);
        EXPECT_EQ(e.getErrorString(), expected);
        return;
    }
    FAIL() << "nothing thrown";
}

// The last two rows expect the base class and the generic text: -2030 is a defined code, yet it is
// treated like the arbitrary 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, throwPropertyTreeError,
    ::testing::Values(
        ErrorCase{"NotAList", -2000, &typeid(ENotAList), TMessage::name,
                  "Component '%' is not a list. Unable to perform list operation."},
        ErrorCase{"NoReadRights", -2003, &typeid(ENoReadRights), TMessage::name, "No read rights for component '%'"},
        ErrorCase{"CantSerialize", -2034, &typeid(ECantSerializeData), TMessage::name,
                  "No serialize rights for list '%'"},
        ErrorCase{"NoWriteRights", -2004, &typeid(ENoWriteRights), TMessage::lastError, "%"},
        ErrorCase{"InvalidListID", -2020, &typeid(EInvalidListID), TMessage::lastError, "%"},
        ErrorCase{"InvalidFileContent", -2035, &typeid(EInvalidFileContent), TMessage::lastError, "%"},
        ErrorCase{"UnsupportedParameter", -2008, &typeid(EUnsupportedParameter), TMessage::fixed,
                  "Unsupported parameter"},
        ErrorCase{"EntryOccupied", -2022, &typeid(EListEntryOccupied), TMessage::fixed, "List entry occupied already"},
        ErrorCase{"Unknown2030", -2030, &typeid(Ezv), TMessage::name,
                  "unknown errorCode occurred during processing of component %"},
        ErrorCase{"UnknownPositive", 5, &typeid(Ezv), TMessage::name,
                  "unknown errorCode occurred during processing of component %"}),
    [](const auto& info) { return std::string(info.param.name); });

class getPropertyTreeLastErrorText : public CPropTreeTest
{
};

TEST_F(getPropertyTreeLastErrorText, IsEmptyWithoutText)
{
    zv::setLastError(-2012, "");
    int32_t code = 0;
    EXPECT_EQ(zv::getPropertyTreeLastErrorText(&code), "");
    EXPECT_EQ(code, -2012);
}

TEST_F(throwPropertyTreeErrorFixture, NameQueryOfDeadHandleThrowsItsOwnError)
{
    try {
        // Building the message needs the component's name, and that query fails first, so its
        // error replaces -2001.
        zv::throwPropertyTreeError(CPropList::makeHandle(0x7000, 1), -2001);
        FAIL() << "nothing thrown";
    } catch (const Ezv& e) {
        EXPECT_NE(e.getErrorCode(), -2001);
    }
}

} // namespace
} // namespace zv::test
