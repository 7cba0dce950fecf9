#include "kelvane/kelvaneSettings.h"

#include "CPropList.h"
#include "CSettingXML.h"
#include "base/Exceptions.h"
#include "base/textHelpers.h"
#include "kelvaneFrame.h"
#include "settingStores.h"
#include "settingsExport.h"

#include <string>

namespace {

constexpr const char* kNullPointersText = "One or more of the input parameters are invalid (NULL-pointers?)";
constexpr const char* kInvalidNameText = "Invalid 'pName' pointer";

// Writes the needed size first, then copies text when a buffer is given and large enough.
void copyToCallerBuffer(const std::string& text, char* pBuf, size_t* pBufSize)
{
    if (pBufSize == nullptr)
        throw zv::EInvalidInputParameter("Invalid destination buffer size pointer");
    const size_t callerSize = *pBufSize;
    const size_t needed = text.size() + 1;
    *pBufSize = needed;
    if (pBuf == nullptr)
        return;
    if (callerSize < needed)
        throw zv::EInputBufferTooSmall(
            zv::sprintf("Buffer too small. Got %zu while %zu where needed", callerSize, needed));
    text.copy(pBuf, text.size());
    pBuf[text.size()] = '\0';
}

} // namespace

extern "C" KELVANE_API int zvPropListUpdate(HOBJ hList, const char* pName, unsigned int storageFlags, int /*scope*/,
                                            int /*access*/)
{
    return zv::cFrame(__func__, [&] {
        if (pName == nullptr)
            throw zv::EInvalidInputParameter(kNullPointersText);
        zv::updateSetting(pName, &zv::decodeList(hList), storageFlags);
    });
}

extern "C" KELVANE_API int zvPropListExport(HOBJ hList, const char* pName, unsigned int storageFlags, int /*scope*/,
                                            int /*access*/)
{
    return zv::cFrame(__func__, [&] {
        if (pName == nullptr)
            throw zv::EInvalidInputParameter(kNullPointersText);
        zv::exportSetting(pName, &zv::decodeList(hList), storageFlags);
    });
}

extern "C" KELVANE_API int zvPropListImportEx(HOBJ hParent, HOBJ* pHandle, const char* pName, unsigned int storageFlags,
                                              int /*scope*/, int /*access*/)
{
    return zv::cFrame(__func__, [&] {
        if (pHandle == nullptr || pName == nullptr)
            throw zv::EInvalidInputParameter(kNullPointersText);
        const auto position = static_cast<uint16_t>(*pHandle & 0xFFFF);
        zv::CPropList& parent = zv::decodeList(hParent);
        zv::CPropList* pList = zv::importSetting(pName, storageFlags, &parent, position);
        const HOBJ handle = parent.componentHandle(pList->name(), true);
        *pHandle = handle;
    });
}

extern "C" KELVANE_API int zvReadSettingFromRAM(const char* pName, char* pBuf, size_t* pBufSize, int /*unused*/,
                                                int /*access*/)
{
    return zv::cFrame(__func__, [&] {
        if (pName == nullptr)
            throw zv::EInvalidInputParameter(kInvalidNameText);
        copyToCallerBuffer(zv::readSettingFromRAM(pName), pBuf, pBufSize);
    });
}

extern "C" KELVANE_API int zvWriteSettingToRAM(const char* pName, const char* pBuf, size_t /*bufSize*/, int /*unused*/,
                                               int /*access*/)
{
    return zv::cFrame(__func__, [&] {
        if (pName == nullptr)
            throw zv::EInvalidInputParameter(kInvalidNameText);
        if (pBuf == nullptr)
            throw zv::EInvalidInputParameter("Invalid 'pBuf' pointer");
        zv::writeSettingToRAM(pName, pBuf);
    });
}

extern "C" KELVANE_API int zvDeleteSetting(const char* pName, unsigned int storageFlags, int scope, int /*access*/)
{
    return zv::cFrame(__func__, [&] {
        if (pName == nullptr)
            throw zv::EInvalidInputParameter(kInvalidNameText);
        zv::deleteSetting(pName, scope, storageFlags);
    });
}

extern "C" KELVANE_API int zvDoesSettingExist(const char* pName, unsigned int storageFlags, int scope, int /*access*/)
{
    return zv::cFrame(__func__, [&] {
        if (pName == nullptr)
            throw zv::EInvalidInputParameter(kInvalidNameText);
        if (!zv::doesSettingExist(pName, scope, storageFlags))
            throw zv::ECantAccessData(
                zv::sprintf("The setting '%s' does not exist at storage location 0x%08x with scope 0x%08x", pName,
                            storageFlags, static_cast<unsigned>(scope)));
    });
}

extern "C" KELVANE_API int zvSettingGetContentDescriptor(const char* pName, unsigned int storageFlags, int scope,
                                                         char* pBuf, size_t* pBufSize, int /*access*/)
{
    return zv::cFrame(__func__, [&] {
        if (pName == nullptr || pBufSize == nullptr)
            throw zv::EInvalidInputParameter("Either 'pName' or 'pBufSize' are invalid");
        copyToCallerBuffer(zv::getSettingContentDescriptor(pName, scope, storageFlags), pBuf, pBufSize);
    });
}
