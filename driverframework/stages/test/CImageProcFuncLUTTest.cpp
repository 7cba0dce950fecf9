/*
 * Checks the lookup table stage from its properties to the LUT data that Prepare leaves in a
 * request. A test sets mode, implementation and mapping in the tree, runs Prepare, then compares
 * the request's tables and sampling points, the filter's state and what the preceding device end
 * saw. Change handlers mark tables for recalculation and Prepare computes marked tables, so many
 * tests look at the pending flag before and after. A second group writes files to a temporary
 * directory and imports them, checking the resulting lists, or the code, log message and untouched
 * values after a refusal.
 */
#include "driverframework/CImageProcFuncLUT.h"

#include "lutTestFixture.h"

#include "driverframework/driverResultCodes.h"
#include "driverframework/lutTables.h"
#include "kelvane/kelvaneObjects.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace zv::test {
namespace {

using L = CImageProcFuncLUT;

// Uses the same table function as a reference, so comparisons with it test which parameters and
// bit widths the stage passes on, not the gamma formula itself. Input and output width are equal
// here.
std::vector<int32_t> gammaOf(double gamma, uint32_t bits)
{
    std::vector<int32_t> table;
    LUTMapping mapping;
    mapping.inputBits = bits;
    mapping.outputBits = bits;
    GammaParameters parameters;
    parameters.gamma = gamma;
    CalculateGammaTable(table, mapping, parameters);
    return table;
}

// Gives count consecutive values: ramp(10, 100) is 100 to 109.
std::vector<int32_t> ramp(int32_t count, int32_t first = 0)
{
    std::vector<int32_t> values(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        values[static_cast<size_t>(i)] = first + i;
    }
    return values;
}

// Shortens the usual sequence of switching the stage on, preparing a request and reading back the
// result.
class CImageProcFuncLUTTest : public LUTStageTest
{
protected:
    void enable(int32_t mode, int32_t implementation = L::liSoftware)
    {
        set(feature(L::oeEnable), 1);
        set(feature(L::oeMode), mode);
        set(feature(L::oeImplementation), implementation);
    }
    // Works on the same request that lutData() reads, so lutData() shows the outcome of the latest
    // prepare().
    int prepare() { return m_pStage->Prepare(request()); }
    const CProcHead::LUTData& lutData() { return request().GetLUTData(); }
};

TEST_F(CImageProcFuncLUTTest, AfterConstructionOnlyTheEnableShowsAndEnablingShowsTheGammaFeatures)
{
    // Runs for the template and for the setting itself, because both have to start with the same
    // visibility.
    for (const bool inTemplate : {true, false}) {
        EXPECT_TRUE(isVisible(feature(L::oeEnable, inTemplate)));
        for (const uint32_t entry : {L::oeMode, L::oeInterpolationMode, L::oeImplementation, L::oeMappingHardware,
                                     L::oeMappingSoftware, L::oeLUTs}) {
            EXPECT_FALSE(isVisible(feature(entry, inTemplate))) << entry;
        }
        // The default mapping takes 8 bits in, so a direct table has 2^8 = 256 values.
        EXPECT_EQ(valueCount(lutFeature(3, L::leDirectValues, inTemplate)), 256U);
    }
    EXPECT_EQ(get(feature(L::oeMode)), CFltLUT::lmGamma);
    // The upper 16 bits of a mapping hold the input width and the lower 16 the output width, so
    // 0x80008 maps 8 bits to 8 bits.
    EXPECT_EQ(get(feature(L::oeMappingSoftware)), 0x80008);

    set(feature(L::oeEnable), 1);
    for (const uint32_t entry : {L::oeMode, L::oeImplementation, L::oeMappingSoftware, L::oeLUTs}) {
        EXPECT_TRUE(isVisible(feature(entry))) << entry;
    }
    EXPECT_FALSE(isVisible(feature(L::oeInterpolationMode)));
    EXPECT_FALSE(isVisible(feature(L::oeMappingHardware)));
    for (int n = 0; n < L::kLUTCount; ++n) {
        // Collects every visible entry up to the import method and compares the whole list, so an
        // entry that shows by mistake fails the test just like a missing one.
        std::vector<uint32_t> shown;
        for (uint32_t entry = 0; entry <= L::leImport; ++entry) {
            if (isVisible(lutFeature(n, entry))) {
                shown.push_back(entry);
            }
        }
        EXPECT_EQ(shown, (std::vector<uint32_t>{L::leGamma, L::leGammaAlpha, L::leGammaMode, L::leGammaInverter}))
            << n;
    }
    set(lutFeature(2, L::leGammaMode), lgmLinearStart);
    // The start threshold depends on the gamma mode of its own LUT: changing LUT 2 must not show
    // it in LUT 1.
    EXPECT_TRUE(isVisible(lutFeature(2, L::leGammaStartThreshold)));
    EXPECT_FALSE(isVisible(lutFeature(1, L::leGammaStartThreshold)));
}

TEST_F(CImageProcFuncLUTTest, TenBitMappingWidensTablesAndLimits)
{
    set(feature(L::oeEnable), 1);
    set(feature(L::oeMappingSoftware), 0xA000A);
    // With 0xA000A both widths are 10 bits: the table grows to 2^10 = 1024 values and the largest
    // value becomes 1023, while a value count may reach 1024.
    const HOBJ hDirect = lutFeature(1, L::leDirectValues);
    EXPECT_EQ(valueCount(hDirect), 1024U);
    EXPECT_EQ(get(hDirect, treecalls::kLimitMaximum), 1023);
    EXPECT_EQ(get(lutFeature(1, L::leValueCount), treecalls::kLimitMaximum), 1024);
    EXPECT_EQ(get(lutFeature(1, L::leGammaStartThreshold), treecalls::kLimitMaximum), 1023);
    EXPECT_NO_THROW(treecalls::writeInt32(lutFeature(1, L::leInputValues), 1023, 1));
    EXPECT_NO_THROW(treecalls::writeInt32(lutFeature(1, L::leOutputValues), 1023, 1));
    // 1023 is the last value accepted and 1024 the first one refused, here by an exception.
    EXPECT_THROW(treecalls::writeInt32(lutFeature(1, L::leInputValues), 1024, 1), Ezv);

    set(lutFeature(0, L::leValueCount), 5);
    // The value count sets the length of the input and output lists together, which keeps them
    // usable as pairs.
    EXPECT_EQ(valueCount(lutFeature(0, L::leInputValues)), 5U);
    EXPECT_EQ(valueCount(lutFeature(0, L::leOutputValues)), 5U);
}

TEST_F(CImageProcFuncLUTTest, DirectTablesCarryTheValuesAndOneMore)
{
    enable(CFltLUT::lmDirect);
    // Only LUT 2 is filled. The others keep their zeros, and the loop below shows that the extra
    // entry does not depend on the table's contents.
    WriteIntPropertyArray(lutFeature(2, L::leDirectValues), ramp(256, 0), 0);
    ASSERT_EQ(prepare(), 0);
    for (int n = 0; n < L::kLUTCount; ++n) {
        // 256 direct values plus one closing entry of 256 make 257. The sampling points are just
        // the first and last input, 0 and 255.
        ASSERT_EQ(lutData().tables[n].size(), 257U) << n;
        EXPECT_EQ(lutData().tables[n].back(), 256);
        EXPECT_EQ(lutData().samplingPoints[n], (std::vector<int32_t>{0, 255}));
    }
    // The closing entry is cut off before comparing, which leaves the values as they were written.
    EXPECT_EQ(std::vector<int32_t>(lutData().tables[2].begin(), lutData().tables[2].end() - 1), ramp(256));
    EXPECT_TRUE(lutData().isEnabled);
    EXPECT_EQ(lutData().implementation, 1);
    EXPECT_TRUE(m_pStage->GetFilter(request()).IsEnabled());
    EXPECT_EQ(m_pStage->GetFilter(request()).GetLUTMode(), CFltLUT::lmDirect);
    // The device end saw the tables in its own Prepare.
    ASSERT_FALSE(m_pHead->m_preparedLUTData.empty());
    // This record is taken while the device end prepares, so the stage has to fill the LUT data
    // before it calls its predecessor. Filling it afterwards would still satisfy the checks above
    // but not this one.
    EXPECT_EQ(m_pHead->m_preparedLUTData.back().tables[2].size(), 257U);
}

TEST_F(CImageProcFuncLUTTest, InterpolatedSoftwareHandsTheListsOnUnchanged)
{
    // In this mode the software filter gets inputs as sampling points and outputs as tables, and
    // it needs no expanded table from the stage.
    enable(CFltLUT::lmInterpolated);
    set(lutFeature(1, L::leValueCount), 3);
    WriteIntPropertyArray(lutFeature(1, L::leInputValues), {0, 100, 255}, 0);
    WriteIntPropertyArray(lutFeature(1, L::leOutputValues), {10, 20, 30}, 0);
    ASSERT_EQ(prepare(), 0);
    EXPECT_EQ(lutData().samplingPoints[1], (std::vector<int32_t>{0, 100, 255}));
    EXPECT_EQ(lutData().tables[1], (std::vector<int32_t>{10, 20, 30}));
    // LUT 0 was not touched and delivers its default outputs 255 and 0.
    EXPECT_EQ(lutData().tables[0], (std::vector<int32_t>{255, 0}));
    // Nothing was computed.
    EXPECT_TRUE(m_pStage->GetTable(1).empty());
    // The flag stays set because no table was computed, so a later switch to a mode with computed
    // tables still finds the work outstanding.
    EXPECT_TRUE(m_pStage->IsRecalculationPending(1));
}

TEST_F(CImageProcFuncLUTTest, OffDisablesTheFilterAndHandsNoTables)
{
    enable(CFltLUT::lmDirect);
    // Fills the request first, so that the second Prepare has old tables and sampling points to
    // remove.
    ASSERT_EQ(prepare(), 0);
    set(feature(L::oeEnable), 0);
    ASSERT_EQ(prepare(), 0);
    EXPECT_FALSE(lutData().isEnabled);
    // The implementation is still reported as software while the stage is off; only the enabled
    // state and the lists change.
    EXPECT_EQ(lutData().implementation, 1);
    for (int n = 0; n < L::kLUTCount; ++n) {
        EXPECT_TRUE(lutData().tables[n].empty());
        EXPECT_TRUE(lutData().samplingPoints[n].empty());
    }
    EXPECT_FALSE(m_pStage->GetFilter(request()).IsEnabled());
}

TEST_F(CImageProcFuncLUTTest, GammaTablesAreComputedOncePerChange)
{
    enable(CFltLUT::lmGamma);
    // LUT 1 gets a gamma of its own and LUT 0 stays at 1.0, so both a changed and a default table
    // are checked.
    treecalls::writeDouble(lutFeature(1, L::leGamma), 2.2);
    ASSERT_EQ(prepare(), 0);
    EXPECT_EQ(lutData().tables[1], gammaOf(2.2, 8));
    EXPECT_EQ(lutData().tables[0], gammaOf(1.0, 8));
    // Computing the table clears the flag, and the next write to the gamma sets it again for this
    // LUT alone.
    EXPECT_FALSE(m_pStage->IsRecalculationPending(1));
    treecalls::writeDouble(lutFeature(1, L::leGamma), 1.0);
    EXPECT_TRUE(m_pStage->IsRecalculationPending(1));
    EXPECT_FALSE(m_pStage->IsRecalculationPending(0));
    ASSERT_EQ(prepare(), 0);
    EXPECT_EQ(lutData().tables[1], gammaOf(1.0, 8));
}

TEST_F(CImageProcFuncLUTTest, HardwareHandsTheCameraTablesAndLeavesTheFilterOff)
{
    // Has to come before enable(), because the hardware choice is only added to the implementation
    // property here.
    LUTLoadingTestHead::AddHardwareLUTSupport(operations(true));
    enable(CFltLUT::lmInterpolated, L::liHardware);
    set(feature(L::oeMappingHardware), 0xC000A);
    EXPECT_TRUE(isVisible(feature(L::oeMappingHardware)));
    EXPECT_FALSE(isVisible(feature(L::oeMappingSoftware)));
    // The value count is still at its default of 2, so each list takes exactly these two values.
    WriteIntPropertyArray(lutFeature(0, L::leInputValues), {100, 200}, 0);
    WriteIntPropertyArray(lutFeature(0, L::leOutputValues), {500, 700}, 0);
    ASSERT_EQ(prepare(), 0);
    EXPECT_EQ(lutData().implementation, 0);
    EXPECT_TRUE(lutData().isEnabled);
    // 0xC000A means 12 bits in and 10 bits out: 2^12 = 4096 entries with values up to 1023.
    ASSERT_EQ(lutData().tables[0].size(), 4096U);
    // Input 150 lies between the points 100 and 200 and yields 500, the output of the lower point,
    // where a straight line would give 600. Input 4095 is beyond the last point and yields the
    // maximum 1023, not 700.
    EXPECT_EQ(lutData().tables[0][150], 500);
    EXPECT_EQ(lutData().tables[0][4095], 1023);
    EXPECT_TRUE(lutData().samplingPoints[0].empty());
    // The tables are meant for the camera, so the software filter must not apply them a second
    // time.
    EXPECT_FALSE(m_pStage->GetFilter(request()).IsEnabled());
    EXPECT_EQ(m_pHead->m_preparedLUTData.back().tables[0].size(), 4096U);

    // Only now (enabled, Interpolated, Hardware) the interpolation mode flags the tables.
    EXPECT_FALSE(m_pStage->IsRecalculationPending(0));
    // Calls the handler directly, without changing the property, so the flag can only come from
    // the handler.
    m_pStage->InterpolationModeChanged(static_cast<int>(feature(L::oeInterpolationMode)));
    EXPECT_TRUE(m_pStage->IsRecalculationPending(0));
}

// The handler reads the siblings of the changed feature: a list of the stage's layout stands in for the setting.
TEST_F(CImageProcFuncLUTTest, TheInterpolationModeFlagsOnlyEnabledInterpolatedHardware)
{
    // The stage's own setting stays on gamma in software, so each Prepare in the loop computes the
    // tables and clears the flags whatever the probe list contains.
    enable(CFltLUT::lmGamma);
    const HOBJ hProbe = CComponentAccessor(m_hDeviceList).createList("LUTProbe", 0, 3);
    // The position of each entry matters: the handler finds the siblings by their index, so they
    // have to sit where the stage's own list has them.
    const HOBJ hEnable = addProp(hProbe, "LUTEnable", 1, L::oeEnable);
    const HOBJ hMode = addProp(hProbe, "LUTMode", 1, L::oeMode);
    const HOBJ hInterpolationMode = addProp(hProbe, "LUTInterpolationMode", 1, L::oeInterpolationMode);
    const HOBJ hImplementation = addProp(hProbe, "LUTImplementation", 1, L::oeImplementation);
    struct Case
    {
        int32_t enable;
        int32_t mode;
        int32_t implementation;
        bool flags;
    };
    // The last case is the only one that flags. Each case before it differs from it in one field:
    // stage off, mode 1, mode 2, or implementation 1, which is software.
    for (const Case c : {Case{0, 0, 0, false}, Case{1, 1, 0, false}, Case{1, 2, 0, false}, Case{1, 0, 1, false},
                         Case{1, 0, 0, true}}) {
        ASSERT_EQ(prepare(), 0);
        for (int n = 0; n < L::kLUTCount; ++n) {
            // Makes sure no flag is left from the previous case, otherwise the check after the
            // handler call would prove nothing.
            ASSERT_FALSE(m_pStage->IsRecalculationPending(n));
        }
        set(hEnable, c.enable);
        set(hMode, c.mode);
        set(hImplementation, c.implementation);
        // The handler returns 0 whether or not it flags anything, so the effect is visible only in
        // the pending state.
        EXPECT_EQ(m_pStage->InterpolationModeChanged(static_cast<int>(hInterpolationMode)), 0);
        for (int n = 0; n < L::kLUTCount; ++n) {
            EXPECT_EQ(m_pStage->IsRecalculationPending(n), c.flags) << c.enable << c.mode << c.implementation;
        }
        // Back to computed tables for the next case.
        for (int n = 0; n < L::kLUTCount; ++n) {
            m_pStage->GammaValueChanged(static_cast<int>(lutFeature(n, L::leGamma)));
        }
    }
}

TEST_F(CImageProcFuncLUTTest, AFailingPredecessorIsReturnedAndTheFilterStaysUnconfigured)
{
    // Direct differs from the filter's initial mode, Interpolated, so a filter configured despite
    // the error would be noticed at the end.
    enable(CFltLUT::lmDirect);
    m_pHead->m_prepareResult = -2101;
    EXPECT_EQ(prepare(), -2101);
    EXPECT_EQ(m_pStage->GetFilter(request()).GetLUTMode(), CFltLUT::lmInterpolated);
}

TEST_F(CImageProcFuncLUTTest, HandlersLogTreeErrorsUnderTheirOwnNameAndReturnZero)
{
    // A handle that leads to no object, so the first tree access in each handler fails.
    const int hGone = static_cast<int>(0x7FFE0005u);
    struct Handler
    {
        const char* pName;
        int (CImageProcFuncLUT::*pMember)(int);
    };
    // Pairs each handler with the name its log message has to start with, which catches a message
    // copied from another handler.
    const Handler handlers[] = {
        {"GammaValueChanged", &CImageProcFuncLUT::GammaValueChanged},
        {"GammaModeChanged", &CImageProcFuncLUT::GammaModeChanged},
        {"InterpolationModeChanged", &CImageProcFuncLUT::InterpolationModeChanged},
        {"InterpolationValuesChanged", &CImageProcFuncLUT::InterpolationValuesChanged},
        {"InterpolationValueCountChanged", &CImageProcFuncLUT::InterpolationValueCountChanged},
        {"PropertyChanged", &CImageProcFuncLUT::PropertyChanged}};
    CImageProcFuncLUT& stage = *m_pStage;
    for (const Handler& handler : handlers) {
        // Emptied for each handler so that exactly one error message can be expected per call.
        m_logger.clear();
        const int result = (stage.*handler.pMember)(hGone);
        EXPECT_EQ(result, 0) << handler.pName;
        const std::vector<std::string> errors = m_logger.messagesOfLevel('E');
        ASSERT_EQ(errors.size(), 1U) << handler.pName;
        // rfind with position 0 matches only at the start of the text, so this is a prefix check.
        EXPECT_EQ(errors[0].rfind(std::string(handler.pName) + " failed (exception: ", 0), 0U) << errors[0];
    }
}

TEST_F(CImageProcFuncLUTTest, AnInvalidHardwareMappingRefusesThePrepare)
{
    // Starts in software, so the hardware mapping can be changed before the hardware
    // implementation is selected.
    enable(CFltLUT::lmGamma, L::liSoftware);
    // Without a device end that adds "Hardware" nothing but the value itself guards the mapping.
    set(feature(L::oeMappingHardware), 0x7FFF0008);
    LUTLoadingTestHead::AddHardwareLUTSupport(operations(true));
    set(feature(L::oeImplementation), L::liHardware);
    // The upper half, 0x7FFF, would mean an input width of 32767 bits. Prepare reports this by an
    // exception and not by a result code.
    EXPECT_THROW(prepare(), EInvalidValue);
    // A failed calculation must leave the flag set, otherwise the next Prepare would take the
    // table for finished.
    EXPECT_TRUE(m_pStage->IsRecalculationPending(0));
}

// Handlers flag while Prepare calls compute and copy: no table is lost, and after the last change the next Prepare
// gives the table of the last value.
TEST_F(CImageProcFuncLUTTest, ChangesDuringConcurrentPreparesAreNotLost)
{
    enable(CFltLUT::lmGamma);
    constexpr int kPreparers = 3;
    constexpr int kRounds = 40;
    const size_t requestCount = m_pDriver->GetRequestCount();
    // The threads use requests 1 to 3, so together with request 0 at least four are needed.
    ASSERT_GE(requestCount, static_cast<size_t>(kPreparers + 1));
    const HOBJ hControl = TestDriver::entryOfList(m_pDriver->GetRequestControlsList(), 0);
    for (int i = 1; i <= kPreparers; ++i) {
        // Binds the requests to the same request control, while each thread keeps a request, and
        // so LUT data, of its own.
        m_pDriver->GetRequest(static_cast<size_t>(i))->BindRequestControl(hControl);
        m_pDriver->GetRequest(static_cast<size_t>(i))->UpdateRequestControlBinding();
    }
    // Counts the preparing threads and the one that writes, so all four start their loops together
    // and overlap as much as possible.
    std::latch start(kPreparers + 1);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 1; i <= kPreparers; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                CProcHead& head = *m_pDriver->GetRequest(static_cast<size_t>(i));
                // While values change, the exact contents of the table are unpredictable, so only
                // the result code and the full size of 256 entries are checked.
                if (m_pStage->Prepare(head) != 0 || head.GetLUTData().tables[1].size() != 256U) {
                    ++failures;
                }
            }
        });
    }
    threads.emplace_back([&] {
        start.arrive_and_wait();
        for (int round = 0; round < kRounds; ++round) {
            // Runs from 1.0 to 1.95 in steps of 0.05, twice in 40 rounds, so nearly every write is
            // a real change.
            treecalls::writeDouble(lutFeature(1, L::leGamma), 1.0 + 0.05 * (round % 20));
        }
        // 2.2 does not occur in the loop above, so a table left over from an earlier value cannot
        // be mistaken for the final one.
        treecalls::writeDouble(lutFeature(1, L::leGamma), 2.2);
    });
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    // All threads have ended, so this Prepare has to deliver the last value written even if a
    // preparer was computing at the moment of that write.
    ASSERT_EQ(prepare(), 0);
    EXPECT_EQ(lutData().tables[1], gammaOf(2.2, 8));
}

// ---- File import ----

class CImageProcFuncLUTImportTest : public CImageProcFuncLUTTest
{
protected:
    void SetUp() override
    {
        CImageProcFuncLUTTest::SetUp();
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/lutImportXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        // Files go first because rmdir removes only empty directories. The directory dir.csv
        // exists in just one case; elsewhere its rmdir fails without consequence.
        for (const std::string& path : m_files) {
            ::unlink(path.c_str());
        }
        ::rmdir((m_dir + "/dir.csv").c_str());
        ::rmdir(m_dir.c_str());
        CImageProcFuncLUTTest::TearDown();
    }

    // The temporary stream is destroyed at the end of its statement, which closes the file, so the
    // content is complete before an import reads it. The path is remembered for TearDown.
    std::string file(const std::string& name, const std::string& content)
    {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        m_files.push_back(path);
        return path;
    }
    // There are two results: the method call itself has to succeed with 0 even for a refused
    // import, whose own code arrives in the output value and is returned.
    int import(int n, const std::string& fileName)
    {
        treecalls::writeString(lutFeature(n, L::leFileName), fileName);
        int64_t result = 0;
        EXPECT_EQ(zvMethCall(lutFeature(n, L::leImport), nullptr, 0, &result, 1), 0);
        return static_cast<int>(result);
    }
    // Looks for the text anywhere in any error message, so callers can give just a characteristic
    // part.
    bool logged(const std::string& text) const
    {
        for (const std::string& message : m_logger.messagesOfLevel('E')) {
            if (message.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::string m_dir;
    std::vector<std::string> m_files;
};

std::string lines(const std::vector<int32_t>& values)
{
    std::string text;
    for (const int32_t value : values) {
        text += std::to_string(value) + "\n";
    }
    return text;
}

TEST_F(CImageProcFuncLUTImportTest, DirectTakesOneValuePerLineUpToTheTableSize)
{
    set(feature(L::oeEnable), 1);
    set(feature(L::oeMode), CFltLUT::lmDirect);
    EXPECT_EQ(import(0, file("identity.csv", lines(ramp(256)))), 0);
    EXPECT_EQ(values(lutFeature(0, L::leDirectValues)), ramp(256));
    // Counts down from 255 to 0 and is then padded with 44 sevens to 300 lines. The import
    // succeeds, takes the first 256 and ignores the rest.
    std::vector<int32_t> many = ramp(256, 0);
    std::reverse(many.begin(), many.end());
    many.resize(300, 7);
    EXPECT_EQ(import(1, file("many.csv", lines(many))), 0);
    EXPECT_EQ(values(lutFeature(1, L::leDirectValues)), std::vector<int32_t>(many.begin(), many.begin() + 256));
    // Covers two things at once: the extension is accepted in capitals, and a file of ten values
    // fills the first ten places while the other 246 stay 0.
    EXPECT_EQ(import(2, file("ten.CSV", lines(ramp(10, 100)))), 0);
    std::vector<int32_t> expected(256, 0);
    std::copy_n(ramp(10, 100).begin(), 10, expected.begin());
    EXPECT_EQ(values(lutFeature(2, L::leDirectValues)), expected);
}

// One file content with the input and output lists that should result from it.
struct InterpolatedImportCase
{
    const char* name;
    std::string content;
    std::vector<int32_t> inputs;
    std::vector<int32_t> outputs;
};

class CImageProcFuncLUTInterpolatedImport : public CImageProcFuncLUTImportTest,
                                            public ::testing::WithParamInterface<InterpolatedImportCase>
{
};

TEST_P(CImageProcFuncLUTInterpolatedImport, TakesOnePairPerLine)
{
    set(feature(L::oeEnable), 1);
    set(feature(L::oeMode), CFltLUT::lmInterpolated);
    EXPECT_EQ(import(3, file("pairs.csv", GetParam().content)), 0);
    // The count is not set beforehand: the import has to derive it from the number of pairs in the
    // file.
    EXPECT_EQ(get(lutFeature(3, L::leValueCount)), static_cast<int32_t>(GetParam().inputs.size()));
    EXPECT_EQ(values(lutFeature(3, L::leInputValues)), GetParam().inputs);
    EXPECT_EQ(values(lutFeature(3, L::leOutputValues)), GetParam().outputs);
}

// Semicolon and comma both separate. Empty pieces are skipped, so "2;;3" gives the pair 2 and 3;
// lines without any piece are ignored, and in "2;3;4" the third piece is dropped. The repeated
// input 2 is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, CImageProcFuncLUTInterpolatedImport,
    ::testing::Values(InterpolatedImportCase{"MixedSeparators", "0;0\n128,200\n255;255\n", {0, 128, 255},
                                             {0, 200, 255}},
                      InterpolatedImportCase{"EmptyAndExtraPieces", "2;;3\n;\n\n2;3;4\n", {2, 2}, {3, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

// Describes one import that must fail: what to import, in which mode, and the code and log text
// expected.
struct RefusedImportCase
{
    const char* name;
    int32_t mode;
    // Empty: no file is written and the name is taken as it is.
    std::string fileName;
    std::string content;
    // 1: the property tree's code (negative, none of the import's own).
    int32_t expected;
    const char* message;
};

class CImageProcFuncLUTRefusedImport : public CImageProcFuncLUTImportTest,
                                       public ::testing::WithParamInterface<RefusedImportCase>
{
};

TEST_P(CImageProcFuncLUTRefusedImport, LogsAndWritesNothing)
{
    const RefusedImportCase& c = GetParam();
    set(feature(L::oeEnable), 1);
    set(feature(L::oeMode), c.mode);
    // Three names stand for objects that have to be created, or left absent, in the temporary
    // directory. For the others, content decides whether a file is written.
    std::string name = c.fileName;
    if (name == "fifo.csv") {
        name = m_dir + "/fifo.csv";
        // An ordinary blocking open of a FIFO for reading waits for a writer, and none exists
        // here, so an import that opened it that way would hang the test.
        ASSERT_EQ(mkfifo(name.c_str(), 0600), 0);
        m_files.push_back(name);
    } else if (name == "dir.csv") {
        name = m_dir + "/dir.csv";
        // Not added to the file list, because unlink does not remove directories; TearDown has its
        // own step for it.
        ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
    } else if (name == "missing.csv") {
        name = m_dir + "/missing.csv";
    } else if (!c.content.empty()) {
        name = file(name, c.content);
    }
    const int result = import(0, name);
    if (c.expected == 1) {
        EXPECT_LT(result, 0);
        EXPECT_NE(result, -2035);
        EXPECT_NE(result, kDmrExecutionFailed);
    } else {
        EXPECT_EQ(result, c.expected);
    }
    EXPECT_TRUE(logged(c.message)) << (m_logger.messagesOfLevel('E').empty() ? "" : m_logger.messagesOfLevel('E')[0]);
    // These are the defaults. Cases such as "0;0", "1;1", "2;999" have valid rows before the bad
    // one, so a partly written import would show here.
    EXPECT_EQ(get(lutFeature(0, L::leValueCount)), 2);
    EXPECT_EQ(values(lutFeature(0, L::leInputValues)), (std::vector<int32_t>{0, 255}));
    EXPECT_EQ(values(lutFeature(0, L::leOutputValues)), (std::vector<int32_t>{255, 0}));
    EXPECT_EQ(values(lutFeature(0, L::leDirectValues)), std::vector<int32_t>(256, 0));
}

constexpr int32_t kI = CFltLUT::lmInterpolated;
constexpr int32_t kD = CFltLUT::lmDirect;

// The cases follow the stages of an import: contents that cannot be split or are too long, values
// the tree refuses (999 and 256 exceed the 8-bit maximum 255), a mode without import, unusable
// names, and paths that cannot be opened as a regular file. The name "csv" without a dot does not
// count as having the extension.
INSTANTIATE_TEST_SUITE_P(
    Cases, CImageProcFuncLUTRefusedImport,
    ::testing::Values(
        RefusedImportCase{"LonePiece", kI, "lone.csv", "0;0\n7\n255;255\n", -2035,
                          "Strange line in file detected: 7(not enough data)"},
        RefusedImportCase{"LongLine", kD, "long.csv", "1\n" + std::string(5000, '2') + "\n", -2035,
                          "(line too long)"},
        RefusedImportCase{"OneRow", kI, "one.csv", "1;1\n", 1, "FileImport: ERROR while importing LUT file(exception: "},
        RefusedImportCase{"BadLastOutput", kI, "bad.csv", "0;0\n1;1\n2;999\n", 1,
                          "FileImport: ERROR while importing LUT file(exception: "},
        RefusedImportCase{"DirectValueAboveTheMaximum", kD, "large.csv", "1\n2\n256\n", 1,
                          "FileImport: ERROR while importing LUT file(exception: "},
        RefusedImportCase{"GammaMode", CFltLUT::lmGamma, "gamma.csv", "1\n", -2136,
                          "FileImport: ERROR! LUT mode Gamma does not support file imports."},
        RefusedImportCase{"EmptyName", kD, "", "", -2112, "FileImport: ERROR! Not input file name specified."},
        RefusedImportCase{"TextFile", kD, "lut.txt", "1\n", -2112,
                          "FileImport: ERROR! Invalid file type. Supported file extensions: .csv."},
        RefusedImportCase{"OnlyTheExtension", kD, "csv", "", -2112, "Invalid file type"},
        RefusedImportCase{"Missing", kD, "missing.csv", "", -2129, "FileImport: ERROR! Failed to open file /tmp/"},
        RefusedImportCase{"Directory", kD, "dir.csv", "", -2129, "Failed to open file"},
        RefusedImportCase{"Fifo", kI, "fifo.csv", "", -2129, "Failed to open file"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace zv::test
