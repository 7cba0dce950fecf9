// The features every acquiring device must have, looked up with their reason when missing or unreadable.
#include "gentlconsumer/MandatoryFeatureSet.h"

#include "base/textHelpers.h"

namespace zv {

// Finds a fixed set of nodes in a device's node map and notes by feature name why one is missing
// or fails to read. Bind stores the map before the first lookUp, which searches it; with a null
// map Bind ends with no lookup done.
template <typename TPointer> void MandatoryFeatureSet::lookUp(const char* pName, TPointer& pointer, bool isRead)
{
    pointer = m_pNodeMap->GetNode(pName);
    if (!pointer) {
        m_missing.emplace(pName, sprintf("Feature '%s' is not available", pName));
        return;
    }
    // The two commands pass false here: being present is enough for them, and no trial read is
    // made.
    if (!isRead)
        return;
    try {
        pointer->ToString(true);
    } catch (const GenICam::GenericException& e) {
        m_unreadable.emplace(pName, e.GetDescription());
    } catch (...) {
        m_unreadable.emplace(pName, "Unknown reason");
    }
}

void MandatoryFeatureSet::Bind(GenApi::INodeMap* pNodeMap)
{
    m_pNodeMap = pNodeMap;
    m_missing.clear();
    if (m_pNodeMap == nullptr)
        return;
    lookUp("Width", m_pWidth, true);
    lookUp("Height", m_pHeight, true);
    lookUp("PixelFormat", m_pPixelFormat, true);
    lookUp("PayloadSize", m_pPayloadSize, true);
    lookUp("AcquisitionMode", m_pAcquisitionMode, true);
    // Needs the pointer looked up just before; without that node the entry is recorded as missing
    // as well.
    m_pContinuousEntry = m_pAcquisitionMode ? m_pAcquisitionMode->GetEntryByName("Continuous") : nullptr;
    if (!m_pContinuousEntry)
        m_missing.emplace("AcquisitionMode_Continuous", "AcquisitionMode 'Continuous' is not available");
    lookUp("AcquisitionStart", m_pAcquisitionStart, false);
    lookUp("AcquisitionStop", m_pAcquisitionStop, false);
}

} // namespace zv
