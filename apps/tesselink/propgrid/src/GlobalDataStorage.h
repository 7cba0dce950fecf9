#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>

#include <array>

// What the property grid and the wizards share for display: the user level, the grid's colours and the wizards'
// bitmaps. Made on first use; the main frame destroys it. GUI thread only.
class GlobalDataStorage
{
public:
    enum TPropGridColour
    {
        pgcExpertFeature = 0,
        pgcInvisibleFeature = 1,
        pgcGuruFeature = 2,
        pgcList = 3,
        pgcWriteableFeature = 4,
        pgcContentDescriptorList = 5
    };
    enum TBitmap
    {
        bmpQuickSetupColor = 0,
        bmpFactoryPreset = 1,
        bmpSpeed = 2,
        bmpQuality = 3,
        bmpEmpty = 4,
        bmpWarning = 5
    };

    static GlobalDataStorage* Instance();
    ~GlobalDataStorage();
    GlobalDataStorage(const GlobalDataStorage&) = delete;
    GlobalDataStorage& operator=(const GlobalDataStorage&) = delete;

    const wxColour& GetPropGridColour(TPropGridColour id) const;
    void SetPropGridColour(TPropGridColour id, const wxColour& colour);
    // The storage keeps the bitmap; null when it has none of that id.
    wxBitmap* GetBitmap(TBitmap id) const;

    int userLevel = 0;
    // Set by the frame once its user-experience control exists.
    bool userAccessLevelSupported = false;

private:
    GlobalDataStorage() = default;

    std::array<wxColour, 6> m_colours;
    static GlobalDataStorage* pInstance_;
};
