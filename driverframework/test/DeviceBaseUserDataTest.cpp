#include "driverframework/DeviceBase.h"

#include "DriverTestDoubles.h"
#include "base/Exceptions.h"
#include "memMGRTestLog.h"
#include "userDataTestImages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zv::test {
namespace {

constexpr int kUserAccess = 0;
constexpr uint32_t kIndexMask = 0xFFFFu;

uint32_t flagsOf(HOBJ hObj)
{
    return queryParam(hObj, pidFlags).value.uintRep;
}

bool isWritable(HOBJ hObj)
{
    return (flagsOf(hObj) & cfWriteAccess) != 0;
}

int writeTextAsUser(HOBJ hProp, const std::string& value)
{
    ZvValSlot slot{};
    slot.textVal = value.c_str();
    ZvValBufferView view{4, 1, &slot};
    return zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, kUserAccess);
}

std::string readText(HOBJ hProp)
{
    return CComponentAccessor(hProp).readString();
}

std::vector<int32_t> dictionaryValuesOf(HOBJ hProp)
{
    std::vector<int32_t> result;
    for (const auto& entry : dictionaryOf(hProp)) {
        result.push_back(entry.second);
    }
    return result;
}

struct LastError
{
    int32_t code;
    std::string text;
};

LastError lastError()
{
    char text[512] = {};
    size_t size = sizeof(text);
    int32_t code = 0;
    EXPECT_EQ(kelvaneGetLastError(&code, text, &size), 0);
    return LastError{code, text};
}

// A test device on a fresh device list, and the handles of its user data list once built.
class DeviceBaseUserData : public CDeviceListTest
{
protected:
    void SetUp() override
    {
        CDeviceListTest::SetUp();
        m_pDevice = std::make_unique<TestDevice>(m_hDeviceList, TestDeviceConfig());
    }

    void TearDown() override
    {
        m_pDevice.reset();
        CDeviceListTest::TearDown();
    }

    void build(const Bytes& image)
    {
        try {
            m_pDevice->CreateUserDataList(image.data(), image.size());
        } catch (const Ezv& error) {
            FAIL() << error.getErrorCode() << " " << error.getErrorString();
        }
        const HOBJ hUserData = m_pDevice->entry(DeviceBase::eiUserData);
        ASSERT_NE(hUserData, INVALID_ID);
        m_hUserDataList = listOf(hUserData);
        m_hEntriesList = listOf(at(0));
    }

    HOBJ at(uint32_t index) const { return (m_hUserDataList & ~kIndexMask) | index; }
    HOBJ entry(uint32_t slot) const { return (m_hEntriesList & ~kIndexMask) | slot; }
    HOBJ prop(uint32_t slot, uint32_t index) const { return (listOf(entry(slot)) & ~kIndexMask) | index; }
    HOBJ name(uint32_t slot) const { return prop(slot, 0); }
    HOBJ data(uint32_t slot) const { return prop(slot, 1); }
    HOBJ access(uint32_t slot) const { return prop(slot, 2); }
    HOBJ password(uint32_t slot) const { return prop(slot, 3); }
    HOBJ validated(uint32_t slot) const { return prop(slot, 4); }
    int32_t consumed() const { return readInt(at(6)); }

    int callMethod(uint32_t index, std::vector<ParamRecord> params = {})
    {
        int64_t result = 0;
        EXPECT_EQ(zvMethCall(at(index), params.data(), params.size(), &result, kUserAccess), 0);
        return static_cast<int>(result);
    }
    int createEntry() { return callMethod(2); }
    int deleteEntry(int32_t index)
    {
        ParamRecord record{};
        record.type = prtInt;
        record.value.intRep = index;
        return callMethod(3, {record});
    }
    int writeToHardware() { return callMethod(4); }

    // What the test device received last, read back.
    std::vector<UserDataRecord> writtenRecords()
    {
        std::vector<UserDataRecord> records;
        EXPECT_FALSE(m_pDevice->m_writtenImages.empty());
        if (!m_pDevice->m_writtenImages.empty()) {
            const std::vector<uint8_t>& image = m_pDevice->m_writtenImages.back();
            readUserDataImage(image.data(), image.size(), records, m_log);
        }
        return records;
    }

    std::unique_ptr<TestDevice> m_pDevice;
    CRecordingLogWriter m_log;
    HOBJ m_hUserDataList = INVALID_ID;
    HOBJ m_hEntriesList = INVALID_ID;
};

TEST_F(DeviceBaseUserData, ZerosGiveEmptyEntriesAndMemoryCounts)
{
    build(Bytes(512, 0));
    EXPECT_EQ(nameOf(m_pDevice->entry(DeviceBase::eiUserData)), "UserData");
    EXPECT_EQ(nameOf(at(0)), "Entries");
    EXPECT_EQ(elementCount(at(0)), 0u);
    EXPECT_EQ(nameOf(at(1)), "ReconnectBehaviour");
    EXPECT_EQ(nameOf(at(2)), "CreateUserDataEntry@i");
    EXPECT_EQ(nameOf(at(3)), "DeleteUserDataEntry@ii");
    EXPECT_EQ(nameOf(at(4)), "WriteUserDataToHardware@i");
    EXPECT_EQ(nameOf(at(5)), "MemoryAvailable_bytes");
    EXPECT_EQ(readInt(at(5)), 512);
    EXPECT_EQ(nameOf(at(6)), "MemoryConsumed_bytes");
    EXPECT_EQ(consumed(), 10);
}

TEST_F(DeviceBaseUserData, TwoRecordsBecomeValidatedEntries)
{
    build(v2Image(concat({v2Record("n0", "data0", 3), v2Record("n1", "d1", 7, "pw")})));
    EXPECT_EQ(elementCount(at(0)), 2u);
    EXPECT_EQ(nameOf(entry(0)), "Entry0");
    EXPECT_EQ(nameOf(entry(1)), "Entry1");
    EXPECT_EQ(readText(name(0)), "n0");
    EXPECT_EQ(readText(data(1)), "d1");
    EXPECT_EQ(readInt(validated(0)), 1);
    EXPECT_EQ(readInt(validated(1)), 1);
    EXPECT_EQ(readInt(access(1)), 7);
    // The stored password is never shown.
    EXPECT_EQ(readText(password(1)), "");
    EXPECT_EQ(consumed(), 10 + (2 + 5 + 4) + (2 + 2 + 4 + 1));
    EXPECT_EQ(flagsOf(password(0)) & cfInvisible, uint32_t{cfInvisible});
    EXPECT_EQ(flagsOf(password(1)) & cfInvisible, 0u);
}

class DeviceBaseUserDataAccessMode : public DeviceBaseUserData, public ::testing::WithParamInterface<uint8_t>
{
};

// A record whose access byte is none of the six modes threw out of the build with the list half made, and every
// record was lost; now that one is skipped.
TEST_P(DeviceBaseUserDataAccessMode, RecordWithoutModeIsSkippedAndTheOthersStay)
{
    build(v2Image(concat({v2Record("a", "1", 3), v2Record("bad", "x", GetParam()), v2Record("c", "3", 5, "pw")})));
    EXPECT_EQ(elementCount(at(0)), 2u);
    EXPECT_EQ(readText(name(0)), "a");
    EXPECT_EQ(readText(name(1)), "c");
    EXPECT_EQ(readInt(access(1)), 5);
    EXPECT_EQ(readInt(validated(1)), 1);
    EXPECT_EQ(nameOf(at(6)), "MemoryConsumed_bytes");
    EXPECT_EQ(consumed(), 10 + (1 + 1 + 4) + (1 + 1 + 4 + 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceBaseUserDataAccessMode, ::testing::Values(4, 8, 0x0B, 0x80),
                         [](const auto& info) { return "Mode" + std::to_string(info.param); });

TEST_F(DeviceBaseUserData, ReconnectBehaviourVisibleOnlyWithHotplugable)
{
    build(Bytes(512, 0));
    EXPECT_EQ(flagsOf(at(1)) & cfInvisible, uint32_t{cfInvisible});
    writeInt(m_pDevice->entry(DeviceBase::eiCapabilities), 1);
    build(Bytes(512, 0));
    EXPECT_EQ(flagsOf(at(1)) & cfInvisible, 0u);
    EXPECT_EQ(readInt(at(1)), 0);
}

// The handler lands behind the fixed entries, so that "MemoryAvailable_bytes" keeps index 5.
TEST_F(DeviceBaseUserData, HandlerInUserDataTakesIndex7WithCleanedSerial)
{
    TestDeviceConfig config;
    config.serial = "a@b/c\x01";
    m_pDevice = std::make_unique<TestDevice>(m_hDeviceList, config);
    build(Bytes(512, 0));
    const std::string handlerName = nameOf(at(7));
    EXPECT_EQ(handlerName.rfind("a_b_c__0x", 0), 0u) << handlerName;
    EXPECT_EQ(handlerName.find('@'), handlerName.size() - 2) << handlerName;
    EXPECT_EQ(handlerName.substr(handlerName.size() - 17), "_UpdateUserData@i");
    EXPECT_EQ(flagsOf(at(7)), uint32_t{cfReadAccess | cfInvisible});
}

TEST_F(DeviceBaseUserData, HandlerGoesIntoCallbackListOfDevice)
{
    const HOBJ hCallbacks = CComponentAccessor(m_hDeviceList).createList("Callbacks", 0, kReadWrite);
    m_pDevice->m_hCallbackList = hCallbacks;
    build(Bytes(512, 0));
    EXPECT_EQ(elementCount(hCallbacks), 1u);
    EXPECT_FALSE(exists(at(7)));
    // The handler runs from there: a typed password is taken over.
    ASSERT_EQ(createEntry(), 0);
    writeText(password(0), "pw");
    EXPECT_EQ(readText(password(0)), "");
    EXPECT_EQ(consumed(), 10 + 4 + 1 + 2);
    m_pDevice->DeleteUserDataList();
    EXPECT_EQ(elementCount(hCallbacks), 0u);
}

TEST_F(DeviceBaseUserData, CreateTakesFirstFreeSlotWithMode7)
{
    build(
        v2Image(concat({v2Record("a", "1", 3), v2Record("b", "2", 3), v2Record("c", "3", 3), v2Record("d", "4", 3)})));
    ASSERT_EQ(deleteEntry(2), 0);
    ASSERT_EQ(createEntry(), 0);
    EXPECT_EQ(nameOf(entry(2)), "Entry2");
    EXPECT_EQ(readInt(access(2)), 7);
    EXPECT_EQ(readInt(validated(2)), 0);
    EXPECT_EQ(readText(name(2)), "");
    EXPECT_EQ(dictionaryValuesOf(access(2)), (std::vector<int32_t>{7, 3}));
    EXPECT_TRUE(isWritable(access(2)));

    ParamRecord user{};
    user.type = prtPointer;
    user.value.ptrRep = m_pDevice.get();
    ParamRecord out{};
    out.type = prtInt;
    ASSERT_EQ(DeviceBase::CreateUserDataEntryStub(0, 0, &user, 1, &out, 1), 0);
    EXPECT_EQ(out.value.hObj, entry(4));
    EXPECT_EQ(nameOf(entry(4)), "Entry4");
    EXPECT_EQ(consumed(), 10 + 3 * (1 + 1 + 4) + 2 * (4 + 1));
}

struct NameCase
{
    const char* name;
    const char* text;
    bool accepted;
};

class DeviceBaseUserDataNames : public DeviceBaseUserData, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(DeviceBaseUserDataNames, RefusesNamesStartingWithExclamationMark)
{
    writeDebugFlags(
        "<DebugWriterList><DebugWriter name=\"F3-007\" flags=\"1000\" outputmask=\"10\"/></DebugWriterList>");
    TestDeviceConfig config;
    config.serial = "S9";
    m_pDevice = std::make_unique<TestDevice>(m_hDeviceList, config);
    build(Bytes(512, 0));
    ASSERT_EQ(createEntry(), 0);
    const int code = writeTextAsUser(name(0), GetParam().text);
    if (GetParam().accepted) {
        EXPECT_EQ(code, 0);
        EXPECT_EQ(readText(name(0)), GetParam().text);
    } else {
        EXPECT_EQ(code, -2038);
        EXPECT_EQ(readText(name(0)), "");
        EXPECT_EQ(systemLogLinesWith("ValidateUserData(").size(), 1u);
        EXPECT_EQ(systemLogLinesWith("): Validation failed for Entry0(Property Name). The value passed to this "
                                     "property is not allowed to start with any of these characters: !.\n")
                      .size(),
                  1u);
    }
    if (GetParam().accepted) {
        EXPECT_TRUE(systemLogLinesWith("ValidateUserData(").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceBaseUserDataNames,
                         ::testing::Values(NameCase{"LeadingMark", "!x", false}, NameCase{"InnerMark", "a!b", true},
                                           NameCase{"Empty", "", true}, NameCase{"Plain", "calib", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceBaseUserData, TypedPasswordProtectsEntryAfterWrite)
{
    build(Bytes(512, 0));
    ASSERT_EQ(createEntry(), 0);
    ASSERT_EQ(writeTextAsUser(name(0), "cal"), 0);
    ASSERT_EQ(writeTextAsUser(password(0), "pw"), 0);
    EXPECT_EQ(readText(password(0)), "");
    EXPECT_EQ(consumed(), 10 + 3 + 4 + 1 + 2);
    ASSERT_EQ(writeToHardware(), 0);

    const std::vector<UserDataRecord> records = writtenRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "cal");
    EXPECT_EQ(records[0].password.view(), "pw");
    EXPECT_EQ(records[0].access, 7);

    // The write changes a value of "Entries", which runs the handler.
    EXPECT_EQ(readInt(validated(0)), 1);
    EXPECT_FALSE(isWritable(access(0)));
    EXPECT_TRUE(isWritable(name(0)));
    ASSERT_EQ(writeTextAsUser(password(0), "wrong"), 0);
    EXPECT_FALSE(isWritable(name(0)));
    EXPECT_FALSE(isWritable(data(0)));
    EXPECT_EQ(writeTextAsUser(name(0), "changed"), -2004);
    ASSERT_EQ(writeTextAsUser(password(0), "pw"), 0);
    EXPECT_TRUE(isWritable(name(0)));
    EXPECT_TRUE(isWritable(data(0)));
}

TEST_F(DeviceBaseUserData, ValidatedReadEntryNeverBecomesWritable)
{
    build(v2Image(concat({v2Record("ro", "x", 1), v2Record("rw", "y", 3)})));
    EXPECT_FALSE(isWritable(name(0)));
    EXPECT_FALSE(isWritable(data(0)));
    EXPECT_FALSE(isWritable(access(0)));
    EXPECT_EQ(dictionaryValuesOf(access(0)), (std::vector<int32_t>{5, 6, 1, 2, 7, 3}));
    ASSERT_EQ(writeTextAsUser(password(0), "anything"), 0);
    EXPECT_FALSE(isWritable(name(0)));
    // Without a password bit the stored password is empty: writable until something is typed.
    EXPECT_TRUE(isWritable(name(1)));
    EXPECT_FALSE(isWritable(access(1)));
}

TEST_F(DeviceBaseUserData, DeleteNeedsTypedPassword)
{
    build(v2Image(concat({v2Record("p", "x", 7, "secret"), v2Record("q", "y", 3)})));
    kelvaneSetLastError(-1, "before");
    EXPECT_EQ(deleteEntry(0), -2128);
    ASSERT_EQ(writeTextAsUser(password(0), "secreT"), 0);
    EXPECT_EQ(deleteEntry(0), -2128);
    ASSERT_EQ(writeTextAsUser(password(0), "secre"), 0);
    EXPECT_EQ(deleteEntry(0), -2128);
    EXPECT_TRUE(exists(entry(0)));
    EXPECT_EQ(lastError().code, -1);
    EXPECT_EQ(lastError().text, "before");

    ASSERT_EQ(writeTextAsUser(password(0), "secret"), 0);
    EXPECT_EQ(deleteEntry(0), 0);
    EXPECT_FALSE(exists(entry(0)));
    EXPECT_EQ(consumed(), 10 + 1 + 1 + 4);
    ASSERT_EQ(createEntry(), 0);
    EXPECT_EQ(nameOf(entry(0)), "Entry0");
    // The new entry in the slot does not inherit the typed password.
    EXPECT_EQ(consumed(), 10 + 1 + 1 + 4 + 4 + 1);
}

TEST_F(DeviceBaseUserData, DeleteReportsBadIndexAndParameters)
{
    build(v2Image(concat({v2Record("a", "1", 3), v2Record("b", "2", 3)})));
    EXPECT_EQ(deleteEntry(2), -2112);
    EXPECT_EQ(lastError().code, -2112);
    EXPECT_EQ(lastError().text, "Invalid user data entry index(2)");

    ParamRecord user{};
    user.type = prtPointer;
    user.value.ptrRep = m_pDevice.get();
    ParamRecord text{};
    text.type = prtString;
    ParamRecord index{};
    index.type = prtInt;
    EXPECT_EQ(DeviceBase::DeleteUserDataEntryStub(0, 0, &user, 1, nullptr, 0), -2113);
    EXPECT_EQ(DeviceBase::DeleteUserDataEntryStub(0, 0, &user, 1, nullptr, 1), -2112);
    EXPECT_EQ(DeviceBase::DeleteUserDataEntryStub(0, 0, &user, 1, &text, 1), -2112);
    EXPECT_EQ(DeviceBase::DeleteUserDataEntryStub(0, 0, nullptr, 0, &index, 1), -2111);
    ParamRecord nullDevice{};
    nullDevice.type = prtPointer;
    EXPECT_EQ(DeviceBase::DeleteUserDataEntryStub(0, 0, &nullDevice, 1, &index, 1), -2111);
    EXPECT_EQ(DeviceBase::WriteUserDataToHardwareStub(0, 0, &text, 1, nullptr, 0), -2111);
    EXPECT_TRUE(exists(entry(0)));
    EXPECT_TRUE(exists(entry(1)));
}

struct MemoryCase
{
    const char* name;
    int memoryBytes;
};

class DeviceBaseUserDataMemory : public DeviceBaseUserData, public ::testing::WithParamInterface<MemoryCase>
{
};

TEST_P(DeviceBaseUserDataMemory, WriteWithoutRoomForHeaderIsNotAvailable)
{
    m_pDevice->m_userDataMemoryBytes = GetParam().memoryBytes;
    build(Bytes(static_cast<size_t>(GetParam().memoryBytes), 0));
    EXPECT_EQ(readInt(at(5)), GetParam().memoryBytes);
    EXPECT_EQ(elementCount(at(0)), 0u);
    EXPECT_EQ(writeToHardware(), -2127);
    EXPECT_TRUE(m_pDevice->m_writtenImages.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceBaseUserDataMemory,
                         ::testing::Values(MemoryCase{"NoMemory", 0}, MemoryCase{"OneByte", 1},
                                           MemoryCase{"ElevenBytes", 11}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceBaseUserData, TooMuchDataWritesNothing)
{
    build(v2Image(concat({v2Record("a", std::string(200, 'x'), 3), v2Record("b", std::string(200, 'y'), 3)})));
    ASSERT_EQ(createEntry(), 0);
    ASSERT_EQ(writeTextAsUser(data(2), std::string(100, 'z')), 0);
    writeInt(validated(0), 0);
    EXPECT_EQ(writeToHardware(), 0);
    EXPECT_TRUE(m_pDevice->m_writtenImages.empty());
    EXPECT_EQ(readInt(m_pDevice->hwUpdateResultEntry()), 9);
    EXPECT_EQ(readInt(validated(0)), 1);
    EXPECT_EQ(readInt(validated(1)), 1);
    EXPECT_EQ(readInt(validated(2)), 0);
}

TEST_F(DeviceBaseUserData, AbsentDeviceWritesNothing)
{
    build(v2Image(v2Record("a", "1", 3)));
    writeInt(m_pDevice->stateEntry(), 0);
    EXPECT_EQ(writeToHardware(), 0);
    EXPECT_TRUE(m_pDevice->m_writtenImages.empty());
    EXPECT_EQ(readInt(m_pDevice->hwUpdateResultEntry()), 10);
}

TEST_F(DeviceBaseUserData, WrittenImageReadsBackAsEntries)
{
    build(v2Image(concat({v2Record("first", "1", 3), v2Record("second", std::string(300, 'd'), 5, "k")})));
    ASSERT_EQ(createEntry(), 0);
    ASSERT_EQ(writeTextAsUser(name(2), "third"), 0);
    ASSERT_EQ(writeToHardware(), 0);
    ASSERT_EQ(m_pDevice->m_writtenImages.size(), 1u);
    EXPECT_EQ(m_pDevice->m_writtenImages[0].size(), 512u);
    const std::vector<UserDataRecord> records = writtenRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].name, "first");
    EXPECT_EQ(records[1].data, std::string(300, 'd'));
    EXPECT_EQ(records[1].password.view(), "k");
    EXPECT_EQ(records[2].name, "third");
    EXPECT_EQ(records[2].access, 7);
    EXPECT_EQ(records[2].password.view(), "");
    EXPECT_EQ(readInt(validated(2)), 1);
    EXPECT_EQ(readInt(m_pDevice->hwUpdateResultEntry()), 0);
}

TEST_F(DeviceBaseUserData, DestroyedDeviceLeavesNoMethodsBehind)
{
    build(Bytes(512, 0));
    m_pDevice.reset();
    EXPECT_EQ(zvIsPropListValid(m_hUserDataList, 1), 0);
    const HOBJ hEntryList = listOf(m_hDeviceList);
    EXPECT_TRUE(exists(hEntryList & ~kIndexMask));
}

TEST_F(DeviceBaseUserData, RefreshAppliesFreshImageWhenAskedTo)
{
    build(v2Image(concat({v2Record("a", "1", 3), v2Record("b", "2", 3)})));
    const Bytes fresh = v2Image(v2Record("new", "n", 7, "pw"));
    m_pDevice->RefreshUserData(fresh.data(), fresh.size());
    EXPECT_EQ(readText(name(0)), "a");
    writeInt(at(1), 1);
    m_pDevice->RefreshUserData(fresh.data(), fresh.size());
    EXPECT_EQ(readText(name(0)), "new");
    EXPECT_EQ(readInt(access(0)), 7);
    EXPECT_FALSE(exists(entry(1)));
    EXPECT_FALSE(isWritable(name(0)));
    ASSERT_EQ(writeTextAsUser(password(0), "pw"), 0);
    EXPECT_TRUE(isWritable(name(0)));
}

} // namespace
} // namespace zv::test
