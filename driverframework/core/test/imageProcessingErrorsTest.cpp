#include "driverframework/imageProcessingErrors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/Exceptions.h"
#include "falcrum/falcrum.h"

namespace zv::test {
namespace {

struct ThrowCase
{
    const char* name;
    std::function<void()> thrower;
    const char* expected;
};

class ImageProcessingErrorsThrow : public ::testing::TestWithParam<ThrowCase>
{
};

TEST_P(ImageProcessingErrorsThrow, RaisesImageProcessingWithTheText)
{
    try {
        GetParam().thrower();
        FAIL() << "no exception";
    } catch (const EImageProcessing& e) {
        EXPECT_EQ(e.getErrorCode(), -4002);
        EXPECT_EQ(e.getErrorString(), GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageProcessingErrorsThrow,
    ::testing::Values(
        ThrowCase{"WithoutInformation", [] { ThrowImageProcessingException("Src", ""); },
                  "'Src' raised an internal exception (additional information: none)"},
        ThrowCase{"WithInformation",
                  [] { ThrowImageProcessingException("Src", "Either source or destination pointer is null"); },
                  "'Src' raised an internal exception (additional information: Either source or destination "
                  "pointer is null)"},
        ThrowCase{"PrimitiveStatus",
                  [] {
                      const IppStatus status = ippiCopy_8u_C1R(nullptr, 1, nullptr, 1, IppiSize{1, 1});
                      ThrowImageProcessingExceptionWithCode("Src", status, "(ippiCopy_8u_C1R)");
                  },
                  "'Src' raised an internal exception (errorCode: -8, additional information: (ippiCopy_8u_C1R))"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test
