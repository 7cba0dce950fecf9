#pragma once

#include "driverframework/CFltLUT.h"
#include "driverframework/CImageProcFunc.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zv {

// The look-up table stage ("LUTOperations"): up to four tables, computed from gamma parameters, given value by
// value or built from sampling points, applied by its filter in software or handed through the request to a device
// end that loads them into the camera (hardware). Tables are computed lazily in Prepare when a change handler
// flagged them. Prepare runs on any application thread, the handlers on the thread that changes a feature.
class CImageProcFuncLUT : public CImageProcFunc
{
public:
    // Entry of the stage's list in "ImageProcessing".
    static constexpr uint32_t kListIndex = 23;
    // Entries of "LUTOperations".
    enum TOperationsEntry : uint32_t
    {
        oeEnable = 0,
        oeMode = 1,
        oeInterpolationMode = 2,
        oeImplementation = 3,
        oeMappingHardware = 4,
        oeMappingSoftware = 5,
        oeLUTs = 6
    };
    // Entries of each list "LUT-<n>".
    enum TLUTEntry : uint32_t
    {
        leGamma = 0,
        leGammaAlpha = 1,
        leGammaMode = 2,
        leGammaStartThreshold = 3,
        leGammaInverter = 4,
        leValueCount = 5,
        leInputValues = 6,
        leOutputValues = 7,
        leDirectValues = 8,
        leFileName = 9,
        leImport = 10
    };
    // LUTImplementation values.
    enum TLUTImplementation : int32_t
    {
        liHardware = 0,
        liSoftware = 1
    };
    static constexpr int kLUTCount = 4;

    // Builds the feature tree and attaches the handlers; property-tree errors throw.
    explicit CImageProcFuncLUT(CDriver* pDriver);
    ~CImageProcFuncLUT() override;

    // Hands the request's LUT settings and tables on through the request and configures the filter; the
    // predecessor's result. A request whose setting has no "LUTOperations" passes with the stage off.
    int Prepare(CProcHead& head) override;
    int Execute(CProcHead& head) override;
    std::unique_ptr<CFuncObjData> CreateData() override;

    // Change handlers (handle of the changed feature); each logs a property-tree error under its own name and
    // returns 0.
    int GammaValueChanged(int hFeature);
    int GammaModeChanged(int hFeature);
    int InterpolationModeChanged(int hFeature);
    int InterpolationValuesChanged(int hFeature);
    int InterpolationValueCountChanged(int hFeature);
    int PropertyChanged(int hFeature);
    // "Import@i" of a LUT list (the method's own handle): 0 or an error code.
    int FileImport(int hMethod);

    // Compute the stage's table of the LUT that hLUTFeature (any feature of a LUT list) belongs to. Property-tree
    // errors and mappings of more than 16 bits throw.
    void CalculateGammaLUT(HOBJ hLUTFeature, int32_t mapping, bool isInverted);
    void CalculateInterpolatedLUT(HOBJ hLUTFeature, int32_t interpolationMode, int32_t mapping);

    // The stage's table n, copied; and whether it is flagged for recalculation.
    std::vector<int32_t> GetTable(int n) const;
    bool IsRecalculationPending(int n) const { return m_isRecalculationPending[n].load(); }
    // The entry of "LUTOperations" in the setting template's "ImageProcessing".
    HOBJ GetFeatureList() const { return m_hList; }
    CFltLUT& GetFilter(const CProcHead& head);

private:
    void createFeatures();
    void createLUTList(HOBJ hLUTs, int n);
    // The LUT number of a feature of a LUT list, from the entry under which its list is registered in "LUTs".
    static int lutIndexOf(HOBJ hLUTFeature);
    void prepareTables(CProcHead& head, HOBJ hFirst, bool isSoftware);

    // Guards m_tables: a table is computed and copied into a request under it. Recursive, since Prepare holds it
    // around the calculations, which take it themselves.
    mutable std::recursive_mutex m_tableMutex;
    std::vector<int32_t> m_tables[kLUTCount];
    // Set by the handlers, taken (cleared) by Prepare before it computes, so a change meanwhile stays flagged.
    std::atomic<bool> m_isRecalculationPending[kLUTCount];
    HOBJ m_hList = INVALID_ID;
};

} // namespace zv
