// The feature change reports on a real tree: the TestDriver plug-in's setting with the fixture's properties.
#include "featureChangeReport.h"

#include "vexlorTestEnvironment.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

namespace va = Vexlor::acquire;
namespace tc = zv::treecalls;
using vexlortest::addProperty;

// Read callback that ignores its arguments and returns a non-zero result, which makes the read of
// the property it is attached to fail.
int refuseEveryRead(HOBJ, HOBJ, ParamRecord*, size_t, ParamRecord*, size_t)
{
    return 1;
}

// The English month names of the C library's own locale, for the test's scope.
class ScopedCTimeLocale
{
public:
    // Calling setlocale with nullptr only queries the name. The name is copied into a string
    // because the next setlocale call may overwrite the buffer it returned.
    ScopedCTimeLocale() : m_previous(std::setlocale(LC_TIME, nullptr)) { std::setlocale(LC_TIME, "C"); }
    ~ScopedCTimeLocale() { std::setlocale(LC_TIME, m_previous.c_str()); }
    // A copy would restore the locale a second time, possibly after another change, so copying is
    // ruled out.
    ScopedCTimeLocale(const ScopedCTimeLocale&) = delete;
    ScopedCTimeLocale& operator=(const ScopedCTimeLocale&) = delete;

private:
    std::string m_previous;
};

class FeatureChangeReport : public vexlortest::VexlorTest
{
protected:
    // Runs the base set-up before asking for the test device, then builds a list "Watched" that
    // holds one integer property "Gain" with the value 5. The tests expect these names and this
    // value in the reports.
    void SetUp() override
    {
        VexlorTest::SetUp();
        m_hList = fixtureList(testDevice(), "Watched");
        m_hGain = addProperty(m_hList, "Gain", tc::kTypeInt32);
        va::PropertyI(static_cast<int>(m_hGain)).write(5);
    }

    // 5 January 2024, 13:04:05 and 7 milliseconds: single-digit parts show whether the zero
    // padding works.
    const wxDateTime m_time{5, wxDateTime::Jan, 2024, 13, 4, 5, 7};
    HOBJ m_hList = 0;
    HOBJ m_hGain = 0;
};

TEST_F(FeatureChangeReport, DateTimeTextIsZeroPaddedWithTheAbbreviatedMonth)
{
    // The month abbreviation depends on LC_TIME, so the text can be compared only under a fixed
    // locale.
    const ScopedCTimeLocale english;
    EXPECT_EQ(BuildDateTimeString(m_time), "2024, Jan 05, 13:04:05:007");
    EXPECT_EQ(BuildDateTimeString(wxDateTime(31, wxDateTime::Dec, 987, 0, 0, 0, 999)), "0987, Dec 31, 00:00:00:999");
}

TEST_F(FeatureChangeReport, WithoutDetailsAPropertyGivesItsNameAndValueOnly)
{
    EXPECT_EQ(featureChangeReport(va::Component(static_cast<int>(m_hGain)), false, m_time),
              "Component Gain has changed. Its current value is 5.\n");
    // A list has no value.
    EXPECT_EQ(featureChangeReport(va::Component(static_cast<int>(m_hList)), false, m_time),
              "Component Watched has changed.\n");
}

TEST_F(FeatureChangeReport, DetailsAddTheTimeAndTheGridsDebugInformation)
{
    const ScopedCTimeLocale english;
    const wxString report = featureChangeReport(va::Component(static_cast<int>(m_hGain)), true, m_time);
    // The time stands directly before "Component", with no blank between them. Only the start, the
    // end and the handle as eight hexadecimal digits are compared; the rest of the debug text is
    // left open.
    const wxString expectedStart = "2024, Jan 05, 13:04:05:007Component Gain has changed. Its current value is 5. "
                                   "Detailed info: ";
    EXPECT_TRUE(report.StartsWith(expectedStart)) << report;
    EXPECT_TRUE(report.EndsWith(".\n")) << report;
    EXPECT_TRUE(report.Contains(wxString::Format(", hObj: 0x%08x, cc(", static_cast<unsigned>(m_hGain)))) << report;
}

TEST_F(FeatureChangeReport, AnUnreadableValueGivesTheExceptionInsteadOfValueAndDetails)
{
    const ParamRecord userData = tc::pointerRecord(nullptr);
    uint64_t hCallback = 0;
    // From the attach to the detach, reading Gain fails. Both reports are taken within that span
    // and kept as strings. The callback is detached before it is deleted, and both happen before
    // the expectations, so the property is readable again by then.
    ASSERT_EQ(zvCompCreateCallback(ctPropRead, refuseEveryRead, &userData, 1, &hCallback, tc::kCallerFlag), 0);
    ASSERT_EQ(zvCompAttachCallback(m_hGain, hCallback, tc::kCallerFlag), 0);
    const wxString plain = featureChangeReport(va::Component(static_cast<int>(m_hGain)), false, m_time);
    const wxString detailed = featureChangeReport(va::Component(static_cast<int>(m_hGain)), true, m_time);
    zvCompDetachCallback(m_hGain, hCallback, tc::kCallerFlag);
    zvCompDeleteCallback(hCallback, tc::kCallerFlag);

    EXPECT_TRUE(plain.StartsWith("Component Gain has changed. An exception was thrown while accessing the feature: "))
        << plain;
    EXPECT_TRUE(plain.EndsWith(").\n")) << plain;
    // The exception text takes the place of the value and of the details, even when details were
    // asked for.
    EXPECT_FALSE(detailed.Contains("Its current value")) << detailed;
    EXPECT_FALSE(detailed.Contains("Detailed info")) << detailed;
    EXPECT_TRUE(detailed.Contains("An exception was thrown while accessing the feature: ")) << detailed;
}

} // namespace
