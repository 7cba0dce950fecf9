#include "settingHierarchyFuzzEntry.h"

#include "base/Exceptions.h"
#include "base/LogMsgWriter.h"
#include "driverframework/SettingHierarchy.h"
#include "kelvane/kelvaneObjects.h"
#include "kelvane/kelvaneSettings.h"

#include <string>

namespace zv {

namespace {

constexpr const char* kSettingName = "settingHierarchyFuzz";

// An exported list makes the RAM setting that later writes replace; a failure leaves no setting to read. The
// library is initialised here for a fuzzer linked without the shared library's load hook (which counts once more).
bool createRAMSetting()
{
    kelvaneLibInit();
    HOBJ hList = INVALID_ID;
    if (zvPropListCreate(&hList, kSettingName, 0, 3, 1) != 0)
        return false;
    const bool exported = zvPropListExport(hList, kSettingName, sfRAM, 0, 1) == 0;
    zvPropListDelete(hList, 1);
    return exported;
}

unsigned touch(const SettingHierarchyMap& hierarchy)
{
    unsigned sum = 0;
    for (const auto& [name, parent] : hierarchy) {
        for (const char c : name)
            sum += static_cast<unsigned char>(c);
        for (const char c : parent)
            sum += static_cast<unsigned char>(c);
    }
    return sum;
}

} // namespace

bool fuzzSettingHierarchy(const uint8_t* pData, size_t size)
{
    static const bool s_created = createRAMSetting();
    if (!s_created || size > kMaxSettingHierarchyFuzzInputBytes)
        return s_created;
    const std::string text(reinterpret_cast<const char*>(pData), size);
    if (zvWriteSettingToRAM(kSettingName, text.c_str(), text.size(), 0, 1) != 0)
        return false;

    const CDropAllLogWriter log;
    const SettingHierarchy hierarchy(log);
    volatile unsigned checksum = 0;
    try {
        SettingHierarchyMap read;
        hierarchy.query(kSettingName, read, sfRAM, 0);
        checksum = checksum + touch(read);
        hierarchy.store(kSettingName, read, sfRAM, 0);
        SettingHierarchyMap again;
        hierarchy.query(kSettingName, again, sfRAM, 0);
        checksum = checksum + touch(again);
    } catch (const Ezv&) {
        return false;
    }
    return true;
}

} // namespace zv
