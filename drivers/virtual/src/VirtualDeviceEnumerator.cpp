/*
 * Fills a device list with simulated devices, as many as an optional features file asks for. The
 * constructor prepares FreeImage and merely logs when that fails, so enumeration works without it.
 * Enumerate reads the wanted count, limits it to the room left in the list and stores the devices
 * in m_devices under their serials. FindDevice searches that same map, so it finds nothing before
 * Enumerate has run.
 */
#include "virelo/VirtualDeviceEnumerator.h"

#include <algorithm>
#include <memory>
#include <string>

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "base/textHelpers.h"
#include "driverframework/customFeaturesFile.h"
#include "driverframework/propertyTreeCalls.h"
#include "kelvane/kelvaneSettings.h"
#include "mediaAdapters/FreeImageAdapter.h"
#include "virelo/DeviceVirtual.h"

namespace zv {

using namespace treecalls;

namespace {

constexpr const char* kFeatureListName = "virelo";
constexpr const char* kDeviceCountName = "DeviceCount";
// Translation dictionaries, and values written whatever the file's access rights say.
constexpr unsigned int kFeaturesImportFlags = sfTranslationDicts | sfIgnoreWriteAccess;
constexpr int kFeaturesImportScope = 0;

// The temporary list that receives the imported features file; deleted with everything in it.
class CTemporaryList
{
public:
    CTemporaryList()
    {
        // If check throws, the constructor has not finished and the destructor does not run, so no
        // deletion is tried for a list that was never made.
        check(CComponentAccessor(INVALID_ID),
              zvPropListCreate(&m_hList, "vireloFeaturesFile", 0, cfReadAccess | cfWriteAccess, kCallerFlag));
    }
    ~CTemporaryList() { zvPropListDelete(m_hList, kCallerFlag); }
    CTemporaryList(const CTemporaryList&) = delete;
    CTemporaryList& operator=(const CTemporaryList&) = delete;

    HOBJ hList() const { return m_hList; }

private:
    HOBJ m_hList = INVALID_ID;
};

} // namespace

VirtualDeviceEnumerator::VirtualDeviceEnumerator(HOBJ hDeviceList, const ILogMsgWriter* pLogWriter)
    : DeviceEnumerator(hDeviceList, pLogWriter)
{
    FreeImageAdapter& adapter = FreeImageAdapter::instance();
    if (adapter.isLoaded()) {
        return;
    }
    try {
        adapter.resolveFunctions(m_pLogWriter);
    } catch (const Ezv& error) {
        m_pLogWriter->writeInformation("%s: The 'FreeImage' library could not be loaded. Only BMP and PGM support will "
                                       "be available when loading images from a user defined directory. Message: "
                                       "%s(%d).\n",
                                       "VirtualDeviceEnumerator", error.getErrorString().c_str(), error.getErrorCode());
    }
}

VirtualDeviceEnumerator::~VirtualDeviceEnumerator()
{
    FreeImageAdapter::destroyInstance();
    m_devices.clear();
}

int VirtualDeviceEnumerator::Enumerate()
{
    // Once devices exist, a further call neither makes new ones nor reads the features file again.
    // After a run that made none, the next call tries afresh.
    if (!m_devices.empty()) {
        return static_cast<int>(m_devices.size());
    }
    try {
        const size_t slotCount = getParam(m_hDeviceList, pidEntryCount).value.uintRep;
        // The inner minimum keeps the unsigned subtraction from wrapping: a list with more slots
        // than kMaxListEntryCount has 0 free entries, not a huge number.
        const size_t freeEntryCount = kMaxListEntryCount - std::min(slotCount, kMaxListEntryCount);
        const int32_t count = ClampDeviceCount(ReadConfiguredDeviceCount(), freeEntryCount);
        for (int32_t i = 0; i < count; ++i) {
            // The serial counts from 1 and the device index from 0, so i = 0 gives VD000001 with
            // index 0.
            const std::string serial = sprintf("VD%06d", i + 1);
            m_devices.emplace(serial, std::make_unique<DeviceVirtual>(m_hDeviceList, DeviceVirtual::kProduct, serial,
                                                                      DeviceVirtual::kDeviceVersion,
                                                                      DeviceVirtual::kFirmwareVersion, i));
        }
    } catch (const Ezv& error) {
        // Devices made before the exception stay in m_devices and are counted in the return value,
        // which can therefore be smaller than the configured count.
        m_pLogWriter->writeError("%s: Exception occurred while trying to generate new %s devices: %s(%d)\n",
                                 "Enumerate", DeviceVirtual::kDriverLibName, error.getErrorString().c_str(),
                                 error.getErrorCode());
    }
    return static_cast<int>(m_devices.size());
}

int32_t VirtualDeviceEnumerator::ClampDeviceCount(int32_t configuredCount, size_t freeEntryCount)
{
    // A configured 0 or -5 becomes 1, and 10 with 3 free entries becomes at most 3. The upper
    // bound is raised to 1 because std::clamp needs a lower bound that does not exceed the upper
    // one.
    const int64_t upper = static_cast<int64_t>(std::min<size_t>(freeEntryCount, kMaxDeviceCount));
    // With no free entry one device is still tried, so that the failure gets logged.
    return static_cast<int32_t>(std::clamp<int64_t>(configuredCount, 1, std::max<int64_t>(upper, 1)));
}

// Returns the number as it stands in the file, even when it is negative or too large; Enumerate
// passes it through ClampDeviceCount before using it.
int32_t VirtualDeviceEnumerator::ReadConfiguredDeviceCount() const
{
    const std::string path = GetCustomFeaturesFilePath(std::string());
    if (!isReadableRegularFile(path)) {
        return kDefaultDeviceCount;
    }
    try {
        // Lives until the end of this block, also on a return or a throw. Handles found below
        // belong to the imported tree, so only the plain number may leave the block.
        CTemporaryList features;
        HOBJ hImported = kAppendIndex;
        check(features.hList(), zvPropListImportEx(features.hList(), &hImported, path.c_str(), kFeaturesImportFlags,
                                                   kFeaturesImportScope, kCallerFlag));
        // A document exported from a list keeps the lists above it, so "virelo" may lie at any depth.
        const HOBJ hFeatureList =
            CComponentAccessor(hImported).findComponent(kFeatureListName, smIgnoreProperties | smIgnoreMethods, -1);
        if (hFeatureList == INVALID_ID) {
            return kDefaultDeviceCount;
        }
        const HOBJ hDeviceCount =
            CComponentAccessor(hFeatureList).findComponent(kDeviceCountName, smIgnoreLists | smIgnoreMethods, 0);
        if (hDeviceCount == INVALID_ID) {
            return kDefaultDeviceCount;
        }
        return readInt32(hDeviceCount);
    } catch (const Ezv&) {
        // An unreadable features file is no error: the simulated cameras come in their default number.
        return kDefaultDeviceCount;
    }
}

DeviceVirtual* VirtualDeviceEnumerator::FindDevice(const std::string& serial) const
{
    // The map keeps ownership, so the pointer ends with its entry. The cast relies on the map
    // holding DeviceVirtual objects, the type that Enumerate puts in.
    const auto it = m_devices.find(serial);
    return it != m_devices.end() ? static_cast<DeviceVirtual*>(it->second.get()) : nullptr;
}

} // namespace zv
