// The device information record, the in-use query, the driver list and the driver handle.
#include "quandorTestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace quandortest {
namespace {

constexpr size_t kRecordSize = 200;

class DeviceInfo : public QuandorTest
{
protected:
    // One device of zvArdex with the description; its handle.
    int32_t initWithDevice(const std::string& description)
    {
        installPlugin("ardex_1_4_2");
        setKnob("zvArdex", "DEVICES", description.c_str());
        init();
        return devices().at(0);
    }
    std::vector<char> readRecord(int32_t hDev, size_t size, int* pResult, size_t* pSize)
    {
        std::vector<char> buffer(size, '\x55');
        *pSize = size;
        *pResult = DMR_GetDeviceInfoEx(hDev, 0, buffer.data(), pSize);
        return buffer;
    }
};

int32_t intAt(const std::vector<char>& buffer, size_t offset)
{
    int32_t value = 0;
    std::memcpy(&value, buffer.data() + offset, sizeof(value));
    return value;
}

std::string textAt(const std::vector<char>& buffer, size_t offset, size_t length = 38)
{
    return std::string(buffer.data() + offset, length);
}

std::string padded(const std::string& text)
{
    return text + std::string(38 - text.size(), '\0');
}

TEST_F(DeviceInfo, RecordHasFieldsAtTheirOffsets)
{
    const int32_t hDev = initWithDevice("SER1,Fam,Prod,42,FamName,ModName");
    int result = 0;
    size_t size = 0;
    const std::vector<char> record = readRecord(hDev, kRecordSize, &result, &size);
    ASSERT_EQ(result, 0) << lastErrorText();
    EXPECT_EQ(size, kRecordSize);
    EXPECT_EQ(textAt(record, 0), padded("SER1"));
    EXPECT_EQ(textAt(record, 38), padded("Fam"));
    EXPECT_EQ(textAt(record, 76), padded("Prod"));
    EXPECT_EQ(intAt(record, 114), 100) << "the fake's firmware version of device 0";
    EXPECT_EQ(intAt(record, 118), 42);
    EXPECT_EQ(textAt(record, 122), padded("FamName"));
    EXPECT_EQ(textAt(record, 160), padded("ModName"));
    EXPECT_EQ(textAt(record, 198, 2), std::string(2, '\0'));
}

TEST_F(DeviceInfo, RecordNamesFallBackToFamilyAndProduct)
{
    const int32_t hDev = initWithDevice("SER1,Fam,Prod,42");
    int result = 0;
    size_t size = 0;
    const std::vector<char> record = readRecord(hDev, kRecordSize, &result, &size);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(textAt(record, 122), padded("Fam"));
    EXPECT_EQ(textAt(record, 160), padded("Prod"));
}

TEST_F(DeviceInfo, LongSerialFillsItsFieldWithoutTerminator)
{
    const std::string serial38(38, 'S');
    const int32_t hDev = initWithDevice(serial38 + "X,Fam,Prod,1");
    int result = 0;
    size_t size = 0;
    const std::vector<char> record = readRecord(hDev, kRecordSize, &result, &size);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(std::string(record.data(), 41), serial38 + "Fam") << "the family right behind";
}

struct CopySizeCase
{
    const char* name;
    size_t bufferSize;
    size_t copied;
};

class DeviceInfoCopySize : public DeviceInfo, public ::testing::WithParamInterface<CopySizeCase>
{
};

TEST_P(DeviceInfoCopySize, CopiesAtMostTheRecordAndZeroesTheRest)
{
    const int32_t hDev = initWithDevice("SER1,Fam,Prod,42");
    int result = 0;
    size_t size = 0;
    const std::vector<char> record = readRecord(hDev, GetParam().bufferSize, &result, &size);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(size, kRecordSize);
    std::vector<char> full(kRecordSize);
    size_t fullSize = kRecordSize;
    ASSERT_EQ(DMR_GetDeviceInfoEx(hDev, 0, full.data(), &fullSize), 0);
    EXPECT_TRUE(std::equal(record.begin(), record.begin() + GetParam().copied, full.begin()));
    for (size_t i = GetParam().copied; i < record.size(); ++i)
        ASSERT_EQ(record[i], '\0') << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceInfoCopySize,
                         ::testing::Values(CopySizeCase{"Smaller", 100, 100}, CopySizeCase{"Exact", 200, 200},
                                           CopySizeCase{"Larger", 300, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DeviceInfo, SmallerBufferLeavesTheRestAlone)
{
    const int32_t hDev = initWithDevice("SER1,Fam,Prod,42");
    std::vector<char> buffer(300, '\x55');
    size_t size = 100;
    ASSERT_EQ(DMR_GetDeviceInfoEx(hDev, 0, buffer.data(), &size), 0);
    EXPECT_EQ(buffer[100], '\x55');
}

TEST_F(DeviceInfo, SizesAndInvalidTypes)
{
    const int32_t hDev = initWithDevice("SER1,Fam,Prod,42");
    kelvaneSetLastError(-1, "before");
    int32_t value = 0;
    size_t size = 2;
    EXPECT_EQ(DMR_GetDeviceInfoEx(hDev, 1, &value, &size), DMR_INPUT_BUFFER_TOO_SMALL);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(lastErrorText(), "before");
    size = 0;
    EXPECT_EQ(DMR_GetDeviceInfoEx(hDev, 1, nullptr, &size), 0);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(DMR_GetDeviceInfoEx(hDev, 0, nullptr, &size), 0);
    EXPECT_EQ(size, kRecordSize);
    size = 4;
    EXPECT_EQ(DMR_GetDeviceInfoEx(hDev, 7, &value, &size), -2029);
    EXPECT_EQ(lastErrorText(), "Invalid/unsupported value for 'infoType'(7)");
    EXPECT_EQ(size, 4u);
    EXPECT_NE(newLog().find("DMR_GetDeviceInfoEx: Invalid/unsupported value for 'infoType'(7)(-2029)."),
              std::string::npos);
    EXPECT_EQ(DMR_GetDeviceInfoEx(hDev, 0, &value, nullptr), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pInfoSize'(NULL)");
    EXPECT_EQ(DMR_GetDeviceInfoEx(hDev + 1, 0, &value, &size), DMR_DEV_NOT_FOUND);
    EXPECT_EQ(lastErrorText(), "Device not found");
}

TEST_F(DeviceInfo, DriverListIsTheDriversEntry)
{
    const int32_t hDev = initWithDevice("SER1,Fam,Prod,42");
    int32_t hDriver = 0;
    size_t size = sizeof(hDriver);
    ASSERT_EQ(DMR_GetDeviceInfoEx(hDev, 2, &hDriver, &size), 0);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(static_cast<HOBJ>(hDriver), entryByName(listBehind(driversList()), "zvArdex"));
}

TEST_F(DeviceInfo, DriverHandleOfClosedDeviceAndNullPointer)
{
    const int32_t hDev = initWithDevice("SER1,Fam,Prod,42");
    int32_t hDrv = 0;
    EXPECT_EQ(DMR_GetDriverHandle(hDev, &hDrv), 0);
    EXPECT_EQ(hDrv, -1);
    EXPECT_EQ(DMR_GetDriverHandle(hDev, nullptr), DMR_INVALID_PARAMETER);
    EXPECT_EQ(lastErrorText(), "Invalid value for 'pHDrv'(NULL)");
}

} // namespace
} // namespace quandortest
