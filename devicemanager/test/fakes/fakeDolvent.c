/* A stand-in of the legacy imaging library dolvent for the device manager's tests: the nine DLV_ functions as the
 * device manager calls them, over a table of buffers. A buffer has bands planes of width x height samples of 1, 2
 * or 4 bytes (data types 2, 4, 6), line pitch width x sample bytes, plane k at k x width x height samples: in memory
 * of its own, or in the memory of an attach record (allocation) or of a data pointer (control 208).
 *
 * DLV_BufInquire answers the queries 0 (width), 1 (height), 4 (bands), 5 (data type), 6 (usage) and, for the tests,
 * the controls 207 (Bayer parity, -1 when none) and 21 (bits per sample, 0 when not set). The knob
 * ZV_FAKE_DOLVENT_FAIL makes one call fail: "<function>" (any call of it) or "DLV_BufControl:<control>". A failing
 * call returns 0 and DLV_GetErrorCode answers kFailureCode. */

#include <pthread.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Keeps the DLV_ functions visible in the shared library even when it is built with hidden
   visibility; the helpers are static and stay internal. */
#define DOLVENT_API __attribute__((visibility("default")))

enum
{
    /* Size of the buffer table and also the highest handle, since handles run from 1 to 64. */
    kMaxBuffers = 64,
    kFailureCode = 4711,
    /* Reported when a handle names no buffer in use. Other refusals, including those forced by the
       knob, report kFailureCode. */
    kInvalidHandleCode = 17,
    kAttachFlags = 0x200000
};

/* What pUserData points to when a buffer is to use the caller's memory. allocate casts the pointer
   without further knowledge, so field order and sizes must match the caller's record. */
typedef struct
{
    /* Must be -1, or the allocation is refused. */
    int64_t reserved;
    int64_t flags;
    /* Borrowed: it must not be null and must stay valid as long as the buffer uses it, and
       DLV_BufFree does not free it. */
    void* pData;
} AttachRecord;

/* One slot of the table. pOwned and pData are kept apart so that the samples can lie in foreign
   memory without the slot losing track of what it has to free. */
typedef struct
{
    int isUsed;
    int32_t width;
    int32_t height;
    int32_t bands;
    int32_t dataType;
    int32_t usage;
    int32_t bayerParity;
    int32_t bitsPerSample;
    /* Memory from calloc, or NULL for an attached buffer. This is the pointer DLV_BufFree frees. */
    unsigned char* pOwned;
    /* Where the samples are read and written: equal to pOwned, the attach record's memory, or the
       address set by control 208. */
    unsigned char* pData;
} Buffer;

/* Guards g_buffers; the functions hold it from looking up a handle until they have finished with
   the slot. */
static pthread_mutex_t g_mutex = PTHREAD_MUTEX_INITIALIZER;
static Buffer g_buffers[kMaxBuffers];
/* One code for the whole library, not one per buffer. Successful calls do not reset it, so it
   tells something only after a call that returned 0. */
static int32_t g_errorCode;

/* Types 2, 4 and 6 give 1, 2 and 4 bytes. Other values would give 1 too, but allocate lets none of
   them into a buffer. */
static int sampleBytes(int32_t dataType)
{
    return dataType == 6 ? 4 : dataType == 4 ? 2 : 1;
}

static size_t planeBytes(const Buffer* pBuffer)
{
    return (size_t)pBuffer->width * (size_t)pBuffer->height * (size_t)sampleBytes(pBuffer->dataType);
}

/* Whether the knob names this call. */
static int isFailing(const char* pFunction, int control)
{
    /* Read at every call, so a test can switch a failure on and off while the library is loaded. */
    const char* pKnob = getenv("ZV_FAKE_DOLVENT_FAIL");
    char withControl[64];
    if (pKnob == NULL)
        return 0;
    if (strcmp(pKnob, pFunction) == 0)
        return 1;
    snprintf(withControl, sizeof(withControl), "%s:%d", pFunction, control);
    /* Functions without a control number pass -1 and can be failed by name only. DLV_BufInquire
       passes its query, so "DLV_BufInquire:5" fails just the data type query. */
    return control >= 0 && strcmp(pKnob, withControl) == 0;
}

/* Returns 0 so that a caller can record the code and return failure in one statement. */
static int failWith(int32_t code)
{
    g_errorCode = code;
    return 0;
}

/* Under g_mutex. */
static Buffer* bufferOf(int64_t hBuffer)
{
    /* Handle 1 is slot 0, so 0 and 65 are both out of range. A freed handle is refused through
       isUsed. */
    if (hBuffer < 1 || hBuffer > kMaxBuffers || !g_buffers[hBuffer - 1].isUsed)
        return NULL;
    return &g_buffers[hBuffer - 1];
}

/* Shared by both allocation functions. Arguments are checked before the mutex is taken; after
   that, each exit has to unlock it. */
static int allocate(int64_t* phBuffer, int32_t width, int32_t height, int32_t bands, int32_t dataType, int32_t usage,
                    void* pUserData, const char* pFunction)
{
    int i;
    const AttachRecord* pRecord = (const AttachRecord*)pUserData;
    if (phBuffer == NULL || width < 1 || height < 1 || bands < 1 || bands > 4 ||
        (dataType != 2 && dataType != 4 && dataType != 6) || isFailing(pFunction, -1) ||
        (pRecord != NULL && (pRecord->reserved != -1 || pRecord->flags != kAttachFlags || pRecord->pData == NULL)))
        return failWith(kFailureCode);
    pthread_mutex_lock(&g_mutex);
    /* Finds the first free slot, so a freed handle is given out again by a later allocation. */
    for (i = 0; i < kMaxBuffers && g_buffers[i].isUsed; ++i) {
    }
    if (i == kMaxBuffers) {
        pthread_mutex_unlock(&g_mutex);
        return failWith(kFailureCode);
    }
    memset(&g_buffers[i], 0, sizeof(Buffer));
    g_buffers[i].width = width;
    g_buffers[i].height = height;
    g_buffers[i].bands = bands;
    g_buffers[i].dataType = dataType;
    g_buffers[i].usage = usage;
    /* The memset left 0 here, but "none" is reported as -1. */
    g_buffers[i].bayerParity = -1;
    if (pRecord != NULL) {
        /* pOwned stays NULL from the memset, which keeps DLV_BufFree away from the caller's
           memory. */
        g_buffers[i].pData = (unsigned char*)pRecord->pData;
    } else {
        /* planeBytes reads width, height and dataType from the slot, so they must be set by now.
           For 640 x 480, type 4 and 3 bands a plane is 614400 bytes and the block 1843200, filled
           with zeros. */
        g_buffers[i].pOwned = (unsigned char*)calloc((size_t)bands, planeBytes(&g_buffers[i]));
        if (g_buffers[i].pOwned == NULL) {
            pthread_mutex_unlock(&g_mutex);
            return failWith(kFailureCode);
        }
        g_buffers[i].pData = g_buffers[i].pOwned;
    }
    /* Set last, so a failed calloc above leaves the slot free. */
    g_buffers[i].isUsed = 1;
    *phBuffer = i + 1;
    pthread_mutex_unlock(&g_mutex);
    return 1;
}

DOLVENT_API int DLV_BufAlloc(int64_t* phBuffer, int32_t width, int32_t height, int32_t bands, int32_t a, int32_t b,
                             int32_t dataType, int32_t c, void* pUserData);
DOLVENT_API int DLV_BufAlloc(int64_t* phBuffer, int32_t width, int32_t height, int32_t bands, int32_t a, int32_t b,
                             int32_t dataType, int32_t c, void* pUserData)
{
    if (a != 1 || b != 1 || c != 1)
        return failWith(kFailureCode);
    return allocate(phBuffer, width, height, bands, dataType, 1, pUserData, "DLV_BufAlloc");
}

DOLVENT_API int DLV_BufAlloc2D(int64_t* phBuffer, int32_t width, int32_t height, int32_t dataType, int32_t usage,
                               void* pUserData);
DOLVENT_API int DLV_BufAlloc2D(int64_t* phBuffer, int32_t width, int32_t height, int32_t dataType, int32_t usage,
                               void* pUserData)
{
    return allocate(phBuffer, width, height, 1, dataType, usage, pUserData, "DLV_BufAlloc2D");
}

DOLVENT_API int DLV_BufControl(int64_t hBuffer, int32_t control, void* pValue);
DOLVENT_API int DLV_BufControl(int64_t hBuffer, int32_t control, void* pValue)
{
    Buffer* pBuffer;
    int result = 1;
    /* Checked before the handle, so a null value or a forced failure gives kFailureCode even for
       an unknown handle. */
    if (pValue == NULL || isFailing("DLV_BufControl", control))
        return failWith(kFailureCode);
    pthread_mutex_lock(&g_mutex);
    pBuffer = bufferOf(hBuffer);
    if (pBuffer == NULL) {
        result = failWith(kInvalidHandleCode);
    } else if (control == 207) {
        memcpy(&pBuffer->bayerParity, pValue, sizeof(int32_t));
    } else if (control == 21) {
        memcpy(&pBuffer->bitsPerSample, pValue, sizeof(int32_t));
    } else if (control == 208) {
        /* pValue points to a pointer variable, not to the samples. No samples are copied, and
           memory of the buffer's own stays in pOwned until DLV_BufFree. */
        memcpy(&pBuffer->pData, pValue, sizeof(void*));
    } else {
        result = failWith(kFailureCode);
    }
    pthread_mutex_unlock(&g_mutex);
    return result;
}

DOLVENT_API int DLV_BufInquire(int64_t hBuffer, int32_t query, int32_t* pValue);
/* On failure *pValue is left untouched. */
DOLVENT_API int DLV_BufInquire(int64_t hBuffer, int32_t query, int32_t* pValue)
{
    const Buffer* pBuffer;
    int result = 1;
    if (pValue == NULL || isFailing("DLV_BufInquire", query))
        return failWith(kFailureCode);
    pthread_mutex_lock(&g_mutex);
    pBuffer = bufferOf(hBuffer);
    if (pBuffer == NULL) {
        result = failWith(kInvalidHandleCode);
    } else {
        switch (query) {
        case 0:
            *pValue = pBuffer->width;
            break;
        case 1:
            *pValue = pBuffer->height;
            break;
        case 4:
            *pValue = pBuffer->bands;
            break;
        case 5:
            *pValue = pBuffer->dataType;
            break;
        case 6:
            *pValue = pBuffer->usage;
            break;
        case 207:
            *pValue = pBuffer->bayerParity;
            break;
        case 21:
            *pValue = pBuffer->bitsPerSample;
            break;
        default:
            result = failWith(kFailureCode);
            break;
        }
    }
    pthread_mutex_unlock(&g_mutex);
    return result;
}

DOLVENT_API int DLV_PutBufDataEx(int64_t hBuffer, int32_t a, int32_t b, int32_t plane, int32_t c, int32_t d,
                                 int32_t width, int32_t height, int32_t e, int32_t sourceLinePitch, const void* pSource,
                                 int32_t dataType);
DOLVENT_API int DLV_PutBufDataEx(int64_t hBuffer, int32_t a, int32_t b, int32_t plane, int32_t c, int32_t d,
                                 int32_t width, int32_t height, int32_t e, int32_t sourceLinePitch, const void* pSource,
                                 int32_t dataType)
{
    Buffer* pBuffer;
    int result = 1;
    int32_t y;
    if (a != 0 || b != 0 || c != 0 || d != 0 || e != 0 || pSource == NULL || isFailing("DLV_PutBufDataEx", -1))
        return failWith(kFailureCode);
    pthread_mutex_lock(&g_mutex);
    pBuffer = bufferOf(hBuffer);
    /* Accepts whole planes of the buffer's own size and type only. The null test comes first
       because the later ones dereference pBuffer. */
    if (pBuffer == NULL || plane < 0 || plane >= pBuffer->bands || width != pBuffer->width ||
        height != pBuffer->height || dataType != pBuffer->dataType) {
        result = failWith(pBuffer == NULL ? kInvalidHandleCode : kFailureCode);
    } else {
        const size_t lineBytes = (size_t)width * (size_t)sampleBytes(dataType);
        unsigned char* pPlane = pBuffer->pData + (size_t)plane * planeBytes(pBuffer);
        for (y = 0; y < height; ++y)
            memmove(pPlane + (size_t)y * lineBytes, (const unsigned char*)pSource + (ptrdiff_t)y * sourceLinePitch,
                    lineBytes);
    }
    pthread_mutex_unlock(&g_mutex);
    return result;
}

DOLVENT_API void DLV_BufFree(int64_t hBuffer);
/* An unknown or already freed handle is ignored and sets no error code. */
DOLVENT_API void DLV_BufFree(int64_t hBuffer)
{
    Buffer* pBuffer;
    pthread_mutex_lock(&g_mutex);
    pBuffer = bufferOf(hBuffer);
    if (pBuffer != NULL) {
        /* For an attached buffer this is free(NULL), which does nothing. */
        free(pBuffer->pOwned);
        memset(pBuffer, 0, sizeof(Buffer));
    }
    pthread_mutex_unlock(&g_mutex);
}

DOLVENT_API int32_t DLV_GetErrorCode(void);
DOLVENT_API int32_t DLV_GetErrorCode(void)
{
    return g_errorCode;
}

DOLVENT_API int DLV_GetPtrEx(int64_t hBuffer, int32_t access, int32_t a, int32_t b, int32_t plane, int32_t c, int32_t d,
                             int32_t width, int32_t height, void** ppPlane, int32_t* pLinePitch);
/* Hands out a pointer to the plane itself, not a copy, so writing through it changes the buffer.
   It must not be used after DLV_BufFree has released the buffer's own memory. */
DOLVENT_API int DLV_GetPtrEx(int64_t hBuffer, int32_t access, int32_t a, int32_t b, int32_t plane, int32_t c, int32_t d,
                             int32_t width, int32_t height, void** ppPlane, int32_t* pLinePitch)
{
    const Buffer* pBuffer;
    int result = 1;
    if (access != 2 || a != 0 || b != 0 || c != 0 || d != 0 || ppPlane == NULL || pLinePitch == NULL ||
        isFailing("DLV_GetPtrEx", -1))
        return failWith(kFailureCode);
    pthread_mutex_lock(&g_mutex);
    pBuffer = bufferOf(hBuffer);
    if (pBuffer == NULL || plane < 0 || plane >= pBuffer->bands || width != pBuffer->width ||
        height != pBuffer->height) {
        result = failWith(pBuffer == NULL ? kInvalidHandleCode : kFailureCode);
    } else {
        *ppPlane = pBuffer->pData + (size_t)plane * planeBytes(pBuffer);
        *pLinePitch = pBuffer->width * sampleBytes(pBuffer->dataType);
    }
    pthread_mutex_unlock(&g_mutex);
    return result;
}

DOLVENT_API void DLV_ReleasePtrEx(int64_t hBuffer, int32_t access, int32_t a, int32_t b, int32_t plane, int32_t c,
                                  int32_t d, int32_t width, int32_t height, void* pPlane);
/* Nothing to undo: DLV_GetPtrEx gives direct access and keeps no record of the pointers it handed
   out. */
DOLVENT_API void DLV_ReleasePtrEx(int64_t hBuffer, int32_t access, int32_t a, int32_t b, int32_t plane, int32_t c,
                                  int32_t d, int32_t width, int32_t height, void* pPlane)
{
    (void)hBuffer;
    (void)access;
    (void)a;
    (void)b;
    (void)plane;
    (void)c;
    (void)d;
    (void)width;
    (void)height;
    (void)pPlane;
}
