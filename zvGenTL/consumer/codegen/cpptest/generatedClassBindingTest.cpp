/*
 * Checks a generated wrapper class against a live property tree. Before each test the fixture's
 * list is built below the "Base" setting of a test device; the test then binds BindingFeatures to
 * that device and compares its members with the fixture's constants and with the C interface.
 */
#include "bindingFixture.h"
#include "vexlorTestEnvironment.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam_Riruvur_Binding_1.h"

#include <gtest/gtest.h>

#include <string>

namespace {

namespace generated = Vexlor::acquire::GenICam::Riruvur_Binding_1;
namespace fixture = zv::bindingfixture;

class GeneratedClassBinding : public vexlortest::VexlorTest
{
protected:
    void SetUp() override
    {
        VexlorTest::SetUp();
        vexlortest::va::Device& dev = testDevice();
        m_pDev = &dev;
        const int hBase =
            vexlortest::va::DeviceComponentLocator(m_pDev, vexlortest::va::dmltSetting, "Base").searchBase();
        // The generated constructor looks components up when it runs, so the list must exist
        // before a test creates BindingFeatures.
        m_hList = fixture::build(static_cast<HOBJ>(hBase));
    }
    // Reads the component of that name below the fixture's list as the C interface does.
    int64_t readI64(const std::string& name)
    {
        const int hObj = static_cast<int>(zv::CComponentAccessor(m_hList).findComponent(name));
        int64_t value = 0;
        // A failed read is reported with the name but does not stop the test.
        EXPECT_EQ(OBJ_GetI64(hObj, &value, 0), 0) << name;
        return value;
    }

    vexlortest::va::Device* m_pDev = nullptr;
    HOBJ m_hList = INVALID_ID;
};

TEST_F(GeneratedClassBinding, BindsEveryMemberToItsFeature)
{
    generated::BindingFeatures features(m_pDev);
    EXPECT_TRUE(features.width.isValid());
    EXPECT_TRUE(features.pixelFormat.isValid());
    EXPECT_TRUE(features.gainRaw.isValid());
    EXPECT_TRUE(features.acquisitionStart.isValid());
    EXPECT_TRUE(features.deviceName.isValid());

    EXPECT_EQ(features.width.read(), fixture::kWidth);
    EXPECT_EQ(features.width.read(), readI64("Width"));
    EXPECT_EQ(features.pixelFormat.read(), generated::PixelFormat_RGB8);
    EXPECT_DOUBLE_EQ(features.gainRaw.read(), fixture::kGain);
    EXPECT_EQ(features.deviceName.read(), fixture::kDeviceName);
    EXPECT_EQ(features.acquisitionStart.call(), 7);

    // Writing through the class and reading back through the C interface shows that the member
    // refers to the tree's own component.
    features.pixelFormat.write(generated::PixelFormat_Mono8);
    EXPECT_EQ(readI64("PixelFormat"), generated::PixelFormat_Mono8);
}

} // namespace
