/*
 * Checks the call that finds an object in a property-tree user record and runs one of its member
 * functions. Records without a usable object pointer must give an error code before anything is
 * called. With a good record the member's result comes back, and a library exception becomes an
 * error line in the object's log, the last error and a return code. CHandlerTarget is the object:
 * it counts calls, throws on request and records its log.
 */
#include "driverframework/ObjectHandlerCall.h"

#include "base/Exceptions.h"
#include "kelvane/kelvane.h"
#include "memMGRTestLog.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using zv::test::CRecordingLogWriter;

// An object whose members a property-tree method reaches through its user record.
class CHandlerTarget
{
public:
    const ILogMsgWriter& GetLogWriter() const { return m_log; }

    int Twice(int value) { return 2 * value; }
    // Takes no argument, unlike Twice, so both forms of member function are covered.
    int Count() { return ++m_calls; }
    int Fail(int) { throw zv::EInternalError("disk full"); }
    // Its text contains format sequences, which would be acted on if the text were ever used as a
    // format string.
    int FailWithPercent() { throw zv::EInternalError("100%s %n done"); }
    int FailOtherwise() { throw std::runtime_error("not of the hierarchy"); }

    CRecordingLogWriter m_log;
    int m_calls = 0;
};

// The record merely points to the object, so the object has to outlive it.
ParamRecord pointerRecord(void* pObject)
{
    ParamRecord record{};
    record.type = prtPointer;
    record.value.ptrRep = pObject;
    return record;
}

// A record that must be refused. A count of 0 also passes a null array instead of the record.
struct BadRecordsCase
{
    const char* name;
    int type;
    bool hasObject;
    size_t count;
};

class ObjectHandlerCallBadRecords : public ::testing::TestWithParam<BadRecordsCase>
{
};

TEST_P(ObjectHandlerCallBadRecords, ReturnsInvalidHandleWithoutCalling)
{
    CHandlerTarget target;
    ParamRecord record = pointerRecord(GetParam().hasObject ? &target : nullptr);
    // The type is replaced after the pointer was stored, so the wrong type alone must lead to the
    // refusal, although the pointer is good.
    record.type = static_cast<TParamRecordType>(GetParam().type);
    const ParamRecord* pRecords = GetParam().count ? &record : nullptr;
    EXPECT_EQ(zv::ObjectHandlerCall(&CHandlerTarget::Count, 0, pRecords, GetParam().count), -2111);
    // The error code is not enough: the member must not have run, and nothing may be logged.
    EXPECT_EQ(target.m_calls, 0);
    EXPECT_TRUE(target.m_log.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Records, ObjectHandlerCallBadRecords,
                         ::testing::Values(BadRecordsCase{"NoRecord", prtPointer, true, 0},
                                           BadRecordsCase{"IntegerRecord", prtInt, true, 1},
                                           BadRecordsCase{"HandleRecord", prtHandle, true, 1},
                                           BadRecordsCase{"NullPointer", prtPointer, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ObjectHandlerCall, PassesTheArgumentAndTheResult)
{
    CHandlerTarget target;
    const ParamRecord record = pointerRecord(&target);
    EXPECT_EQ(zv::ObjectHandlerCall(&CHandlerTarget::Twice, 21, &record, 1), 42);
    // The argument 7 is dropped for a member without parameters; the 1 is the call count.
    EXPECT_EQ(zv::ObjectHandlerCall(&CHandlerTarget::Count, 7, &record, 1), 1);
    EXPECT_EQ(target.m_calls, 1);
}

TEST(ObjectHandlerCall, TurnsAnExceptionIntoLogLastErrorAndCode)
{
    CHandlerTarget target;
    // Clears the last error, so the check below cannot pass on one left by an earlier test.
    kelvaneSetLastError(0, "");
    const ParamRecord record = pointerRecord(&target);
    EXPECT_EQ(zv::ObjectHandlerCall(&CHandlerTarget::Fail, 1, &record, 1), -2124);

    ASSERT_EQ(target.m_log.errors.size(), 1u);
    const std::string& line = target.m_log.errors[0];
    // rfind from position 0 matches at the very start of the line only. What stands between the
    // brackets is left open.
    EXPECT_EQ(line.rfind("ObjectHandlerCall(", 0), 0u) << line;
    EXPECT_NE(line.find("): disk full.\n"), std::string::npos) << line;

    int32_t code = 0;
    std::vector<char> text(256);
    size_t size = text.size();
    ASSERT_EQ(kelvaneGetLastError(&code, text.data(), &size), 0);
    EXPECT_EQ(code, -2124);
    EXPECT_STREQ(text.data(), "disk full");
}

TEST(ObjectHandlerCall, TextWithFormatCharactersIsNotAFormat)
{
    CHandlerTarget target;
    const ParamRecord record = pointerRecord(&target);
    EXPECT_EQ(zv::ObjectHandlerCall(&CHandlerTarget::FailWithPercent, 0, &record, 1), -2124);
    ASSERT_EQ(target.m_log.errors.size(), 1u);
    // The text must arrive unchanged: as a format, %s and %n would use arguments that were not
    // passed.
    EXPECT_NE(target.m_log.errors[0].find("): 100%s %n done.\n"), std::string::npos) << target.m_log.errors[0];
}

TEST(ObjectHandlerCall, OtherExceptionsPassThrough)
{
    CHandlerTarget target;
    const ParamRecord record = pointerRecord(&target);
    // std::runtime_error is not one of the library's exceptions, so it reaches the caller and
    // leaves no log line.
    EXPECT_THROW(zv::ObjectHandlerCall(&CHandlerTarget::FailOtherwise, 0, &record, 1), std::runtime_error);
    EXPECT_TRUE(target.m_log.errors.empty());
}

} // namespace
