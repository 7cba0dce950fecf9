/*
 * Checks how a DevicePelkan opens, closes, disappears and comes back, using a scripted producer
 * client and a fake driver supplied by the fixture. Tests usually script errors or info values,
 * build a device with makeDevice, call it, then compare its property entries with the calls the
 * client recorded. That pairing matters: the entries show what a user sees, and the records show
 * what really reached the producer. The fake driver records posted codes and states in order, so
 * removal, abort and arrival can be checked as a sequence. Later tests cover entry visibility,
 * interface selection and firmware requests.
 */
#include "devicePelkanFixture.h"

#include "driverframework/deviceControl.h"
#include "gentlcommon/GenTLExtensions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::test {
namespace {

// Compared both with the eiState entry of the device and with the states the driver records, so
// the two sides must share these values.
constexpr int32_t kStateAbsent = 0;
constexpr int32_t kStatePresent = 1;

// Adds readers for what an open leaves behind: the recorded requests and the entries of the
// device.
class DevicePelkanConnectionTest : public DevicePelkanTest
{
protected:
    // Lists the access asked for by each recorded IFOpenDevice call, in call order. Refused calls
    // are included: a refused 2 followed by a granted 3 gives {2, 3}.
    std::vector<uint64_t> openAccesses() const
    {
        std::vector<uint64_t> accesses;
        for (const AccessRecord& record : m_pClient->accesses("IFOpenDevice"))
            accesses.push_back(record.number);
        return accesses;
    }

    // Reads the entry rather than the device, so it also proves that Open and Close keep the
    // property up to date.
    int32_t grantedAccess(const DevicePelkan& device) const
    {
        return readInt(entryOf(device, DevicePelkan::eiGrantedAccess));
    }

    int32_t state(const DevicePelkan& device) const { return readInt(entryOf(device, DeviceBase::eiState)); }
};

TEST_F(DevicePelkanConnectionTest, OpenGrantsTheAccessAndGetsThePort)
{
    DevicePelkan& device = makeDevice();
    ASSERT_EQ(device.Open(4), 0);
    EXPECT_NE(device.GetDeviceHandle(), nullptr);
    EXPECT_NE(device.GetPortHandle(), nullptr);
    EXPECT_EQ(grantedAccess(device), 4);
    EXPECT_TRUE(device.HasWriteAccess());
    // Braces make this a list with the single element 4; parentheses would build four zeros.
    EXPECT_EQ(openAccesses(), std::vector<uint64_t>{4});
}

TEST_F(DevicePelkanConnectionTest, SecondOpenChangesNothing)
{
    DevicePelkan& device = makeDevice();
    ASSERT_EQ(device.Open(2), 0);
    // The second Open is turned down before it reaches the producer: the record still holds one
    // call, and the first handle keeps its access 2.
    EXPECT_EQ(device.Open(4), GC_ERR_RESOURCE_IN_USE);
    EXPECT_EQ(grantedAccess(device), 2);
    EXPECT_EQ(openAccesses().size(), 1u);
}

TEST_F(DevicePelkanConnectionTest, ReadOnlyNotImplementedFallsBackToControl)
{
    DevicePelkan& device = makeDevice();
    // Index 1 lets only the first open call fail, so the retry can succeed.
    client().injectError("IFOpenDevice", 1, GC_ERR_NOT_IMPLEMENTED);
    ASSERT_EQ(device.Open(2), 0);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(openAccesses(), (std::vector<uint64_t>{2, 3}));
    // The entry shows the access that was obtained, 3, and not the 2 the caller asked for.
    EXPECT_EQ(grantedAccess(device), 3);
    EXPECT_EQ(logLinesWith("As read-only access to this device doesn't seem to be implemented").size(), 1u);
}

// One failing open: the access requested, the error every attempt gets, and what the granted
// access entry must show afterwards.
struct RefusalCase
{
    const char* name;
    int access;
    GC_ERROR error;
    int32_t grantedAccess;
};

// Takes the open helpers from the connection fixture and the case from the parameter interface.
class PelkanOpenRefusal : public DevicePelkanConnectionTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(PelkanOpenRefusal, ReturnsTheErrorAndShowsWhatWasGranted)
{
    DevicePelkan& device = makeDevice();
    // Index 0 keeps the error in force for repeated calls. The case that starts with access 2
    // needs this, because its retry with 3 must fail as well.
    client().injectError("IFOpenDevice", 0, GetParam().error, "refused here");
    EXPECT_EQ(device.Open(GetParam().access), GetParam().error);
    EXPECT_EQ(device.GetDeviceHandle(), nullptr);
    EXPECT_EQ(grantedAccess(device), GetParam().grantedAccess);
    // The expected text quotes the failing call with its argument names, so the log text in Open
    // and this string have to change together.
    EXPECT_FALSE(logLinesWith("Open: ERROR while calling pIFOpenDevice_( GetInterfaceHandle(), m_deviceID.c_str(), "
                              "access, &m_hDev ): ")
                     .empty());
    // Close has work to do even without a handle: after a denied open the entry reads 1, and only
    // Close brings it back to 0.
    device.Close();
    EXPECT_EQ(grantedAccess(device), 0);
}

// Only the denied access leaves 1 in the entry, while an I/O error leaves 0. In the third case
// Open(2) gets the error, tries 3, gets it again and also ends with 0.
INSTANTIATE_TEST_SUITE_P(Cases, PelkanOpenRefusal,
                         ::testing::Values(RefusalCase{"AccessDenied", 3, GC_ERR_ACCESS_DENIED, 1},
                                           RefusalCase{"Unreachable", 3, GC_ERR_IO, 0},
                                           RefusalCase{"ReadOnlyThenControlDenied", 2, GC_ERR_NOT_IMPLEMENTED, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevicePelkanConnectionTest, StreamChannelCountComesFromTheOwnProducersQuery)
{
    client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID,
                     DEVICE_INFO_STREAM_CHANNEL_COUNT, ScriptedValue::int32(3));
    DevicePelkan& device = makeDevice();
    // The entry is fetched once and read across close and reopen, so its handle must stay valid
    // while the device changes state.
    const HOBJ hCount = entryOf(device, DeviceBase::eiStreamChannelCount);
    ASSERT_EQ(device.Open(1), 0);
    // With access 1 the entry shows 1 although the producer is scripted to say 3; the scripted
    // value appears only after the open with access 2.
    EXPECT_EQ(readInt(hCount), 1);
    device.Close();
    ASSERT_EQ(device.Open(2), 0);
    EXPECT_EQ(readInt(hCount), 3);
    // The count came from the device info, so the data streams were never counted through the
    // standard call.
    EXPECT_EQ(m_pClient->callCount("DevGetNumDataStreams"), 0u);
}

TEST_F(DevicePelkanConnectionTest, OtherProducersCountTheirDataStreams)
{
    // The producer is chosen before makeDevice, so the device is built against it.
    useProducer("full");
    DevicePelkan& device = makeDevice();
    ASSERT_EQ(device.Open(3), 0);
    EXPECT_EQ(readInt(entryOf(device, DeviceBase::eiStreamChannelCount)), 0);
    // The entry alone could show 0 without any query; the call count proves that the producer was
    // asked, and asked once.
    EXPECT_EQ(m_pClient->callCount("DevGetNumDataStreams"), 1u);
}

TEST_F(DevicePelkanConnectionTest, CloseClosesAndForgetsTheHandles)
{
    DevicePelkan& device = makeDevice();
    ASSERT_EQ(device.Open(3), 0);
    device.Close();
    EXPECT_EQ(device.GetDeviceHandle(), nullptr);
    EXPECT_EQ(device.GetPortHandle(), nullptr);
    EXPECT_EQ(grantedAccess(device), 0);
    EXPECT_EQ(m_pClient->callCount("DevClose"), 1u);
    // Opening again proves that Close left nothing behind that would make Open answer
    // GC_ERR_RESOURCE_IN_USE.
    ASSERT_EQ(device.Open(3), 0);
}

TEST_F(DevicePelkanConnectionTest, SwitchoverSettingsGoToTheOwnProducerBeforeTheOpen)
{
    DetectedDeviceInfo info = makeInfo();
    info.primaryApplicationSwitchoverSupported = true;
    DevicePelkan& device = makeDevice(info);
    writeInt(entryOf(device, DevicePelkan::eiPrimaryApplicationSwitchoverEnable), 1);
    // The key is written as a 64-bit value but reaches the producer as four bytes, as checked
    // below.
    writeSlot(entryOf(device, DevicePelkan::eiPrimaryApplicationSwitchoverKey), 5, ZvValSlot{.int64Val = 0x1234});
    ASSERT_EQ(device.Open(3), 0);
    device.Close();
    // The entries are not touched between the two opens, so any difference in what is sent comes
    // from the access alone.
    ASSERT_EQ(device.Open(2), 0);
    const std::vector<AccessRecord> sets = m_pClient->accesses("TLIZV_IFSetDeviceInfo");
    // Builds the expected bytes one at a time, so zero bytes count towards the length. A plain
    // literal would end at its first zero.
    const auto bytes = [](std::initializer_list<int> values) {
        std::string text;
        for (const int value : values)
            text += static_cast<char>(value);
        return text;
    };
    // Each open sends two settings, first the enable flag and then the key, which makes four for
    // the two opens.
    ASSERT_EQ(sets.size(), 4u);
    EXPECT_EQ(sets[0].number, uint64_t{DEVICE_INFO_PRIMARY_APP_SWITCHOVER_ENABLE});
    EXPECT_EQ(sets[0].bytes, bytes({1}));
    EXPECT_EQ(sets[1].number, uint64_t{DEVICE_INFO_PRIMARY_APP_SWITCHOVER_KEY});
    // Lowest byte first: 0x1234 becomes 34 12 00 00.
    EXPECT_EQ(sets[1].bytes, bytes({0x34, 0x12, 0, 0}));
    // The open with access 2 sends a cleared flag and a zero key, so the values of the earlier
    // open do not stay in force in the producer.
    EXPECT_EQ(sets[2].bytes, bytes({0}));
    EXPECT_EQ(sets[3].bytes, bytes({0, 0, 0, 0}));
}

// Maps the result of the trial open to the answer of IsInUse.
struct InUseCase
{
    const char* name;
    GC_ERROR openError;
    bool isInUse;
};

// Uses openAccesses from the connection fixture to see which access the trial asks for.
class PelkanIsInUse : public DevicePelkanConnectionTest, public ::testing::WithParamInterface<InUseCase>
{
};

TEST_P(PelkanIsInUse, TrialOpensExclusively)
{
    DevicePelkan& device = makeDevice();
    // For the success case nothing is injected, so the trial open really goes through and has to
    // be closed again.
    if (GetParam().openError != GC_ERR_SUCCESS)
        client().injectError("IFOpenDevice", 0, GetParam().openError);
    EXPECT_EQ(device.IsInUse(), GetParam().isInUse);
    // A single request with 4 means the trial does not fall back to a weaker access when it is
    // refused.
    EXPECT_EQ(openAccesses(), std::vector<uint64_t>{4});
    // Holds for the successful trial too: IsInUse must not leave the device open behind the
    // caller's back.
    EXPECT_EQ(device.GetDeviceHandle(), nullptr);
}

// Only a denied access and a busy resource count as in use. An I/O error says nothing about
// another user and gives false.
INSTANTIATE_TEST_SUITE_P(Cases, PelkanIsInUse,
                         ::testing::Values(InUseCase{"Free", GC_ERR_SUCCESS, false},
                                           InUseCase{"Unreachable", GC_ERR_IO, false},
                                           InUseCase{"HeldElsewhere", GC_ERR_ACCESS_DENIED, true},
                                           InUseCase{"Busy", GC_ERR_RESOURCE_IN_USE, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevicePelkanConnectionTest, OpenHereIsInUseWithoutATrial)
{
    DevicePelkan& device = makeDevice();
    ASSERT_EQ(device.Open(3), 0);
    EXPECT_TRUE(device.IsInUse());
    // The one recorded open is the Open above; IsInUse answered from the device's own handle
    // without asking the producer.
    EXPECT_EQ(openAccesses().size(), 1u);
}

// Case table of the change callback: one entry written, the visibility of the dependent ones.
struct PropChangedCase
{
    const char* name;
    uint32_t changed;
    int32_t value;
    uint32_t dependent;
    bool isHidden;
};

// Opens no device, so it builds on the plain fixture and does without the open helpers.
class PelkanPropChanged : public DevicePelkanTest, public ::testing::WithParamInterface<PropChangedCase>
{
};

TEST_P(PelkanPropChanged, AdjustsTheVisibilityOfDependentEntries)
{
    DetectedDeviceInfo info = makeInfo();
    // The switchover cases look at entries of this feature, so the device has to be described as
    // supporting it.
    info.primaryApplicationSwitchoverSupported = true;
    info.deviceFamily = 0x10002;
    info.firmwareVersion = 0x10020;
    const DevicePelkan& device = makeDevice(info);
    const HOBJ hChanged = entryOf(device, GetParam().changed);
    // No description locations have been filled in here. The name is registered first so that the
    // value 100 written by this case has a match in the dictionary of the entry.
    if (GetParam().changed == DevicePelkan::eiDescriptionToUse) {
        ASSERT_EQ(zvPropRegisterTranslationEntry(hChanged, "XMLLocation0", DevicePelkan::kFirstDescriptionLocation, 1),
                  0);
    }
    // The write triggers the change callback, so the dependent entry is read only after it.
    writeInt(hChanged, GetParam().value);
    EXPECT_EQ(isInvisible(entryOf(device, GetParam().dependent)), GetParam().isHidden);
}

// Access 4 hides the switchover enable but keeps the key, while access 2 hides both. Each pair of
// rows guards against treating the two entries alike. The interface layout rows do the same with
// values 1 and 2 for a single dependent entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, PelkanPropChanged,
    ::testing::Values(PropChangedCase{"ExclusiveHidesSwitchoverEnable", DevicePelkan::eiDesiredAccess, 4,
                                      DevicePelkan::eiPrimaryApplicationSwitchoverEnable, true},
                      PropChangedCase{"ExclusiveKeepsSwitchoverKey", DevicePelkan::eiDesiredAccess, 4,
                                      DevicePelkan::eiPrimaryApplicationSwitchoverKey, false},
                      PropChangedCase{"ReadHidesSwitchoverEnable", DevicePelkan::eiDesiredAccess, 2,
                                      DevicePelkan::eiPrimaryApplicationSwitchoverEnable, true},
                      PropChangedCase{"ReadHidesSwitchoverKey", DevicePelkan::eiDesiredAccess, 2,
                                      DevicePelkan::eiPrimaryApplicationSwitchoverKey, true},
                      PropChangedCase{"LocationHidesCustomFileName", DevicePelkan::eiDescriptionToUse, 100,
                                      DevicePelkan::eiCustomDescriptionFileName, true},
                      PropChangedCase{"DeviceSpecificHidesStartStopBehaviour", DeviceBase::eiInterfaceLayout, 1,
                                      DeviceBase::eiAcquisitionStartStopBehaviour, true},
                      PropChangedCase{"GenICamShowsStartStopBehaviour", DeviceBase::eiInterfaceLayout, 2,
                                      DeviceBase::eiAcquisitionStartStopBehaviour, false},
                      PropChangedCase{"NoNegotiationHidesMode", DevicePelkan::eiAutoNegotiatePacketSize, 0,
                                      DevicePelkan::eiAutoNegotiatePacketSizeMode, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevicePelkanTest, InterfaceSelectionShowsItsNameAndGUID)
{
    // The second interface must be known in two places: to the producer here, and in the device
    // info below.
    useProducer("own", {kPelkanInterfaceID, kSecondInterfaceID});
    client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_INTERFACE, kSecondInterfaceID,
                     INTERFACE_INFO_DISPLAYNAME, ScriptedValue::text("Second adapter"));
    DetectedDeviceInfo info = makeInfo();
    info.interfaces[kSecondInterfaceID] = {kSecondInterfaceID, "eth1"};
    const DevicePelkan& device = makeDevice(info);
    // Selecting the interface must refresh the entries read next, which are not written by the
    // test themselves.
    ASSERT_EQ(writeTextAsUser(entryOf(device, DevicePelkan::eiInterfaceID), kSecondInterfaceID), 0);
    EXPECT_EQ(readText(entryOf(device, DevicePelkan::eiInterfaceDisplayName)), "Second adapter");
    // The GUID comes from the device info, whereas the display name above comes from the
    // producer's interface info.
    EXPECT_EQ(readAsText(entryOf(device, DevicePelkan::eiInterfaceGUID)), "eth1");
    EXPECT_EQ(device.GetInterfaceHandle(), m_enumerator.interfaces[kSecondInterfaceID]);
}

TEST_F(DevicePelkanConnectionTest, WithoutEnumeratorInterfaceTheHandleIsNull)
{
    DevicePelkan& device = makeDevice();
    // Cleared after the device was built, which shows that the handle is looked up at each call
    // and not kept from construction.
    m_enumerator.interfaces.clear();
    EXPECT_EQ(device.GetInterfaceHandle(), nullptr);
    // Open has to return an error when there is no interface to open the device on.
    EXPECT_NE(device.Open(3), 0);
}

TEST_F(DevicePelkanConnectionTest, DisconnectTellsTheDriverAndMarksTheDeviceAbsent)
{
    DevicePelkan& device = makeDevice();
    device.SetDriver(&m_driver);
    // Posts the removal to the driver and sets the absent state in both the driver and the device.
    device.Disconnect(true);
    EXPECT_EQ(m_driver.codes, std::vector<int32_t>{dcRemoval});
    EXPECT_EQ(m_driver.driverStates, std::vector<int32_t>{kStateAbsent});
    EXPECT_EQ(state(device), kStateAbsent);
    // A repeated disconnect of an absent device must not post the removal a second time.
    device.Disconnect(true);
    EXPECT_EQ(m_driver.codes.size(), 1u);
}

TEST_F(DevicePelkanConnectionTest, DriverShuttingDownStillLeavesTheDeviceAbsent)
{
    DevicePelkan& device = makeDevice();
    // The driver now refuses messages, so the removal cannot be queued. The device still has to
    // become absent, and the failure is logged once.
    m_driver.isAccepting = false;
    device.SetDriver(&m_driver);
    device.Disconnect(true);
    EXPECT_EQ(state(device), kStateAbsent);
    EXPECT_EQ(logLinesWith("Failed to send device removal message to event queue").size(), 1u);
}

TEST_F(DevicePelkanConnectionTest, RemovalWithRunningErrorListenerPostsNothing)
{
    DevicePelkan& device = makeDevice();
    m_driver.isErrorListenerRunning = true;
    device.SetDriver(&m_driver);
    // With the error listener running, the removal is not posted by this path, yet the state entry
    // still changes.
    device.OnDeviceRemoved();
    EXPECT_TRUE(m_driver.codes.empty());
    EXPECT_EQ(state(device), kStateAbsent);
}

TEST_F(DevicePelkanConnectionTest, ValidationOfAPresentDeviceChangesNothing)
{
    DevicePelkan& device = makeDevice();
    device.SetDriver(&m_driver);
    // The address passed in differs from the known one and is ignored, because the device is still
    // present.
    EXPECT_TRUE(device.ValidateConnection("10.0.0.9"));
    EXPECT_EQ(readAsText(entryOf(device, DevicePelkan::eiDeviceIPAddress)), "192.168.1.2");
    EXPECT_TRUE(m_driver.codes.empty());
}

TEST_F(DevicePelkanConnectionTest, ReturnWithoutDriverMakesTheDevicePresent)
{
    DevicePelkan& device = makeDevice();
    device.Disconnect(false);
    // With no driver set there is nobody to notify, so the return succeeds at once. The empty
    // address leaves the known one in place.
    EXPECT_TRUE(device.ValidateConnection(""));
    EXPECT_EQ(state(device), kStatePresent);
    EXPECT_EQ(readAsText(entryOf(device, DevicePelkan::eiDeviceIPAddress)), "192.168.1.2");
}

TEST_F(DevicePelkanConnectionTest, ReturnWithDriverReopensAndAnnouncesTheDevice)
{
    client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID, DEVICE_INFO_VERSION,
                     ScriptedValue::text("HW9"));
    DevicePelkan& device = makeDevice();
    device.SetDriver(&m_driver);
    ASSERT_EQ(device.Open(3), 0);
    device.Disconnect(true);
    EXPECT_TRUE(device.ValidateConnection("192.168.1.2"));
    // The removal comes from Disconnect; ValidateConnection then posts the abort, and the arrival
    // comes last.
    EXPECT_EQ(m_driver.codes, (std::vector<int32_t>{dcRemoval, dcAbort, dcArrival}));
    // The abort changes no driver state, so three codes go with only two states.
    EXPECT_EQ(m_driver.driverStates, (std::vector<int32_t>{kStateAbsent, kStatePresent}));
    EXPECT_EQ(state(device), kStatePresent);
    // The first entry is the Open above, the second the reopen on return, which asks for the same
    // access again.
    EXPECT_EQ(openAccesses(), (std::vector<uint64_t>{3, 3}));
    EXPECT_EQ(readText(entryOf(device, DeviceBase::eiDeviceVersion)), "HW9");
}

TEST_F(DevicePelkanConnectionTest, ReturnThatCannotBeOpenedStaysAbsent)
{
    DevicePelkan& device = makeDevice();
    device.SetDriver(&m_driver);
    device.Disconnect(true);
    // Injected after the disconnect, so that only the open made by the return fails.
    client().injectError("IFOpenDevice", 0, GC_ERR_IO);
    EXPECT_FALSE(device.ValidateConnection(""));
    EXPECT_EQ(state(device), kStateAbsent);
}

// A driver that never answers: neither wait blocks beyond its bound, and the driver may still set the events later.
TEST_F(DevicePelkanConnectionTest, SilentDriverEndsBothWaitsAtTheBound)
{
    DevicePelkan& device = makeDevice();
    // The driver accepts messages but does not report them as handled, so each wait runs into its
    // limit.
    m_driver.isAnswering = false;
    device.SetDriver(&m_driver);
    // Opened first so that there is a handle whose fate can be checked at the end.
    ASSERT_EQ(device.Open(3), 0);
    device.Disconnect(true);
    EXPECT_EQ(state(device), kStateAbsent);
    EXPECT_EQ(logLinesWith("Disconnect: The driver did not handle the device removal message within 50 ms").size(), 1u);
    // The return stops at the unanswered abort, so neither the reopen nor the arrival takes place.
    EXPECT_FALSE(device.ValidateConnection(""));
    EXPECT_EQ(
        logLinesWith("ValidateConnection: The driver did not handle the device abort message within 50 ms").size(), 1u);
    EXPECT_EQ(state(device), kStateAbsent);
    // The old handle is not closed while the driver has not confirmed the abort.
    EXPECT_NE(device.GetDeviceHandle(), nullptr);
    // The answer arrives after both waits have given up, so the events must outlive the calls that
    // posted them.
    m_driver.answerLate();
}

TEST_F(DevicePelkanConnectionTest, SilentDriverAtArrivalLeavesTheDeviceAbsent)
{
    DevicePelkan& device = makeDevice();
    device.SetDriver(&m_driver);
    device.Disconnect(true);
    // Silence starts only after the removal was handled, so the disconnect itself completes
    // normally and the failure belongs to the return.
    m_driver.isAnswering = false;
    EXPECT_FALSE(device.ValidateConnection(""));
    EXPECT_EQ(state(device), kStateAbsent);
    m_driver.answerLate();
}

// Describes the device before the update and says whether a request may reach the producer.
struct BootCase
{
    const char* name;
    bool isOutdated;
    bool isOpenBefore;
    GC_ERROR requestFailure;
    bool isRequestSent;
};

// Needs openAccesses to count the opens that the update makes on its own.
class PelkanBootProgrammerUpdate : public DevicePelkanConnectionTest, public ::testing::WithParamInterface<BootCase>
{
};

TEST_P(PelkanBootProgrammerUpdate, SendsTheRequestOnlyThroughAShortControlOpen)
{
    // The flag is scripted as one raw byte, 1 or 0, to match the one-byte boolean type.
    client().setInfo(SCRIPTED_TABLE_MODULE_INFO, SCRIPTED_MODULE_DEVICE, kPelkanDeviceID,
                     DEVICE_INFO_FIRMWARE_BOOT_PROGRAMMER_OUTDATED,
                     ScriptedValue::raw(INFO_DATATYPE_BOOL8, std::string(1, GetParam().isOutdated ? 1 : 0)));
    DetectedDeviceInfo info = makeInfo();
    info.deviceFamily = 0x20000;
    info.tlType = "U3V";
    DevicePelkan& device = makeDevice(info);
    if (GetParam().isOpenBefore) {
        ASSERT_EQ(device.Open(3), 0);
    }
    if (GetParam().requestFailure != GC_ERR_SUCCESS)
        client().injectError("TLIZV_DevSetParam", 0, GetParam().requestFailure);
    // Taken after the optional Open above, so the later comparison counts only opens made by the
    // update.
    const size_t opensBefore = openAccesses().size();

    // The order of the conditions is the order of precedence: a current device gives 0 in any
    // case, an open one gives -2140, and otherwise the converted result of the request is
    // returned.
    const int expected = !GetParam().isOutdated    ? 0
                         : GetParam().isOpenBefore ? -2140
                                                   : GCErrorToDriverErrorCode(GetParam().requestFailure);
    EXPECT_EQ(device.UpdateBootProgrammer(), expected);
    const std::vector<AccessRecord> sets = m_pClient->accesses("TLIZV_DevSetParam");
    ASSERT_EQ(sets.size(), GetParam().isRequestSent ? 1u : 0u);
    if (GetParam().isRequestSent) {
        EXPECT_EQ(sets[0].number, uint64_t{DEVICE_INFO_DO_UPDATE_BOOT_PROGRAMMER});
        EXPECT_EQ(sets[0].bytes, std::string(1, 1));
        // One extra open and no handle afterwards: the update opens, sends and closes. This also
        // holds when the request is refused, since that case counts as sent.
        EXPECT_EQ(openAccesses().size(), opensBefore + 1);
        EXPECT_EQ(device.GetDeviceHandle(), nullptr);
    } else if (!GetParam().isOpenBefore) {
        // For a current device the outdated flag is enough to decide, so no open is made at all.
        EXPECT_EQ(openAccesses().size(), opensBefore);
    }
}

// The last row separates sending from succeeding: the request goes out once, and its error comes
// back to the caller.
INSTANTIATE_TEST_SUITE_P(Cases, PelkanBootProgrammerUpdate,
                         ::testing::Values(BootCase{"Current", false, false, GC_ERR_SUCCESS, false},
                                           BootCase{"Outdated", true, false, GC_ERR_SUCCESS, true},
                                           BootCase{"DeviceOpen", true, true, GC_ERR_SUCCESS, false},
                                           BootCase{"RequestRefused", true, false, GC_ERR_IO, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DevicePelkanConnectionTest, BootLoaderWriteNeedsAClosedDeviceThatOpens)
{
    DetectedDeviceInfo info = makeInfo();
    info.deviceFamily = 0x20000;
    DevicePelkan& device = makeDevice(info);
    // The device is closed here, so the write makes its own open before it sends the request.
    EXPECT_EQ(device.WriteBootLoaderAndBootProgrammer(), 0);
    ASSERT_EQ(m_pClient->accesses("TLIZV_DevSetParam").size(), 1u);
    EXPECT_EQ(m_pClient->accesses("TLIZV_DevSetParam")[0].number,
              uint64_t{DEVICE_INFO_DO_WRITE_BOOT_LOADER_AND_BOOT_PROGRAMMER});
    client().injectError("IFOpenDevice", 0, GC_ERR_ACCESS_DENIED);
    // A denied open gives -2140, and the count of requests stays at 1 because nothing is sent
    // without a handle.
    EXPECT_EQ(device.WriteBootLoaderAndBootProgrammer(), -2140);
    EXPECT_EQ(m_pClient->accesses("TLIZV_DevSetParam").size(), 1u);
}

TEST_F(DevicePelkanConnectionTest, FirmwareUpdateRequestGoesToTheInterface)
{
    DetectedDeviceInfo info = makeInfo();
    info.deviceFamily = 0x50000;
    DevicePelkan& device = makeDevice(info);
    EXPECT_EQ(device.UpdateFirmwareKRV_CA_RG(), 0);
    const std::vector<AccessRecord> sets = m_pClient->accesses("TLIZV_IFSetDeviceInfo");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0].number, uint64_t{DEVICE_INFO_DO_FIRMWARE_UPDATE_KRV_CA_RG});
    EXPECT_EQ(sets[0].bytes, std::string(1, 1));
    // The request goes through the interface, so the device itself is not opened.
    EXPECT_TRUE(openAccesses().empty());
    client().injectError("TLIZV_IFSetDeviceInfo", 0, GC_ERR_IO);
    // The producer's error is converted to a driver error code and not passed on as it is.
    EXPECT_EQ(device.UpdateFirmwareKRV_CA_RG(), GCErrorToDriverErrorCode(GC_ERR_IO));
}

TEST_F(DevicePelkanConnectionTest, FirmwareUpdateThroughAnotherProducerIsNotImplemented)
{
    // With this producer the request cannot be made, which must show as an error and not as a
    // quiet success.
    useProducer("full");
    DetectedDeviceInfo info = makeInfo();
    info.deviceFamily = 0x50000;
    DevicePelkan& device = makeDevice(info);
    EXPECT_EQ(device.UpdateFirmwareKRV_CA_RG(), GCErrorToDriverErrorCode(GC_ERR_NOT_IMPLEMENTED));
}

TEST_F(DevicePelkanConnectionTest, MethodEntriesRunTheirMembers)
{
    DetectedDeviceInfo info = makeInfo();
    info.deviceFamily = 0x50000;
    const DevicePelkan& device = makeDevice(info);
    // Calling the method entry has the same effect as calling the member: one request to the
    // interface.
    EXPECT_EQ(callMethod(entryOf(device, DevicePelkan::eiUpdateFirmware)), 0);
    EXPECT_EQ(m_pClient->accesses("TLIZV_IFSetDeviceInfo").size(), 1u);
    // Without a valid object or arguments the stub returns an error code and calls no member.
    EXPECT_EQ(DevicePelkan::UpdateFirmwareStub(INVALID_ID, INVALID_ID, nullptr, 0, nullptr, 0), -2111);
}

} // namespace
} // namespace zv::test
