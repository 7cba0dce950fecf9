/*
 * Builds the table of colours and bitmaps on the first Instance() call and hands out entries by
 * id. Colours sit in a fixed array indexed by id, bitmaps in a map that owns them through raw
 * pointers. Both are filled once in the constructor, so wxWidgets must be initialised before that
 * first call. Deleting the storage clears the shared pointer, which lets a later Instance() start
 * again with the initial colours.
 */
#include "GlobalDataStorage.h"

#include <wx/settings.h>

// The wizards' artwork, our own, compiled in.
#include "../resources/wizardQuickSetupColor.xpm"
#include "../resources/wizard_diamond.xpm"
#include "../resources/wizard_factory_preset.xpm"
#include "../resources/wizard_tacho.xpm"
#include "../resources/wizard_warning.xpm"

namespace {

// 24 × 24 pixels, all transparent: the wizards' error indicator without an error.
const char* const kEmptyXpm[] = {"24 24 1 1",
                                 ". c None",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................",
                                 "........................"};

// wxSystemColour 25 (the list box's) and 26 (the hot light).
constexpr wxSystemColour kListSystemColour = wxSYS_COLOUR_LISTBOX;
constexpr wxSystemColour kContentDescriptorSystemColour = wxSYS_COLOUR_HOTLIGHT;
// The build stops here if the wxWidgets headers number these two system colours differently.
static_assert(kListSystemColour == 25 && kContentDescriptorSystemColour == 26);

} // namespace

GlobalDataStorage* GlobalDataStorage::pInstance_ = nullptr;

GlobalDataStorage* GlobalDataStorage::Instance()
{
    // Null means that no storage exists, either because none was asked for yet or because the
    // destructor ran.
    if (pInstance_ == nullptr)
        pInstance_ = new GlobalDataStorage();
    return pInstance_;
}

GlobalDataStorage::GlobalDataStorage()
{
    // The six assignments cover slots 0 to 5. A slot left out would hold a default wxColour, which
    // is not a valid colour.
    m_colours[pgcExpertFeature] = wxColour(168, 207, 151, 255);
    m_colours[pgcInvisibleFeature] = wxColour(239, 123, 135, 255);
    m_colours[pgcGuruFeature] = wxColour(255, 185, 111, 255);
    // System colours are copied here once; a later theme change does not reach the slot until
    // someone sets it or a new storage is made.
    m_colours[pgcList] = wxSystemSettings::GetColour(kListSystemColour);
    m_colours[pgcWriteableFeature] = wxColour(5, 165, 5, 255);
    m_colours[pgcContentDescriptorList] = wxSystemSettings::GetColour(kContentDescriptorSystemColour);

    m_bitmaps[bmpQuickSetupColor] = new wxBitmap(kQuickSetupColorXpm);
    m_bitmaps[bmpFactoryPreset] = new wxBitmap(wizard_factory_preset_xpm);
    m_bitmaps[bmpSpeed] = new wxBitmap(wizard_tacho_xpm);
    m_bitmaps[bmpQuality] = new wxBitmap(wizard_diamond_xpm);
    m_bitmaps[bmpWarning] = new wxBitmap(wizard_warning_xpm);
    m_bitmaps[bmpEmpty] = new wxBitmap(kEmptyXpm);
}

GlobalDataStorage::~GlobalDataStorage()
{
    // Pointers obtained from GetBitmap dangle after this loop, so users of the bitmaps must be
    // finished with them.
    for (auto& entry : m_bitmaps) {
        delete entry.second;
        entry.second = nullptr;
    }
    // Without this reset Instance() would keep returning the deleted object.
    pInstance_ = nullptr;
}

const wxColour& GlobalDataStorage::GetPropGridColour(TPropGridColour id) const
{
    // The cast turns negative ids into large numbers, so one comparison covers both ends: -1
    // becomes 4294967295, is not below 6 and selects slot 4.
    const auto slot = static_cast<unsigned int>(id);
    return m_colours[slot < kColourCount ? slot : static_cast<unsigned int>(pgcWriteableFeature)];
}

void GlobalDataStorage::SetPropGridColour(TPropGridColour id, const wxColour& colour)
{
    const auto slot = static_cast<unsigned int>(id);
    if (slot < kColourCount)
        m_colours[slot] = colour;
}

wxBitmap* GlobalDataStorage::GetBitmap(TBitmap id) const
{
    // A lookup with operator[] would insert a null entry for an unknown id, and it cannot be used
    // in a const method.
    const auto it = m_bitmaps.find(id);
    return it != m_bitmaps.end() ? it->second : nullptr;
}
