/*
 * Checks how write access to properties is switched, by the transport-layer lock and by the access
 * mode granted on the device. For the lock, the camera description is generated with a chosen
 * subset of the parameters, and the properties are found again through the positions the function
 * object recorded in m_tlParamIndex. For the access mode, the test writes the granted access into
 * the device list entry, calls the update and reads the flags of three properties of its own.
 */
#include "pelkanFuncFixture.h"

#include "gentlconsumer/DevicePelkan.h"
#include "kelvane/kelvane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zv::test {
// Named: the test program is built as one unit.
namespace layout_access {
namespace {

using namespace treecalls;
using treecalls::entryOf;

// Each parameter gets a four-byte register, numbered by its index: GevSCPSPacketSize, index 5, is
// at 0x700 + 20 = 0x714.
constexpr uint64_t kTLBase = 0x700;

// The ten transport-layer parameters the lock covers, in m_tlParamIndex order.
const std::vector<std::string> kTLParams = {"GevSCPInterfaceIndex",
                                            "GevSCPHostPort",
                                            "GevSCPSFireTestPacket",
                                            "GevSCPSDoNotFragment",
                                            "GevSCPSBigEndian",
                                            "GevSCPSPacketSize",
                                            "GevSCDA",
                                            "GevSCPD",
                                            "GevSCBW",
                                            "GevSCBWControl"};
// Indices into kTLParams. The lock throws if a mandatory parameter is absent, while 2, 3, 4, 8 and
// 9 may be missing.
const std::vector<size_t> kMandatory = {0, 1, 5, 6, 7};

// The register address depends on the index in kTLParams and not on the place in the subset, so
// leaving parameters out does not move the others.
std::string transportLayer(const std::vector<size_t>& present)
{
    std::string xml;
    std::string category = "<Category Name=\"TransportLayerControl\">";
    for (size_t i : present) {
        xml += intXml(kTLParams[i], kTLBase + 4 * i);
        category += "<pFeature>" + kTLParams[i] + "</pFeature>";
    }
    return xml + category + "</Category>";
}

class PelkanFuncAccessTest : public PelkanFuncTest
{
protected:
    TestPelkanFunc& buildWithTransportLayer(const std::vector<size_t>& present)
    {
        TestPelkanFunc& func = build(transportLayer(present));
        // The system lists must exist before the registration, which adds the transport-layer
        // entries to them.
        m_pDriver->createSystemLists();
        func.RegisterSystemSettings();
        return func;
    }

    HOBJ tlParam(const TestPelkanFunc& func, size_t i) const
    {
        // The transport-layer list is entry 14 below the system list. The recorded index is a
        // position inside it, so i must be a parameter that was present: for one not recorded it
        // is 0xFFFF.
        const HOBJ hTransportLayer = entryOf(firstEntryOf(m_pDriver->GetSystemList()), 14);
        return entryOf(firstEntryOf(hTransportLayer), func.m_tlParamIndex[i]);
    }
};

TEST_F(PelkanFuncAccessTest, LockTogglesWriteAccessOnEveryRecordedParameter)
{
    TestPelkanFunc& func = buildWithTransportLayer({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    // The lookups below rely on recorded indices, so a missing one ends the test with the
    // parameter's name.
    for (size_t i = 0; i < kTLParams.size(); ++i)
        ASSERT_NE(func.m_tlParamIndex[i], 0xFFFF) << kTLParams[i];
    func.SetTLParamsLocked(true);
    for (size_t i = 0; i < kTLParams.size(); ++i)
        EXPECT_FALSE(hasFlag(tlParam(func, i), cfWriteAccess)) << kTLParams[i];
    func.SetTLParamsLocked(false);
    for (size_t i = 0; i < kTLParams.size(); ++i)
        EXPECT_TRUE(hasFlag(tlParam(func, i), cfWriteAccess)) << kTLParams[i];
}

TEST_F(PelkanFuncAccessTest, LockSkipsTheOptionalParametersNotRecorded)
{
    TestPelkanFunc& func = buildWithTransportLayer(kMandatory);
    func.SetTLParamsLocked(true);
    for (size_t i : kMandatory)
        EXPECT_FALSE(hasFlag(tlParam(func, i), cfWriteAccess)) << kTLParams[i];
    // Locked already: nothing changes a second time.
    func.SetTLParamsLocked(true);
    // One unlock undoes two locks: the lock is a state and not a count.
    func.SetTLParamsLocked(false);
    for (size_t i : kMandatory)
        EXPECT_TRUE(hasFlag(tlParam(func, i), cfWriteAccess)) << kTLParams[i];
}

TEST_F(PelkanFuncAccessTest, AMissingMandatoryParameterThrows)
{
    // Index 7, GevSCPD, is missing. Registration accepts that, and the lock is what throws.
    TestPelkanFunc& func = buildWithTransportLayer({0, 1, 5, 6});
    EXPECT_THROW(func.SetTLParamsLocked(true), Ezv);
}

// The parameter is the access mode written as granted, from 0 to 4.
class PelkanFuncAutoControlAccessTest : public PelkanFuncTest, public ::testing::WithParamInterface<int32_t>
{
};

TEST_P(PelkanFuncAutoControlAccessTest, WriteAccessOnlyForControlAndExclusive)
{
    TestPelkanFunc& func = build("");
    // This list stands outside the driver's lists, so the test deletes it itself at the end.
    const HOBJ hRoot = CComponentAccessor(0).createList("AutoControlAccess", 0, cfReadAccess | cfWriteAccess);
    std::vector<HOBJ> props;
    for (uint32_t i = 0; i < 3; ++i) {
        // Mode0 starts writable and the other two do not. The refusing modes must therefore take
        // access away from the first, and the granting modes must give it to the rest.
        props.push_back(registerProp(listOf(hRoot), ("Mode" + std::to_string(i)).c_str(), kTypeInt32,
                                     cfReadAccess | (i == 0 ? cfWriteAccess : 0), i));
    }
    const HOBJ hGranted =
        entryOf(firstEntryOf(func.GetDevicePelkan()->GetDeviceListEntry()), DevicePelkan::eiGrantedAccess);
    // Writing the mode into the device list entry stands in for opening the device in that mode.
    writeInt32(hGranted, GetParam());
    EXPECT_EQ(func.UpdateAutoControlAccess(props[0], props[1], props[2]), 0);
    // Modes 3 and 4 are control and exclusive access. With 0, 1 or 2 all three properties end up
    // read-only.
    const bool expected = GetParam() == 3 || GetParam() == 4;
    for (HOBJ hProp : props)
        EXPECT_EQ(hasFlag(hProp, cfWriteAccess), expected);
    CComponentAccessor(hRoot).deleteList();
}

INSTANTIATE_TEST_SUITE_P(Modes, PelkanFuncAutoControlAccessTest, ::testing::Values(0, 1, 2, 3, 4));

} // namespace
} // namespace layout_access
} // namespace zv::test
