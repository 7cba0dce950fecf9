// Every class of the object API is instantiated here: the templates for every type the API uses them with, and
// every exception class through the code that raises it.
#include "vexlorTestEnvironment.h"

#include "Vexlor_CPP/Vexlor_riruvur_GenICam_FileStream.h"
#include "Vexlor_CPP/Vexlor_riruvur_helper.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Vexlor {
namespace acquire {
template class EnumPropertyI<int>;
template class EnumPropertyI<TImageRequestControlMode>;
template class EnumPropertyI<TAcquisitionMode>;
template class EnumPropertyI<TBoolean>;
template class EnumPropertyI<TImageProcessingMode>;
template class EnumPropertyI<TImageProcessingOptimization>;
template class EnumPropertyI<TImageProcessingResult>;
template class EnumPropertyI<TRequestResult>;
template class EnumPropertyI<TRequestState>;
template class EnumPropertyI<TPayloadType>;
template class EnumPropertyI<TCameraOutput>;
template class EnumPropertyI<TRequestImageMemoryMode>;
template class EnumPropertyI<TImageBufferPixelFormat>;
template class EnumPropertyI<TBayerMosaicParity>;
template class EnumPropertyI<TDeviceClass>;
template class EnumPropertyI<TDeviceCapability>;
template class EnumPropertyI<TDeviceState>;
template class EnumPropertyI<TDeviceLoadSettings>;
template class EnumPropertyI<TDeviceInterfaceLayout>;
template class EnumPropertyI<TAcquisitionStartStopBehaviour>;
template class EnumPropertyI<THWUpdateResult>;
template class EnumPropertyI<TDeviceAccessMode>;
template class EnumPropertyI<TDeviceAutoNegotiatePacketSizeMode>;
template class EnumPropertyI<TUserDataReconnectBehaviour>;
template class EnumPropertyI64<long long>;
template class EnumPropertyI64<TBayerMosaicParity>;
template class EnumPropertyI64<TBufferPartDataType>;
template class EnumPropertyF<double>;
template class GenICam::ODevFileStreamBuf<char>;
template class GenICam::IDevFileStreamBuf<char>;
template class GenICam::ODevFileStreamBase<char>;
template class GenICam::IDevFileStreamBase<char>;
} // namespace acquire
} // namespace Vexlor

namespace vexlortest {
namespace {

struct ClassCase
{
    const char* name;
    int code;
    std::function<bool(const va::VexlorRiruvurException&)> isOfClass;
};

#define ZV_CLASS_CASE(CLASS)                                                                                           \
    ClassCase                                                                                                          \
    {                                                                                                                  \
#CLASS, va::CLASS::kErrorCode, isA < va::CLASS>                                                                \
    }

class ExceptionClass : public VexlorTest, public ::testing::WithParamInterface<ClassCase>
{
};

TEST_P(ExceptionClass, IsWhatItsCodeRaises)
{
    const ClassCase& row = GetParam();
    const HOBJ hProp = addProperty(fixtureList(testDevice()), "Gain", tc::kTypeDouble);
    kelvaneSetLastError(row.code, "text");
    try {
        va::ExceptionFactory::raiseException("test", 1, row.code, static_cast<int>(hProp));
    } catch (const va::VexlorRiruvurException& e) {
        EXPECT_TRUE(row.isOfClass(e));
        EXPECT_EQ(e.getErrorCode(), row.code);
        EXPECT_FALSE(e.getErrorString().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Leaves, ExceptionClass,
    ::testing::Values(
        ZV_CLASS_CASE(ENotAList), ZV_CLASS_CASE(ENotAProperty), ZV_CLASS_CASE(ENotAMethod),
        ZV_CLASS_CASE(ENoReadRights), ZV_CLASS_CASE(ENoWriteRights), ZV_CLASS_CASE(ENoModifySizeRights),
        ZV_CLASS_CASE(EIncompatibleComponents), ZV_CLASS_CASE(EUnsupportedParameter), ZV_CLASS_CASE(ESizeMismatch),
        ZV_CLASS_CASE(EImplementationMissing), ZV_CLASS_CASE(EInvalidValue), ZV_CLASS_CASE(ETranslationTableCorrupted),
        ZV_CLASS_CASE(EValIDOutOfBounds), ZV_CLASS_CASE(ETranslationTableNotDefined), ZV_CLASS_CASE(EInvalidValueType),
        ZV_CLASS_CASE(EValTooLarge), ZV_CLASS_CASE(EValTooSmall), ZV_CLASS_CASE(EComponentNotFound),
        ZV_CLASS_CASE(EInvalidListID), ZV_CLASS_CASE(EComponentIDInvalid), ZV_CLASS_CASE(EListEntryOccupied),
        ZV_CLASS_CASE(ECantAccessData), ZV_CLASS_CASE(EMethodPtrInvalid), ZV_CLASS_CASE(EInvalidParameterList),
        ZV_CLASS_CASE(EInvalidInputParameter), ZV_CLASS_CASE(EInputBufferTooSmall), ZV_CLASS_CASE(EWrongParamCount),
        ZV_CLASS_CASE(EUnsupportedOperation), ZV_CLASS_CASE(ECantSerializeData), ZV_CLASS_CASE(EInvalidFileContent),
        ZV_CLASS_CASE(ECantAllocateNewList), ZV_CLASS_CASE(ECantRegisterComponent), ZV_CLASS_CASE(EValidationFailed)),
    [](const auto& info) { return std::string(info.param.name); });

#undef ZV_CLASS_CASE

} // namespace
} // namespace vexlortest
