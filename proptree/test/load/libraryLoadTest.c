/* Loads and unloads the shared libraries twice in one process, as a plug-in host does, with work between load and
 * unload that leaves state behind for the libraries' teardown: lists and a callback in libkelvane, an aligned
 * block and the processor probe in libfalcrum. Each unload must really unmap the library. Arguments: the paths of
 * libkelvane and libfalcrum. Exits non-zero on the first failure. */

#define _GNU_SOURCE

#include "falcrum/falcrum.h"
#include "kelvane/kelvane.h"
#include "kelvane/kelvaneObjects.h"

#include <dlfcn.h>
#include <link.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

/* POSIX guarantees that dlsym's object pointer holds a function address; ISO C has no cast for it. */
static int resolve(void* handle, const char* name, void* pFunction, size_t functionSize)
{
    void* pSymbol = dlsym(handle, name);
    if (!pSymbol || functionSize != sizeof(pSymbol))
        return 0;
    memcpy(pFunction, &pSymbol, functionSize);
    return 1;
}

#define RESOLVE(handle, function, name) resolve(handle, name, &(function), sizeof(function))

static int fail(const char* what, const char* path)
{
    const char* error = dlerror();
    printf("libraryLoadTest: %s failed for %s: %s\n", what, path, error ? error : "no loader message");
    return 1;
}

static int unload(void* handle, const char* path)
{
    if (dlclose(handle) != 0)
        return fail("dlclose", path);
    /* RTLD_NOLOAD answers null once the library is gone from the process. */
    void* stillThere = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (stillThere) {
        dlclose(stillThere);
        printf("libraryLoadTest: %s is still loaded after dlclose\n", path);
        return 1;
    }
    return 0;
}

typedef int (*ListCreate)(HOBJ*, const char*, unsigned int, uint32_t, int);
typedef int (*ListRegister)(HOBJ, HOBJ, HOBJ*, int);
typedef int (*PropRegister)(HOBJ, const char*, int, unsigned int, uint32_t, const char*, HOBJ*, int);
typedef int (*GlobalLock)(uint64_t);
typedef int (*GlobalUnlock)(void);
typedef int (*SetLastError)(int32_t, const char*);
typedef int (*CreateChangedCallback)(ZvComponentChangedFunction, const ParamRecord*, size_t, uint64_t*, int);
typedef int (*AttachCallback)(HOBJ, uint64_t, int);

static void onChanged(HOBJ hObj, void* pUserData)
{
    (void)hObj;
    (void)pUserData;
}

static int useKelvane(const char* path)
{
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return fail("dlopen", path);
    ListCreate create;
    ListRegister registerList;
    PropRegister registerProp;
    GlobalLock globalLock;
    GlobalUnlock globalUnlock;
    SetLastError setLastError;
    CreateChangedCallback createCallback;
    AttachCallback attachCallback;
    if (!RESOLVE(handle, create, "zvPropListCreate") || !RESOLVE(handle, registerList, "zvPropListRegisterList") ||
        !RESOLVE(handle, registerProp, "zvPropListRegisterProp") || !RESOLVE(handle, globalLock, "zvGlobalLock") ||
        !RESOLVE(handle, globalUnlock, "zvGlobalUnlock") || !RESOLVE(handle, setLastError, "kelvaneSetLastError") ||
        !RESOLVE(handle, createCallback, "zvCompCreateFeatureChangedCallback") ||
        !RESOLVE(handle, attachCallback, "zvCompAttachCallback"))
        return fail("dlsym", path);

    HOBJ hList = 0;
    HOBJ hEntry = 0;
    HOBJ hProp = 0;
    /* The list stays in the tree: the library's end must delete it. */
    if (create(&hList, "loadTest", 0, cfReadAccess | cfWriteAccess, 1) != 0 ||
        registerList(0x1FFFFu, hList, &hEntry, 1) != 0 ||
        registerProp(hList, "Gain", 1, 1, cfReadAccess | cfWriteAccess, "%d", &hProp, 1) != 0) {
        printf("libraryLoadTest: building a list in %s failed\n", path);
        return 1;
    }
    /* Never deleted, one attached and one not: the library's end must free both (each leaked once per load). */
    uint64_t hAttached = 0;
    uint64_t hLoose = 0;
    if (createCallback(onChanged, NULL, 0, &hAttached, 1) != 0 || attachCallback(hProp, hAttached, 1) != 0 ||
        createCallback(onChanged, NULL, 0, &hLoose, 1) != 0) {
        printf("libraryLoadTest: creating callbacks in %s failed\n", path);
        return 1;
    }
    if (globalLock(UINT64_MAX) != 1 || globalUnlock() != 1) {
        printf("libraryLoadTest: the global lock of %s failed\n", path);
        return 1;
    }
    setLastError(-2001, "left for the teardown");
    return unload(handle, path);
}

typedef IppStatus (*GetCpuFeatures)(Ipp64u*, Ipp32u[4]);
typedef void* (*Malloc)(int);
typedef void (*Free)(void*);
typedef IppStatus (*Copy8u)(const Ipp8u*, int, Ipp8u*, int, IppiSize);

static int useFalcrum(const char* path)
{
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return fail("dlopen", path);
    GetCpuFeatures getCpuFeatures;
    Malloc allocate;
    Free release;
    Copy8u copy;
    if (!RESOLVE(handle, getCpuFeatures, "ippGetCpuFeatures") || !RESOLVE(handle, allocate, "ippMalloc") ||
        !RESOLVE(handle, release, "ippFree") || !RESOLVE(handle, copy, "ippiCopy_8u_C1R"))
        return fail("dlsym", path);

    Ipp64u features = 0;
    Ipp8u* pBlock = (Ipp8u*)allocate(2 * 64 * 64);
    IppiSize size = {64, 64};
    int ok = getCpuFeatures(&features, NULL) == ippStsNoErr && pBlock != NULL;
    if (ok) {
        for (int i = 0; i < 64 * 64; ++i)
            pBlock[i] = (Ipp8u)i;
        ok = copy(pBlock, 64, pBlock + 64 * 64, 64, size) == ippStsNoErr && pBlock[64 * 64 + 65] == 65;
    }
    release(pBlock);
    if (!ok) {
        printf("libraryLoadTest: using %s failed\n", path);
        return 1;
    }
    return unload(handle, path);
}

/* The OpenMP runtime that libfalcrum pulls in leaks a few bytes at each load of its own; it is not ours to
 * unload, so it is pinned for the life of the process, as a host that keeps using OpenMP would have it. */
static int pinOpenMPRuntime(struct dl_phdr_info* pInfo, size_t size, void* pPinned)
{
    (void)size;
    if (pInfo->dlpi_name && (strstr(pInfo->dlpi_name, "libgomp.so") || strstr(pInfo->dlpi_name, "libomp.so"))) {
        if (dlopen(pInfo->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
            ++*(int*)pPinned;
    }
    return 0;
}

static int pinRuntimesOf(const char* path)
{
    void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return fail("dlopen", path);
    int pinned = 0;
    dl_iterate_phdr(pinOpenMPRuntime, &pinned);
    if (pinned == 0)
        printf("libraryLoadTest: no OpenMP runtime beside %s\n", path);
    return unload(handle, path);
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        printf("usage: libraryLoadTest <libkelvane> <libfalcrum>\n");
        return 2;
    }
    if (pinRuntimesOf(argv[2]) != 0)
        return 1;
    for (int round = 0; round < 2; ++round) {
        if (useKelvane(argv[1]) != 0 || useFalcrum(argv[2]) != 0)
            return 1;
    }
    printf("libraryLoadTest: both libraries loaded and unloaded twice\n");
    return 0;
}
