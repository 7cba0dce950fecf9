/*
 * Pins the answers CDeviceFuncObj gives when a device adds nothing of its own, then its work on
 * the component tree. The first half runs a table of calls, each on a fresh head, and folds every
 * outcome into one int to compare. The second half keeps one head per test and registers
 * properties in lists made for it. Order matters there: a transfer format enters the property's
 * dictionary only if the property was registered before the format was first offered.
 */
#include "driverframework/CDeviceFuncObj.h"

#include "DriverTestDoubles.h"
#include "TestDeviceHead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {
namespace {

// One row of the table: call runs an operation on the head and its int must equal expected. The
// name becomes part of the test's name, so it has to be unique and made of characters gtest
// accepts there.
struct DefaultCase
{
    const char* name;
    std::function<int(CDeviceFuncObj&)> call;
    int expected;
};

class CDeviceFuncObjDefault : public ::testing::TestWithParam<DefaultCase>
{
};

TEST_P(CDeviceFuncObjDefault, AnswersLikeADeviceWithoutTheFeature)
{
    TestDeviceHead head;
    EXPECT_EQ(GetParam().call(head), GetParam().expected);
}

// Checks the query's result code on the way and hands the count on as the int the table compares.
// A call through a member pointer still dispatches virtually.
int countOf(int (CDeviceFuncObj::*pQuery)(uint32_t&), CDeviceFuncObj& head, int expectedResult)
{
    // A start value no row expects: a query that reported success without writing count would give
    // 57005 instead of 1024 or 0.
    uint32_t count = 0xDEAD;
    EXPECT_EQ((head.*pQuery)(count), expectedResult);
    return static_cast<int>(count);
}

// The qualified form head.CDeviceFuncObj::X() switches virtual dispatch off, so those rows reach
// the base class body even if the head overrides X. Rows without the qualifier take what the
// head's own type provides.
INSTANTIATE_TEST_SUITE_P(
    Operations, CDeviceFuncObjDefault,
    ::testing::Values(
        DefaultCase{"StartAcquisition", [](CDeviceFuncObj& head) { return head.CDeviceFuncObj::StartAcquisition(); },
                    -2127},
        DefaultCase{"StopAcquisition", [](CDeviceFuncObj& head) { return head.CDeviceFuncObj::StopAcquisition(); },
                    -2127},
        DefaultCase{"UpdateFirmware", [](CDeviceFuncObj& head) { return head.CDeviceFuncObj::UpdateFirmware(); },
                    -2126},
        DefaultCase{"VerifyFirmwareChecksum", [](CDeviceFuncObj& head) { return head.VerifyFirmwareChecksum(); },
                    -2126},
        DefaultCase{"DeviceControl",
                    [](CDeviceFuncObj& head) { return head.CDeviceFuncObj::DeviceControl(dcAbort, nullptr, 0); }, 0},
        DefaultCase{"QueryDeviceOption", [](CDeviceFuncObj& head) { return head.QueryDeviceOption(); }, 0},
        DefaultCase{"OnDigitalInputsRead",
                    [](CDeviceFuncObj& head) { return head.CDeviceFuncObj::OnDigitalInputsRead(INVALID_ID); }, 0},
        DefaultCase{"ExecuteDefectivePixelDataCommand",
                    [](CDeviceFuncObj& head) { return head.ExecuteDefectivePixelDataCommand(); }, 0},
        DefaultCase{"ReadDefectivePixelDataFromDevice",
                    [](CDeviceFuncObj& head) {
                        // The vectors only receive output; the row checks the result code.
                        std::vector<int32_t> x;
                        std::vector<int32_t> y;
                        return head.ReadDefectivePixelDataFromDevice(x, y);
                    },
                    -2127},
        DefaultCase{"WriteDefectivePixelDataToDevice",
                    [](CDeviceFuncObj& head) { return head.WriteDefectivePixelDataToDevice({1}, {2}); }, -2127},
        DefaultCase{"DefectivePixelMaxCount",
                    [](CDeviceFuncObj& head) { return countOf(&CDeviceFuncObj::GetDefectivePixelMaxCount, head, 0); },
                    1024},
        DefaultCase{"DeviceSpecificDefectivePixelCount",
                    [](CDeviceFuncObj& head) {
                        return countOf(&CDeviceFuncObj::GetDeviceSpecificDefectivePixelCount, head, 0);
                    },
                    0},
        DefaultCase{"IsDefectivePixelDataWritable",
                    [](CDeviceFuncObj& head) { return head.IsDefectivePixelDataWritable() ? 1 : 0; }, 0},
        DefaultCase{"IsDefectivePixelDataSupportedStoresFalse",
                    [](CDeviceFuncObj& head) {
                        // Starts as true to tell a stored false from an untouched flag: a stored
                        // false gives 0 + 0 = 0, an untouched one 0 + 2 = 2, and claimed support
                        // would add 1.
                        bool isWritable = true;
                        const bool isSupported = head.IsDefectivePixelDataSupported(&isWritable);
                        return (isSupported ? 1 : 0) + (isWritable ? 2 : 0);
                    },
                    0},
        DefaultCase{"IsDefectivePixelDataSupportedWithoutPointer",
                    [](CDeviceFuncObj& head) { return head.IsDefectivePixelDataSupported(nullptr) ? 1 : 0; }, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CDeviceFuncObj, IsTheDeviceStepOfAnUnidentifiedSensor)
{
    TestDeviceHead head;
    EXPECT_EQ(head.GetName(), "Device");
    EXPECT_EQ(head.GetSensorCode(), 0x11000u);
    EXPECT_EQ(head.GetTransferFormatProperty(), INVALID_ID);
    // The cast yields null unless the head's data for request 0 is a CDeviceFuncData or derives
    // from it.
    EXPECT_NE(dynamic_cast<CDeviceFuncObj::CDeviceFuncData*>(head.GetData(0)), nullptr);
}

class CDeviceFuncObjTree : public CAccessorTreeTest
{
protected:
    HOBJ addTestList(const std::string& name) { return CComponentAccessor(m_hTest).createList(name, 0, kReadWrite); }

    // Remembers the registered property between the calls of one test; gtest builds a new fixture,
    // and so a new head, for the next.
    TestDeviceHead m_head;
};

TEST_F(CDeviceFuncObjTree, TransferPixelFormatIsRegisteredOnce)
{
    const HOBJ hList = addTestList("Device");
    const HOBJ hProp = m_head.RegisterTransferPixelFormatProperty(hList, 3);
    ASSERT_NE(hProp, INVALID_ID);
    // The low 16 bits of a handle are the entry's index in its list.
    EXPECT_EQ(hProp & 0xFFFFu, 3u);
    // The second call asks for position 5 but gets the existing property at 3 back, and the list
    // keeps one entry.
    EXPECT_EQ(m_head.RegisterTransferPixelFormatProperty(hList, 5), hProp);
    EXPECT_EQ(elementCount(hList), 1u);
    EXPECT_EQ(nameOf(hProp), "PixelFormat");
    EXPECT_EQ(queryParam(hProp, pidFlags).value.uintRep, 7u);
    EXPECT_EQ(readInt(hProp), -1);
    EXPECT_EQ(dictionaryOf(hProp), (std::vector<std::pair<std::string, int32_t>>{{"Auto", -1}}));
    EXPECT_EQ(m_head.GetTransferFormatProperty(), hProp);
}

TEST_F(CDeviceFuncObjTree, TransferPixelFormatIsRegisteredAgainWhenItWasDeleted)
{
    const HOBJ hFirstList = addTestList("First");
    m_head.RegisterTransferPixelFormatProperty(hFirstList, 0);
    // The property goes with its list while the head still holds the old handle, so the next
    // registration has to notice that the handle is dead.
    ASSERT_TRUE(CComponentAccessor(hFirstList).deleteList());
    const HOBJ hSecondList = addTestList("Second");
    const HOBJ hProp = m_head.RegisterTransferPixelFormatProperty(hSecondList, 0);
    EXPECT_TRUE(exists(hProp));
    // The upper 16 bits tell the list a component belongs to, so equal values show the property
    // was made in the second list.
    EXPECT_EQ(listOf(hSecondList) & 0xFFFF0000u, hProp & 0xFFFF0000u);
}

TEST_F(CDeviceFuncObjTree, TransferFormatEntersEachFormatOnce)
{
    const HOBJ hProp = m_head.RegisterTransferPixelFormatProperty(addTestList("Device"), 0);
    m_head.AddTransferPixelFormat(ibpfMono8);
    m_head.AddTransferPixelFormat(ibpfMono8);
    m_head.AddTransferPixelFormat(ibpfMono16);
    EXPECT_EQ(dictionaryOf(hProp),
              (std::vector<std::pair<std::string, int32_t>>{{"Auto", -1}, {"Mono8", 1}, {"Mono16", 2}}));
}

TEST_F(CDeviceFuncObjTree, FormatOfferedBeforeThePropertyIsNeverEntered)
{
    // No property exists yet, so nothing is entered, but the offer still counts: the same format
    // is not entered after the registration either.
    m_head.AddTransferPixelFormat(ibpfMono16);
    const HOBJ hProp = m_head.RegisterTransferPixelFormatProperty(addTestList("Device"), 0);
    m_head.AddTransferPixelFormat(ibpfMono16);
    EXPECT_EQ(dictionaryOf(hProp), (std::vector<std::pair<std::string, int32_t>>{{"Auto", -1}}));
}

TEST_F(CDeviceFuncObjTree, ImageRequestTimeoutHasItsLimitsAndLooks)
{
    const HOBJ hProp = CDeviceFuncObj::RegisterImageRequestTimeoutProperty(addTestList("Device"), 2);
    EXPECT_EQ(hProp & 0xFFFFu, 2u);
    EXPECT_EQ(nameOf(hProp), "ImageRequestTimeout_ms");
    EXPECT_EQ(queryParam(hProp, pidFlags).value.uintRep, 7u);
    EXPECT_EQ(CComponentAccessor(hProp).getStringParam(pidFormatString), "%d ms");
    EXPECT_EQ(queryParam(hProp, pidVisibility).value.uintRep, static_cast<uint32_t>(cvExpert));
    EXPECT_EQ(queryParam(hProp, pidRepresentation).value.uintRep, static_cast<uint32_t>(crLogarithmic));
    EXPECT_EQ(readInt(hProp), 0);
    ZvValSlot slot{};
    ZvValBufferView view{1, 1, &slot};
    // Negative value indices answer limits instead of values: -1 the maximum, -2 the minimum.
    const std::pair<int, int32_t> limits[] = {{-1, 2147483647}, {-2, 0}, {-3, 1}};
    for (const auto& [index, value] : limits) {
        ASSERT_EQ(zvPropGetVal(hProp, &view, index, 1), 0);
        EXPECT_EQ(slot.intVal, value) << "limit " << index;
    }
    // One below the minimum 0, so the write has to be refused.
    slot.intVal = -1;
    EXPECT_NE(zvPropSetVal(hProp, &view, 0, 1, nullptr, 0, 1), 0);
    EXPECT_NE(CComponentAccessor(hProp).getStringParam(pidDocString).find("A timeout of 0 never elapses."),
              std::string::npos);
}

// Serves as a handler to create, attach and delete; no check depends on what it answers.
int answerOne(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    return 1;
}

TEST_F(CDeviceFuncObjTree, CallbackOfASlotIsCreatedOnceAndDeletedWithTheHead)
{
    uint64_t hDigitalInputs = 0;
    {
        // A separate head instead of m_head, so that its destructor runs at the end of this block,
        // before the final delete.
        TestDeviceHead head;
        hDigitalInputs = head.CreateCallback(CDeviceFuncObj::TCallbackSlot::DigitalInputs, answerOne);
        EXPECT_EQ(head.CreateCallback(CDeviceFuncObj::TCallbackSlot::DigitalInputs, answerOne), hDigitalInputs);
        const uint64_t hAuxiliary = head.CreateCallback(CDeviceFuncObj::TCallbackSlot::Auxiliary, answerOne);
        EXPECT_NE(hAuxiliary, hDigitalInputs);
        const HOBJ hProp = addProp(addTestList("Inputs"), "DigitalInput", 1);
        // The callback is still attached to a property when the head goes, so the clean-up is
        // tried on one in use.
        EXPECT_EQ(zvCompAttachCallback(hProp, hDigitalInputs, 1), 0);
    }
    // The head deleted it: deleting it again fails.
    EXPECT_NE(zvCompDeleteCallback(hDigitalInputs, 1), 0);
}

} // namespace
} // namespace zv::test
