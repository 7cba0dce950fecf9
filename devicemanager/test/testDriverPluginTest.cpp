// The request plug-in as the device manager loads it.
#include "testDriverPluginFixture.h"

namespace quandortest {
namespace {

// Opens the plug-in's device, then checks that its driver is listed, that the device handle leads
// back to the same driver handle, and that the driver's list holds both named entries.
TEST_F(TestDriverPluginTest, InitListsItsDeviceAndOpenBindsTheRequestMethods)
{
    ASSERT_NE(open(), -1);
    std::string found;
    for (const std::string& name : driverNames())
        found += name + " ";
    EXPECT_NE(found.find("virelo"), std::string::npos) << found;
    int32_t hDrv = -1;
    EXPECT_EQ(DMR_GetDriverHandle(m_hDev, &hDrv), 0);
    EXPECT_EQ(hDrv, m_hDrv);
    for (const char* name : {"Methods", "ImagingSubsystem"})
        EXPECT_NE(entryByName(listBehind(static_cast<HOBJ>(m_hDrv)), name), INVALID_ID) << name;
}

} // namespace
} // namespace quandortest
