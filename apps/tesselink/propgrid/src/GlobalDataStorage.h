#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>

#include <array>
#include <map>

// What the property grid and the wizards share for display: the user level, the grid's colours and the wizards'
// bitmaps. Made on first use; the main frame destroys it (delete Instance()). GUI thread only.
class GlobalDataStorage
{
public:
    // A fixed underlying type: callers may pass any int, which the lookups map to a default.
    enum TPropGridColour : int
    {
        pgcExpertFeature = 0,
        pgcInvisibleFeature = 1,
        pgcGuruFeature = 2,
        pgcList = 3,
        pgcWriteableFeature = 4,
        pgcContentDescriptorList = 5
    };
    enum TBitmap : int
    {
        bmpQuickSetupColor = 0,
        bmpFactoryPreset = 1,
        bmpSpeed = 2,
        bmpQuality = 3,
        bmpEmpty = 4,
        bmpWarning = 5
    };
    typedef std::map<TBitmap, wxBitmap*> TBitmapMap;

    static GlobalDataStorage* Instance();
    // Deletes the bitmaps; the next Instance() makes a fresh storage.
    ~GlobalDataStorage();
    GlobalDataStorage(const GlobalDataStorage&) = delete;
    GlobalDataStorage& operator=(const GlobalDataStorage&) = delete;

    // The colour of the slot; any id outside the table (negative ones too) gives pgcWriteableFeature's.
    const wxColour& GetPropGridColour(TPropGridColour id) const;
    // Overwrites a slot (the frame sets pgcList to its grid's cell background); ids outside the table are ignored.
    void SetPropGridColour(TPropGridColour id, const wxColour& colour);
    // The storage keeps the bitmap; null when it has none of that id.
    wxBitmap* GetBitmap(TBitmap id) const;

    // The highest component visibility shown without marking.
    int userLevel = 0;
    // Set by the frame once its user-experience control exists; while false visibilities are not compared with
    // userLevel.
    bool userAccessLevelSupported = false;

private:
    GlobalDataStorage();

    static constexpr size_t kColourCount = 6;
    std::array<wxColour, kColourCount> m_colours;
    TBitmapMap m_bitmaps;
    static GlobalDataStorage* pInstance_;
};
