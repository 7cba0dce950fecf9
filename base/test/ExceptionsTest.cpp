/*
 * Checks the exception family under zv::Ezv: the code and message of its classes, the base classes
 * that catch them, and the mapping from transport layer codes to subclasses. Two tables drive most
 * of it. Their rows hold a callable that throws, so the exception is created inside the test's try
 * block and not while the table is built. The first table is checked through the common root; the
 * second compares the exact type thrown by throwTransportLayerError with the type thrown directly.
 */
#include "base/Exceptions.h"

#include <functional>
#include <string>
#include <typeinfo>

#include <gtest/gtest.h>

namespace {

// A row of the first table: raise throws when it is called, and code and message are what the
// caught exception must report.
struct ExceptionCase
{
    const char* name;
    std::function<void()> raise;
    int32_t code;
    std::string message;
};

// The test class, not the exception: inside this unnamed namespace the exception has to be written
// zv::Ezv.
class Ezv : public ::testing::TestWithParam<ExceptionCase>
{
};

TEST_P(Ezv, IsCaughtAsRootWithCodeAndMessage)
{
    try {
        GetParam().raise();
        // Reached only if raise returns. An exception outside the family is not caught below and
        // leaves the test, which gtest then reports as a failure.
        FAIL() << "nothing thrown";
    } catch (const zv::Ezv& e) {
        // Both getters are called through a reference to the root, which is all a general handler
        // has. The reference keeps the thrown object whole, while catching by value would slice it
        // to the base.
        EXPECT_EQ(e.getErrorCode(), GetParam().code);
        EXPECT_EQ(e.getErrorString(), GetParam().message);
    }
}

// Builds a callable that throws E made from args. E is named by the caller and Args are deduced:
// raise<zv::ENotAList>(kName) returns a function that throws zv::ENotAList("Gain") when run. The
// arguments are taken and captured by value, so the callable does not depend on objects that are
// gone by the time the test runs. With no arguments it throws a default-constructed E.
template <typename E, typename... Args> std::function<void()> raise(Args... args)
{
    return [=] { throw E(args...); };
}

// Passed to classes that build their message around a name; their rows expect "Gain" inside a
// longer sentence.
const std::string kName = "Gain";
// Passed where the argument is itself the message, so these rows expect it back unchanged.
const std::string kText = "some text";

// A class with several constructors has one row for each form. ECantSerializeData builds a
// sentence for a list when its flag is true and takes the text as it is when false.
// ELibraryNotFound has separate messages for a name, an empty name and a name with a reason. Codes
// are not unique: the EGigE rows, EContainerFull and EInvalidInputData share -1, so a handler
// cannot tell these apart by code. ERequest and ETransportLayer receive their code as an argument.
// The last three rows go through throwTransportLayerError, also with a code that has no subclass.
INSTANTIATE_TEST_SUITE_P(
    Table, Ezv,
    ::testing::Values(
        ExceptionCase{"ENotAList", raise<zv::ENotAList>(kName), -2000,
                      "Component 'Gain' is not a list. Unable to perform list operation."},
        ExceptionCase{"ENotAProperty", raise<zv::ENotAProperty>(kName), -2001,
                      "Component 'Gain' is not a property. Unable to perform property operation."},
        ExceptionCase{"ENotAMethod", raise<zv::ENotAMethod>(kName), -2002,
                      "Component 'Gain' is not a method. Unable to perform function call operation."},
        ExceptionCase{"ENoReadRights", raise<zv::ENoReadRights>(kName), -2003, "No read rights for component 'Gain'"},
        ExceptionCase{"ENoWriteRights", raise<zv::ENoWriteRights>(kText), -2004, kText},
        ExceptionCase{"ENoModifySizeRights", raise<zv::ENoModifySizeRights>(kName), -2005,
                      "Component 'Gain' size is fixed and therefore can't be modified"},
        ExceptionCase{"EIncompatibleComponents", raise<zv::EIncompatibleComponents>(kText), -2006, kText},
        ExceptionCase{"EUnsupportedParameter", raise<zv::EUnsupportedParameter>(), -2008, "Unsupported parameter"},
        ExceptionCase{"ESizeMismatch", raise<zv::ESizeMismatch>(kText), -2009, kText},
        ExceptionCase{"EImplementationMissing", raise<zv::EImplementationMissing>(kText), -2010, kText},
        ExceptionCase{"EInvalidValue", raise<zv::EInvalidValue>(kText), -2012, kText},
        ExceptionCase{"ETranslationTableCorrupted", raise<zv::ETranslationTableCorrupted>(kName), -2013,
                      "Gain: Translation table corrupted"},
        ExceptionCase{"EValIDOutOfBounds", raise<zv::EValIDOutOfBounds>(kText), -2014, kText},
        ExceptionCase{"ETranslationTableNotDefined", raise<zv::ETranslationTableNotDefined>(kName), -2015,
                      "Translation table hasn't been defined for property Gain"},
        ExceptionCase{"EInvalidValueType", raise<zv::EInvalidValueType>(kName), -2016,
                      "Property 'Gain' does not support this value type"},
        ExceptionCase{"EValTooLarge", raise<zv::EValTooLarge>(kText), -2017, kText},
        ExceptionCase{"EValTooSmall", raise<zv::EValTooSmall>(kText), -2018, kText},
        ExceptionCase{"EComponentNotFound", raise<zv::EComponentNotFound>(kText), -2019, kText},
        ExceptionCase{"EInvalidListID", raise<zv::EInvalidListID>(kText), -2020, kText},
        ExceptionCase{"EInvalidListIDDefault", raise<zv::EInvalidListID>(), -2020, "Invalid list ID"},
        ExceptionCase{"EComponentIDInvalid", raise<zv::EComponentIDInvalid>(kText), -2021, kText},
        ExceptionCase{"EListEntryOccupied", raise<zv::EListEntryOccupied>(), -2022, "List entry occupied already"},
        ExceptionCase{"EComponentHasOwnerAlready", raise<zv::EComponentHasOwnerAlready>(kText), -2023, kText},
        ExceptionCase{"EComponentAlreadyRegistered", raise<zv::EComponentAlreadyRegistered>(kText), -2024, kText},
        ExceptionCase{"ECantAccessData", raise<zv::ECantAccessData>(kText), -2025, kText},
        ExceptionCase{"EMethodPtrInvalid", raise<zv::EMethodPtrInvalid>(kName), -2026,
                      "The function pointer for Method 'Gain' is invalid"},
        ExceptionCase{"EInvalidParameterList", raise<zv::EInvalidParameterList>(kText), -2027, kText},
        ExceptionCase{"EInvalidInputParameter", raise<zv::EInvalidInputParameter>(kText), -2029, kText},
        ExceptionCase{"EInputBufferTooSmall", raise<zv::EInputBufferTooSmall>(kName), -2031,
                      "The user supplied input buffer was too small for the result while accessing component Gain"},
        ExceptionCase{"EWrongParamCount", raise<zv::EWrongParamCount>(kText), -2032, kText},
        ExceptionCase{"EUnsupportedOperation", raise<zv::EUnsupportedOperation>(kName), -2033,
                      "The component 'Gain' does not support this operation"},
        ExceptionCase{"ECantSerializeDataList", raise<zv::ECantSerializeData>(kName, true), -2034,
                      "No serialize rights for list 'Gain'"},
        ExceptionCase{"ECantSerializeDataText", raise<zv::ECantSerializeData>(kText, false), -2034, kText},
        ExceptionCase{"EInvalidFileContent", raise<zv::EInvalidFileContent>(kText), -2035, kText},
        ExceptionCase{"ECantAllocateNewList", raise<zv::ECantAllocateNewList>(), -2036,
                      "Cannot allocate a new list until an old one has been deleted"},
        ExceptionCase{"ECantRegisterComponent", raise<zv::ECantRegisterComponent>(kText), -2037, kText},
        ExceptionCase{"EValidationFailed", raise<zv::EValidationFailed>(kName), -2038,
                      "The assigned value doesn't pass the validation test for property 'Gain'"},
        ExceptionCase{"EExportedSymbolNotFound",
                      raise<zv::EExportedSymbolNotFound>(std::string("DriverInit"), std::string("libx.so")), -2109,
                      "The symbol DriverInit couldn't be found in libx.so"},
        ExceptionCase{"EInternalError", raise<zv::EInternalError>(kText), -2124, kText},
        ExceptionCase{"ELibraryNotFound", raise<zv::ELibraryNotFound>(std::string("libx.so")), -2125,
                      "Dynamic Library libx.so not found on the system"},
        ExceptionCase{"ELibraryNotFoundEmptyName", raise<zv::ELibraryNotFound>(std::string()), -2125,
                      "A library name cannot be empty"},
        ExceptionCase{"ELibraryNotFoundWithReason",
                      raise<zv::ELibraryNotFound>(std::string("libx.so"), std::string("libx.so: invalid ELF header")),
                      -2125, "Dynamic Library libx.so could not be loaded: libx.so: invalid ELF header"},
        ExceptionCase{"EFeatureNotAvailable", raise<zv::EFeatureNotAvailable>(kText), -2127, kText},
        ExceptionCase{"EAccessDenied", raise<zv::EAccessDenied>(kText), -2140, kText},
        ExceptionCase{"ERequest", raise<zv::ERequest>(kText, -2116), -2116, kText},
        ExceptionCase{"ENewerDriverRequired", raise<zv::ENewerDriverRequired>(std::string("libx.so")), -2133,
                      "A newer version of libx.so is required to work with this version of the device manager."},
        ExceptionCase{"EInvalidInputFormat", raise<zv::EInvalidInputFormat>(kText), -4000, kText},
        ExceptionCase{"EInvalidOutputFormat", raise<zv::EInvalidOutputFormat>(kText), -4001, kText},
        ExceptionCase{"EImageProcessing", raise<zv::EImageProcessing>(kText), -4002, kText},
        ExceptionCase{"ENoBufferAvailable", raise<zv::ENoBufferAvailable>(), -4050, "No Buffer Available"},
        ExceptionCase{"EInternalMemBlock", raise<zv::EInternalMemBlock>(kText), -4051, kText},
        ExceptionCase{"EMaxBufferSizeExceeded", raise<zv::EMaxBufferSizeExceeded>(kText), -4052, kText},
        ExceptionCase{"EImageLayout", raise<zv::EImageLayout>(kText), -4070, kText},
        ExceptionCase{"EGigEInvalidInputData", raise<zv::EGigEInvalidInputData>(kText), -1, kText},
        ExceptionCase{"EGigETooMuchData", raise<zv::EGigETooMuchData>(), -1, "Too much data requested"},
        ExceptionCase{"EGigEIncorrectAlignment", raise<zv::EGigEIncorrectAlignment>(kText), -1, kText},
        ExceptionCase{"EGigEInvalidMemoryAddress", raise<zv::EGigEInvalidMemoryAddress>(kText), -1, kText},
        ExceptionCase{"EGigEPacketTooLarge", raise<zv::EGigEPacketTooLarge>(kText), -1, kText},
        ExceptionCase{"EContainerFull", raise<zv::EContainerFull>(), -1, "Can't store any more data"},
        ExceptionCase{"EInvalidInputData", raise<zv::EInvalidInputData>(kText), -1, kText},
        ExceptionCase{"ETransportLayer", raise<zv::ETransportLayer>(kText, -1099), -1099, kText},
        ExceptionCase{"ETLGeneralError", [] { zv::throwTransportLayerError(-1001, kText); }, -1001, kText},
        ExceptionCase{"ETLAmbiguous", [] { zv::throwTransportLayerError(-1023, kText); }, -1023, kText},
        ExceptionCase{"UnknownTransportLayerCode", [] { zv::throwTransportLayerError(-1999, kText); }, -1999, kText}),
    [](const auto& info) { return std::string(info.param.name); });

// Names two subclasses outright, without the table further down. There the expected type comes
// from a throw; here it is written in the test.
TEST(ETransportLayer, CodeMapsToItsSubclass)
{
    EXPECT_THROW(zv::throwTransportLayerError(-1011, "t"), zv::ETLTimeout);
    EXPECT_THROW(zv::throwTransportLayerError(-1006, "t"), zv::ETLInvalidHandle);
    // 0 is no error: the function returns normally, so a caller may hand it a result without
    // testing for success first.
    EXPECT_NO_THROW(zv::throwTransportLayerError(0, "t"));
}

// EXPECT_THROW accepts whatever a catch clause for the named type would accept, so naming a base
// class tests the inheritance. Handlers that catch a whole family depend on these relations.
TEST(EzvFamily, FamilyBasesCatchTheirMembers)
{
    EXPECT_THROW(throw zv::EValTooLarge("x"), zv::EProperty);
    // The same class as in the line above, one level further up: a value error is caught as a
    // property error and as a component error.
    EXPECT_THROW(throw zv::EValTooLarge("x"), zv::EComponent);
    EXPECT_THROW(throw zv::EComponentNotFound("x"), zv::EPropertyList);
    EXPECT_THROW(throw zv::EInvalidParameterList("x"), zv::EMethod);
    EXPECT_THROW(throw zv::ENoBufferAvailable(), zv::EBuffer);
    EXPECT_THROW(throw zv::ENewerDriverRequired("x"), zv::EDeviceManager);
}

// A row of the second table: raise throws the expected class directly, without going through the
// function that picks a class by code.
struct TransportCase
{
    const char* name;
    int32_t code;
    std::function<void()> raise;
};

class ThrowTransportLayerError : public ::testing::TestWithParam<TransportCase>
{
};

// Each GenTL code maps to the subclass that carries it, and that subclass carries the code of its row.
TEST_P(ThrowTransportLayerError, ThrowsTheSubclassOfTheCode)
{
    // Filled from the first throw and compared with the second. Keeping a pointer is enough,
    // because type_info objects live until the program ends, long after the exception itself is
    // gone.
    const std::type_info* expected = nullptr;
    try {
        GetParam().raise();
    } catch (const zv::ETransportLayer& e) {
        // For a reference to a polymorphic class typeid gives the type of the actual object, so
        // this is the subclass although the handler names the base.
        expected = &typeid(e);
        // Checks the code that the subclass sets by itself; for these rows the constructor
        // receives only the text.
        EXPECT_EQ(e.getErrorCode(), GetParam().code);
    }
    // Stays null if raise threw nothing, and the test must stop before the pointer is dereferenced
    // below.
    ASSERT_NE(expected, nullptr);
    try {
        // Now the same code goes through the mapping. The argument order is code and then text,
        // the reverse of the ETransportLayer constructor.
        zv::throwTransportLayerError(GetParam().code, kText);
        FAIL() << "nothing thrown";
    } catch (const zv::ETransportLayer& e) {
        // Compares exact types. The catch clause alone would also accept the base class or a wrong
        // sibling, so a mix-up of two codes would pass unnoticed.
        EXPECT_EQ(typeid(e), *expected);
        EXPECT_EQ(e.getErrorCode(), GetParam().code);
        EXPECT_EQ(e.getErrorString(), kText);
    }
}

// Makes a row from one class name, so that the test name and the thrown type cannot drift apart.
// ZV_TL_CASE(ETLTimeout, -1011) gives a TransportCase with the name "ETLTimeout", the code -1011
// and raise<zv::ETLTimeout>(kText).
#define ZV_TL_CASE(cls, code)                                                                                          \
    TransportCase                                                                                                      \
    {                                                                                                                  \
#cls, code, raise < zv::cls>(kText)                                                                            \
    }

// The codes run from -1001 to -1023 without a gap, one subclass for each. The last row has a code
// outside that range and expects ETransportLayer itself, with the code kept. It is written out
// because this constructor also needs the code, which the macro does not pass on. A new subclass
// needs a row here, since the test knows only the codes that are listed.
INSTANTIATE_TEST_SUITE_P(
    Codes, ThrowTransportLayerError,
    ::testing::Values(ZV_TL_CASE(ETLGeneralError, -1001), ZV_TL_CASE(ETLModuleNotInitialised, -1002),
                      ZV_TL_CASE(ETLNotImplemented, -1003), ZV_TL_CASE(ETLResourceAlreadyInUse, -1004),
                      ZV_TL_CASE(ETLAccessDenied, -1005), ZV_TL_CASE(ETLInvalidHandle, -1006),
                      ZV_TL_CASE(ETLInvalidID, -1007), ZV_TL_CASE(ETLNoData, -1008),
                      ZV_TL_CASE(ETLInvalidParameter, -1009), ZV_TL_CASE(ETLIOError, -1010),
                      ZV_TL_CASE(ETLTimeout, -1011), ZV_TL_CASE(ETLOperationAborted, -1012),
                      ZV_TL_CASE(ETLInvalidBuffer, -1013), ZV_TL_CASE(ETLResourceOrDataNotAvailable, -1014),
                      ZV_TL_CASE(ETLInvalidAddress, -1015), ZV_TL_CASE(ETLBufferTooSmall, -1016),
                      ZV_TL_CASE(ETLInvalidIndex, -1017), ZV_TL_CASE(ETLParsingChunkData, -1018),
                      ZV_TL_CASE(ETLInvalidValue, -1019), ZV_TL_CASE(ETLResourceExhausted, -1020),
                      ZV_TL_CASE(ETLOutOfMemory, -1021), ZV_TL_CASE(ETLBusy, -1022), ZV_TL_CASE(ETLAmbiguous, -1023),
                      TransportCase{"OtherCode", -1999, [] { throw zv::ETransportLayer(kText, -1999); }}),
    [](const auto& info) { return std::string(info.param.name); });

#undef ZV_TL_CASE

} // namespace
