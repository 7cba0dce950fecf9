/*
 * Tests the adapter that loads libusb at run time, binds its functions, opens a context and asks
 * for hot-plug support. Fake library variants and preset results stop that sequence at each stage,
 * and the tests check what is left: bound functions, live contexts, loaded libraries and log
 * lines. Further tests cover the naming of error codes, with and without libusb's help, and the
 * helpers that claim an interface, whose calls the fake records in order. One test runs against
 * the system's own libusb.
 */
#include "u3v/LibraryAdapter.h"

#include "u3vTestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "base/Exceptions.h"

namespace {

using u3vtest::CCapturingLogger;
using u3vtest::FakeUSBTest;
using u3vtest::kFakeUSB;
using u3vtest::kFakeUSBLegacy;
using u3vtest::kFakeUSBNoSetConfiguration;

// Without one of these 25 an attach fails. The other 11 of the 36 are optional, and the legacy
// fake lacks them all.
constexpr size_t kRequiredFunctionCount = 25;
constexpr size_t kAllFunctionCount = 36;

struct LoadFailureCase
{
    const char* name;
    std::vector<std::string> candidates;
    // The complete error text, compared for equality.
    const char* message;
};

class LibraryAdapterLoadFailure : public FakeUSBTest, public ::testing::WithParamInterface<LoadFailureCase>
{
};

TEST_P(LibraryAdapterLoadFailure, ReportsEveryCandidateAndStaysUnattached)
{
    libusbx::LibraryAdapter adapter;
    CCapturingLogger log;
    try {
        adapter.attach(log, GetParam().candidates);
        // Reached only if nothing was thrown; FAIL() then records the failure and returns from the
        // test.
        FAIL() << "attach succeeded";
    } catch (const zv::ELibraryNotFound& error) {
        EXPECT_EQ(error.getErrorCode(), -2125);
        EXPECT_EQ(error.getErrorString(), GetParam().message);
    }
    // A failed attach throws, yet the adapter remains a usable object that reports itself as not
    // initialised.
    EXPECT_FALSE(adapter.isInitialised());
    EXPECT_EQ(adapter.getBoundFunctionCount(), 0u);
}

// Each candidate adds its own part to the text, with a comma between two of them, so an empty list
// leaves the parentheses empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryAdapterLoadFailure,
    ::testing::Values(LoadFailureCase{"EmptyList", {}, "Dynamic Library () not found on the system"},
                      LoadFailureCase{"TwoMissing",
                                      {"/nonexistent/A.so", "/nonexistent/B.so"},
                                      "Dynamic Library ('/nonexistent/A.so' could not be detected , "
                                      "'/nonexistent/B.so' could not be detected ) not found on the system"}),
    [](const auto& info) { return std::string(info.param.name); });

using LibraryAdapterTest = FakeUSBTest;

TEST_F(LibraryAdapterTest, UsesFirstCandidateThatLoadsAndBindsEverything)
{
    fakeusb::setHotplugCapability(true);
    libusbx::LibraryAdapter adapter;
    CCapturingLogger log;
    // The missing first path is passed over without a log line. The legacy library behind the
    // match is not tried, as the full function count shows.
    adapter.attach(log, {"/nonexistent/libusb-1.0.so", kFakeUSB, kFakeUSBLegacy});
    EXPECT_TRUE(adapter.isInitialised());
    EXPECT_NE(adapter.getLibContext(), nullptr);
    EXPECT_TRUE(adapter.isHotplugSupported());
    EXPECT_EQ(adapter.getBoundFunctionCount(), kAllFunctionCount);
    EXPECT_EQ(log.messages(), (std::vector<std::string>{
                                  "ItryToLoadLibraries: Will use '" + kFakeUSB + "'.\n",
                                  "Iattach: Using libusb version 1.0.27.11882-rc2.\n",
                                  "Ilibusb_check_hotplugging_support: Hotplugging is supported on this platform!\n",
                              }));
    EXPECT_EQ(fakeusb::counters().liveContexts, 1);
}

TEST_F(LibraryAdapterTest, HotplugStaysOffWhenLibusbDeniesIt)
{
    libusbx::LibraryAdapter adapter;
    CCapturingLogger log;
    adapter.attach(log, {kFakeUSB});
    EXPECT_TRUE(adapter.isInitialised());
    EXPECT_FALSE(adapter.isHotplugSupported());
    // The line about hot-plug support is missing here; the lines on the library and its version
    // remain.
    EXPECT_EQ(log.messages().size(), 2u);
}

TEST_F(LibraryAdapterTest, OldLibusbAttachesWithoutOptionalFunctions)
{
    // The fake would grant hot-plug, but the legacy variant has no function to ask with, so the
    // adapter has to assume that there is none.
    fakeusb::setHotplugCapability(true);
    libusbx::LibraryAdapter adapter;
    CCapturingLogger log;
    adapter.attach(log, {kFakeUSBLegacy});
    EXPECT_TRUE(adapter.isInitialised());
    EXPECT_FALSE(adapter.isHotplugSupported());
    EXPECT_EQ(adapter.getBoundFunctionCount(), kRequiredFunctionCount);
    EXPECT_TRUE(u3vtest::hasMessage(log, "Iattach: Detected libusb version 1.0.8 or smaller.\n"));
    EXPECT_TRUE(u3vtest::hasMessage(log, "Ilibusb_check_hotplugging_support: Cannot deduce hotplugging support, "
                                         "libusb_has_capability() function is missing!\n"));
}

TEST_F(LibraryAdapterTest, MissingRequiredFunctionKeepsLibraryButNoContext)
{
    libusbx::LibraryAdapter adapter;
    CCapturingLogger log;
    try {
        adapter.attach(log, {kFakeUSBNoSetConfiguration});
        FAIL() << "attach succeeded";
    } catch (const zv::EExportedSymbolNotFound& error) {
        EXPECT_EQ(error.getErrorCode(), -2109);
        EXPECT_EQ(error.getErrorString(),
                  "The symbol libusb_set_configuration couldn't be found in " + kFakeUSBNoSetConfiguration);
    }
    EXPECT_FALSE(adapter.isInitialised());
    // The other 24 required functions are bound and none of the optional ones, so the exception
    // comes before those are looked up.
    EXPECT_EQ(adapter.getBoundFunctionCount(), kRequiredFunctionCount - 1);
    // No context may be created from an incomplete set of functions. The library itself stays
    // loaded for as long as the adapter holds it.
    EXPECT_EQ(fakeusb::counters().initCalls, 0);
    EXPECT_EQ(fakeusb::loadedVariants(), 1);
}

TEST_F(LibraryAdapterTest, FailingInitIsLoggedAndLeavesAdapterUninitialised)
{
    fakeusb::setInitResult(-99);
    {
        libusbx::LibraryAdapter adapter;
        CCapturingLogger log;
        // A failing init does not throw, unlike a missing library or function. Callers have to ask
        // isInitialised().
        adapter.attach(log, {kFakeUSB});
        EXPECT_FALSE(adapter.isInitialised());
        EXPECT_EQ(adapter.getLibContext(), nullptr);
        EXPECT_TRUE(u3vtest::hasMessage(
            log, "Eattach: Call to 'plibusb_init_( &pLibContext_ )' failed. Error: -99(LIBUSB_ERROR_OTHER).\n"));
    }
    // Checked after the adapter is gone: there was no context, so its destructor must not call
    // exit.
    EXPECT_EQ(fakeusb::counters().exitCalls, 0);
}

TEST_F(LibraryAdapterTest, SecondAttachExitsFirstContextAndUnloadsFirstLibrary)
{
    fakeusb::setHotplugCapability(true);
    libusbx::LibraryAdapter adapter;
    CCapturingLogger log;
    adapter.attach(log, {kFakeUSB});
    ASSERT_TRUE(adapter.isHotplugSupported());
    // Attaching again releases everything from the first time. Of two inits one has been matched
    // by an exit, which leaves one live context and one loaded library.
    adapter.attach(log, {kFakeUSBLegacy});
    const fakeusb::Counters counters = fakeusb::counters();
    EXPECT_EQ(counters.initCalls, 2);
    EXPECT_EQ(counters.exitCalls, 1);
    EXPECT_EQ(counters.liveContexts, 1);
    EXPECT_EQ(fakeusb::loadedVariants(), 1);
    // The legacy library cannot tell: a flag of the first library must not survive.
    EXPECT_FALSE(adapter.isHotplugSupported());
    EXPECT_EQ(adapter.getBoundFunctionCount(), kRequiredFunctionCount);
}

TEST_F(LibraryAdapterTest, DestructionExitsContextAndUnloads)
{
    {
        // The inner scope ends the adapter's life before the counters are read.
        libusbx::LibraryAdapter adapter;
        CCapturingLogger log;
        adapter.attach(log, {kFakeUSB});
        EXPECT_EQ(fakeusb::loadedVariants(), 1);
    }
    EXPECT_EQ(fakeusb::counters().exitCalls, 1);
    EXPECT_EQ(fakeusb::loadedVariants(), 0);
}

TEST_F(LibraryAdapterTest, InstanceIsFreshAfterDestroyInstance)
{
    libusbx::LibraryAdapter* pFirst = libusbx::LibraryAdapter::instance();
    EXPECT_EQ(libusbx::LibraryAdapter::instance(), pFirst);
    attachAdapter();
    // attachAdapter() works on the shared instance, so the pointer taken earlier sees the result.
    EXPECT_TRUE(pFirst->isInitialised());
    libusbx::LibraryAdapter::destroyInstance();
    EXPECT_EQ(fakeusb::counters().liveContexts, 0);
    // pFirst is dangling by now and is not used. The new address is not compared with it either,
    // as the allocator may hand out the same memory again.
    EXPECT_FALSE(libusbx::LibraryAdapter::instance()->isInitialised());
}

// Needs a real libusb-1.0.so.0 that exports all 36 functions. No fixture is used, since the fake
// plays no part here.
TEST(LibraryAdapterSystem, SystemLibusbBindsAllFunctionsAndLogsItsVersion)
{
    libusbx::LibraryAdapter adapter;
    CCapturingLogger log;
    adapter.attach(log, {"libusb-1.0.so.0"});
    EXPECT_EQ(adapter.getBoundFunctionCount(), kAllFunctionCount);
    const std::vector<std::string> messages = log.messages();
    // Guards the two accesses by index below. A further line about hot-plug depends on the system
    // and is therefore allowed.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0], "ItryToLoadLibraries: Will use 'libusb-1.0.so.0'.\n");
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test for the prefix. The rest of the version may differ.
    EXPECT_EQ(messages[1].rfind("Iattach: Using libusb version 1.0.", 0), 0u) << messages[1];
}

struct ErrorNameCase
{
    const char* name;
    const std::string* variant; // null: not attached
    int code;
    const char* text;
};

class LibraryAdapterErrorName : public FakeUSBTest, public ::testing::WithParamInterface<ErrorNameCase>
{
};

// An adapter whose library can name errors passes the code on to it. Otherwise, whether unattached
// or on the legacy library, it looks in a table of its own.
TEST_P(LibraryAdapterErrorName, NamesCode)
{
    libusbx::LibraryAdapter adapter;
    CCapturingLogger log;
    if (GetParam().variant != nullptr) {
        adapter.attach(log, {*GetParam().variant});
    }
    EXPECT_EQ(adapter.errorName(GetParam().code), GetParam().text);
}

// The table prints an unknown code as 32-bit hexadecimal: -13 becomes 0xfffffff3, and zero is
// padded to 0x00. For the same -13, libusb's own function answers with its fixed text instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryAdapterErrorName,
    ::testing::Values(ErrorNameCase{"TableIO", &kFakeUSBLegacy, -1, "LIBUSB_ERROR_IO"},
                      ErrorNameCase{"TableNoDevice", &kFakeUSBLegacy, -4, "LIBUSB_ERROR_NO_DEVICE"},
                      ErrorNameCase{"TableNotSupported", &kFakeUSBLegacy, -12, "LIBUSB_ERROR_NOT_SUPPORTED"},
                      ErrorNameCase{"TableOther", &kFakeUSBLegacy, -99, "LIBUSB_ERROR_OTHER"},
                      ErrorNameCase{"TableUnknownNegative", &kFakeUSBLegacy, -13,
                                    "UNKNOWN libusbx error code(0xfffffff3)"},
                      ErrorNameCase{"TableUnknownZero", &kFakeUSBLegacy, 0, "UNKNOWN libusbx error code(0x00)"},
                      ErrorNameCase{"UnattachedUsesTable", nullptr, -6, "LIBUSB_ERROR_BUSY"},
                      ErrorNameCase{"LibusbNamesKnownCode", &kFakeUSB, -4, "LIBUSB_ERROR_NO_DEVICE"},
                      ErrorNameCase{"LibusbNamesUnknownCode", &kFakeUSB, -13, "**UNKNOWN**"}),
    [](const auto& info) { return std::string(info.param.name); });

// Claiming interface 1 with alternate setting 2 of an open device.
struct ClaimCase
{
    const char* name;
    const std::string* variant;
    // Chooses the helper that releases the interface first; SetUp then claims it beforehand.
    bool reclaim;
    // This and the next three are the results the fake gives to the individual calls; the field
    // called result is what the helper has to return.
    int autoDetachResult;
    int claimResult;
    int altSettingResult;
    int releaseResult;
    int result;
    std::vector<std::string> calls;
    std::vector<std::string> messages;
};

class LibraryAdapterClaim : public FakeUSBTest, public ::testing::WithParamInterface<ClaimCase>
{
protected:
    void SetUp() override
    {
        FakeUSBTest::SetUp();
        fakeusb::addDevice(fakeusb::Device{});
        libusbx::LibraryAdapter& adapter = attachAdapter(*GetParam().variant);
        ASSERT_EQ(adapter.plibusb_get_device_list_(adapter.getLibContext(), &m_ppList), 1);
        ASSERT_EQ(adapter.plibusb_open_(m_ppList[0], &m_hDevice), 0);
        // Claimed while the fake still reports success. The results of the case are put in place
        // only afterwards, so they affect the helper alone.
        if (GetParam().reclaim) {
            ASSERT_EQ(adapter.plibusb_claim_interface_(m_hDevice, 1), 0);
        }
        fakeusb::Device& device = fakeusb::device(0);
        device.autoDetachResult = GetParam().autoDetachResult;
        device.claimResult = GetParam().claimResult;
        device.altSettingResult = GetParam().altSettingResult;
        device.releaseResult = GetParam().releaseResult;
        // Forgets what the preparation called and logged, so that the expected lists start with
        // the helper's first call.
        fakeusb::clearCalls();
        m_adapterLog.clear();
    }

    void TearDown() override
    {
        libusbx::LibraryAdapter& adapter = *libusbx::LibraryAdapter::instance();
        // The handle and the list are given back while the adapter is still attached, as both
        // calls go through its function pointers. The 1 makes libusb drop its references to the
        // devices too.
        adapter.plibusb_close_(m_hDevice);
        adapter.plibusb_free_device_list_(m_ppList, 1);
        FakeUSBTest::TearDown();
    }

    libusb_device** m_ppList = nullptr;
    libusb_device_handle* m_hDevice = nullptr;
};

TEST_P(LibraryAdapterClaim, MakesCallsInOrderAndReturnsFirstFailure)
{
    // Interface 1 and alternate setting 2 come back as arguments in the recorded calls.
    const int result = GetParam().reclaim ? libusbx::libusb_reclaim_interface_and_set_alt_setting(m_hDevice, 1, 2)
                                          : libusbx::libusb_claim_interface_and_set_alt_setting(m_hDevice, 1, 2);
    EXPECT_EQ(result, GetParam().result);
    const std::vector<std::string> calls = fakeusb::calls();
    EXPECT_EQ(calls, GetParam().calls);
    EXPECT_EQ(m_adapterLog.messages(), GetParam().messages);
}

// The calls as the fake records them, with the arguments but without the device handle.
const std::string kDetach = "libusb_set_auto_detach_kernel_driver(1)";
const std::string kClaim = "libusb_claim_interface(1)";
const std::string kSelect = "libusb_set_interface_alt_setting(1, 2)";
const std::string kRelease = "libusb_release_interface(1)";
const std::string kClaimOperation = "libusb_claim_interface_and_set_alt_setting: ";

// A failing detach is only logged and the claim goes on; -12 adds a second line about the
// platform. Any nonzero claim result ends the helper before the setting is selected, but only a
// negative one is logged, so 1 comes back silently. The legacy library has no detach function,
// hence its -12 is never seen. A failing release ends a reclaim at once, before anything is
// claimed.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryAdapterClaim,
    ::testing::Values(
        ClaimCase{"ClaimsAndSelects", &kFakeUSB, false, 0, 0, 0, 0, 0, {kDetach, kClaim, kSelect}, {}},
        ClaimCase{"DetachNotSupportedStillClaims",
                  &kFakeUSB,
                  false,
                  -12,
                  0,
                  0,
                  0,
                  0,
                  {kDetach, kClaim, kSelect},
                  {"E" + kClaimOperation +
                       "Call to 'plibusb_set_auto_detach_kernel_driver_( dev, 1 )' failed. Error: "
                       "-12(LIBUSB_ERROR_NOT_SUPPORTED).\n",
                   "I" + kClaimOperation +
                       "This platform does not support automatic kernel driver detaching. This could lead to "
                       "erratic behavior when hotplugging!\n"}},
        ClaimCase{"DetachFailureOnlyLogged",
                  &kFakeUSB,
                  false,
                  -3,
                  0,
                  0,
                  0,
                  0,
                  {kDetach, kClaim, kSelect},
                  {"E" + kClaimOperation +
                   "Call to 'plibusb_set_auto_detach_kernel_driver_( dev, 1 )' failed. Error: "
                   "-3(LIBUSB_ERROR_ACCESS).\n"}},
        ClaimCase{"BusyClaimReturned",
                  &kFakeUSB,
                  false,
                  0,
                  -6,
                  0,
                  0,
                  -6,
                  {kDetach, kClaim},
                  {"E" + kClaimOperation +
                   "Call to 'plibusb_claim_interface_( dev, interface_number )' failed. Error: "
                   "-6(LIBUSB_ERROR_BUSY).\n"}},
        ClaimCase{"PositiveClaimReturnedUnlogged", &kFakeUSB, false, 0, 1, 0, 0, 1, {kDetach, kClaim}, {}},
        ClaimCase{"SettingFailureReturned",
                  &kFakeUSB,
                  false,
                  0,
                  0,
                  -9,
                  0,
                  -9,
                  {kDetach, kClaim, kSelect},
                  {"E" + kClaimOperation +
                   "Call to 'plibusb_set_interface_alt_setting_( dev, interface_number, alternate_setting )' "
                   "failed. Error: -9(LIBUSB_ERROR_PIPE).\n"}},
        ClaimCase{"OldLibusbClaimsWithoutDetach", &kFakeUSBLegacy, false, -12, 0, 0, 0, 0, {kClaim, kSelect}, {}},
        ClaimCase{"ReclaimReleasesFirst", &kFakeUSB, true, 0, 0, 0, 0, 0, {kRelease, kDetach, kClaim, kSelect}, {}},
        ClaimCase{"ReclaimEndsWithFailingRelease",
                  &kFakeUSB,
                  true,
                  0,
                  0,
                  0,
                  -4,
                  -4,
                  {kRelease},
                  {"Elibusb_reclaim_interface_and_set_alt_setting: Call to 'plibusb_release_interface_( dev, "
                   "interface_number )' failed. Error: -4(LIBUSB_ERROR_NO_DEVICE).\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
