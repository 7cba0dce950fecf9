/*
 * Gives each kind of failure its own class, so that a handler can choose by type how much it
 * catches: one error, a whole family or everything through Ezv. The leaf classes only build a
 * message and choose a code; both travel up through the family constructors and are stored once,
 * in Ezv. Several classes share a code, so the type says more than the number. Ezv does not derive
 * from std::exception, so a handler for std::exception misses all of these. For GenTL errors
 * throwTransportLayerError goes the opposite way, from a number to the class to throw.
 */
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace zv {

// Root of every exception of the system: a negative error code of one of the
// code families and the message shown to the user and kept as last-error text.
// Thrown by value, caught by reference to Ezv or to a family base.
class Ezv
{
public:
    // Takes the text by value so that a temporary built by a derived class is moved up the
    // constructor chain instead of copied at each level. Neither argument is checked: the sign and
    // the meaning of the code are up to the derived class.
    Ezv(std::string text, int32_t code) : m_message(std::move(text)), m_code(code) {}
    // Being virtual, it makes the hierarchy polymorphic, so dynamic_cast and typeid find the real
    // class through an Ezv reference. Declaring it suppresses the implicit move operations, and
    // declaring those in turn deletes the implicit copies, which is why all four are defaulted
    // explicitly below.
    virtual ~Ezv() = default;
    // Copying through an Ezv reference slices: inside catch (const Ezv& e), "throw e;" throws a
    // plain Ezv and loses the derived type, while "throw;" passes on the original object.
    Ezv(const Ezv&) = default;
    Ezv& operator=(const Ezv&) = default;
    // After a move the source keeps its code, since an integer is only copied, but its message is
    // unspecified.
    Ezv(Ezv&&) noexcept = default;
    Ezv& operator=(Ezv&&) noexcept = default;

    // The reference lives only as long as the exception object; copy the string if the text must
    // outlast the catch block.
    const std::string& getErrorString() const { return m_message; }
    // Not a unique key: -1 stands for seven classes in two families, and -2124 belongs to
    // EInternalError and may also come from ERequest.
    int32_t getErrorCode() const { return m_code; }

private:
    // Holds the complete text, with names already inserted by the derived constructor; the name
    // itself is not kept separately.
    std::string m_message;
    int32_t m_code;
};

// Family bases: never thrown themselves.
#define ZV_EXCEPTION_FAMILY(cls, base)                                                                                 \
    class cls : public base                                                                                            \
    {                                                                                                                  \
    protected:                                                                                                         \
        cls(std::string text, int32_t code) : base(std::move(text), code) {}                                           \
    };

// The protected constructor allows a family to be built only as the base of another class. Order
// matters here, because a base must be complete before it is derived from: EComponent has to
// precede EProperty, EPropertyList and EMethod. A handler for EComponent therefore also receives
// those three families, but not EPropertyHandling, which is its sibling.
ZV_EXCEPTION_FAMILY(EComponent, Ezv)
ZV_EXCEPTION_FAMILY(EProperty, EComponent)
ZV_EXCEPTION_FAMILY(EPropertyList, EComponent)
ZV_EXCEPTION_FAMILY(EMethod, EComponent)
ZV_EXCEPTION_FAMILY(EPropertyHandling, Ezv)
ZV_EXCEPTION_FAMILY(EDriver, Ezv)
ZV_EXCEPTION_FAMILY(EBuffer, Ezv)
ZV_EXCEPTION_FAMILY(EFilter, Ezv)
ZV_EXCEPTION_FAMILY(EGigEVision, Ezv)
ZV_EXCEPTION_FAMILY(EHandleManager, Ezv)
ZV_EXCEPTION_FAMILY(EDeviceManager, Ezv)
#undef ZV_EXCEPTION_FAMILY

class ENotAList : public EComponent
{
public:
    // Takes only the component name and builds the sentence around it: "Gain" gives "Component
    // 'Gain' is not a list. Unable to perform list operation." with code -2000.
    explicit ENotAList(const std::string& name)
        : EComponent("Component '" + name + "' is not a list. Unable to perform list operation.", -2000)
    {
    }
};

// Derives from EComponent and not from EProperty, so a handler for EProperty does not receive it.
class ENotAProperty : public EComponent
{
public:
    explicit ENotAProperty(const std::string& name)
        : EComponent("Component '" + name + "' is not a property. Unable to perform property operation.", -2001)
    {
    }
};

// As with ENotAProperty, the base is EComponent: a handler for EMethod does not receive it.
class ENotAMethod : public EComponent
{
public:
    explicit ENotAMethod(const std::string& name)
        : EComponent("Component '" + name + "' is not a method. Unable to perform function call operation.", -2002)
    {
    }
};

class ENoReadRights : public EComponent
{
public:
    explicit ENoReadRights(const std::string& name) : EComponent("No read rights for component '" + name + "'", -2003)
    {
    }
};

class ENoWriteRights : public EComponent
{
public:
    // Expects the finished message, unlike ENoReadRights, which expects a name; passing just a
    // name here would make that name the whole error text.
    explicit ENoWriteRights(std::string text) : EComponent(std::move(text), -2004) {}
};

class ENoModifySizeRights : public EComponent
{
public:
    // The parameter is a name again, quoted in the fixed sentence.
    explicit ENoModifySizeRights(const std::string& name)
        : EComponent("Component '" + name + "' size is fixed and therefore can't be modified", -2005)
    {
    }
};

class EIncompatibleComponents : public EComponent
{
public:
    explicit EIncompatibleComponents(std::string text) : EComponent(std::move(text), -2006) {}
};

// Belongs to EPropertyHandling, so code that catches EComponent lets it pass.
class EUnsupportedParameter : public EPropertyHandling
{
public:
    EUnsupportedParameter() : EPropertyHandling("Unsupported parameter", -2008) {}
};

class ESizeMismatch : public EPropertyHandling
{
public:
    explicit ESizeMismatch(std::string text) : EPropertyHandling(std::move(text), -2009) {}
};

class EImplementationMissing : public EPropertyHandling
{
public:
    explicit EImplementationMissing(std::string text) : EPropertyHandling(std::move(text), -2010) {}
};

class EInvalidValue : public EProperty
{
public:
    explicit EInvalidValue(std::string text) : EProperty(std::move(text), -2012) {}
};

class ETranslationTableCorrupted : public EProperty
{
public:
    // Puts the name in front: "Gain" gives "Gain: Translation table corrupted".
    // ETranslationTableNotDefined puts it at the end instead.
    explicit ETranslationTableCorrupted(const std::string& name)
        : EProperty(name + ": Translation table corrupted", -2013)
    {
    }
};

class EValIDOutOfBounds : public EProperty
{
public:
    explicit EValIDOutOfBounds(std::string text) : EProperty(std::move(text), -2014) {}
};

class ETranslationTableNotDefined : public EProperty
{
public:
    explicit ETranslationTableNotDefined(const std::string& name)
        : EProperty("Translation table hasn't been defined for property " + name, -2015)
    {
    }
};

// Concerns the type of a value, with code -2016; EInvalidValue, EValTooLarge and EValTooSmall are
// separate siblings under EProperty, so catching one does not catch another.
class EInvalidValueType : public EProperty
{
public:
    explicit EInvalidValueType(const std::string& name)
        : EProperty("Property '" + name + "' does not support this value type", -2016)
    {
    }
};

class EValTooLarge : public EProperty
{
public:
    explicit EValTooLarge(std::string text) : EProperty(std::move(text), -2017) {}
};

class EValTooSmall : public EProperty
{
public:
    explicit EValTooSmall(std::string text) : EProperty(std::move(text), -2018) {}
};

class EComponentNotFound : public EPropertyList
{
public:
    explicit EComponentNotFound(std::string text) : EPropertyList(std::move(text), -2019) {}
};

class EInvalidListID : public EPropertyList
{
public:
    // Both constructors give -2020; only the text differs, so handlers need not tell them apart.
    EInvalidListID() : EPropertyList("Invalid list ID", -2020) {}
    explicit EInvalidListID(std::string text) : EPropertyList(std::move(text), -2020) {}
};

class EComponentIDInvalid : public EPropertyList
{
public:
    explicit EComponentIDInvalid(std::string text) : EPropertyList(std::move(text), -2021) {}
};

class EListEntryOccupied : public EPropertyList
{
public:
    EListEntryOccupied() : EPropertyList("List entry occupied already", -2022) {}
};

class EComponentHasOwnerAlready : public EPropertyList
{
public:
    explicit EComponentHasOwnerAlready(std::string text) : EPropertyList(std::move(text), -2023) {}
};

class EComponentAlreadyRegistered : public EPropertyList
{
public:
    explicit EComponentAlreadyRegistered(std::string text) : EPropertyList(std::move(text), -2024) {}
};

class ECantAccessData : public EPropertyList
{
public:
    explicit ECantAccessData(std::string text) : EPropertyList(std::move(text), -2025) {}
};

class EMethodPtrInvalid : public EMethod
{
public:
    explicit EMethodPtrInvalid(const std::string& name)
        : EMethod("The function pointer for Method '" + name + "' is invalid", -2026)
    {
    }
};

class EInvalidParameterList : public EMethod
{
public:
    explicit EInvalidParameterList(std::string text) : EMethod(std::move(text), -2027) {}
};

// Not related to EInvalidParameterList by type: that one is an EMethod and thus an EComponent,
// this one an EPropertyHandling. Catching both takes two handlers or one for Ezv.
class EInvalidInputParameter : public EPropertyHandling
{
public:
    explicit EInvalidInputParameter(std::string text) : EPropertyHandling(std::move(text), -2029) {}
};

class EInputBufferTooSmall : public EPropertyHandling
{
public:
    explicit EInputBufferTooSmall(const std::string& name)
        : EPropertyHandling(
              "The user supplied input buffer was too small for the result while accessing component " + name, -2031)
    {
    }
};

class EWrongParamCount : public EPropertyHandling
{
public:
    explicit EWrongParamCount(std::string text) : EPropertyHandling(std::move(text), -2032) {}
};

class EUnsupportedOperation : public EPropertyHandling
{
public:
    explicit EUnsupportedOperation(const std::string& name)
        : EPropertyHandling("The component '" + name + "' does not support this operation", -2033)
    {
    }
};

// The flag affects only the text, the code is -2034 either way. With true, "Setup" becomes "No
// serialize rights for list 'Setup'"; with false the text is taken unchanged, so a finished
// sentence must come with false or it ends up inside the quotes.
class ECantSerializeData : public EPropertyHandling
{
public:
    // isListName: text is the name of a list without serialize rights; otherwise the message itself.
    ECantSerializeData(const std::string& text, bool isListName)
        : EPropertyHandling(isListName ? "No serialize rights for list '" + text + "'" : text, -2034)
    {
    }
};

class EInvalidFileContent : public EPropertyHandling
{
public:
    explicit EInvalidFileContent(std::string text) : EPropertyHandling(std::move(text), -2035) {}
};

class ECantAllocateNewList : public EPropertyHandling
{
public:
    ECantAllocateNewList() : EPropertyHandling("Cannot allocate a new list until an old one has been deleted", -2036) {}
};

// An EPropertyList, although its code follows those of the EPropertyHandling classes above; the
// code range does not reveal the family.
class ECantRegisterComponent : public EPropertyList
{
public:
    explicit ECantRegisterComponent(std::string text) : EPropertyList(std::move(text), -2037) {}
};

class EValidationFailed : public EProperty
{
public:
    explicit EValidationFailed(const std::string& name)
        : EProperty("The assigned value doesn't pass the validation test for property '" + name + "'", -2038)
    {
    }
};

class EExportedSymbolNotFound : public EDriver
{
public:
    EExportedSymbolNotFound(const std::string& symbol, const std::string& library)
        : EDriver("The symbol " + symbol + " couldn't be found in " + library, -2109)
    {
    }
};

// Shares -2124 with the unexpected-state case of ERequest; only the type separates the two.
class EInternalError : public EDriver
{
public:
    explicit EInternalError(std::string text) : EDriver(std::move(text), -2124) {}
};

class ELibraryNotFound : public EDriver
{
public:
    // An empty name gets "A library name cannot be empty".
    explicit ELibraryNotFound(const std::string& library) : ELibraryNotFound(library, std::string()) {}
    // With the loader's reason: "Dynamic Library <library> could not be loaded: <reason>" (an empty reason: the text
    // above).
    ELibraryNotFound(const std::string& library, const std::string& reason) : EDriver(textOf(library, reason), -2125) {}

private:
    // Must be static, because it runs while the base class is still being initialised and no
    // member of the object may be used yet.
    static std::string textOf(const std::string& library, const std::string& reason)
    {
        // Tested first, so an empty name wins even when a reason is given; otherwise the texts
        // below would show a gap where the name belongs.
        if (library.empty())
            return "A library name cannot be empty";
        // This is the path of the one-argument constructor, which delegates with an empty reason:
        // "libA.so" gives "Dynamic Library libA.so not found on the system".
        if (reason.empty())
            return "Dynamic Library " + library + " not found on the system";
        return "Dynamic Library " + library + " could not be loaded: " + reason;
    }
};

class EFeatureNotAvailable : public EDriver
{
public:
    explicit EFeatureNotAvailable(std::string text) : EDriver(std::move(text), -2127) {}
};

class EAccessDenied : public EDriver
{
public:
    explicit EAccessDenied(std::string text) : EDriver(std::move(text), -2140) {}
};

// The one EDriver class whose code is chosen by the thrower; it is stored unchecked, so handlers
// have to read getErrorCode() to tell the cases apart.
class ERequest : public EDriver
{
public:
    // code: -2116 invalid request number, -2137 request already in use, -2124 unexpected state.
    ERequest(std::string text, int32_t code) : EDriver(std::move(text), code) {}
};

class ENewerDriverRequired : public EDeviceManager
{
public:
    explicit ENewerDriverRequired(const std::string& library)
        : EDeviceManager(
              "A newer version of " + library + " is required to work with this version of the device manager.", -2133)
    {
    }
};

class EInvalidInputFormat : public EFilter
{
public:
    explicit EInvalidInputFormat(std::string text) : EFilter(std::move(text), -4000) {}
};

class EInvalidOutputFormat : public EFilter
{
public:
    explicit EInvalidOutputFormat(std::string text) : EFilter(std::move(text), -4001) {}
};

class EImageProcessing : public EFilter
{
public:
    explicit EImageProcessing(std::string text) : EFilter(std::move(text), -4002) {}
};

class ENoBufferAvailable : public EBuffer
{
public:
    ENoBufferAvailable() : EBuffer("No Buffer Available", -4050) {}
};

class EInternalMemBlock : public EBuffer
{
public:
    explicit EInternalMemBlock(std::string text) : EBuffer(std::move(text), -4051) {}
};

class EMaxBufferSizeExceeded : public EBuffer
{
public:
    explicit EMaxBufferSizeExceeded(std::string text) : EBuffer(std::move(text), -4052) {}
};

// Derives directly from Ezv, so handlers for EBuffer or EFilter do not receive it.
class EImageLayout : public Ezv
{
public:
    explicit EImageLayout(std::string text) : Ezv(std::move(text), -4070) {}
};

// All five EGigEVision classes carry -1; a handler that needs the exact cause has to catch by type
// or read the text.
class EGigEInvalidInputData : public EGigEVision
{
public:
    explicit EGigEInvalidInputData(std::string text) : EGigEVision(std::move(text), -1) {}
};

class EGigETooMuchData : public EGigEVision
{
public:
    EGigETooMuchData() : EGigEVision("Too much data requested", -1) {}
};

class EGigEIncorrectAlignment : public EGigEVision
{
public:
    explicit EGigEIncorrectAlignment(std::string text) : EGigEVision(std::move(text), -1) {}
};

class EGigEInvalidMemoryAddress : public EGigEVision
{
public:
    explicit EGigEInvalidMemoryAddress(std::string text) : EGigEVision(std::move(text), -1) {}
};

class EGigEPacketTooLarge : public EGigEVision
{
public:
    explicit EGigEPacketTooLarge(std::string text) : EGigEVision(std::move(text), -1) {}
};

class EContainerFull : public EHandleManager
{
public:
    EContainerFull() : EHandleManager("Can't store any more data", -1) {}
};

// Also -1, like EContainerFull. Despite the similar name it is unrelated to EGigEInvalidInputData,
// which sits in the EGigEVision family.
class EInvalidInputData : public EHandleManager
{
public:
    explicit EInvalidInputData(std::string text) : EHandleManager(std::move(text), -1) {}
};

// GenTL transport-layer errors; `code` is a GenTL error code.
class ETransportLayer : public Ezv
{
public:
    // Public, unlike the constructors of the family bases, because this class is also thrown
    // itself for codes that have no subclass.
    ETransportLayer(std::string text, int32_t code) : Ezv(std::move(text), code) {}
};

// First of 23 subclasses with consecutive codes from -1001 to -1023, one class per code. Each
// fixes its code in the constructor, so class and number cannot disagree; a new subclass also has
// to be made known to throwTransportLayerError, or its code still arrives as plain
// ETransportLayer.
class ETLGeneralError : public ETransportLayer
{
public:
    explicit ETLGeneralError(std::string text) : ETransportLayer(std::move(text), -1001) {}
};

class ETLModuleNotInitialised : public ETransportLayer
{
public:
    explicit ETLModuleNotInitialised(std::string text) : ETransportLayer(std::move(text), -1002) {}
};

class ETLNotImplemented : public ETransportLayer
{
public:
    explicit ETLNotImplemented(std::string text) : ETransportLayer(std::move(text), -1003) {}
};

class ETLResourceAlreadyInUse : public ETransportLayer
{
public:
    explicit ETLResourceAlreadyInUse(std::string text) : ETransportLayer(std::move(text), -1004) {}
};

// Separate from EAccessDenied, which is an EDriver with code -2140; catching one does not catch
// the other.
class ETLAccessDenied : public ETransportLayer
{
public:
    explicit ETLAccessDenied(std::string text) : ETransportLayer(std::move(text), -1005) {}
};

class ETLInvalidHandle : public ETransportLayer
{
public:
    explicit ETLInvalidHandle(std::string text) : ETransportLayer(std::move(text), -1006) {}
};

class ETLInvalidID : public ETransportLayer
{
public:
    explicit ETLInvalidID(std::string text) : ETransportLayer(std::move(text), -1007) {}
};

class ETLNoData : public ETransportLayer
{
public:
    explicit ETLNoData(std::string text) : ETransportLayer(std::move(text), -1008) {}
};

class ETLInvalidParameter : public ETransportLayer
{
public:
    explicit ETLInvalidParameter(std::string text) : ETransportLayer(std::move(text), -1009) {}
};

class ETLIOError : public ETransportLayer
{
public:
    explicit ETLIOError(std::string text) : ETransportLayer(std::move(text), -1010) {}
};

class ETLTimeout : public ETransportLayer
{
public:
    explicit ETLTimeout(std::string text) : ETransportLayer(std::move(text), -1011) {}
};

class ETLOperationAborted : public ETransportLayer
{
public:
    explicit ETLOperationAborted(std::string text) : ETransportLayer(std::move(text), -1012) {}
};

// Not part of the EBuffer family, so a handler for EBuffer does not receive it.
class ETLInvalidBuffer : public ETransportLayer
{
public:
    explicit ETLInvalidBuffer(std::string text) : ETransportLayer(std::move(text), -1013) {}
};

class ETLResourceOrDataNotAvailable : public ETransportLayer
{
public:
    explicit ETLResourceOrDataNotAvailable(std::string text) : ETransportLayer(std::move(text), -1014) {}
};

class ETLInvalidAddress : public ETransportLayer
{
public:
    explicit ETLInvalidAddress(std::string text) : ETransportLayer(std::move(text), -1015) {}
};

class ETLBufferTooSmall : public ETransportLayer
{
public:
    explicit ETLBufferTooSmall(std::string text) : ETransportLayer(std::move(text), -1016) {}
};

class ETLInvalidIndex : public ETransportLayer
{
public:
    explicit ETLInvalidIndex(std::string text) : ETransportLayer(std::move(text), -1017) {}
};

class ETLParsingChunkData : public ETransportLayer
{
public:
    explicit ETLParsingChunkData(std::string text) : ETransportLayer(std::move(text), -1018) {}
};

// The transport-layer counterpart in name only of EInvalidValue (-2012, an EProperty); the two
// share no base below Ezv.
class ETLInvalidValue : public ETransportLayer
{
public:
    explicit ETLInvalidValue(std::string text) : ETransportLayer(std::move(text), -1019) {}
};

class ETLResourceExhausted : public ETransportLayer
{
public:
    explicit ETLResourceExhausted(std::string text) : ETransportLayer(std::move(text), -1020) {}
};

// Unrelated to std::bad_alloc: a handler for a failed allocation in this process does not catch
// it.
class ETLOutOfMemory : public ETransportLayer
{
public:
    explicit ETLOutOfMemory(std::string text) : ETransportLayer(std::move(text), -1021) {}
};

class ETLBusy : public ETransportLayer
{
public:
    explicit ETLBusy(std::string text) : ETransportLayer(std::move(text), -1022) {}
};

class ETLAmbiguous : public ETransportLayer
{
public:
    explicit ETLAmbiguous(std::string text) : ETransportLayer(std::move(text), -1023) {}
};

// Throws the ETransportLayer subclass of a GenTL error code (any other non-zero
// code as ETransportLayer itself); code 0 throws nothing.
void throwTransportLayerError(int32_t code, const std::string& text);

} // namespace zv
