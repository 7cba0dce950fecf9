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
    try {
        CPropList* pParent = CPropListRegistry::instance().root();
        CPropList* pList = importSetting(
            "fuzz", sfRAM | sfTranslationDicts | sfLimits | sfDocStrings | sfDisplayNames | sfDeriveFromParent, pParent,
            CPropList::kAppendIndex);
        // Reads every output byte: the built tree is written out again.
        std::ostringstream text;
        buildXMLSetting(text, *pList, sfTranslationDicts | sfLimits | sfIgnoreWriteAccess);
        updateSetting("fuzz", pList, sfRAM | sfTranslationDicts | sfLimits);
    } catch (const Ezv&) {
    } catch (const std::bad_alloc&) {
    }
    CPropListRegistry::destroy();
    settingRAMStore().clear();
}

} // namespace zv
