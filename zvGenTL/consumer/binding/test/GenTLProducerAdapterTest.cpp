/*
 * Loads scripted producer libraries through GenTLProducerAdapter and checks version inference,
 * opening, closing, wrapper calls, last-error texts and the mapping of GenTL codes to driver
 * codes. The fixture's adapter() builds the adapter on first use, so a flavour or an error meant
 * for the opening has to be set before that call. client() is the test's end of the same library:
 * it injects errors and reads back the calls the adapter made. destroyAdapter() ends the adapter
 * while that log is still readable. Load failures go without the fixture, because there the
 * constructor throws.
 */
#include "gentlconsumer/GenTLProducerAdapter.h"

#include "scriptedProducerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

using zv::GenTLProducerAdapter;
using zv::test::literal;
using zv::test::ScriptedProducerTest;
using zv::test::ScriptedValue;

struct BindingCase
{
    const char* name;
    // Selects the library whose exports the adapter inspects.
    const char* flavour;
    uint16_t minor;
    uint32_t kind;
    bool hasChunkData;
    bool supports11;
};

class GenTLProducerAdapterBinding : public ScriptedProducerTest, public ::testing::WithParamInterface<BindingCase>
{
};

TEST_P(GenTLProducerAdapterBinding, InfersVersionAndKindFromTheExports)
{
    // Has to come before adapter(), which loads the library and binds its exports when it builds
    // the adapter.
    useFlavour(GetParam().flavour);
    const GenTLProducerAdapter& producer = adapter();
    EXPECT_TRUE(producer.m_boOpen);
    EXPECT_EQ(producer.m_genTLVersionMajor, 1);
    EXPECT_EQ(producer.m_genTLVersionMinor, GetParam().minor);
    EXPECT_EQ(producer.m_producerKind, GetParam().kind);
    EXPECT_EQ(producer.m_boChunkDataSupported, GetParam().hasChunkData);
    EXPECT_EQ(producer.SupportsGenTLVersion(1, 1), GetParam().supports11);
    EXPECT_TRUE(producer.SupportsGenTLVersion(1, 0));
    EXPECT_FALSE(producer.SupportsGenTLVersion(2, 0));
    // Holds although 9 is above every minor number in the cases: the major version decides first,
    // and the minors count only when the majors are equal. For the same reason (2, 0) fails even
    // for a 1.6 producer.
    EXPECT_TRUE(producer.SupportsGenTLVersion(0, 9));
    EXPECT_NE(producer.TLHandle_, nullptr);
    // Missing optional exports are not an error, so even the producer with the required functions
    // alone is bound without a message.
    EXPECT_TRUE(errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Flavours, GenTLProducerAdapterBinding,
                         ::testing::Values(BindingCase{"RequiredOnly", "required", 0, 2, false, false},
                                           BindingCase{"WithoutChunkData", "v11", 1, 2, false, true},
                                           BindingCase{"WithoutIFGetParentTL", "v13", 3, 2, true, true},
                                           BindingCase{"WithoutDSGetNumFlows", "v15", 5, 2, true, true},
                                           BindingCase{"Full", "full", 6, 2, true, true},
                                           BindingCase{"OnlyDSSetStreamParam", "streamParam", 6, 2, true, true},
                                           BindingCase{"OnlyDevSetParam", "devSetParam", 6, 0, true, true},
                                           BindingCase{"OwnExtensions", "own", 6, 0, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// An absent optional export leaves its pointer null instead of failing the load, so code that uses
// such a pointer has to check it first.
TEST_F(ScriptedProducerTest, BindsOptionalEntryPointsOnlyWhenExported)
{
    useFlavour("v13");
    EXPECT_EQ(adapter().pIFGetParentTL_, nullptr);
    EXPECT_NE(adapter().pDevGetParentIF_, nullptr);
    EXPECT_NE(adapter().pDSGetBufferChunkData_, nullptr);
    EXPECT_EQ(adapter().pTLIZV_DevSetParam_, nullptr);
}

// A path the constructor must refuse, with the code and the exact text of the zv::Ezv it throws.
struct LoadFailureCase
{
    const char* name;
    // A function instead of a string, so that the path is worked out in the running test and not
    // while the cases are registered.
    std::function<std::string()> path;
    int32_t code;
    // The message with "<path>" for the path.
    const char* message;
};

class GenTLProducerAdapterLoadFailure : public ::testing::TestWithParam<LoadFailureCase>
{
};

TEST_P(GenTLProducerAdapterLoadFailure, ThrowsBeforeAnyGenTLCall)
{
    const std::string path = GetParam().path();
    // Keeps a scripted library loaded, so that its call log can be read afterwards.
    zv::test::CScriptedProducerClient client(zv::test::scriptedProducerPath("noBufferInfo"));
    zv::test::CCapturingLogger log;
    std::string message = GetParam().message;
    // NoFile names the path twice, so a single replacement would not do. The search starts from
    // the beginning each time and ends only because the inserted path does not itself contain
    // "<path>".
    for (size_t at = message.find("<path>"); at != std::string::npos; at = message.find("<path>"))
        message.replace(at, 6, path);
    try {
        GenTLProducerAdapter producer(&log, path);
        // FAIL() records the failure and returns from the test, so it never reaches the handler
        // below. An exception of another type passes that handler and is reported by googletest.
        FAIL() << "constructed";
    } catch (const zv::Ezv& error) {
        EXPECT_EQ(error.getErrorCode(), GetParam().code);
        EXPECT_EQ(error.getErrorString(), message);
    }
    // RequiredFunctionMissing loads the library the client already holds, so both share one log: a
    // GCInitLib call made before the missing symbol was noticed would show up here.
    EXPECT_TRUE(client.callLog().empty());
    // The exception alone carries the failure; the logger handed to the constructor stays unused.
    EXPECT_TRUE(log.messages().empty());
}

// A missing required function has its own code, -2109. A file that can't be loaded and an empty
// path share -2125 and are told apart by their text only.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenTLProducerAdapterLoadFailure,
    ::testing::Values(
        LoadFailureCase{"RequiredFunctionMissing", [] { return zv::test::scriptedProducerPath("noBufferInfo"); }, -2109,
                        "The symbol DSGetBufferInfo couldn't be found in <path>"},
        // With the loader's reason, which the message used to leave out.
        LoadFailureCase{"NoFile", [] { return zv::test::scriptedProducerPath("noSuchFlavour"); }, -2125,
                        "Dynamic Library <path> could not be loaded: <path>: cannot open shared object file: No such "
                        "file or directory"},
        LoadFailureCase{"EmptyPath", [] { return std::string(); }, -2125, "A library name cannot be empty"}),
    [](const auto& info) { return std::string(info.param.name); });

// A failing GCInitLib does not throw: the adapter exists but is not open, and its destructor still
// calls GCCloseLib.
TEST_F(ScriptedProducerTest, FailingInitLogsOnceOpensNothingAndStillClosesTheLibrary)
{
    // Injected before the first adapter() call, because GCInitLib runs in the constructor. The 1
    // lets only the next call fail.
    client().injectError("GCInitLib", 1, GC_ERR_ERROR, "no licence");
    EXPECT_FALSE(adapter().m_boOpen);
    // expectOneError() matches a pattern, so literal() escapes the parentheses and dots of the
    // message and of the path.
    expectOneError(literal("GenTLProducerAdapter: ERROR while calling pGCInitLib_(): GC_ERR_ERROR(Last error from "
                           "producer '" +
                           client().path() + "': no licence).\n"));
    destroyAdapter();
    const std::vector<std::string> log = client().callLog();
    EXPECT_EQ(std::count(log.begin(), log.end(), "TLOpen"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "TLClose"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "GCCloseLib"), 1);
}

// Here the library is initialised but no system handle exists, so the destructor has to skip
// TLClose and still call GCCloseLib.
TEST_F(ScriptedProducerTest, FailingTLOpenLeavesTheAdapterClosedWithoutTLClose)
{
    client().injectError("TLOpen", 1, GC_ERR_RESOURCE_IN_USE, "busy");
    EXPECT_FALSE(adapter().m_boOpen);
    EXPECT_EQ(adapter().TLHandle_, nullptr);
    expectOneError(literal("GenTLProducerAdapter: ERROR while calling pTLOpen_( &TLHandle_ ): "
                           "GC_ERR_RESOURCE_IN_USE(Last error from producer '" +
                           client().path() + "': busy).\n"));
    // Both calls belong to the destructor, so the counts mean something only after this line.
    destroyAdapter();
    EXPECT_EQ(client().callCount("TLClose"), 0u);
    EXPECT_EQ(client().callCount("GCCloseLib"), 1u);
}

TEST_F(ScriptedProducerTest, DestructionClosesTheTransportLayerThenTheLibrary)
{
    // Also builds the adapter; without this first use there would be nothing to destroy.
    ASSERT_TRUE(adapter().m_boOpen);
    destroyAdapter();
    const std::vector<std::string> log = client().callLog();
    // Keeps size() - 2 below from wrapping around when the log is shorter than two entries.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "TLClose");
    EXPECT_EQ(log.back(), "GCCloseLib");
    EXPECT_TRUE(errors().empty());
}

// A destructor can't return an error, so each failed close becomes one log message, and a failing
// TLClose must not keep GCCloseLib from being called.
TEST_F(ScriptedProducerTest, CloseFailuresAreLoggedAndDestructionGoesOn)
{
    ASSERT_TRUE(adapter().m_boOpen);
    client().injectError("TLClose", 1, GC_ERR_INVALID_HANDLE, "gone");
    client().injectError("GCCloseLib", 1, GC_ERR_IO, "stuck");
    destroyAdapter();
    const std::vector<std::string> found = errors();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], "~GenTLProducerAdapter: ERROR while calling pTLClose_( TLHandle_ ): "
                        "GC_ERR_INVALID_HANDLE(Last error from producer '" +
                            client().path() + "': gone).\n");
    EXPECT_EQ(found[1], "~GenTLProducerAdapter: ERROR while calling pGCCloseLib_(): GC_ERR_IO(Last error from "
                        "producer '" +
                            client().path() + "': stuck).\n");
}

// One wrapper method of the adapter together with the producer function behind it.
struct WrapperCase
{
    const char* name;
    // The export that is made to fail, by its GenTL name: the wrapper GetInfo, for example, needs
    // "TLGetInfo" here.
    const char* function;
    std::function<GC_ERROR(const GenTLProducerAdapter&)> call;
    // The start of the log message, up to the colon before the error code.
    const char* message;
};

class GenTLProducerAdapterWrapper : public ScriptedProducerTest, public ::testing::WithParamInterface<WrapperCase>
{
};

TEST_P(GenTLProducerAdapterWrapper, LogsAndReturnsTheProducersCode)
{
    ASSERT_TRUE(adapter().m_boOpen);
    client().injectError(GetParam().function, 1, GC_ERR_IO, "cable");
    EXPECT_EQ(GetParam().call(adapter()), GC_ERR_IO);
    expectOneError(literal(std::string(GetParam().message) + ": GC_ERR_IO(Last error from producer '" +
                           client().path() + "': cable).\n"));
    // The injected error was used up by the first call, so success here shows that the wrapper
    // passes on the code of the current call and keeps no earlier one.
    EXPECT_EQ(GetParam().call(adapter()), GC_ERR_SUCCESS);
}

// The messages hold the call as the adapter logs it, argument names included, so a change to that
// logged text needs the same change here.
INSTANTIATE_TEST_SUITE_P(
    Wrappers, GenTLProducerAdapterWrapper,
    ::testing::Values(
        WrapperCase{"GetInfo", "TLGetInfo",
                    [](const GenTLProducerAdapter& producer) {
                        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
                        size_t size = 0;
                        // With a null buffer GenTL only reports the needed size, so the wrapper
                        // can be tried without storage for the text.
                        return producer.GetInfo(TL_INFO_VENDOR, &type, nullptr, &size);
                    },
                    "GetInfo: ERROR while calling pTLGetInfo_( TLHandle_, iInfoCmd, piType, pBuffer, piSize )"},
        WrapperCase{"GetNumInterfaces", "TLGetNumInterfaces",
                    [](const GenTLProducerAdapter& producer) {
                        uint32_t count = 0;
                        return producer.GetNumInterfaces(&count);
                    },
                    "GetNumInterfaces: ERROR while calling pTLGetNumInterfaces_( TLHandle_, piNumIfaces )"},
        WrapperCase{"GetInterfaceID", "TLGetInterfaceID",
                    [](const GenTLProducerAdapter& producer) {
                        size_t size = 0;
                        return producer.GetInterfaceID(0, nullptr, &size);
                    },
                    "GetInterfaceID: ERROR while calling pTLGetInterfaceID_( TLHandle_, iIndex, sID, piSize )"},
        WrapperCase{"GetInterfaceInfo", "TLGetInterfaceInfo",
                    [](const GenTLProducerAdapter& producer) {
                        INFO_DATATYPE type = INFO_DATATYPE_UNKNOWN;
                        size_t size = 0;
                        return producer.GetInterfaceInfo(zv::test::kInterfaceID, INTERFACE_INFO_ID, &type, nullptr,
                                                         &size);
                    },
                    "GetInterfaceInfo: ERROR while calling pTLGetInterfaceInfo_( TLHandle_, sIfaceID, iInfoCmd, "
                    "piType, pBuffer, piSize )"},
        WrapperCase{"OpenInterface", "TLOpenInterface",
                    [](const GenTLProducerAdapter& producer) {
                        IF_HANDLE hInterface = nullptr;
                        return producer.OpenInterface(zv::test::kInterfaceID, &hInterface);
                    },
                    "OpenInterface: ERROR while calling pTLOpenInterface_( TLHandle_, sIfaceID, phIface )"},
        WrapperCase{"UpdateInterfaceList", "TLUpdateInterfaceList",
                    [](const GenTLProducerAdapter& producer) {
                        bool8_t changed = 0;
                        return producer.UpdateInterfaceList(&changed, 1000);
                    },
                    "UpdateInterfaceList: ERROR while calling pTLUpdateInterfaceList_( TLHandle_, pbChanged, "
                    "iTimeout )"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LastErrorCase
{
    const char* name;
    ScriptedValue reply;
    // The code of the producer's last error when its text could be queried, otherwise the reason
    // the query was given up.
    GC_ERROR result;
    // "untouched" stands for a caller's string that must not be written to.
    const char* text;
};

class GenTLProducerAdapterLastError : public ScriptedProducerTest, public ::testing::WithParamInterface<LastErrorCase>
{
};

// The producer's last error text is cut at its buffer whatever sizes it reports; a text it announces above 1 MiB
// is not fetched at all.
TEST_P(GenTLProducerAdapterLastError, ReadsNoMoreThanTheAnnouncedSize)
{
    client().setInfo(SCRIPTED_TABLE_LAST_ERROR, SCRIPTED_MODULE_SYSTEM, "", 0, GetParam().reply);
    client().injectError("TLGetNumInterfaces", 1, GC_ERR_BUSY);
    uint32_t count = 0;
    // Calls the bound pointer directly: the wrapper would log the failure and query the last error
    // itself before the test gets to it.
    ASSERT_EQ(adapter().pTLGetNumInterfaces_(adapter().TLHandle_, &count), GC_ERR_BUSY);
    std::string text = "untouched";
    EXPECT_EQ(adapter().GetLastErrorText(&text), GetParam().result);
    EXPECT_EQ(text, GetParam().text);
}

// In SecondCallReportsMore the size query says 2 and the copy then claims 4096 bytes, so the text
// must end after "bu". SizeAboveOneMiB announces 2097152 bytes against a limit of 1048576 and is
// refused. SizeZero still returns the last error's code, but there is no text to write. Terminated
// passes the length 5, because a string built from the plain literal would lose its zero byte.
INSTANTIATE_TEST_SUITE_P(
    Replies, GenTLProducerAdapterLastError,
    ::testing::Values(
        LastErrorCase{"Terminated", ScriptedValue::sized(INFO_DATATYPE_STRING, std::string("busy\0", 5), -1, -1),
                      GC_ERR_BUSY, "busy"},
        LastErrorCase{"WithoutZeroByte", ScriptedValue::sized(INFO_DATATYPE_STRING, "busy", -1, -1), GC_ERR_BUSY,
                      "busy"},
        LastErrorCase{"SecondCallReportsMore", ScriptedValue::sized(INFO_DATATYPE_STRING, "bu", -1, 4096), GC_ERR_BUSY,
                      "bu"},
        LastErrorCase{"SizeAboveOneMiB", ScriptedValue::sized(INFO_DATATYPE_STRING, "busy", 2 * 1024 * 1024, -1),
                      GC_ERR_RESOURCE_EXHAUSTED, "untouched"},
        LastErrorCase{"SizeZero", ScriptedValue::sized(INFO_DATATYPE_STRING, "", 0, -1), GC_ERR_BUSY, "untouched"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptedProducerTest, LastErrorTextStaysUntouchedWhenTheQueryFails)
{
    ASSERT_TRUE(adapter().m_boOpen);
    // Now the query itself fails, so its own code is returned instead of a last error's code.
    client().injectError("GCGetLastError", 1, GC_ERR_NOT_INITIALIZED);
    std::string text = "untouched";
    EXPECT_EQ(adapter().GetLastErrorText(&text), GC_ERR_NOT_INITIALIZED);
    EXPECT_EQ(text, "untouched");
}

struct DriverCodeCase
{
    const char* name;
    // A plain int, so that values outside the GenTL codes can be passed too.
    int gcError;
    int driverCode;
};

class GCErrorToDriverErrorCode : public ::testing::TestWithParam<DriverCodeCase>
{
};

TEST_P(GCErrorToDriverErrorCode, MapsGenTLCodes)
{
    EXPECT_EQ(zv::GCErrorToDriverErrorCode(GetParam().gcError), GetParam().driverCode);
}

// Codes from -1001 down to -1023 are translated, and different ones may share a result: -1001 and
// -1023 both give -2124. The neighbours -1000 and -1024 come back unchanged, which pins both ends
// of the range.
INSTANTIATE_TEST_SUITE_P(
    Codes, GCErrorToDriverErrorCode,
    ::testing::Values(DriverCodeCase{"Success", 0, 0}, DriverCodeCase{"Error", -1001, -2124},
                      DriverCodeCase{"InvalidHandle", -1006, -2108}, DriverCodeCase{"Timeout", -1011, -2134},
                      DriverCodeCase{"InvalidIndex", -1017, -2014}, DriverCodeCase{"Busy", -1022, -2146},
                      DriverCodeCase{"Ambiguous", -1023, -2124}, DriverCodeCase{"BelowTheRange", -1024, -1024},
                      DriverCodeCase{"AboveTheRange", -1000, -1000}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
