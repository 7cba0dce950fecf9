// The device information of a loaded description: the root element's vendor, model and version.
#include <genapi/GenApi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using namespace zv::GenApi;

// The attributes to put on the root element, and what the interface must then report. Missing
// texts are expected as empty strings and missing versions as 0.
struct DeviceInfoCase
{
    const char* name;
    const char* rootAttributes;
    const char* vendor;
    const char* model;
    uint16_t major;
    uint16_t minor;
    uint16_t subMinor;
};

class DeviceInfo : public ::testing::TestWithParam<DeviceInfoCase>
{
};

TEST_P(DeviceInfo, ComesFromTheRootElement)
{
    CNodeMapRef nodeMap;
    nodeMap._LoadXMLFromString(std::string("<RegisterDescription ") + GetParam().rootAttributes +
                               "><Port Name=\"Device\"/></RegisterDescription>");
    // The device information is a second interface of the node map object, so it is reached by a
    // cast that gives null if the object lacks it.
    auto* pInfo = dynamic_cast<IDeviceInfo*>(nodeMap._GetNodeMap());
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(pInfo->GetVendorName(), GetParam().vendor);
    EXPECT_EQ(pInfo->GetModelName(), GetParam().model);
    // No case expects 7, so a version that is left unwritten fails the test even where the
    // expected value is 0.
    uint16_t major = 7;
    uint16_t minor = 7;
    uint16_t subMinor = 7;
    pInfo->GetDeviceVersion(major, minor, subMinor);
    EXPECT_EQ(major, GetParam().major);
    EXPECT_EQ(minor, GetParam().minor);
    EXPECT_EQ(subMinor, GetParam().subMinor);
}

// 65535 is the largest value that fits and must survive, while 65536 is one too many and must not
// wrap or be cut down. "2x" shows that a number followed by other characters is not taken as 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceInfo,
    ::testing::Values(
        DeviceInfoCase{"Complete",
                       "VendorName=\"My-Cam 2\" ModelName=\"3D-Eye\" MajorVersion=\"4\" MinorVersion=\"12\" "
                       "SubMinorVersion=\"65535\"",
                       "My-Cam 2", "3D-Eye", 4, 12, 65535},
        DeviceInfoCase{"Missing", "", "", "", 0, 0, 0},
        // A version that is no plain number of 16 bits counts as none.
        DeviceInfoCase{"UnusableVersions",
                       "VendorName=\"V\" ModelName=\"M\" MajorVersion=\"-1\" MinorVersion=\"65536\" "
                       "SubMinorVersion=\"2x\"",
                       "V", "M", 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
