#include "GlobalDataStorage.h"

GlobalDataStorage* GlobalDataStorage::pInstance_ = nullptr;

GlobalDataStorage* GlobalDataStorage::Instance()
{
    if (pInstance_ == nullptr)
        pInstance_ = new GlobalDataStorage();
    return pInstance_;
}

GlobalDataStorage::~GlobalDataStorage()
{
    pInstance_ = nullptr;
}

const wxColour& GlobalDataStorage::GetPropGridColour(TPropGridColour id) const
{
    return m_colours.at(static_cast<size_t>(id) < m_colours.size() ? id : pgcWriteableFeature);
}

void GlobalDataStorage::SetPropGridColour(TPropGridColour id, const wxColour& colour)
{
    if (static_cast<size_t>(id) < m_colours.size())
        m_colours[id] = colour;
}

wxBitmap* GlobalDataStorage::GetBitmap(TBitmap) const
{
    return nullptr;
}
