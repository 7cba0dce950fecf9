/*
 * Checks how a caught exception is turned into two lines of text, one for the error and one for
 * its origin. Each row holds a callable that throws; reportOf runs it, catches whatever comes out
 * and asks for the report while the exception is still being handled. The test then compares both
 * lines as UTF-8.
 */
#include "exceptionReport.h"

#include "Vexlor_CPP/Vexlor_riruvur.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace {

ExceptionReport reportOf(const std::function<void()>& thrower)
{
    try {
        thrower();
    } catch (...) {
        // The function takes no argument and works on the exception in flight, so it has to be
        // called inside the handler.
        return reportCurrentException();
    }
    // Reached when the callable returns normally. ADD_FAILURE does not leave the function, so an
    // empty report still has to be returned.
    ADD_FAILURE() << "nothing thrown";
    return {};
}

struct ReportCase
{
    const char* name;
    std::function<void()> thrower;
    const char* errorLine;
    const char* originLine;
};
class ExceptionReportLines : public ::testing::TestWithParam<ReportCase>
{
};

TEST_P(ExceptionReportLines, NameTextCodeAndOrigin)
{
    const ExceptionReport report = reportOf(GetParam().thrower);
    EXPECT_EQ(report.errorLine.utf8_string(), GetParam().errorLine);
    EXPECT_EQ(report.originLine.utf8_string(), GetParam().originLine);
}

// The first row carries a function name and a line, which give "readS (line: 77)". The other two
// carry no origin and fall back to "an event handler". The thrown int is not a std::exception, so
// it has neither text nor type name to show.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExceptionReportLines,
    ::testing::Values(ReportCase{"ObjectApi",
                                 [] {
                                     Vexlor::acquire::ExceptionFactory::raiseException("readS", 77, DMR_DEV_NOT_FOUND,
                                                                                       "Device not found");
                                 },
                                 "\nDevice not found(DMR_DEV_NOT_FOUND)\n", "Error origin: readS (line: 77).\n"},
                      ReportCase{"StandardLibrary", [] { throw std::out_of_range("index 9"); },
                                 "\nindex 9(std::out_of_range)\n", "Error origin: an event handler.\n"},
                      ReportCase{"Anything", [] { throw 42; }, "\nunknown exception(unknown)\n",
                                 "Error origin: an event handler.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
