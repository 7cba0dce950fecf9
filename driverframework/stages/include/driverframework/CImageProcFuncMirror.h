#pragma once

#include "driverframework/CFltMirror.h"
#include "driverframework/CImageLayout2D.h"
#include "driverframework/CImageProcFunc.h"

#include <array>
#include <cstdint>
#include <memory>

namespace zv {

// The "Mirror" stage: flips the channels of the request's image by one global mode or one mode per channel, with the
// deprecated "MirrorMode" of "ImageProcessing" as the fallback.
class CImageProcFuncMirror : public CImageProcFunc
{
public:
    // Entries in "ImageProcessing" of the deprecated mode and of the stage's list.
    static constexpr uint32_t kDeprecatedModeIndex = 8;
    static constexpr uint32_t kListIndex = 9;
    enum TFeature : uint32_t
    {
        fOperationMode = 0,
        fModeGlobal = 1,
        fChannels = 2
    };
    static constexpr uint32_t kChannelListCount = 3;

    // pDriver: the owning driver; without one (chain tests) the stage has no features and stays inactive.
    // Property-tree failures throw; a list whose registration fails is deleted.
    explicit CImageProcFuncMirror(CDriver* pDriver);

    int Prepare(CProcHead& head) override;
    int Execute(CProcHead& head) override;
    std::unique_ptr<CFuncObjData> CreateData() override;
    void ReleaseInternalBuffers() override { m_layout.ReleaseBuffer(); }

    // The change handler of "MirrorOperationMode": shows the global mode or the channel lists. Always 0;
    // property-tree failures are logged.
    int MirrorOperationModeChanged(int hFeature);

    HOBJ GetFeatureList() const { return m_hList; }
    HOBJ GetDeprecatedMode() const { return m_hDeprecatedMode; }
    CFltMirror& GetFilter(int32_t requestNr);

private:
    // Shared by the filters of all requests; Execute runs for one request at a time.
    CImageLayout2D m_layout{ibpfMono8};
    HOBJ m_hList = INVALID_ID;
    HOBJ m_hDeprecatedMode = INVALID_ID;
};

} // namespace zv
