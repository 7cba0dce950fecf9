#pragma once

#include "driverframework/CFltColorTwist.h"
#include "driverframework/CImageProcFunc.h"

#include <cstdint>
#include <memory>

namespace zv {

// Values of "ColorTwistInputCorrectionMatrixMode" besides the codes of the built-in matrices
// (colorCorrectionMatrices.h).
enum TColorTwistInputCorrectionMatrixMode : uint32_t
{
    cticmmUser = 0x11000,
    // The code the driver reports for the connected device.
    cticmmDeviceSpecific = 0x12000
};

// Values of "ColorTwistOutputCorrectionMatrixMode": the user matrix or a conversion from CIE XYZ.
enum TColorTwistOutputCorrectionMatrixMode : int32_t
{
    ctocmmUser = 0,
    ctocmmXYZToAdobeRGB_D50 = 1,
    ctocmmXYZTosRGB_D50 = 2,
    ctocmmXYZToWideGamutRGB_D50 = 3,
    ctocmmXYZToAdobeRGB_D65 = 4,
    ctocmmXYZTosRGB_D65 = 5
};

// The "ColorTwist" stage: composes an input correction, the user's 3x4 twist and an output correction into one
// resulting matrix whenever one of its features changes, in the list of the changed feature, and hands the result
// of a request's setting to the request's filter at Prepare. The resulting transform applies the input correction
// first, then the twist, then the output correction, and adds the twist offsets last.
class CColorTwistFunc : public CImageProcFunc
{
public:
    // Entry of the stage's list in "ImageProcessing".
    static constexpr uint32_t kListIndex = 22;
    // Entries of the feature list.
    enum TFeature : uint32_t
    {
        fInputCorrectionEnable = 0,
        fInputCorrectionMode = 1,
        fInputCorrectionRow0 = 2,
        fTwistEnable = 5,
        fTwistRow0 = 6,
        fOutputCorrectionEnable = 9,
        fOutputCorrectionMode = 10,
        fOutputCorrectionRow0 = 11,
        fResultingRow0 = 14,
        fFeatureCount = 17
    };

    // pDriver: the owning driver; without one (chain tests) the stage has no features and stays inactive.
    // Property-tree failures throw; a list whose registration fails is deleted.
    explicit CColorTwistFunc(CDriver* pDriver);

    int Prepare(CProcHead& head) override;
    int Execute(CProcHead& head) override;
    std::unique_ptr<CFuncObjData> CreateData() override;

    // The change handler of the features 0 to 13, for the list that holds hFeature; always 0. A property-tree
    // failure is logged.
    int ColorTwistFeatureChanged(int hFeature);
    // Sets or clears cfInvisible of the three features from firstIndex of the list that holds hInList.
    static void SetMatrixRowsInvisible(HOBJ hInList, uint32_t firstIndex, bool isInvisible);

    // The entry of the stage's list in the driver's "ImageProcessing".
    HOBJ GetFeatureList() const { return m_hList; }
    // The filter of a request.
    CFltColorTwist& GetFilter(int32_t requestNr);

private:
    void RegisterMatrixFeatures(HOBJ hList, const char* pBaseName, bool withEnable, bool withMode, const char* pFormat,
                                uint32_t firstIndex, const double (&defaultRows)[3][4], bool isReadOnly,
                                bool withOffsets, const char* pEnableDoc, double maximum, double minimum,
                                double stepWidth);

    HOBJ m_hList;
    // Clear while the constructor attaches the handler.
    bool m_isConstructed = false;
};

} // namespace zv
