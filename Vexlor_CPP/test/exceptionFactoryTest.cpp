// The error path: one exception class per code below branch classes, with its message and origin.
#include "vexlorTestEnvironment.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace vexlortest {
namespace {

// Checks what ExceptionFactory makes of an error code: the class thrown, the message, the code and
// the origin. A table drives most of it: each row sets the last error text, raises its code and
// hands the caught exception to a predicate that tests its place among the classes. The single
// tests below cover failures inside the factory's own work, code names, origins of real raising
// places and raises with a text of their own.
constexpr const char* kLastError = "the driver's own words";
// An arbitrary line that has to come back unchanged in the origin, as "testRaise (line: 4711)".
constexpr int kOriginLine = 4711;

struct RaiseCase
{
    const char* name;
    int code;
    bool isOnGain; // the failed call worked on the component "Gain"
    std::string message;
    // Tests base classes as well as the class itself, and in some rows that a class is not among
    // the bases, which a catch clause for a single type could not show.
    std::function<bool(const va::VexlorRiruvurException&)> isOfClass;
};

class ExceptionFactoryRaise : public VexlorTest, public ::testing::WithParamInterface<RaiseCase>
{
};

TEST_P(ExceptionFactoryRaise, ThrowsTheClassOfTheCodeWithItsMessageAndOrigin)
{
    const RaiseCase& row = GetParam();
    va::Device& dev = testDevice();
    // Added for every row, but its handle is passed only where isOnGain is set. The other rows
    // pass -1, so their messages cannot depend on a component.
    const HOBJ hGain = addProperty(fixtureList(dev), "Gain", tc::kTypeDouble);
    // Set right before the raise, after the property was added, so that no other library call
    // comes between and replaces the text.
    kelvaneSetLastError(row.code, kLastError);
    try {
        va::ExceptionFactory::raiseException("testRaise", kOriginLine, row.code,
                                             row.isOnGain ? static_cast<int>(hGain) : -1);
        // Reached only when nothing was thrown; FAIL then ends the test.
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        // Caught as std::runtime_error and cast from there, which shows that handlers knowing only
        // the standard class get these exceptions too, with the same text from what().
        const auto* pException = dynamic_cast<const va::VexlorRiruvurException*>(&error);
        ASSERT_NE(pException, nullptr);
        EXPECT_EQ(pException->getErrorCode(), row.code);
        EXPECT_EQ(pException->getErrorString(), row.message);
        EXPECT_STREQ(error.what(), row.message.c_str());
        EXPECT_EQ(pException->getErrorOrigin(), "testRaise (line: 4711)");
        EXPECT_TRUE(row.isOfClass(*pException));
    }
}

// Codes without a class of their own still pass on the driver's text, framed by this message.
const std::string kUnknown = std::string("Unknown error(") + kLastError + ")";

// The rows show three ways to a message: the component's name in a sentence (-2001, -2004), the
// last error, bare or framed (-2012, -2025), or a fixed text that ignores it (-2021, -2031). The
// device manager's codes run from -2100 down to -2147, both included, so -2099 and -2148 stand
// just outside on either side. -2007 lies among the property codes but has no class, so it must
// not pass as EPropertyHandling.
INSTANTIATE_TEST_SUITE_P(
    Codes, ExceptionFactoryRaise,
    ::testing::Values(
        RaiseCase{"NotAPropertyNamesTheComponent", -2001, true,
                  "Component 'Gain' is not a property. Unable to perform property operation",
                  [](const va::VexlorRiruvurException& e) {
                      // Sits below EComponent but not below EProperty, so a handler for property
                      // errors does not catch it.
                      return isA<va::ENotAProperty>(e) && isA<va::EComponent>(e) && !isA<va::EProperty>(e);
                  }},
        RaiseCase{"NoWriteRightsIsAComponentError", -2004, true, "No write rights for component 'Gain'",
                  [](const va::VexlorRiruvurException& e) {
                      return isA<va::ENoWriteRights>(e) && isA<va::EComponent>(e) && isA<va::EPropertyHandling>(e);
                  }},
        RaiseCase{"CantAccessDataFramesTheLastError", -2025, false,
                  std::string("Cannot access data from '") + kLastError + "'",
                  [](const va::VexlorRiruvurException& e) {
                      return isA<va::ECantAccessData>(e) && isA<va::EPropertyList>(e);
                  }},
        RaiseCase{
            "InvalidValueKeepsTheLastError", -2012, false, kLastError,
            [](const va::VexlorRiruvurException& e) { return isA<va::EInvalidValue>(e) && isA<va::EProperty>(e); }},
        RaiseCase{
            "ValidationFailedIsAPropertyError", -2038, false,
            std::string("The assigned value doesn't pass the validation test for property '") + kLastError + "'",
            [](const va::VexlorRiruvurException& e) { return isA<va::EValidationFailed>(e) && isA<va::EProperty>(e); }},
        RaiseCase{"ComponentIDInvalidHasItsOwnText", -2021, false, "Invalid component ID",
                  [](const va::VexlorRiruvurException& e) { return isA<va::EComponentIDInvalid>(e); }},
        RaiseCase{"BufferTooSmallHasItsOwnText", -2031, false,
                  "The user supplied input buffer was too small for the result",
                  [](const va::VexlorRiruvurException& e) { return isA<va::EInputBufferTooSmall>(e); }},
        RaiseCase{"ComponentNotFoundKeepsTheLastError", -2019, false, kLastError,
                  [](const va::VexlorRiruvurException& e) { return isA<va::EComponentNotFound>(e); }},
        RaiseCase{"FirstDeviceManagerCode", -2100, false, kLastError,
                  [](const va::VexlorRiruvurException& e) { return isA<va::EDeviceManager>(e); }},
        RaiseCase{"LastDeviceManagerCode", -2147, false, kLastError,
                  [](const va::VexlorRiruvurException& e) { return isA<va::EDeviceManager>(e); }},
        RaiseCase{"CodeAboveTheDeviceManagerIsUnknown", -2099, false, kUnknown,
                  [](const va::VexlorRiruvurException& e) {
                      return !isA<va::EDeviceManager>(e) && !isA<va::EPropertyHandling>(e);
                  }},
        RaiseCase{"CodeBelowTheDeviceManagerIsUnknown", -2148, false, kUnknown,
                  [](const va::VexlorRiruvurException& e) {
                      return !isA<va::EDeviceManager>(e) && !isA<va::EPropertyHandling>(e);
                  }},
        RaiseCase{"UnassignedPropertyTreeCodeIsNoComponentError", -2007, false, kUnknown,
                  [](const va::VexlorRiruvurException& e) { return !isA<va::EPropertyHandling>(e); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VexlorTest, ExceptionFactoryNamesTheComponentOfAnInvalidHandleAsAnInvalidList)
{
    manager();
    const auto e =
        raised<va::EInvalidListID>([] { va::ExceptionFactory::raiseException("testRaise", kOriginLine, -2001, -1); });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getErrorCode(), -2020);
    EXPECT_GT(originLine(e->getErrorOrigin(), "ComponentAccess"), 0) << e->getErrorOrigin();
}

TEST_F(VexlorTest, ExceptionFactoryGivesTheDeviceManagersCodeName)
{
    // The static call and the member give the same name, so a code can be named without an
    // exception at hand.
    EXPECT_EQ(va::VexlorRiruvurException::getErrorCodeAsString(-2108), "DMR_INVALID_PARAMETER");
    const va::EDeviceManager e("text", "origin", -2108);
    EXPECT_EQ(e.getErrorCodeAsString(), "DMR_INVALID_PARAMETER");
}

TEST_F(VexlorTest, ExceptionFactoryOriginCarriesTheLineOfTheRaisingPlace)
{
    manager();
    const auto first = raised([] { va::Component(-1); });
    const auto second = raised([] { va::ComponentList(-1); });
    const auto readS = raised([] { va::Property().readS(); });
    ASSERT_TRUE(first && second && readS);
    // The numbers are compared with each other and never with a fixed value, so edits that move
    // the code do not break the test. Component and ComponentList fail in the same handle check
    // and share a line, while readS raises from a place of its own.
    const int line = originLine(first->getErrorOrigin(), "ComponentAccess");
    EXPECT_GT(line, 0) << first->getErrorOrigin();
    // Every handle check is one place.
    EXPECT_EQ(originLine(second->getErrorOrigin(), "ComponentAccess"), line);
    const int readSLine = originLine(readS->getErrorOrigin(), "readS");
    EXPECT_GT(readSLine, 0) << readS->getErrorOrigin();
    EXPECT_NE(readSLine, line);
}

TEST_F(VexlorTest, ExceptionFactoryMessageCarriesTheTextOfTheExplicitRaise)
{
    const auto e = raised<va::EDeviceManager>([] {
        // This overload takes the text as an argument. It becomes the whole message, with no frame
        // around it, and the class still follows from the code.
        va::ExceptionFactory::raiseException("validate", 12, DMR_INVALID_PARAMETER, std::string("layout text"));
    });
    ASSERT_TRUE(e);
    EXPECT_EQ(e->getErrorCode(), -2108);
    EXPECT_EQ(e->getErrorString(), "layout text");
    EXPECT_EQ(e->getErrorOrigin(), "validate (line: 12)");
}

} // namespace
} // namespace vexlortest
