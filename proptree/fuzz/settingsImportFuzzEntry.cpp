#include "settingsImportFuzzEntry.h"

#include "CPropList.h"
#include "CPropListRegistry.h"
#include "CSettingXML.h"
#include "base/Exceptions.h"
#include "settingStores.h"
#include "settingsExport.h"

#include <new>
#include <sstream>
#include <string>

namespace zv {

void fuzzSettingsImport(const uint8_t* pData, size_t size)
{
    if (size > kMaxSettingsFuzzInputBytes)
        return;
    CPropListRegistry::destroy();
    settingRAMStore().clear();
    settingRAMStore()["fuzz"] = std::string(reinterpret_cast<const char*>(pData), size);
    constexpr uint32_t kTextFlags = sfTranslationDicts | sfLimits | sfDocStrings | sfDisplayNames;
    try {
        CPropList* pParent = CPropListRegistry::instance().root();
        CPropList* pList =
            importSetting("fuzz", sfRAM | kTextFlags | sfDeriveFromParent, pParent, CPropList::kAppendIndex);
        // Reads every output byte: the built tree is written out again, and what was written must read back.
        std::ostringstream text;
        buildXMLSetting(text, *pList, kTextFlags);
        settingRAMStore()["again"] = text.str();
        try {
            importSetting("again", sfRAM | kTextFlags, nullptr, CPropList::kAppendIndex);
        } catch (const Ezv& error) {
            // Only a budget smaller than the first one (a shorter document) may refuse it.
            if (error.getErrorString().find(kSettingBudgetExceededText) == std::string::npos)
                __builtin_trap();
        }
        updateSetting("fuzz", pList, sfRAM | sfTranslationDicts | sfLimits);
    } catch (const Ezv&) {
    } catch (const std::bad_alloc&) {
    }
    CPropListRegistry::destroy();
    settingRAMStore().clear();
}

} // namespace zv
