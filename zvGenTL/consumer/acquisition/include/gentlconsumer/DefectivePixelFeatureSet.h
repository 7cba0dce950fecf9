#pragma once

#include "gentlconsumer/NodeMapWatch.h"

#include <genapi/GenApi.h>

namespace zv {

// The maker's defective-pixel features of a remote device's node map. Each is bound only when its node exists, is
// implemented and has the named interface; the pointers are borrowed, and once their node map is destroyed or
// replaced every accessor answers null until Bind is called again. Not locked: its owner serialises Bind and Clear
// against the users.
class DefectivePixelFeatureSet
{
public:
    DefectivePixelFeatureSet() = default;
    DefectivePixelFeatureSet(const DefectivePixelFeatureSet&) = delete;
    DefectivePixelFeatureSet& operator=(const DefectivePixelFeatureSet&) = delete;

    // Drops what was bound and binds the features of pNodeMap; a null node map leaves the set empty. GenICam
    // exceptions of the node map pass and leave the set empty.
    void Bind(GenApi::INodeMap* pNodeMap);
    // The same for the node map of a reference; an empty reference leaves the set empty.
    void Bind(const GenApi::CNodeMapRef& nodeMap);
    void Clear();

    // True while the set holds features of a node map that still exists.
    bool IsBound() const { return m_watch.IsAlive(); }
    // zvDefectivePixelSelector, zvDefectivePixelOffsetX, zvDefectivePixelOffsetY and zvDefectivePixelCount: the
    // entry-by-entry access.
    bool HasListFeatures() const { return Selector() && OffsetX() && OffsetY() && Count(); }
    // zvDefectivePixelOffsetXAll and zvDefectivePixelOffsetYAll: the bulk access.
    bool HasBulkFeatures() const { return OffsetXAll() && OffsetYAll(); }

    GenApi::CIntegerPtr Selector() const { return valid(m_pSelector); }
    GenApi::CIntegerPtr OffsetX() const { return valid(m_pOffsetX); }
    GenApi::CRegisterPtr OffsetXAll() const { return valid(m_pOffsetXAll); }
    GenApi::CIntegerPtr OffsetY() const { return valid(m_pOffsetY); }
    GenApi::CRegisterPtr OffsetYAll() const { return valid(m_pOffsetYAll); }
    GenApi::CIntegerPtr Count() const { return valid(m_pCount); }
    GenApi::CBooleanPtr Enable() const { return valid(m_pEnable); }

private:
    template <class T> GenApi::CPointer<T> valid(const GenApi::CPointer<T>& pFeature) const
    {
        return IsBound() ? pFeature : GenApi::CPointer<T>();
    }

    GenApi::CIntegerPtr m_pSelector;
    GenApi::CIntegerPtr m_pOffsetX;
    GenApi::CRegisterPtr m_pOffsetXAll;
    GenApi::CIntegerPtr m_pOffsetY;
    GenApi::CRegisterPtr m_pOffsetYAll;
    GenApi::CIntegerPtr m_pCount;
    GenApi::CBooleanPtr m_pEnable;
    NodeMapWatch m_watch;
};

} // namespace zv
