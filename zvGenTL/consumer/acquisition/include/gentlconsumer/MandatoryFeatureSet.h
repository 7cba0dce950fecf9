#pragma once

#include <genapi/GenApi.h>

#include <map>
#include <string>

namespace zv {

// The features of a remote device without which no acquisition is possible, found in its node map, with the
// features that are missing and those that exist but cannot be read (feature name -> reason, ordered by name). The
// node pointers are borrowed from the node map, which must outlive their use.
class MandatoryFeatureSet
{
public:
    // Looks up Width, Height, PixelFormat, PayloadSize, AcquisitionMode with its entry "Continuous",
    // AcquisitionStart and AcquisitionStop, reading each value feature once. Empties m_missing first; m_unreadable
    // keeps what it holds. A null node map only empties m_missing. Never throws for a feature that is absent or
    // cannot be read; a reason already entered for a name stays.
    void Bind(GenApi::INodeMap* pNodeMap);
    // Both maps are empty.
    bool IsComplete() const { return m_missing.empty() && m_unreadable.empty(); }

    std::map<std::string, std::string> m_missing;
    std::map<std::string, std::string> m_unreadable;
    GenApi::INodeMap* m_pNodeMap = nullptr;
    GenApi::CIntegerPtr m_pWidth;
    GenApi::CIntegerPtr m_pHeight;
    GenApi::CEnumerationPtr m_pPixelFormat;
    GenApi::CIntegerPtr m_pPayloadSize;
    GenApi::CEnumerationPtr m_pAcquisitionMode;
    GenApi::CEnumEntryPtr m_pContinuousEntry;
    GenApi::CCommandPtr m_pAcquisitionStart;
    GenApi::CCommandPtr m_pAcquisitionStop;

private:
    // Records the node of name as missing when it lacks the interface, else reads it once when isRead.
    template <typename TPointer> void lookUp(const char* pName, TPointer& pointer, bool isRead);
};

} // namespace zv
