/*
 * Checks the helpers that read texts, integers and port URLs from a producer, and what they log
 * when it fails or reports odd sizes. Each text takes two producer calls, one for the size and one
 * for the data, and the scripted values can misreport either. GetPortURL() builds its result from
 * the URL list of newer producers and falls back to the legacy GCGetPortURL call. The fixture
 * opens a device before each test; the test then scripts values or errors through client(), runs a
 * query and compares the result, the call counts and the logged errors.
 */
#include "gentlconsumer/genTLInfoQueries.h"

#include "scriptedProducerFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using zv::GenTLProducerAdapter;
using zv::test::kDeviceID;
using zv::test::kInterfaceID;
using zv::test::kPointer;
using zv::test::literal;
using zv::test::ScriptedProducerTest;
using zv::test::ScriptedValue;

// Shares an opened device and short forms for scripting its values and reading them back.
class GenTLInfoQueries : public ScriptedProducerTest
{
protected:
    // Opens everything up front, so the interface, device and remote device handles are ready in
    // each test. A test that needs another flavour can't use this class, because the library is
    // already loaded by then.
    void SetUp() override { openDevice(); }

    std::string deviceModel() { return zv::GetDeviceStringInfo(&m_log, &adapter(), m_hDevice, DEVICE_INFO_MODEL); }

    void setDeviceModel(const ScriptedValue& value)
    {
        client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kDeviceID, DEVICE_INFO_MODEL, value);
    }

    // index picks the entry of the port's URL list. setInfo() takes it last, after the value, so
    // the order differs from the one here.
    void setURLInfo(uint32_t index, URL_INFO_CMD command, const ScriptedValue& value)
    {
        client().setInfo(SCRIPTED_TABLE_URL_INFO, SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, command, value, index);
    }

    void setLegacyURL(const ScriptedValue& value)
    {
        // The legacy call has no information command, so 0 fills that place.
        client().setInfo(SCRIPTED_TABLE_LEGACY_URL, SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, 0, value);
    }

    std::string portURL(GC_ERROR expected = GC_ERR_SUCCESS)
    {
        // Starts with old content, so a failing call that is expected to give "" also proves that
        // GetPortURL() clears what the caller passed in.
        std::string url = "stale";
        EXPECT_EQ(zv::GetPortURL(&m_log, &adapter(), m_hRemote, url), expected);
        return url;
    }
};

TEST_F(GenTLInfoQueries, ReadsEachModulesTexts)
{
    EXPECT_EQ(zv::GetSystemStringInfo(&m_log, &adapter(), TL_INFO_VENDOR), "Scripted");
    EXPECT_EQ(zv::GetInterfaceStringInfo(&m_log, &adapter(), m_hInterface, INTERFACE_INFO_ID), kInterfaceID);
    EXPECT_EQ(zv::GetDeviceStringInfo(&m_log, &adapter(), m_hDevice, DEVICE_INFO_SERIAL_NUMBER), kDeviceID);
    // This form takes the interface handle and a device ID and asks through IFGetDeviceInfo, while
    // the form above asks the open device through DevGetInfo.
    EXPECT_EQ(zv::GetDeviceStringInfo(&m_log, &adapter(), m_hInterface, kDeviceID, DEVICE_INFO_VENDOR), "Scripted");
    EXPECT_EQ(zv::GetPortStringInfo(&m_log, &adapter(), m_hRemote, PORT_INFO_MODULE), "Device");
    EXPECT_TRUE(errors().empty());
}

// A size of 0 without an error code is treated as a failure of its own: the text is empty, and the
// message explains it in words where other failures name a GC_ERR code.
TEST_F(GenTLInfoQueries, SizeZeroGivesAnEmptyTextAndItsMessage)
{
    ScriptedValue value = ScriptedValue::text("Camera");
    // Only the size query is falsified; the bytes of "Camera" are still there, so an empty result
    // comes from the announced size alone.
    value.sizeForQuery = 0;
    setDeviceModel(value);
    EXPECT_EQ(deviceModel(), "");
    expectOneError("GetDeviceStringInfo\\([0-9]+\\): ERROR during call to DevGetInfo\\( " + std::string(kPointer) +
                   ", DEVICE_INFO_MODEL, INFO_DATATYPE_STRING, 0, " + kPointer +
                   " \\): Even though no error has been reported the size for the parameter to query has been "
                   "returned as 0\\.\n");
}

struct TextSizeCase
{
    const char* name;
    ScriptedValue value;
    const char* text;
    // 2 for the size query and the copy, 1 when the helper gives up after the size query.
    size_t devGetInfoCalls;
    bool isLogged;
};

class GenTLInfoQueriesTextSize : public GenTLInfoQueries, public ::testing::WithParamInterface<TextSizeCase>
{
};

// Under ASan a read past the producer's announced size fails the test.
TEST_P(GenTLInfoQueriesTextSize, NeverReadsPastTheAnnouncedSize)
{
    setDeviceModel(GetParam().value);
    // Only the difference counts, so calls made while the device was opened don't matter.
    const size_t callsBefore = client().callCount("DevGetInfo");
    EXPECT_EQ(deviceModel(), GetParam().text);
    EXPECT_EQ(client().callCount("DevGetInfo") - callsBefore, GetParam().devGetInfoCalls);
    EXPECT_EQ(errors().size(), GetParam().isLogged ? 1u : 0u);
}

// "Cam" is announced with 3 bytes and then reported with 4096, and must still end after 3.
// "Ca\0ra" has 5 bytes but stops at its first zero byte. 1048577 bytes is one more than 1 MiB, so
// the data is never requested and one call remains. A second size of 0 is noticed only after the
// copy, hence two calls, an empty text and a message.
INSTANTIATE_TEST_SUITE_P(
    Replies, GenTLInfoQueriesTextSize,
    ::testing::Values(TextSizeCase{"Terminated", ScriptedValue::text("Camera"), "Camera", 2, false},
                      TextSizeCase{"EndsAtTheBufferWithoutZeroByte",
                                   ScriptedValue::sized(INFO_DATATYPE_STRING, "Camera", -1, -1), "Camera", 2, false},
                      TextSizeCase{"SecondCallReportsMore", ScriptedValue::sized(INFO_DATATYPE_STRING, "Cam", -1, 4096),
                                   "Cam", 2, false},
                      TextSizeCase{"UpToTheFirstZeroByte",
                                   ScriptedValue::sized(INFO_DATATYPE_STRING, std::string("Ca\0ra", 5), -1, -1), "Ca",
                                   2, false},
                      TextSizeCase{"SizeAboveOneMiB",
                                   ScriptedValue::sized(INFO_DATATYPE_STRING, "Camera", 1024 * 1024 + 1, -1), "", 1,
                                   true},
                      TextSizeCase{"SecondCallReportsZero", ScriptedValue::sized(INFO_DATATYPE_STRING, "Camera", -1, 0),
                                   "", 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct QueryFailureCase
{
    const char* name;
    const char* function;
    // Takes the adapter and the logger as arguments, because a case is created outside the fixture
    // and can't reach its members.
    std::function<std::string(const GenTLProducerAdapter&, const zv::test::CCapturingLogger&)> query;
    // The message after "<writer>(<line>): ERROR during call to ", as a pattern.
    std::string pattern;
};

class GenTLInfoQueriesFailure : public GenTLInfoQueries, public ::testing::WithParamInterface<QueryFailureCase>
{
};

// Builds the pattern for calls whose only argument before the command is a handle. The 0 is the
// null buffer of the size query. GCGetInfo has no handle, and GCGetPortURLInfo and IFGetDeviceInfo
// have one more argument, so their patterns are written out.
std::string handlePattern(const char* call, const char* command)
{
    return std::string(call) + "\\( " + kPointer + ", " + command + ", INFO_DATATYPE_STRING, 0, " + kPointer +
           " \\): GC_ERR_IO\\.\n";
}

TEST_P(GenTLInfoQueriesFailure, LogsTheCallAndGivesAnEmptyText)
{
    client().injectError(GetParam().function, 1, GC_ERR_IO);
    EXPECT_EQ(GetParam().query(adapter(), m_log), "");
    // The writer's name and its line number are matched loosely, so moving code inside the helpers
    // doesn't break the test.
    expectOneError("[A-Za-z]+\\([0-9]+\\): ERROR during call to " + GetParam().pattern);
}

// The system handle serves as the port in two cases, since every GenTL module has one. The index 3
// shows the order of the arguments: the helper takes it after the command, while the logged
// producer call has it before.
INSTANTIATE_TEST_SUITE_P(
    Queries, GenTLInfoQueriesFailure,
    ::testing::Values(QueryFailureCase{"System", "GCGetInfo",
                                       [](const GenTLProducerAdapter& producer, const zv::test::CCapturingLogger& log) {
                                           return zv::GetSystemStringInfo(&log, &producer, TL_INFO_VENDOR);
                                       },
                                       std::string("GCGetInfo\\( TL_INFO_VENDOR, INFO_DATATYPE_STRING, 0, ") +
                                           kPointer + " \\): GC_ERR_IO\\.\n"},
                      QueryFailureCase{"Port", "GCGetPortInfo",
                                       [](const GenTLProducerAdapter& producer, const zv::test::CCapturingLogger& log) {
                                           return zv::GetPortStringInfo(&log, &producer, producer.TLHandle_,
                                                                        PORT_INFO_VENDOR);
                                       },
                                       handlePattern("GCGetPortInfo", "PORT_INFO_VENDOR")},
                      QueryFailureCase{"PortURL", "GCGetPortURLInfo",
                                       [](const GenTLProducerAdapter& producer, const zv::test::CCapturingLogger& log) {
                                           return zv::GetPortURLStringInfo(&log, &producer, producer.TLHandle_,
                                                                           URL_INFO_URL, 3, false);
                                       },
                                       std::string("GCGetPortURLInfo\\( ") + kPointer +
                                           ", 3, URL_INFO_URL, INFO_DATATYPE_STRING, 0, " + kPointer +
                                           " \\): GC_ERR_IO\\.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both forms of GetDeviceStringInfo() log under the same name, so only the producer call in the
// message, here IFGetDeviceInfo, tells which one failed.
TEST_F(GenTLInfoQueries, InterfaceAndDeviceFormsNameTheirCall)
{
    client().injectError("IFGetInfo", 1, GC_ERR_IO);
    EXPECT_EQ(zv::GetInterfaceStringInfo(&m_log, &adapter(), m_hInterface, INTERFACE_INFO_TLTYPE), "");
    // Injected only now, right before the query it is meant for; both messages are collected at
    // the end.
    client().injectError("IFGetDeviceInfo", 1, GC_ERR_IO);
    EXPECT_EQ(zv::GetDeviceStringInfo(&m_log, &adapter(), m_hInterface, kDeviceID, DEVICE_INFO_MODEL), "");
    const std::vector<std::string> found = errors();
    // Has to stop the test on a mismatch, because the lines below index both entries.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_TRUE(std::regex_match(found[0], std::regex("GetInterfaceStringInfo\\([0-9]+\\): ERROR during call to " +
                                                      handlePattern("IFGetInfo", "INTERFACE_INFO_TLTYPE"))))
        << found[0];
    EXPECT_TRUE(
        std::regex_match(found[1], std::regex(std::string("GetDeviceStringInfo\\([0-9]+\\): ERROR during call "
                                                          "to IFGetDeviceInfo\\( ") +
                                              kPointer + ", DEV0, DEVICE_INFO_MODEL, INFO_DATATYPE_STRING, 0, " +
                                              kPointer + " \\): GC_ERR_IO\\.\n")))
        << found[1];
}

// The first URL has no schema version and gets 1.0.0 without a message; the second has 1 and 1 and
// becomes 1.1.0.
TEST_F(GenTLInfoQueries, DecoratesEveryURLOfTheList)
{
    setURLInfo(0, URL_INFO_URL, ScriptedValue::text("A"));
    setURLInfo(1, URL_INFO_URL, ScriptedValue::text("B"));
    setURLInfo(1, URL_INFO_SCHEMA_VER_MAJOR, ScriptedValue::int32(1));
    setURLInfo(1, URL_INFO_SCHEMA_VER_MINOR, ScriptedValue::int32(1));
    // Each decorated URL has 21 characters and a zero byte, and one more zero byte ends the list:
    // 2 * 22 + 1 = 45. The length must be passed, since the text contains zero bytes.
    EXPECT_EQ(portURL(), std::string("A?SchemaVersion=1.0.0\0B?SchemaVersion=1.1.0\0\0", 45));
    EXPECT_TRUE(errors().empty());
    // With a usable list the legacy call is not made at all.
    EXPECT_EQ(client().callCount("GCGetPortURL"), 0u);
}

TEST_F(GenTLInfoQueries, AddsTheFileVersionAfterTheSchemaVersion)
{
    setURLInfo(0, URL_INFO_URL, ScriptedValue::text("Local:a.xml;0;10"));
    setURLInfo(0, URL_INFO_SCHEMA_VER_MAJOR, ScriptedValue::int32(1));
    setURLInfo(0, URL_INFO_SCHEMA_VER_MINOR, ScriptedValue::int32(0));
    setURLInfo(0, URL_INFO_FILE_VER_MAJOR, ScriptedValue::int32(2));
    setURLInfo(0, URL_INFO_FILE_VER_MINOR, ScriptedValue::int32(4));
    setURLInfo(0, URL_INFO_FILE_VER_SUBMINOR, ScriptedValue::int32(1));
    const std::string expected = "Local:a.xml;0;10?SchemaVersion=1.0.0?FileVersion=2.4.1";
    // The first zero byte ends the only entry, the second ends the list.
    EXPECT_EQ(portURL(), expected + std::string("\0\0", 2));
}

// A producer may lack optional URL details, so GC_ERR_NO_DATA, and for integers also
// GC_ERR_NOT_IMPLEMENTED, give -1 or an empty text without a log entry.
TEST_F(GenTLInfoQueries, NoDataIsSilent)
{
    // With 0 every call fails, so the one injection covers both queries below.
    client().injectError("GCGetPortURLInfo", 0, GC_ERR_NO_DATA);
    EXPECT_EQ(zv::GetPortURLIntInfo(&m_log, &adapter(), m_hRemote, 0, URL_INFO_SCHEMA_VER_MAJOR), -1);
    EXPECT_EQ(zv::GetPortURLStringInfo(&m_log, &adapter(), m_hRemote, URL_INFO_URL, 0, false), "");
    client().injectError("GCGetPortURLInfo", 0, GC_ERR_NOT_IMPLEMENTED);
    EXPECT_EQ(zv::GetPortURLIntInfo(&m_log, &adapter(), m_hRemote, 0, URL_INFO_FILE_VER_MAJOR), -1);
    EXPECT_TRUE(errors().empty());
}

TEST_F(GenTLInfoQueries, OtherIntegerFailuresAreLogged)
{
    setURLInfo(0, URL_INFO_URL, ScriptedValue::text("A"));
    client().injectError("GCGetPortURLInfo", 1, GC_ERR_IO);
    EXPECT_EQ(zv::GetPortURLIntInfo(&m_log, &adapter(), m_hRemote, 0, URL_INFO_SCHEMA_VER_MAJOR), -1);
    // Two pointers follow the type because an integer query passes its buffer at once; there is no
    // size query with a null buffer as for texts.
    expectOneError(std::string("GetPortURLIntInfo\\([0-9]+\\): ERROR during call to GCGetPortURLInfo\\( ") + kPointer +
                   ", 0, URL_INFO_SCHEMA_VER_MAJOR, INFO_DATATYPE_UNKNOWN, " + kPointer + ", " + kPointer +
                   " \\): GC_ERR_IO\\.\n");
}

// The last argument decides about zero bytes: true returns all 4 bytes of the hash, false ends at
// the first zero byte and leaves only "\x01".
TEST_F(GenTLInfoQueries, WholeBufferKeepsTheZeroBytes)
{
    const std::string hash("\x01\0\x02\0", 4);
    setURLInfo(0, URL_INFO_URL, ScriptedValue::text("A"));
    setURLInfo(0, URL_INFO_FILE_SHA1_HASH, ScriptedValue::raw(INFO_DATATYPE_BUFFER, hash));
    EXPECT_EQ(zv::GetPortURLStringInfo(&m_log, &adapter(), m_hRemote, URL_INFO_FILE_SHA1_HASH, 0, true), hash);
    EXPECT_EQ(zv::GetPortURLStringInfo(&m_log, &adapter(), m_hRemote, URL_INFO_FILE_SHA1_HASH, 0, false), "\x01");
}

// One empty entry discards the whole list, including the good URL "A". The legacy URL is returned
// as it is, without a schema version, in 7 bytes with its zero byte.
TEST_F(GenTLInfoQueries, AnEmptyURLFallsBackToTheLegacyURL)
{
    setURLInfo(0, URL_INFO_URL, ScriptedValue::text("A"));
    setURLInfo(1, URL_INFO_URL, ScriptedValue::text(""));
    setLegacyURL(ScriptedValue::text("Legacy"));
    EXPECT_EQ(portURL(), std::string("Legacy\0", 7));
}

TEST_F(GenTLInfoQueries, AFailingURLCountFallsBackToTheLegacyURL)
{
    // A valid entry is there on purpose, so the fallback can only come from the failing count.
    setURLInfo(0, URL_INFO_URL, ScriptedValue::text("A"));
    setLegacyURL(ScriptedValue::text("Legacy"));
    client().injectError("GCGetNumPortURLs", 1, GC_ERR_IO);
    // The fallback still returns success; the failed count is visible only in the log.
    EXPECT_EQ(portURL(), std::string("Legacy\0", 7));
    // Only the fixed parts go through literal(), since it would also escape the pattern for the
    // line number.
    expectOneError(literal("GetPortURL(") + "[0-9]+" +
                   literal("): ERROR while calling GCGetNumPortURLs( hPort, ref numURLs ): GC_ERR_IO.\n"));
}

struct LegacyURLCase
{
    const char* name;
    ScriptedValue value;
    GC_ERROR result;
    // A std::string, because the expected bytes can include a zero byte that a plain literal would
    // hide.
    std::string url;
    bool isLogged;
};

class GenTLInfoQueriesLegacyURL : public GenTLInfoQueries, public ::testing::WithParamInterface<LegacyURLCase>
{
};

// No URL list is scripted here, so GetPortURL() ends up at the legacy call. Unlike the text
// queries, it keeps zero bytes.
TEST_P(GenTLInfoQueriesLegacyURL, KeepsAllAnnouncedBytesAndNoMore)
{
    setLegacyURL(GetParam().value);
    EXPECT_EQ(portURL(GetParam().result), GetParam().url);
    EXPECT_EQ(errors().size(), GetParam().isLogged ? 1u : 0u);
}

// "Local:a.zip;100;20" has 18 characters and keeps its zero byte, which makes 19. The copy is
// limited by both sizes: 7 announced and 4096 reported gives 7 bytes, 8 announced and 4 reported
// gives "Loca". A size of 0 is logged yet returns success with an empty URL, while 4 MiB is
// refused with GC_ERR_RESOURCE_EXHAUSTED.
INSTANTIATE_TEST_SUITE_P(
    Replies, GenTLInfoQueriesLegacyURL,
    ::testing::Values(LegacyURLCase{"KeepsTheZeroByte", ScriptedValue::text("Local:a.zip;100;20"), GC_ERR_SUCCESS,
                                    std::string("Local:a.zip;100;20\0", 19), false},
                      LegacyURLCase{"SecondCallReportsMore",
                                    ScriptedValue::sized(INFO_DATATYPE_STRING, "Local:a", -1, 4096), GC_ERR_SUCCESS,
                                    "Local:a", false},
                      LegacyURLCase{"SecondCallReportsLess",
                                    ScriptedValue::sized(INFO_DATATYPE_STRING, std::string("Local:a\0", 8), -1, 4),
                                    GC_ERR_SUCCESS, "Loca", false},
                      LegacyURLCase{"SizeZero", ScriptedValue::sized(INFO_DATATYPE_STRING, "Local:a", 0, -1),
                                    GC_ERR_SUCCESS, "", true},
                      LegacyURLCase{"SizeAboveOneMiB",
                                    ScriptedValue::sized(INFO_DATATYPE_STRING, "Local:a", 4 * 1024 * 1024, -1),
                                    GC_ERR_RESOURCE_EXHAUSTED, "", true}),
    [](const auto& info) { return std::string(info.param.name); });

// After the legacy call there is nothing left to fall back to, so its error code reaches the
// caller and the URL is emptied.
TEST_F(GenTLInfoQueries, AFailingLegacyURLIsReturned)
{
    client().injectError("GCGetPortURL", 1, GC_ERR_ACCESS_DENIED);
    EXPECT_EQ(portURL(GC_ERR_ACCESS_DENIED), "");
    expectOneError(literal("GetPortURL(") + "[0-9]+" +
                   literal("): ERROR while calling GCGetPortURL( hPort, 0, ref stringSize ): GC_ERR_ACCESS_DENIED.\n"));
}

// Uses the base fixture, because the flavour has to be chosen before openDevice() loads the
// library.
TEST_F(ScriptedProducerTest, AGenTL10ProducerIsAskedForTheLegacyURLOnly)
{
    useFlavour("required");
    openDevice();
    client().setInfo(SCRIPTED_TABLE_LEGACY_URL, SCRIPTED_MODULE_REMOTE_DEVICE, kDeviceID, 0,
                     ScriptedValue::text("Local:a.zip;100;20"));
    std::string url;
    EXPECT_EQ(zv::GetPortURL(&m_log, &adapter(), m_hRemote, url), GC_ERR_SUCCESS);
    EXPECT_EQ(url, std::string("Local:a.zip;100;20\0", 19));
    // One call for the size and one for the data. The two counts below show that the URL list
    // functions, which came after GenTL 1.0, are not even tried.
    EXPECT_EQ(client().callCount("GCGetPortURL"), 2u);
    EXPECT_EQ(client().callCount("GCGetNumPortURLs"), 0u);
    EXPECT_EQ(client().callCount("GCGetPortURLInfo"), 0u);
}

} // namespace
