#pragma once

/* Setting functions of the property tree: export lists as settings, build or update lists from settings, and
 * test, delete and read stored settings. Settings live in files or in the process-wide RAM store. Plain C. */

#include "kelvane/kelvane.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Storage flags (32-bit set): sfFile and sfRAM select the store, the others shape the text. */
typedef enum TStorageFlag
{
    sfNative = 0x1,
    /* Accompanies sfNative; refused by export, import and update. */
    sfNativeOption = 0x2,
    sfTranslationDicts = 0x8,
    sfCreateMissing = 0x10,
    sfIgnoreWriteAccess = 0x20,
    sfNoValues = 0x40,
    sfDocStrings = 0x80,
    sfLimits = 0x100,
    sfDeriveFromParent = 0x200,
    sfCompact = 0x400,
    sfSkipInvisible = 0x800,
    sfFile = 0x1000,
    sfDisplayNames = 0x2000,
    sfRAM = 0x4000,
    sfFullDescription = 0x10000,
    sfNoDefaultAttribute = 0x20000
} TStorageFlag;

/* Any handle into a list designates that list. The scope is passed on and not used. */
KELVANE_API int zvPropListUpdate(HOBJ hList, const char* pName, unsigned int storageFlags, int scope, int access);
KELVANE_API int zvPropListExport(HOBJ hList, const char* pName, unsigned int storageFlags, int scope, int access);
/* In: the position in the parent in the low 16 bits (0xFFFF appends); out: the new list's entry handle. */
KELVANE_API int zvPropListImportEx(HOBJ hParent, HOBJ* pHandle, const char* pName, unsigned int storageFlags, int scope,
                                   int access);
/* pBuf null asks for the size; *pBufSize always receives the size needed (length + 1). */
KELVANE_API int zvReadSettingFromRAM(const char* pName, char* pBuf, size_t* pBufSize, int unused, int access);
/* Replaces the text of a setting that an export with sfRAM created; bufSize is not consulted. */
KELVANE_API int zvWriteSettingToRAM(const char* pName, const char* pBuf, size_t bufSize, int unused, int access);
KELVANE_API int zvDeleteSetting(const char* pName, unsigned int storageFlags, int scope, int access);
/* 0 when the setting exists, else KELVANE_LIST_CANT_ACCESS_DATA. */
KELVANE_API int zvDoesSettingExist(const char* pName, unsigned int storageFlags, int scope, int access);
KELVANE_API int zvSettingGetContentDescriptor(const char* pName, unsigned int storageFlags, int scope, char* pBuf,
                                              size_t* pBufSize, int access);

#ifdef __cplusplus
}
#endif
